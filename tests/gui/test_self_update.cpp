// The update offer window and the update command: the window's texts, its three
// endings, stopping a download with "Later", and the command's messages.

#include "app/settings/settings_helper.h"
#include "i18n/Translator.h"
#include "platform/Folders.h"
#include "services/gui/SelfUpdate.h"
#include "services/http_server_helpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Tests the update offer window and the update command by letting each call block in its own event
// loop while a polling timer finds the modal window and clicks its buttons. In the window tests,
// the proceed callback passed to ShowUpdate acts as the download, calling progress, cancel and
// failure the way a real one would. The command tests run RunUpdateCheck against a loopback HTTP
// server whose answers are set per path. Settings and temporary folders point into a temporary
// directory, and messages are collected through a hook instead of being shown. App builds the
// single QApplication every test shares, and each teardown resets the process-wide state the tests
// change.
QApplication &App()
{
    // argc and argv are static because QApplication keeps references to them for its whole life,
    // so they must outlive this call.
    static int argc = 1;
    static char name[] = "vantorel-self-update-tests";
    static char *argv[] = {name, nullptr};
    // The offscreen platform is forced only when the environment picks none, so windows can be
    // shown without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A function-local static builds the application on the first call and never deletes it, so
    // every later test reuses the same object.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// Runs action on the modal window once it is shown (the update command asks the
// server first, in an event loop of its own).
void OnceShown(const std::function<void(TfmSelfUpdate &)> &action)
{
    // Polling is needed because ShowUpdate and RunUpdateCheck do not return until the window
    // closes, so no code after them can reach it; the timer lives on the heap and deletes itself
    // once it has acted.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *window = qobject_cast<TfmSelfUpdate *>(QApplication::activeModalWidget());
        // Ticks that come before the window is the active modal and visible are skipped, so the
        // action runs exactly once, on the first tick that finds it.
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(*window);
    });
    timer->start(10);
}

// Finds a button by object name; it gives null when the window has no child of that name.
QPushButton *Button(TfmSelfUpdate &window, const char *name)
{
    return window.findChild<QPushButton *>(QLatin1String(name));
}

class SelfUpdateWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { App(); }
    // Clears the message hook, the updater, the storages and the language that tests set, so the
    // next test starts from the defaults.
    void TearDown() override
    {
        SetUpdateMessageHook({});
        TSelfUpdater::Reset();
        TStorage::ResetStorages();
        ResetTranslator();
    }
};

TEST_F(SelfUpdateWindowTest, TheOfferShowsTheVersionTheDetailsAsTextAndTheLink)
{
    TfmSelfUpdate window(nullptr);
    window.Prepare(QStringLiteral("3.0.10.0"), QStringLiteral("<b>Faster</b> & smaller"), {},
                   QStringLiteral("https://example.org/vantorel/download"), QString());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Auto Update"));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("laVersion"))->text(),
              QStringLiteral("New version 3.0.10.0 is available!"));
    EXPECT_EQ(window.findChild<QPlainTextEdit *>(QStringLiteral("meDescription"))->toPlainText(),
              QStringLiteral("<b>Faster</b> & smaller"));
    // Plain-text format makes the link label show the address literally instead of reading it as
    // markup.
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("www"))->textFormat(), Qt::PlainText);
    // Without a target the link opens what it shows.
    EXPECT_EQ(window.LinkTarget(), QStringLiteral("https://example.org/vantorel/download"));
    // The progress bar stays hidden until a download reports progress.
    EXPECT_TRUE(window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->isHidden());
    EXPECT_EQ(Button(window, "btUpdate")->text(), QStringLiteral("Update Now"));
    EXPECT_EQ(Button(window, "btLater")->text(), QStringLiteral("Later"));

    // A language's texts replace the built-in ones, the version line included.
    window.Translate(31002, QStringLiteral("Neue Version %s ist da!"));
    window.Translate(31005, QStringLiteral("Sp\u00E4ter"));
    window.Translate(31007, QStringLiteral("Keine Updates"));
    window.Translate(31008, QStringLiteral("Nicht gepr\u00FCft"));
    window.PostTranslate();
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("laVersion"))->text(),
              QStringLiteral("Neue Version 3.0.10.0 ist da!"));
    EXPECT_EQ(Button(window, "btLater")->text(), QStringLiteral("Sp\u00E4ter"));
    // The failure and unverified texts are kept for later messages, not shown in the window.
    EXPECT_EQ(window.FailedText(), QStringLiteral("Keine Updates"));
    EXPECT_EQ(window.UnverifiedText(), QStringLiteral("Nicht gepr\u00FCft"));
}

TEST_F(SelfUpdateWindowTest, LaterBeforeAnyDownloadClosesWithCancel)
{
    int proceeded = 0;
    OnceShown([](TfmSelfUpdate &window) { Button(window, "btLater")->click(); });
    // Clicking "Later" before "Update Now" never calls the proceed callback, which the zero count
    // checks.
    EXPECT_EQ(TfmSelfUpdate::ShowUpdate(
                  nullptr, QStringLiteral("3.1"), QString(),
                  [&](auto, auto, auto) { return ++proceeded > 0; }, QString(), QString()),
              mrCancel);
    EXPECT_EQ(proceeded, 0);
}

TEST_F(SelfUpdateWindowTest, AStartedProgramEndsTheWindowWithOkEvenAfterTheLastFailureCall)
{
    int shownAt = -1;
    OnceShown([](TfmSelfUpdate &window) { Button(window, "btUpdate")->click(); });
    // The callback runs while the window is up: progress(40) shows the bar at 40, "Update Now" is
    // disabled, and cancel answers false because "Later" was not clicked. Returning true still
    // ends with mrOk after failure() was called.
    const int result = TfmSelfUpdate::ShowUpdate(
        nullptr, QStringLiteral("3.1"), QString(),
        [&](TUpdateProgressProc progress, TUpdateCancelProc cancel, TUpdateFailureProc failure) {
            progress(40);
            auto *window = qobject_cast<TfmSelfUpdate *>(QApplication::activeModalWidget());
            auto *bar = window->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
            shownAt = bar->isVisible() ? bar->value() : -1;
            EXPECT_FALSE(Button(*window, "btUpdate")->isEnabled());
            EXPECT_FALSE(cancel());
            failure();
            return true;
        },
        QString(), QString());
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(shownAt, 40);
}

TEST_F(SelfUpdateWindowTest, LaterDuringTheDownloadStopsItAndEndsWithAbort)
{
    int polls = 0;
    OnceShown([](TfmSelfUpdate &window) {
        QTimer::singleShot(50, &window, [&window] { Button(window, "btLater")->click(); });
        Button(window, "btUpdate")->click();
    });
    // "Later" is clicked 50 ms after "Update Now", and the loop checks cancel every millisecond;
    // the 10000-poll cap keeps the test finite if cancel never turns true.
    const int result = TfmSelfUpdate::ShowUpdate(
        nullptr, QStringLiteral("3.1"), QString(),
        [&](TUpdateProgressProc progress, TUpdateCancelProc cancel, TUpdateFailureProc failure) {
            // A download that never ends by itself.
            for (int position = 0; polls < 10000; position = (position + 1) % 100) {
                progress(position);
                ++polls;
                if (cancel())
                    break;
                QThread::msleep(1);
            }
            failure();
            return false;
        },
        QString(), QString());
    // Ending with mrAbort comes from the cancel, even though the callback returned false.
    EXPECT_EQ(result, mrAbort);
    EXPECT_LT(polls, 10000);
}

// The update command against a loopback server, with the downloads in a
// temporary folder of the test's.
class UpdateCommandTest : public SelfUpdateWindowTest
{
protected:
    // The temp folder, the settings file and UpdateURL all point into the test's directory and
    // server before any check runs; the hook gathers each message text instead of showing it.
    void SetUp() override
    {
        SelfUpdateWindowTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        Folders::SetOverride(Folders::Kind::Temp, Dir.path());
        TStorage::AppStorage().AssignFile(Dir.filePath(QStringLiteral("vantorel.ini")));
        TStorage::AppStorage().WriteString(QStringLiteral("UpdateURL"), Server.Url());
        // A 32-byte key given in hex is set, so checks go on to the package and manifest; one test
        // removes it later.
        TSelfUpdater::SetPublicKey(QByteArray(32, '\x07').toHex());
        SetUpdateMessageHook([this](QWidget *, const QString &text) { Messages << text; });
    }
    void TearDown() override
    {
        Folders::Reset();
        SelfUpdateWindowTest::TearDown();
    }

    // First: the server's socket needs the application's event dispatcher.
    QApplication &Application = App();
    QTemporaryDir Dir;
    TLoopbackHttpServer Server;
    QStringList Messages;
};

TEST_F(UpdateCommandTest, TheUpdateCommandTellsUpToDateNotAvailableAndNotVerified)
{
    Server.Answer(QStringLiteral("/vantorel.inf"), {200, "version=1.0.0.0\ndescription=old\n"});
    // An older version on the server gives urUpToDate and one message.
    EXPECT_EQ(RunUpdateCheck(nullptr), urUpToDate);
    // A newer version declined with "Later": no message.
    Server.Answer(QStringLiteral("/vantorel.inf"), {200, "version=99.0.0.0\n"});
    OnceShown([](TfmSelfUpdate &window) { Button(window, "btLater")->click(); });
    EXPECT_EQ(RunUpdateCheck(nullptr), urNoAnswer);
    // A package whose manifest does not verify is said to be so.
    Server.Answer(QStringLiteral("/vantorel.zip"), {200, "a package"});
    Server.Answer(QStringLiteral("/vantorel.zip.manifest"), {200, QByteArray(100, 'x')});
    OnceShown([](TfmSelfUpdate &window) { Button(window, "btUpdate")->click(); });
    EXPECT_EQ(RunUpdateCheck(nullptr), urUnverified);
    // No answer: no message.
    Server.Answer(QStringLiteral("/vantorel.inf"), {503, "busy"});
    // A 503 answer gives urNoAnswer and, like "Later" before a download, no message.
    EXPECT_EQ(RunUpdateCheck(nullptr), urNoAnswer);
    // A build without a public key can install nothing and says so.
    TSelfUpdater::SetPublicKey(QByteArray());
    // With no key, the check fails and gives the "not available" message.
    EXPECT_EQ(RunUpdateCheck(nullptr), urFailed);

    EXPECT_EQ(Messages,
              (QStringList{QStringLiteral("The application is up to date"),
                           QStringLiteral("The update package could not be verified; nothing was installed"),
                           QStringLiteral("Updates are not available at this moment")}));
    // Six requests are one info file for each of the first four checks plus the package and
    // manifest of the unverified one, so the check without a key sent none.
    ASSERT_EQ(Server.Requests().size(), 6);
    // The first request tells the server the running version in its query.
    EXPECT_TRUE(Server.Requests()[0].Query.startsWith(QStringLiteral("version=")));
}

TEST_F(UpdateCommandTest, TheUnverifiedPackageIsToldInTheLanguageInForce)
{
    // With German in force, the unverified message comes out in German.
    GetTranslator().SetLanguage(QStringLiteral("de"));
    Server.Answer(QStringLiteral("/vantorel.inf"), {200, "version=99.0.0.0\n"});
    Server.Answer(QStringLiteral("/vantorel.zip"), {200, "a package"});
    Server.Answer(QStringLiteral("/vantorel.zip.manifest"), {200, QByteArray(100, 'x')});
    OnceShown([](TfmSelfUpdate &window) { Button(window, "btUpdate")->click(); });
    EXPECT_EQ(RunUpdateCheck(nullptr), urUnverified);
    EXPECT_EQ(Messages,
              QStringList{QStringLiteral(
                  "Das Update-Paket konnte nicht \u00FCberpr\u00FCft werden; es wurde nichts installiert")});
}

TEST_F(UpdateCommandTest, LaterStopsADownloadThatReceivesNothing)
{
    // Only "Later" can end this download soon: its stall time is far away.
    TSelfUpdater::SetStallTimeout(60000);
    Server.Answer(QStringLiteral("/vantorel.inf"), {200, "version=99.0.0.0\n"});
    // The 4096-byte package is answered with StallAfter set to 10, so the download is left waiting
    // for data that does not come.
    TLoopbackHttpServer::TAnswer stalled(200, QByteArray(4096, 'z'));
    stalled.StallAfter = 10;
    Server.Answer(QStringLiteral("/vantorel.zip"), stalled);
    OnceShown([](TfmSelfUpdate &window) {
        QTimer::singleShot(200, &window, [&window] { Button(window, "btLater")->click(); });
        Button(window, "btUpdate")->click();
    });
    QElapsedTimer clock;
    clock.start();
    // "Later" during a download ends the check with urFailed and a message, unlike "Later" before
    // one.
    EXPECT_EQ(RunUpdateCheck(nullptr), urFailed);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Updates are not available at this moment")});
    // No vantorel-update-* folder is left in the temporary directory after the stopped download.
    EXPECT_TRUE(QDir(Dir.path()).entryList({QStringLiteral("vantorel-update-*")}, QDir::Dirs).isEmpty());
}

} // namespace
