/*
 * Tests LocaleInfo, which answers questions about number separators, date patterns and month names
 * from the system locale or from an override. An override is either a whole QLocale or a Facts
 * value taken from Current() and then edited. Reset, which TearDown calls, returns every answer to
 * QLocale::system().
 */
#include "platform/Locale.h"

#include <gtest/gtest.h>

namespace {

class LocaleTest : public ::testing::Test
{
protected:
    void TearDown() override { LocaleInfo::Reset(); }
};

TEST_F(LocaleTest, PinnedLocalesGiveTheirFacts)
{
    struct Case
    {
        QLocale locale;
        const char *decimal;
        const char *dateSeparator;
        const char *pattern; // with a four-digit year, as the Windows short date has it
        const char *shortJanuary;
        const char *longMarch;
    };
    // Each SetOverride replaces the override from the previous case, so no Reset is needed between
    // cases.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), ".", "/", "M/d/yyyy", "Jan", "March"},
        {QLocale(QLocale::German, QLocale::Germany), ",", ".", "dd.MM.yyyy", "Jan.", "März"},
        {QLocale(QLocale::Swedish, QLocale::Sweden), ",", "-", "yyyy-MM-dd", "jan.", "mars"},
        {QLocale(QLocale::Japanese, QLocale::Japan), ".", "/", "yyyy/MM/dd", "1月", "3月"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        LocaleInfo::SetOverride(c.locale);
        EXPECT_EQ(LocaleInfo::DecimalSeparator(), QString::fromUtf8(c.decimal));
        EXPECT_EQ(LocaleInfo::DateSeparator(), QString::fromUtf8(c.dateSeparator));
        EXPECT_EQ(LocaleInfo::ShortDatePattern(), QString::fromUtf8(c.pattern));
        EXPECT_EQ(LocaleInfo::ShortMonthName(1), QString::fromUtf8(c.shortJanuary));
        EXPECT_EQ(LocaleInfo::LongMonthName(3), QString::fromUtf8(c.longMarch));
        EXPECT_EQ(LocaleInfo::UserLocale(), c.locale);
    }
    // Month numbers outside 1 to 12 give an empty name; these checks run with the last override,
    // Japanese, still set.
    EXPECT_EQ(LocaleInfo::ShortMonthName(0), "");
    EXPECT_EQ(LocaleInfo::LongMonthName(13), "");
}

TEST_F(LocaleTest, ExplicitFactsAndResetReturnToTheSystem)
{
    LocaleInfo::SetOverride(QLocale(QLocale::German, QLocale::Germany));
    // Current() gives the facts of the active override, so changing one field and setting the
    // facts back overrides only that field, as the unchanged date separator shows.
    LocaleInfo::Facts facts = LocaleInfo::Current();
    facts.decimalSeparator = QStringLiteral("'");
    LocaleInfo::SetOverride(facts);
    EXPECT_EQ(LocaleInfo::DecimalSeparator(), "'");
    EXPECT_EQ(LocaleInfo::DateSeparator(), ".");

    LocaleInfo::Reset();
    // After Reset the answers are compared with QLocale::system() itself, so the check holds
    // whatever locale the machine uses.
    EXPECT_EQ(LocaleInfo::UserLocale(), QLocale::system());
    EXPECT_EQ(LocaleInfo::DecimalSeparator(), QString(QLocale::system().decimalPoint()));
}

TEST_F(LocaleTest, NamesOfALocale)
{
    const QLocale fr(QLocale::French, QLocale::Canada);
    EXPECT_EQ(LocaleInfo::IsoLanguageCode(fr), "fr");
    EXPECT_EQ(LocaleInfo::IsoCountryCode(fr), "CA");
    // The native name expected is the one for the language as used in the country, not the plain
    // language name.
    EXPECT_EQ(LocaleInfo::NativeLanguageName(fr), QString::fromUtf8("français canadien"));
    // Only a lower bound is checked here, not an exact count.
    EXPECT_GT(LocaleInfo::InstalledLocales().size(), 100);
}

} // namespace
