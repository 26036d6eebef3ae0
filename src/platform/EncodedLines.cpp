#include "platform/EncodedLines.h"

#include "platform/CodePageGuess.h"
#include "platform/TextCodec.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");

using ByteTable = std::array<char16_t, 256>;

// A single-byte code page byte by byte, as the code page converter reads each byte.
ByteTable MakeByteTable(int codePage)
{
    ByteTable t{};
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString s = TextCodec::DecodeCodePage(QByteArrayView(&byte, 1), codePage);
        t[static_cast<size_t>(b)] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
    }
    return t;
}

const ByteTable &TableOf(int codePage)
{
    static const ByteTable western = MakeByteTable(TextCodec::kCodePageWestern);
    if (codePage == TextCodec::kCodePageCentralEuropean) {
        static const ByteTable central = MakeByteTable(codePage);
        return central;
    }
    if (codePage == TextCodec::kCodePageCyrillic) {
        static const ByteTable cyrillic = MakeByteTable(codePage);
        return cyrillic;
    }
    return western;
}

bool IsSingleByte(int codePage)
{
    return codePage == TextCodec::kCodePageCentralEuropean || codePage == TextCodec::kCodePageCyrillic;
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
// (afterCR: the byte before the piece was a CR). One pass that the compiler turns
// into vector instructions: a search per line costs a call per line, and made
// most of the time of the first pass.
qsizetype CountBreaks(QByteArrayView bytes, bool afterCR)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    if (n == 0)
        return 0;
    qsizetype breaks = (p[0] == '\r' || (p[0] == '\n' && !afterCR)) ? 1 : 0;
    // Counted in blocks that a byte can count.
    for (qsizetype k = 1; k < n;) {
        const qsizetype stop = qMin(n, k + 255);
        unsigned char block = 0;
        for (; k < stop; ++k)
            block += (p[k] == '\r') | ((p[k] == '\n') & (p[k - 1] != '\r'));
        breaks += block;
    }
    return breaks;
}

// The first byte of 0x80 or more at or after from; bytes.size() when there is none.
qsizetype FindHighByte(QByteArrayView bytes, qsizetype from)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype k = from;
    // Most text is ASCII: eight bytes at a time.
    for (; n - k >= 8; k += 8) {
        quint64 word;
        std::memcpy(&word, p + k, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    for (; k < n; ++k) {
        if (p[k] & 0x80)
            return k;
    }
    return n;
}

// The first CR or LF at or after pos; bytes.size() when there is none. Asked for
// from the high bytes that start a line's check, whose lines are walked once.
qsizetype LineEnd(QByteArrayView bytes, qsizetype pos)
{
    const char *const p = bytes.data();
    const qsizetype n = bytes.size();
    while (pos < n && p[pos] != '\n' && p[pos] != '\r')
        ++pos;
    return pos;
}

// Whether a text's first bytes look like text. Text files of our formats hold a
// control character only by accident (a SUB that ended old DOS files, an ESC in a
// memo), and no NUL; images, archives and spreadsheets hold NULs within their
// first bytes, and control bytes make about a ninth of compressed data. A tenth
// leaves room for the accidents in a short text, and compressed data without a
// NUL still goes over it. Only the start is looked at: that is where a binary
// format shows itself, and a text that a failed copy padded with NULs at its end
// is still text.
class TextSniff
{
public:
    void Take(char16_t c)
    {
        if (c == 0)
            FNul = true;
        else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\f' && c != u'\r') || c == 0x7F)
            ++FControls;
        ++FTaken;
    }
    // Bytes of a single-byte text, up to the sniffed length.
    void TakeBytes(QByteArrayView bytes)
    {
        const qsizetype n = qMin(bytes.size(), EncodedLines::kSniffLength - FTaken);
        for (qsizetype k = 0; k < n; ++k)
            Take(static_cast<unsigned char>(bytes[k]));
    }
    // UTF-16 bytes (after their mark), up to the sniffed length.
    void TakeUtf16(QByteArrayView bytes, bool bigEndian)
    {
        const qsizetype n = qMin(bytes.size() / 2, EncodedLines::kSniffLength - FTaken);
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
        for (qsizetype k = 0; k < n; ++k) {
            const unsigned hi = p[2 * k + (bigEndian ? 0 : 1)];
            const unsigned lo = p[2 * k + (bigEndian ? 1 : 0)];
            Take(static_cast<char16_t>(hi << 8 | lo));
        }
    }
    bool LooksBinary() const { return FNul || FControls * 10 > FTaken; }

private:
    qsizetype FTaken = 0;
    qsizetype FControls = 0;
    bool FNul = false;
};

// One pass over the bytes of a text after its mark, fed in pieces that end
// between UTF-8 sequences (a sequence that a piece cuts short starts the next
// piece): lines, their UTF-8 validity, and the sniff.
class ByteScan
{
public:
    void Feed(QByteArrayView part)
    {
        FSniff.TakeBytes(part);
        ScanNonAscii(part);
        FBreaks += CountBreaks(part, FAfterCR);
        if (!part.isEmpty()) {
            FLast = part.back();
            FAfterCR = FLast == '\r';
            if (FHead.size() < 4)
                FHead += part.first(qMin(part.size(), 4 - FHead.size()));
        }
        FBody += part.size();
    }

    // The facts of all the pieces. Lines counts every line break, also where the
    // bytes are a UTF-8 mark alone.
    void Finish(EncodedLines::FileFacts &facts) const
    {
        facts.ValidUtf8 = FInvalidLines == 0;
        facts.Lines = FBody > 0 && FLast != '\r' && FLast != '\n' ? FBreaks + 1 : FBreaks;
        facts.NonAsciiLines = FNonAsciiLines;
        facts.InvalidUtf8Lines = FInvalidLines;
        facts.FirstInvalidUtf8Line = FFirstInvalidLine;
        facts.LooksBinary = FSniff.LooksBinary();
    }

    // The bytes were a UTF-8 mark and nothing else.
    bool MarkOnly() const { return FHead == kUtf8Mark; }

private:
    // Each line with a byte of 0x80 or more is checked once from that byte to its
    // end: a line of ASCII costs no more than finding that it has no high byte.
    // A valid UTF-8 sequence holds no CR or LF, so a line is valid UTF-8 when its
    // part in each piece is.
    void ScanNonAscii(QByteArrayView part)
    {
        if (part.isEmpty())
            return;
        qsizetype pos = 0;
        if (FOpenLine) {
            // The line the last piece ended in goes on up to the first break.
            pos = LineEnd(part, 0);
            if (!FOpenLineInvalid && !TextCodec::IsValidUtf8(part.first(pos))) {
                FOpenLineInvalid = true;
                Invalid(part, 0);
            }
            FOpenLine = pos == part.size();
        }
        while ((pos = FindHighByte(part, pos)) < part.size()) {
            const qsizetype end = LineEnd(part, pos);
            ++FNonAsciiLines;
            const bool valid = TextCodec::IsValidUtf8(part.sliced(pos, end - pos));
            if (!valid)
                Invalid(part, pos);
            FOpenLine = end == part.size();
            FOpenLineInvalid = !valid;
            pos = end;
        }
    }

    // The line at pos of the piece is not valid UTF-8.
    void Invalid(QByteArrayView part, qsizetype pos)
    {
        ++FInvalidLines;
        if (FFirstInvalidLine == 0)
            FFirstInvalidLine = FBreaks + CountBreaks(part.first(pos), FAfterCR) + 1;
    }

    TextSniff FSniff;
    qsizetype FBreaks = 0;
    bool FAfterCR = false;
    char FLast = 0;
    qint64 FBody = 0;
    QByteArray FHead;
    qsizetype FNonAsciiLines = 0;
    qsizetype FInvalidLines = 0;
    qsizetype FFirstInvalidLine = 0;
    // The last piece ended inside a line with a high byte, and whether that line
    // was valid UTF-8 so far.
    bool FOpenLine = false;
    bool FOpenLineInvalid = false;
};

bool IsUtf16(int codePage)
{
    return codePage == TextCodec::kCodePageUtf16LE || codePage == TextCodec::kCodePageUtf16BE;
}

// The facts of a UTF-16 text from its start (body: the bytes after the mark):
// the whole is decoded at once later.
void SniffUtf16(QByteArrayView body, int codePage, EncodedLines::FileFacts &facts)
{
    TextSniff sniff;
    sniff.TakeUtf16(body, codePage == TextCodec::kCodePageUtf16BE);
    facts.LooksBinary = sniff.LooksBinary();
}

// The facts of a scanned text after its mark; sample: its first bytes (up to
// kSniffLength), from which the code page of a text without a mark that would be
// read as Windows-1252 is guessed. Only such a text is looked at again: UTF-8 and
// ASCII are read as they always were.
void FinishScan(const ByteScan &scan, QByteArrayView sample, EncodedLines::FileFacts &facts)
{
    scan.Finish(facts);
    // A mark alone decodes to no text at all, so to no line.
    if (scan.MarkOnly()) {
        facts.Lines = 0;
        facts.NonAsciiLines = 0;
    }
    if (facts.Marked == 0 && EncodedLines::EncodingFor(facts) == EncodedLines::Encoding::Western) {
        const int guessed = CodePageGuess::SingleByte(sample);
        if (IsSingleByte(guessed))
            facts.Guessed = guessed;
    }
}

// A text without a mark that is UTF-16: its facts, from its first bytes.
bool GuessUtf16(QByteArrayView head, EncodedLines::FileFacts &facts)
{
    const int guessed = CodePageGuess::Utf16WithoutMark(head.first(qMin(head.size(), EncodedLines::kSniffLength)));
    if (guessed == 0)
        return false;
    facts.Guessed = guessed;
    SniffUtf16(head, guessed, facts);
    return true;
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
    if (FEncoding != Encoding::Western && QByteArrayView(FWindow).sliced(FStart) == kUtf8Mark)
        FStart = FWindow.size();
    ByteScan scan;
    scan.Feed(QByteArrayView(FWindow).sliced(FStart));
    FileFacts facts;
    scan.Finish(facts);
    FCount = facts.Lines;
    TakeFacts(facts);
    Restart();
}

EncodedLines::EncodedLines(QStringList lines) : FList(std::move(lines)), FIsList(true), FCount(FList.size())
{
}

EncodedLines::EncodedLines(QStringList lines, const FileFacts &facts) : EncodedLines(std::move(lines))
{
    FLooksBinary = facts.LooksBinary;
    // Lines come as a list from UTF-16 only: a single-byte code page is read
    // from the bytes.
    FGuessed = IsUtf16(facts.Guessed) ? facts.Guessed : 0;
}

void EncodedLines::TakeFacts(const FileFacts &facts)
{
    FLooksBinary = facts.LooksBinary;
    if (FEncoding == Encoding::Guessed)
        FGuessed = facts.Guessed;
    if (FEncoding == Encoding::Utf8OrWestern) {
        FWesternLines = facts.InvalidUtf8Lines;
        FFirstWesternLine = facts.FirstInvalidUtf8Line;
    }
}

std::optional<EncodedLines::FileFacts> EncodedLines::ScanFile(const QString &fileName, qsizetype chunk)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    chunk = qMax(chunk, qsizetype(4));
    FileFacts facts;
    ByteScan scan;
    QByteArray buffer;
    QByteArray sample;
    bool first = true;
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
            if (IsUtf16(facts.Marked)) {
                const qsizetype want = facts.MarkLength + 2 * kSniffLength;
                if (!end && buffer.size() < want) {
                    const qsizetype before = buffer.size();
                    buffer.resize(want);
                    const qint64 more = file.read(buffer.data() + before, want - before);
                    buffer.resize(before + qMax(more, qint64(0)));
                }
                SniffUtf16(QByteArrayView(buffer).sliced(facts.MarkLength), facts.Marked, facts);
                facts.Size = file.size();
                return facts;
            }
            if (facts.Marked == 0) {
                // Enough of the start to tell UTF-16 without a mark.
                if (!end && buffer.size() < kSniffLength) {
                    const qsizetype before = buffer.size();
                    buffer.resize(kSniffLength);
                    const qint64 more = file.read(buffer.data() + before, kSniffLength - before);
                    buffer.resize(before + qMax(more, qint64(0)));
                    facts.Size += qMax(more, qint64(0));
                }
                if (GuessUtf16(buffer, facts)) {
                    facts.Size = file.size();
                    return facts;
                }
            }
            buffer.remove(0, facts.MarkLength);
            first = false;
        }
        const qsizetype complete = end ? buffer.size() : buffer.size() - CutUtf8Tail(buffer);
        if (sample.size() < kSniffLength)
            sample += QByteArrayView(buffer.constData(), qMin(complete, kSniffLength - sample.size()));
        scan.Feed(QByteArrayView(buffer.constData(), complete));
        buffer.remove(0, complete);
        if (end)
            break;
    }
    FinishScan(scan, sample, facts);
    return facts;
}

EncodedLines::FileFacts EncodedLines::ScanBytes(QByteArrayView bytes)
{
    FileFacts facts;
    facts.Size = bytes.size();
    facts.Marked = TextCodec::DetectByteOrderMark(bytes, &facts.MarkLength);
    const QByteArrayView body = bytes.sliced(facts.MarkLength);
    if (IsUtf16(facts.Marked)) {
        SniffUtf16(body, facts.Marked, facts);
        return facts;
    }
    if (facts.Marked == 0 && GuessUtf16(body, facts))
        return facts;
    ByteScan scan;
    scan.Feed(body);
    FinishScan(scan, body.first(qMin(body.size(), kSniffLength)), facts);
    return facts;
}

EncodedLines::Encoding EncodedLines::EncodingFor(const FileFacts &facts)
{
    if (facts.ValidUtf8)
        return Encoding::Utf8;
    // The mark says the file is UTF-8: a line that is not is the exception.
    if (facts.Marked == TextCodec::kCodePageUtf8)
        return Encoding::Utf8OrWestern;
    // Windows-1252 text is valid UTF-8 only by accident: each accented letter
    // would have to be an upper-case one (0xC2 to 0xDF) followed by a symbol of
    // 0x80 to 0xBF (a dash, quote, NBSP, degree sign), or a lower-case one followed
    // by two or three of them. So in a Windows-1252 file nearly every line with
    // non-ASCII bytes is invalid UTF-8, and in a UTF-8 file nearly none is. A wrong
    // choice spoils the same lines either way, those with non-ASCII bytes that are
    // valid UTF-8; so rather than 99 in 100, nine in ten valid is asked for: a small
    // UTF-8 file with a dozen accented lines then keeps them through one stray
    // line, and it is still far above what Windows-1252 text reaches. A file
    // without one valid multi-byte sequence has no valid line with non-ASCII bytes
    // and stays Windows-1252.
    if (facts.InvalidUtf8Lines * kNonAsciiLinesPerWesternLine <= facts.NonAsciiLines)
        return Encoding::Utf8OrWestern;
    return IsSingleByte(facts.Guessed) ? Encoding::Guessed : Encoding::Western;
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
    lines.TakeFacts(facts);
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
    if (FEncoding == Encoding::Western || FEncoding == Encoding::Guessed ||
        (FEncoding == Encoding::Utf8OrWestern && !TextCodec::IsValidUtf8(line))) {
        const ByteTable &table =
            TableOf(FEncoding == Encoding::Guessed ? FGuessed : TextCodec::kCodePageWestern);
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
            Decode(QByteArrayView(FWindow.constData() + (start - FWindowStart), end - start), index,
                   slot.Text);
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
