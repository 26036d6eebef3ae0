#include "platform/EncodedLines.h"

#include "platform/TextCodec.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");

// Windows-1252 byte by byte, as the code page converter reads each byte.
const std::array<char16_t, 256> &WesternTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString s = TextCodec::DecodeCodePage(QByteArrayView(&byte, 1), TextCodec::kCodePageWestern);
            t[static_cast<size_t>(b)] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
        }
        return t;
    }();
    return table;
}

// ASCII bytes widened into out; false (out then holds the line's length in
// characters, their values undefined) when a byte is not ASCII.
bool WidenAscii(QByteArrayView line, QString &out)
{
    const auto *src = reinterpret_cast<const unsigned char *>(line.data());
    const qsizetype n = line.size();
    out.resize(n);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    unsigned char seen = 0;
    for (qsizetype k = 0; k < n; ++k) {
        seen |= src[k];
        dst[k] = src[k];
    }
    return (seen & 0x80) == 0;
}

// Bytes at the end of a piece that begin a UTF-8 sequence the piece cuts short.
qsizetype CutUtf8Tail(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype k = 1; k <= 3 && k <= n; ++k) {
        const auto b = static_cast<unsigned char>(bytes[n - k]);
        if ((b & 0xC0) == 0x80)
            continue;
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > k ? k : 0;
    }
    return 0;
}

// Line breaks in bytes: every CR, and every LF that does not follow a CR
// (afterCR: the byte before the piece was a CR).
qsizetype CountBreaks(QByteArrayView bytes, bool afterCR)
{
    const char *const p = bytes.data();
    const char *const e = p + bytes.size();
    qsizetype breaks = 0;
    for (const char *q = p; q < e; ++q) {
        q = static_cast<const char *>(std::memchr(q, '\r', static_cast<size_t>(e - q)));
        if (!q)
            break;
        ++breaks;
    }
    for (const char *q = p; q < e; ++q) {
        q = static_cast<const char *>(std::memchr(q, '\n', static_cast<size_t>(e - q)));
        if (!q)
            break;
        if (!(q > p ? q[-1] == '\r' : afterCR))
            ++breaks;
    }
    return breaks;
}

} // namespace

EncodedLines::EncodedLines() = default;
EncodedLines::~EncodedLines() = default;
EncodedLines::EncodedLines(EncodedLines &&) noexcept = default;
EncodedLines &EncodedLines::operator=(EncodedLines &&) noexcept = default;

EncodedLines::EncodedLines(QByteArray bytes, qsizetype offset, Encoding encoding)
    : FEncoding(encoding), FIsList(false), FWindow(std::move(bytes))
{
    FStart = qBound(qsizetype(0), offset, FWindow.size());
    // A mark alone decodes to no text at all, so to no line.
    if (FEncoding == Encoding::Utf8 && QByteArrayView(FWindow).sliced(FStart) == kUtf8Mark)
        FStart = FWindow.size();
    FCount = FStart < FWindow.size()
                 ? CountBreaks(QByteArrayView(FWindow).sliced(FStart), false) +
                       (FWindow.back() != '\r' && FWindow.back() != '\n' ? 1 : 0)
                 : 0;
    Restart();
}

EncodedLines::EncodedLines(QStringList lines) : FList(std::move(lines)), FIsList(true), FCount(FList.size()) {}

std::optional<EncodedLines::FileFacts> EncodedLines::ScanFile(const QString &fileName, qsizetype chunk)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    chunk = qMax(chunk, qsizetype(4));
    FileFacts facts;
    QByteArray buffer;
    bool first = true;
    bool afterCR = false;
    qsizetype breaks = 0;
    qint64 body = 0;
    char last = 0;
    QByteArray head;
    bool valid = true;
    for (;;) {
        const qsizetype have = buffer.size();
        buffer.resize(have + chunk);
        const qint64 got = file.read(buffer.data() + have, chunk);
        if (got < 0)
            return std::nullopt;
        buffer.resize(have + got);
        const bool end = got == 0;
        facts.Size += got;
        if (first) {
            if (buffer.size() < 3 && !end)
                continue;
            facts.Marked = TextCodec::DetectByteOrderMark(buffer, &facts.MarkLength);
            if (facts.Marked == TextCodec::kCodePageUtf16LE || facts.Marked == TextCodec::kCodePageUtf16BE) {
                facts.Size = file.size();
                return facts;
            }
            buffer.remove(0, facts.MarkLength);
            first = false;
        }
        const qsizetype complete = end ? buffer.size() : buffer.size() - CutUtf8Tail(buffer);
        const QByteArrayView part(buffer.constData(), complete);
        if (valid)
            valid = TextCodec::IsValidUtf8(part);
        breaks += CountBreaks(part, afterCR);
        if (complete > 0) {
            last = part.back();
            afterCR = last == '\r';
            if (head.size() < 4)
                head += part.first(qMin(complete, 4 - head.size()));
        }
        body += complete;
        buffer.remove(0, complete);
        if (end)
            break;
    }
    facts.ValidUtf8 = valid;
    facts.Lines = body > 0 && last != '\r' && last != '\n' ? breaks + 1 : breaks;
    // A mark alone decodes to no text at all, so to no line.
    if (valid && head == kUtf8Mark)
        facts.Lines = 0;
    return facts;
}

std::optional<EncodedLines> EncodedLines::StreamFile(const QString &fileName, const FileFacts &facts,
                                                     Encoding encoding, qsizetype chunk)
{
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        return std::nullopt;
    EncodedLines lines;
    lines.FEncoding = encoding;
    lines.FIsList = false;
    lines.FCount = facts.Lines;
    lines.FStart = facts.MarkLength;
    lines.FFile = std::move(file);
    lines.FFileSize = facts.Size;
    lines.FChunk = qMax(chunk, qsizetype(4));
    lines.Restart();
    return lines;
}

void EncodedLines::Restart() const
{
    FNextIndex = 0;
    FNextPos = FStart;
    FLineFeed = -1;
    FNoLineFeedBefore = 0;
    if (FFile) {
        FWindow.clear();
        FWindowStart = FStart;
        FEnd = !FFile->seek(FStart);
        FReadFailed = FReadFailed || FEnd;
    }
}

bool EncodedLines::Refill(qint64 keepFrom) const
{
    if (!FFile || FEnd)
        return false;
    // The unfinished line moves to the front of the same buffer: the buffer is
    // allocated once, not once a piece.
    const auto drop = static_cast<qsizetype>(keepFrom - FWindowStart);
    const qsizetype have = FWindow.size() - drop;
    if (drop > 0 && have > 0)
        std::memmove(FWindow.data(), FWindow.constData() + drop, static_cast<size_t>(have));
    FWindow.resize(have);
    FWindowStart = keepFrom;
    // A line longer than a chunk doubles the read, so that it is moved a few
    // times only.
    const qsizetype want = qMax(FChunk, have);
    if (FWindow.capacity() < have + want)
        FWindow.reserve(2 * (have + want));
    FWindow.resize(have + want);
    const qint64 got = FFile->read(FWindow.data() + have, want);
    FWindow.resize(have + qMax(got, qint64(0)));
    if (got <= 0) {
        FEnd = true;
        FReadFailed = FReadFailed || got < 0;
        return false;
    }
    return true;
}

bool EncodedLines::NextLine(qint64 pos, qint64 &end, qint64 &next) const
{
    for (;;) {
        const char *const base = FWindow.constData();
        const qint64 windowEnd = FWindowStart + FWindow.size();
        auto at = [&](qint64 p) { return base + (p - FWindowStart); };
        if (FLineFeed < pos) {
            FLineFeed = -1;
            const qint64 from = qMax(pos, FNoLineFeedBefore);
            if (from < windowEnd) {
                const void *lf = std::memchr(at(from), '\n', static_cast<size_t>(windowEnd - from));
                if (lf)
                    FLineFeed = FWindowStart + (static_cast<const char *>(lf) - base);
            }
            if (FLineFeed < 0)
                FNoLineFeedBefore = windowEnd;
        }
        const bool haveLineFeed = FLineFeed >= pos;
        const qint64 limit = haveLineFeed ? FLineFeed : windowEnd;
        const void *cr = pos < limit ? std::memchr(at(pos), '\r', static_cast<size_t>(limit - pos)) : nullptr;
        if (cr) {
            const qint64 c = FWindowStart + (static_cast<const char *>(cr) - base);
            if (haveLineFeed && c + 1 == FLineFeed) {
                end = c;
                next = FLineFeed + 1;
                return true;
            }
            // A CR that ends the bytes read so far may be the first half of a CR LF.
            if (c + 1 < windowEnd || FEnd) {
                end = c;
                next = c + 1;
                return true;
            }
        } else if (haveLineFeed) {
            end = FLineFeed;
            next = FLineFeed + 1;
            return true;
        } else if (FEnd) {
            if (pos >= windowEnd)
                return false;
            end = windowEnd;
            next = windowEnd;
            return true;
        }
        Refill(pos);
    }
}

void EncodedLines::Decode(QByteArrayView line, qsizetype index, QString &out) const
{
    if (WidenAscii(line, out))
        return;
    if (FEncoding == Encoding::Western) {
        const std::array<char16_t, 256> &table = WesternTable();
        char16_t *dst = reinterpret_cast<char16_t *>(out.data());
        for (qsizetype k = 0; k < line.size(); ++k)
            dst[k] = table[static_cast<unsigned char>(line[k])];
        return;
    }
    out = QString::fromUtf8(line);
    // The decoder drops a mark at the start of what it is given. At the start of
    // the text that is what decoding the whole text does too; at the start of a
    // later line the mark is a character.
    if (index > 0 && line.startsWith(kUtf8Mark))
        out.prepend(QChar(0xFEFF));
}

QStringView EncodedLines::at(qsizetype i) const
{
    if (FIsList)
        return FList.at(i);
    if (i < 0 || i >= FCount)
        return QStringView();
    Slot &slot = FSlots[i & 1];
    if (slot.Index == i)
        return slot.Text;
    // Back further than the two lines kept: walk again from the start.
    if (i < FNextIndex)
        Restart();
    for (;;) {
        qint64 end = 0;
        qint64 next = 0;
        if (!NextLine(FNextPos, end, next)) {
            // The file is shorter than when it was scanned.
            FReadFailed = true;
            slot.Index = -1;
            return QStringView();
        }
        const qsizetype index = FNextIndex++;
        const qint64 start = FNextPos;
        FNextPos = next;
        if (index == i) {
            Decode(QByteArrayView(FWindow.constData() + (start - FWindowStart), end - start), index, slot.Text);
            slot.Index = index;
            // Lines added to the file since it was scanned would go unread.
            if (FFile && index + 1 == FCount && FFile->size() != FFileSize)
                FReadFailed = true;
            return slot.Text;
        }
    }
}

QStringList EncodedLines::ToList() const
{
    if (FIsList)
        return FList;
    QStringList lines;
    lines.reserve(FCount);
    for (qsizetype i = 0; i < FCount; ++i)
        lines.append(at(i).toString());
    return lines;
}
