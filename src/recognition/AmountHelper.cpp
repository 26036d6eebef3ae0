#include "recognition/AmountHelper.h"

#include "platform/Locale.h"
#include "recognition/TextUtil.h"

#include <charconv>
#include <string>

namespace {

constexpr qsizetype kMaxLength = 120;
constexpr double kMaxAmount = 999999999999.99;

bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The character n places from the end (1 = last), or a null character.
QChar FromEnd(const QString &s, qsizetype n)
{
    return s.size() >= n ? s[s.size() - n] : QChar();
}

void ReplaceFirst(QString &s, QLatin1String what, QLatin1String with)
{
    const qsizetype i = s.indexOf(what);
    if (i >= 0)
        s.replace(i, what.size(), with);
}

// Optional sign, digits, optional decimal part with separator d; at least one
// digit. Converted exactly (correctly rounded), independent of the C locale.
bool ReadDecimal(const QString &s, const QString &d, double &value)
{
    std::string ascii;
    ascii.reserve(size_t(s.size()) + 1);
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        if (s[i] == QLatin1Char('-'))
            ascii.push_back('-');
        ++i;
    }
    bool digits = false;
    while (i < s.size() && IsDigit(s[i])) {
        ascii.push_back(char(s[i].unicode()));
        digits = true;
        ++i;
    }
    if (i < s.size() && !d.isEmpty() && QStringView(s).sliced(i).startsWith(d)) {
        ascii.push_back('.');
        i += d.size();
        while (i < s.size() && IsDigit(s[i])) {
            ascii.push_back(char(s[i].unicode()));
            digits = true;
            ++i;
        }
    }
    if (!digits || i != s.size())
        return false;
    const char *begin = ascii.data();
    const char *end = begin + ascii.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

double ParseAmount(const QString &text)
{
    if (text.size() > kMaxLength)
        return 0;
    QString s = RecognitionText::UpperAscii(RecognitionText::TrimControls(text));

    const bool bracketed = s.contains(QLatin1Char('(')) && s.contains(QLatin1Char(')'));

    // U+0096 is a dash of Windows-1252 that went through Latin-1.
    s.replace(QChar(0x0096), QLatin1Char('-'));
    s.remove(QLatin1String("--"));
    s.remove(QLatin1Char('+'));
    s.remove(QLatin1Char('('));
    s.remove(QLatin1Char(')'));

    // Currency signs, markers and the characters removed with them all lie
    // outside digits, blanks and ".,-"; a plain number skips those steps.
    bool plain = true;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || u == '.' || u == ',' || u == '-' || u == ' ')) {
            plain = false;
            break;
        }
    }
    if (!plain) {
        // Currency codes and signs, also a UTF-8 euro sign read as Windows-1252
        // («â‚¬») and the stray «Â» of a UTF-8 no-break space.
        static const QString currencies[] = {
            QStringLiteral("US$"),
            QStringLiteral("USD"),
            QStringLiteral("GBP"),
            QStringLiteral("EUR"),
            QStringLiteral("\u00E2\u201A\u00AC"),
            QStringLiteral("$"),
            QStringLiteral("\u20AC"),
            QStringLiteral("\u00A3"),
            QStringLiteral("\u00A5"),
            QStringLiteral("\u00C2"),
            QStringLiteral("\u00A8"),
            QStringLiteral("\u00A4"),
            QStringLiteral("POS"),
        };
        for (const QString &c : currencies)
            s.remove(c);

        // Debit and credit markers. A credit marker becomes a minus too: statements
        // that mark credits mark the amounts owed.
        if (s.endsWith(QLatin1String(" DR")))
            s.replace(QLatin1String(" DR"), QLatin1String("-"));
        if (s.endsWith(QLatin1String("OD")))
            s.replace(QLatin1String("OD"), QLatin1String("-"));
        if (s.endsWith(QLatin1String(" D")))
            s.replace(QLatin1String(" D"), QLatin1String("-"));
        if (s.endsWith(QLatin1Char('D'))) {
            s.chop(1);
            s.prepend(QLatin1Char('-'));
        }
        if (s.endsWith(QLatin1Char('C')))
            s.chop(1);
        ReplaceFirst(s, QLatin1String(" CR"), QLatin1String("-"));
        ReplaceFirst(s, QLatin1String("CR "), QLatin1String("-"));
        if (s.endsWith(QLatin1String("CR")))
            ReplaceFirst(s, QLatin1String("CR"), QLatin1String("-"));
        if (s.endsWith(QLatin1String("DB")))
            ReplaceFirst(s, QLatin1String("DB"), QLatin1String("-"));

        s.remove(QLatin1Char('R'));
        s.remove(QLatin1String("KT"));
        s.remove(QChar(0x00A0));
        s.remove(QLatin1Char('\''));
    }

    // «1.234,56»: a comma with two decimals behind it is the decimal mark.
    if (FromEnd(s, 3) == QLatin1Char(',')) {
        s.remove(QLatin1Char('.'));
        if (s.size() >= 3)
            s[s.size() - 3] = QLatin1Char('.');
    }
    // «1.234.56»: two dots where the last one looks decimal; no guess.
    if (FromEnd(s, 3) == QLatin1Char('.')) {
        const qsizetype third = s.size() - 3;
        const qsizetype firstComma = s.indexOf(QLatin1Char(','));
        const qsizetype firstDot = s.indexOf(QLatin1Char('.'));
        if ((firstComma < 0 || firstComma < third) && firstDot < third)
            return 0;
    }

    if (!s.isEmpty() && s.size() < kMaxLength && s.endsWith(QLatin1Char('-'))) {
        s.chop(1);
        s.prepend(QLatin1Char('-'));
    }

    qsizetype start = 0;
    while (start < s.size()) {
        const QChar c = s[start];
        if (IsDigit(c) || c == QLatin1Char('+') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
            c == QLatin1Char('.'))
            break;
        ++start;
    }
    s.remove(0, start);
    s = RecognitionText::TrimControls(s);

    // Which of "," and "." is the decimal mark.
    const qsizetype P = s.indexOf(QLatin1Char('.'));
    const qsizetype C = s.indexOf(QLatin1Char(','));
    const qsizetype S = s.indexOf(QLatin1Char(' '));
    if (P >= 0 && C >= 0 && C < P) {
        s.remove(QLatin1Char(','));
    } else if (P >= 0 && C >= 0 && P < C) {
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (S >= 0 && C >= 0 && S < C) {
        s.remove(QLatin1Char(' '));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (C >= 0 && P < 0) {
        // «12,5», «12,50», «0,1234» are decimals; «1,234» keeps its thousands mark.
        const qsizetype after = s.size() - C - 1;
        if (after == 1 || after == 2 || after == 4)
            s.replace(QLatin1Char(','), QLatin1Char('.'));
    }

    const QString d = LocaleInfo::DecimalSeparator();
    if (d != QLatin1String(" "))
        s.remove(QLatin1Char(' '));
    if (d != QLatin1String(","))
        s.remove(QLatin1Char(','));
    if (d != QLatin1String(".")) {
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            s.replace(dot, 1, d);
    }

    while (!s.isEmpty()) {
        const QChar last = s[s.size() - 1];
        if (IsDigit(last) || last == QLatin1Char('-') || last == QLatin1Char('E') ||
            last == QLatin1Char('e') || (!d.isEmpty() && s.endsWith(d)))
            break;
        s.chop(1);
    }

    if (s.isEmpty() || s == d || s.contains(QLatin1Char('E')) || s.contains(QLatin1Char('e')))
        return 0;
    double value = 0;
    if (!ReadDecimal(s, d, value) || value > kMaxAmount)
        return 0;
    if (bracketed && value > 0)
        value = -value;
    return value;
}
