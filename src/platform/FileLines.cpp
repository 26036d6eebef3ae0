#include "platform/FileLines.h"

#include "platform/TextCodec.h"

#include <QByteArray>
#include <QFile>

#include <cstring>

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

// Each line on its own in the ANSI code page, so that one line in another
// encoding does not spoil the rest.
QStringList AnsiLineByLine(QByteArrayView bytes)
{
    QStringList lines;
    ForEachByteLine(bytes, [&lines](QByteArrayView line) { lines.append(TextCodec::DecodeAnsi(line)); });
    return lines;
}

} // namespace

std::optional<EncodedLines> ReadFileLines(const QString &fileName)
{
    EncodedLines lines;
    if (const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(fileName)) {
        const int marked = facts->Marked;
        const int guessed = facts->Guessed;
        if (marked == 0 && (guessed == TextCodec::kCodePageUtf16LE || guessed == TextCodec::kCodePageUtf16BE)) {
            // UTF-16 without a mark: as with one, the whole at once. A last odd
            // byte is a character cut short, not a reason to read it otherwise.
            if (std::optional<QByteArray> bytes = ReadBytes(fileName))
                lines = EncodedLines(TextCodec::SplitLines(TextCodec::DecodeCodePage(*bytes, guessed)), *facts);
        } else if (marked == 0 || marked == TextCodec::kCodePageUtf8) {
            // (a), and (b) for a UTF-8 mark over bytes that are not all UTF-8: read
            // line by line straight from the file.
            if (facts->Lines > 0) {
                if (std::optional<EncodedLines> streamed =
                        EncodedLines::StreamFile(fileName, *facts, EncodedLines::EncodingFor(*facts)))
                    lines = std::move(*streamed);
            }
        } else if (std::optional<QByteArray> bytes = ReadBytes(fileName)) {
            if (std::optional<QString> text = TextCodec::DecodeWithByteOrderMark(*bytes)) {
                bytes.reset();
                lines = EncodedLines(TextCodec::SplitLines(*text), *facts);
            } else {
                // (b) for a UTF-16 mark over bytes that are not UTF-16.
                lines = EncodedLines(
                    AnsiLineByLine(QByteArrayView(*bytes).sliced(qMin(facts->MarkLength, bytes->size()))),
                    *facts);
            }
        }
    }
    if (lines.isEmpty()) {
        // (c): also where the file could not be opened the first time.
        const std::optional<QByteArray> bytes = ReadBytes(fileName);
        if (!bytes)
            return std::nullopt;
        lines = EncodedLines(TextCodec::SplitLines(TextCodec::DecodeAnsi(*bytes)),
                             EncodedLines::ScanBytes(*bytes));
    }
    return lines;
}
