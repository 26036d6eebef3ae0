#include "formats/csv/CSVParser.h"

#include "formats/csv/CsvDetail.h"
#include "platform/Clock.h"
#include "platform/FileLines.h"
#include "platform/StringPool.h"
#include "platform/TextCodec.h"
#include "platform/TextHelpers.h"
#include "recognition/DateCache.h"
#include "recognition/PayeeHelper.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <unicode/ucnv.h>

#include <deque>
#include <memory>
#include <optional>

using namespace CsvDetail;

namespace {

// Records for which the layout tells whether they were read (the window's preview).
constexpr qsizetype kNotReadListed = 1000;

// Largest file a profile's encoding decodes as a whole.
constexpr qint64 kMaxDecodedFile = qint64(1) << 29;

// Whether a field is as it will be kept: no runs of blanks or line breaks.
bool IsPlain(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r' || c == u'\t' || (c == u' ' && i + 1 < text.size() && text[i + 1] == u' '))
            return false;
    }
    return true;
}

std::uint8_t AccountTypeCode(const QString &type, QString &rawType)
{
    const QString t = type.trimmed().toUpper();
    if (t == u"CREDITCARD" || t == u"CCARD") {
        rawType = QStringLiteral("CCard");
        return atCreditCard;
    }
    if (t == u"SAVINGS") {
        rawType = QStringLiteral("Bank");
        return atSavings;
    }
    if (t == u"CREDITLINE") {
        rawType = QStringLiteral("Bank");
        return atCreditLine;
    }
    if (t == u"CHECKING" || t == u"MONEYMRKT" || t == u"BANK") {
        rawType = QStringLiteral("Bank");
        return atBank;
    }
    return atUndetermined;
}

class CsvReader
{
public:
    CsvReader(const TCsvLayout &layout, const QString &filename, const TLoadCallback &load,
              const TImportItemCallback &view, const TCsvOptions &options, const QString &dateFormat,
              const QString &currency, TReadNotes &notes)
        : FLayout(layout), FFileName(filename), FLoad(load), FView(view), FAsIs(options.ParseAsIs),
          FDateFormat(dateFormat), FDates(FDateFormat), FCurrency(currency), FNotes(notes)
    {
        for (size_t c = 0; c < layout.Roles.size(); ++c) {
            const int i = int(c);
            switch (layout.Roles[c]) {
            case TCsvRole::Date:
                FDate = i;
                break;
            case TCsvRole::ValueDate:
                FValueDate = i;
                break;
            case TCsvRole::Payee:
                FPayee = i;
                break;
            case TCsvRole::Memo:
                FMemos.push_back(i);
                break;
            case TCsvRole::Amount:
                FAmount = i;
                break;
            case TCsvRole::Debit:
                FDebit = i;
                break;
            case TCsvRole::Credit:
                FCredit = i;
                break;
            case TCsvRole::Indicator:
                FIndicator = i;
                break;
            case TCsvRole::CheckNumber:
                FCheck = i;
                break;
            case TCsvRole::Reference:
                FReference = i;
                break;
            case TCsvRole::Balance:
                FBalance = i;
                break;
            case TCsvRole::Currency:
                FCurrencyColumn = i;
                break;
            case TCsvRole::Category:
                FCategories.push_back(i);
                break;
            case TCsvRole::Account:
                FAccountColumn = i;
                break;
            case TCsvRole::Ignore:
                break;
            }
        }
        FTextColumn.assign(layout.Roles.size(), false);
        for (int c : FMemos)
            FTextColumn[size_t(c)] = true;
        if (FPayee >= 0)
            FTextColumn[size_t(FPayee)] = true;
    }

    qint32 Run(const EncodedLines &lines);
    // Records read as no transaction, among the first kNotReadListed.
    std::vector<int> FNotRead;

private:
    // The row's own account number («="0123"» as Excel quotes it).
    QStringView AccountNumber() const
    {
        QStringView number = Cell(FAccountColumn);
        if (number.startsWith(u"=\"") && number.endsWith(u'"'))
            number = number.sliced(2, number.size() - 3);
        return number;
    }
    QStringView Cell(int column) const
    {
        if (column < 0 || column >= qsizetype(FFields->size()))
            return QStringView();
        QStringView v = (*FFields)[size_t(column)].trimmed();
        // A line that lost its opening quote keeps the closing one on its first field.
        if (column == 0 && v.endsWith(FLayout.Quote) && v.count(FLayout.Quote) == 1)
            v.chop(1);
        return v;
    }
    bool TextColumn(int column) const
    {
        return column >= 0 && size_t(column) < FTextColumn.size() && FTextColumn[size_t(column)];
    }
    // False for a record read as no transaction.
    bool Record(qsizetype line);
    // Whether a column no role takes says the row is not booked yet («Umsatz
    // vorgemerkt», «Pending»): a status column has a word or two.
    bool StatusSaysPending() const;
    // For a record read as no transaction: whether it holds a date or an amount,
    // also when written with another separator, and is no balance or total line.
    // Titles, notes and blank lines hold neither.
    bool HoldsData() const;
    TParsedAccount *AccountFor(QStringView number, QStringView currency);
    // How a blank indicator reads: the opposite of the only marker a file uses.
    void LearnBlankIndicator(const EncodedLines &lines);
    void LearnStatusColumns();
    // «COLES EXPRESS 0000       SYDNEY»: banks pad their fixed-width fields; runs
    // of blanks and line breaks inside a field become one space. Repeated texts
    // share one string.
    QString Simplified(QStringView text)
    {
        text = text.trimmed();
        return IsPlain(text) ? FPool.Get(text) : text.toString().simplified();
    }
    // A description without its bank phrases, as payee; descriptions repeat, so
    // each distinct one is cleaned once.
    QString CleanPayee(const QString &description);

    const TCsvLayout &FLayout;
    const QString &FFileName;
    const TLoadCallback &FLoad;
    const TImportItemCallback &FView;
    const bool FAsIs;
    const QString FDateFormat;
    TDateCache FDates;
    const QString &FCurrency;
    TReadNotes &FNotes;

    int FDate = -1, FValueDate = -1, FPayee = -1, FAmount = -1, FDebit = -1, FCredit = -1, FIndicator = -1,
        FCheck = -1, FReference = -1, FBalance = -1, FCurrencyColumn = -1, FAccountColumn = -1;
    std::vector<int> FMemos;
    std::vector<int> FCategories;
    // Per column: payee or memo. Asked for every field of a row.
    std::vector<bool> FTextColumn;
    int FBlankIndicator = 0;
    // Columns no role takes, where a row's status may stand.
    std::vector<int> FStatusColumns;

    const std::vector<QStringView> *FFields = nullptr;
    qint32 FCount = 0;
    bool FTrailer = false;
    TParsedTransaction *FLast = nullptr;
    // The last transaction's memo as its row gave it, before it was left out for
    // being the payee: continuation lines add to it.
    QString FLastDescription;
    struct AccountKey
    {
        QString Number;
        QString Currency;
        TParsedAccount *Account;
        // What tells the statement's closing balance: a closing balance line, the
        // balance column at the earliest and the latest row, the sum of the amounts.
        bool ClosingGiven = false;
        double Closing = 0;
        bool BalanceSeen = false;
        TDateTime FirstDate = 0;
        double FirstBalance = 0;
        TDateTime LastDate = 0;
        double LastBalance = 0;
        double Sum = 0;
    };
    AccountKey *KeyOf(TParsedAccount *account);
    AccountKey *FindKey(QStringView number, QStringView currency);
    // The accounts' closing balances, once every row is read.
    void SetBalances();
    std::vector<AccountKey> FAccounts;
    QSet<QString> FReferences;
    QHash<QString, QString> FCleaned;
    TStringPool FPool;
};

QString CsvReader::CleanPayee(const QString &description)
{
    const auto found = FCleaned.constFind(description);
    if (found != FCleaned.constEnd())
        return *found;
    QString payee = StripPayeePrefixes(description).trimmed();
    if (payee.isEmpty())
        payee = description;
    if (FCleaned.size() >= 8192)
        FCleaned.clear();
    FCleaned.insert(description, payee);
    return payee;
}

void CsvReader::LearnBlankIndicator(const EncodedLines &lines)
{
    if (FIndicator < 0)
        return;
    int out = 0, in = 0, blank = 0;
    TCsvRecordReader reader(lines, FLayout.Separator, FLayout.Quote);
    for (int r = 0; r < 2000 && reader.Next(); ++r) {
        if (int(r) <= FLayout.HeaderRecord)
            continue;
        const auto &f = reader.Fields();
        if (FIndicator >= qsizetype(f.size()))
            continue;
        const QStringView v = f[size_t(FIndicator)].trimmed();
        const int w = IndicatorOf(v);
        if (w < 0)
            ++out;
        else if (w > 0)
            ++in;
        else if (v.isEmpty())
            ++blank;
    }
    if (blank > 0 && in > 0 && out == 0)
        FBlankIndicator = -1;
    else if (blank > 0 && out > 0 && in == 0)
        FBlankIndicator = 1;
}

void CsvReader::LearnStatusColumns()
{
    for (size_t c = 0; c < FLayout.Roles.size(); ++c)
        if (FLayout.Roles[c] == TCsvRole::Ignore)
            FStatusColumns.push_back(int(c));
}

bool CsvReader::StatusSaysPending() const
{
    for (int c : FStatusColumns) {
        const QStringView status = Cell(c);
        if (!status.isEmpty() && status.size() <= 40 && IsPendingText(status))
            return true;
    }
    return false;
}

bool CsvReader::HoldsData() const
{
    const auto data = [this](QStringView text) {
        text = text.trimmed();
        if (text.isEmpty())
            return false;
        if (WrittenAsDate(text))
            return true;
        // Money, not a count or a number of a footer.
        const TAmountText a = ReadAmount(text, FLayout.DecimalMark);
        return a.Ok && (a.Decimals > 0 || a.Minus || a.Plus);
    };
    const auto dataWithin = [&](QStringView field) {
        if (data(field))
            return true;
        // «02.02.2024,Shop,-5,00» in a file of semicolons.
        for (QChar separator : {u',', u';', u'\t', u'|'}) {
            if (separator == FLayout.Separator || !field.contains(separator))
                continue;
            for (QStringView part : field.split(separator))
                if (data(part))
                    return true;
        }
        return false;
    };
    bool found = false;
    for (QStringView f : *FFields) {
        if (IsBalanceLabel(f.trimmed(), true))
            return false;
        found = found || dataWithin(f);
    }
    return found;
}

CsvReader::AccountKey *CsvReader::FindKey(QStringView number, QStringView currency)
{
    for (AccountKey &k : FAccounts)
        if (k.Number == number && k.Currency == currency)
            return &k;
    return nullptr;
}

CsvReader::AccountKey *CsvReader::KeyOf(TParsedAccount *account)
{
    for (AccountKey &k : FAccounts)
        if (k.Account == account)
            return &k;
    return nullptr;
}

void CsvReader::SetBalances()
{
    for (const AccountKey &k : FAccounts) {
        double balance = k.Sum;
        if (k.ClosingGiven)
            balance = k.Closing;
        else if (k.BalanceSeen)
            // Banks list their rows newest first as often as oldest first.
            balance = k.LastDate >= k.FirstDate ? k.LastBalance : k.FirstBalance;
        k.Account->Balance = balance;
    }
}

TParsedAccount *CsvReader::AccountFor(QStringView number, QStringView currency)
{
    if (AccountKey *k = FindKey(number, currency))
        return k->Account;
    auto *account = new TParsedAccount(FileNamePart(FFileName).toString());
    account->AccountID = number.isEmpty() ? FLayout.AccountId : number.toString();
    account->Currency = !currency.isEmpty()           ? currency.toString()
                        : !FLayout.Currency.isEmpty() ? FLayout.Currency
                                                      : FCurrency;
    if (!FLayout.AccountType.isEmpty())
        account->AccountType = AccountTypeCode(FLayout.AccountType, account->AccountRawType);
    FAccounts.push_back(AccountKey{number.toString(), currency.toString(), account});
    return account;
}

bool CsvReader::Record(qsizetype line)
{
    bool blank = true;
    for (QStringView f : *FFields)
        if (!f.trimmed().isEmpty()) {
            blank = false;
            break;
        }
    if (blank) {
        // After the rows, a blank line starts what banks put below them.
        FTrailer = FTrailer || FCount > 0;
        return false;
    }

    QStringView dateText = Cell(FDate);
    if (dateText.isEmpty())
        dateText = Cell(FValueDate);
    TDateTime date = 0;
    // The text as it stands is kept as the raw date; the reader gets it cleaned.
    const QString rawDate = FPool.Get(dateText);
    bool dateOk = false;
    if (!dateText.isEmpty()) {
        const QStringView cleaned = DateText(dateText);
        dateOk = FDates.Convert(cleaned.size() == rawDate.size() ? rawDate : FPool.Get(cleaned), date) && date != 0;
    }

    // Listed, not booked: «Pending» where the date will be, or a status column saying so.
    const bool pending = (!dateOk && IsPendingText(dateText)) || StatusSaysPending();

    bool amountText = false;
    bool amountOk = false;
    double amount = 0;
    if (FAmount >= 0) {
        const QStringView t = Cell(FAmount);
        if (!t.isEmpty()) {
            amountText = true;
            // «12,34,56» reads as some number, but which one only the user can tell.
            const TAmountText a = ReadAmount(t, FLayout.DecimalMark);
            if (a.Ok && a.WellFormed) {
                amountOk = true;
                amount = a.Value;
                if (FIndicator >= 0) {
                    const QStringView mark = Cell(FIndicator);
                    int w = IndicatorOf(mark);
                    // Without a mark, a sign written on the amount says it.
                    if (w == 0 && mark.isEmpty())
                        w = a.Plus ? 1 : a.Minus ? -1 : FBlankIndicator;
                    if (w < 0)
                        amount = -qAbs(amount);
                    else if (w > 0)
                        amount = qAbs(amount);
                }
            }
        }
    } else {
        bool amountBad = false;
        for (int column : {FDebit, FCredit}) {
            const QStringView t = Cell(column);
            if (column < 0 || t.isEmpty())
                continue;
            amountText = true;
            const TAmountText a = ReadAmount(t, FLayout.DecimalMark);
            if (a.Ok && a.WellFormed) {
                amountOk = true;
                amount += column == FDebit ? -qAbs(a.Value) : a.Value;
            } else {
                amountBad = true;
            }
        }
        if (amountBad) {
            amountOk = false;
            amount = 0;
        }
    }
    if (FLayout.Sign == TCsvSign::Inverted)
        amount = -amount;

    if (!FAsIs) {
        if (!dateOk && !amountText) {
            // «,,more of the description»: a line that goes on the row above.
            bool onlyText = true;
            QStringList parts;
            for (size_t c = 0; c < FFields->size(); ++c) {
                const QStringView f = (*FFields)[c].trimmed();
                if (f.isEmpty())
                    continue;
                if (!TextColumn(int(c)) || c == size_t(FDate)) {
                    onlyText = false;
                    break;
                }
                parts << Simplified(f);
            }
            if (onlyText && FLast && !parts.isEmpty()) {
                FLastDescription.append(u' ');
                FLastDescription.append(parts.join(u' '));
                FLast->SetMemo(FLastDescription);
                return true;
            }
            return false;
        }
        // Opening and closing balances, totals: their label stands where a payee
        // would, or in a row without one.
        const bool payeeEmpty = FPayee < 0 || Cell(FPayee).isEmpty() || IsBalanceLabel(Cell(FPayee));
        // Whether a text column says more than a balance label: the same for every
        // field, so asked once, when a field is a label.
        std::optional<bool> otherText;
        for (QStringView f : *FFields) {
            if (!payeeEmpty)
                break;
            if (!IsBalanceLabel(f.trimmed()))
                continue;
            if (!otherText) {
                otherText = false;
                for (int c : FMemos)
                    *otherText = *otherText || (!Cell(c).isEmpty() && !IsBalanceLabel(Cell(c)));
                if (FPayee >= 0 && !Cell(FPayee).isEmpty() && !IsBalanceLabel(Cell(FPayee)))
                    otherText = true;
            }
            if (*otherText)
                continue;
            if (amountOk && IsClosingBalanceLabel(f.trimmed())) {
                if (AccountKey *k = FindKey(AccountNumber(), Cell(FCurrencyColumn))) {
                    k->ClosingGiven = true;
                    // In a card's list the balance owed is turned like the amounts.
                    k->Closing = amount;
                }
            }
            return false;
        }
        // A row whose date cell holds no date, beside rows with one, is a summary
        // or a row that does not fit («Kontostand (15.01.2009):», a row written
        // with commas in a file of semicolons), never a transaction, unless it is
        // not booked yet. A date that does not read («31.02.2024») is a guess.
        if (FDate >= 0 && !dateOk && !pending && !WrittenAsDate(dateText))
            return false;
        if (!dateOk && FTrailer)
            return false;
        if (!amountText) {
            bool text = !Cell(FPayee).isEmpty();
            for (int c : FMemos)
                text = text || !Cell(c).isEmpty();
            if (!text)
                return false;
        }
    }

    auto *T = new TParsedTransaction(AccountFor(AccountNumber(), Cell(FCurrencyColumn)));
    T->SetRawDate(rawDate);
    if (pending) {
        // Its date, if the bank gave one yet, else none: not today's.
        T->SetIsPending(true);
        FNotes.PendingRow(line);
    } else if (!dateOk) {
        date = Clock::Today();
        FNotes.DateGuessed(line);
        T->MarkGuessed(TParsedTransaction::gsDate);
    }
    T->SetDate(date);
    T->SetAmount(amount);
    if (!amountOk) {
        FNotes.AmountGuessed(line);
        T->MarkGuessed(TParsedTransaction::gsAmount);
    }

    QString memo;
    for (int c : FMemos) {
        const QStringView t = Cell(c);
        if (t.isEmpty())
            continue;
        const QString part = Simplified(t);
        if (memo.isEmpty()) {
            // Shared with the pool: most rows have one description.
            memo = part;
        } else {
            memo.append(u' ');
            memo.append(part);
        }
    }
    QString payee = Simplified(Cell(FPayee));
    if (payee.isEmpty() && !memo.isEmpty()) {
        // Without a payee column the description names the payee, less its bank phrases.
        QString first;
        for (int c : FMemos)
            if (!Cell(c).isEmpty()) {
                first = Simplified(Cell(c));
                break;
            }
        payee = CleanPayee(first);
    }
    T->SetPayee(payee);
    if (!memo.isEmpty() && memo != payee)
        T->SetMemo(memo);
    if (!Cell(FCheck).isEmpty())
        T->SetCheckNum(FPool.Get(Cell(FCheck)));
    const QStringView reference = Cell(FReference);
    if (!reference.isEmpty()) {
        // The reference becomes the transaction's id in the output: a repeated one
        // would make the importing program drop the row as a duplicate.
        const QString ref = reference.toString();
        if (!FReferences.contains(ref)) {
            FReferences.insert(ref);
            T->SetReference(ref);
        }
    }
    AccountKey *key = KeyOf(T->Account());
    // The statement's balance is of the booked rows.
    if (!pending)
        key->Sum += amount;
    if (FBalance >= 0) {
        const TAmountText b = ReadAmount(Cell(FBalance), FLayout.DecimalMark);
        if (b.Ok) {
            const double balance = FLayout.Sign == TCsvSign::Inverted ? -b.Value : b.Value;
            T->SetBalance(balance);
            if (dateOk && !pending) {
                if (!key->BalanceSeen) {
                    key->BalanceSeen = true;
                    key->FirstDate = date;
                    key->FirstBalance = balance;
                }
                key->LastDate = date;
                key->LastBalance = balance;
            }
        }
    }
    if (!FCategories.empty()) {
        QStringList parts;
        for (int c : FCategories)
            if (!Cell(c).isEmpty())
                parts << Simplified(Cell(c));
        if (!parts.isEmpty())
            T->SetRawCategory(parts.join(u':'));
    }
    T->SetRow(++FCount);
    FLast = T;
    FLastDescription = memo;
    FView(T);
    return true;
}

qint32 CsvReader::Run(const EncodedLines &lines)
{
    LearnBlankIndicator(lines);
    LearnStatusColumns();
    const int dataStart = FAsIs || FLayout.HeaderRecord < 0 ? FLayout.SkipTop : FLayout.HeaderRecord + 1;
    qsizetype limit = -1;
    if (FLayout.SkipBottom > 0) {
        TCsvRecordReader counter(lines, FLayout.Separator, FLayout.Quote);
        qsizetype total = 0;
        while (counter.Next())
            ++total;
        limit = total - FLayout.SkipBottom;
    }
    TCsvRecordReader reader(lines, FLayout.Separator, FLayout.Quote);
    qsizetype index = -1;
    while (reader.Next()) {
        ++index;
        if (!FLoad(1, FCount))
            break;
        if (index < dataStart || index == FLayout.HeaderRecord)
            continue;
        if (limit >= 0 && index >= limit)
            break;
        FFields = &reader.Fields();
        if (!Record(reader.Line())) {
            if (index < kNotReadListed)
                FNotRead.push_back(int(index));
            if (HoldsData())
                FNotes.RowNotRead(reader.Line());
        }
    }
    FFields = nullptr;
    SetBalances();
    return FCount;
}

} // namespace

qint32 TCSVParser::ParseStrings(const EncodedLines &lines, const QString &filename,
                                const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                                const TCsvOptions &options, const QString &aDateFormat, const QString &aCurrency,
                                TReadNotes *Notes, TCsvLayout *Used)
{
    TReadNotes own;
    TReadNotes &notes = Notes ? *Notes : own;
    LoadCallback(0, 0);
    const TCsvLayout layout = Recognise(lines, options);
    if (Used)
        *Used = layout;
    const QString dateFormat = layout.DateOrder.isEmpty() ? aDateFormat : layout.DateOrder;
    CsvReader reader(layout, filename, LoadCallback, ViewCallback, options, dateFormat, aCurrency, notes);
    const qint32 count = reader.Run(lines);
    if (Used)
        Used->NotRead = std::move(reader.FNotRead);
    LoadCallback(2, 0);
    return count;
}

std::optional<EncodedLines> TCSVParser::ReadFileLinesAs(const QString &fileName, const QString &encoding)
{
    const QString name = encoding.trimmed();
    if (name.isEmpty() || name.compare(u"auto", Qt::CaseInsensitive) == 0)
        return ReadFileLines(fileName);
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxDecodedFile)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter *)> conv(ucnv_open(name.toLatin1().constData(), &err),
                                                            ucnv_close);
    if (U_FAILURE(err) || !conv)
        return std::nullopt;
    // A UTF-8 byte-order mark is no part of the text whatever the encoding named;
    // a UTF-16 one tells the converter of "UTF-16" the byte order, and any
    // converter gives it back as U+FEFF, dropped below.
    qsizetype mark = 0;
    if (TextCodec::DetectByteOrderMark(bytes, &mark) != TextCodec::kCodePageUtf8)
        mark = 0;
    const QByteArrayView body = QByteArrayView(bytes).sliced(mark);
    // A byte gives at most one UTF-16 unit in nearly every encoding; the rare one
    // that gives more is converted again at the length the converter asks for.
    QString text(body.size() + 16, Qt::Uninitialized);
    err = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(conv.get(), reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                                   body.data(), int32_t(body.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        text.resize(qsizetype(length) + 16);
        err = U_ZERO_ERROR;
        ucnv_reset(conv.get());
        length = ucnv_toUChars(conv.get(), reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                               body.data(), int32_t(body.size()), &err);
    }
    if (U_FAILURE(err))
        return std::nullopt;
    text.truncate(length);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return EncodedLines(TextCodec::SplitLines(text));
}
