#include "platform/FileLines.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>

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

// count copies of a line of bytes, each ended by CR LF.
QByteArray RepeatBytes(const QByteArray &line, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += line + "\r\n";
    return bytes;
}

QStringList RepeatText(const QString &line, int count)
{
    return QStringList(count, line);
}

// A file without a mark stays UTF-8 when nearly all of its lines with non-ASCII
// bytes are valid UTF-8, and only its other lines are read as Windows-1252; a file
// where they are not is Windows-1252 as a whole. The lines tell how many lines were
// read as Windows-1252 within UTF-8 and whether the file looks like text, for each
// way a file is read.
TEST(FileLinesTest, LinesThatAreNotUtf8InAUtf8File)
{
    const QByteArray cafe = "PCaf\xC3\xA9";
    const QString cafeText = u"PCafé"_qs;
    const QString cafeAsWestern = u"PCafÃ©"_qs;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList lines;
        qsizetype western;
        qsizetype firstWestern;
        bool binary;
    } cases[] = {
        {"one stray line in utf-8",
         "!Type:Bank\r\n" + RepeatBytes(cafe, 5) + "MCaf\xE9 \xFF\r\n" + RepeatBytes(cafe, 6),
         QStringList{u"!Type:Bank"_qs} + RepeatText(cafeText, 5) + QStringList{u"MCafé ÿ"_qs} +
             RepeatText(cafeText, 6),
         1, 7, false},
        {"nine valid lines to one", RepeatBytes(cafe, 9) + "M\xE9",
         RepeatText(cafeText, 9) + QStringList{u"Mé"_qs}, 1, 10, false},
        {"eight valid lines to one", RepeatBytes(cafe, 8) + "M\xE9",
         RepeatText(cafeAsWestern, 8) + QStringList{u"Mé"_qs}, 0, 0, false},
        {"many lines not utf-8", RepeatBytes(cafe, 5) + RepeatBytes("PCaf\xE9", 5),
         RepeatText(cafeAsWestern, 5) + RepeatText(cafeText, 5), 0, 0, false},
        {"windows-1252", "PCaf\xE9\r\nMM\xFCller\r\n^", {u"PCafé"_qs, u"MMüller"_qs, u"^"_qs}, 0, 0, false},
        // An upper-case letter before a no-break space is a valid UTF-8 pair; among
        // Windows-1252 lines it is Windows-1252 too.
        {"windows-1252 with a line valid by chance", "PCAF\xC9\xA0\r\n" + RepeatBytes("PCaf\xE9", 3),
         QStringList{u"PCAFÉ\u00A0"_qs} + RepeatText(cafeText, 3), 0, 0, false},
        {"ascii", "D01/02/2021\r\nPShop\t12\r\n", {u"D01/02/2021"_qs, u"PShop\t12"_qs}, 0, 0, false},
        // A mark says UTF-8 whatever the share.
        {"utf-8 mark", "\xEF\xBB\xBF" + cafe + "\r\n" + RepeatBytes("PCaf\xE9", 3),
         QStringList{cafeText} + RepeatText(cafeText, 3), 3, 2, false},
        {"nul", QByteArray("PShop\0\r\n", 8), {QStringLiteral("PShop") + QChar(0)}, 0, 0, true},
        {"utf-16", QByteArray("\xFF\xFEP\0\xE9\0\n\0", 8), {u"Pé"_qs}, 0, 0, false},
        // Not UTF-16 (an odd number of bytes): read line by line, and the NUL
        // character at its start still tells.
        {"utf-16 mark over a nul and an odd byte",
         QByteArray("\xFF\xFEP\0\0\0x", 7),
         {QStringLiteral("P") + QChar(0) + QChar(0) + QChar(0) + u'x'},
         0,
         0,
         true},
        // No text after the mark: the bytes again in the ANSI code page.
        {"utf-16 mark alone", "\xFF\xFE", {u"ÿþ"_qs}, 0, 0, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("read.qif"));
    for (const Case &c : cases) {
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        const std::optional<EncodedLines> lines = ReadFileLines(path);
        ASSERT_TRUE(lines.has_value()) << c.name;
        EXPECT_EQ(lines->ToList(), c.lines) << c.name << ": " << lines->ToList().join(u'|').toStdString();
        EXPECT_EQ(lines->WesternLines(), c.western) << c.name;
        EXPECT_EQ(lines->FirstWesternLine(), c.firstWestern) << c.name;
        EXPECT_EQ(lines->LooksBinary(), c.binary) << c.name;
    }
}

TEST(FileLinesTest, MissingFileGivesNothing)
{
    EXPECT_FALSE(ReadFileLines(DataPath("lines_no_such_file.qif")).has_value());
    EXPECT_FALSE(ReadFileLines(QStringLiteral(VANTOREL_TEST_DATA)).has_value());
}

} // namespace

// Text without a mark in another code page than UTF-8 or Windows-1252: the code
// page is guessed from the text's letters, and only when they make it clear; a
// Western text stays Windows-1252 and UTF-8 stays UTF-8, whatever its script.
// UTF-16 without a mark is told by its zero bytes, in either byte order.
TEST(FileLinesTest, CodePagesWithoutAMarkAreGuessed)
{
    struct Case
    {
        const char *name;
        QString text;
        int writtenIn;
        int guessed; // what the lines tell: 0 for UTF-8 and Windows-1252
    } cases[] = {
        {"polish city", u"PŁódź"_qs, TextCodec::kCodePageCentralEuropean, TextCodec::kCodePageCentralEuropean},
        {"polish street", u"Kraków ul. Świętokrzyska"_qs, TextCodec::kCodePageCentralEuropean,
         TextCodec::kCodePageCentralEuropean},
        {"polish csv",
         u"01.03.2024;Przelew;Kraków ul. Świętokrzyska 12;-45,00\r\n02.03.2024;Zakupy Łódź;-12,50"_qs,
         TextCodec::kCodePageCentralEuropean, TextCodec::kCodePageCentralEuropean},
        {"russian", u"Привет Москва"_qs, TextCodec::kCodePageCyrillic, TextCodec::kCodePageCyrillic},
        {"russian csv", u"01.03.2024;Оплата Москва магазин;-100,00"_qs, TextCodec::kCodePageCyrillic,
         TextCodec::kCodePageCyrillic},
        {"french", u"Café Crème"_qs, TextCodec::kCodePageWestern, 0},
        {"german", u"Müller Bäckerei Straße Köln"_qs, TextCodec::kCodePageWestern, 0},
        {"german csv", u"01.03.2024;Überweisung Müller GmbH Düsseldorf;-12,00"_qs, TextCodec::kCodePageWestern,
         0},
        // Each byte of these is a letter in Windows-1251 or 1250 (Ђ, ł, ż).
        {"euro amounts", u"12,00 €\r\n7,50 €\r\n1,00 €\r\n3,20 €\r\n9,99 €"_qs, TextCodec::kCodePageWestern, 0},
        {"cubic metres", u"Wasser 12 m³"_qs, TextCodec::kCodePageWestern, 0},
        {"spanish question", u"¿Qué tal?"_qs, TextCodec::kCodePageWestern, 0},
        {"polish in utf-8", u"Kraków ul. Świętokrzyska"_qs, TextCodec::kCodePageUtf8, 0},
        {"russian in utf-8", u"Привет Москва"_qs, TextCodec::kCodePageUtf8, 0},
        {"ascii", u"!Type:Bank\r\nPShop"_qs, TextCodec::kCodePageWestern, 0},
        {"utf-16 le csv", u"Date;Payee;Amount\r\n01.03.2024;Café Crème;-4,50"_qs, TextCodec::kCodePageUtf16LE,
         TextCodec::kCodePageUtf16LE},
        {"utf-16 be qif", u"!Type:Bank\r\nD01/03/2024\r\nPŁódź\r\nT-1.00\r\n^"_qs, TextCodec::kCodePageUtf16BE,
         TextCodec::kCodePageUtf16BE},
        {"utf-16 le cyrillic csv", u"01.03.2024;Оплата;-100,00\r\n02.03.2024;Москва;-5,00"_qs,
         TextCodec::kCodePageUtf16LE, TextCodec::kCodePageUtf16LE},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::number(n++));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TextCodec::Encode(c.text, c.writtenIn));
        file.close();
        const std::optional<EncodedLines> lines = ReadFileLines(path);
        ASSERT_TRUE(lines.has_value()) << c.name;
        EXPECT_EQ(lines->ToList(), TextCodec::SplitLines(c.text)) << c.name;
        EXPECT_EQ(lines->GuessedCodePage(), c.guessed) << c.name;
        EXPECT_FALSE(lines->LooksBinary()) << c.name;
        EXPECT_EQ(lines->WesternLines(), 0) << c.name;
    }
}
