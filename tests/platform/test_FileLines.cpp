#include "platform/FileLines.h"

#include <gtest/gtest.h>

namespace {

QString DataPath(const char *name)
{
    return QStringLiteral(VANTOREL_TEST_DATA "/") + QLatin1StringView(name);
}

TEST(FileLinesTest, EncodingsAndLineEnds)
{
    struct Case
    {
        const char *file;
        QStringList lines;
    } cases[] = {
        {"lines_utf8_bom_crlf.qif", {u"D01/02/2021"_qs, u"PCafé Müller"_qs, u"^"_qs}},
        {"lines_cp1252_lf.qif", {u"PCafé"_qs, u"Mend"_qs}},
        {"lines_utf16le_cr.qif", {u"Pé"_qs, u"Mx"_qs}},
        // A UTF-8 mark over bytes that are not UTF-8: each line on its own.
        {"lines_bad_utf8_after_bom.qif", {u"PCafé"_qs, u"Mé"_qs}},
        {"lines_mixed_breaks.txt",
         {u"a"_qs, QString(), u"b"_qs, QString(), QStringLiteral("c") + QChar(0) + u'd'}},
        {"lines_empty.qif", {}},
        // Found by fuzzing: a byte-order mark inside the text is a character.
        {"lines_mark_inside_text.txt", {u"a"_qs, QString(), QChar(0xFEFF) + u"D0"_qs, u"1"_qs}},
        // A second mark right after the first goes as the whole-text decoding drops it.
        // Two marks and nothing else: no text after the first, so the file is read
        // again in the ANSI code page, where the second mark is a character.
        {"lines_two_marks_only.txt", {QString(QChar(0xFEFF))}},
        {"lines_two_marks.txt",
         {QStringLiteral("D01\x02\x02\x02\x02"
                         "D0\x02")}},
    };
    for (const Case &c : cases) {
        const std::optional<EncodedLines> lines = ReadFileLines(DataPath(c.file));
        ASSERT_TRUE(lines.has_value()) << c.file;
        const QStringList list = lines->ToList();
        EXPECT_EQ(list, c.lines) << c.file << ": " << list.join(u'|').toStdString();
    }
}

TEST(FileLinesTest, MissingFileGivesNothing)
{
    EXPECT_FALSE(ReadFileLines(DataPath("lines_no_such_file.qif")).has_value());
    EXPECT_FALSE(ReadFileLines(QStringLiteral(VANTOREL_TEST_DATA)).has_value());
}

} // namespace
