#pragma once

// Inside the OFX writer (not part of the public API): the process-wide writer
// state and the helpers its files share. A conversion writes up to a million
// transactions, so the element and text helpers each of them calls are inline.

#include "formats/ofx/OFXParser.h"

#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace OFXWriterDetail {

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

inline const QString kDefaultBankID = QStringLiteral("122000661");
inline const QString kDefaultAccountID = QStringLiteral("10000001");
inline const QString kDefaultDateFormat = QStringLiteral("yyyyMMDDHHNNSS\".000\"");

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
    // The window's balance box uses 0 for "not given"; the command line gives
    // a balance that may be 0.
    bool balanceGiven = false;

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

inline TWriterState &State()
{
    static TWriterState state;
    return state;
}

inline bool IsProfile(int profile)
{
    return TOFXParser::CurrentProfile() == profile;
}

inline bool IsQFXTarget(int target)
{
    const auto &st = State();
    return st.qfxIndex[target] >= 0 && st.qfxIndex[target] == st.qfxVersion;
}

// The first n UTF-16 units of s, one fewer when the cut would split a surrogate pair.
inline QString LeftChars(const QString &s, qsizetype n)
{
    if (n <= 0)
        return QString();
    if (s.size() <= n)
        return s;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

inline const QLatin1String kLineEnd("\r\n");

// A line of fixed text.
inline void Line(QString &out, QLatin1String text)
{
    out += text;
    out += kLineEnd;
}

inline void OpenLine(QString &out, const char *tag)
{
    out += QLatin1Char('<');
    out += QLatin1String(tag);
    out += QLatin1Char('>');
    out += kLineEnd;
}

inline void CloseLine(QString &out, const char *tag)
{
    out += QLatin1String("</");
    out += QLatin1String(tag);
    out += QLatin1Char('>');
    out += kLineEnd;
}

// Element values of an SGML document: line breaks and other controls would split
// or corrupt the line, and a bare "&", "<" or ">" would be read as markup.
inline bool NeedsEscape(QStringView value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 32 || u == '&' || u == '<' || u == '>')
            return true;
    }
    return false;
}

inline void AppendEscaped(QString &out, QStringView value)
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
inline void PlainElement(QString &out, QLatin1String tag, QLatin1String value)
{
    out += tag;
    out += value;
    EndElement(out, tag, false);
}

inline bool HasAngleBracket(QStringView s)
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

// --- text clean-up (OFXWriterText.cpp) ---

// "<br>" left over from web exports, in any letter case, and the angle brackets
// that would otherwise open a tag.
QString CleanText(QString s);

// Printable ASCII without angle brackets and without a space at either end: a
// text that the clean-up, the reduction to ASCII and trimming all leave alone.
inline bool IsPlain(QStringView s)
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
inline QString LimitText(const QString &s, qsizetype limit)
{
    if (IsPlain(s))
        return s.size() <= limit ? s : s.left(limit).trimmed();
    return LeftChars(TOFXParser::NormalizeASCII(LeftChars(s, limit).trimmed()), limit).trimmed();
}

// --- dates, amounts and references (OFXWriterFormat.cpp) ---

// The whole hours of the local offset from UTC now, toward zero, within the
// -12 to +12 that OFX allows.
int CurrentOffsetHours();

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

inline const QString kDayPattern = QStringLiteral("yyyyMMDD");
inline const QString kSecondsPattern = QStringLiteral("YYYYMMDDHHNNSS");
inline const QString kMillisPattern = QStringLiteral("YYYYMMDDHHNNSSZZZ");

// Delphi-style date pattern: yyyy/yy, mm/m (minutes right after an hour token),
// dd/d, hh/h, nn/n, ss/s, zzz/z, quoted literals; letters are matched in any case.
// shape, when not Pattern, is what pattern says.
bool FormatDatePattern(TDateTime d, const QString &pattern, QString &out,
                       TDateShape shape = TDateShape::Pattern);

// A date of the document being written (OFXDateToStr with the default pattern).
// Statements list their transactions by date, so the text of the previous
// date is usually the one asked for again.
const QString &DocumentDateText(TDateTime d);

// The key of a deterministic reference: the hash of the UTF-8 text of date,
// amount and the start of the name in upper case, one after the other.
quint32 ReferenceHash(const QString &date, QLatin1String amount, const QString &name);

// An amount as FormatAmount writes it, into out (kAmountBufferSize bytes);
// returns its length.
constexpr std::size_t kAmountBufferSize = 420;
std::size_t WriteAmount(double value, char *out);

// The amount in cents as WriteAmount writes it; none when the cents do not fit
// in 64 bits.
std::optional<qint64> AmountCents(double value);

} // namespace OFXWriterDetail
