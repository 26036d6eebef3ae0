#include "formats/FileLines.h"

#include "platform/TextCodec.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <memory>

namespace {

std::optional<QByteArray> ReadBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Calls take(line) for each line of bytes, at CR LF, LF and CR; a break at the
// very end starts no line.
template <class Take> void ForEachByteLine(QByteArrayView bytes, Take take)
{
    const char *const data = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    while (start < n) {
        const void *lf = std::memchr(data + start, '\n', static_cast<size_t>(n - start));
        const qsizetype end = lf ? static_cast<const char *>(lf) - data : n;
        // Lone CRs (old Mac files) inside [start, end).
        qsizetype from = start;
        while (const void *cr = std::memchr(data + from, '\r', static_cast<size_t>(end - from))) {
            const qsizetype at = static_cast<const char *>(cr) - data;
            if (at + 1 == end && lf)
                break; // the CR of a CR LF
            take(bytes.sliced(from, at - from));
            from = at + 1;
            if (from == n)
                return;
        }
        take(bytes.sliced(from, (lf && end > from && data[end - 1] == '\r' ? end - 1 : end) - from));
        start = end + 1;
    }
}

qsizetype CountLineFeeds(QByteArrayView bytes)
{
    qsizetype count = 0;
    if (bytes.isEmpty())
        return count;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (const void *lf = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
        ++count;
        p = static_cast<const char *>(lf) + 1;
    }
    return count;
}

// Each line on its own in the ANSI code page, so that one line in another
// encoding does not spoil the rest.
QStringList AnsiLineByLine(QByteArrayView bytes)
{
    QStringList lines;
    ForEachByteLine(bytes, [&lines](QByteArrayView line) { lines.append(TextCodec::DecodeAnsi(line)); });
    return lines;
}

// Short lines repeat all through a statement ("^", "C*", "<STMTTRN>",
// "<TRNTYPE>DEBIT"): equal ones share one string, which keeps a file of tiny lines
// from costing an allocation per line. A direct-mapped cache of fixed size.
class TLinePool
{
public:
    // Null when the line is not a short ASCII one.
    const QString *Find(QByteArrayView line)
    {
        if (line.size() > kMaxLength)
            return nullptr;
        for (const char c : line)
            if (static_cast<unsigned char>(c) >= 0x80)
                return nullptr;
        QString &slot = FSlots[qHash(line) & (kSlots - 1)];
        if (slot.size() != line.size() || slot != QLatin1StringView(line))
            slot = QString::fromLatin1(line);
        return &slot;
    }

private:
    static constexpr qsizetype kMaxLength = 32;
    static constexpr size_t kSlots = 1024;
    QString FSlots[kSlots];
};

// Valid UTF-8 decoded line by line: no copy of the whole text is made.
QStringList Utf8Lines(QByteArrayView bytes)
{
    QStringList lines;
    // A mark alone decodes to no text at all, so to no line.
    if (bytes == QByteArrayView("\xEF\xBB\xBF"))
        return lines;
    lines.reserve(CountLineFeeds(bytes) + 1);
    auto pool = std::make_unique<TLinePool>();
    ForEachByteLine(bytes, [&lines, &pool](QByteArrayView line) {
        if (const QString *shared = pool->Find(line)) {
            lines.append(*shared);
            return;
        }
        QString text = QString::fromUtf8(line);
        // The decoder drops a mark at the start of what it is given. At the start
        // of the text that is what decoding the whole text does too; at the start
        // of a later line the mark is a character.
        if (!lines.isEmpty() && line.startsWith("\xEF\xBB\xBF"))
            text.prepend(QChar(0xFEFF));
        lines.append(text);
    });
    return lines;
}

} // namespace

std::optional<QStringList> ReadFileLines(const QString &fileName)
{
    QStringList lines;
    if (std::optional<QByteArray> bytes = ReadBytes(fileName)) {
        // (a)
        qsizetype markLength = 0;
        const int marked = TextCodec::DetectByteOrderMark(*bytes, &markLength);
        const QByteArrayView body = QByteArrayView(*bytes).sliced(markLength);
        if (marked == 0 || marked == TextCodec::kCodePageUtf8) {
            if (TextCodec::IsValidUtf8(body))
                lines = Utf8Lines(body);
            else if (marked == 0)
                lines = TextCodec::SplitLines(TextCodec::DecodeCodePage(body, TextCodec::kCodePageWestern));
            else
                // (b): the mark promised UTF-8 and the bytes are not. The mark itself
                // is still no text: left in, it would spoil a first header line.
                lines = AnsiLineByLine(body);
        } else if (std::optional<QString> text = TextCodec::DecodeWithByteOrderMark(*bytes)) {
            bytes.reset();
            lines = TextCodec::SplitLines(*text);
        } else {
            // (b) for a UTF-16 mark over bytes that are not UTF-16.
            lines = AnsiLineByLine(body);
        }
    }
    if (lines.isEmpty()) {
        // (c): also where the file could not be opened the first time.
        const std::optional<QByteArray> bytes = ReadBytes(fileName);
        if (!bytes)
            return std::nullopt;
        lines = TextCodec::SplitLines(TextCodec::DecodeAnsi(*bytes));
    }
    return lines;
}
