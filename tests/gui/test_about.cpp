// The About box: its notice of years, its links and its texts.

#include "gui/OffscreenApp.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "services/gui/AboutBox.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Every test that builds a widget calls this first, so the single offscreen application exists
// before any widget does.
QApplication &App()
{
    return OffscreenApp();
}

class AboutTest : public ::testing::Test
{
protected:
    // Puts the clock back after each test, so a year fixed by Year() does not leak into other
    // tests.
    void TearDown() override { Clock::Reset(); }
    // Fixes the current time at 1 March of the given year; the notice reads only the year.
    static void Year(int year) { Clock::SetNow(DateTimeUtil::EncodeDate(year, 3, 1)); }
};

TEST_F(AboutTest, TheNoticeShowsTheFirstYearAloneUntilAnotherBegins)
{
    Year(2008);
    EXPECT_EQ(TfmAbout::GetCopyright(2008), QStringLiteral("Copyright \u00A9 2008 Tamberlyn"));
    Year(2026);
    // Once the current year differs from the first year, it follows the first year after a comma.
    EXPECT_EQ(TfmAbout::GetCopyright(2008), QStringLiteral("Copyright \u00A9 2008, 2026 Tamberlyn"));
}

TEST_F(AboutTest, TheProductLinkAsksForThePageOfTheRunningVersion)
{
    EXPECT_EQ(TfmAbout::ProductTarget(QStringLiteral("https://example.org/vantorel/"), QStringLiteral("3.0.9.0")),
              QStringLiteral("https://example.org/vantorel/?version=3.0.9.0"));
    // The version goes into the query as given, with the space percent-encoded as %20.
    EXPECT_EQ(TfmAbout::ProductTarget(QStringLiteral("https://example.org/vantorel/"),
                                      QStringLiteral("3.0.9.0-build 7")),
              QStringLiteral("https://example.org/vantorel/?version=3.0.9.0-build%207"));
}

TEST_F(AboutTest, TheBoxShowsNameVersionNoticeAndLinks)
{
    // The application must exist before the box is constructed.
    App();
    Year(2026);
    TfmAbout box(nullptr, QStringLiteral("Vantorel"), QStringLiteral("3.0.9.0"),
                 QStringLiteral("https://example.org/vantorel/"), 2008);
    auto text = [&box](const char *name) {
        auto *label = box.findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(text("laProductName"), QStringLiteral("Vantorel"));
    EXPECT_TRUE(box.findChild<QLabel *>(QStringLiteral("laProductName"))->font().bold());
    EXPECT_EQ(text("laVersion"), QStringLiteral("Version 3.0.9.0"));
    EXPECT_EQ(text("laCopyright"), QStringLiteral("Copyright \u00A9 2008, 2026 Tamberlyn"));
    // The www label holds rich text whose href carries the version query that ProductTarget
    // builds.
    EXPECT_TRUE(text("www").contains(QStringLiteral("href=\"https://example.org/vantorel/?version=3.0.9.0\"")));
    EXPECT_TRUE(text("laMakerSite").contains(QStringLiteral("https://example.org/")));

    // A build that knows no web site shows no link.
    TfmAbout bare(nullptr, QStringLiteral("Vantorel"), QStringLiteral("3.0.9.0"), QString(), 2008);
    // An empty site address means no www label is created at all, not just an empty one.
    EXPECT_EQ(bare.findChild<QLabel *>(QStringLiteral("www")), nullptr);
}

} // namespace
