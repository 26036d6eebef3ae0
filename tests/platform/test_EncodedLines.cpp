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
            EXPECT_EQ(facts->ValidUtf8, encoding == EncodedLines::Encoding::Utf8) << c.name << " chunk " << chunk;
            EXPECT_EQ(facts->Size, c.bytes.size());
            const std::optional<EncodedLines> lines = EncodedLines::StreamFile(path, *facts, encoding, chunk);
            ASSERT_TRUE(lines.has_value());
            EXPECT_EQ(lines->ToList(), expected) << c.name << " chunk " << chunk;
            EXPECT_FALSE(lines->ReadFailed());
        }
    }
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
    const std::optional<EncodedLines> lines = EncodedLines::StreamFile(path, *facts, EncodedLines::Encoding::Utf8);
    EXPECT_EQ(lines->ToList(), (QStringList{u"a"_qs, u"b"_qs}));

    const std::optional<EncodedLines::FileFacts> twoMarks =
        EncodedLines::ScanFile(WriteFile(dir, "\xEF\xBB\xBF\xEF\xBB\xBF"));
    EXPECT_EQ(twoMarks->Lines, 0);
    EXPECT_TRUE(EncodedLines(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"), 3, EncodedLines::Encoding::Utf8).isEmpty());

    const std::optional<EncodedLines::FileFacts> utf16 = EncodedLines::ScanFile(WriteFile(dir, "\xFF\xFEP\0"));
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
    const std::optional<EncodedLines> lines = EncodedLines::StreamFile(path, *facts, EncodedLines::Encoding::Utf8);
    WriteFile(dir, "a\nb");
    EXPECT_EQ(lines->ToList(), (QStringList{u"a"_qs, u"b"_qs, QString(), QString()}));
    EXPECT_TRUE(lines->ReadFailed());

    // Grown: the lines counted are read, and it says that the file changed.
    const QString grown = WriteFile(dir, "a\nb\n");
    const auto grownFacts = EncodedLines::ScanFile(grown);
    const std::optional<EncodedLines> before = EncodedLines::StreamFile(grown, *grownFacts, EncodedLines::Encoding::Utf8);
    WriteFile(dir, "a\nb\nc\n");
    EXPECT_EQ(before->ToList(), (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_TRUE(before->ReadFailed());
}

} // namespace
