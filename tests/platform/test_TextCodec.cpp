/*
 * Tests TextCodec in three parts. Decoding lets a byte-order mark decide the encoding, else uses
 * UTF-8, else Windows-1252, and a strict variant reports the code page and fails on a body that
 * breaks its mark. Encoding into a code page writes '?' for characters the page lacks, and a code
 * page and mark can be picked from an encoding name. SplitLines breaks text into lines. Decode and
 * DecodeWithByteOrderMark run on the same cases, so wherever the strict reading succeeds, both
 * must give the same text.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

// Readable failure messages for texts.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace TextCodec;

namespace {

// Lets tests write bytes above 0x7F as plain ints without a char cast at each one; each value is
// truncated to a char.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// One decoding case. The name shows in the failure trace, and codePage is checked even when
// strictOk is false, because the strict reading reports the code page it tried.
struct DecodeCase
{
    const char *name;
    QByteArray bytes;
    QString text;  // what Decode gives
    int codePage;  // what DecodeWithByteOrderMark reports
    bool strictOk; // DecodeWithByteOrderMark succeeds
};

// A text given as UTF-16 code units.
QString Units(std::initializer_list<char16_t> units)
{
    // char16_t and QChar are both 16 bits, so the list's storage becomes a QString with exactly
    // these units, embedded zeros and lone surrogates included.
    return QString(reinterpret_cast<const QChar *>(std::data(units)), static_cast<qsizetype>(units.size()));
}

} // namespace

TEST(TextCodecDecode, ByteOrderMarkDecidesElseUtf8ElseWindows1252)
{
    const QString e_acute(QChar(0xE9));
    // The grin character lies outside the Basic Multilingual Plane, so UTF-16 holds it as a
    // surrogate pair and the UTF-16 cases test decoding of pairs.
    const QString grin = QString::fromUcs4(U"\U0001F600");
    // One bad UTF-8 sequence anywhere, such as a sequence cut off at the end, sends the whole
    // input to Windows-1252, so the bytes before it are read that way too.
    const DecodeCase cases[] = {
        {"empty", {}, "", kCodePageUtf8, true},
        {"ascii", "abc", "abc", kCodePageUtf8, true},
        {"utf8 without mark", Bytes({'a', 0xC3, 0xA9}), "a" + e_acute, kCodePageUtf8, true},
        {"utf8 mark", Bytes({0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9}), "a" + e_acute, kCodePageUtf8, true},
        {"utf8 mark only", Bytes({0xEF, 0xBB, 0xBF}), "", kCodePageUtf8, true},
        {"utf16le mark", Bytes({0xFF, 0xFE, 'a', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}), "a" + e_acute + grin,
         kCodePageUtf16LE, true},
        {"utf16be mark", Bytes({0xFE, 0xFF, 0, 'a', 0, 0xE9, 0xD8, 0x3D, 0xDE, 0x00}), "a" + e_acute + grin,
         kCodePageUtf16BE, true},
        {"1252 accented", Bytes({'c', 'a', 'f', 0xE9, ' ', 0x80}),
         "caf" + e_acute + " " + QString(QChar(0x20AC)), kCodePageWestern, true},
        // The five bytes Windows-1252 leaves undefined stay as the C1 controls, so
        // nothing read is lost.
        {"1252 undefined bytes", Bytes({0x81, 0x8D, 0x8F, 0x90, 0x9D}), Units({0x81, 0x8D, 0x8F, 0x90, 0x9D}),
         kCodePageWestern, true},
        {"utf8 cut at the end", Bytes({'a', 0xC3}), "a" + QString(QChar(0xC3)), kCodePageWestern, true},
        {"overlong nul", Bytes({0xC0, 0x80}), Units({0xC0, 0x20AC}), kCodePageWestern, true},
        {"encoded surrogate", Bytes({0xED, 0xA0, 0x80}), Units({0xED, 0xA0, 0x20AC}), kCodePageWestern, true},
        {"nul bytes kept", Bytes({'a', 0, 'b'}), Units({'a', 0, 'b'}), kCodePageUtf8, true},
        // A mark whose encoding the bytes break: the strict reading fails, the
        // lenient one reads everything, mark included, as Windows-1252.
        {"utf8 mark, bad body", Bytes({0xEF, 0xBB, 0xBF, 0xE9}), Units({0xEF, 0xBB, 0xBF, 0xE9}),
         kCodePageUtf8, false},
        {"utf16le odd length", Bytes({0xFF, 0xFE, 'a', 0, 'b'}), Units({0xFF, 0xFE, 'a', 0, 'b'}),
         kCodePageUtf16LE, false},
        {"utf16le lone surrogate", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 'a', 0}),
         Units({0xFF, 0xFE, '=', 0xD8, 'a', 0}), kCodePageUtf16LE, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), c.text);
        // codePage starts at 0, so a call that never writes it fails the check that follows.
        int codePage = 0;
        const std::optional<QString> strict = DecodeWithByteOrderMark(c.bytes, &codePage);
        EXPECT_EQ(codePage, c.codePage);
        // ASSERT ends the test on a mismatch, so a strict text that should not exist is never
        // compared.
        ASSERT_EQ(strict.has_value(), c.strictOk);
        if (strict) {
            EXPECT_EQ(*strict, c.text);
        }
    }
}

TEST(TextCodecDecode, AnsiReadingIgnoresUtf16Marks)
{
    // Without the byte-order-mark step the bytes FF FE are just Windows-1252.
    EXPECT_EQ(DecodeAnsi(Bytes({0xFF, 0xFE, 'a'})), Units({0xFF, 0xFE, 'a'}));
    // Valid UTF-8 without a mark is still read as UTF-8 by DecodeAnsi.
    EXPECT_EQ(DecodeAnsi(Bytes({0xC3, 0xA9})), QString(QChar(0xE9)));
    // The UTF-8 mark is still recognised and dropped; only the UTF-16 marks are ignored.
    EXPECT_EQ(DecodeAnsi(Bytes({0xEF, 0xBB, 0xBF, 'a'})), "a");
    // A real U+FFFD in valid UTF-8 is text, not a sign of bad bytes.
    EXPECT_EQ(DecodeAnsi(Bytes({0xEF, 0xBF, 0xBD, 'a'})), Units({0xFFFD, 'a'}));
}

TEST(TextCodecDecode, Utf8ValidatorAgreesWithTheDecoder)
{
    // Two independent judges of UTF-8 validity: the fast validator and the
    // decoder the ANSI reading uses. Long ASCII runs take the eight-byte path.
    const unsigned char alphabet[] = {'a',  0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xA0,
                                      0xED, 0x9F, 0xEF, 0xF0, 0x90, 0xF4, 0x8F, 0xF5, 0xFF};
    // The fixed seed makes every run check the same 20000 inputs, so a failure repeats and its
    // printed hex can be replayed.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> pick(0, sizeof(alphabet) - 1);
    std::uniform_int_distribution<int> len(0, 24);
    for (int round = 0; round < 20000; ++round) {
        QByteArray b;
        // Every third round starts with a run of 9 to 15 'x' bytes, so the eight-byte ASCII path
        // runs before the random tail.
        if (round % 3 == 0)
            b = QByteArray(9 + round % 7, 'x');
        for (int i = len(rng); i > 0; --i)
            b.append(static_cast<char>(alphabet[pick(rng)]));
        // Inputs that begin with a mark are skipped, because the mark, not UTF-8 validity, then
        // decides the code page.
        if (DetectByteOrderMark(b) != 0)
            continue;
        int codePage = 0;
        DecodeWithByteOrderMark(b, &codePage);
        // The strict decoder reporting UTF-8 stands for the decoder's verdict on validity; on a
        // mismatch the bytes are printed as hex.
        ASSERT_EQ(IsValidUtf8(b), codePage == kCodePageUtf8) << b.toHex(' ').toStdString();
    }
}

TEST(TextCodecEncode, MissingCharactersBecomeQuestionMarks)
{
    struct Case
    {
        int codePage;
        QString text;
        QByteArray bytes;
    };
    // Each missing character becomes a single '?', the emoji included even though it is two UTF-16
    // units; the Japanese case keeps the backslash as the backslash byte.
    const Case cases[] = {
        {kCodePageWestern, QString::fromUtf8("é€ā😀\u05D0"), Bytes({0xE9, 0x80, '?', '?', '?'})},
        {kCodePageHebrew, QString::fromUtf8("אב₪é"), Bytes({0xE0, 0xE1, 0xA4, '?'})},
        {kCodePageJapanese, QString::fromUtf8("日本ｱé\\"), Bytes({0x93, 0xFA, 0x96, 0x7B, 0xB1, '?', '\\'})},
        {kCodePageUtf8, QString::fromUtf8("é"), Bytes({0xC3, 0xA9})},
        {kCodePageUtf16LE, QString::fromUtf8("aé"), Bytes({'a', 0, 0xE9, 0})},
        {kCodePageUtf16BE, QString::fromUtf8("aé"), Bytes({0, 'a', 0, 0xE9})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codePage);
        // Comparing hex strings makes a failure show readable bytes.
        EXPECT_EQ(Encode(c.text, c.codePage).toHex(' '), c.bytes.toHex(' '));
    }
    // An unpaired surrogate is no character at all; it must not break the output.
    EXPECT_EQ(Encode(Units({'a', 0xD800, 'b'}), kCodePageWestern), "a?b");
}

TEST(TextCodecEncode, CodePagesRoundTrip)
{
    // Every byte of Windows-1252 survives decoding and encoding again.
    QByteArray all;
    // The loop starts at 1, so byte 0 is not part of the round trip.
    for (int b = 1; b < 256; ++b)
        all.append(static_cast<char>(b));
    // The round trip covers the five undefined bytes too, which decoding keeps as C1 controls and
    // encoding must turn back into the same bytes.
    EXPECT_EQ(Encode(DecodeCodePage(all, kCodePageWestern), kCodePageWestern), all);

    const QString hebrew = QString::fromUtf8("שלום עולם, ₪ 12.50");
    EXPECT_EQ(DecodeCodePage(Encode(hebrew, kCodePageHebrew), kCodePageHebrew), hebrew);
    const QString japanese = QString::fromUtf8("東京銀行 振込 ｶﾀｶﾅ ¥");
    const QString japaneseBack = DecodeCodePage(Encode(japanese, kCodePageJapanese), kCodePageJapanese);
    // The yen sign does not survive the Japanese code page and comes back as '?', while the kanji
    // and the half-width katakana round-trip unchanged.
    EXPECT_EQ(japaneseBack, QString::fromUtf8("東京銀行 振込 ｶﾀｶﾅ ?"));

    const QString mixed = QString::fromUtf8("Zürich ✓ 😀 שלום");
    for (int cp : {kCodePageUtf8, kCodePageUtf16LE, kCodePageUtf16BE}) {
        SCOPED_TRACE(cp);
        // The third argument asks for a byte-order mark, which lets DecodeWithByteOrderMark detect
        // each code page and decode back to the same text.
        const QByteArray bytes = Encode(mixed, cp, true);
        int detected = 0;
        const std::optional<QString> back = DecodeWithByteOrderMark(bytes, &detected);
        EXPECT_EQ(detected, cp);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, mixed);
    }
}

TEST(TextCodecEncode, EncodingNamesPickCodePageAndMark)
{
    struct Case
    {
        const char *name;
        int codePage;
        bool mark;
    };
    // Names match case-sensitively, so "hebrew", "Polish" and "" all fall back to Western without
    // a mark; "Unicode" and "UTF8" both mean UTF-8 with a mark.
    const Case cases[] = {
        {"Western", kCodePageWestern, false}, {"Japanese", kCodePageJapanese, false},
        {"Hebrew", kCodePageHebrew, false},   {"Unicode", kCodePageUtf8, true},
        {"UTF8", kCodePageUtf8, true},        {"Polish", kCodePageWestern, false},
        {"hebrew", kCodePageWestern, false},  {"", kCodePageWestern, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodePageForEncodingName(QString::fromLatin1(c.name)), c.codePage);
        EXPECT_EQ(ByteOrderMarkForEncodingName(QString::fromLatin1(c.name)), c.mark);
    }

    const QStringList lines = {"OFXHEADER:100", QString::fromUtf8("Café")};
    // EncodeLines ends every line with CR LF, the last line included.
    EXPECT_EQ(EncodeLines(lines, u"Western"), QByteArray("OFXHEADER:100\r\nCaf\xE9\r\n"));
    EXPECT_EQ(EncodeLines(lines, u"Unicode"), QByteArray("\xEF\xBB\xBFOFXHEADER:100\r\nCaf\xC3\xA9\r\n"));
    // An empty list still gets the mark when the encoding name asks for one.
    EXPECT_EQ(EncodeLines({}, u"Unicode"), QByteArray("\xEF\xBB\xBF"));
    // The Hebrew code page has its own byte for the euro sign, so no '?' appears.
    EXPECT_EQ(EncodeForEncodingName(QString::fromUtf8("€"), u"Hebrew"), Bytes({0x80}));
}

TEST(TextCodecLines, SplitAtCrLfLfAndCr)
{
    struct Case
    {
        const char *text;
        QStringList lines;
    };
    // CR LF counts as one break, but LF followed by CR counts as two. A final break adds no empty
    // line, and an empty text gives no lines at all.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"tab\there \x0b\x0c kept", {"tab\there \x0b\x0c kept"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitLines(QString::fromLatin1(c.text)), c.lines);
    }
    const QStringList expected = {Units({'a', 0}), Units({0x2028})};
    // Only CR and LF split lines; NUL and U+2028 stay inside the text.
    EXPECT_EQ(SplitLines(Units({'a', 0, '\n', 0x2028})), expected);
}
