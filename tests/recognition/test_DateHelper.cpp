/*
 * Tests TDateHelper, which reads date texts into a TDateTime and keeps process-wide state between
 * calls: a preferred order tried first, a confirmed order set by a date that fits only one order,
 * a current year and a default year. A read that finds a date gives true and that day at 13:00,
 * and a text that is no date gives false and 0. ConfirmedDateFormat and RescanNeeded show what the
 * reads proved, and SetConfirmedAsPreferredDateFormat adopts it, so a loader reads a file, checks
 * whether a rescan is needed and reads the file again. The fixture's TearDown calls ResetState, so
 * each test starts from the pinned locale's start-up state.
 */
#include "RecognitionFixture.h"

#include "recognition/DateHelper.h"
#include "recognition/DateReaderDetail.h"

#include <QDebug>

#include <random>
#include <tuple>

namespace {

using DateHelperTest = RecognitionTest;

struct DateCase
{
    const char *text;
    const char *format; // order tried first; empty: the preferred order
    // A nonzero yearToUse supplies the year to a text without one, as "15 MAR" with 2020 shows.
    // With 0, such a text takes DefaultYear.
    int yearToUse;
    int year, month, day; // 0/0/0: not a date
};

// Every case reads the same under each kind of user locale: the order tried
// first is the case's own, and the preferred order (for the cases without one)
// is month-first in the first two locales and year-first in the third.
class DateTable : public RecognitionTest,
                  public ::testing::WithParamInterface<std::tuple<UserLocale, DateCase>>
{
};

// Each case runs once per locale. d starts at -1, so a failed read passes only if it writes 0.
TEST_P(DateTable, Reads)
{
    const auto &[locale, c] = GetParam();
    PinLocale(LocaleOf(locale));
    TDateTime d = -1;
    const bool ok =
        TDateHelper::ConvertDate(QString::fromUtf8(c.text), d, QString::fromLatin1(c.format), c.yearToUse);
    if (c.year == 0) {
        EXPECT_FALSE(ok) << "«" << c.text << "» under " << NameOf(locale) << " read as "
                         << qPrintable(DateTimeUtil::ToQDate(d).toString(Qt::ISODate));
        EXPECT_EQ(d, 0.0);
    } else {
        ASSERT_TRUE(ok) << "«" << c.text << "» with " << c.format << " under " << NameOf(locale);
        EXPECT_EQ(d, At13(c.year, c.month, c.day))
            << "«" << c.text << "» with " << c.format << " under " << NameOf(locale) << " read as "
            << qPrintable(DateTimeUtil::ToQDateTime(d).toString(Qt::ISODate));
    }
}

// Worked cases: "03/04/2021" reads 4 March under m/d/y and 3 April under d/m/y. "13/04/2021" under
// m/d/y cannot have month 13, so it reads 13 April. The case of the format letters does not
// matter, since "D/M/Y" reads like "d/m/y".
const DateCase kDates[] = {
    {"03/04/2021", "m/d/y", 0, 2021, 3, 4},
    {"03/04/2021", "d/m/y", 0, 2021, 4, 3},
    {"03/04/2021", "D/M/Y", 0, 2021, 4, 3},
    {"13/04/2021", "m/d/y", 0, 2021, 4, 13},
    {"15/03/21", "d/m/y", 0, 2021, 3, 15},
    {"15 MAR", "m/d/y", 2020, 2020, 3, 15},
    {"1ST AUGUST 2021", "m/d/y", 0, 2021, 8, 1},
    {"March 15th, 2021", "m/d/y", 0, 2021, 3, 15},
    {"March 15th, 2021", "d/m/y", 0, 2021, 3, 15},
    {"March 15th, 2021", "y/m/d", 0, 2021, 3, 15},
    {"15 mars 2021", "m/d/y", 0, 2021, 3, 15},
    {"2021-03-15T10:22:00", "m/d/y", 0, 2021, 3, 15},
    {"2021-03-15t10:22:00", "m/d/y", 0, 2021, 3, 15},
    {"03/15/2021 9:30 AM", "m/d/y", 0, 2021, 3, 15},
    {"20210315", "m/d/y", 0, 2021, 3, 15},
    {"150321", "d/m/y", 0, 2021, 3, 15},
    {"15032021", "d/m/y", 0, 2021, 3, 15},
    {"15.03.2021", "m/d/y", 0, 2021, 3, 15},
    {"03.15.2021", "d/m/y", 0, 2021, 3, 15},
    {"03.15.2021", "m/d/y", 0, 2021, 3, 15},
    {"12.05.2021", "d/m/y", 0, 2021, 5, 12},
    {"15/03/2021 (UTC+1)", "d/m/y", 0, 2021, 3, 15},
    {"15MAR2021", "m/d/y", 0, 2021, 3, 15},
    {"MAR 15 2021", "m/d/y", 0, 2021, 3, 15},
    {"MAR 15", "m/d/y", 2019, 2019, 3, 15},
    {"15 03 2021", "d/m/y", 0, 2021, 3, 15},
    {"2021/03/15", "y/m/d", 0, 2021, 3, 15},
    {"15-Mar-2021", "m/d/y", 0, 2021, 3, 15},
    {"15-Mar-21", "m/d/y", 0, 2021, 3, 15},
    {"#03/15/2021#", "m/d/y", 0, 2021, 3, 15},
    {"03/15'2021", "m/d/y", 0, 2021, 3, 15},
    {"03/15' 21", "m/d/y", 0, 2021, 3, 15},
    {"  03/15/2021\t", "m/d/y", 0, 2021, 3, 15},
    {"MAR21/MAR22", "m/d/y", 0, 2025, 3, 21},
    // Foreign month words.
    {"15 de marzo de 2021", "d/m/y", 0, 2021, 3, 15},
    {"15. März 2021", "d/m/y", 0, 2021, 3, 15},
    {"15 Dezember 2021", "d/m/y", 0, 2021, 12, 15},
    {"15 décembre 2021", "d/m/y", 0, 2021, 12, 15},
    {"15 DÉCEMBRE 2021", "d/m/y", 0, 2021, 12, 15},
    {"15 août 2021", "d/m/y", 0, 2021, 8, 15},
    {"15 agosto 2021", "d/m/y", 0, 2021, 8, 15},
    {"15 Augustus 2021", "d/m/y", 0, 2021, 8, 15},
    {"15 Januar 2021", "d/m/y", 0, 2021, 1, 15},
    {"15 January 2021", "d/m/y", 0, 2021, 1, 15},
    {"15 MYE 2021", "d/m/y", 0, 2021, 5, 15},
    // Weekdays and ordinals, where the finer removal reads what the letter rules
    // would have cut.
    {"Mon, 15 Mar 2021", "m/d/y", 0, 2021, 3, 15},
    {"Monday, March 15, 2021", "m/d/y", 0, 2021, 3, 15},
    {"THUR 18 MAR 2021", "m/d/y", 0, 2021, 3, 18},
    {"Thursday 18 March 2021", "m/d/y", 0, 2021, 3, 18},
    {"AUGUST 1ST 2021", "m/d/y", 0, 2021, 8, 1},
    {"August 2nd, 2021", "m/d/y", 0, 2021, 8, 2},
    {"MARCH 15 2021", "d/m/y", 0, 2021, 3, 15},
    {"March.15.2021", "d/m/y", 0, 2021, 3, 15},
    {"1 MARCH 2021", "d/m/y", 0, 2021, 3, 1},
    {"23rd August 2021", "m/d/y", 0, 2021, 8, 23},
    {"1st August 2021", "", 0, 2021, 8, 1},
    {"Monday 15 March 2021", "", 0, 2021, 3, 15},
    {"Mon, 15 Mar 2021", "", 0, 2021, 3, 15},
    {"Mon, 15 Mar 2021", "d/m/y", 0, 2021, 3, 15},
    {"AUGUST 1ST 2021", "", 0, 2021, 8, 1},
    {"15 Augustus 2021", "", 0, 2021, 8, 15},
    {"15 agosto 2021", "", 0, 2021, 8, 15},
    {"Friday, 13th August 2021", "m/d/y", 0, 2021, 8, 13},
    // Shapes from real files: Quicken's apostrophe before the year and blank-padded
    // fields, a day-first date with the apostrophe, a month abbreviation written
    // out, an ISO time stamp with fractions and a bracketed zone.
    {"1/ 2'05", "m/d/y", 0, 2005, 1, 2},
    {"1/ 2'05", "d/m/y", 0, 2005, 2, 1},
    {"1/15' 5", "m/d/y", 0, 2005, 1, 15},
    {"1/15' 5", "", 0, 2005, 1, 15},
    {"12/31'1999", "m/d/y", 0, 1999, 12, 31},
    {"1/ 2/98", "m/d/y", 0, 1998, 1, 2},
    {"28.02'2009", "d/m/y", 0, 2009, 2, 28},
    {"28.02'2009", "", 0, 2009, 2, 28},
    {"26 Jan 2026", "", 0, 2026, 1, 26},
    {"26 Jan 2026", "d/m/y", 0, 2026, 1, 26},
    {"2021-03-15T10:22:00.000[-5:EST]", "", 0, 2021, 3, 15},
    {"2021-03-15T10:22:00.000[-5:EST]", "m/d/y", 0, 2021, 3, 15},
    {"2021-03-15", "", 0, 2021, 3, 15},
    {"15.03.21", "d/m/y", 0, 2021, 3, 15},
    // Two-digit years pivot on the current year (2025).
    {"01/02/52", "m/d/y", 0, 1952, 1, 2},
    {"01/02/49", "m/d/y", 0, 2049, 1, 2},
    {"01/02/54", "m/d/y", 0, 1954, 1, 2},
    {"01/02/70", "m/d/y", 0, 1970, 1, 2},
    {"01/02/99", "m/d/y", 0, 1999, 1, 2},
    {"01/02/00", "m/d/y", 0, 2000, 1, 2},
    {"01/02/1902", "m/d/y", 0, 1902, 1, 2},
    // Not dates.
    {"01/02/60", "m/d/y", 0, 0, 0, 0},
    {"01/02/55", "m/d/y", 0, 0, 0, 0},
    {"01/02/1901", "m/d/y", 0, 0, 0, 0},
    {"01/02/155", "m/d/y", 0, 0, 0, 0},
    {"Opening Balance 01/01/2021", "m/d/y", 0, 0, 0, 0},
    {"balance", "m/d/y", 0, 0, 0, 0},
    {"$12.50", "m/d/y", 0, 0, 0, 0},
    {"+12.50", "m/d/y", 0, 0, 0, 0},
    {"£12.50", "m/d/y", 0, 0, 0, 0},
    {"0/0/0000", "m/d/y", 0, 0, 0, 0},
    {"", "m/d/y", 0, 0, 0, 0},
    {"   ", "m/d/y", 0, 0, 0, 0},
    {"3.14159", "m/d/y", 0, 0, 0, 0},
    {"1:30", "m/d/y", 0, 0, 0, 0},
    {"32/01/2021", "m/d/y", 0, 0, 0, 0},
    {"13/13/2021", "m/d/y", 0, 0, 0, 0},
    {"1/2/3/4", "m/d/y", 0, 0, 0, 0},
    {"1//2021", "m/d/y", 0, 0, 0, 0},
    {"STARBUCKS", "m/d/y", 0, 0, 0, 0},
    {"123", "m/d/y", 0, 0, 0, 0},
    {"1234567", "m/d/y", 0, 0, 0, 0},
    {"31/04/2021", "d/m/y", 0, 0, 0, 0},
};

// Every date case runs under each of the three locales.
INSTANTIATE_TEST_SUITE_P(Texts, DateTable,
                         ::testing::Combine(::testing::ValuesIn(kUserLocales), ::testing::ValuesIn(kDates)));

// Texts of digits and separators take a shortcut through the reader. On every such
// text, under each kind of locale, it must give what the general reader gives and
// leave the same confirmed order.
TEST_F(DateHelperTest, ShortcutAgreesWithGeneralReader)
{
    // A fixed seed makes each run build the same texts, so a failing text can be reproduced.
    std::mt19937 random(20250615);
    // pick(n) returns a value from 0 to n-1.
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    // Repeated entries weight the draw toward "/", and "" joins fields with nothing between them.
    static const char *const separators[] = {"/", "/", "-", ".", "'", " ", "/ ", "' ", " - ", ":", "//", ""};
    static const char *const tails[] = {"", "", "", "T10:22:00", " 9:30", "T10:22:00.000[-5:EST]", " ", "\t"};
    // "x" is an order the helper does not know, and the empty entry means the preferred order.
    static const char *const formats[] = {"", "m/d/y", "d/m/y", "y/m/d", "D/M/Y", "x"};
    // Digits are listed more than once, so they come up more often than the marks. sizeof minus
    // one leaves out the terminating NUL.
    static const char alphabet[] = "0123456789012345678913/-.' :T\t";

    for (UserLocale locale : kUserLocales) {
        PinLocale(LocaleOf(locale));
        int dates = 0;
        const int runs = 6000;
        for (int i = 0; i < runs; ++i) {
            QString text;
            // About two in three texts are built from date-like fields. The rest are up to 14
            // random characters from the alphabet.
            if (pick(3) != 0) {
                // Two or three fields, mostly of the sizes dates have, between
                // separators that are mostly the same.
                const int fields = 2 + pick(2);
                const char *separator = separators[pick(std::size(separators))];
                if (pick(8) == 0)
                    text += QLatin1Char(' ');
                for (int f = 0; f < fields; ++f) {
                    if (f > 0) {
                        if (pick(4) == 0)
                            separator = separators[pick(std::size(separators))];
                        text += QLatin1String(separator);
                    }
                    // Cases 0 and 1 give a four-digit year from 1990 to 2049. Case 2 gives 0 to 99
                    // padded to one or two digits. Case 3 gives a run of 1 to 8 random digits. The
                    // rest give a month-sized or day-sized number padded to width 0, 1 or 2, so
                    // "7" may also come out as "07".
                    switch (pick(8)) {
                    case 0:
                    case 1:
                        text += QString::number(1990 + pick(60));
                        break;
                    case 2:
                        text += QString::number(pick(100)).rightJustified(pick(2) + 1, QLatin1Char('0'));
                        break;
                    case 3:
                        for (int k = 1 + pick(8); k > 0; --k)
                            text += QLatin1Char(char('0' + pick(10)));
                        break;
                    default:
                        text += QString::number(1 + pick(pick(2) ? 12 : 31))
                                    .rightJustified(pick(3), QLatin1Char('0'));
                        break;
                    }
                }
                text += QLatin1String(tails[pick(std::size(tails))]);
            } else {
                const int length = pick(15);
                for (int k = 0; k < length; ++k)
                    text += QLatin1Char(alphabet[pick(sizeof(alphabet) - 1)]);
            }
            const QString format = QLatin1String(formats[pick(std::size(formats))]);
            // A quarter of the calls pass 0, so the default year is used. The rest pass a year
            // from 1990 to 2029.
            const int yearToUse = pick(4) == 0 ? 0 : 1990 + pick(40);

            // Both paths start from the same confirmed text, so any difference in what either one
            // confirms shows in the comparison below.
            TDateHelper::SetConfirmedDateFormat(QStringLiteral("?"));
            TDateTime fast = -1;
            const bool fastOk = TDateHelper::ConvertDate(text, fast, format, yearToUse);
            const QString fastConfirmed = TDateHelper::ConfirmedDateFormat();

            TDateHelper::SetConfirmedDateFormat(QStringLiteral("?"));
            TDateTime general = -1;
            // ConvertDateGeneral is the reader without the shortcut, and it gets the same text,
            // order and year.
            const bool generalOk = RecognitionDetail::ConvertDateGeneral(text, general, format, yearToUse);
            const QString generalConfirmed = TDateHelper::ConfirmedDateFormat();

            ASSERT_EQ(fastOk, generalOk) << "«" << qPrintable(text) << "» with «" << qPrintable(format)
                                         << "» under " << NameOf(locale);
            // Both results started at -1, so this also compares what a failed read leaves behind.
            ASSERT_EQ(fast, general) << "«" << qPrintable(text) << "» with «" << qPrintable(format) << "»";
            ASSERT_EQ(fastConfirmed, generalConfirmed) << "«" << qPrintable(text) << "»";
            dates += fastOk ? 1 : 0;
        }
        // Enough of the texts are dates for the comparison to cover the whole way.
        EXPECT_GT(dates, runs / 10) << NameOf(locale);
    }
}

TEST_F(DateHelperTest, AmbiguousDatesConfirmNothing)
{
    // Both reads of the ambiguous text succeed, but neither proves an order, so the confirmed
    // order stays what the preferred one set.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("m/d/y"));
    TDateTime d = 0;
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03/04/2021"), d, QStringLiteral("m/d/y"), 0));
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03/04/2021"), d, QStringLiteral("d/m/y"), 0));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("m/d/y"));
    EXPECT_FALSE(TDateHelper::RescanNeeded());
}

TEST_F(DateHelperTest, DayAboveTwelveConfirmsItsOrder)
{
    TDateTime d = 0;
    // Month 13 is impossible, so the text reads day-first even though m/d/y was asked for. It
    // confirms d/m/y, which differs from the preferred m/d/y and so asks for a rescan.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("13/04/2021"), d, QStringLiteral("m/d/y"), 0));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("d/m/y"));
    EXPECT_TRUE(TDateHelper::RescanNeeded());
}

TEST_F(DateHelperTest, TwoDigitYearConfirmsOnlyInItsOwnYear)
{
    TDateTime d = 0;
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("15/03/21"), d, QStringLiteral("d/m/y"), 0));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("m/d/y")); // 2025 does not end in 21

    // 25 matches the last two digits of the pinned current year, so this day-first read does
    // confirm.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("15/03/25"), d, QStringLiteral("d/m/y"), 0));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("d/m/y"));
    EXPECT_EQ(d, At13(2025, 3, 15));
}

TEST_F(DateHelperTest, DayAndMonthWordConfirms)
{
    TDateTime d = 0;
    // A day written before a month word confirms d/m/y, even though m/d/y was asked for.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("15 MAR"), d, QStringLiteral("m/d/y"), 2020));
    EXPECT_EQ(d, At13(2020, 3, 15));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("d/m/y"));
}

TEST_F(DateHelperTest, MissingYearTakesDefaultYear)
{
    // DefaultYear is a public static field. ResetState puts it back to the current year after the
    // test.
    TDateHelper::DefaultYear = 2018;
    TDateTime d = 0;
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("15 MAR"), d, QStringLiteral("m/d/y"), 0));
    EXPECT_EQ(d, At13(2018, 3, 15));
    // A numeric text with only two fields takes the default year in the same way.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03/15"), d, QStringLiteral("m/d/y"), 0));
    EXPECT_EQ(d, At13(2018, 3, 15));
}

TEST_F(DateHelperTest, YearFirstFormsConfirmYearFirst)
{
    TDateTime d = 0;
    // An ISO time stamp read with no order given confirms year-first.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("2021-03-15T10:22:00"), d, QString(), 0));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("y/m/d"));

    // The preferred month-first order does not stop the eight-digit text from reading year-first
    // and confirming y/m/d.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("M/D/Y"));
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("20210315"), d, QString(), 0));
    EXPECT_EQ(d, At13(2021, 3, 15));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("y/m/d"));
}

TEST_F(DateHelperTest, BareNumberConfirmsNothing)
{
    TDateTime d = 0;
    // Six digits read as day, month and two-digit year under d/m/y, but a bare number confirms no
    // order.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("150321"), d, QStringLiteral("d/m/y"), 0));
    EXPECT_EQ(d, At13(2021, 3, 15));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("m/d/y"));
}

TEST_F(DateHelperTest, TwentyNinthFebruaryOfCommonYearIsZeroDate)
{
    TDateTime d = -1;
    // 29 February 2021 counts as read and returns true, yet gives the zero date. The leap year
    // 2024 gives the real date.
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("29/02/2021"), d, QStringLiteral("d/m/y"), 0));
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("29/02/2024"), d, QStringLiteral("d/m/y"), 0));
    EXPECT_EQ(d, At13(2024, 2, 29));
}

TEST_F(DateHelperTest, EmptyFormatUsesPreferred)
{
    // "D/M/Y" is stored as d/m/y, so an empty format reads day-first: 3 April.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("D/M/Y"));
    TDateTime d = 0;
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03/04/2021"), d, QString(), 0));
    EXPECT_EQ(d, At13(2021, 4, 3));
    // The overload without a format reads with the preferred order too.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03/04/2021"), d, 0));
    EXPECT_EQ(d, At13(2021, 4, 3));
}

TEST_F(DateHelperTest, UnknownFormatStartsMonthFirst)
{
    TDateTime d = 0;
    // The format here is not one of the helper's orders, so the read starts month-first and gives
    // 4 March.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03/04/2021"), d, QStringLiteral("dd.MM.yyyy"), 0));
    EXPECT_EQ(d, At13(2021, 3, 4));
}

TEST_F(DateHelperTest, CurrentYearMovesThePivot)
{
    // With the current year at 2040, "60" reads as 1960. InitCurrentYear takes the year back from
    // the pinned clock, and then "60" fails again as it does in the table.
    TDateHelper::SetCurrentYear(2040);
    TDateTime d = 0;
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("01/02/60"), d, QStringLiteral("m/d/y"), 0));
    EXPECT_EQ(d, At13(1960, 1, 2));
    EXPECT_EQ(TDateHelper::CurrentYear(), 2040);
    TDateHelper::InitCurrentYear();
    EXPECT_EQ(TDateHelper::CurrentYear(), kToday);
    EXPECT_FALSE(TDateHelper::ConvertDate(QStringLiteral("01/02/60"), d, QStringLiteral("m/d/y"), 0));
}

TEST_F(DateHelperTest, LocateMonth)
{
    // Three letters of an English name are enough. "JU" gives 0, while "JUN" and "JUL" tell June
    // from July.
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("MAR")), 3);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("MARC")), 3);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("march")), 3);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("JU")), 0);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("JUN")), 6);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("JUL")), 7);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("AUGU")), 8);
    // Blanks around the word and lower case still resolve, as do French names.
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral(" sept ")), 9);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("mars")), 3);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("décembre")), 12);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("XYZ")), 0);
    EXPECT_EQ(TDateHelper::LocateMonth(QString()), 0);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("12")), 0);
}

TEST_F(DateHelperTest, LocateMonthUsesLocaleNames)
{
    // Under nl_NL, the locale's month names and abbreviations resolve, and ConvertDate uses them
    // too.
    PinLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("OKTOBER")), 10);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("okt")), 10);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("mei")), 5);
    TDateTime d = 0;
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("15 okt 2021"), d, QStringLiteral("d/m/y"), 0));
    EXPECT_EQ(d, At13(2021, 10, 15));
}

TEST_F(DateHelperTest, MonthToEnglish)
{
    // The first foreign month word becomes the English full name, or the English abbreviation for
    // an abbreviated word. The rest of the text is kept. English words and digit-only texts come
    // back unchanged, case included.
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("15 mars 2021")), QStringLiteral("15 March 2021"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("DÉCEMBRE")), QStringLiteral("December"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("Januar")), QStringLiteral("January"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("JANUARY")), QStringLiteral("JANUARY"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("February")), QStringLiteral("February"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("Maart")), QStringLiteral("March"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("março")), QStringLiteral("March"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("MARÇO")), QStringLiteral("March"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("fév")), QStringLiteral("Feb"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("DIC")), QStringLiteral("Dec"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("März")), QStringLiteral("March"));
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("12/03/2021")), QStringLiteral("12/03/2021"));
    // First occurrence only.
    EXPECT_EQ(TDateHelper::MonthToEnglish(QStringLiteral("mars mars")), QStringLiteral("March mars"));
}

TEST_F(DateHelperTest, FormatLists)
{
    // This fixed order gives the indexes 0, 1 and 2 that GetDateFormatIndex and
    // GetDateFormatByIndex use.
    EXPECT_EQ(TDateHelper::GetDefaultDateFormats(),
              QStringList({QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d")}));
    EXPECT_EQ(TDateHelper::GetDateSeparators(), QStringList({QStringLiteral("/"), QStringLiteral("-"),
                                                             QStringLiteral("."), QStringLiteral("'")}));
    PinLocale(QLocale(QLocale::German, QLocale::Germany));
    // Under de_DE the locale's own "." moves to the front, and the other separators keep their
    // order.
    EXPECT_EQ(TDateHelper::GetDateSeparators(), QStringList({QStringLiteral("."), QStringLiteral("/"),
                                                             QStringLiteral("-"), QStringLiteral("'")}));
}

TEST_F(DateHelperTest, FormatIndexAndEntries)
{
    // Only the order of the letters counts, so "MM/DD/YYYY" is index 0. An unknown text gives -1,
    // and an empty one gives the index of the preferred order.
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QStringLiteral("MM/DD/YYYY")), 0);
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QStringLiteral("d/m/y")), 1);
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QStringLiteral("Y/M/D")), 2);
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QStringLiteral("x")), -1);
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QString()), 0);
    TDateHelper::SetPreferredDateFormat(QStringLiteral("D/M/Y"));
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QString()), 1);

    // A negative index gives the first entry, and an index past the end gives an empty string. A
    // caller's own list replaces the default list.
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(-3), QStringLiteral("m/d/y"));
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(2), QStringLiteral("y/m/d"));
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(3), QString());
    const QStringList own = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(1, &own), QStringLiteral("b"));
}

TEST_F(DateHelperTest, CurrentDateFormat)
{
    // GetCurrentDateFormat follows the preferred order, which is stored reduced to single letters.
    EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QStringLiteral("m/d/y"));
    TDateHelper::SetPreferredDateFormat(QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("d/m/y"));
    EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QStringLiteral("d/m/y"));
    // A text that is no known order falls back to m/d/y and also resets the confirmed order.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("nonsense"));
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("m/d/y"));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("m/d/y"));
}

TEST_F(DateHelperTest, NormalizeDateFormat)
{
    // Each separator is wrapped in double quotes. Quotes already around letters are dropped, and
    // an empty format stays empty.
    EXPECT_EQ(TDateHelper::NormalizeDateFormat(QStringLiteral("MM/DD/YYYY")),
              QStringLiteral("MM\"/\"DD\"/\"YYYY"));
    EXPECT_EQ(TDateHelper::NormalizeDateFormat(QStringLiteral("MM/DD'YYYY")),
              QStringLiteral("MM\"/\"DD\"'\"YYYY"));
    EXPECT_EQ(TDateHelper::NormalizeDateFormat(QStringLiteral("\"dd\".mm")), QStringLiteral("dd\".\"mm"));
    EXPECT_EQ(TDateHelper::NormalizeDateFormat(QString()), QString());
}

TEST_F(DateHelperTest, StartUpFollowsLocaleShortDatePattern)
{
    // sv_SE's year-first short date starts year-first. en_GB's day-first pattern still starts
    // month-first, and both years come from the pinned clock.
    PinLocale(QLocale(QLocale::Swedish, QLocale::Sweden)); // yyyy-MM-dd
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("y/m/d"));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("y/m/d"));
    PinLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); // dd/MM/yyyy
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("m/d/y"));
    EXPECT_EQ(TDateHelper::DefaultYear, kToday);
    EXPECT_EQ(TDateHelper::CurrentYear(), kToday);
}

// Texts that take the reader down its rare paths (a time cut with nothing before
// it, a zone mark alone, separators only, ordinal letters without a number, a
// number too long for an integer) end in a plain answer: not a date and the zero
// date, or a real date at 13:00.
TEST_F(DateHelperTest, OddTextsGiveAPlainAnswer)
{
    struct OddCase
    {
        const char *text;
        int year, month, day; // 0/0/0: not a date
    };
    // Every text is read with no order given and yearToUse 0.
    const OddCase cases[] = {
        {"", 0, 0, 0},
        {"(", 0, 0, 0},
        {"UTC", 0, 0, 0},
        {" (UTC", 0, 0, 0},
        {"::::", 0, 0, 0},
        {"T:", 0, 0, 0},
        {"/////", 0, 0, 0},
        {"....", 0, 0, 0},
        {"'''", 0, 0, 0},
        {"--", 0, 0, 0},
        {"ST ND RD TH", 0, 0, 0},
        {"DE DE DE", 0, 0, 0},
        {"\xC2\xA0", 0, 0, 0},
        {"MAR21/", 0, 0, 0},
        {"12345678", 0, 0, 0},
        {"-5/-5/-5", 0, 0, 0},
        {"\xF0\x9F\x98\x80 15 MAR", 0, 0, 0},
        // A field too long for an integer reads as 0, and year 0 is 2000.
        {"99999999999999999999/1/1", 2000, 1, 1},
        {"1/1/99999999999", 2000, 1, 1},
    };
    for (const OddCase &c : cases) {
        TDateTime d = -1;
        const bool ok = TDateHelper::ConvertDate(QString::fromUtf8(c.text), d, QString(), 0);
        if (c.year == 0) {
            EXPECT_FALSE(ok) << "«" << c.text << "» read as "
                             << qPrintable(DateTimeUtil::ToQDate(d).toString(Qt::ISODate));
            EXPECT_EQ(d, 0.0) << "«" << c.text << "»";
        } else {
            EXPECT_TRUE(ok) << "«" << c.text << "»";
            EXPECT_EQ(d, At13(c.year, c.month, c.day))
                << "«" << c.text << "» read as "
                << qPrintable(DateTimeUtil::ToQDateTime(d).toString(Qt::ISODate));
        }
    }
    // None of these texts, including the two that read as dates, confirms an order.
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), TDateHelper::PreferredDateFormat());
}

TEST_F(DateHelperTest, IsDate)
{
    EXPECT_TRUE(TDateHelper::IsDate(QStringLiteral("15 MAR")));
    EXPECT_TRUE(TDateHelper::IsDate(QStringLiteral("2021-03-15")));
    EXPECT_FALSE(TDateHelper::IsDate(QStringLiteral("Opening Balance 01/01/2021")));
    EXPECT_FALSE(TDateHelper::IsDate(QStringLiteral("$12.50")));
    EXPECT_FALSE(TDateHelper::IsDate(QStringLiteral("STARBUCKS"), true));
}

// Reads the dates of a "file" the way the loader does: preferred order first,
// then a rescan in the confirmed order when the file proved another one.
struct FileRead
{
    // Holds one date per raw text; a text that is never read keeps 0.
    QList<TDateTime> dates;
    bool rescanned = false;
};

// The first pass reads in the preferred order. If a rescan is needed, the confirmed order is
// adopted and every text is read again. A second read that fails keeps the first-pass date.
FileRead ReadFile(const QStringList &raw)
{
    FileRead r;
    for (const QString &s : raw) {
        TDateTime d = 0;
        TDateHelper::ConvertDate(s, d, QString(), 0);
        r.dates.append(d);
    }
    if (TDateHelper::RescanNeeded()) {
        r.rescanned = true;
        TDateHelper::SetConfirmedAsPreferredDateFormat();
        for (qsizetype i = 0; i < raw.size(); ++i) {
            TDateTime d = 0;
            if (TDateHelper::ConvertDate(raw[i], d, 0))
                r.dates[i] = d;
        }
    }
    return r;
}

TEST_F(DateHelperTest, FileProvesDayFirst)
{
    TDateHelper::SetPreferredDateFormat(QStringLiteral("m/d/y"));
    const QStringList raw = {QStringLiteral("03/04/2021"), QStringLiteral("13/04/2021"),
                             QStringLiteral("05/04/2021")};
    // Reading alone, without a rescan, shows what the first pass of a loader gets.
    QList<TDateTime> first;
    for (const QString &s : raw) {
        TDateTime d = 0;
        ASSERT_TRUE(TDateHelper::ConvertDate(s, d, QString(), 0));
        first.append(d);
    }
    // "05/04/2021" is still read month-first: confirming d/m/y does not change the order tried
    // until that order is adopted.
    EXPECT_EQ(first, QList<TDateTime>({At13(2021, 3, 4), At13(2021, 4, 13), At13(2021, 5, 4)}));
    ASSERT_TRUE(TDateHelper::RescanNeeded());

    // Setting the preferred order also resets the confirmed one, so ReadFile starts fresh.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("m/d/y"));
    const FileRead r = ReadFile(raw);
    EXPECT_TRUE(r.rescanned);
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("d/m/y"));
    // The rescan reads every date day-first: 3 April, 13 April, 5 April.
    EXPECT_EQ(r.dates, QList<TDateTime>({At13(2021, 4, 3), At13(2021, 4, 13), At13(2021, 4, 5)}));
    EXPECT_FALSE(TDateHelper::RescanNeeded());

    // The adopted order stays for the next file.
    const FileRead next = ReadFile({QStringLiteral("01/02/2021")});
    EXPECT_FALSE(next.rescanned);
    EXPECT_EQ(next.dates.value(0), At13(2021, 2, 1));
}

TEST_F(DateHelperTest, AmbiguousFileKeepsOrder)
{
    // Neither date fits only one order, so nothing is confirmed and the fixture's m/d/y stays.
    const FileRead r = ReadFile({QStringLiteral("01/02/2021"), QStringLiteral("03/04/2021")});
    EXPECT_FALSE(r.rescanned);
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("m/d/y"));
}

TEST_F(DateHelperTest, LastConfirmationWins)
{
    // "13/04/2021" confirms d/m/y, and then "04/13/2021" confirms m/d/y again. That matches the
    // preferred order, so no rescan happens and the first date keeps its only reading, 13 April.
    const FileRead r = ReadFile({QStringLiteral("13/04/2021"), QStringLiteral("04/13/2021")});
    EXPECT_FALSE(r.rescanned);
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("m/d/y"));
    EXPECT_EQ(r.dates.value(0), At13(2021, 4, 13));
}

TEST_F(DateHelperTest, RescanComparesFirstLetters)
{
    TDateHelper::SetPreferredDateFormat(QStringLiteral("d/m/y"));
    TDateHelper::SetConfirmedDateFormat(QStringLiteral("D/M/Y"));
    // The first letters compare without regard to case, so "D/M/Y" matches "d/m/y".
    EXPECT_FALSE(TDateHelper::RescanNeeded());
    TDateHelper::SetConfirmedDateFormat(QStringLiteral("Y-M-D"));
    EXPECT_TRUE(TDateHelper::RescanNeeded());
    TDateHelper::SetConfirmedAsPreferredDateFormat();
    // The confirmed text is adopted exactly as it was set, not reduced to "y/m/d".
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("Y-M-D"));
    EXPECT_FALSE(TDateHelper::RescanNeeded());
}

// One loader's run through the protocol, step by step: the order in force, date
// tests over a run of dates (a payee clean-up confirms by the way), the confirmation
// a later date makes, the rescan decision, the adopted order and the next file.
TEST_F(DateHelperTest, LearningProtocolSequence)
{
    TDateHelper::SetPreferredDateFormat(QStringLiteral("M/D/Y"));
    // The preferred text is stored in lower case, and setting it also sets the confirmed order.
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("m/d/y"));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("m/d/y"));
    EXPECT_FALSE(TDateHelper::RescanNeeded());

    // Ambiguous dates prove nothing; the text that is no date changes nothing.
    for (const char *text : {"03/04/2021", "05/04/2021", "STARBUCKS", "12/11/2021"})
        TDateHelper::IsDate(QString::fromLatin1(text));
    // The ambiguous dates and the text that is no date left the confirmed order as it was.
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("m/d/y"));
    EXPECT_FALSE(TDateHelper::RescanNeeded());

    EXPECT_TRUE(TDateHelper::IsDate(QStringLiteral("13/04/2021")));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("d/m/y"));
    EXPECT_TRUE(TDateHelper::RescanNeeded());
    // A date test is no read: the order tried first is still month-first.
    TDateTime d = 0;
    // The overload without a format still uses the preferred m/d/y, because the confirmed order
    // has not been adopted yet.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03/04/2021"), d, 0));
    EXPECT_EQ(d, At13(2021, 3, 4));

    // A later date that proves month-first wins over the earlier one ...
    TDateHelper::SetConfirmedDateFormat(QStringLiteral("m/d/y"));
    // Confirming the preferred order again clears the rescan request.
    EXPECT_FALSE(TDateHelper::RescanNeeded());
    // ... and the confirmed text is kept as given; only its first letter counts.
    TDateHelper::SetConfirmedDateFormat(QStringLiteral("DD.MM.YYYY"));
    // The text is kept with its dots and capitals, but its leading "D" asks for a rescan.
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("DD.MM.YYYY"));
    ASSERT_TRUE(TDateHelper::RescanNeeded());

    TDateHelper::SetConfirmedAsPreferredDateFormat();
    EXPECT_FALSE(TDateHelper::RescanNeeded());
    // The adopted text is stored as given, while GetCurrentDateFormat reports its reduced form.
    EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QStringLiteral("d/m/y"));
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03/04/2021"), d, 0));
    EXPECT_EQ(d, At13(2021, 4, 3));

    // The next file writes year first: its first unambiguous date asks for another
    // rescan, after which day-first texts still read by the wrap-round of orders.
    EXPECT_TRUE(TDateHelper::IsDate(QStringLiteral("2021-03-15")));
    // The year-first text proves y/m/d, which differs from the adopted day-first order.
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("y/m/d"));
    ASSERT_TRUE(TDateHelper::RescanNeeded());
    TDateHelper::SetConfirmedAsPreferredDateFormat();
    EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QStringLiteral("y/m/d"));
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("2021/04/03"), d, 0));
    EXPECT_EQ(d, At13(2021, 4, 3));
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03/04/2021"), d, 0));
    EXPECT_EQ(d, At13(2021, 3, 4)); // y/m/d fails, m/d/y comes next

    // A new preferred order resets the confirmed one.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("D/M/Y"));
    // The confirmed order follows the new preferred one, so no rescan is asked for.
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("d/m/y"));
    EXPECT_FALSE(TDateHelper::RescanNeeded());
}

TEST_F(DateHelperTest, IsDateMayConfirm)
{
    // IsDate confirms an order just as ConvertDate does: day 15 proves d/m/y here.
    EXPECT_TRUE(TDateHelper::IsDate(QStringLiteral("15/03/2021")));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("d/m/y"));
    EXPECT_TRUE(TDateHelper::RescanNeeded());
}

TEST_F(DateHelperTest, ResetStateRestoresStartUp)
{
    TDateHelper::SetPreferredDateFormat(QStringLiteral("d/m/y"));
    TDateHelper::SetCurrentYear(1999);
    TDateHelper::DefaultYear = 1990;
    // ResetState brings back the orders from the pinned en_US locale, and both years from the
    // pinned clock.
    TDateHelper::ResetState();
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("m/d/y"));
    EXPECT_EQ(TDateHelper::CurrentYear(), kToday);
    EXPECT_EQ(TDateHelper::DefaultYear, kToday);
}

} // namespace
