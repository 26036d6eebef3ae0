/*
 * Character helpers for the recognition code: upper-casing, trimming of blanks and control
 * characters, strict integer reading, a letter test, case folding and a letter-presence mask.
 * UpperCase and UpperAscii return s itself when no character needs changing, and start changing
 * only from the first one that does. LetterMask over FoldCase output lets a caller rule out a
 * phrase search: a phrase bit missing from the text's mask means no match.
 */
#include "recognition/TextUtil.h"

namespace RecognitionText {

QString UpperCase(const QString &s)
{
    const qsizetype n = s.size();
    const QChar *src = s.constData();
    qsizetype i = 0;
    // Skips the leading ASCII characters that are not lowercase letters; a text made only of those
    // is returned as it is.
    while (i < n && src[i].unicode() < 0x80 && !(src[i].unicode() >= 'a' && src[i].unicode() <= 'z'))
        ++i;
    if (i == n)
        return s;
    QString out = s;
    QChar *dst = out.data();
    for (; i < n; ++i) {
        const char16_t c = dst[i].unicode();
        if (c < 0x80) {
            if (c >= 'a' && c <= 'z')
                dst[i] = QChar(char16_t(c - 'a' + 'A'));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && dst[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, dst[i + 1].unicode());
            const char32_t up = QChar::toUpper(cp);
            // A case change is written only when it keeps the number of UTF-16 units, so the
            // result always has the length of s and positions carry over.
            if (QChar::requiresSurrogates(up)) {
                dst[i] = QChar(QChar::highSurrogate(up));
                dst[i + 1] = QChar(QChar::lowSurrogate(up));
            }
            ++i;
        } else if (!QChar::isSurrogate(c)) {
            const char32_t up = QChar::toUpper(char32_t(c));
            if (!QChar::requiresSurrogates(up))
                dst[i] = QChar(char16_t(up));
        }
    }
    return out;
}

QString UpperAscii(const QString &s)
{
    const qsizetype n = s.size();
    const QChar *src = s.constData();
    qsizetype i = 0;
    while (i < n && !(src[i].unicode() >= 'a' && src[i].unicode() <= 'z'))
        ++i;
    if (i == n)
        return s;
    QString out = s;
    QChar *dst = out.data();
    for (; i < n; ++i) {
        const char16_t c = dst[i].unicode();
        if (c >= 'a' && c <= 'z')
            dst[i] = QChar(char16_t(c - 'a' + 'A'));
    }
    return out;
}

QStringView TrimControls(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    // Every code unit up to 0x20 counts as blank, so tabs and newlines go too; an all-blank text
    // gives an empty view.
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

QString TrimControls(const QString &s)
{
    const QStringView v = TrimControls(QStringView(s));
    if (v.size() == s.size())
        return s;
    return v.toString();
}

// Accepts leading spaces, one sign and decimal digits; empty text, a lone sign, trailing spaces or
// any other character give def.
int ToIntDef(QStringView s, int def)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s[i].unicode() == ' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i].unicode() == '+' || s[i].unicode() == '-')) {
        negative = s[i].unicode() == '-';
        ++i;
    }
    if (i == n)
        return def;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < '0' || c > '9')
            return def;
        value = value * 10 + (c - '0');
        // 2147483648 is let through so that "-2147483648" reads; unsigned it fails the check after
        // the sign and gives def.
        if (value > qint64(2147483648LL))
            return def;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return def;
    return int(value);
}

bool HasLetter(QStringView s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            if ((u | 0x20) >= 'a' && (u | 0x20) <= 'z')
                return true;
        } else if (c.isLetter() || c.isSurrogate()) {
            return true;
        }
    }
    return false;
}

QString FoldCase(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // One unit out per unit in, so positions in the folded copy match s.
        if (c < 0x80)
            dst[i] = QChar(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
        else
            dst[i] = s[i].toCaseFolded();
    }
    return out;
}

quint32 LetterMask(QStringView s)
{
    quint32 mask = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            // Bit 26 stands for any non-ASCII unit; bits 0 to 25 for a to z in either case.
            mask |= 1u << 26;
        } else {
            const char16_t l = u | 0x20;
            if (l >= 'a' && l <= 'z')
                mask |= 1u << (l - 'a');
        }
    }
    return mask;
}

} // namespace RecognitionText
