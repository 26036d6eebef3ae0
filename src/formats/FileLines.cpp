#include "formats/FileLines.h"

#include "platform/TextCodec.h"

#include <QByteArray>
#include <QFile>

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

// Each line on its own in the ANSI code page, so that one line in another
// encoding does not spoil the rest.
QStringList AnsiLineByLine(QByteArrayView bytes)
{
    QStringList lines;
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const char c = bytes[k];
        if (c != '\n' && c != '\r')
            continue;
        lines.append(TextCodec::DecodeAnsi(bytes.sliced(start, k - start)));
        if (c == '\r' && k + 1 < n && bytes[k + 1] == '\n')
            ++k;
        start = k + 1;
    }
    if (start < n)
        lines.append(TextCodec::DecodeAnsi(bytes.sliced(start)));
    return lines;
}

}  // namespace

std::optional<QStringList> ReadFileLines(const QString &fileName)
{
    QStringList lines;
    if (std::optional<QByteArray> bytes = ReadBytes(fileName)) {
        // (a)
        std::optional<QString> text = TextCodec::DecodeWithByteOrderMark(*bytes);
        if (text) {
            bytes.reset();
            lines = TextCodec::SplitLines(*text);
        } else {
            // (b): the mark promised an encoding the bytes do not follow. The mark
            // itself is still no text: left in, it would spoil a first header line.
            qsizetype markLength = 0;
            TextCodec::DetectByteOrderMark(*bytes, &markLength);
            lines = AnsiLineByLine(QByteArrayView(*bytes).sliced(markLength));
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
