/*
 * Checks ParseAmount, which turns an amount text into a double, where 0 stands both for a zero
 * amount and for a text it does not read. One table runs under the fixture's en_US locale. A
 * smaller table of shapes repeats under each of the three user locales. Single tests pin the
 * length cap, the German decimal comma and texts made of sign marks. Every check compares doubles
 * with EXPECT_EQ, so each expected value must be exactly the double the parser yields.
 */
#include "RecognitionFixture.h"

#include "recognition/AmountHelper.h"

#include <tuple>

namespace {

// An expected value of 0 covers both a real zero and an unread text, such as "1E5" or "abc", so a
// case cannot tell the two apart.
struct AmountCase
{
    const char *text;
    double expected;
};

class AmountTable : public RecognitionTest, public ::testing::WithParamInterface<AmountCase>
{
};

// No locale is pinned here, so every case in kAmounts runs under the fixture's en_US locale.
TEST_P(AmountTable, ReadsWithDotLocale)
{
    const AmountCase &c = GetParam();
    EXPECT_EQ(ParseAmount(QString::fromUtf8(c.text)), c.expected) << "«" << c.text << "»";
}

// Worked cases: "1,234" has three digits after its one comma and reads 1234, while "12,50" and
// "0,1234" take the comma as the decimal mark. "12,50 CR" and "CR 12.50" both turn negative, but
// "--12.5" reads +12.5.
const AmountCase kAmounts[] = {
    {"1,234.56", 1234.56},
    {"1.234,56", 1234.56},
    {"1 234,56", 1234.56},
    {"1'234.50", 1234.5},
    {"12,5", 12.5},
    {"12,50", 12.5},
    {"1,234", 1234},
    {"1,234,567", 1234567},
    {"0,1234", 0.1234},
    {"(45.00)", -45},
    {"(1,234.56)", -1234.56},
    {"12,50 CR", -12.5},
    {")45.00(", -45},
    {"45.00-", -45},
    {"45.00 DR", -45},
    {"45.00D", -45},
    {"45.00 D", -45},
    {"45.00OD", -45},
    {"45.00C", 45},
    {"45.00DB", -45},
    {"12.50 CR", -12.5},
    {"12.50CR", -12.5},
    {"CR 12.50", -12.5},
    {"$1,000", 1000},
    {"USD 1,000", 1000},
    {"US$ 1,000", 1000},
    {"€1.000,00", 1000},
    {"â‚¬5,00", 5},
    {"EUR 12,00", 12},
    {"GBP 7", 7},
    {"£7.25", 7.25},
    {"¥100", 100},
    {"Â 5", 5},
    {"POS 9.99", 9.99},
    {"Ref 12", 12},
    {"+12.5", 12.5},
    {"-12.5", -12.5},
    {"--12.5", 12.5},
    {"\xC2\x96"
     "12.5",
     -12.5}, // U+0096 dash
    {"12\xC2\xA0"
     "345,67",
     12345.67},
    {"  42  ", 42},
    {"\t42\r\n", 42},
    {"0", 0},
    {"0.00", 0},
    {"-0.00", 0},
    {",5", 0.5},
    {".5", 0.5},
    {"5.", 5},
    {"1.234.56", 0},
    {"1E5", 0},
    {"1e5", 0},
    {"-", 0},
    {".", 0},
    {",", 0},
    {"", 0},
    {"abc", 0},
    {"12-34", 0},
    {"1000000000000", 0},
    {"(1000000000000)", 0},
    {"999999999999.99", 999999999999.99},
    {"-1000000000000", -1000000000000.0},
    {"1.2.3", 0},
    {"12.345", 12.345},
    {"1,23", 1.23},
};

INSTANTIATE_TEST_SUITE_P(Texts, AmountTable, ::testing::ValuesIn(kAmounts));

// Shapes from real files that read the same whatever the user's decimal mark: the
// text's own marks decide.
class AmountInEveryLocale : public RecognitionTest,
                            public ::testing::WithParamInterface<std::tuple<UserLocale, AmountCase>>
{
};

TEST_P(AmountInEveryLocale, Reads)
{
    const auto &[locale, c] = GetParam();
    PinLocale(LocaleOf(locale));
    EXPECT_EQ(ParseAmount(QString::fromUtf8(c.text)), c.expected)
        << "«" << c.text << "» under " << NameOf(locale);
}

const AmountCase kAmountsEverywhere[] = {
    {"(1,234.56)", -1234.56},
    {"12,50 CR", -12.5},
    {"12.50 CR", -12.5},
    {"45.00-", -45},
    {"1 234,56 €", 1234.56},
    {"1 234,56", 1234.56},
    {"1.234,56", 1234.56},
    {"1,234.56", 1234.56},
    {"1'234.50", 1234.5},
    {"-1,234.56", -1234.56},
    {"EUR 12,00", 12},
    {"â‚¬5,00", 5},
    {"12,5", 12.5},
    {"0,1234", 0.1234},
    {"45.00 DR", -45},
    {"1.234.56", 0},
    {"1E5", 0},
};

// Combine crosses the 3 locales with the 17 shapes, giving 51 tests.
INSTANTIATE_TEST_SUITE_P(Texts, AmountInEveryLocale,
                         ::testing::Combine(::testing::ValuesIn(kUserLocales),
                                            ::testing::ValuesIn(kAmountsEverywhere)));

using AmountHelperTest = RecognitionTest;

TEST_F(AmountHelperTest, LengthLimit)
{
    // 119 blanks and the digit make 120 characters, and this text still reads as 7.
    const QString ok = QString(119, QLatin1Char(' ')) + QLatin1Char('7');
    EXPECT_EQ(ParseAmount(ok), 7);
    EXPECT_EQ(ParseAmount(QString(120, QLatin1Char('1'))), 0); // above the limit value
    EXPECT_EQ(ParseAmount(QString(121, QLatin1Char(' '))), 0);
    // 121 characters read as 0 even though trimming would leave "7", so the cap counts the blanks
    // too.
    EXPECT_EQ(ParseAmount(QString(120, QLatin1Char(' ')) + QLatin1Char('7')), 0);
}

TEST_F(AmountHelperTest, CommaDecimalLocale)
{
    // Under de_DE, texts whose own marks settle which one is the decimal mark read as they do
    // under en_US.
    PinLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ParseAmount(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_EQ(ParseAmount(QStringLiteral("1,234.56")), 1234.56);
    EXPECT_EQ(ParseAmount(QStringLiteral("12,5")), 12.5);
    EXPECT_EQ(ParseAmount(QStringLiteral("(45.00)")), -45);
    EXPECT_EQ(ParseAmount(QStringLiteral("45")), 45);
    // The locale's own decimal mark: a comma that is no decimal mark by the
    // rules above reads as the locale's.
    EXPECT_EQ(ParseAmount(QStringLiteral("1,234")), 1.234);
    // A lone comma has no digits on either side, so it reads 0 even where the comma is the
    // locale's decimal mark.
    EXPECT_EQ(ParseAmount(QStringLiteral(",")), 0);
}

TEST_F(AmountHelperTest, NeverThrowsOnOddTexts)
{
    const char *texts[] = {"((((", "DDDD", "CCCC", "CR", "DR",  "OD",
                           "-D",   "D",    "C",    "--", "---", "$",
                           "€€€",  "1,,2", ",,",   "..", "1..", "9999999999999999999999999999999999999999"};
    // Comparing two calls on the same text only checks that ParseAmount returns without throwing
    // and gives the same value twice; these texts have no expected value.
    for (const char *t : texts)
        EXPECT_EQ(ParseAmount(QString::fromUtf8(t)), ParseAmount(QString::fromUtf8(t))) << t;
}

} // namespace
