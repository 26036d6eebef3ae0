#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// v (negative counts as 0) in decimal, left-padded with zeros to width digits,
// without the temporaries of QString::arg.
inline void AppendPaddedNumber(QString &out, int v, int width)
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

// Where the file name part of path begins: after its last "/" or "\", 0 when it
// has neither. Both separators count whatever the system, because paths also come
// from inside files made on Windows.
inline qsizetype FileNameStart(QStringView path)
{
    return qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
}

// The file name without its folder.
inline QStringView FileNamePart(QStringView path)
{
    return path.sliced(FileNameStart(path));
}

// text with every control character (C0, DEL, C1) written as "\x1b" and the
// like, for printing to a terminal: a payee or file name holding an escape
// sequence must not retitle, clear or reprogram the user's terminal.
inline QString EscapeControls(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
            break;
        ++i;
    }
    if (i == text.size())
        return text;
    static const char kHex[] = "0123456789abcdef";
    QString out = text.first(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
            out += QLatin1String("\\x");
            out += QLatin1Char(kHex[c >> 4]);
            out += QLatin1Char(kHex[c & 0xf]);
        } else {
            out += text[i];
        }
    }
    return out;
}

// The lines a reader walks, as a QStringList gives them (see also EncodedLines).
class ListLines
{
public:
    // Views stay valid while the list lives.
    static constexpr bool kStableViews = true;
    explicit ListLines(const QStringList &list) : FList(list) {}
    qsizetype size() const { return FList.size(); }
    QStringView at(qsizetype i) const { return FList.at(i); }

private:
    const QStringList &FList;
};
