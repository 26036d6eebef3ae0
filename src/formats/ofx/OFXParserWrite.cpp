// The writing half of TOFXParser: OFX 1.02 documents in the SGML form, tuned for
// the program that will import them.

#include "formats/ofx/OFXParser.h"

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "recognition/PayeeHelper.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

const char *const kProfileNames[TOFXParser::ofxProfileCount] = {
    "Regular OFX",
    "QB Online",
    "YNAB",
    "iBank",
    "Ariett",
    "MS Money 99",
    "GoDaddy Outright",
    "PeachTree",
    "Dom\u00ednio Cont\u00e1bil",
    "Xero",
    "Simply Accounting",
};

enum TQFXTarget : int
{
    qfxQuicken2018 = 0,
    qfxQuicken2017,
    qfxQuicken2016,
    qfxQuicken2015,
    qfxYNAB,
    qfxRegular,
    qfxTargetCount
};

const char *const kQFXNames[qfxTargetCount] = {
    "Quicken 2018", "Quicken 2017", "Quicken 2016", "Quicken 2015", "YNAB", "As regular QFX",
};

const char *const kEncodingNames[] = {"Western", "UTF8", "Polish", "Hebrew", "Japanese"};

const QString kDefaultBankID = QStringLiteral("122000661");
const QString kDefaultAccountID = QStringLiteral("10000001");
const QString kDefaultDateFormat = QStringLiteral("yyyyMMDDHHNNSS\".000\"");

struct TWriterState
{
    QString encoding = QStringLiteral("Western");
    int ofxVersion = 0;
    // "No QFX target": matches no recorded index, which are never negative.
    int qfxVersion = std::numeric_limits<int>::min();
    QString defaultCurrency = QStringLiteral("USD");
    bool forceCurrency = false;
    QString defaultBankID = kDefaultBankID;
    QString defaultAccountID = kDefaultAccountID;
    QString defaultAccountType = QStringLiteral("CHECKING");
    QString branchID;
    bool keepAsInSource = false;
    bool closeAllTags = false;
    double balance = 0;
    bool balanceSet = false;

    bool splitSeparate = true;
    bool nonNumericChecks = true;
    bool switchPayeeDescription = false;
    bool addDescriptionToPayee = false;
    bool payeeMemoDuplicate = true;
    int memoLimit = 255;
    bool generateUniqueReference = false;
    bool deterministicReference = false;

    // Index at which each profile was listed; -1 while it has not been listed.
    // Until the list is filled only "Regular OFX" is known, at 0.
    std::array<int, TOFXParser::ofxProfileCount> profileIndex = InitialProfileIndexes();
    std::array<int, qfxTargetCount> qfxIndex = InitialQFXIndexes();

    // Time-stamped references made during the run.
    quint64 referenceCounter = 0;
    // Deterministic references already written in the current document, with
    // how often each was generated.
    QHash<QString, int> deterministicSeen;
    // The time-zone hours and the moment the document being written began,
    // from its header to its footer.
    std::optional<int> documentOffsetHours;
    std::optional<TDateTime> documentStart;

    static std::array<int, TOFXParser::ofxProfileCount> InitialProfileIndexes()
    {
        std::array<int, TOFXParser::ofxProfileCount> a{};
        a.fill(-1);
        a[TOFXParser::ofxRegular] = 0;
        return a;
    }
    static std::array<int, qfxTargetCount> InitialQFXIndexes()
    {
        std::array<int, qfxTargetCount> a{};
        a.fill(-1);
        return a;
    }
};

TWriterState &State()
{
    static TWriterState state;
    return state;
}

bool IsProfile(int profile)
{
    return TOFXParser::CurrentProfile() == profile;
}

bool IsQFXTarget(int target)
{
    const auto &st = State();
    return st.qfxIndex[target] >= 0 && st.qfxIndex[target] == st.qfxVersion;
}

// The first n UTF-16 units of s, one fewer when the cut would split a surrogate pair.
QString LeftChars(const QString &s, qsizetype n)
{
    if (n <= 0)
        return QString();
    if (s.size() <= n)
        return s;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

// Element values of an SGML document: line breaks and other controls would split
// or corrupt the line, and a bare "&", "<" or ">" would be read as markup.
QString EscapeValue(const QString &value)
{
    const bool clean = std::none_of(value.cbegin(), value.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 32 || u == '&' || u == '<' || u == '>';
    });
    if (clean)
        return value;
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        default:
            out += c.unicode() < 32 ? QChar(u' ') : c;
        }
    }
    return out;
}

// The whole hours of the local offset from UTC now, toward zero, within the
// -12 to +12 that OFX allows.
int CurrentOffsetHours()
{
    return std::clamp(Clock::UtcOffsetMinutes(Clock::Now()) / 60, -12, 12);
}

// v in decimal, left-padded with zeros to width digits.
void AppendNumber(QString &out, int v, int width)
{
    char buf[12];
    int len = 0;
    unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
    do {
        buf[len++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0 && len < 11);
    for (int k = len; k < width; ++k)
        out += QLatin1Char('0');
    while (len > 0)
        out += QLatin1Char(buf[--len]);
}

// Delphi-style date pattern: yyyy/yy, mm/m (minutes right after an hour token),
// dd/d, hh/h, nn/n, ss/s, zzz/z, quoted literals; letters are matched in any case.
bool FormatDatePattern(TDateTime d, const QString &pattern, QString &out)
{
    // Days from 30 December 1899 to 1 January 0001 and to 1 January 10000.
    if (!std::isfinite(d) || d < -693593.0 || d >= 2958466.0)
        return false;
    const QDate date = DateTimeUtil::ToQDate(d);
    const QTime time = DateTimeUtil::ToQTime(d);
    if (!date.isValid() || !time.isValid())
        return false;

    out.clear();
    out.reserve(pattern.size() + 4);
    bool afterHour = false;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(pattern).mid(i + 1, stop - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run).toLower() == lc)
            ++run;
        const int width = run >= 2 ? 2 : 1;
        bool hour = false;
        switch (lc.unicode()) {
        case 'y':
            if (run >= 3)
                AppendNumber(out, date.year(), 4);
            else
                AppendNumber(out, date.year() % 100, 2);
            break;
        case 'm':
            AppendNumber(out, afterHour ? time.minute() : date.month(), width);
            break;
        case 'd':
            AppendNumber(out, date.day(), width);
            break;
        case 'h':
            AppendNumber(out, time.hour(), width);
            hour = true;
            break;
        case 'n':
            AppendNumber(out, time.minute(), width);
            break;
        case 's':
            AppendNumber(out, time.second(), width);
            break;
        case 'z':
            AppendNumber(out, time.msec(), run >= 3 ? 3 : 1);
            break;
        default:
            out += QStringView(pattern).mid(i, run);
            break;
        }
        afterHour = hour;
        i += run;
    }
    return true;
}

// Account type code for the writer: the account's own, or the one the default
// account type text names.
std::uint8_t TypeCode(const TParsedAccount *A)
{
    const std::uint8_t own = A ? A->AccountType : std::uint8_t(atUndetermined);
    if (own != atUndetermined)
        return own;
    return TParsedAccount::GetAccountType(State().defaultAccountType);
}

struct TAccountKind
{
    const char *messageSet;
    const char *response;
    const char *statement;
    const char *accountFrom;
    const char *transactionList;
};

TAccountKind KindOf(std::uint8_t t)
{
    if (t == atCreditCard)
        return {"CREDITCARDMSGSRSV1", "CCSTMTTRNRS", "CCSTMTRS", "CCACCTFROM", "BANKTRANLIST"};
    if (t == atInvestment)
        return {"INVSTMTMSGSRSV1", "INVSTMTTRNRS", "INVSTMTRS", "INVACCTFROM", "INVTRANLIST"};
    return {"BANKMSGSRSV1", "STMTTRNRS", "STMTRS", "BANKACCTFROM", "BANKTRANLIST"};
}

QString Open(const char *tag)
{
    return QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>');
}

QString Close(const char *tag)
{
    return QLatin1String("</") + QLatin1String(tag) + QLatin1Char('>');
}

void AddStatus(QStringList &OFXLines)
{
    OFXLines << QStringLiteral("<STATUS>");
    TOFXParser::AddOFXTag(OFXLines, QStringLiteral("<CODE>"), QStringLiteral("0"), false);
    TOFXParser::AddOFXTag(OFXLines, QStringLiteral("<SEVERITY>"), QStringLiteral("INFO"), false);
    if (!IsProfile(TOFXParser::ofxDominioContabil))
        TOFXParser::AddOFXTag(OFXLines, QStringLiteral("<MESSAGE>"), QStringLiteral("OK"), false);
    OFXLines << QStringLiteral("</STATUS>");
}

// "<br>" left over from web exports, in any letter case, and the angle brackets
// that would otherwise open a tag.
QString CleanText(QString s)
{
    s.remove(QLatin1String("<br>"), Qt::CaseInsensitive);
    s.remove(QLatin1Char('>'));
    s.remove(QLatin1Char('<'));
    return s;
}

quint32 Fnv1a(const QByteArray &bytes)
{
    quint32 h = 2166136261u;
    for (char c : bytes) {
        h ^= static_cast<quint8>(c);
        h *= 16777619u;
    }
    return h;
}

} // namespace

// --- settings ---

void TOFXParser::FillOFXVersions(QStringList &list)
{
    list.clear();
    auto &st = State();
    for (int p = 0; p < ofxProfileCount; ++p) {
        list << QString::fromUtf8(kProfileNames[p]);
        st.profileIndex[p] = static_cast<int>(list.size() - 1);
    }
}

void TOFXParser::FillQFXVersions(QStringList &list)
{
    list.clear();
    auto &st = State();
    for (int q = 0; q < qfxTargetCount; ++q) {
        list << QString::fromLatin1(kQFXNames[q]);
        st.qfxIndex[q] = static_cast<int>(list.size() - 1);
    }
}

void TOFXParser::FillOFXEncoding(QStringList &list)
{
    list.clear();
    for (const char *name : kEncodingNames)
        list << QString::fromLatin1(name);
}

int TOFXParser::CurrentProfile()
{
    const auto &st = State();
    for (int p = 0; p < ofxProfileCount; ++p) {
        if (st.profileIndex[p] >= 0 && st.profileIndex[p] == st.ofxVersion)
            return p;
    }
    return -1;
}

void TOFXParser::SetEncoding(const QString &encoding)
{
    State().encoding = encoding;
}
QString TOFXParser::GetEncoding()
{
    return State().encoding;
}
void TOFXParser::SetOFXVersion(int OFXVersion)
{
    State().ofxVersion = OFXVersion;
}
int TOFXParser::GetOFXVersion()
{
    return State().ofxVersion;
}
void TOFXParser::SetQFXVersion(int QFXVersion)
{
    State().qfxVersion = QFXVersion;
}
int TOFXParser::GetQFXVersion()
{
    return State().qfxVersion;
}
void TOFXParser::SetDefaultCurrency(const QString &s)
{
    State().defaultCurrency = s;
}
QString TOFXParser::GetDefaultCurrency()
{
    return State().defaultCurrency;
}

void TOFXParser::SetForceCurrency(bool Force, const QString &Currency)
{
    State().forceCurrency = Force;
    State().defaultCurrency = Currency;
}

bool TOFXParser::GetForceCurrency()
{
    return State().forceCurrency;
}

void TOFXParser::SetDefaultBankID(const QString &s)
{
    const QString v = s.trimmed();
    State().defaultBankID = v.isEmpty() ? kDefaultBankID : v;
}

QString TOFXParser::GetDefaultBankID()
{
    return State().defaultBankID;
}

void TOFXParser::SetDefaultAccountID(const QString &s)
{
    const QString v = s.trimmed();
    State().defaultAccountID = v.isEmpty() ? kDefaultAccountID : v;
}

QString TOFXParser::GetDefaultAccountID()
{
    return State().defaultAccountID;
}
void TOFXParser::SetDefaultAccountType(const QString &s)
{
    State().defaultAccountType = s;
}
QString TOFXParser::GetDefaultAccountType()
{
    return State().defaultAccountType;
}
void TOFXParser::SetBranchID(const QString &value)
{
    State().branchID = value.trimmed();
}
QString TOFXParser::GetBranchID()
{
    return State().branchID;
}
void TOFXParser::SetKeepAsInSource(bool value)
{
    State().keepAsInSource = value;
}
bool TOFXParser::GetKeepAsInSource()
{
    return State().keepAsInSource;
}
void TOFXParser::SetCloseAllTags(bool value)
{
    State().closeAllTags = value;
}
bool TOFXParser::GetCloseAllTags()
{
    return State().closeAllTags;
}

void TOFXParser::SetBalance(double value)
{
    State().balance = value;
    State().balanceSet = true;
}

double TOFXParser::GetBalance()
{
    return State().balance;
}
bool TOFXParser::GetBalanceSet()
{
    return State().balanceSet;
}
void TOFXParser::MakeSplitTransactionsSeparate(bool value)
{
    State().splitSeparate = value;
}
bool TOFXParser::GetSplitTransactionsSeparate()
{
    return State().splitSeparate;
}
void TOFXParser::SetNonNumericChecks(bool value)
{
    State().nonNumericChecks = value;
}
bool TOFXParser::GetNonNumericChecks()
{
    return State().nonNumericChecks;
}
void TOFXParser::SetSwitchPayeeDescription(bool value)
{
    State().switchPayeeDescription = value;
}
bool TOFXParser::GetSwitchPayeeDescription()
{
    return State().switchPayeeDescription;
}
void TOFXParser::SetAddDescriptionToPayee(bool value)
{
    State().addDescriptionToPayee = value;
}
bool TOFXParser::GetAddDescriptionToPayee()
{
    return State().addDescriptionToPayee;
}
void TOFXParser::SetPayeeMemoDuplicate(bool Value)
{
    State().payeeMemoDuplicate = Value;
}
bool TOFXParser::GetPayeeMemoDuplicate()
{
    return State().payeeMemoDuplicate;
}

void TOFXParser::SetLimitMemo(bool value, int limit)
{
    Q_UNUSED(value);
    State().memoLimit = limit;
}

int TOFXParser::GetLimitMemo()
{
    return State().memoLimit;
}
void TOFXParser::SetGenerateUniqueReference(bool value)
{
    State().generateUniqueReference = value;
}
bool TOFXParser::GetGenerateUniqueReference()
{
    return State().generateUniqueReference;
}
void TOFXParser::SetDeterministicReference(bool value)
{
    State().deterministicReference = value;
}
bool TOFXParser::GetDeterministicReference()
{
    return State().deterministicReference;
}
quint64 TOFXParser::GetReferenceCounter()
{
    return State().referenceCounter;
}

void TOFXParser::ResetWriterSettings()
{
    State() = TWriterState();
}

// --- document, sign-on and account blocks ---

void TOFXParser::AddOFXTag(QStringList &OFXLines, const QString &OFXTag, const QString &value,
                           bool CloseThisTag)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return;
    QString line = OFXTag + EscapeValue(v);
    if (CloseThisTag || State().closeAllTags)
        line += QLatin1String("</") + OFXTag.mid(1);
    OFXLines << line;
}

void TOFXParser::AddOFXHeader(QStringList &OFXLines, const QString &INTUBID)
{
    Q_UNUSED(INTUBID);
    State().deterministicSeen.clear();
    State().documentOffsetHours = CurrentOffsetHours();
    State().documentStart = Clock::Now();

    OFXLines << QStringLiteral("OFXHEADER:100") << QStringLiteral("DATA:OFXSGML")
             << QStringLiteral("VERSION:102") << QStringLiteral("SECURITY:NONE");
    const QString &enc = State().encoding;
    if (enc == QLatin1String("Japanese"))
        OFXLines << QStringLiteral("ENCODING:USASCII") << QStringLiteral("CHARSET:932");
    else if (enc == QLatin1String("Hebrew"))
        OFXLines << QStringLiteral("ENCODING:USASCII") << QStringLiteral("CHARSET:1255");
    else if (enc == QLatin1String("Unicode") || enc == QLatin1String("UTF8"))
        OFXLines << QStringLiteral("ENCODING:UTF-8") << QStringLiteral("CHARSET:CSUNICODE");
    else
        OFXLines << QStringLiteral("ENCODING:USASCII") << QStringLiteral("CHARSET:1252");
    OFXLines << QStringLiteral("COMPRESSION:NONE") << QStringLiteral("OLDFILEUID:NONE")
             << QStringLiteral("NEWFILEUID:NONE") << QString();

    OFXLines << QStringLiteral("<OFX>") << QStringLiteral("<SIGNONMSGSRSV1>") << QStringLiteral("<SONRS>");
    AddStatus(OFXLines);
    AddOFXTag(OFXLines, QStringLiteral("<DTSERVER>"), OFXDateToStr(*State().documentStart, QString()), false);
    AddOFXTag(OFXLines, QStringLiteral("<LANGUAGE>"),
              IsProfile(ofxDominioContabil) ? QStringLiteral("POR") : QStringLiteral("ENG"), false);
    OFXLines << QStringLiteral("</SONRS>") << QStringLiteral("</SIGNONMSGSRSV1>");
}

void TOFXParser::AddAccountTypeHeader(QStringList &OFXLines, const TParsedAccount *A)
{
    OFXLines << Open(KindOf(TypeCode(A)).messageSet);
}

void TOFXParser::AddAccountTypeFooter(QStringList &OFXLines, const TParsedAccount *A)
{
    OFXLines << Close(KindOf(TypeCode(A)).messageSet);
}

void TOFXParser::AddAccountHeader(QStringList &OFXLines, const TParsedAccount *A)
{
    const auto &st = State();
    const std::uint8_t t = TypeCode(A);
    const TAccountKind kind = KindOf(t);

    OFXLines << Open(kind.response);
    AddOFXTag(OFXLines, QStringLiteral("<TRNUID>"), QStringLiteral("0"), false);
    AddStatus(OFXLines);
    OFXLines << Open(kind.statement);
    if (t == atInvestment)
        AddOFXTag(OFXLines, QStringLiteral("<DTASOF>"), OFXDateToStr(A ? A->MaxDate() : 0, QString()), false);

    const QString accountCurrency = A ? A->Currency.trimmed() : QString();
    QString currency =
        (accountCurrency.isEmpty() || st.forceCurrency) ? st.defaultCurrency.trimmed() : accountCurrency;
    // CURDEF is required in a statement; an emptied currency box must not drop it.
    if (currency.isEmpty())
        currency = QStringLiteral("USD");
    AddOFXTag(OFXLines, QStringLiteral("<CURDEF>"), currency.toUpper(), false);

    OFXLines << Open(kind.accountFrom);
    if (t == atInvestment) {
        AddOFXTag(OFXLines, QStringLiteral("<BROKERID>"), QStringLiteral("1"), false);
    } else if (t != atCreditCard) {
        const QString sourceBank = A ? A->BankID.trimmed() : QString();
        AddOFXTag(OFXLines, QStringLiteral("<BANKID>"),
                  (!sourceBank.isEmpty() && st.keepAsInSource) ? sourceBank : st.defaultBankID.trimmed(),
                  false);
        if (!st.branchID.isEmpty())
            AddOFXTag(OFXLines, QStringLiteral("<BRANCHID>"), st.branchID, false);
    }

    QString accountID = A ? A->TargetAccountID.trimmed() : QString();
    if (accountID.isEmpty()) {
        accountID = A ? A->AccountID.trimmed() : QString();
        if (accountID.isEmpty())
            accountID = st.defaultAccountID.trimmed();
    }
    accountID.remove(QLatin1Char('-'));
    // An account number made of dashes only would leave the aggregate without
    // its required ACCTID.
    if (accountID.trimmed().isEmpty())
        accountID = QString(st.defaultAccountID).remove(QLatin1Char('-'));
    AddOFXTag(OFXLines, QStringLiteral("<ACCTID>"), accountID, false);

    if (t != atCreditCard && t != atInvestment) {
        QString type;
        if (t == atCreditLine)
            type = QStringLiteral("CREDITLINE");
        else if (t == atSavings)
            type = QStringLiteral("SAVINGS");
        else if (t == atUndetermined)
            type = st.defaultAccountType;
        else
            type = QStringLiteral("CHECKING");
        AddOFXTag(OFXLines, QStringLiteral("<ACCTTYPE>"), type, false);
    }
    OFXLines << Close(kind.accountFrom);

    OFXLines << Open(kind.transactionList);
    AddOFXTag(OFXLines, QStringLiteral("<DTSTART>"), OFXDateToStr(A ? A->MinDate() : 0, QString()), false);
    AddOFXTag(OFXLines, QStringLiteral("<DTEND>"), OFXDateToStr(A ? A->MaxDate() : 0, QString()), false);
}

void TOFXParser::AddAccountFooter(QStringList &OFXLines, const TParsedAccount *A)
{
    const auto &st = State();
    const std::uint8_t t = TypeCode(A);
    const TAccountKind kind = KindOf(t);

    OFXLines << Close(kind.transactionList);
    if (t != atInvestment) {
        OFXLines << QStringLiteral("<LEDGERBAL>");
        const double balance = (st.balanceSet && st.balance != 0) ? st.balance : (A ? A->Balance : 0.0);
        AddOFXTag(OFXLines, QStringLiteral("<BALAMT>"), FormatAmount(balance), false);
        AddOFXTag(OFXLines, QStringLiteral("<DTASOF>"), OFXDateToStr(A ? A->MaxDate() : 0, QString()), false);
        OFXLines << QStringLiteral("</LEDGERBAL>");
    }
    OFXLines << Close(kind.statement) << Close(kind.response);
}

void TOFXParser::AddOFXFooter(QStringList &OFXLines)
{
    OFXLines << QStringLiteral("</OFX>");
    State().documentOffsetHours.reset();
    State().documentStart.reset();
}

// --- dates, texts, numbers ---

QString TOFXParser::OFXDateToStr(TDateTime d, const QString &ADateFormat)
{
    const int profile = CurrentProfile();
    QString format = ADateFormat.isEmpty() ? kDefaultDateFormat : ADateFormat;
    if (profile == ofxPeachTree)
        format = QStringLiteral("yyyyMMDD");
    else if (profile == ofxMSMoney99 || profile == ofxDominioContabil)
        format = QStringLiteral("YYYYMMDDHHNNSS");

    // A missing date is written as "now" for every profile: the day 30 December
    // 1899 would be imported as a real date.
    if (d == 0)
        d = Clock::Now();

    QString text;
    if (!FormatDatePattern(d, format, text))
        FormatDatePattern(Clock::Now(), kDefaultDateFormat, text);

    if (profile != ofxPeachTree && profile != ofxMSMoney99) {
        // Within a document every date carries the offset in effect when the
        // document began (asking the system for it costs more than the rest of
        // a transaction); outside one, the offset in effect now.
        const auto &cached = State().documentOffsetHours;
        const int hours = cached ? *cached : CurrentOffsetHours();
        text += QLatin1Char('[');
        if (hours < 0)
            text += QLatin1Char('-');
        AppendNumber(text, hours < 0 ? -hours : hours, 1);
        text += QLatin1Char(']');
    }
    return text;
}

QString TOFXParser::OFXDateToStrShort(TDateTime d)
{
    return OFXDateToStr(d, QStringLiteral("YYYYMMDD"));
}

QString TOFXParser::NormalizeASCII(const QString &s)
{
    if (State().encoding != QLatin1String("Western"))
        return s;

    bool ascii = true;
    for (QChar c : s) {
        if (c.unicode() >= 128) {
            ascii = false;
            break;
        }
    }
    QString work = s;
    if (!ascii) {
        // Letters that carry no accent to drop but have a plain spelling, and
        // punctuation that has a plain counterpart; then compatibility
        // decomposition splits accented letters (and ligatures, full-width forms)
        // into a base letter and marks, and the marks are dropped.
        QString mapped;
        mapped.reserve(s.size());
        for (QChar c : s) {
            switch (c.unicode()) {
            case 0x00DF:
                mapped += QLatin1String("ss");
                break;
            case 0x00E6:
                mapped += QLatin1String("ae");
                break;
            case 0x00C6:
                mapped += QLatin1String("AE");
                break;
            case 0x0153:
                mapped += QLatin1String("oe");
                break;
            case 0x0152:
                mapped += QLatin1String("OE");
                break;
            case 0x00F8:
                mapped += QLatin1Char('o');
                break;
            case 0x00D8:
                mapped += QLatin1Char('O');
                break;
            case 0x0111:
            case 0x00F0:
                mapped += QLatin1Char('d');
                break;
            case 0x0110:
            case 0x00D0:
                mapped += QLatin1Char('D');
                break;
            case 0x0142:
                mapped += QLatin1Char('l');
                break;
            case 0x0141:
                mapped += QLatin1Char('L');
                break;
            case 0x00FE:
                mapped += QLatin1String("th");
                break;
            case 0x00DE:
                mapped += QLatin1String("TH");
                break;
            case 0x0131:
                mapped += QLatin1Char('i');
                break;
            case 0x2018:
            case 0x2019:
            case 0x201A:
            case 0x2032:
                mapped += QLatin1Char('\'');
                break;
            case 0x201C:
            case 0x201D:
            case 0x201E:
            case 0x2033:
                mapped += QLatin1Char('"');
                break;
            case 0x2010:
            case 0x2011:
            case 0x2012:
            case 0x2013:
            case 0x2014:
            case 0x2212:
                mapped += QLatin1Char('-');
                break;
            case 0x00A0:
            case 0x202F:
                mapped += QLatin1Char(' ');
                break;
            default:
                mapped += c;
            }
        }
        work = mapped.normalized(QString::NormalizationForm_KD);
    }

    QString out;
    out.reserve(work.size());
    const qsizetype n = work.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = work.at(i);
        const char16_t u = c.unicode();
        if (u < 32) {
            out += QLatin1Char(' ');
        } else if (u < 128) {
            out += c;
        } else if (c.isHighSurrogate() && i + 1 < n && work.at(i + 1).isLowSurrogate()) {
            // One character outside the basic plane, one question mark.
            out += QLatin1Char('?');
            ++i;
        } else if (c.isMark()) {
            continue;
        } else if (c.isSpace()) {
            out += QLatin1Char(' ');
        } else {
            out += QLatin1Char('?');
        }
    }
    return out;
}

QString TOFXParser::FormatAmount(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    // The shortest text that reads back as the same double is the amount as the
    // user wrote it; rounding that text (half away from zero) makes 2.675 "2.68"
    // where the binary value 2.67499999... would give "2.67".
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return QStringLiteral("0.00");
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const std::size_t dot = text.find('.');
    std::string digits(text.substr(0, dot));
    std::string fraction = dot == std::string_view::npos ? std::string() : std::string(text.substr(dot + 1));
    const bool roundUp = fraction.size() > 2 && fraction[2] >= '5';
    fraction.resize(2, '0');
    digits += fraction;
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            if (i == 0)
                digits.insert(digits.begin(), '1');
        }
    }
    if (digits.find_first_not_of('0') == std::string::npos)
        negative = false;
    std::string whole = digits.substr(0, digits.size() - 2);
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? std::string("0") : whole.substr(firstNonZero);
    std::string result = (negative ? "-" : "") + whole + "." + digits.substr(digits.size() - 2);
    return QString::fromLatin1(result.data(), static_cast<qsizetype>(result.size()));
}

// --- transactions and securities ---

void TOFXParser::TransactionItemToOFX(QStringList &OFXLines, const QString &OFXType, const QString &OFXValue)
{
    QString v = OFXValue.trimmed();
    v.remove(QLatin1Char('>'));
    v.remove(QLatin1Char('<'));
    AddOFXTag(OFXLines, OFXType, v, false);
}

QString TOFXParser::GetInvestmentAction(const QString &RawAction)
{
    const QString action = RawAction.toUpper().trimmed();
    if (action.startsWith(QLatin1String("BUY")))
        return QStringLiteral("BUY");
    if (action.startsWith(QLatin1String("SELL")))
        return QStringLiteral("SELL");
    return action;
}

void TOFXParser::AddTransaction(QStringList &OFXLines, TParsedTransaction *T)
{
    if (!T)
        return;
    auto &st = State();

    if (T->SplitParent() && st.splitSeparate) {
        const QList<TParsedTransaction *> parts = T->Split();
        for (TParsedTransaction *P : parts) {
            if (!P || P == T)
                continue;
            P->SetDate(T->Date());
            P->SetMappedPayee(P->RawCategory() + QLatin1String("- ") + T->MappedPayee());
            if (P->Memo().isEmpty()) {
                P->SetMemo(!P->RawCategory().isEmpty() ? P->RawCategory() + QLatin1String(" - ") + T->Memo()
                                                       : T->Memo());
            }
            // A part that is itself split reads as 0 here, so this never recurses
            // past one level.
            if (P->SplitAmount() != 0)
                AddTransaction(OFXLines, P);
        }
        return;
    }

    const int profile = CurrentProfile();
    const double amount = T->SplitPart() ? T->SplitAmount() : T->Amount();
    const QString amountText = FormatAmount(amount);

    // The statement kind this transaction is written under: an undetermined
    // account follows the default account type, as its statement does.
    const std::uint8_t accountType = T->Account() ? TypeCode(T->Account()) : std::uint8_t(atUndetermined);
    // An investment statement holds bank transactions only inside INVBANKTRAN,
    // with the sub-account they touch; a bare STMTTRN there breaks validating
    // readers and is skipped by others.
    const bool investment = accountType == atInvestment;
    if (investment)
        OFXLines << QStringLiteral("<INVBANKTRAN>");
    OFXLines << QStringLiteral("<STMTTRN>");

    // A credit card has no checks.
    bool isCheck = !T->CheckNum().isEmpty() && accountType != atCreditCard;
    if (isCheck && !st.nonNumericChecks) {
        bool ok = false;
        const qlonglong number = T->CheckNum().trimmed().toLongLong(&ok);
        isCheck = ok && number != 0;
    }

    QString type;
    if (amount <= 0)
        type = (isCheck && profile != ofxXero) ? QStringLiteral("CHECK") : QStringLiteral("DEBIT");
    else
        type = QStringLiteral("CREDIT");
    TransactionItemToOFX(OFXLines, QStringLiteral("<TRNTYPE>"), type);
    AddOFXTag(OFXLines, QStringLiteral("<DTPOSTED>"), OFXDateToStr(T->Date(), QString()), false);
    AddOFXTag(OFXLines, QStringLiteral("<TRNAMT>"), amountText, false);

    QString name = CleanText(T->MappedPayee());
    QString memo = CleanText(T->Memo());
    const QString checkNum = CleanText(T->CheckNum());
    if (checkNum != T->CheckNum())
        T->SetCheckNum(checkNum);

    const bool western = st.encoding == QLatin1String("Western");
    if (western) {
        name = NormalizeASCII(LeftChars(name, 255).trimmed());
        memo = NormalizeASCII(LeftChars(memo, 255).trimmed());
    }
    if (st.switchPayeeDescription)
        std::swap(name, memo);
    if (st.addDescriptionToPayee)
        name = name + QLatin1Char(' ') + memo;

    if (st.payeeMemoDuplicate) {
        if (name.isEmpty() && memo.isEmpty())
            name = isCheck ? QLatin1String("CHECK ") + checkNum : QStringLiteral("No Payee");
        else if (!name.isEmpty() && memo.isEmpty() && !isCheck)
            memo = name;
        else if (name.isEmpty() && !memo.isEmpty() && !isCheck)
            name = StripPayeePrefixes(memo);
    }

    // Limits count characters as the importer reads them: the text is cut here,
    // before "&" becomes "&amp;". Transliteration may lengthen a text ("ß" to
    // "ss"), so it is cut again afterwards.
    const qsizetype nameLimit = (IsQFXTarget(qfxYNAB) || profile == ofxYNAB) ? 255 : 32;
    const qsizetype memoLimit = std::max(0, st.memoLimit);
    name = LeftChars(NormalizeASCII(LeftChars(name, nameLimit).trimmed()), nameLimit).trimmed();
    memo = LeftChars(NormalizeASCII(LeftChars(memo, memoLimit).trimmed()), memoLimit).trimmed();

    memo = (memo + QLatin1Char(' ') + T->Reference2()).trimmed();

    QString fitid;
    if (!T->Reference().isEmpty() && !st.generateUniqueReference) {
        fitid = T->Reference();
    } else if (st.deterministicReference) {
        const QString key = OFXDateToStr(T->Date(), QString()) + amountText + LeftChars(name, 30).toUpper();
        fitid = QLatin1Char('R') + QString::number(Fnv1a(key.toUtf8()));
        // Importers keep one transaction per FITID, so a second transaction with
        // the same date, amount and name gets a numbered variant; the numbering
        // restarts with each document, so converting again gives the same ids.
        const int seen = ++st.deterministicSeen[fitid];
        if (seen > 1)
            fitid += QLatin1Char('-') + QString::number(seen);
    } else {
        // The moment the document began (reading the system clock costs more
        // than the rest of a transaction); the counter keeps the ids apart.
        QString stamp;
        FormatDatePattern(st.documentStart ? *st.documentStart : Clock::Now(),
                          QStringLiteral("YYYYMMDDHHNNSSZZZ"), stamp);
        fitid = QLatin1Char('R') + stamp + QString::number(++st.referenceCounter);
    }
    TransactionItemToOFX(OFXLines, QStringLiteral("<FITID>"), fitid);

    if (profile == ofxDominioContabil) {
        QString day;
        if (!FormatDatePattern(T->Date(), QStringLiteral("yyyyMMDD"), day))
            FormatDatePattern(Clock::Now(), QStringLiteral("yyyyMMDD"), day);
        TransactionItemToOFX(OFXLines, QStringLiteral("<CHECKNUM>"), day + QString::number(T->Row()));
    } else if (isCheck) {
        TransactionItemToOFX(OFXLines, QStringLiteral("<CHECKNUM>"), LeftChars(checkNum, 12));
    }

    if (!(profile == ofxDominioContabil && memo.startsWith(name)))
        TransactionItemToOFX(OFXLines, QStringLiteral("<NAME>"), name);
    TransactionItemToOFX(OFXLines, QStringLiteral("<MEMO>"), memo);

    OFXLines << QStringLiteral("</STMTTRN>");
    if (investment) {
        AddOFXTag(OFXLines, QStringLiteral("<SUBACCTFUND>"), QStringLiteral("CASH"), false);
        OFXLines << QStringLiteral("</INVBANKTRAN>");
    }
}

void TOFXParser::OFXSecurities(QStringList &OFXLines, const QList<TSecurity *> &LSecurities)
{
    OFXLines << QStringLiteral("<SECLISTMSGSRSV1>") << QStringLiteral("<SECLIST>");
    for (const TSecurity *S : LSecurities) {
        if (!S)
            continue;
        OFXLines << QStringLiteral("<MFINFO>") << QStringLiteral("<SECINFO>") << QStringLiteral("<SECID>");
        OFXLines << QLatin1String("<UNIQUEID>") + EscapeValue(S->ID);
        OFXLines << QLatin1String("<UNIQUEIDTYPE>") + EscapeValue(S->TypeID);
        OFXLines << QStringLiteral("</SECID>");
        OFXLines << QLatin1String("<SECNAME>") + EscapeValue(LeftChars(S->Name, 255));
        if (!S->Ticker.isEmpty())
            OFXLines << QLatin1String("<TICKER>") + EscapeValue(S->Ticker);
        OFXLines << QStringLiteral("</SECINFO>") << QStringLiteral("<MFTYPE>OTHER")
                 << QStringLiteral("</MFINFO>");
    }
    OFXLines << QStringLiteral("</SECLIST>") << QStringLiteral("</SECLISTMSGSRSV1>");
}
