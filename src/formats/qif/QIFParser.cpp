/*
 * Reads QIF text into parsed accounts, transactions with split parts, categories and securities,
 * and hands each finished item to the caller's callbacks. SplitLine cuts a line into tag, subtag
 * and value views. QifReader::Run feeds the lines, and any data glued after a "^", to ProcessLine.
 * ProcessLine turns "!" headers into a Section and sends every other line to that section's
 * handler. Transaction fields build FCurrent and its parts until "^", when FinishTransaction
 * numbers the record, attaches its parts, updates the account balance and reports it. The public
 * entry points wrap their line source in a heap-allocated QifReader; ParseFile turns any exception
 * into 0.
 */
#include "formats/qif/QIFParser.h"

#include "model/ReadNotes.h"
#include "platform/Clock.h"
#include "platform/FileLines.h"
#include "platform/StringPool.h"
#include "platform/TextHelpers.h"
#include "recognition/AmountHelper.h"
#include "recognition/DateCache.h"
#include "recognition/DateHelper.h"

#include <memory>
#include <vector>

namespace {

// TagValue over views of the line, so that reading a field costs no copy until
// the value is stored.
struct TagView
{
    // One character, or two when the line starts with "K".
    QStringView Tag;
    // Stays empty unless an "M" or "!" line holds a colon.
    QStringView SubTag;
    QStringView Value;
    // Everything after the tag, colon included and untrimmed after the tag; Value equals it unless
    // a SubTag was split off.
    QStringView FullValue;
};

// Returns all-empty views for a blank line. Example: «"PShop"» loses its quotes and gives Tag "P"
// and Value "Shop".
TagView SplitLine(QStringView line)
{
    TagView r;
    line = line.trimmed();
    if (line.isEmpty())
        return r;
    // Some programs quote whole lines; a lone quote stays as it is.
    if (line.front() == u'"' && line.size() > 1) {
        line = line.sliced(1);
        if (line.endsWith(u'"'))
            line.chop(1);
        // A line of just two quotes is blank once they are stripped.
        if (line.isEmpty())
            return r;
    }
    // Only "K" tags (memorized transaction kinds) have two characters.
    const qsizetype tagLength = line.front() == u'K' ? qMin<qsizetype>(2, line.size()) : 1;
    // A lone "K" gets length 1 through qMin, so first() never reads past the end.
    r.Tag = line.first(tagLength);
    r.FullValue = line.sliced(tagLength);
    r.Value = r.FullValue;
    // Only memo and header lines are cut at the colon, so «LFood:Groceries» keeps "Food:Groceries"
    // whole in Value.
    if (r.Tag == u"M" || r.Tag == u"!") {
        const qsizetype colon = r.Value.indexOf(u':');
        if (colon >= 0) {
            r.SubTag = r.FullValue.first(colon).trimmed();
            r.Value = r.FullValue.sliced(colon + 1).trimmed();
        }
    }
    return r;
}

// Case-insensitive, so «!type:bank» and «!Type:Bank» are read alike.
bool SameText(QStringView a, QLatin1StringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Type code of a QIF account type word; -1 leaves the code as it is.
int TypeCodeOfWord(QStringView word)
{
    // Whole words compared without regard to case; "OTH A" and "OTH L" must keep their inner
    // space.
    static const struct
    {
        QLatin1StringView word;
        int code;
    } table[] = {
        {QLatin1StringView("BANK"), atBank},        {QLatin1StringView("CCARD"), atCreditCard},
        {QLatin1StringView("CASH"), atCash},        {QLatin1StringView("INVST"), atInvestment},
        {QLatin1StringView("OTH A"), atOtherAsset}, {QLatin1StringView("OTH L"), atOtherLiability},
    };
    for (const auto &entry : table)
        if (SameText(word, entry.word))
            return entry.code;
    // Callers then keep the account's type code but still record the raw word.
    return -1;
}

// Transactions and Memorized both build transactions but report them through different callbacks.
// AccountListOption, IgnoreLines and IgnoredList all fall to the default branch of ProcessLine,
// which drops every line until the next header.
enum class Section
{
    Transactions,
    Memorized,
    Categories,
    Securities,
    AccountRecord,
    AccountListOption,
    IgnoreLines,
    IgnoredList,
};

// Holds all state for one pass over the lines; each ReadLines call makes a fresh reader.
class QifReader
{
public:
    // FFileName keeps only the file name part of the path, and that name is given to every account
    // made.
    QifReader(const QString &filename, const TLoadCallback &LoadCallback,
              const TImportItemCallback &ViewCallback,
              const TImportCategoryItemCallback &ViewCategoryCallback,
              const TImportMemorizedItemCallback &ViewMemorizedCallback, const QString &aDateFormat,
              const QString &aCurrency, TReadNotes *Notes)
        : FFileName(FileNamePart(filename).toString()), FLoad(LoadCallback), FView(ViewCallback),
          FViewCategory(ViewCategoryCallback), FViewMemorized(ViewMemorizedCallback), FCurrency(aCurrency),
          FDates(aDateFormat), FNotes(Notes ? *Notes : FOwnNotes)
    {
    }

    // Lines is any source with size() and at(i) giving something a QStringView can take.
    template <class Lines> qint32 Run(const Lines &lines);

private:
    void ProcessLine(QStringView line);
    void HandleHeader(const TagView &tv, QStringView line);
    void TransactionLine(const TagView &tv);
    void ApplyTransactionField(const TagView &tv);
    void NewSplitPart();
    void FinishTransaction();
    void CategoryLine(const TagView &tv);
    void SecurityLine(const TagView &tv);
    void AccountRecordLine(const TagView &tv);
    void ReportCategory();
    TParsedAccount *NewAccount(const QString &fileName);
    void Finish();
    // An amount field's value: what it reads as, counted as a guess when it reads as nothing.
    double Amount(QStringView text);

    // Name given to accounts from a type header or an "!Account" record.
    const QString FFileName;
    const TLoadCallback &FLoad;
    const TImportItemCallback &FView;
    const TImportCategoryItemCallback &FViewCategory;
    const TImportMemorizedItemCallback &FViewMemorized;
    // A reference to the caller's currency, so it stays valid only while the parse call runs.
    const QString &FCurrency;
    TStringPool FPool;
    // Converts date text using the caller's date format.
    TDateCache FDates;
    TReadNotes FOwnNotes;
    // Declared after FOwnNotes, so that without caller notes it binds to a member that is already
    // constructed.
    TReadNotes &FNotes;
    // The line being read, and the line where the current transaction began.
    qsizetype FLine = 0;
    // Compared with FHeaderLine at the end of Run to tell a cut-off record from one that lacks its
    // "^" before a header.
    qsizetype FRecordLine = 0;
    qsizetype FHeaderLine = 0;

    // Starts in Transactions, so a file without any header is read as transactions of a single
    // account.
    Section FSection = Section::Transactions;
    // Deleted by Finish, or by a new "!Account" header, only when it holds no transactions.
    TParsedAccount *FAccount = nullptr;
    // Null between records; a new one is made at the first field line after a "^".
    TParsedTransaction *FCurrent = nullptr;
    // Parts of the current transaction, joined to its split list when the record
    // ends with a part that carries an amount.
    std::vector<TParsedTransaction *> FParts;
    // The last element of FParts, or null before the record's first "S", "E" or "$" line.
    TParsedTransaction *FPart = nullptr;
    // Created at the first line of a category and handed on or deleted by ReportCategory.
    std::unique_ptr<TParsedCategory> FCategory;
    // Category rows count from 1 over the whole file.
    qint32 FCategoriesCreated = 0;
    // The security fields collect across lines and are cleared at each "^".
    QString FSecurityName;
    QString FSecuritySymbol;
    QString FSecurityType;
    // Finished transactions so far; serves as each one's row number and as Run's result.
    qint32 FCount = 0;
};

template <class Lines> qint32 QifReader::Run(const Lines &lines)
{
    // Start signal; its return value is not checked.
    FLoad(0, 0);
    try {
        const qsizetype count = lines.size();
        qsizetype i = 0;
        // The rest of a line that glued data to its record end, read as the next line.
        QStringView pending;
        bool havePending = false;
        // A pending remainder is processed before i advances, so FLine keeps the number of the
        // line it came from.
        for (;;) {
            QStringView line;
            if (havePending) {
                line = pending;
                havePending = false;
            } else {
                if (i >= count)
                    break;
                line = lines.at(i++);
                // 1-based: after i++ it is the line's position counting from 1.
                FLine = i;
            }
            // Asked before every line, the pending remainder included; false leaves the loop, but
            // the open category and record are still handled below.
            if (!FLoad(1, FCount))
                break;
            line = line.trimmed();
            // Example: «^D01/02/2020» is processed as "^" now and "D01/02/2020" on the next pass;
            // a lone "^" is left alone.
            if (line.size() > 1 && line.front() == u'^') {
                pending = line.sliced(1);
                havePending = true;
                line = line.first(1);
            }
            // Some exporters end a record with a blank line before the cleared flag
            // of the next one.
            if (line.isEmpty() && FCurrent && FCurrent->isTouched()) {
                // Peeks at the next line without consuming it: the pending remainder, else
                // lines.at(i).
                const bool haveNext = havePending || i < count;
                if (haveNext) {
                    const TagView next = SplitLine(havePending ? pending : lines.at(i));
                    if (next.Tag == u"C")
                        line = u"^";
                }
            }
            ProcessLine(line);
        }
        // A category list that ends the file without "^" is still reported.
        ReportCategory();
        if (FCurrent) {
            if (FCurrent->isTouched()) {
                // Exporters end every record with "^": a file that stops inside one
                // was most likely cut short (an interrupted download). Some forget
                // the "^" before the next list's header: that record is whole.
                if (FHeaderLine < FRecordLine)
                    FNotes.UnfinishedRecordLine = FRecordLine;
                FinishTransaction();
            } else {
                // A record that never became touched is dropped without a row number.
                delete FCurrent;
                FCurrent = nullptr;
                FParts.clear();
                FPart = nullptr;
            }
        }
    } catch (...) {
        // Runs on an exception too, so an empty account is deleted and LoadCallback still gets 2
        // before the rethrow.
        Finish();
        throw;
    }
    Finish();
    return FCount;
}

void QifReader::Finish()
{
    if (FAccount && !FAccount->HasTransactions()) {
        delete FAccount;
        FAccount = nullptr;
    }
    // End signal, sent exactly once per Run.
    FLoad(2, 0);
}

TParsedAccount *QifReader::NewAccount(const QString &fileName)
{
    auto *account = new TParsedAccount(fileName);
    account->Currency = FCurrency;
    return account;
}

// Header lines are read first; any other line goes to the handler of the current section.
void QifReader::ProcessLine(QStringView line)
{
    const TagView tv = SplitLine(line);
    if (tv.Tag == u"!") {
        // Recorded for every "!" line, recognised or not.
        FHeaderLine = FLine;
        if (SameText(tv.SubTag, QLatin1StringView("OPTION")) &&
            SameText(tv.Value, QLatin1StringView("AUTOSWITCH"))) {
            // «!Option:AutoSwitch» begins an account list, whose lines are all dropped.
            FSection = Section::AccountListOption;
            return;
        }
        if (SameText(tv.SubTag, QLatin1StringView("CLEAR")) &&
            SameText(tv.Value, QLatin1StringView("AUTOSWITCH"))) {
            // «!Clear:AutoSwitch» ends the list; lines are then dropped until the next header.
            FSection = Section::IgnoreLines;
            return;
        }
        // «!Account» has no colon, so SubTag is empty and Value holds "Account".
        if (tv.SubTag.isEmpty() && SameText(tv.Value, QLatin1StringView("ACCOUNT"))) {
            if (FAccount) {
                if (FAccount->HasTransactions()) {
                    // The block's transactions already hold the balance after each of
                    // them and the account holds their sum: walking back from the
                    // newest keeps exactly those values.
                    FAccount->ApplyBalance(false, false);
                } else {
                    // An account that collected no transactions is discarded rather than kept.
                    delete FAccount;
                }
            }
            // The "N" and "T" lines that follow name and type this account.
            FAccount = NewAccount(FFileName);
            FSection = Section::AccountRecord;
            // The header line itself then goes through the account record rules.
        } else if (SameText(tv.SubTag, QLatin1StringView("TYPE"))) {
            HandleHeader(tv, line);
            return;
        }
    }

    // A category that ended without "^" is reported once a line of another section arrives.
    if (FSection != Section::Categories && FCategory)
        ReportCategory();

    switch (FSection) {
    case Section::Categories:
        CategoryLine(tv);
        break;
    case Section::Securities:
        SecurityLine(tv);
        break;
    case Section::AccountRecord:
        AccountRecordLine(tv);
        break;
    case Section::Transactions:
    case Section::Memorized:
        TransactionLine(tv);
        break;
    // The account list and ignored lists drop their lines.
    default:
        break;
    }
}

// Example: «!Type:Invst» matches no list word, so the section becomes Transactions and, if the
// account is still undetermined, it gets type atInvestment and the name "Invst".
void QifReader::HandleHeader(const TagView &tv, QStringView)
{
    static const struct
    {
        QLatin1StringView word;
        Section section;
    } lists[] = {
        {QLatin1StringView("CAT"), Section::Categories},
        {QLatin1StringView("MEMORIZED"), Section::Memorized},
        {QLatin1StringView("CLASS"), Section::IgnoredList},
        {QLatin1StringView("TAG"), Section::IgnoredList},
        {QLatin1StringView("PRICES"), Section::IgnoredList},
        {QLatin1StringView("BUDGET"), Section::IgnoredList},
        {QLatin1StringView("INVITEM"), Section::IgnoredList},
        {QLatin1StringView("TEMPLATE"), Section::IgnoredList},
        {QLatin1StringView("SECURITY"), Section::Securities},
    };
    // A known list word switches the section and leaves the account untouched.
    for (const auto &entry : lists) {
        if (SameText(tv.Value, entry.word)) {
            FSection = entry.section;
            return;
        }
    }
    FSection = Section::Transactions;
    if (!FAccount)
        FAccount = NewAccount(FFileName);
    // The first type header names the account; later ones in a file without
    // account records continue it.
    if (FAccount->AccountType == atUndetermined) {
        FAccount->AccountRawType = tv.Value.toString();
        const int code = TypeCodeOfWord(tv.Value);
        if (code >= 0)
            FAccount->AccountType = static_cast<std::uint8_t>(code);
        FAccount->AccountName = FAccount->AccountRawType;
    }
}

void QifReader::ReportCategory()
{
    if (!FCategory)
        return;
    // After release() FCategory is null, so the reset below deletes only a category that no
    // callback took.
    if (FViewCategory)
        FViewCategory(FCategory.release());
    FCategory.reset();
}

void QifReader::CategoryLine(const TagView &tv)
{
    if (tv.Tag == u"^") {
        ReportCategory();
        return;
    }
    // The row is numbered at the category's first line, a blank one included.
    if (!FCategory) {
        FCategory = std::make_unique<TParsedCategory>();
        FCategory->Row = ++FCategoriesCreated;
    }
    // Two-character "K" tags and empty tags add no field.
    if (tv.Tag.size() != 1)
        return;
    switch (tv.Tag.front().unicode()) {
    case u'N':
        FCategory->Name = tv.Value.toString();
        break;
    case u'D':
        FCategory->Description = tv.Value.toString();
        break;
    // "I" and "E" set the type from the tag alone; their value is not read.
    case u'I':
        FCategory->CategoryType = QStringLiteral("I");
        break;
    case u'E':
        FCategory->CategoryType = QStringLiteral("E");
        break;
    case u'B':
        FCategory->Budget = ParseAmount(tv.Value.toString());
        break;
    case u'T':
        FCategory->Tax = true;
        break;
    case u'R':
        FCategory->TaxSchedule = tv.Value.toString();
        break;
    default:
        break;
    }
}

void QifReader::SecurityLine(const TagView &tv)
{
    if (tv.Tag == u"^") {
        // An entry is registered only if it has both name and symbol and a "^" follows it.
        if (!FSecurityName.isEmpty() && !FSecuritySymbol.isEmpty())
            RegisterSecurityFromList(FSecurityName, FSecuritySymbol, FSecurityType);
        FSecurityName.clear();
        FSecuritySymbol.clear();
        FSecurityType.clear();
    } else if (tv.Tag == u"N") {
        FSecurityName = tv.Value.toString();
    } else if (tv.Tag == u"S") {
        FSecuritySymbol = tv.Value.toString();
    } else if (tv.Tag == u"T") {
        FSecurityType = tv.Value.toString();
    }
}

void QifReader::AccountRecordLine(const TagView &tv)
{
    // FAccount is set here, because AccountRecord is entered only right after NewAccount.
    if (tv.Tag == u"N") {
        FAccount->AccountName = tv.Value.toString();
    } else if (tv.Tag == u"T") {
        FAccount->AccountRawType = tv.Value.toString();
        const int code = TypeCodeOfWord(tv.Value);
        if (code >= 0)
            FAccount->AccountType = static_cast<std::uint8_t>(code);
    } else if (tv.Tag == u"^") {
        // The lines after the account record, up to the next header, are dropped.
        FSection = Section::IgnoreLines;
    }
}

void QifReader::TransactionLine(const TagView &tv)
{
    // A memorized list read before any account gets its own account named "Memorized(Internal)".
    if (!FAccount)
        FAccount =
            NewAccount(FSection == Section::Memorized ? QStringLiteral("Memorized(Internal)") : FFileName);
    if (tv.Tag == u"^") {
        if (FCurrent) {
            if (FCurrent->isTouched()) {
                FinishTransaction();
            } else {
                delete FCurrent;
                FCurrent = nullptr;
                FParts.clear();
                FPart = nullptr;
            }
        }
        return;
    }
    // The first field line after a "^" opens a record and remembers its line.
    if (!FCurrent) {
        FCurrent = new TParsedTransaction(FAccount);
        FParts.clear();
        FPart = nullptr;
        FRecordLine = FLine;
    }
    ApplyTransactionField(tv);
}

// Copies the date, raw date and payee as they are now, so a date line after a split line does not
// reach that part.
void QifReader::NewSplitPart()
{
    TParsedTransaction *T = FCurrent;
    auto *P = new TParsedTransaction(T->Account());
    P->SetDate(T->Date());
    P->SetRawDate(T->RawDate());
    P->SetPayee(T->Payee());
    P->SetSplitPart(true);
    FParts.push_back(P);
    FPart = P;
}

void QifReader::ApplyTransactionField(const TagView &tv)
{
    TParsedTransaction *T = FCurrent;
    if (tv.Tag.isEmpty())
        return;
    // Two-character tags are only the "K" kinds of memorized transactions.
    if (tv.Tag.size() == 2) {
        // "K" kinds of memorized transactions.
        if (tv.Tag.front() != u'K')
            return;
        switch (tv.Tag.at(1).unicode()) {
        case u'C':
            T->SetTransType(QStringLiteral("Check transaction"));
            break;
        case u'D':
            T->SetTransType(QStringLiteral("Deposit transaction"));
            break;
        case u'P':
            T->SetTransType(QStringLiteral("Payment transaction"));
            break;
        case u'I':
            T->SetTransType(QStringLiteral("Investment transaction"));
            break;
        case u'E':
            T->SetTransType(QStringLiteral("Electronic payee transaction"));
            break;
        default:
            break;
        }
        return;
    }
    switch (tv.Tag.front().unicode()) {
    case u'D': {
        const QString raw = FPool.Get(tv.Value);
        T->SetRawDate(raw);
        TDateTime d = 0;
        // Blanks are removed before conversion: "1/ 5/2020" is converted as "1/5/2020", while
        // RawDate keeps the text as written.
        const QString text = raw.contains(u' ') ? QString(raw).remove(u' ') : raw;
        // An unreadable date becomes today's date; the guess is noted with its line and flagged on
        // the transaction.
        if (!FDates.Convert(text, d)) {
            d = Clock::Today();
            FNotes.DateGuessed(FLine);
            T->MarkGuessed(TParsedTransaction::gsDate);
        }
        T->SetDate(d);
        break;
    }
    case u'M':
        // FullValue, so a memo holding a colon keeps its whole text.
        T->SetMemo(FPool.Get(tv.FullValue));
        break;
    case u'P':
        T->SetPayee(FPool.Get(tv.Value));
        break;
    case u'N':
        // Investment accounts read "N" as the action; all others read it as the check number.
        if (T->AccountType() == atInvestment) {
            const QString action = tv.Value.toString();
            T->SetInvestmentAction(action);
            T->SetRawInvestmentAction(action);
        } else {
            T->SetCheckNum(tv.Value.toString());
        }
        break;
    // Example: «T-12.50» then «U-12.50» keeps the "T" amount, but a "U" that comes first is
    // overwritten by a later "T".
    case u'U':
        // The second amount line of newer exports repeats "T" with more digits.
        if (T->Amount() != 0)
            break;
        [[fallthrough]];
    case u'T':
        T->SetAmount(Amount(tv.Value));
        break;
    case u'A': {
        QString address = T->Address();
        // Address lines are joined with no separator.
        address.append(tv.Value);
        T->SetAddress(address);
        break;
    }
    case u'L':
        T->SetRawCategory(FPool.Get(tv.Value));
        break;
    case u'C':
        T->SetCleared(FPool.Get(tv.Value));
        break;
    case u'F':
        T->SetReimbursed(tv.Value.toString());
        break;
    case u'Y':
        T->SetSecurityName(tv.Value.toString());
        break;
    case u'I':
        T->SetPrice(ParseAmount(BorrowString(tv.Value)));
        break;
    case u'Q':
        T->SetQuantity(ParseAmount(BorrowString(tv.Value)));
        break;
    case u'O':
        T->SetCommission(ParseAmount(BorrowString(tv.Value)));
        break;
    // Example: «SFood», «$10», «SFuel», «$5» makes part 1 with 10 and part 2 with 5; the second
    // "S" finds part 1 already holds a category.
    case u'S':
        // A second category starts the next part: "S", "E" and "$" may come in any order.
        if (!FPart || FPart->HasCategory())
            NewSplitPart();
        FPart->SetRawCategory(FPool.Get(tv.Value));
        T->SetTouched();
        break;
    case u'E':
        if (!FPart || FPart->HasMemo())
            NewSplitPart();
        FPart->SetMemo(FPool.Get(tv.Value));
        break;
    case u'$': {
        // Before any split line, the first "$" sets the amount if it is still zero; a later one
        // becomes the transferred amount.
        const double v = Amount(tv.Value);
        if (FPart)
            FPart->SetSplitAmount(v);
        else if (T->Amount() == 0)
            T->SetAmount(v);
        else
            T->SetAmountTransferred(v);
        break;
    }
    default:
        break;
    }
}

double QifReader::Amount(QStringView text)
{
    // The note is logged under the current line and flagged on FCurrent; category budgets call
    // ParseAmount directly and are never counted.
    const double v = ParseAmount(BorrowString(text));
    if (AmountWasGuessed(text, v)) {
        FNotes.AmountGuessed(FLine);
        if (FCurrent)
            FCurrent->MarkGuessed(TParsedTransaction::gsAmount);
    }
    return v;
}

void QifReader::FinishTransaction()
{
    TParsedTransaction *T = FCurrent;
    FCurrent = nullptr;
    FPart = nullptr;
    // Rows count from 1 in the order records finish.
    ++FCount;
    T->SetRow(FCount);
    // A split whose parts carry no amount is an ordinary transaction; its parts
    // stay in the account.
    bool anyAmount = false;
    for (const TParsedTransaction *P : FParts)
        anyAmount = anyAmount || P->SplitAmount() != 0;
    // Parts are attached only if at least one carries a nonzero split amount.
    if (anyAmount)
        for (TParsedTransaction *P : FParts)
            T->AddSplitTransaction(P);
    FParts.clear();
    if (!T->SplitPart() && T->Account()) {
        TParsedAccount *account = T->Account();
        // Running balance: with 100 in the account and 30 out, both the account and the
        // transaction then hold 70.
        account->Balance = account->Balance + T->AmountIn() - T->AmountOut();
        T->SetBalance(account->Balance);
    }
    T->PopulateSecurityByName();
    // Memorized records go only to their own callback, and only when it is set; all others go to
    // FView.
    if (FSection == Section::Memorized) {
        if (FViewMemorized)
            FViewMemorized(T);
    } else {
        FView(T);
    }
}

} // namespace

TagValue TQIFParser::SplitTagValue(QStringView line)
{
    const TagView v = SplitLine(line);
    // Copies the views into strings, because the views point into the caller's line.
    return TagValue{v.Tag.toString(), v.SubTag.toString(), v.Value.toString(), v.FullValue.toString()};
}

namespace {

// Shared by both ParseStrings overloads and ParseFile.
template <class Lines>
qint32 ReadLines(const Lines &lines, const QString &filename, const TLoadCallback &LoadCallback,
                 const TImportItemCallback &ViewCallback,
                 const TImportCategoryItemCallback &ViewCategoryCallback,
                 const TImportMemorizedItemCallback &ViewMemorizedCallback, const QString &aDateFormat,
                 const QString &aCurrency, TReadNotes *Notes)
{
    // On the heap: the string and date caches are too large for a thread's stack.
    const auto reader =
        std::make_unique<QifReader>(filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                                    ViewMemorizedCallback, aDateFormat, aCurrency, Notes);
    return reader->Run(lines);
}

} // namespace

qint32 TQIFParser::ParseStrings(const QStringList &list, const QString &filename,
                                const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                                const TImportCategoryItemCallback &ViewCategoryCallback,
                                const TImportMemorizedItemCallback &ViewMemorizedCallback,
                                const TImportResetCallback &, const QString &aDateFormat,
                                const QString &aCurrency, TReadNotes *Notes)
{
    // ListLines wraps the list so Run reads it through the same size() and at() interface.
    return ReadLines(ListLines(list), filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                     ViewMemorizedCallback, aDateFormat, aCurrency, Notes);
}

qint32 TQIFParser::ParseStrings(const EncodedLines &lines, const QString &filename,
                                const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                                const TImportCategoryItemCallback &ViewCategoryCallback,
                                const TImportMemorizedItemCallback &ViewMemorizedCallback,
                                const TImportResetCallback &, const QString &aDateFormat,
                                const QString &aCurrency, TReadNotes *Notes)
{
    return ReadLines(lines, filename, LoadCallback, ViewCallback, ViewCategoryCallback, ViewMemorizedCallback,
                     aDateFormat, aCurrency, Notes);
}

qint32 TQIFParser::ParseFile(const QString &filename, const TLoadCallback &LoadCallback,
                             const TImportItemCallback &ViewCallback,
                             const TImportCategoryItemCallback &ViewCategoryCallback,
                             const TImportMemorizedItemCallback &ViewMemorizedCallback,
                             const TImportResetCallback &, const QString &aDateFormat,
                             const QString &aCurrency)
{
    try {
        // When the file cannot be read, no lines are returned and the result is 0.
        const std::optional<EncodedLines> lines = ReadFileLines(filename);
        return lines ? ReadLines(*lines, filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                                 ViewMemorizedCallback, aDateFormat, aCurrency, nullptr)
                     : 0;
    } catch (...) {
        // Any exception, a callback's included, gives 0; no notes are passed, so the reader counts
        // into its own and they are lost.
        return 0;
    }
}
