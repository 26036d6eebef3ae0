#include "formats/csv/CsvDetail.h"

#include "recognition/DateHelper.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace CsvDetail {

namespace {

bool IsDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsGroupingSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == 0x00A0 || u == 0x202F || u == 0x2009;
}

bool IsMinus(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'-' || u == 0x2212 || u == 0x2013 || u == 0x0096;
}

bool IsCurrencyWord(const QString &w)
{
    static const QStringList words = {
        QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("CHF"),
        QStringLiteral("CZK"), QStringLiteral("PLN"), QStringLiteral("HUF"), QStringLiteral("SEK"),
        QStringLiteral("NOK"), QStringLiteral("DKK"), QStringLiteral("AUD"), QStringLiteral("NZD"),
        QStringLiteral("CAD"), QStringLiteral("SGD"), QStringLiteral("BRL"), QStringLiteral("RUB"),
        QStringLiteral("UAH"), QStringLiteral("JPY"), QStringLiteral("INR"), QStringLiteral("ZAR"),
        QStringLiteral("HKD"), QStringLiteral("MXN"), QStringLiteral("RON"), QStringLiteral("TRY"),
        QStringLiteral("US"),  QStringLiteral("R"),   QStringLiteral("ZŁ"),  QStringLiteral("KČ"),
        QStringLiteral("FT"),  QStringLiteral("KR"),  QStringLiteral("LEI"), QStringLiteral("РУБ"),
        QStringLiteral("ГРН"), QStringLiteral("Р"),   QStringLiteral("FR"),  QStringLiteral("SFR"),
        // The «Â» of a UTF-8 «£» or no-break space read as Windows-1252.
        QStringLiteral("\u00C2")};
    return words.contains(w);
}

bool IsMarkerWord(const QString &w)
{
    return w == u"DR" || w == u"CR" || w == u"D" || w == u"C" || w == u"DB";
}

bool NextIsDigit(QStringView s, qsizetype i)
{
    return i + 1 < s.size() && IsDigit(s[i + 1]);
}

bool DigitFollows(QStringView s, qsizetype i)
{
    for (qsizetype j = i + 1; j < s.size(); ++j)
        if (IsDigit(s[j]))
            return true;
    return false;
}

// Integer digit groups as amounts are grouped: one group, or groups of three
// after the first, or (India) groups of two between the first and the last three.
bool GroupingWellFormed(std::span<const int> groups)
{
    if (groups.size() <= 1)
        return true;
    const size_t n = groups.size();
    const bool thousands = groups[0] >= 1 && groups[0] <= 3 &&
                           std::all_of(groups.begin() + 1, groups.end(), [](int g) { return g == 3; });
    // «1,23,45,678.00»: lakhs and crores.
    const bool lakhs = groups[n - 1] == 3 && groups[0] >= 1 && groups[0] <= 2 &&
                       std::all_of(groups.begin() + 1, groups.end() - 1, [](int g) { return g == 2; });
    return thousands || lakhs;
}

// How the digits of a text ReadAmount accepted are grouped (TAmountText::WellFormed).
bool DigitsWellFormed(QStringView text, QChar decimalMark)
{
    // The digits run from the first digit, or a decimal mark before one («$.23»),
    // to the last digit; signs, currencies and markers around them ReadAmount has
    // judged. Only one sign: «-45,00-» says it twice.
    qsizetype first = -1;
    qsizetype last = -1;
    int signs = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            if (first < 0)
                first = i;
            last = i;
        } else if (first < 0 && c == decimalMark && NextIsDigit(text, i)) {
            first = i;
        } else if (IsMinus(c) || c == u'+' || c == u'(') {
            ++signs;
        }
    }
    if (first < 0 || signs > 1)
        return false;
    // «12.»: a decimal mark needs its digits.
    for (qsizetype i = last + 1; i < text.size(); ++i)
        if (text[i] == decimalMark)
            return false;
    // Lengths of the digit groups before the decimal mark; 15 digits at most.
    std::array<int, 16> groups{};
    int count = 0;
    int run = 0;
    bool decimals = false;
    QChar grouping;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            ++run;
            continue;
        }
        if (decimals || count >= int(groups.size()))
            return false;
        if (c == decimalMark) {
            groups[size_t(count++)] = run;
            run = 0;
            decimals = true;
            continue;
        }
        // A space of any width groups like any other: «1 234,56» with a no-break space.
        const QChar kind = IsGroupingSpace(c) ? QChar(u' ') : c;
        if (run == 0 || (!grouping.isNull() && kind != grouping))
            return false;
        grouping = kind;
        groups[size_t(count++)] = run;
        run = 0;
    }
    if (decimals && run == 0)
        return false;
    if (!decimals)
        groups[size_t(count++)] = run;
    return GroupingWellFormed(std::span<const int>(groups.data(), size_t(count)));
}

} // namespace

TAmountText ReadAmount(QStringView text, QChar decimalMark)
{
    TAmountText r;
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 60)
        return r;
    std::int64_t mantissa = 0;
    int decimals = -1;
    bool seenDigit = false;
    bool bracket = false;
    int letters = 0;
    // The letters after the last digit, upper-cased ASCII: «DR», «CR».
    QString suffix;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            if (r.Digits >= 15)
                return TAmountText{};
            if (!seenDigit && c == u'0' && NextIsDigit(text, i))
                r.LeadingZeros = true;
            mantissa = mantissa * 10 + (c.unicode() - u'0');
            ++r.Digits;
            if (decimals >= 0)
                ++decimals;
            if (!suffix.isEmpty())
                return TAmountText{};
            seenDigit = true;
        } else if (c == decimalMark) {
            if (decimals >= 0)
                return TAmountText{};
            decimals = 0;
        } else if (c == u'.' || c == u',' || c == u'\'' || c == QChar(0x2019)) {
            // A grouping mark stands between digits, before the decimal mark.
            if (!(seenDigit && NextIsDigit(text, i)) || decimals >= 0)
                return TAmountText{};
        } else if (IsGroupingSpace(c)) {
            continue;
        } else if (IsMinus(c)) {
            if (seenDigit && DigitFollows(text, i))
                return TAmountText{};
            r.Minus = true;
        } else if (c == u'+') {
            if (seenDigit && DigitFollows(text, i))
                return TAmountText{};
            r.Plus = true;
        } else if (c == u'(') {
            if (seenDigit)
                return TAmountText{};
            bracket = true;
        } else if (c == u')') {
            if (!bracket || !seenDigit)
                return TAmountText{};
        } else if (c.isLetter()) {
            // A currency code before the digits, a code or a debit/credit marker after.
            qsizetype end = i;
            while (end < text.size() && text[end].isLetter())
                ++end;
            const QString word = text.sliced(i, end - i).toString().toUpper();
            letters += int(word.size());
            if (letters > 6 || !(IsCurrencyWord(word) || (seenDigit && IsMarkerWord(word))))
                return TAmountText{};
            if (seenDigit)
                suffix = word;
            i = end - 1;
        } else if (c.category() == QChar::Symbol_Currency || c == u'*') {
            continue;
        } else {
            return TAmountText{};
        }
    }
    if (!seenDigit)
        return TAmountText{};
    if (suffix == u"DR" || suffix == u"D" || suffix == u"DB")
        r.Minus = true;
    else if (suffix == u"CR" || suffix == u"C")
        r.Plus = true;
    r.Minus = r.Minus || bracket;
    r.Decimals = decimals > 0 ? decimals : 0;
    r.WellFormed = DigitsWellFormed(text, decimalMark);
    double value = double(mantissa);
    static constexpr std::array<double, 16> kPowers = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (r.Decimals > 0)
        value /= kPowers[size_t(r.Decimals)];
    r.Value = r.Minus ? -value : value;
    r.Ok = true;
    return r;
}

int DecimalMarkVote(QStringView text)
{
    text = text.trimmed();
    qsizetype end = text.size();
    while (end > 0 && !IsDigit(text[end - 1]))
        --end;
    qsizetype digits = 0;
    qsizetype i = end;
    while (i > 0 && IsDigit(text[i - 1])) {
        --i;
        ++digits;
    }
    if (i == 0 || digits == 0)
        return 0;
    const QChar mark = text[i - 1];
    if (mark != u'.' && mark != u',')
        return 0;
    if (i < 2 || !IsDigit(text[i - 2])) {
        // «$.23», «,5»: a mark before the digits only ever is the decimal one.
        return mark == u',' ? 1 : -1;
    }
    if (digits == 1 || digits == 2)
        return mark == u',' ? 1 : -1;
    if (digits == 3) {
        // «1.234,567» is rare; «1,234» or «1.234» with the other mark earlier
        // tells which one groups.
        const QChar other = mark == u',' ? u'.' : u',';
        if (text.first(i - 1).contains(other))
            return mark == u',' ? -1 : 1;
    }
    return 0;
}

namespace {

// The numeric groups of a text, at most four.
struct Groups
{
    int Count = 0;
    std::array<int, 4> Length{};
    std::array<int, 4> Value{};
    int Words = 0;
};

Groups GroupsOf(QStringView text)
{
    Groups g;
    qsizetype i = 0;
    while (i < text.size()) {
        if (IsDigit(text[i])) {
            int length = 0;
            int value = 0;
            while (i < text.size() && IsDigit(text[i])) {
                // Up to four digits: a year at most; longer runs keep their first four.
                if (length < 4)
                    value = value * 10 + (text[i].unicode() - u'0');
                ++length;
                ++i;
            }
            if (g.Count < 4) {
                g.Length[size_t(g.Count)] = length;
                g.Value[size_t(g.Count)] = value;
            }
            ++g.Count;
        } else if (text[i].isLetter()) {
            ++g.Words;
            while (i < text.size() && text[i].isLetter())
                ++i;
        } else {
            ++i;
        }
    }
    return g;
}

// «20091224120000[0:GMT]»: a time zone in brackets after a compact date.
QStringView WithoutZone(QStringView text)
{
    const qsizetype bracket = text.indexOf(u'[');
    return bracket > 0 ? text.first(bracket) : text;
}

} // namespace

bool LooksLikeDate(QStringView text)
{
    text = WithoutZone(text.trimmed());
    if (text.size() < 4 || text.size() > 32)
        return false;
    const Groups g = GroupsOf(text);
    if (g.Count == 0 || g.Words > 2)
        return false;
    if (g.Count == 1) {
        // Only a compact date («20210315», «20210315102200») stands alone.
        if (g.Words > 0 ? g.Length[0] > 4 : (g.Length[0] != 8 && g.Length[0] != 14))
            return false;
        if (g.Words == 0 && g.Value[0] < 1900)
            return false;
    } else if (g.Count == 2 && g.Words == 0) {
        // «12.05» is rather an amount than a day and a month.
        return false;
    }
    if (g.Words == 0 && g.Count >= 3 && g.Length[0] > 4)
        return false;
    const QString before = TDateHelper::ConfirmedDateFormat();
    TDateTime d = 0;
    const QString s = DateText(text).toString();
    const bool ok = TDateHelper::ConvertDate(s, d, TDateHelper::PreferredDateFormat(), 0) && d != 0;
    TDateHelper::SetConfirmedDateFormat(before);
    return ok;
}

bool WrittenAsDate(QStringView text)
{
    text = WithoutZone(text.trimmed());
    if (text.size() < 4 || text.size() > 32)
        return false;
    // At most one word, a month's name («12 Dec 2019», «Dec 12, 2019»).
    qsizetype wordStart = -1;
    qsizetype wordEnd = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isLetter()) {
            if (wordEnd >= 0 && wordEnd < i)
                return false;
            if (wordStart < 0)
                wordStart = i;
            wordEnd = i + 1;
        } else if (!(IsDigit(c) || c == u'.' || c == u'/' || c == u'-' || c == u' ' || c == u':' ||
                     (c == u',' && wordStart >= 0))) {
            return false;
        }
    }
    if (wordStart >= 0 && !IsMonthWord(text.sliced(wordStart, wordEnd - wordStart)))
        return false;
    const Groups g = GroupsOf(text);
    // «20240230»: a compact date.
    if (g.Count == 1)
        return g.Words == 0 && (g.Length[0] == 8 || g.Length[0] == 14);
    // A date, or a date and a time («31.02.2024 10:15:00»).
    return g.Count >= 2 && g.Count <= 6 && (g.Count >= 3 || g.Words == 1 || !text.contains(u':'));
}

QStringView DateText(QStringView text)
{
    text = WithoutZone(text).trimmed();
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text.size() == 14 && std::all_of(text.begin(), text.end(), [](QChar c) { return IsDigit(c); }))
        text = text.first(8);
    return text;
}

char DateOrderVote(QStringView text)
{
    const Groups g = GroupsOf(WithoutZone(text.trimmed()));
    if (g.Count == 1 && g.Words == 0 && (g.Length[0] == 8 || g.Length[0] == 14))
        return 'y';
    if (g.Count < 2 || g.Words > 0)
        return 0;
    if (g.Length[0] == 4)
        return 'y';
    if (g.Length[0] <= 2 && g.Value[0] > 12 && g.Value[0] <= 31)
        return 'd';
    if (g.Length[0] <= 2 && g.Length[1] <= 2 && g.Value[1] > 12 && g.Value[1] <= 31 && g.Value[0] <= 12)
        return 'm';
    return 0;
}

} // namespace CsvDetail
