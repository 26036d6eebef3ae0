// Where a stored window place opens on a screen's available area.

#include "gui/OffscreenApp.h"
#include "app/WorkbenchFixture.h"
#include "app/gui/MainWindow.h"
#include "app/gui/WindowPlacement.h"

#include <QScreen>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

TEST(WindowPlacement, TheStoredPlaceIsFittedIntoTheAvailableArea)
{
    // A 1600x1000 screen with a 40-pixel panel at the top.
    const QRect area(0, 40, 1600, 960);
    const struct
    {
        const char *name;
        QRect wanted;
        QRect fitted;
    } cases[] = {
        {"inside stays", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"exactly the area", area, area},
        {"stored under scale factor 2: wider and taller", QRect(50, 60, 3200, 1900), area},
        {"wider only, kept at its height", QRect(300, 200, 2100, 500), QRect(0, 200, 1600, 500)},
        {"off the right edge moves left", QRect(1200, 100, 800, 600), QRect(800, 100, 800, 600)},
        {"off the bottom moves up", QRect(100, 700, 800, 600), QRect(100, 400, 800, 600)},
        {"above the panel moves down", QRect(100, 0, 800, 600), QRect(100, 40, 800, 600)},
        {"left of the screen moves right", QRect(-500, 100, 800, 600), QRect(0, 100, 800, 600)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitIntoArea(c.wanted, area), c.fitted) << c.name;

    // A second screen right of the first keeps the window on that screen.
    const QRect right(1600, 0, 1280, 1024);
    EXPECT_EQ(FitIntoArea(QRect(1700, 50, 3000, 700), right), QRect(1600, 50, 1280, 700));
    // No area known: nothing to fit into.
    EXPECT_EQ(FitIntoArea(QRect(10, 20, 3000, 2000), QRect()), QRect(10, 20, 3000, 2000));
}

class StoredPlaceTest : public WorkbenchTest
{
};

// A place stored on a larger screen, or under a larger scale factor, opens
// inside the screen, and the window can be as narrow as the screen: its panels
// scroll instead.
TEST_F(StoredPlaceTest, ARestoredWindowFitsTheScreen)
{
    OffscreenApp();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TStorage::InitStorages(AppIdentity::InternalName());
    TStorage &store = TStorage::AppStorage();
    store.WriteString(QStringLiteral("installed"), QStringLiteral("46000"));
    // Half as large again as the screen, its centre on the screen.
    store.WriteInteger(QStringLiteral("formleft"), area.left() + 10);
    store.WriteInteger(QStringLiteral("formtop"), area.top() + 10);
    store.WriteInteger(QStringLiteral("formwidth"), area.width() * 3 / 2);
    store.WriteInteger(QStringLiteral("formheight"), area.height() * 3 / 2);
    TfmMain::SetCommandLine(TCommandLine());
    TMainWindow w;
    w.RunFirstIdle = false;
    w.Start();
    // The stored size is the inside's; the frame starts inside the area.
    EXPECT_LE(w.width(), area.width());
    EXPECT_LE(w.height(), area.height());
    EXPECT_TRUE(area.contains(w.frameGeometry().topLeft()));
    EXPECT_LE(w.minimumSizeHint().width(), area.width());
    EXPECT_LE(w.minimumSizeHint().height(), area.height());
    w.close();
}

} // namespace
