#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Lines of a decoded text at CR LF, LF and CR, as views into it; a break at the
// very end starts no line.
inline std::vector<QStringView> SplitLineViews(QStringView text)
{
    std::vector<QStringView> lines;
    const QChar *data = text.data();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = data[k].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        lines.emplace_back(data + start, k - start);
        if (c == u'\r' && k + 1 < n && data[k + 1] == u'\n')
            ++k;
        start = k + 1;
    }
    if (start < n)
        lines.emplace_back(data + start, n - start);
    return lines;
}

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

// The lines a reader walks: the entries of a QStringList, or views into one
// decoded text; both give each line as a view.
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

class ViewLines
{
public:
    static constexpr bool kStableViews = true;
    explicit ViewLines(const std::vector<QStringView> &views) : FViews(views) {}
    qsizetype size() const { return static_cast<qsizetype>(FViews.size()); }
    QStringView at(qsizetype i) const { return FViews[static_cast<size_t>(i)]; }

private:
    const std::vector<QStringView> &FViews;
};
