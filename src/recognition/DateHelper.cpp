#include "recognition/DateHelper.h"

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "recognition/DateReaderDetail.h"
#include "recognition/TextUtil.h"

#include <algorithm>
#include <array>
#include <vector>

using RecognitionText::HasLetter;
using RecognitionText::ToIntDef;
using RecognitionText::TrimControls;

namespace {

struct DateState
{
    bool started = false;
    QString preferred = QStringLiteral("M/D/Y");
    QString confirmed = QStringLiteral("M/D/Y");
    int currentYear = 0;
    QStringList formats;
    QStringList separators;
    // Today's year, re-read at most once a second: asking the system clock for the
    // local date costs more than reading a whole date text.
    int realYear = 0;
    quint64 realYearTick = 0;
};

DateState &RawState()
{
    static DateState state;
    return state;
}

int YearOfToday()
{
    return DateTimeUtil::YearOf(Clock::Today());
}

int RealYear(DateState &st)
{
    const quint64 tick = Clock::TickCount();
    if (st.realYear == 0 || tick - st.realYearTick > 1000 || tick < st.realYearTick) {
        st.realYear = YearOfToday();
        st.realYearTick = tick;
    }
    return st.realYear;
}

void StartUp(DateState &st)
{
    st = DateState();
    st.started = true;
    st.currentYear = YearOfToday();
    // Year-first locales (ISO, East Asian) read year-first; every other locale
    // starts month-first until a file proves otherwise.
    const QString pattern = LocaleInfo::ShortDatePattern();
    const bool yearFirst = pattern.startsWith(QLatin1Char('y'), Qt::CaseInsensitive);
    const QString order = TDateHelper::GetDateFormatByIndex(
        TDateHelper::GetDateFormatIndex(yearFirst ? pattern : QStringLiteral("M/D/Y")));
    st.preferred = order;
    st.confirmed = order;
}

DateState &State()
{
    DateState &st = RawState();
    if (!st.started)
        StartUp(st);
    return st;
}

const char16_t *const kMonthAbbreviations[] = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                               u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
const char16_t *const kMonthNames[] = {u"JANUARY",   u"FEBRUARY", u"MARCH",    u"APRIL",
                                       u"MAY",       u"JUNE",     u"JULY",     u"AUGUST",
                                       u"SEPTEMBER", u"OCTOBER",  u"NOVEMBER", u"DECEMBER"};

// After translation to English and the tolerant keyword normalisation, the text
// is one of the twelve three-letter month abbreviations (or, with fullNames, one
// of the twelve month names). The same answer as TMatchHelper::Match of the text
// against the quoted list of those words in exact mode.
bool IsMonthWord(const QString &x, bool fullNames)
{
    if (!HasLetter(x))
        return false;
    const QString t = RecognitionText::NormaliseMatchText(TDateHelper::MonthToEnglish(x));
    if (t.size() == 3) {
        for (const char16_t *abbreviation : kMonthAbbreviations) {
            if (t == QStringView(abbreviation))
                return true;
        }
        return false;
    }
    if (fullNames) {
        for (const char16_t *name : kMonthNames) {
            if (t == QStringView(name))
                return true;
        }
    }
    return false;
}

bool IsMonthAbbreviation(const QString &x)
{
    return IsMonthWord(x, false);
}

// A field that can be a month: a small number, or a month abbreviation or full
// month name. Full names count too, so that «AUGUST 1 2021» and «MARCH 15 2021»
// are split into their fields like «AUG 1 2021».
bool IsMonthOrSmallNumber(const QString &x)
{
    return ToIntDef(x, 99) < 13 || IsMonthWord(x, true);
}

void ReplaceFirst(QString &s, QStringView what, QStringView with)
{
    const qsizetype i = s.indexOf(what);
    if (i >= 0)
        s.replace(i, what.size(), with.toString());
}

// Qt's replace builds a matcher on every call; most texts hold nothing to replace.
void ReplaceAll(QString &s, QStringView what, QStringView with)
{
    if (s.indexOf(what) >= 0)
        s.replace(what.toString(), with.toString());
}

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode() | 0x20;
    return u >= 'a' && u <= 'z';
}

bool IsLetterAt(const QString &s, qsizetype i)
{
    if (i < 0 || i >= s.size())
        return false;
    const QChar c = s[i];
    return c.unicode() < 0x80 ? IsAsciiLetter(c) : c.isLetter();
}

bool IsDigitAt(const QString &s, qsizetype i)
{
    return i >= 0 && i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9';
}

// First occurrence of word in s that stands as a word of its own (no letter
// directly before or after it), or -1.
qsizetype IndexOfWord(const QString &s, QStringView word, qsizetype from = 0)
{
    for (qsizetype i = s.indexOf(word, from); i >= 0; i = s.indexOf(word, i + 1)) {
        if (!IsLetterAt(s, i - 1) && !IsLetterAt(s, i + word.size()))
            return i;
    }
    return -1;
}

// Removes the word at i and a comma or full stop right behind it, so that
// «MON, 15 MAR 2021» leaves no stray comma in front of the date.
void RemoveWordAt(QString &s, qsizetype i, qsizetype length)
{
    if (i + length < s.size() && (s[i + length] == QLatin1Char(',') || s[i + length] == QLatin1Char('.')))
        ++length;
    s.remove(i, length);
}

// Weekday names. Removed as whole words only, so that the letters of month
// words and of other words survive («MONTH», «SATURN»); the short forms include
// the four-letter abbreviations banks use.
void RemoveWeekdays(QString &s)
{
    struct Weekday
    {
        QStringView longName;
        std::array<QStringView, 3> shortNames;
    };
    static const Weekday days[] = {
        {u"MONDAY", {u"MON"}},
        {u"TUESDAY", {u"TUES", u"TUE"}},
        {u"WEDNESDAY", {u"WEDS", u"WED"}},
        {u"THURSDAY", {u"THURS", u"THUR", u"THU"}},
        {u"FRIDAY", {u"FRI"}},
        {u"SATURDAY", {u"SAT"}},
        {u"SUNDAY", {u"SUN"}},
    };
    const quint32 mask = RecognitionText::LetterMask(s);
    for (const Weekday &day : days) {
        // Every form holds the letters of the first three of the long name.
        if ((RecognitionText::LetterMask(day.longName.first(3)) & ~mask) != 0)
            continue;
        qsizetype i = IndexOfWord(s, day.longName);
        if (i >= 0) {
            RemoveWordAt(s, i, day.longName.size());
            continue;
        }
        for (QStringView name : day.shortNames) {
            if (name.isEmpty())
                break;
            i = IndexOfWord(s, name);
            if (i >= 0) {
                RemoveWordAt(s, i, name.size());
                break;
            }
        }
    }
}

// Ordinal suffixes («1ST», «22ND», «3RD», «15TH») are removed only behind a digit
// and before a non-letter, so that month words keep their letters («AUGUST»,
// «AGOSTO»).
void RemoveOrdinalSuffixes(QString &s)
{
    static const QStringView suffixes[] = {u"ST", u"ND", u"RD", u"TH"};
    for (QStringView suffix : suffixes) {
        for (qsizetype i = s.indexOf(suffix); i >= 0; i = s.indexOf(suffix, i + 1)) {
            if (IsDigitAt(s, i - 1) && !IsLetterAt(s, i + 2)) {
                s.remove(i, 2);
                break;
            }
        }
    }
}

// Spanish and Portuguese write «15 de marzo de 2021».
void RemoveDeWords(QString &s)
{
    ReplaceAll(s, u"DE C", u"DEC");
    static const QString de = QStringLiteral("DE ");
    for (qsizetype i = s.indexOf(de); i >= 0; i = s.indexOf(de, i)) {
        if (IsLetterAt(s, i - 1)) {
            ++i;
            continue;
        }
        s.remove(i, de.size());
    }
}

enum class CharClass
{
    Digit,
    Separator,
    Other
};

CharClass ClassOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return CharClass::Digit;
    if (u == ' ' || u == ',' || u == '-' || u == '.' || u == '/')
        return CharClass::Separator;
    return CharClass::Other;
}

// «15MAR2021» → «15/MAR/2021»: a "/" between every digit and a neighbouring
// character that is neither a digit nor a separator.
QString SplitRuns(const QString &s)
{
    if (s.isEmpty())
        return s;
    QString out;
    out.reserve(s.size() + 4);
    CharClass previous = ClassOf(s[0]);
    out.append(s[0]);
    for (qsizetype i = 1; i < s.size(); ++i) {
        const CharClass current = ClassOf(s[i]);
        if ((previous == CharClass::Digit && current == CharClass::Other) ||
            (previous == CharClass::Other && current == CharClass::Digit))
            out.append(QLatin1Char('/'));
        out.append(s[i]);
        previous = current;
    }
    return out;
}

// The position of each field letter in an order text such as "d/m/y": the index
// of the part that holds the day, the month and the year.
struct FieldPositions
{
    int day = -1;
    int month = -1;
    int year = -1;
};

FieldPositions PositionsOf(const QString &order)
{
    FieldPositions p;
    int field = 0;
    for (QChar c : order) {
        if (c == QLatin1Char('/')) {
            ++field;
            continue;
        }
        switch (c.unicode() | 0x20) {
        case 'd':
            p.day = field;
            break;
        case 'm':
            p.month = field;
            break;
        case 'y':
            p.year = field;
            break;
        default:
            break;
        }
    }
    return p;
}

// An empty part counts as -1, anything else that is no integer as 0.
int PartValue(QStringView part)
{
    const QStringView t = TrimControls(part);
    if (t.isEmpty())
        return -1;
    return ToIntDef(t, 0);
}

struct OrderResult
{
    bool ok = false;
    TDateTime date = 0;
    int day = 0;
    int writtenYear = 0;
};

OrderResult TryOrder(const QStringView (&parts)[3], const FieldPositions &pos, int currentYear)
{
    OrderResult r;
    if (pos.day < 0 || pos.month < 0 || pos.year < 0 || pos.day > 2 || pos.month > 2 || pos.year > 2)
        return r;

    const QStringView dayPart = TrimControls(parts[pos.day]);
    if (dayPart.size() > 2)
        return r;
    const int day = ToIntDef(dayPart, 0);
    if (day < 1)
        return r;

    const int written = PartValue(parts[pos.year]);
    if (written < 0)
        return r;
    // Two-digit years pivot on the current year: up to 29 years ahead count as
    // this century, the rest as the last one.
    const bool plausible = written > 1901 || (written < 70 && written + 2000 < currentYear + 30) ||
                           (written >= 70 && written + 1900 < currentYear + 30);
    if (!plausible)
        return r;
    int year = written;
    if (year < 100)
        year += year < 50 ? 2000 : 1900;

    int month = PartValue(parts[pos.month]);
    if (month == 0)
        month = TDateHelper::LocateMonth(parts[pos.month].toString());
    if (month < 1)
        return r;

    if (DateTimeUtil::IsValidDate(year, month, day)) {
        r.date = DateTimeUtil::EncodeDate(year, month, day);
    } else if (day == 29 && month == 2) {
        // 29 February of a year without it: a date, but no day to show.
        r.date = 0;
    } else {
        return r;
    }
    r.ok = true;
    r.day = day;
    r.writtenYear = written;
    return r;
}

bool HasNoDateSeparator(const QString &s)
{
    return !s.contains(QLatin1Char('/')) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('-'));
}

// The decimal text of v, as QString::number writes it, in buf.
QStringView WriteNumber(int v, char16_t (&buf)[12])
{
    qint64 x = v;
    const bool negative = x < 0;
    if (negative)
        x = -x;
    int i = 12;
    do {
        buf[--i] = char16_t(u'0' + x % 10);
        x /= 10;
    } while (x != 0);
    if (negative)
        buf[--i] = u'-';
    return QStringView(buf + i, 12 - i);
}

// Format names compared with case ignored; ASCII names, the usual ones, without
// the general case folding.
bool SameFormat(const QString &a, const QString &b)
{
    if (a.size() == b.size()) {
        bool ascii = true;
        bool equal = true;
        for (qsizetype i = 0; i < a.size() && ascii; ++i) {
            const char16_t x = a[i].unicode();
            const char16_t y = b[i].unicode();
            ascii = x < 0x80 && y < 0x80;
            const char16_t lx = x >= 'A' && x <= 'Z' ? char16_t(x + 32) : x;
            const char16_t ly = y >= 'A' && y <= 'Z' ? char16_t(y + 32) : y;
            equal = equal && lx == ly;
        }
        if (ascii)
            return equal;
    }
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The last steps, common to every text: split the working text t into its three
// fields and try the orders from the given one on, wrapping round.
bool FinishDate(QStringView t, const QString &input, const QString &format, int yearToUse, DateState &st,
                TDateTime &aDate)
{
    QStringView parts[3];
    char16_t yearText[12];
    qsizetype slashes = 0;
    for (QChar ch : t)
        slashes += ch == u'/' ? 1 : 0;
    if (slashes == 1 || slashes == 2) {
        const qsizetype a = t.indexOf(u'/');
        parts[0] = t.first(a);
        if (slashes == 2) {
            const qsizetype b = t.indexOf(u'/', a + 1);
            parts[1] = t.sliced(a + 1, b - a - 1);
            parts[2] = t.sliced(b + 1);
        } else {
            // Day and month only: the caller's year.
            parts[1] = t.sliced(a + 1);
            parts[2] = WriteNumber(yearToUse, yearText);
        }
    } else if (t.size() == 6 || t.size() == 8) {
        // «150321», «15032021»: fixed-width day or month first, year last.
        parts[0] = t.sliced(0, 2);
        parts[1] = t.sliced(2, 2);
        parts[2] = t.sliced(4);
    } else {
        return false;
    }

    const QStringList &formats = TDateHelper::GetDefaultDateFormats();
    qsizetype first = 0;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        if (SameFormat(formats[i], format)) {
            first = i;
            break;
        }
    }
    for (qsizetype n = 0; n < formats.size(); ++n) {
        const QString &order = formats[(first + n) % formats.size()];
        const OrderResult r = TryOrder(parts, PositionsOf(order), st.currentYear);
        if (!r.ok)
            continue;
        // A day of 13 or more shows the order, unless the text was a bare number
        // («150321») or a separator-less text with an implausible year.
        if (r.day >= 13 && r.day <= 31 && ToIntDef(t, 0) == 0) {
            // Today's year is asked for only where it decides.
            const bool yearCredible =
                !HasNoDateSeparator(input) || (r.writtenYear > 2000 && r.writtenYear < RealYear(st) + 100);
            if (yearCredible && (r.writtenYear > 100 || r.writtenYear == RealYear(st) % 100))
                TDateHelper::SetConfirmedDateFormat(order);
        }
        aDate = r.date;
        if (aDate > 0)
            aDate = DateTimeUtil::DateOf(aDate) + DateTimeUtil::EncodeTime(13, 0);
        return true;
    }
    return false;
}

// Most dates in bank files are digits and separators only («03/15/2021»,
// «15.03.21», «1/ 2'05», «20210315», «2021-03-15T10:22:00»). Without a letter the
// weekday, suffix and month-word passes have nothing to do and every month-or-number
// test is a number test, so such a text runs the remaining steps on a small buffer
// on the stack, with the same results as the general reader and without allocating.
constexpr qsizetype kShortTextMax = 64;

class ShortText
{
public:
    QStringView View() const { return QStringView(c, n); }
    qsizetype Size() const { return n; }
    char16_t At(qsizetype i) const { return c[i]; }
    void Set(qsizetype i, char16_t u) { c[i] = u; }

    void Append(char16_t u) { c[n++] = u; }
    void Assign(const ShortText &other)
    {
        std::copy(other.c, other.c + other.n, c);
        n = other.n;
    }
    void Truncate(qsizetype size) { n = size; }

    qsizetype IndexOf(char16_t u, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < n; ++i) {
            if (c[i] == u)
                return i;
        }
        return -1;
    }
    bool Contains(char16_t u) const { return IndexOf(u) >= 0; }
    // A plain scan: the words searched for here are one to seven characters long,
    // too short for a matcher to pay off.
    qsizetype IndexOf(QStringView what) const
    {
        const qsizetype m = what.size();
        for (qsizetype i = 0; i + m <= n; ++i) {
            qsizetype k = 0;
            while (k < m && c[i + k] == what[k].unicode())
                ++k;
            if (k == m)
                return i;
        }
        return -1;
    }

    // The first occurrence of what becomes the one character with.
    void ReplaceFirst(QStringView what, char16_t with)
    {
        const qsizetype i = IndexOf(what);
        if (i < 0)
            return;
        c[i] = with;
        Erase(i + 1, what.size() - 1);
    }
    // Every occurrence of what, left to right and not overlapping, becomes with.
    void ReplaceAll(QStringView what, char16_t with)
    {
        if (what.isEmpty())
            return;
        qsizetype out = 0;
        for (qsizetype i = 0; i < n;) {
            if (i + what.size() <= n && QStringView(c + i, what.size()) == what) {
                c[out++] = with;
                i += what.size();
            } else {
                c[out++] = c[i++];
            }
        }
        n = out;
    }
    void ReplaceAll(char16_t what, char16_t with)
    {
        for (qsizetype i = 0; i < n; ++i) {
            if (c[i] == what)
                c[i] = with;
        }
    }
    void RemoveAll(char16_t what)
    {
        qsizetype out = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (c[i] != what)
                c[out++] = c[i];
        }
        n = out;
    }
    void Insert(qsizetype at, char16_t u)
    {
        for (qsizetype i = n; i > at; --i)
            c[i] = c[i - 1];
        c[at] = u;
        ++n;
    }
    void Trim()
    {
        qsizetype end = n;
        while (end > 0 && c[end - 1] <= 0x20)
            --end;
        n = end;
        qsizetype begin = 0;
        while (begin < n && c[begin] <= 0x20)
            ++begin;
        Erase(0, begin);
    }

private:
    void Erase(qsizetype at, qsizetype count)
    {
        if (count <= 0)
            return;
        for (qsizetype i = at; i + count < n; ++i)
            c[i] = c[i + count];
        n -= count;
    }

    // Room for a "/" between every two characters, and the two of the compact form.
    // Left uninitialised: only the first n are ever read.
    char16_t c[kShortTextMax * 2 + 4];
    qsizetype n = 0;
};

bool IsShortDateChar(char16_t u)
{
    return (u >= '0' && u <= '9') || u == '/' || u == '-' || u == '.' || u == '\'' || u == ':' || u <= 0x20;
}

// A field that can be a month, for a text without letters: a number below 13.
bool IsSmallMonthNumber(QStringView x)
{
    return ToIntDef(x, 99) < 13;
}

enum class Shortcut
{
    NotTaken, // the text needs the general reader
    NoDate,
    Date
};

Shortcut ReadShortNumericDate(const QString &input, const QString &format, int yearToUse, DateState &st,
                              TDateTime &aDate)
{
    const qsizetype size = input.size();
    if (size > kShortTextMax)
        return Shortcut::NotTaken;
    // Separators are single characters unless a pinned locale says otherwise.
    const QStringList &separators = TDateHelper::GetDateSeparators();
    for (const QString &separator : separators) {
        if (separator.size() != 1)
            return Shortcut::NotTaken;
    }

    ShortText t;
    bool letters = false;
    bool significantDigit = false;
    for (qsizetype i = 0; i < size; ++i) {
        char16_t u = input[i].unicode();
        if (u >= 0x80)
            return Shortcut::NotTaken;
        if (u >= 'a' && u <= 'z')
            u = char16_t(u - 'a' + 'A');
        if (u >= 'A' && u <= 'Z')
            letters = true;
        else if (u >= '1' && u <= '9')
            significantDigit = true;
        t.Append(u);
    }
    if (letters && t.IndexOf(u"BALANCE") >= 0)
        return Shortcut::NoDate;
    if (!significantDigit)
        return Shortcut::NoDate;

    // Time of day; letters may stand only in the part it cuts off («T10:22:00»,
    // «.000[-5:EST]»).
    const qsizetype colon = t.IndexOf(u':');
    if (colon >= 0) {
        qsizetype cut = -1;
        for (qsizetype i = colon - 1; i >= 0; --i) {
            if (t.At(i) == u' ' || t.At(i) == u'T') {
                cut = i;
                break;
            }
        }
        if (colon - cut <= 3)
            t.Truncate(cut < 0 ? 0 : cut);
    }
    for (qsizetype i = 0; i < t.Size(); ++i) {
        if (!IsShortDateChar(t.At(i)))
            return Shortcut::NotTaken;
    }
    // No "(" is left, so no time zone to cut; no letter, so no weekday.

    t.Trim();
    t.ReplaceFirst(u" - ", u'/');
    t.ReplaceFirst(u"-", u'/');
    t.ReplaceFirst(u"/ ", u'/');
    t.ReplaceFirst(u"' ", u'/');
    t.ReplaceFirst(u"'", u'/');
    t.ReplaceFirst(u"'", u'/');

    {
        const qsizetype dot = t.IndexOf(u'.');
        if (dot >= 1 && !t.Contains(u'/')) {
            const QStringView v = t.View();
            const QStringView rest = dot + 2 <= v.size() ? v.sliced(dot + 2) : QStringView();
            if (IsSmallMonthNumber(v.first(dot)) && ToIntDef(TrimControls(rest), 0) < 32)
                t.ReplaceAll(u'.', u'/');
        }
    }

    for (int pass = 1; pass <= 3; ++pass) {
        const qsizetype space = t.IndexOf(u' ');
        if (space < 1)
            break;
        const QStringView head = t.View().first(space);
        const QStringView rest = t.View().sliced(space + 1);
        bool act = false;
        if (pass == 1) {
            if (!t.Contains(u'/'))
                act = IsSmallMonthNumber(rest) && (rest.indexOf(u' ') >= 1 || ToIntDef(head, 99) < 32);
        } else if (pass == 2) {
            const qsizetype restSpace = rest.indexOf(u' ');
            act = restSpace >= 0 && IsSmallMonthNumber(head) && ToIntDef(rest.sliced(restSpace + 1), 0) > 0;
        } else {
            act = (IsSmallMonthNumber(head) && ToIntDef(rest, 99) < 32) ||
                  (IsSmallMonthNumber(rest) && ToIntDef(head, 99) < 32);
        }
        if (act) {
            t.ReplaceAll(u' ', u'/');
            break;
        }
    }
    t.RemoveAll(u' ');

    // No money sign can stand here; a digit 1-9 must.
    {
        bool digitSeen = false;
        for (qsizetype i = 0; i < t.Size() && !digitSeen; ++i)
            digitSeen = t.At(i) >= '1' && t.At(i) <= '9';
        if (!digitSeen)
            return Shortcut::NoDate;
    }

    // Runs: what is left between digits and other characters is ":", "'" or a
    // control character.
    {
        ShortText runs;
        CharClass previous = CharClass::Separator;
        bool inserted = false;
        for (qsizetype i = 0; i < t.Size(); ++i) {
            const CharClass current = ClassOf(QChar(t.At(i)));
            if (i > 0 && ((previous == CharClass::Digit && current == CharClass::Other) ||
                          (previous == CharClass::Other && current == CharClass::Digit))) {
                runs.Append(u'/');
                inserted = true;
            }
            runs.Append(t.At(i));
            previous = current;
        }
        if (inserted)
            t.Assign(runs);
    }

    {
        qsizetype dot = t.IndexOf(u'.');
        // Only a head of three characters or more can begin a month name.
        if (dot >= 3 && TDateHelper::LocateMonth(t.View().first(dot).toString()) > 0) {
            t.Set(dot, u'/');
            dot = t.IndexOf(u'.');
        }
        if (dot == 2)
            t.ReplaceAll(u'.', u'/');
    }
    for (const QString &separator : separators) {
        if (separator[0] != u'/')
            t.ReplaceAll(separator[0].unicode(), u'/');
    }

    if (!t.Contains(u'/') && t.Size() == 8 && ToIntDef(t.View().first(4), -1) > 1900) {
        t.Insert(6, u'/');
        t.Insert(4, u'/');
    }

    return FinishDate(t.View(), input, format, yearToUse, st, aDate) ? Shortcut::Date : Shortcut::NoDate;
}

} // namespace

int TDateHelper::DefaultYear = YearOfToday();

void TDateHelper::ResetState()
{
    StartUp(RawState());
    DefaultYear = RawState().currentYear;
}

bool TDateHelper::ConvertDate(const QString &s, TDateTime &aDate, const QString &aDateFormat, int YearToUse)
{
    aDate = 0;
    DateState &st = State();
    const Shortcut shortcut = ReadShortNumericDate(s, aDateFormat.isEmpty() ? st.preferred : aDateFormat,
                                                   YearToUse == 0 ? DefaultYear : YearToUse, st, aDate);
    if (shortcut != Shortcut::NotTaken)
        return shortcut == Shortcut::Date;
    return RecognitionDetail::ConvertDateGeneral(s, aDate, aDateFormat, YearToUse);
}

bool RecognitionDetail::ConvertDateGeneral(const QString &s, TDateTime &aDate, const QString &aDateFormat,
                                           int YearToUse)
{
    aDate = 0;
    DateState &st = State();
    const QString &input = s;
    QString t = RecognitionText::UpperCase(s);

    if (t.contains(QLatin1String("BALANCE")))
        return false;
    // Nothing below brings in a digit 1-9 before the character screen demands
    // one, so a text without any is no date; most payees and memos stop here.
    {
        bool significantDigit = false;
        for (QChar c : t) {
            if (c.unicode() >= '1' && c.unicode() <= '9') {
                significantDigit = true;
                break;
            }
        }
        if (!significantDigit)
            return false;
    }
    if (YearToUse == 0)
        YearToUse = TDateHelper::DefaultYear;
    const QString format = aDateFormat.isEmpty() ? st.preferred : aDateFormat;

    // Time of day: «2021-03-15T10:22:00», «03/15/2021 9:30 AM».
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        qsizetype cut = -1;
        for (qsizetype i = colon - 1; i >= 0; --i) {
            if (t[i] == QLatin1Char(' ') || t[i] == QLatin1Char('T')) {
                cut = i;
                break;
            }
        }
        if (colon - cut <= 3)
            t.truncate(cut < 0 ? 0 : cut);
    }

    // Time zone: «15/03/2021 (UTC+1)».
    {
        const qsizetype space = t.indexOf(QLatin1Char(' '));
        const qsizetype paren = t.indexOf(QLatin1Char('('));
        const qsizetype utc = t.indexOf(QLatin1String("UTC"));
        if (space >= 0 && paren >= 0 && utc >= 0 && space < paren && paren < utc)
            t.truncate(space);
    }

    const bool hasLetters = HasLetter(t);
    if (hasLetters)
        RemoveWeekdays(t);

    t = TrimControls(t);
    t.remove(QLatin1Char('#'));

    ReplaceFirst(t, u" - ", u"/");
    ReplaceFirst(t, u"-", u"/");
    ReplaceFirst(t, u"/ ", u"/");

    if (hasLetters) {
        RemoveOrdinalSuffixes(t);
        RemoveDeWords(t);
    }

    ReplaceFirst(t, u"' ", u"/");
    ReplaceFirst(t, u"'", u"/");
    ReplaceFirst(t, u"'", u"/");

    t.remove(QChar(0x00C2));
    t.remove(QChar(0x00A0));
    t.remove(QLatin1Char('*'));
    ReplaceAll(t, u", ", u",");

    // «12.05.2021» is a date, «3.14159» is not.
    {
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        if (dot >= 1 && !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char(','))) {
            const QString head = t.left(dot);
            const QStringView rest = dot + 2 <= t.size() ? QStringView(t).sliced(dot + 2) : QStringView();
            if (IsMonthOrSmallNumber(head) && ToIntDef(TrimControls(rest), 0) < 32)
                t.replace(QLatin1Char('.'), QLatin1Char('/'));
        }
    }

    // Blanks between fields: «15 MAR», «MAR 15 2021», «15 03 2021».
    for (int pass = 1; pass <= 3; ++pass) {
        const qsizetype space = t.indexOf(QLatin1Char(' '));
        if (space < 1)
            break;
        const QString head = t.left(space);
        const QString rest = t.mid(space + 1);
        bool act = false;
        if (pass == 1) {
            if (!t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char(','))) {
                act = IsMonthOrSmallNumber(rest) &&
                      (rest.indexOf(QLatin1Char(' ')) >= 1 || ToIntDef(head, 99) < 32);
            }
        } else if (pass == 2) {
            const qsizetype restSpace = rest.indexOf(QLatin1Char(' '));
            act = restSpace >= 0 && IsMonthOrSmallNumber(head) &&
                  ToIntDef(QStringView(rest).sliced(restSpace + 1), 0) > 0;
        } else {
            act = (IsMonthOrSmallNumber(head) && ToIntDef(rest, 99) < 32) ||
                  (IsMonthOrSmallNumber(rest) && ToIntDef(head, 99) < 32);
        }
        if (act) {
            t.replace(QLatin1Char(' '), QLatin1Char('/'));
            break;
        }
    }
    t.remove(QLatin1Char(' '));

    // «MAR21/MAR22»: a statement period; its first month counts.
    {
        const qsizetype slash = t.indexOf(QLatin1Char('/'));
        if (slash >= 4 && slash <= 6 && slash + 4 <= t.size() &&
            QStringView(t).first(3) == QStringView(t).sliced(slash + 1, 3) && IsMonthAbbreviation(t.left(3)))
            t.truncate(slash);
    }

    // Money is never a date: a currency sign or "+" before the first significant digit.
    {
        bool digitSeen = false;
        for (QChar c : t) {
            const char16_t u = c.unicode();
            if (u >= '1' && u <= '9') {
                digitSeen = true;
                break;
            }
            if (u == '$' || u == '+' || u == 0x00A3 || u == 0x00A4 || u == 0x00A5 || u == 0x0080)
                return false;
        }
        if (!digitSeen)
            return false;
    }
    if (t.startsWith(QLatin1String("BALANCE")))
        return false;

    if (hasLetters)
        t = TDateHelper::MonthToEnglish(t);
    t = SplitRuns(t);

    {
        qsizetype dot = t.indexOf(QLatin1Char('.'));
        if (dot >= 0 && TDateHelper::LocateMonth(t.left(dot)) > 0) {
            t[dot] = QLatin1Char('/');
            dot = t.indexOf(QLatin1Char('.'));
        }
        if (dot == 2)
            t.replace(QLatin1Char('.'), QLatin1Char('/'));
    }
    ReplaceAll(t, u", ", u"/");
    t.replace(QLatin1Char(','), QLatin1Char('/'));
    for (const QString &separator : TDateHelper::GetDateSeparators()) {
        if (separator == QLatin1String("/"))
            continue;
        if (separator.size() == 1)
            t.replace(separator[0], QLatin1Char('/'));
        else
            ReplaceAll(t, separator, u"/");
    }

    // «20210315».
    if (!t.contains(QLatin1Char('/')) && t.size() == 8 && ToIntDef(QStringView(t).first(4), -1) > 1900) {
        t.insert(6, QLatin1Char('/'));
        t.insert(4, QLatin1Char('/'));
    }

    return FinishDate(t, input, format, YearToUse, st, aDate);
}

bool TDateHelper::ConvertDate(const QString &s, TDateTime &aDate, int YearToUse)
{
    return ConvertDate(s, aDate, GetCurrentDateFormat(), YearToUse);
}

namespace {

struct MonthReplacement
{
    const char16_t *from;
    const char16_t *to;
    // Skip the replacement when the text already holds this word.
    const char16_t *unlessContains = nullptr;
};

// Month words of Afrikaans, Portuguese, Spanish, French, German and Norwegian
// banks, in the order they are tried; each replaces its first occurrence only.
const MonthReplacement kMonthReplacements[] = {
    {u"Januarie", u"January"},
    {u"Februarie", u"February"},
    {u"Maart", u"March"},
    {u"Mei", u"May"},
    {u"Junie", u"June"},
    {u"Julie", u"July"},
    {u"Augustus", u"August"},
    {u"Desember", u"December"},

    {u"janeiro", u"January"},
    {u"fevereiro", u"February"},
    {u"mar\u00E7o", u"March"},
    {u"abril", u"April"},
    {u"maio", u"May"},
    {u"junho", u"June"},
    {u"julho", u"July"},
    {u"agosto", u"August"},
    {u"setembro", u"September"},
    {u"outubro", u"October"},
    {u"novembro", u"November"},
    {u"dezembro", u"December"},

    {u"enero", u"January"},
    {u"febrero", u"February"},
    {u"marzo", u"March"},
    {u"abril", u"April"},
    {u"mayo", u"May"},
    {u"junio", u"June"},
    {u"julio", u"July"},
    {u"agosto", u"August"},
    {u"septiembre", u"September"},
    {u"octubre", u"October"},
    {u"noviembre", u"November"},
    {u"diciembre", u"December"},

    {u"janvier", u"January"},
    {u"f\u00E9vrier", u"February"},
    {u"mars", u"March"},
    {u"avril", u"April"},
    {u"mai", u"May"},
    {u"juin", u"June"},
    {u"juillet", u"July"},
    {u"ao\u00FBt", u"August"},
    {u"septembre", u"September"},
    {u"octobre", u"October"},
    {u"novembre", u"November"},
    {u"d\u00E9cembre", u"December"},

    {u"f\u00E9v", u"Feb"},
    {u"avr", u"Apr"},
    {u"ao\u00FB", u"Aug"},
    {u"d\u00E9c", u"Dec"},
    {u"dic", u"Dec"},
    {u"juin", u"Jun"},
    {u"juil", u"Jul"},

    {u"Januar", u"January", u"JANUARY"},
    {u"Februar", u"February", u"FEBRUARY"},

    {u"M\u00E4rz", u"March"},
    {u"MYE", u"May"},
    {u"Juni", u"June"},
    {u"Juli", u"July"},
    {u"Oktober", u"October"},
    {u"Dezember", u"December"},
};

// The table in searchable form: folded words and their letter masks.
struct FoldedReplacement
{
    QString from;
    QString unlessContains;
    QString to;
    quint32 mask = 0;
};

const std::vector<FoldedReplacement> &FoldedReplacements()
{
    static const std::vector<FoldedReplacement> table = [] {
        std::vector<FoldedReplacement> t;
        for (const MonthReplacement &r : kMonthReplacements) {
            FoldedReplacement f;
            f.from = RecognitionText::FoldCase(QStringView(r.from));
            f.to = QString::fromUtf16(r.to);
            if (r.unlessContains)
                f.unlessContains = RecognitionText::FoldCase(QStringView(r.unlessContains));
            f.mask = RecognitionText::LetterMask(f.from);
            t.push_back(f);
        }
        return t;
    }();
    return table;
}

} // namespace

QString TDateHelper::MonthToEnglish(const QString &s)
{
    // Every month word holds a letter; numeric dates, the bulk of the input, skip
    // the whole table.
    if (!HasLetter(s))
        return s;
    QString t = s;
    QString folded = RecognitionText::FoldCase(t);
    quint32 mask = RecognitionText::LetterMask(folded);
    for (const FoldedReplacement &r : FoldedReplacements()) {
        if ((r.mask & ~mask) != 0)
            continue;
        const qsizetype i = folded.indexOf(r.from);
        if (i < 0)
            continue;
        if (!r.unlessContains.isEmpty() && folded.contains(r.unlessContains))
            continue;
        t.replace(i, r.from.size(), r.to);
        folded = RecognitionText::FoldCase(t);
        mask = RecognitionText::LetterMask(folded);
    }
    return t;
}

namespace {

// Month names to look a word up in, upper-cased (ASCII letters): the English
// abbreviations and names, then the user locale's short and long names. Rebuilt
// when the locale facts change.
struct MonthNameTable
{
    QStringList localeShort; // the facts they were built from
    QStringList localeLong;
    std::array<std::array<QString, 4>, 12> names;
};

const MonthNameTable &MonthNames()
{
    static MonthNameTable table;
    static bool built = false;
    const LocaleInfo::Facts &facts = LocaleInfo::Current();
    // The table keeps the lists it was built from alive, so an unchanged data
    // pointer means unchanged facts.
    if (built && table.localeShort.constData() == facts.shortMonthNames.constData() &&
        table.localeShort.size() == facts.shortMonthNames.size() &&
        table.localeLong.constData() == facts.longMonthNames.constData() &&
        table.localeLong.size() == facts.longMonthNames.size())
        return table;
    table.localeShort = facts.shortMonthNames;
    table.localeLong = facts.longMonthNames;
    for (int m = 0; m < 12; ++m) {
        table.names[m][0] = QString::fromUtf16(kMonthAbbreviations[m]);
        table.names[m][1] = QString::fromUtf16(kMonthNames[m]);
        table.names[m][2] = RecognitionText::UpperAscii(facts.shortMonthNames.value(m));
        table.names[m][3] = RecognitionText::UpperAscii(facts.longMonthNames.value(m));
    }
    built = true;
    return table;
}

} // namespace

int TDateHelper::LocateMonth(const QString &s)
{
    const QString t = TrimControls(RecognitionText::UpperAscii(MonthToEnglish(s)));
    if (t.size() < 3)
        return 0;
    const MonthNameTable &table = MonthNames();
    for (int m = 0; m < 12; ++m) {
        for (const QString &name : table.names[m]) {
            if (name.startsWith(t))
                return m + 1;
        }
    }
    return 0;
}

const QStringList &TDateHelper::GetDefaultDateFormats()
{
    DateState &st = RawState();
    if (st.formats.isEmpty())
        st.formats = {QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d")};
    return st.formats;
}

const QStringList &TDateHelper::GetDateSeparators()
{
    DateState &st = RawState();
    if (st.separators.isEmpty()) {
        const QString localeSeparator = LocaleInfo::DateSeparator();
        if (!localeSeparator.isEmpty())
            st.separators.append(localeSeparator);
        for (const char *sep : {"/", "-", ".", "'"}) {
            const QString s = QString::fromLatin1(sep);
            if (!st.separators.contains(s))
                st.separators.append(s);
        }
    }
    return st.separators;
}

int TDateHelper::GetDateFormatIndex(const QString &aShortDateFormat)
{
    const QString f = aShortDateFormat.isEmpty() ? TrimControls(State().preferred) : aShortDateFormat;
    if (f.isEmpty())
        return -1;
    const QChar letter = f[0].toLower();
    const QStringList &formats = GetDefaultDateFormats();
    for (qsizetype i = 0; i < formats.size(); ++i) {
        if (!formats[i].isEmpty() && formats[i][0] == letter)
            return int(i);
    }
    return -1;
}

QString TDateHelper::GetDateFormatByIndex(int i, const QStringList *list)
{
    const QStringList &l = list ? *list : GetDefaultDateFormats();
    if (i < 0)
        i = 0;
    return i < l.size() ? l[i] : QString();
}

QString TDateHelper::GetCurrentDateFormat()
{
    return GetDateFormatByIndex(GetDateFormatIndex(QString()));
}

QString TDateHelper::NormalizeDateFormat(const QString &s)
{
    QString out;
    out.reserve(s.size() * 2);
    for (QChar c : s) {
        if (c == QLatin1Char('"'))
            continue;
        switch (c.unicode()) {
        case 'D':
        case 'd':
        case 'M':
        case 'm':
        case 'Y':
        case 'y':
            out.append(c);
            break;
        default:
            out.append(QLatin1Char('"'));
            out.append(c);
            out.append(QLatin1Char('"'));
            break;
        }
    }
    return out;
}

void TDateHelper::SetCurrentYear(int y)
{
    State().currentYear = y;
}

void TDateHelper::InitCurrentYear()
{
    State().currentYear = YearOfToday();
}

int TDateHelper::CurrentYear()
{
    return State().currentYear;
}

void TDateHelper::SetPreferredDateFormat(const QString &s)
{
    DateState &st = State();
    st.preferred = GetDateFormatByIndex(GetDateFormatIndex(s));
    st.confirmed = st.preferred;
}

void TDateHelper::SetConfirmedDateFormat(const QString &s)
{
    State().confirmed = s;
}

QString TDateHelper::PreferredDateFormat()
{
    return State().preferred;
}

QString TDateHelper::ConfirmedDateFormat()
{
    return State().confirmed;
}

bool TDateHelper::RescanNeeded()
{
    DateState &st = State();
    return GetDateFormatIndex(st.preferred) != GetDateFormatIndex(st.confirmed);
}

void TDateHelper::SetConfirmedAsPreferredDateFormat()
{
    DateState &st = State();
    st.preferred = st.confirmed;
}

bool TDateHelper::IsDate(const QString &s, bool ignorealphas)
{
    Q_UNUSED(ignorealphas);
    TDateTime date = 0;
    return ConvertDate(s, date, 0);
}
