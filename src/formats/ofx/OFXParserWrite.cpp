// The writing half of TOFXParser: OFX 1.02 documents in the SGML form, tuned for
// the program that will import them.

#include "formats/ofx/OFXParser.h"

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/TextHelpers.h"
#include "recognition/PayeeHelper.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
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
    // Deterministic references already written in the current document (by the
    // hash that is their text), with how often each was generated.
    QHash<quint32, int> deterministicSeen;
    // The time-zone hours and the moment the document being written began,
    // from its header to its footer.
    std::optional<int> documentOffsetHours;
    std::optional<TDateTime> documentStart;

    // Derived from the settings when they are set: asked for on every transaction.
    bool western = true;
    std::uint8_t defaultAccountTypeCode = TParsedAccount::GetAccountType(QStringLiteral("CHECKING"));
    // The text of the last date written in the document, and the document's
    // time stamp of generated references with the moment it was made for.
    struct
    {
        bool valid = false;
        TDateTime date = 0;
        int profile = 0;
        int hours = 0;
        QString text;
    } dateCache;
    std::optional<TDateTime> stampStart;
    QString stamp;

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

const QLatin1String kLineEnd("\r\n");

// A line of fixed text.
void Line(QString &out, QLatin1String text)
{
    out += text;
    out += kLineEnd;
}

void OpenLine(QString &out, const char *tag)
{
    out += QLatin1Char('<');
    out += QLatin1String(tag);
    out += QLatin1Char('>');
    out += kLineEnd;
}

void CloseLine(QString &out, const char *tag)
{
    out += QLatin1String("</");
    out += QLatin1String(tag);
    out += QLatin1Char('>');
    out += kLineEnd;
}

// Element values of an SGML document: line breaks and other controls would split
// or corrupt the line, and a bare "&", "<" or ">" would be read as markup.
bool NeedsEscape(QStringView value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 32 || u == '&' || u == '<' || u == '>')
            return true;
    }
    return false;
}

void AppendEscaped(QString &out, QStringView value)
{
    if (!NeedsEscape(value)) {
        out += value;
        return;
    }
    for (const QChar c : value) {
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
}

// The end of an element's line: its end tag when asked for or when every tag is
// closed. tag includes its angle brackets.
template <typename Tag> void EndElement(QString &out, Tag tag, bool close)
{
    if (close || State().closeAllTags) {
        out += QLatin1String("</");
        out += tag.mid(1);
    }
    out += kLineEnd;
}

// "<TAG>value" with the value trimmed and escaped; nothing for an empty value.
template <typename Tag> void Element(QString &out, Tag tag, QStringView value, bool close)
{
    const QStringView v = value.trimmed();
    if (v.isEmpty())
        return;
    out += tag;
    AppendEscaped(out, v);
    EndElement(out, tag, close);
}

// An element whose value the writer made itself: never empty, no space at
// either end, nothing to escape.
void PlainElement(QString &out, QLatin1String tag, QLatin1String value)
{
    out += tag;
    out += value;
    EndElement(out, tag, false);
}

bool HasAngleBracket(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c == u'<' || c == u'>'; });
}

// A transaction's element: the value trimmed and without angle brackets (what
// is left of a tag in a bank's text), then written as Element does.
template <typename Tag> void Item(QString &out, Tag tag, QStringView value)
{
    const QStringView v = value.trimmed();
    if (v.isEmpty())
        return;
    // Most values hold nothing to remove or escape.
    if (!NeedsEscape(v)) {
        out += tag;
        out += v;
        EndElement(out, tag, false);
        return;
    }
    if (HasAngleBracket(v)) {
        QString s = v.toString();
        s.remove(QLatin1Char('>'));
        s.remove(QLatin1Char('<'));
        Element(out, tag, s, false);
        return;
    }
    Element(out, tag, v, false);
}

// The whole hours of the local offset from UTC now, toward zero, within the
// -12 to +12 that OFX allows.
int CurrentOffsetHours()
{
    return std::clamp(Clock::UtcOffsetMinutes(Clock::Now()) / 60, -12, 12);
}

void AppendUnsigned(QString &out, quint64 v)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out += QLatin1String(buf, static_cast<qsizetype>(res.ptr - buf));
}

// The date patterns the writer itself uses, written digit by digit; any other
// pattern is interpreted.
enum class TDateShape
{
    Pattern,
    Day,          // yyyyMMDD
    Seconds,      // YYYYMMDDHHNNSS
    SecondsZeros, // yyyyMMDDHHNNSS".000"
    Millis,       // YYYYMMDDHHNNSSZZZ
};

const QString kDayPattern = QStringLiteral("yyyyMMDD");
const QString kSecondsPattern = QStringLiteral("YYYYMMDDHHNNSS");
const QString kMillisPattern = QStringLiteral("YYYYMMDDHHNNSSZZZ");

TDateShape ShapeOf(const QString &pattern)
{
    if (pattern == kDayPattern || pattern == u"YYYYMMDD")
        return TDateShape::Day;
    if (pattern == kSecondsPattern)
        return TDateShape::Seconds;
    if (pattern == kDefaultDateFormat)
        return TDateShape::SecondsZeros;
    if (pattern == kMillisPattern)
        return TDateShape::Millis;
    return TDateShape::Pattern;
}

// Delphi-style date pattern: yyyy/yy, mm/m (minutes right after an hour token),
// dd/d, hh/h, nn/n, ss/s, zzz/z, quoted literals; letters are matched in any case.
// shape, when not Pattern, is what pattern says.
bool FormatDatePattern(TDateTime d, const QString &pattern, QString &out,
                       TDateShape shape = TDateShape::Pattern)
{
    // Days from 30 December 1899 to 1 January 0001 and to 1 January 10000.
    if (!std::isfinite(d) || d < -693593.0 || d >= 2958466.0)
        return false;
    const QDate date = DateTimeUtil::ToQDate(d);
    const QTime time = DateTimeUtil::ToQTime(d);
    if (!date.isValid() || !time.isValid())
        return false;

    out.clear();
    if (shape == TDateShape::Pattern)
        shape = ShapeOf(pattern);
    if (shape != TDateShape::Pattern) {
        out.reserve(24);
        AppendPaddedNumber(out, date.year(), 4);
        AppendPaddedNumber(out, date.month(), 2);
        AppendPaddedNumber(out, date.day(), 2);
        if (shape == TDateShape::Day)
            return true;
        AppendPaddedNumber(out, time.hour(), 2);
        AppendPaddedNumber(out, time.minute(), 2);
        AppendPaddedNumber(out, time.second(), 2);
        if (shape == TDateShape::SecondsZeros)
            out += QLatin1String(".000");
        else if (shape == TDateShape::Millis)
            AppendPaddedNumber(out, time.msec(), 3);
        return true;
    }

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
                AppendPaddedNumber(out, date.year(), 4);
            else
                AppendPaddedNumber(out, date.year() % 100, 2);
            break;
        case 'm':
            AppendPaddedNumber(out, afterHour ? time.minute() : date.month(), width);
            break;
        case 'd':
            AppendPaddedNumber(out, date.day(), width);
            break;
        case 'h':
            AppendPaddedNumber(out, time.hour(), width);
            hour = true;
            break;
        case 'n':
            AppendPaddedNumber(out, time.minute(), width);
            break;
        case 's':
            AppendPaddedNumber(out, time.second(), width);
            break;
        case 'z':
            AppendPaddedNumber(out, time.msec(), run >= 3 ? 3 : 1);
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

// A date of the document being written (OFXDateToStr with the default pattern).
// Statements list their transactions by date, so the text of the previous
// date is usually the one asked for again.
const QString &DocumentDateText(TDateTime d)
{
    auto &st = State();
    auto &cache = st.dateCache;
    // "No date" and dates outside the years 1 to 9999 are written as the moment
    // they are written, which is never the same twice.
    const bool cacheable =
        st.documentOffsetHours && d != 0 && std::isfinite(d) && d >= -693593.0 && d < 2958466.0;
    if (!cacheable) {
        cache.valid = false;
        cache.text = TOFXParser::OFXDateToStr(d, QString());
        return cache.text;
    }
    const int profile = TOFXParser::CurrentProfile();
    if (!cache.valid || cache.date != d || cache.profile != profile ||
        cache.hours != *st.documentOffsetHours) {
        cache.text = TOFXParser::OFXDateToStr(d, QString());
        cache.date = d;
        cache.profile = profile;
        cache.hours = *st.documentOffsetHours;
        cache.valid = true;
    }
    return cache.text;
}

// Account type code for the writer: the account's own, or the one the default
// account type text names.
std::uint8_t TypeCode(const TParsedAccount *A)
{
    const std::uint8_t own = A ? A->AccountType : std::uint8_t(atUndetermined);
    if (own != atUndetermined)
        return own;
    return State().defaultAccountTypeCode;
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

void AddStatus(QString &out)
{
    Line(out, QLatin1String("<STATUS>"));
    PlainElement(out, QLatin1String("<CODE>"), QLatin1String("0"));
    PlainElement(out, QLatin1String("<SEVERITY>"), QLatin1String("INFO"));
    if (!IsProfile(TOFXParser::ofxDominioContabil))
        PlainElement(out, QLatin1String("<MESSAGE>"), QLatin1String("OK"));
    Line(out, QLatin1String("</STATUS>"));
}

// "<br>" left over from web exports, in any letter case, and the angle brackets
// that would otherwise open a tag.
QString CleanText(QString s)
{
    if (!HasAngleBracket(s))
        return s;
    s.remove(QLatin1String("<br>"), Qt::CaseInsensitive);
    s.remove(QLatin1Char('>'));
    s.remove(QLatin1Char('<'));
    return s;
}

// Printable ASCII without angle brackets and without a space at either end: a
// text that the clean-up, the reduction to ASCII and trimming all leave alone.
bool IsPlain(QStringView s)
{
    if (s.isEmpty())
        return true;
    if (s.front() == u' ' || s.back() == u' ')
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 32 && u < 127 && u != '<' && u != '>';
    });
}

// A name or memo as the importer reads it, at most limit characters.
QString LimitText(const QString &s, qsizetype limit)
{
    if (IsPlain(s))
        return s.size() <= limit ? s : s.left(limit).trimmed();
    return LeftChars(TOFXParser::NormalizeASCII(LeftChars(s, limit).trimmed()), limit).trimmed();
}

// FNV-1a over bytes, continuing from h.
constexpr quint32 kFnvStart = 2166136261u;

quint32 Fnv1a(quint32 h, const char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        h ^= static_cast<quint8>(bytes[i]);
        h *= 16777619u;
    }
    return h;
}

// FNV-1a of the UTF-8 bytes of text, continuing from h.
quint32 Fnv1a(quint32 h, QStringView text)
{
    if (!QtPrivate::isAscii(text)) {
        const QByteArray bytes = text.toUtf8();
        return Fnv1a(h, bytes.constData(), bytes.size());
    }
    for (const QChar c : text) {
        h ^= static_cast<quint8>(c.unicode());
        h *= 16777619u;
    }
    return h;
}

// The key of a deterministic reference: the hash of the UTF-8 text of date,
// amount and the start of the name in upper case, one after the other.
quint32 ReferenceHash(const QString &date, QLatin1String amount, const QString &name)
{
    quint32 h = Fnv1a(kFnvStart, date);
    h = Fnv1a(h, amount.data(), amount.size());
    return Fnv1a(h, LeftChars(name, 30).toUpper());
}

// An amount as FormatAmount writes it, into out (kAmountBufferSize bytes);
// returns its length.
constexpr std::size_t kAmountBufferSize = 420;

std::size_t WriteAmount(double value, char *out)
{
    static constexpr char kZero[] = "0.00";
    if (!std::isfinite(value)) {
        std::memcpy(out, kZero, 4);
        return 4;
    }
    // The shortest text that reads back as the same double is the amount as the
    // user wrote it; rounding that text (half away from zero) makes 2.675 "2.68"
    // where the binary value 2.67499999... would give "2.67".
    char text[400];
    const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (res.ec != std::errc()) {
        std::memcpy(out, kZero, 4);
        return 4;
    }
    const char *p = text;
    const char *const end = res.ptr;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    const char *const dot = std::find(p, end, '.');
    const char *const fraction = dot < end ? dot + 1 : end;
    const std::size_t fractionLength = static_cast<std::size_t>(end - fraction);

    // The whole part and two decimals, after a spare place for a carry.
    char digits[408];
    std::size_t n = 0;
    digits[n++] = '0';
    for (const char *q = p; q < dot; ++q)
        digits[n++] = *q;
    digits[n++] = fractionLength > 0 ? fraction[0] : '0';
    digits[n++] = fractionLength > 1 ? fraction[1] : '0';
    if (fractionLength > 2 && fraction[2] >= '5') {
        std::size_t i = n;
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
    }
    if (std::all_of(digits, digits + n, [](char c) { return c == '0'; }))
        negative = false;

    std::size_t first = 0;
    while (first < n - 2 && digits[first] == '0')
        ++first;
    std::size_t len = 0;
    if (negative)
        out[len++] = '-';
    if (first == n - 2) {
        out[len++] = '0';
    } else {
        std::memcpy(out + len, digits + first, n - 2 - first);
        len += n - 2 - first;
    }
    out[len++] = '.';
    out[len++] = digits[n - 2];
    out[len++] = digits[n - 1];
    return len;
}

// Writes one list of lines the way the text form does, then splits it.
template <typename Write> void IntoLines(QStringList &lines, Write &&write)
{
    QString text;
    write(text);
    QStringView rest(text);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(kLineEnd);
        if (end < 0) {
            lines << rest.toString();
            break;
        }
        lines << rest.first(end).toString();
        rest = rest.sliced(end + 2);
    }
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
    State().western = encoding == QLatin1String("Western");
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
    State().defaultAccountTypeCode = TParsedAccount::GetAccountType(s);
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

namespace {

void WriteOFXTag(QString &out, const QString &OFXTag, const QString &value, bool CloseThisTag)
{
    Element(out, QStringView(OFXTag), value, CloseThisTag);
}

void WriteOFXHeader(QString &out)
{
    auto &st = State();
    st.deterministicSeen.clear();
    st.documentOffsetHours = CurrentOffsetHours();
    st.documentStart = Clock::Now();

    Line(out, QLatin1String("OFXHEADER:100"));
    Line(out, QLatin1String("DATA:OFXSGML"));
    Line(out, QLatin1String("VERSION:102"));
    Line(out, QLatin1String("SECURITY:NONE"));
    const QString &enc = st.encoding;
    if (enc == QLatin1String("Japanese")) {
        Line(out, QLatin1String("ENCODING:USASCII"));
        Line(out, QLatin1String("CHARSET:932"));
    } else if (enc == QLatin1String("Hebrew")) {
        Line(out, QLatin1String("ENCODING:USASCII"));
        Line(out, QLatin1String("CHARSET:1255"));
    } else if (enc == QLatin1String("Unicode") || enc == QLatin1String("UTF8")) {
        Line(out, QLatin1String("ENCODING:UTF-8"));
        Line(out, QLatin1String("CHARSET:CSUNICODE"));
    } else {
        Line(out, QLatin1String("ENCODING:USASCII"));
        Line(out, QLatin1String("CHARSET:1252"));
    }
    Line(out, QLatin1String("COMPRESSION:NONE"));
    Line(out, QLatin1String("OLDFILEUID:NONE"));
    Line(out, QLatin1String("NEWFILEUID:NONE"));
    out += kLineEnd;

    Line(out, QLatin1String("<OFX>"));
    Line(out, QLatin1String("<SIGNONMSGSRSV1>"));
    Line(out, QLatin1String("<SONRS>"));
    AddStatus(out);
    Element(out, QLatin1String("<DTSERVER>"), TOFXParser::OFXDateToStr(*st.documentStart, QString()), false);
    PlainElement(out, QLatin1String("<LANGUAGE>"),
                 QLatin1String(IsProfile(TOFXParser::ofxDominioContabil) ? "POR" : "ENG"));
    Line(out, QLatin1String("</SONRS>"));
    Line(out, QLatin1String("</SIGNONMSGSRSV1>"));
}

void WriteAccountHeader(QString &out, const TParsedAccount *A)
{
    const auto &st = State();
    const std::uint8_t t = TypeCode(A);
    const TAccountKind kind = KindOf(t);

    OpenLine(out, kind.response);
    PlainElement(out, QLatin1String("<TRNUID>"), QLatin1String("0"));
    AddStatus(out);
    OpenLine(out, kind.statement);
    if (t == atInvestment)
        Element(out, QLatin1String("<DTASOF>"), DocumentDateText(A ? A->MaxDate() : 0), false);

    const QString accountCurrency = A ? A->Currency.trimmed() : QString();
    QString currency =
        (accountCurrency.isEmpty() || st.forceCurrency) ? st.defaultCurrency.trimmed() : accountCurrency;
    // CURDEF is required in a statement; an emptied currency box must not drop it.
    if (currency.isEmpty())
        currency = QStringLiteral("USD");
    Element(out, QLatin1String("<CURDEF>"), currency.toUpper(), false);

    OpenLine(out, kind.accountFrom);
    if (t == atInvestment) {
        PlainElement(out, QLatin1String("<BROKERID>"), QLatin1String("1"));
    } else if (t != atCreditCard) {
        const QString sourceBank = A ? A->BankID.trimmed() : QString();
        Element(out, QLatin1String("<BANKID>"),
                (!sourceBank.isEmpty() && st.keepAsInSource) ? sourceBank : st.defaultBankID.trimmed(),
                false);
        if (!st.branchID.isEmpty())
            Element(out, QLatin1String("<BRANCHID>"), st.branchID, false);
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
    Element(out, QLatin1String("<ACCTID>"), accountID, false);

    if (t != atCreditCard && t != atInvestment) {
        if (t == atCreditLine)
            PlainElement(out, QLatin1String("<ACCTTYPE>"), QLatin1String("CREDITLINE"));
        else if (t == atSavings)
            PlainElement(out, QLatin1String("<ACCTTYPE>"), QLatin1String("SAVINGS"));
        else if (t == atUndetermined)
            Element(out, QLatin1String("<ACCTTYPE>"), st.defaultAccountType, false);
        else
            PlainElement(out, QLatin1String("<ACCTTYPE>"), QLatin1String("CHECKING"));
    }
    CloseLine(out, kind.accountFrom);

    OpenLine(out, kind.transactionList);
    Element(out, QLatin1String("<DTSTART>"), DocumentDateText(A ? A->MinDate() : 0), false);
    Element(out, QLatin1String("<DTEND>"), DocumentDateText(A ? A->MaxDate() : 0), false);
}

void WriteAccountFooter(QString &out, const TParsedAccount *A)
{
    const auto &st = State();
    const std::uint8_t t = TypeCode(A);
    const TAccountKind kind = KindOf(t);

    CloseLine(out, kind.transactionList);
    if (t != atInvestment) {
        Line(out, QLatin1String("<LEDGERBAL>"));
        const double balance = (st.balanceSet && st.balance != 0) ? st.balance : (A ? A->Balance : 0.0);
        char amount[kAmountBufferSize];
        PlainElement(out, QLatin1String("<BALAMT>"),
                     QLatin1String(amount, static_cast<qsizetype>(WriteAmount(balance, amount))));
        Element(out, QLatin1String("<DTASOF>"), DocumentDateText(A ? A->MaxDate() : 0), false);
        Line(out, QLatin1String("</LEDGERBAL>"));
    }
    CloseLine(out, kind.statement);
    CloseLine(out, kind.response);
}

void WriteOFXFooter(QString &out)
{
    Line(out, QLatin1String("</OFX>"));
    State().documentOffsetHours.reset();
    State().documentStart.reset();
}

} // namespace

void TOFXParser::AddOFXTag(QStringList &OFXLines, const QString &OFXTag, const QString &value,
                           bool CloseThisTag)
{
    IntoLines(OFXLines, [&](QString &out) { WriteOFXTag(out, OFXTag, value, CloseThisTag); });
}

void TOFXParser::AddOFXTag(TOFXText &OFXText, const QString &OFXTag, const QString &value, bool CloseThisTag)
{
    WriteOFXTag(OFXText.Text, OFXTag, value, CloseThisTag);
}

void TOFXParser::AddOFXHeader(QStringList &OFXLines, const QString &INTUBID)
{
    Q_UNUSED(INTUBID);
    IntoLines(OFXLines, [](QString &out) { WriteOFXHeader(out); });
}

void TOFXParser::AddOFXHeader(TOFXText &OFXText, const QString &INTUBID)
{
    Q_UNUSED(INTUBID);
    WriteOFXHeader(OFXText.Text);
}

void TOFXParser::AddAccountTypeHeader(QStringList &OFXLines, const TParsedAccount *A)
{
    IntoLines(OFXLines, [A](QString &out) { OpenLine(out, KindOf(TypeCode(A)).messageSet); });
}

void TOFXParser::AddAccountTypeHeader(TOFXText &OFXText, const TParsedAccount *A)
{
    OpenLine(OFXText.Text, KindOf(TypeCode(A)).messageSet);
}

void TOFXParser::AddAccountTypeFooter(QStringList &OFXLines, const TParsedAccount *A)
{
    IntoLines(OFXLines, [A](QString &out) { CloseLine(out, KindOf(TypeCode(A)).messageSet); });
}

void TOFXParser::AddAccountTypeFooter(TOFXText &OFXText, const TParsedAccount *A)
{
    CloseLine(OFXText.Text, KindOf(TypeCode(A)).messageSet);
}

void TOFXParser::AddAccountHeader(QStringList &OFXLines, const TParsedAccount *A)
{
    IntoLines(OFXLines, [A](QString &out) { WriteAccountHeader(out, A); });
}

void TOFXParser::AddAccountHeader(TOFXText &OFXText, const TParsedAccount *A)
{
    WriteAccountHeader(OFXText.Text, A);
}

void TOFXParser::AddAccountFooter(QStringList &OFXLines, const TParsedAccount *A)
{
    IntoLines(OFXLines, [A](QString &out) { WriteAccountFooter(out, A); });
}

void TOFXParser::AddAccountFooter(TOFXText &OFXText, const TParsedAccount *A)
{
    WriteAccountFooter(OFXText.Text, A);
}

void TOFXParser::AddOFXFooter(QStringList &OFXLines)
{
    IntoLines(OFXLines, [](QString &out) { WriteOFXFooter(out); });
}

void TOFXParser::AddOFXFooter(TOFXText &OFXText)
{
    WriteOFXFooter(OFXText.Text);
}

// --- dates, texts, numbers ---

QString TOFXParser::OFXDateToStr(TDateTime d, const QString &ADateFormat)
{
    const int profile = CurrentProfile();
    QString format;
    TDateShape shape = TDateShape::Pattern;
    if (profile == ofxPeachTree) {
        format = kDayPattern;
        shape = TDateShape::Day;
    } else if (profile == ofxMSMoney99 || profile == ofxDominioContabil) {
        format = kSecondsPattern;
        shape = TDateShape::Seconds;
    } else if (ADateFormat.isEmpty()) {
        format = kDefaultDateFormat;
        shape = TDateShape::SecondsZeros;
    } else {
        format = ADateFormat;
    }

    // A missing date is written as "now" for every profile: the day 30 December
    // 1899 would be imported as a real date.
    if (d == 0)
        d = Clock::Now();

    QString text;
    if (!FormatDatePattern(d, format, text, shape))
        FormatDatePattern(Clock::Now(), kDefaultDateFormat, text, TDateShape::SecondsZeros);

    if (profile != ofxPeachTree && profile != ofxMSMoney99) {
        // Within a document every date carries the offset in effect when the
        // document began (asking the system for it costs more than the rest of
        // a transaction); outside one, the offset in effect now.
        const auto &cached = State().documentOffsetHours;
        const int hours = cached ? *cached : CurrentOffsetHours();
        text += QLatin1Char('[');
        if (hours < 0)
            text += QLatin1Char('-');
        AppendPaddedNumber(text, hours < 0 ? -hours : hours, 1);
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
    if (!State().western)
        return s;

    // Most text is plain ASCII with no control character: nothing to change.
    bool ascii = true;
    bool plain = true;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 128) {
            ascii = false;
            plain = false;
            break;
        }
        if (u < 32)
            plain = false;
    }
    if (plain)
        return s;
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
    char text[kAmountBufferSize];
    return QString::fromLatin1(text, static_cast<qsizetype>(WriteAmount(value, text)));
}

// --- transactions and securities ---

namespace {

void WriteTransaction(QString &out, TParsedTransaction *T)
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
                WriteTransaction(out, P);
        }
        return;
    }

    const int profile = TOFXParser::CurrentProfile();
    const double amount = T->SplitPart() ? T->SplitAmount() : T->Amount();
    char amountBuffer[kAmountBufferSize];
    const QLatin1String amountText(amountBuffer, static_cast<qsizetype>(WriteAmount(amount, amountBuffer)));

    // The statement kind this transaction is written under: an undetermined
    // account follows the default account type, as its statement does.
    const std::uint8_t accountType = T->Account() ? TypeCode(T->Account()) : std::uint8_t(atUndetermined);
    // An investment statement holds bank transactions only inside INVBANKTRAN,
    // with the sub-account they touch; a bare STMTTRN there breaks validating
    // readers and is skipped by others.
    const bool investment = accountType == atInvestment;
    if (investment)
        Line(out, QLatin1String("<INVBANKTRAN>"));
    Line(out, QLatin1String("<STMTTRN>"));

    // A credit card has no checks.
    bool isCheck = !T->CheckNum().isEmpty() && accountType != atCreditCard;
    if (isCheck && !st.nonNumericChecks) {
        bool ok = false;
        const qlonglong number = T->CheckNum().trimmed().toLongLong(&ok);
        isCheck = ok && number != 0;
    }

    const char *type = "CREDIT";
    if (amount <= 0)
        type = (isCheck && profile != TOFXParser::ofxXero) ? "CHECK" : "DEBIT";
    PlainElement(out, QLatin1String("<TRNTYPE>"), QLatin1String(type));
    const QString &posted = DocumentDateText(T->Date());
    Element(out, QLatin1String("<DTPOSTED>"), posted, false);
    PlainElement(out, QLatin1String("<TRNAMT>"), amountText);

    // Cleaned of markup and, for a western code page, reduced to ASCII within
    // 255 characters; a plain text comes through that unchanged.
    auto prepare = [&st](const QString &text) {
        if (IsPlain(text) && (!st.western || text.size() <= 255))
            return text;
        const QString clean = CleanText(text);
        return st.western ? TOFXParser::NormalizeASCII(LeftChars(clean, 255).trimmed()) : clean;
    };
    QString name = prepare(T->MappedPayee());
    QString memo = prepare(T->Memo());
    QString checkNum = T->CheckNum();
    if (HasAngleBracket(checkNum)) {
        checkNum = CleanText(checkNum);
        if (checkNum != T->CheckNum())
            T->SetCheckNum(checkNum);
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
    const qsizetype nameLimit = (IsQFXTarget(qfxYNAB) || profile == TOFXParser::ofxYNAB) ? 255 : 32;
    const qsizetype memoLimit = std::max(0, st.memoLimit);
    name = LimitText(name, nameLimit);
    memo = LimitText(memo, memoLimit);

    // memo is trimmed already: only a second reference changes it.
    if (!T->Reference2().isEmpty())
        memo = (memo + QLatin1Char(' ') + T->Reference2()).trimmed();

    if (!T->Reference().isEmpty() && !st.generateUniqueReference) {
        Item(out, QLatin1String("<FITID>"), T->Reference());
    } else if (st.deterministicReference) {
        const quint32 hash = ReferenceHash(posted, amountText, name);
        // Importers keep one transaction per FITID, so a second transaction with
        // the same date, amount and name gets a numbered variant; the numbering
        // restarts with each document, so converting again gives the same ids.
        const int seen = ++st.deterministicSeen[hash];
        const QLatin1String tag("<FITID>");
        out += tag;
        out += QLatin1Char('R');
        AppendUnsigned(out, hash);
        if (seen > 1) {
            out += QLatin1Char('-');
            AppendUnsigned(out, static_cast<quint64>(seen));
        }
        EndElement(out, tag, false);
    } else {
        // The moment the document began (reading the system clock costs more
        // than the rest of a transaction), formatted once per document; the
        // counter keeps the ids apart.
        QString now;
        const QString *stamp = &now;
        if (st.documentStart) {
            if (st.stampStart != st.documentStart) {
                st.stamp.clear();
                FormatDatePattern(*st.documentStart, kMillisPattern, st.stamp, TDateShape::Millis);
                st.stampStart = st.documentStart;
            }
            stamp = &st.stamp;
        } else {
            FormatDatePattern(Clock::Now(), kMillisPattern, now, TDateShape::Millis);
        }
        const QLatin1String tag("<FITID>");
        out += tag;
        out += QLatin1Char('R');
        out += *stamp;
        AppendUnsigned(out, ++st.referenceCounter);
        EndElement(out, tag, false);
    }

    if (profile == TOFXParser::ofxDominioContabil) {
        QString day;
        if (!FormatDatePattern(T->Date(), kDayPattern, day, TDateShape::Day))
            FormatDatePattern(Clock::Now(), kDayPattern, day, TDateShape::Day);
        Item(out, QLatin1String("<CHECKNUM>"), day + QString::number(T->Row()));
    } else if (isCheck) {
        Item(out, QLatin1String("<CHECKNUM>"), LeftChars(checkNum, 12));
    }

    if (!(profile == TOFXParser::ofxDominioContabil && memo.startsWith(name)))
        Item(out, QLatin1String("<NAME>"), name);
    Item(out, QLatin1String("<MEMO>"), memo);

    Line(out, QLatin1String("</STMTTRN>"));
    if (investment) {
        PlainElement(out, QLatin1String("<SUBACCTFUND>"), QLatin1String("CASH"));
        Line(out, QLatin1String("</INVBANKTRAN>"));
    }
}

void WriteSecurities(QString &out, const QList<TSecurity *> &LSecurities)
{
    Line(out, QLatin1String("<SECLISTMSGSRSV1>"));
    Line(out, QLatin1String("<SECLIST>"));
    for (const TSecurity *S : LSecurities) {
        if (!S)
            continue;
        Line(out, QLatin1String("<MFINFO>"));
        Line(out, QLatin1String("<SECINFO>"));
        Line(out, QLatin1String("<SECID>"));
        out += QLatin1String("<UNIQUEID>");
        AppendEscaped(out, S->ID);
        out += kLineEnd;
        out += QLatin1String("<UNIQUEIDTYPE>");
        AppendEscaped(out, S->TypeID);
        out += kLineEnd;
        Line(out, QLatin1String("</SECID>"));
        out += QLatin1String("<SECNAME>");
        AppendEscaped(out, LeftChars(S->Name, 255));
        out += kLineEnd;
        if (!S->Ticker.isEmpty()) {
            out += QLatin1String("<TICKER>");
            AppendEscaped(out, S->Ticker);
            out += kLineEnd;
        }
        Line(out, QLatin1String("</SECINFO>"));
        Line(out, QLatin1String("<MFTYPE>OTHER"));
        Line(out, QLatin1String("</MFINFO>"));
    }
    Line(out, QLatin1String("</SECLIST>"));
    Line(out, QLatin1String("</SECLISTMSGSRSV1>"));
}

} // namespace

void TOFXParser::TransactionItemToOFX(QStringList &OFXLines, const QString &OFXType, const QString &OFXValue)
{
    IntoLines(OFXLines, [&](QString &out) { Item(out, QStringView(OFXType), OFXValue); });
}

void TOFXParser::TransactionItemToOFX(TOFXText &OFXText, const QString &OFXType, const QString &OFXValue)
{
    Item(OFXText.Text, QStringView(OFXType), OFXValue);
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
    IntoLines(OFXLines, [T](QString &out) { WriteTransaction(out, T); });
}

void TOFXParser::AddTransaction(TOFXText &OFXText, TParsedTransaction *T)
{
    WriteTransaction(OFXText.Text, T);
}

void TOFXParser::OFXSecurities(QStringList &OFXLines, const QList<TSecurity *> &LSecurities)
{
    IntoLines(OFXLines, [&](QString &out) { WriteSecurities(out, LSecurities); });
}

void TOFXParser::OFXSecurities(TOFXText &OFXText, const QList<TSecurity *> &LSecurities)
{
    WriteSecurities(OFXText.Text, LSecurities);
}
