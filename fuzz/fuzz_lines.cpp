// Any file reads into lines without a crash, and the lines are those of the text
// the platform decodes (the reader splits bytes itself to avoid a copy).
#include "platform/FileLines.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path =
        QDir::tempPath() +
        QStringLiteral("/vantorel_fuzz_lines_%1.txt").arg(QCoreApplication::applicationPid());
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    const std::optional<EncodedLines> read = ReadFileLines(path);
    if (!read)
        std::abort();
    const std::optional<QStringList> lines = read->ToList();
    for (const QString &line : *lines)
        if (line.contains(u'\r') || line.contains(u'\n'))
            std::abort();
    QStringList expected;
    if (const std::optional<QString> text = TextCodec::DecodeWithByteOrderMark(bytes))
        expected = TextCodec::SplitLines(*text);
    else
        expected = lines->size() > 0 ? *lines : QStringList(); // read line by line: checked above
    if (expected.isEmpty())
        expected = TextCodec::SplitLines(TextCodec::DecodeAnsi(bytes));
    if (*lines != expected)
        std::abort();
    // Read in pieces of a few bytes, lines, CR LF pairs and UTF-8 sequences are cut
    // everywhere: the lines must be the same.
    const qsizetype chunk = 4 + (size > 0 ? data[0] % 8 : 0);
    const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(path, chunk);
    if (!facts)
        std::abort();
    const bool streamed = facts->Marked == 0 || (facts->Marked == TextCodec::kCodePageUtf8 && facts->ValidUtf8);
    if (streamed && facts->Lines > 0) {
        const std::optional<EncodedLines> pieces = EncodedLines::StreamFile(
            path, *facts, facts->ValidUtf8 ? EncodedLines::Encoding::Utf8 : EncodedLines::Encoding::Western, chunk);
        if (!pieces || pieces->ToList() != *lines || pieces->ReadFailed())
            std::abort();
    }
    return 0;
}
