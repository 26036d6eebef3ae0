#include "platform/EncodedLines.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

struct Case
{
    const char *name;
    QByteArray bytes;
};

// Line ends of every kind, at every place a piece of the file may end.
const Case kCases[] = {
    {"empty", ""},
    {"one line", "abc"},
    {"crlf", "a\r\nb\r\n"},
    {"lf", "a\nb\n\nc"},
    {"lone cr", "a\rb\r\rc\r"},
    {"mixed", "a\n\rb\r\n\r\nc\rd"},
    {"break only", "\n"},
    {"cr then lf apart", "abc\r\ndef\r\nghi"},
    {"utf-8", "D01/02/2021\r\nPCaf\xC3\xA9 M\xC3\xBCller\r\n^\r\n\xE2\x82\xAC 5\n\xF0\x9F\x98\x80!"},
    {"mark inside", "a\n\n\xEF\xBB\xBF"
                    "D0\n1"},
    {"western", "PCaf\xE9\nMend\x80\x81\r\n\xFF"},
    {"long line", QByteArray(5000, 'x') + "\r\n" + QByteArray(70, '\xE9') + "\n" + QByteArray(3, 'y')},
};

// What decoding the whole text and splitting it gives.
QStringList Expected(const QByteArray &bytes, EncodedLines::Encoding encoding)
{
    if (encoding == EncodedLines::Encoding::Utf8)
        return TextCodec::SplitLines(QString::fromUtf8(bytes));
    return TextCodec::SplitLines(TextCodec::DecodeCodePage(bytes, TextCodec::kCodePageWestern));
}

EncodedLines::Encoding EncodingOf(const QByteArray &bytes)
{
    return TextCodec::IsValidUtf8(bytes) ? EncodedLines::Encoding::Utf8 : EncodedLines::Encoding::Western;
}

// The bytes of a literal that may hold NULs, without its terminating NUL.
template <size_t N> QByteArray Raw(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

QString WriteFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

TEST(EncodedLinesTest, InMemoryAndStreamedGiveTheWholeTextsLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : kCases) {
        const EncodedLines::Encoding encoding = EncodingOf(c.bytes);
        const QStringList expected = Expected(c.bytes, encoding);
        EXPECT_EQ(EncodedLines(c.bytes, 0, encoding).ToList(), expected) << c.name;

        const QString path = WriteFile(dir, c.bytes);
        // Pieces small enough to cut lines, CR LF pairs and UTF-8 sequences.
        for (const qsizetype chunk : {qsizetype(4), qsizetype(5), qsizetype(7), EncodedLines::kChunk}) {
            const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(path, chunk);
            ASSERT_TRUE(facts.has_value()) << c.name;
            EXPECT_EQ(facts->Lines, expected.size()) << c.name << " chunk " << chunk;
            EXPECT_EQ(facts->ValidUtf8, encoding == EncodedLines::Encoding::Utf8)
                << c.name << " chunk " << chunk;
            EXPECT_EQ(facts->Size, c.bytes.size());
            const std::optional<EncodedLines> lines = EncodedLines::StreamFile(path, *facts, encoding, chunk);
            ASSERT_TRUE(lines.has_value());
            EXPECT_EQ(lines->ToList(), expected) << c.name << " chunk " << chunk;
            EXPECT_FALSE(lines->ReadFailed());
        }
    }
}

// Chunks from 4 to 9 bytes end a piece at every place of a sequence of up to four
// bytes, of a CR LF pair and of a short line.
const qsizetype kSmallChunks[] = {4, 5, 6, 7, 8, 9, EncodedLines::kChunk};

// Lines with non-ASCII bytes and those of them that are not valid UTF-8, counted
// across pieces of any size: a sequence cut between two pieces is no error, a
// line cut between two pieces counts once.
TEST(EncodedLinesTest, ScanCountsLinesThatAreNotUtf8WhereverPiecesEnd)
{
    struct Scan
    {
        const char *name;
        QByteArray bytes;
        qsizetype nonAscii;
        qsizetype invalid;
        qsizetype first;
    } scans[] = {
        {"ascii", "D01/02\r\nPShop\r\n^\r\n", 0, 0, 0},
        {"sequences of 2, 3 and 4 bytes",
         "P\xC3\xA9\r\nM\xE2\x82\xAC\n\xF0\x9F\x98\x80\xF0\x9F\x98\x80\rx\xC3\xA9y", 4, 0, 0},
        {"two sequences on one line", "PCaf\xC3\xA9 M\xC3\xBCller and a long tail after them\n", 1, 0, 0},
        {"stray byte", "PCaf\xC3\xA9\r\nMa\r\nMb \xFF\r\nPCaf\xC3\xA9", 3, 1, 3},
        {"lead byte before ASCII", "abc\nd\xE9 and more\n\xE9", 2, 2, 2},
        {"valid start, invalid end of a long line",
         "x\n\xC3\xA9 ........................ \xE9 ........ \xC3\xA9\n\xC3\xA9", 2, 1, 2},
        {"sequence cut by the end of the file", "ok\r\n\xE2\x82", 1, 1, 2},
        {"continuation byte alone", "\x80\r\n\r\n\xC3\xA9", 2, 1, 1},
        {"after blank lines and lone CRs", "\r\r\n\n\ra\xE9", 1, 1, 5},
        {"overlong and surrogate", "\xC0\xAF\n\xED\xA0\x80\n\xF4\x90\x80\x80", 3, 3, 1},
        {"windows-1252", "PCaf\xE9\nMM\xFCller\n\xC9t\xE9", 3, 3, 1},
    };
    QTemporaryDir dir;
    for (const Scan &c : scans) {
        const QString path = WriteFile(dir, c.bytes);
        for (const qsizetype chunk : kSmallChunks) {
            const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(path, chunk);
            ASSERT_TRUE(facts.has_value());
            EXPECT_EQ(facts->NonAsciiLines, c.nonAscii) << c.name << " chunk " << chunk;
            EXPECT_EQ(facts->InvalidUtf8Lines, c.invalid) << c.name << " chunk " << chunk;
            EXPECT_EQ(facts->FirstInvalidUtf8Line, c.first) << c.name << " chunk " << chunk;
            EXPECT_EQ(facts->ValidUtf8, c.invalid == 0) << c.name << " chunk " << chunk;
        }
        const EncodedLines::FileFacts inMemory = EncodedLines::ScanBytes(c.bytes);
        EXPECT_EQ(inMemory.NonAsciiLines, c.nonAscii) << c.name;
        EXPECT_EQ(inMemory.InvalidUtf8Lines, c.invalid) << c.name;
        EXPECT_EQ(inMemory.FirstInvalidUtf8Line, c.first) << c.name;
    }
}

// The default piece of 1 MiB, cut inside a three-byte sequence and inside a line
// that turns invalid in the next piece.
TEST(EncodedLinesTest, ScanCarriesSequencesAndLinesOverAMebibyte)
{
    QByteArray bytes(EncodedLines::kChunk - 1, 'x');
    bytes += "\xE2\x82\xAC\n"; // the euro sign starts one byte before the piece's end
    bytes += QByteArray(EncodedLines::kChunk - 8, 'y') + "\xC3\xA9 abcdef \xFF\n";
    QTemporaryDir dir;
    const QString path = WriteFile(dir, bytes);
    const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->Lines, 2);
    EXPECT_EQ(facts->NonAsciiLines, 2);
    EXPECT_EQ(facts->InvalidUtf8Lines, 1);
    EXPECT_EQ(facts->FirstInvalidUtf8Line, 2);
}

// Utf8OrWestern decodes each line on its own, from memory and from a file read in
// pieces of any size, and tells which lines were read as Windows-1252.
TEST(EncodedLinesTest, Utf8OrWesternReadsEachLineInItsOwnEncoding)
{
    const QByteArray bytes = "PCaf\xC3\xA9\r\nMM\xFCller \xE9t\xE9\r\n\r\nLBar\n\xE2\x82\xAC 5\rEnd\xFF";
    const QStringList expected{u"PCafé"_qs, u"MMüller été"_qs, QString(), u"LBar"_qs, u"€ 5"_qs, u"Endÿ"_qs};
    const EncodedLines inMemory(bytes, 0, EncodedLines::Encoding::Utf8OrWestern);
    EXPECT_EQ(inMemory.ToList(), expected);
    EXPECT_EQ(inMemory.WesternLines(), 2);
    EXPECT_EQ(inMemory.FirstWesternLine(), 2);

    QTemporaryDir dir;
    const QString path = WriteFile(dir, bytes);
    for (const qsizetype chunk : kSmallChunks) {
        const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(path, chunk);
        ASSERT_TRUE(facts.has_value());
        const std::optional<EncodedLines> lines =
            EncodedLines::StreamFile(path, *facts, EncodedLines::Encoding::Utf8OrWestern, chunk);
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(lines->ToList(), expected) << "chunk " << chunk;
        EXPECT_EQ(lines->WesternLines(), 2);
        EXPECT_EQ(lines->FirstWesternLine(), 2);
        // The same facts read in one encoding: no line was read as Windows-1252
        // within UTF-8.
        const std::optional<EncodedLines> western =
            EncodedLines::StreamFile(path, *facts, EncodedLines::Encoding::Western, chunk);
        EXPECT_EQ(western->at(0), u"PCafÃ©"_qs);
        EXPECT_EQ(western->WesternLines(), 0);
        EXPECT_EQ(western->FirstWesternLine(), 0);
    }
}

// Nine in ten lines with non-ASCII bytes valid keeps a file without a mark UTF-8;
// a UTF-8 mark keeps it whatever the share.
TEST(EncodedLinesTest, EncodingFollowsTheShareOfLinesThatAreNotUtf8)
{
    auto facts = [](qsizetype nonAscii, qsizetype invalid, int marked = 0) {
        EncodedLines::FileFacts f;
        f.Marked = marked;
        f.NonAsciiLines = nonAscii;
        f.InvalidUtf8Lines = invalid;
        f.ValidUtf8 = invalid == 0;
        return f;
    };
    using E = EncodedLines::Encoding;
    EXPECT_EQ(EncodedLines::EncodingFor(facts(0, 0)), E::Utf8);
    EXPECT_EQ(EncodedLines::EncodingFor(facts(500, 0)), E::Utf8);
    EXPECT_EQ(EncodedLines::EncodingFor(facts(10, 1)), E::Utf8OrWestern);
    EXPECT_EQ(EncodedLines::EncodingFor(facts(9, 1)), E::Western);
    EXPECT_EQ(EncodedLines::EncodingFor(facts(200000, 20000)), E::Utf8OrWestern);
    EXPECT_EQ(EncodedLines::EncodingFor(facts(200000, 20001)), E::Western);
    // Nothing valid beyond ASCII: Windows-1252, however few high bytes.
    EXPECT_EQ(EncodedLines::EncodingFor(facts(1, 1)), E::Western);
    EXPECT_EQ(EncodedLines::EncodingFor(facts(2, 1, TextCodec::kCodePageUtf8)), E::Utf8OrWestern);
}

// A NUL or many control characters at the start: an image, an archive, a
// spreadsheet. Text with tabs, form feeds and odd line ends is text, and so is
// UTF-16, whose ASCII characters are half NUL bytes.
TEST(EncodedLinesTest, BinaryLookingFilesAreToldFromText)
{
    struct Sniff
    {
        const char *name;
        QByteArray bytes;
        bool binary;
    } sniffs[] = {
        {"qif with tabs", "!Type:Bank\r\nD01/02/2021\r\nPShop\t12\f\r\n^\r\n", false},
        {"empty", "", false},
        {"windows-1252", "PCaf\xE9\x80\x81\x9D\n", false},
        {"nul", Raw("PShop\0\r\n"), true},
        {"png", Raw("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10"), true},
        {"zip", Raw("PK\x03\x04\x14\0\0\0\x08\0") + "mimetype", true},
        {"controls, no nul", "\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F" + QByteArray(40, 'a'), true},
        {"a tenth controls", "\x1A" + QByteArray(9, 'a'), false},
        {"more than a tenth", "\x1A\x1B" + QByteArray(17, 'a'), true},
        {"utf-16",
         Raw("\xFF\xFE"
             "P\0C\0a\0f\0\xE9\0\r\0\n\0"),
         false},
        {"utf-16 be", Raw("\xFE\xFF\0P\0\t\0x"), false},
        {"utf-16 with a nul character", Raw("\xFF\xFEP\0\0\0x\0"), true},
        {"utf-8 mark then nul", Raw("\xEF\xBB\xBFP\0"), true},
        // Without a mark, UTF-16 is told by where its zero bytes are; it must
        // still look like text once read as UTF-16.
        {"utf-16 without a mark", Raw("D\0" "0\0" "1\0" "/\0" "0\0" "2\0" "\r\0" "\n\0"), false},
        {"utf-16 be without a mark", Raw("\0P\0C\0a\0f\0\xE9\0\r\0\n"), false},
        {"16-bit numbers", Raw("\x01\0\x02\0\x03\0\x04\0\x05\0\x06\0"), true},
        // Only the start is looked at: a text that a failed copy padded with NULs
        // is text.
        {"nul past the start", QByteArray(EncodedLines::kSniffLength, 'a') + QByteArray(16, '\0'), false},
    };
    QTemporaryDir dir;
    for (const Sniff &c : sniffs) {
        EXPECT_EQ(EncodedLines::ScanBytes(c.bytes).LooksBinary, c.binary) << c.name;
        const QString path = WriteFile(dir, c.bytes);
        for (const qsizetype chunk : {qsizetype(4), qsizetype(7), EncodedLines::kChunk}) {
            const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(path, chunk);
            ASSERT_TRUE(facts.has_value());
            EXPECT_EQ(facts->LooksBinary, c.binary) << c.name << " chunk " << chunk;
        }
    }
    const QByteArray nul = Raw("a\0b");
    EXPECT_TRUE(EncodedLines(nul, 0, EncodedLines::Encoding::Utf8).LooksBinary());
    EXPECT_FALSE(EncodedLines(QByteArray("a\tb"), 0, EncodedLines::Encoding::Utf8).LooksBinary());
    EXPECT_TRUE(EncodedLines(QStringList{u"a"_qs}, EncodedLines::ScanBytes(nul)).LooksBinary());
    EXPECT_FALSE(EncodedLines(QStringList{u"a"_qs}).LooksBinary());
}

TEST(EncodedLinesTest, MarksAreSkippedAndAMarkAloneIsNoLine)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "\xEF\xBB\xBF"
                                        "a\r\nb");
    const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->Marked, TextCodec::kCodePageUtf8);
    EXPECT_EQ(facts->MarkLength, 3);
    const std::optional<EncodedLines> lines =
        EncodedLines::StreamFile(path, *facts, EncodedLines::Encoding::Utf8);
    EXPECT_EQ(lines->ToList(), (QStringList{u"a"_qs, u"b"_qs}));

    const std::optional<EncodedLines::FileFacts> twoMarks =
        EncodedLines::ScanFile(WriteFile(dir, "\xEF\xBB\xBF\xEF\xBB\xBF"));
    EXPECT_EQ(twoMarks->Lines, 0);
    EXPECT_TRUE(
        EncodedLines(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"), 3, EncodedLines::Encoding::Utf8).isEmpty());

    const std::optional<EncodedLines::FileFacts> utf16 =
        EncodedLines::ScanFile(WriteFile(dir, "\xFF\xFEP\0"));
    EXPECT_EQ(utf16->Marked, TextCodec::kCodePageUtf16LE);
    EXPECT_FALSE(EncodedLines::ScanFile(dir.filePath(QStringLiteral("missing.txt"))).has_value());
}

// Readers look one line ahead while they hold the current one, and a reader may
// start over; any order of access gives the same lines.
TEST(EncodedLinesTest, ViewsSurviveOneLookAheadAndAnyOrderReads)
{
    QByteArray bytes;
    for (int i = 0; i < 500; ++i)
        bytes += "line " + QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    QTemporaryDir dir;
    const QString path = WriteFile(dir, bytes);
    const auto facts = EncodedLines::ScanFile(path, 64);
    const std::optional<EncodedLines> lines =
        EncodedLines::StreamFile(path, *facts, EncodedLines::Encoding::Utf8, 64);
    ASSERT_EQ(lines->size(), 500);
    for (qsizetype i = 0; i + 1 < lines->size(); ++i) {
        const QStringView current = lines->at(i);
        const QStringView next = lines->at(i + 1);
        ASSERT_EQ(current, QStringLiteral("line %1").arg(i)) << i;
        ASSERT_EQ(next, QStringLiteral("line %1").arg(i + 1)) << i;
    }
    std::mt19937 random(7);
    for (int k = 0; k < 200; ++k) {
        const qsizetype i = static_cast<qsizetype>(random() % 500);
        ASSERT_EQ(lines->at(i), QStringLiteral("line %1").arg(i)) << i;
    }
    EXPECT_TRUE(lines->at(500).isNull());
}

TEST(EncodedLinesTest, AFileThatShrankReadsAsFarAsItGoesAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "a\nb\nc\nd\n");
    const auto facts = EncodedLines::ScanFile(path);
    const std::optional<EncodedLines> lines =
        EncodedLines::StreamFile(path, *facts, EncodedLines::Encoding::Utf8);
    WriteFile(dir, "a\nb");
    EXPECT_EQ(lines->ToList(), (QStringList{u"a"_qs, u"b"_qs, QString(), QString()}));
    EXPECT_TRUE(lines->ReadFailed());

    // Grown: the lines counted are read, and it says that the file changed.
    const QString grown = WriteFile(dir, "a\nb\n");
    const auto grownFacts = EncodedLines::ScanFile(grown);
    const std::optional<EncodedLines> before =
        EncodedLines::StreamFile(grown, *grownFacts, EncodedLines::Encoding::Utf8);
    WriteFile(dir, "a\nb\nc\n");
    EXPECT_EQ(before->ToList(), (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_TRUE(before->ReadFailed());
}

} // namespace

// The code page a text without a mark is guessed to be in is the same however
// the file is read in pieces, and a single-byte one is decoded line by line.
TEST(EncodedLinesTest, GuessedCodePageDoesNotDependOnThePieces)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int guessed;
        EncodedLines::Encoding encoding;
    } cases[] = {
        // "Zakupy Łódź" / "Płatność kartą" in Windows-1250.
        {"windows-1250", "Zakupy \xA3\xF3" "d\x9F\r\nP\xB3" "atno\x9C\xE6 kart\xB9\r\n", TextCodec::kCodePageCentralEuropean,
         EncodedLines::Encoding::Guessed},
        // "Оплата магазин" in Windows-1251.
        {"windows-1251", "\xCE\xEF\xEB\xE0\xF2\xE0 \xEC\xE0\xE3\xE0\xE7\xE8\xED\n", TextCodec::kCodePageCyrillic,
         EncodedLines::Encoding::Guessed},
        // "Café Crème" in Windows-1252.
        {"windows-1252", "Caf\xE9 Cr\xE8me\n", 0, EncodedLines::Encoding::Western},
        {"utf-8", "Caf\xC3\xA9\n", 0, EncodedLines::Encoding::Utf8},
        {"utf-16 le", Raw("C\0a\0f\0\xE9\0\n\0"), TextCodec::kCodePageUtf16LE, EncodedLines::Encoding::Western},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        EXPECT_EQ(EncodedLines::ScanBytes(c.bytes).Guessed, c.guessed) << c.name;
        const QString path = WriteFile(dir, c.bytes);
        for (const qsizetype chunk : {qsizetype(4), qsizetype(7), EncodedLines::kChunk}) {
            const std::optional<EncodedLines::FileFacts> facts = EncodedLines::ScanFile(path, chunk);
            ASSERT_TRUE(facts.has_value());
            EXPECT_EQ(facts->Guessed, c.guessed) << c.name << " chunk " << chunk;
            EXPECT_EQ(facts->Size, c.bytes.size()) << c.name << " chunk " << chunk;
            // UTF-16 is read as a whole, not by EncodingFor.
            if (c.guessed != TextCodec::kCodePageUtf16LE) {
                EXPECT_EQ(EncodedLines::EncodingFor(*facts), c.encoding) << c.name;
            }
            if (c.encoding != EncodedLines::Encoding::Guessed)
                continue;
            const std::optional<EncodedLines> lines = EncodedLines::StreamFile(path, *facts, c.encoding, chunk);
            ASSERT_TRUE(lines.has_value());
            EXPECT_EQ(lines->ToList(), TextCodec::SplitLines(TextCodec::DecodeCodePage(c.bytes, c.guessed)))
                << c.name << " chunk " << chunk;
            EXPECT_EQ(lines->GuessedCodePage(), c.guessed) << c.name;
        }
    }
}
