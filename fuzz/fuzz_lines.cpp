// Any file reads into lines without a crash, and the lines are those of the text
// the platform decodes (the reader splits bytes itself to avoid a copy). A file
// read as UTF-8 with some lines in Windows-1252 is checked line by line against
// the plain decoders, and the facts of the first pass against a plain count.
#include "platform/FileLines.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");

// The lines of bytes, split as text is: Latin-1 maps each byte to one character.
QList<QByteArray> ByteLines(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    for (const QString &line : TextCodec::SplitLines(QString::fromLatin1(bytes)))
        lines.append(line.toLatin1());
    return lines;
}

bool HasHighByte(QByteArrayView line)
{
    for (const char c : line) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

bool IsControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\f' && c != u'\r') || c == 0x7F;
}

// The start of the text after its mark holds a NUL or more than a tenth controls.
bool LooksBinary(QByteArrayView body, int marked)
{
    QString text;
    if (marked == TextCodec::kCodePageUtf16LE || marked == TextCodec::kCodePageUtf16BE)
        text = TextCodec::DecodeCodePage(body.first(body.size() & ~qsizetype(1)), marked);
    else
        text = QString::fromLatin1(body);
    text.truncate(EncodedLines::kSniffLength);
    qsizetype controls = 0;
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() == 0)
            return true;
        controls += IsControl(c.unicode()) ? 1 : 0;
    }
    return controls * 10 > text.size();
}

} // namespace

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
    const QStringList lines = read->ToList();
    for (const QString &line : lines)
        if (line.contains(u'\r') || line.contains(u'\n'))
            std::abort();

    qsizetype markLength = 0;
    const int marked = TextCodec::DetectByteOrderMark(bytes, &markLength);
    const QByteArrayView body = QByteArrayView(bytes).sliced(markLength);
    const bool utf16 = marked == TextCodec::kCodePageUtf16LE || marked == TextCodec::kCodePageUtf16BE;
    if (read->LooksBinary() != LooksBinary(body, marked))
        std::abort();

    // The first pass, in pieces of a few bytes that cut lines, CR LF pairs and
    // UTF-8 sequences everywhere, against a plain count of the lines.
    const qsizetype chunk = 4 + (size > 0 ? data[0] % 8 : 0);
    const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(path, chunk);
    if (!facts || facts->Marked != marked)
        std::abort();
    const QList<QByteArray> byteLines = utf16 || body == kUtf8Mark ? QList<QByteArray>() : ByteLines(body);
    qsizetype nonAscii = 0;
    qsizetype invalid = 0;
    qsizetype firstInvalid = 0;
    for (qsizetype i = 0; i < byteLines.size(); ++i) {
        if (!HasHighByte(byteLines[i]))
            continue;
        ++nonAscii;
        if (!TextCodec::IsValidUtf8(byteLines[i])) {
            ++invalid;
            if (firstInvalid == 0)
                firstInvalid = i + 1;
        }
    }
    if (!utf16 && (facts->Lines != byteLines.size() || facts->NonAsciiLines != nonAscii ||
                   facts->InvalidUtf8Lines != invalid || facts->FirstInvalidUtf8Line != firstInvalid ||
                   facts->ValidUtf8 != TextCodec::IsValidUtf8(body)))
        std::abort();
    if (facts->LooksBinary != LooksBinary(body, marked))
        std::abort();

    // The lines against the plain decoders.
    QStringList expected;
    bool perLine = false;
    if (!utf16) {
        const EncodedLines::Encoding encoding = EncodedLines::EncodingFor(*facts);
        perLine = encoding == EncodedLines::Encoding::Utf8OrWestern;
        if (perLine) {
            for (qsizetype i = 0; i < byteLines.size(); ++i) {
                const QByteArray &line = byteLines[i];
                if (!TextCodec::IsValidUtf8(line))
                    expected.append(TextCodec::DecodeCodePage(line, TextCodec::kCodePageWestern));
                else if (i == 0)
                    expected.append(QString::fromUtf8(line));
                else // as inside a text, where a mark is a character
                    expected.append(QString::fromUtf8("x" + line).mid(1));
            }
        } else if (encoding == EncodedLines::Encoding::Utf8) {
            expected = TextCodec::SplitLines(QString::fromUtf8(body));
        } else {
            expected = TextCodec::SplitLines(TextCodec::DecodeCodePage(body, TextCodec::kCodePageWestern));
        }
    } else if (const std::optional<QString> text = TextCodec::DecodeWithByteOrderMark(bytes)) {
        expected = TextCodec::SplitLines(*text);
    } else {
        expected = lines; // read line by line: checked above
    }
    if (expected.isEmpty()) {
        perLine = false;
        expected = TextCodec::SplitLines(TextCodec::DecodeAnsi(bytes));
    }
    if (lines != expected)
        std::abort();
    if (read->WesternLines() != (perLine ? invalid : 0) ||
        read->FirstWesternLine() != (perLine ? firstInvalid : 0))
        std::abort();

    // Streamed in those pieces, the lines are the same.
    if (!utf16 && facts->Lines > 0) {
        const std::optional<EncodedLines> pieces =
            EncodedLines::StreamFile(path, *facts, EncodedLines::EncodingFor(*facts), chunk);
        if (!pieces || pieces->ToList() != lines || pieces->ReadFailed())
            std::abort();
    }
    return 0;
}
