#include "formats/ofx/OFXParser.h"

#include "platform/FileLines.h"
#include "platform/Locale.h"
#include "platform/StringPool.h"
#include "platform/TextHelpers.h"
#include "recognition/AmountHelper.h"


#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Tags the reader reacts to, by name without "<", "/" and ">".
enum class Tag
{
    Unknown,
    SecList,
    SecInfo,
    UniqueId,
    UniqueIdType,
    SecName,
    Ticker,
    StmtRs,
    CcStmtRs,
    InvStmtRs,
    BankTranList,
    AcctId,
    CcAcctTo,
    BankId,
    BranchId,
    IntuBid,
    Org,
    Fid,
    AcctType,
    DtStart,
    DtEnd,
    CurDef,
    LedgerBal,
    AvailBal,
    BalAmt,
    StmtTrn,
    TrnType,
    DtPosted,
    DtSettle,
    DtUser,
    DtTrade,
    TrnAmt,
    Total,
    FitId,
    Name,
    Memo,
    CheckNum,
    Units,
    UnitPrice,
    Markup,
    Commission,
    OptSellType,
    OptBuyType,
    Fees,
};

struct TagName
{
    const char *name;
    Tag tag;
};

constexpr TagName kTagNames[] = {
    {"SECLIST", Tag::SecList},
    {"SECINFO", Tag::SecInfo},
    {"UNIQUEID", Tag::UniqueId},
    {"UNIQUEIDTYPE", Tag::UniqueIdType},
    {"SECNAME", Tag::SecName},
    {"TICKER", Tag::Ticker},
    {"STMTRS", Tag::StmtRs},
    {"CCSTMTRS", Tag::CcStmtRs},
    {"INVSTMTRS", Tag::InvStmtRs},
    {"BANKTRANLIST", Tag::BankTranList},
    {"ACCTID", Tag::AcctId},
    {"CCACCTTO", Tag::CcAcctTo},
    {"BANKID", Tag::BankId},
    {"BRANCHID", Tag::BranchId},
    {"INTU.BID", Tag::IntuBid},
    {"ORG", Tag::Org},
    {"FID", Tag::Fid},
    {"ACCTTYPE", Tag::AcctType},
    {"DTSTART", Tag::DtStart},
    {"DTEND", Tag::DtEnd},
    {"CURDEF", Tag::CurDef},
    {"LEDGERBAL", Tag::LedgerBal},
    {"AVAILBAL", Tag::AvailBal},
    {"BALAMT", Tag::BalAmt},
    {"STMTTRN", Tag::StmtTrn},
    {"TRNTYPE", Tag::TrnType},
    {"DTPOSTED", Tag::DtPosted},
    {"DTSETTLE", Tag::DtSettle},
    {"DTUSER", Tag::DtUser},
    {"DTTRADE", Tag::DtTrade},
    {"TRNAMT", Tag::TrnAmt},
    {"TOTAL", Tag::Total},
    {"FITID", Tag::FitId},
    {"NAME", Tag::Name},
    {"MEMO", Tag::Memo},
    {"CHECKNUM", Tag::CheckNum},
    {"UNITS", Tag::Units},
    {"UNITPRICE", Tag::UnitPrice},
    {"MARKUP", Tag::Markup},
    {"COMMISSION", Tag::Commission},
    {"OPTSELLTYPE", Tag::OptSellType},
    {"OPTBUYTYPE", Tag::OptBuyType},
    {"FEES", Tag::Fees},
};

// Investment transaction aggregates. A tag whose name occurs anywhere in this
// text counts as one, so the short forms some brokers write (<BUY>, <SELL>) do too.
constexpr char kInvestmentAggregates[] =
    "BUYDEBT,BUYMF,BUYOPT,BUYOTHER,BUYSTOCK,CLOSUREOPT,INCOME,INVEXPENSE,"
    "JRNLFUND,JRNLSEC,MARGININTEREST,REINVEST,RETOFCAP,SELLDEBT,SELLMF,"
    "SELLOPT,SELLOTHER,SELLSTOCK,SPLIT,TRANSFER";
constexpr qsizetype kMaxTagName = sizeof(kInvestmentAggregates) - 1;

// A tag cut from the text: its name upper-cased (ASCII), whether it is an end tag.
struct TagInfo
{
    Tag tag = Tag::Unknown;
    bool end = false;
    qsizetype length = 0; // of name; 0 when the name has a character no tag name has
    char name[kMaxTagName + 1] = {};

    // Only names the reader does not know otherwise can be aggregates: no known
    // name occurs in the list.
    bool IsInvestmentAggregate() const
    {
        return tag == Tag::Unknown && length > 0 && std::strstr(kInvestmentAggregates, name) != nullptr;
    }
};

size_t HashName(const char *s, qsizetype n)
{
    size_t h = static_cast<size_t>(n);
    for (qsizetype k = 0; k < n; ++k)
        h = h * 31 + static_cast<unsigned char>(s[k]);
    return h;
}

Tag LookUp(const char *name, qsizetype length)
{
    // A small open-addressing table built once; names are short ASCII words.
    constexpr size_t kSize = 128;
    struct Table
    {
        const TagName *entries[kSize] = {};
        qsizetype lengths[kSize] = {};
        Table()
        {
            for (const TagName &entry : kTagNames) {
                const auto n = static_cast<qsizetype>(std::strlen(entry.name));
                size_t slot = HashName(entry.name, n) % kSize;
                while (entries[slot])
                    slot = (slot + 1) % kSize;
                entries[slot] = &entry;
                lengths[slot] = n;
            }
        }
    };
    static const Table table;
    size_t slot = HashName(name, length) % kSize;
    while (const TagName *entry = table.entries[slot]) {
        if (table.lengths[slot] == length && std::memcmp(entry->name, name, static_cast<size_t>(length)) == 0)
            return entry->tag;
        slot = (slot + 1) % kSize;
    }
    return Tag::Unknown;
}

// tag is the whole "<...>" text.
TagInfo Classify(QStringView tag)
{
    TagInfo info;
    QStringView inner = tag.sliced(1, tag.size() - 2);
    if (!inner.isEmpty() && inner.front() == u'/') {
        info.end = true;
        inner = inner.sliced(1);
    }
    if (inner.isEmpty() || inner.size() > kMaxTagName)
        return info;
    for (qsizetype k = 0; k < inner.size(); ++k) {
        const char16_t c = inner[k].unicode();
        if (c >= 0x80 || c == 0)
            return info; // no tag we know has such a character
        info.name[k] = static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c);
    }
    info.length = inner.size();
    info.tag = LookUp(info.name, info.length);
    return info;
}

// A value stored for the open transaction: a view into the file's lines when the
// value lies within one line, else a copy.
class TValue
{
public:
    void Set(QStringView value, bool stable)
    {
        if (stable) {
            FView = value;
            FOwned = false;
        } else {
            // The buffer is reused while no transaction took a share of it.
            if (FOwn.isDetached() && FOwn.capacity() >= value.size()) {
                FOwn.resize(value.size());
                std::copy(value.begin(), value.end(), FOwn.begin());
            } else {
                FOwn = value.toString();
            }
            FView = FOwn;
            FOwned = true;
        }
    }
    void Clear()
    {
        FView = QStringView();
        FOwned = false;
    }
    bool Present() const { return !FView.isEmpty(); }
    QStringView View() const { return FView; }
    QString String() const { return FOwned ? FOwn : FView.toString(); }

private:
    QStringView FView;
    QString FOwn;
    bool FOwned = false;
};

// A text that may run over several lines: kept as a view while it lies in one.
class TPiece
{
public:
    void Reset()
    {
        FView = QStringView();
        FInBuffer = false;
    }
    void Add(QStringView piece)
    {
        if (piece.isEmpty())
            return;
        if (!FInBuffer && FView.isEmpty()) {
            FView = piece;
            return;
        }
        if (!FInBuffer) {
            FBuffer.truncate(0);
            FBuffer.append(FView);
            FInBuffer = true;
        }
        FBuffer.append(piece);
    }
    // Copies a viewed piece into the buffer, for when its line goes away.
    void Keep()
    {
        if (!FInBuffer && !FView.isEmpty()) {
            FBuffer.truncate(0);
            FBuffer.append(FView);
            FInBuffer = true;
        }
    }
    QStringView View() const { return FInBuffer ? QStringView(FBuffer) : FView; }
    bool Stable() const { return !FInBuffer; }

private:
    QStringView FView;
    QString FBuffer;
    bool FInBuffer = false;
};

// NAME and MEMO: banks escape "&" there even in SGML files.
// The character an entity at the start of v stands for («&amp;», «&lt;», «&gt;»,
// «&quot;», «&apos;» in any case, «&#39;», «&#x27;»), and the entity's length;
// 0 when v starts with none of them.
char32_t EntityAt(QStringView v, qsizetype &length)
{
    const qsizetype semi = v.left(12).indexOf(u';');
    if (semi < 2)
        return 0;
    const QStringView name = v.sliced(1, semi - 1);
    length = semi + 1;
    static constexpr struct
    {
        QLatin1StringView name;
        char32_t c;
    } kNamed[] = {{QLatin1StringView("amp"), U'&'},
                  {QLatin1StringView("lt"), U'<'},
                  {QLatin1StringView("gt"), U'>'},
                  {QLatin1StringView("quot"), U'"'},
                  {QLatin1StringView("apos"), U'\''}};
    for (const auto &entity : kNamed) {
        if (name.compare(entity.name, Qt::CaseInsensitive) == 0)
            return entity.c;
    }
    if (name.front() != u'#')
        return 0;
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    const QStringView digits = name.sliced(hex ? 2 : 1);
    if (digits.isEmpty())
        return 0;
    char32_t code = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int d = u >= u'0' && u <= u'9' ? u - u'0' : -1;
        if (hex && d < 0 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            d = (u | 0x20) - u'a' + 10;
        if (d < 0)
            return 0;
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(d);
        if (code > 0x10FFFF)
            return 0;
    }
    // No control characters, halves of surrogate pairs or nothing at all.
    if (code < 0x20 || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return code;
}

// NAME and MEMO: banks escape "&" there even in SGML files, and "<" and ">" as
// the format asks; left encoded, the writer would escape the entity once more.
QString DecodeEntities(QStringView v, TStringPool &pool)
{
    qsizetype amp = v.indexOf(u'&');
    if (amp < 0)
        return pool.Get(v);
    QString s;
    s.reserve(v.size());
    qsizetype from = 0;
    while (amp >= 0) {
        s.append(v.sliced(from, amp - from));
        qsizetype length = 0;
        const char32_t c = EntityAt(v.sliced(amp), length);
        if (c) {
            const char32_t chars[] = {c};
            s.append(QString::fromUcs4(chars, 1));
            from = amp + length;
        } else {
            s.append(u'&');
            from = amp + 1;
        }
        amp = v.indexOf(u'&', from);
    }
    s.append(v.sliced(from));
    return s;
}

// The first c in s from `from` on, or -1. Lines of a statement are short: a plain
// loop beats the general search.
inline qsizetype FindChar(QStringView s, char16_t c, qsizetype from)
{
    const QChar *const p = s.data();
    for (qsizetype k = from; k < s.size(); ++k) {
        if (p[k].unicode() == c)
            return k;
    }
    return -1;
}

class OfxReader
{
public:
    OfxReader(const QString &filename, const TLoadCallback &LoadCallback,
              const TImportItemCallback &ViewCallback, TReadNotes *Notes)
        : FFileName(FileNamePart(filename).toString()), FLoad(LoadCallback), FView(ViewCallback),
          FNotes(Notes ? *Notes : FOwnNotes)
    {
    }

    template <class Lines> qint32 Run(const Lines &lines);

private:
    template <class Lines> void Cut(const Lines &lines, qsizetype first, qsizetype offset);
    // False when the reading is to stop.
    bool Token(QStringView tag, QStringView value, bool stable);
    bool ApplyRules(const TagInfo &info, QStringView value, bool stable);
    bool StatementData(const TagInfo &info, QStringView value);
    bool TransactionRules(const TagInfo &info, QStringView value, bool stable);
    void CompleteSecurity();
    void EndStatement();
    void CompleteTransaction();
    void ClearValues();
    TParsedAccount *NewAccount();
    void DestroyAccount(TParsedAccount *account);
    void Report();
    void Finish();

    enum Field
    {
        fTrnType,
        fDtPosted,
        fDtSettle,
        fDtUser,
        fDtTrade,
        fAmount,
        fFitId,
        fName,
        fMemo,
        fCheckNum,
        fUniqueId,
        fUniqueIdType,
        fUnits,
        fUnitPrice,
        fMarkup,
        fCommission,
        fOptSellType,
        fOptBuyType,
        fFees,
        fFieldCount
    };

    const QString FFileName;
    const TLoadCallback &FLoad;
    const TImportItemCallback &FView;
    TReadNotes FOwnNotes;
    TReadNotes &FNotes;
    // The line being read, and where the open statement and transaction began.
    qsizetype FLine = 0;
    qsizetype FStatementLine = 0;
    qsizetype FTransactionLine = 0;

    std::vector<TParsedAccount *> FAccounts;
    TParsedAccount *FAccount = nullptr;
    bool FInStatement = false;
    bool FInTransaction = false;
    bool FInCreditCardTo = false;
    bool FInLedger = false;
    bool FInSecList = false;
    TValue FValues[fFieldCount];
    QString FAction;
    QString FSecId, FSecIdType, FSecName, FSecTicker;
    TStringPool FPool;
    qint32 FCount = 0;
};

template <class Lines> qint32 OfxReader::Run(const Lines &lines)
{
    FLoad(0, 0);
    try {
        qsizetype first = -1;
        qsizetype offset = 0;
        for (qsizetype i = 0; i < lines.size() && first < 0; ++i) {
            const QStringView line = lines.at(i);
            qsizetype at = line.indexOf(u"<OFX>");
            if (at < 0)
                at = line.indexOf(u"<OFC>");
            if (at >= 0) {
                first = i;
                offset = at + 5;
            }
        }
        if (first >= 0)
            Cut(lines, first, offset);
        Report();
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
    return FCount;
}

// The text is the trimmed lines joined without separator; a tag runs from "<" to
// the next ">", its value from there to the next "<". Tags and values may run
// over line ends, as in the joined text.
template <class Lines> void OfxReader::Cut(const Lines &lines, qsizetype first, qsizetype offset)
{
    enum
    {
        Seek,
        InTag,
        InValue
    } state = Seek;
    TPiece tag;
    TPiece value;
    // Lines whose views last only while the next line is read: a tag or value
    // begun before the line before the current one is copied first.
    qsizetype tagLine = 0;
    qsizetype valueLine = 0;
    for (qsizetype i = first; i < lines.size(); ++i) {
        if constexpr (!Lines::kStableViews) {
            if (state != Seek && tagLine < i - 1)
                tag.Keep();
            if (state == InValue && valueLine < i - 1)
                value.Keep();
        }
        QStringView line = lines.at(i);
        if (i == first)
            line = line.sliced(offset);
        line = line.trimmed();
        const qsizetype n = line.size();
        qsizetype pos = 0;
        while (pos < n) {
            if (state == Seek) {
                const qsizetype lt = FindChar(line, u'<', pos);
                if (lt < 0)
                    break;
                tag.Reset();
                tagLine = i;
                state = InTag;
                pos = lt;
                // The "<" itself is never the end of the tag.
                const qsizetype gt = FindChar(line, u'>', lt + 1);
                if (gt < 0) {
                    tag.Add(line.sliced(lt));
                    break;
                }
                tag.Add(line.sliced(lt, gt + 1 - lt));
                state = InValue;
                value.Reset();
                valueLine = i;
                pos = gt + 1;
            } else if (state == InTag) {
                const qsizetype gt = FindChar(line, u'>', pos);
                if (gt < 0) {
                    tag.Add(line.sliced(pos));
                    break;
                }
                tag.Add(line.sliced(pos, gt + 1 - pos));
                state = InValue;
                value.Reset();
                valueLine = i;
                pos = gt + 1;
            } else {
                const qsizetype lt = FindChar(line, u'<', pos);
                if (lt < 0) {
                    value.Add(line.sliced(pos));
                    break;
                }
                value.Add(line.sliced(pos, lt - pos));
                FLine = tagLine + 1;
                if (!Token(tag.View(), value.View().trimmed(), Lines::kStableViews && value.Stable()))
                    return;
                state = Seek;
                pos = lt;
            }
        }
    }
    FLine = tagLine + 1;
    if (state == InValue)
        Token(tag.View(), value.View().trimmed(), Lines::kStableViews && value.Stable());
    // Statements and transactions are aggregates, closed by an end tag even in
    // SGML files: a file that stops inside one was cut short (an interrupted
    // download), and the open transaction is not read.
    if (FInTransaction)
        FNotes.UnfinishedRecordLine = FTransactionLine;
    else if (FInStatement)
        FNotes.UnfinishedRecordLine = FStatementLine;
}

bool OfxReader::Token(QStringView tag, QStringView value, bool stable)
{
    if (!FLoad(1, FCount))
        return false;
    const TagInfo info = Classify(tag);
    // A rule may ask for the token once more after it closed what was open; each
    // such pass closes something, so this ends.
    while (ApplyRules(info, value, stable)) {
    }
    return true;
}

TParsedAccount *OfxReader::NewAccount()
{
    auto *account = new TParsedAccount(FFileName);
    FAccounts.push_back(account);
    FAccount = account;
    return account;
}

void OfxReader::DestroyAccount(TParsedAccount *account)
{
    FAccounts.erase(std::remove(FAccounts.begin(), FAccounts.end(), account), FAccounts.end());
    if (FAccount == account)
        FAccount = nullptr;
    delete account;
}

void OfxReader::CompleteSecurity()
{
    if (!FSecId.isEmpty())
        RegisterSecurityById(FSecId, FSecIdType, FSecName, FSecTicker);
    FSecId.clear();
    FSecIdType.clear();
    FSecName.clear();
    FSecTicker.clear();
}

void OfxReader::EndStatement()
{
    if (FInTransaction)
        CompleteTransaction();
    FInTransaction = false;
    FInStatement = false;
    FInCreditCardTo = false;
    FInLedger = false;
}

// True when the token is to be read once more.
bool OfxReader::ApplyRules(const TagInfo &info, QStringView value, bool stable)
{
    // Security list.
    if (info.tag == Tag::SecList && !info.end) {
        FInSecList = true;
        FSecId.clear();
        FSecIdType.clear();
        FSecName.clear();
        FSecTicker.clear();
    } else if (info.tag == Tag::SecInfo && info.end) {
        CompleteSecurity();
    } else if (info.tag == Tag::SecList && info.end) {
        FInSecList = false;
        CompleteSecurity();
    } else if (FInSecList && !info.end) {
        if (info.tag == Tag::UniqueId)
            FSecId = value.toString();
        else if (info.tag == Tag::UniqueIdType)
            FSecIdType = value.toString();
        else if (info.tag == Tag::SecName)
            FSecName = value.toString();
        else if (info.tag == Tag::Ticker)
            FSecTicker = value.toString();
    }

    // Statement start.
    const bool statementTag =
        info.tag == Tag::StmtRs || info.tag == Tag::CcStmtRs || info.tag == Tag::InvStmtRs;
    if (!info.end && (statementTag || (info.tag == Tag::BankTranList && !FInStatement))) {
        if (FInStatement) {
            EndStatement();
            return true;
        }
        FInStatement = true;
        FStatementLine = FLine;
        TParsedAccount *account = NewAccount();
        if (info.tag == Tag::CcStmtRs) {
            account->AccountType = atCreditCard;
            account->AccountRawType = QStringLiteral("Credit Card");
        } else if (info.tag == Tag::InvStmtRs) {
            account->AccountType = atInvestment;
            account->AccountRawType = QStringLiteral("Investment");
        } else {
            account->AccountType = atBank;
            account->AccountRawType = QStringLiteral("Bank");
        }
        FInLedger = false;
        return false;
    }

    // Statement end.
    if (info.end && statementTag) {
        if (FInStatement) {
            EndStatement();
        } else if (FAccount) {
            // Badly nested file: what follows still belongs to the last statement.
            FInStatement = true;
            return false;
        }
        // With no account to go back to, the tag is outside any statement.
    }

    if (!FInStatement) {
        if (FAccount && !FAccount->HasTransactions())
            DestroyAccount(FAccount);
        return false;
    }

    if (StatementData(info, value))
        return false;
    return TransactionRules(info, value, stable);
}

// True when the token was statement data.
bool OfxReader::StatementData(const TagInfo &info, QStringView value)
{
    TParsedAccount *A = FAccount;
    if (info.end) {
        if (info.tag == Tag::CcAcctTo) {
            FInCreditCardTo = false;
            return true;
        }
        if (info.tag == Tag::LedgerBal) {
            FInLedger = false;
            return true;
        }
        return false;
    }
    switch (info.tag) {
    case Tag::AcctId:
        if (FInCreditCardTo) {
            if (A->SubAccountID.isEmpty()) {
                A->SubAccountID = value.toString();
            } else if (A->SubAccountID != value) {
                // A card statement listing a second card: its transactions go to an
                // account of their own.
                TParsedAccount *B = NewAccount();
                B->AccountID = A->AccountID;
                B->AccountName = A->AccountName;
                B->AccountRawType = A->AccountRawType;
                B->AccountType = A->AccountType;
                B->Currency = A->Currency;
                B->BankID = A->BankID;
                B->BranchID = A->BranchID;
                B->IntuBID = A->IntuBID;
                B->SubAccountID = value.toString();
            }
        } else {
            A->AccountID = value.toString();
        }
        return true;
    case Tag::CcAcctTo:
        FInCreditCardTo = true;
        return true;
    case Tag::BankId:
        A->BankID = value.toString();
        return true;
    case Tag::BranchId:
        A->BranchID = value.toString();
        return true;
    case Tag::IntuBid:
        A->IntuBID = value.toString();
        return true;
    case Tag::Org:
        A->FinancialOrganization = value.toString();
        return true;
    case Tag::Fid:
        A->FinancialOrganizationID = value.toString();
        return true;
    case Tag::AcctType:
        A->AccountName = value.toString();
        A->AccountRawType = A->AccountName;
        A->AccountType = TParsedAccount::GetAccountType(A->AccountName);
        return true;
    case Tag::DtStart:
    case Tag::DtEnd:
        return true;
    case Tag::CurDef:
        A->Currency = value.toString();
        return true;
    case Tag::LedgerBal:
        FInLedger = true;
        return true;
    case Tag::AvailBal:
        FInLedger = false;
        return true;
    case Tag::BalAmt:
        if (FInLedger) {
            QString raw = value.toString();
            const QString separator = LocaleInfo::DecimalSeparator();
            if (separator != QLatin1StringView(".")) {
                const qsizetype dot = raw.indexOf(u'.');
                if (dot >= 0)
                    raw.replace(dot, 1, separator);
            }
            A->RawBalance = raw;
        }
        return true;
    default:
        return false;
    }
}

// True when the token is to be read once more.
bool OfxReader::TransactionRules(const TagInfo &info, QStringView value, bool stable)
{
    const bool transactionTag = info.tag == Tag::StmtTrn || info.IsInvestmentAggregate();
    if (transactionTag && !info.end) {
        if (FInTransaction) {
            CompleteTransaction();
            return true;
        }
        FInTransaction = true;
        FTransactionLine = FLine;
        ClearValues();
        if (info.tag == Tag::StmtTrn)
            FAction.clear();
        else
            FAction = QString::fromLatin1(info.name);
        return false;
    }
    if (transactionTag) {
        if (FInTransaction)
            CompleteTransaction();
        return false;
    }
    if (!FInTransaction || info.end)
        return false;
    Field field;
    switch (info.tag) {
    case Tag::TrnType:
        field = fTrnType;
        break;
    case Tag::DtPosted:
        field = fDtPosted;
        break;
    case Tag::DtSettle:
        field = fDtSettle;
        break;
    case Tag::DtUser:
        field = fDtUser;
        break;
    case Tag::DtTrade:
        field = fDtTrade;
        break;
    case Tag::TrnAmt:
    case Tag::Total:
        field = fAmount;
        break;
    case Tag::FitId:
        field = fFitId;
        break;
    case Tag::Name:
        field = fName;
        break;
    case Tag::Memo:
        field = fMemo;
        break;
    case Tag::CheckNum:
        field = fCheckNum;
        break;
    case Tag::UniqueId:
        field = fUniqueId;
        break;
    case Tag::UniqueIdType:
        field = fUniqueIdType;
        break;
    case Tag::Units:
        field = fUnits;
        break;
    case Tag::UnitPrice:
        field = fUnitPrice;
        break;
    case Tag::Markup:
        field = fMarkup;
        break;
    case Tag::Commission:
        field = fCommission;
        break;
    case Tag::OptSellType:
        field = fOptSellType;
        break;
    case Tag::OptBuyType:
        field = fOptBuyType;
        break;
    case Tag::Fees:
        field = fFees;
        break;
    default:
        return false;
    }
    FValues[field].Set(value, stable);
    return false;
}

void OfxReader::ClearValues()
{
    for (TValue &v : FValues)
        v.Clear();
}

void OfxReader::CompleteTransaction()
{
    FInTransaction = false;
    if (!FAccount)
        NewAccount();
    auto *T = new TParsedTransaction();
    const TValue &posted = FValues[fDtPosted];
    const TValue &user = FValues[fDtUser];
    const TValue &settle = FValues[fDtSettle];
    const TValue &trade = FValues[fDtTrade];
    for (const TValue *v : {&posted, &user, &settle, &trade}) {
        if (v->Present()) {
            T->SetDate(TOFXParser::OFXStrToDate(v->View()));
            break;
        }
    }
    if (T->Date() == 0) {
        FNotes.DateGuessed(FTransactionLine);
        T->MarkGuessed(TParsedTransaction::gsDate);
    }
    T->SetInitiatedDate(user.Present() ? TOFXParser::OFXStrToDate(user.View()) : T->Date());
    T->SetSettleDate(settle.Present() ? TOFXParser::OFXStrToDate(settle.View()) : T->Date());
    T->SetTradeDate(trade.Present() ? TOFXParser::OFXStrToDate(trade.View()) : T->Date());
    if (FValues[fOptSellType].Present())
        T->SetOptionSellType(FValues[fOptSellType].String());
    if (FValues[fOptBuyType].Present())
        T->SetOptionBuyType(FValues[fOptBuyType].String());
    if (FValues[fAmount].Present()) {
        const double v = ParseAmount(BorrowString(FValues[fAmount].View()));
        if (AmountWasGuessed(FValues[fAmount].View(), v)) {
            FNotes.AmountGuessed(FTransactionLine);
            T->MarkGuessed(TParsedTransaction::gsAmount);
        }
        if (v > 0)
            T->SetAmountIn(v);
        else
            T->SetAmountOut(v == 0 ? 0.0 : -v);
    } else if (FAction.isEmpty()) {
        // A bank transaction without an amount (an investment action may rightly have none).
        FNotes.AmountGuessed(FTransactionLine);
        T->MarkGuessed(TParsedTransaction::gsAmount);
    }
    if (FValues[fMemo].Present())
        T->SetMemo(DecodeEntities(FValues[fMemo].View(), FPool));
    if (FValues[fName].Present())
        T->SetPayee(DecodeEntities(FValues[fName].View(), FPool));
    if (FValues[fCheckNum].Present())
        T->SetCheckNum(FValues[fCheckNum].String());
    if (FValues[fFitId].Present())
        T->SetReference(FValues[fFitId].String());
    if (!FAction.isEmpty())
        T->SetInvestmentAction(FAction);
    if (FValues[fTrnType].Present())
        T->SetTransType(FPool.Get(FValues[fTrnType].View()));
    if (FValues[fUniqueId].Present()) {
        T->SetSecurityID(FValues[fUniqueId].String());
        T->SetSecurityType(FValues[fUniqueIdType].String());
    }
    if (FValues[fUnitPrice].Present())
        T->SetPrice(ParseAmount(BorrowString(FValues[fUnitPrice].View())));
    if (FValues[fCommission].Present())
        T->SetCommission(ParseAmount(BorrowString(FValues[fCommission].View())));
    if (FValues[fUnits].Present())
        T->SetQuantity(ParseAmount(BorrowString(FValues[fUnits].View())));
    if (FValues[fFees].Present())
        T->SetFees(ParseAmount(BorrowString(FValues[fFees].View())));
    if (FValues[fMarkup].Present())
        T->SetMarkup(ParseAmount(BorrowString(FValues[fMarkup].View())));
    ++FCount;
    T->SetRow(FCount);
    FAccount->AddTransaction(T);
    ClearValues();
}

void OfxReader::Report()
{
    const std::vector<TParsedAccount *> accounts = FAccounts;
    for (TParsedAccount *account : accounts) {
        const QList<TParsedTransaction *> list = account->Transactions();
        if (list.size() < 2) {
            account->ApplyBalance(false, false);
        } else {
            // Banks list newest first or oldest first; the newest gets the
            // statement's balance either way.
            const bool newestFirst = list.front()->Date() > list.back()->Date();
            account->ApplyBalance(newestFirst, newestFirst);
        }
        account->PopulateSecurities();
        for (qsizetype i = 0; i < list.size(); ++i) {
            TParsedTransaction *T = list[i];
            T->EnhanceMemo();
            FView(T);
            if (!FLoad(1, static_cast<int>(i)))
                break;
        }
    }
}

void OfxReader::Finish()
{
    // Statements without a transaction leave nothing behind (also those a second
    // card or an unclosed statement left before the last one).
    const std::vector<TParsedAccount *> accounts = FAccounts;
    for (TParsedAccount *account : accounts)
        if (!account->HasTransactions())
            DestroyAccount(account);
    FLoad(2, 0);
}

// Digits with an optional sign, as the date fields are read; anything else gives 0.
int ReadInt(QStringView s)
{
    qsizetype k = 0;
    const bool negative = !s.isEmpty() && s[0] == u'-';
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+'))
        k = 1;
    if (k == s.size())
        return 0;
    int v = 0;
    for (; k < s.size(); ++k) {
        const char16_t c = s[k].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        v = v * 10 + (c - u'0');
    }
    return negative ? -v : v;
}

} // namespace

qint32 TOFXParser::ParseStrings(const QStringList &list, const QString &filename,
                                const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                                TReadNotes *Notes)
{
    // On the heap: the string cache is too large for a thread's stack.
    const auto reader = std::make_unique<OfxReader>(filename, LoadCallback, ViewCallback, Notes);
    return reader->Run(ListLines(list));
}

qint32 TOFXParser::ParseStrings(const EncodedLines &lines, const QString &filename,
                                const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                                TReadNotes *Notes)
{
    const auto reader = std::make_unique<OfxReader>(filename, LoadCallback, ViewCallback, Notes);
    return reader->Run(lines);
}

qint32 TOFXParser::ParseFile(const QString &filename, const TLoadCallback &LoadCallback,
                             const TImportItemCallback &ViewCallback)
{
    try {
        const std::optional<EncodedLines> lines = ReadFileLines(filename);
        return lines ? ParseStrings(*lines, filename, LoadCallback, ViewCallback) : 0;
    } catch (...) {
        return 0;
    }
}

TDateTime TOFXParser::OFXStrToDate(QStringView s)
{
    const qsizetype bracket = s.indexOf(u'[');
    if (bracket >= 0)
        s = s.first(bracket);
    int msec = 0;
    const qsizetype dot = s.indexOf(u'.');
    if (dot >= 0) {
        // The fraction is read as a number in the user's format, as the rest of the
        // program reads numbers: with a decimal comma ".500" does not read.
        const QStringView fraction = s.sliced(dot);
        bool readable = LocaleInfo::DecimalSeparator() == QLatin1StringView(".") && fraction.size() > 1;
        for (qsizetype k = 1; readable && k < fraction.size(); ++k)
            readable = fraction[k].isDigit() && fraction[k].unicode() < 0x80;
        if (readable) {
            // Truncated to whole milliseconds: the first three digits.
            const QStringView digits = fraction.sliced(1);
            for (qsizetype k = 0; k < 3; ++k)
                msec = msec * 10 + (k < digits.size() ? digits[k].unicode() - u'0' : 0);
        }
        s = s.first(dot);
    }
    auto part = [&s](qsizetype from, qsizetype length) {
        return from < s.size() ? ReadInt(s.sliced(from, qMin(length, s.size() - from))) : 0;
    };
    const int year = part(0, 4);
    const int month = part(4, 2);
    const int day = part(6, 2);
    const int hour = part(8, 2);
    const int minute = part(10, 2);
    const int second = part(12, 2);
    if (!DateTimeUtil::IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return 0;
    return DateTimeUtil::EncodeDate(year, month, day) + DateTimeUtil::EncodeTime(hour, minute, second, msec);
}
