// The update check and download over a loopback server: the version file, the
// version order, the signed manifest, the private download folder, stopping,
// stalls, failures and the program's start.

#include "app/settings/settings_helper.h"
#include "http_server_helpers.h"
#include "platform/AppIdentity.h"
#include "platform/Folders.h"
#include "services/HttpClient.h"
#include "services/InstallReport.h"
#include "services/UpdateFolder.h"
#include "services/self_updater.h"
#include "update_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include "Version.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using UpdateFixtures::ManifestText;
using UpdateFixtures::TSigner;
using UpdateFixtures::Zip;

// Creates the application once, on the first call, and never deletes it. The statics keep argc and
// argv valid for as long as QCoreApplication needs them.
QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "vantorel-update-tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return *app;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so it never equals a non-empty expected
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The ASSERT ends only this helper on failure; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

class UpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application must exist before the server's socket or any updater code runs.
        App();
        ASSERT_TRUE(Temp.isValid());
        Folders::SetOverride(Folders::Kind::Temp, Temp.path());
        TSelfUpdater::SetPublicKey(Signer.PublicHex());
        // Records the program and its arguments. It also samples the program's folder at the
        // moment of the start, since that is what the started program would find. Returning true
        // reports a successful start.
        TSelfUpdater::SetSetupStarter([this](const QString &program, const QStringList &arguments) {
            Started.append(QStringList{program} + arguments);
            // What the started program finds in its folder.
            const QString folder = QFileInfo(program).path();
            struct stat st
            {
            };
            // lstat does not follow a link, so a folder that is a symlink is seen as the link. The
            // mode is masked to its permission bits; it is 0 when lstat fails.
            FolderMode = ::lstat(QFile::encodeName(folder).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
            FolderHeld = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            return true;
        });
        // Terminating is only counted, so the test process keeps running.
        TSelfUpdater::SetTerminate([this] { ++Terminated; });
        Server.Answer(QStringLiteral("/vantorel.inf"),
                      {200, "version=3.0.10.0\r\ndescription=Faster <b>loading</b>\r\n"});
        ServePackage(Zip("Vantorel", Program));
    }
    void TearDown() override
    {
        // The hooks, folder overrides and storages are static, so they are reset here to keep one
        // test from leaking into the next.
        TSelfUpdater::Reset();
        Folders::Reset();
        TStorage::ResetStorages();
    }

    // The package and its manifest, signed with the test's key.
    void ServePackage(const QByteArray &package, TLoopbackHttpServer::TAnswer answer = {},
                      const QByteArray &version = "3.0.10.0")
    {
        // The body is always overwritten, so callers pass an answer only for its pacing fields.
        // The manifest is signed over the version and these exact bytes, so a package served later
        // without a new manifest fails verification.
        answer.Body = package;
        Server.Answer(QStringLiteral("/vantorel.zip"), answer);
        Server.Answer(QStringLiteral("/vantorel.zip.manifest"),
                      {200, Signer.Sign(ManifestText(version, package))});
    }

    // One run of the update command whose window presses "Update Now" at once,
    // as TfmSelfUpdate does, and says "Later" at the cancelAt-th progress report
    // or once StopAsked is set.
    quint16 Run(int cancelAt = 0)
    {
        TSelfUpdater updater;
        const quint16 result = updater.DoUpdate(
            QStringLiteral("3.0.9.0"), Server.Url() + QStringLiteral("/vantorel.inf?version=3.0.9.0"),
            Server.Url() + QStringLiteral("/vantorel.zip?version=3.0.9.0"),
            {QStringLiteral("setup"), QStringLiteral("/opt/vantorel/vantorel")},
            QStringLiteral("Vantorel.zip"), QStringLiteral("https://example.org/vantorel/download"),
            [&](const QString &version, const QString &description, const TUpdateProceedProc &proceed,
                const QString &productURL) {
                Offered = {version, description, productURL};
                int windowResult = 0;
                const bool ok = proceed(
                    [&](int position) {
                        Progress.append(position);
                        if (OnProgress)
                            OnProgress(position);
                    },
                    [&] { return StopAsked || (cancelAt > 0 && Progress.size() >= cancelAt); },
                    [&] {
                        ++Failures;
                        windowResult = mrAbort;
                    });
                return ok ? mrOk : windowResult;
            });
        return result;
    }

    // The download folders in the temporary folder.
    QStringList UpdateFolders() const
    {
        // Matches by prefix and includes hidden entries, so after a failed run an empty list shows
        // that nothing was left.
        return QDir(Temp.path()).entryList({TUpdateFolder::Prefix() + u'*'}, QDir::AllEntries | QDir::Hidden);
    }

    // First: the server's socket needs the application's event dispatcher.
    QCoreApplication &Application = App();
    TSigner Signer;
    // 19 bytes repeated 400 times: a 7600-byte program.
    const QByteArray Program = QByteArray("#!/bin/sh\necho new\n").repeated(400);
    QTemporaryDir Temp;
    TLoopbackHttpServer Server;
    // The offered version, description and product URL, in that order.
    QStringList Offered;
    QList<int> Progress;
    std::function<void(int)> OnProgress;
    bool StopAsked = false;
    QList<QStringList> Started;
    // Sampled by the setup starter when the program is started, not after Run returns.
    mode_t FolderMode = 0;
    QStringList FolderHeld;
    int Terminated = 0;
    int Failures = 0;
};

// Names match whole and case-insensitively, with no spaces around them. The value after "=" is
// kept as written, spaces included. The first line of each name wins, and lines that are only "="
// or have no "=" are skipped.
TEST(VersionFileTest, NamesMatchWholeAndFirstLineWins)
{
    struct Case
    {
        QByteArray file;
        QString version;
        QString description;
    } cases[] = {
        {"version=3.0.10.0\ndescription=Fixes", QStringLiteral("3.0.10.0"), QStringLiteral("Fixes")},
        {"VERSION=3.1\r\nDescription= a = b \r\n", QStringLiteral("3.1"), QStringLiteral(" a = b ")},
        {"version = 3.1\ndescription =x", QString(), QString()},
        {"version=1\nversion=2\nx=y\ndescription=first\ndescription=second", QStringLiteral("1"),
         QStringLiteral("first")},
        {"versions=9\n\n=\nversion", QString(), QString()},
        // Western text without a byte-order mark reads as the ANSI code page does.
        {"version=3.2\ndescription=Caf\xE9", QStringLiteral("3.2"), QStringLiteral("Caf\u00E9")},
    };
    for (const Case &c : cases) {
        const TVersionFile file = TSelfUpdater::ParseVersionFile(c.file);
        EXPECT_EQ(file.Version, c.version) << c.file.toStdString();
        EXPECT_EQ(file.Description, c.description) << c.file.toStdString();
    }
}

TEST(VersionOrderTest, OnlyAReleaseOfFourNumbersAfterTheRunningOneIsNewer)
{
    struct Case
    {
        const char *server;
        const char *running;
        bool newer;
    } cases[] = {
        {"3.0.10.0", "3.0.9.0", true}, // as text "3.0.1" sorts before "3.0.9"
        {"3.0.9.0", "3.0.10.0", false},
        {"3.0.9.0", "3.0.9.0-abc", false},
        {"3.0.9.1", "3.0.9.0-abc", true},
        {"4.0.0.0", "3.0.9.0", true},
        {"003.0.10.0", "3.0.9.0", true},
        // Anything but four numbers of ASCII digits is never newer.
        {"3.0.10.0-rc1", "3.0.9.0", false},
        {"3.0.10.0-abc", "3.0.9.0", false},
        {"3.1", "3.0.9.0", false},
        {"99.0", "3.0.9.0", false},
        {"3.0.10", "3.0.9.0", false},
        {"3.0.10.0.0", "3.0.9.0", false},
        {" 3.0.10.0", "3.0.9.0", false},
        {"3.0.10.0 ", "3.0.9.0", false},
        {"3.0.+10.0", "3.0.9.0", false},
        {"3.0.\u0661\u0660.0", "3.0.9.0", false}, // Arabic-Indic digits
        {"", "3.0.9.0", false},
        {"latest", "3.0.9.0", false},
        {"4.x.0.0", "3.0.9.0", false},
        {"3..1.0", "3.0.9.0", false},
        {"18446744073709551616.0.0.0", "3.0.9.0", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TSelfUpdater::IsNewerVersion(QString::fromUtf8(c.server), QString::fromUtf8(c.running)),
                  c.newer)
            << c.server << " vs " << c.running;
    }
}

TEST(UpdateProgressTest, PercentOfTheAnnouncedLength)
{
    // Rounded to the nearest percent: 1 of 3 is 33.3, giving 33; 2 of 3 is 66.7, giving 67.
    EXPECT_EQ(TSelfUpdater::ProgressPosition(1, 3), 33);
    EXPECT_EQ(TSelfUpdater::ProgressPosition(2, 3), 67);
    EXPECT_EQ(TSelfUpdater::ProgressPosition(3, 3), 100);
    // An unknown length (-1), a zero length, or more bytes than announced all give 100.
    EXPECT_EQ(TSelfUpdater::ProgressPosition(10, -1), 100);
    EXPECT_EQ(TSelfUpdater::ProgressPosition(10, 0), 100);
    EXPECT_EQ(TSelfUpdater::ProgressPosition(10, 5), 100);
}

TEST(UpdateAddressTest, OnlyHttpsLeavesTheMachine)
{
    EXPECT_TRUE(Http::IsAllowedUrl(QUrl(QStringLiteral("https://downloads.example.org/vantorel.inf"))));
    EXPECT_TRUE(Http::IsAllowedUrl(QUrl(QStringLiteral("http://127.0.0.1:8080/vantorel.inf"))));
    EXPECT_TRUE(Http::IsAllowedUrl(QUrl(QStringLiteral("http://[::1]/x"))));
    EXPECT_TRUE(Http::IsAllowedUrl(QUrl(QStringLiteral("http://localhost/x"))));
    EXPECT_FALSE(Http::IsAllowedUrl(QUrl(QStringLiteral("http://downloads.example.org/vantorel.inf"))));
    EXPECT_FALSE(Http::IsAllowedUrl(QUrl(QStringLiteral("http://10.0.0.1/x"))));
    EXPECT_FALSE(Http::IsAllowedUrl(QUrl(QStringLiteral("ftp://127.0.0.1/x"))));
    EXPECT_FALSE(Http::IsAllowedUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
}

TEST_F(UpdateTest, TheServerAndItsFilesComeFromTheSettingsOverTheBuild)
{
    // The settings' UpdateURL overrides the build's server. Its trailing slash is dropped, so
    // paths join with a single slash.
    TStorage::AppStorage().AssignFile(Temp.filePath(QStringLiteral("vantorel.ini")));
    TStorage::AppStorage().WriteString(QStringLiteral("UpdateURL"), Server.Url() + QStringLiteral("/"));
    EXPECT_EQ(TSelfUpdater::UpdateServer(), Server.Url());
    // The running version is percent-encoded into the query: its space becomes %20.
    EXPECT_EQ(TSelfUpdater::VersionFileURL(QStringLiteral("3.0.9.0-my build")),
              Server.Url() + QStringLiteral("/vantorel.inf?version=3.0.9.0-my%20build"));
    EXPECT_EQ(TSelfUpdater::PackageURL(QStringLiteral("3.0.9.0")),
              Server.Url() + QStringLiteral("/vantorel.zip?version=3.0.9.0"));
    // The manifest URL is the package path plus ".manifest", with the package's query kept.
    EXPECT_EQ(TSelfUpdater::ManifestURL(TSelfUpdater::PackageURL(QStringLiteral("3.0.9.0"))).toString(),
              Server.Url() + QStringLiteral("/vantorel.zip.manifest?version=3.0.9.0"));
}

TEST_F(UpdateTest, ANewerSignedPackageStartsTheNewProgramFromAFolderOfItsOwn)
{
    // The whole path in order: version file, offer, package, then manifest.
    EXPECT_EQ(Run(), urStarted);
    EXPECT_EQ(Offered, (QStringList{QStringLiteral("3.0.10.0"), QStringLiteral("Faster <b>loading</b>"),
                                    QStringLiteral("https://example.org/vantorel/download")}));
    // The package is fetched before its manifest, and both carry the running version's query.
    ASSERT_EQ(Server.Requests().size(), 3);
    EXPECT_EQ(Server.Requests()[0].Query, QStringLiteral("version=3.0.9.0"));
    EXPECT_EQ(Server.Requests()[1].Path, QStringLiteral("/vantorel.zip"));
    EXPECT_EQ(Server.Requests()[2].Path, QStringLiteral("/vantorel.zip.manifest"));
    EXPECT_EQ(Server.Requests()[2].Query, QStringLiteral("version=3.0.9.0"));

    // Started from a new folder that only this user may enter, holding nothing
    // but the program by then.
    ASSERT_EQ(Started.size(), 1);
    const QString program = Started[0][0];
    const QFileInfo folder(QFileInfo(program).path());
    EXPECT_EQ(folder.path(), Temp.path());
    EXPECT_TRUE(folder.fileName().startsWith(TUpdateFolder::Prefix()));
    EXPECT_EQ(QFileInfo(program).fileName(), QStringLiteral("Vantorel"));
    // The mode and contents were sampled by the setup starter, at the moment of the start.
    EXPECT_EQ(FolderMode, mode_t{0700});
    EXPECT_EQ(FolderHeld, QStringList{QStringLiteral("Vantorel")});
    EXPECT_EQ(Started[0].mid(1),
              (QStringList{QStringLiteral("setup"), QStringLiteral("/opt/vantorel/vantorel")}));
    EXPECT_EQ(ReadFile(program), Program);
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    // The updater asks to end the running program once, after starting the new one.
    EXPECT_EQ(Terminated, 1);
    EXPECT_FALSE(Progress.isEmpty());
    EXPECT_EQ(Progress.last(), 100);
    // The last failure call always comes; the window's OK is set after it.
    EXPECT_EQ(Failures, 1);

    // The started setup run removes its file and the folder once it has copied itself.
    EXPECT_EQ(UpdateFolders().size(), 1);
    TUpdateFolder::RemoveProgramFolder(program);
    EXPECT_TRUE(UpdateFolders().isEmpty());
}

TEST_F(UpdateTest, TheProgressFollowsTheAnnouncedLengthOrJumpsToTheEnd)
{
    const QByteArray package = Zip("Vantorel", Program);
    // Blocks of a quarter of the package plus one byte give four blocks, 20 ms apart, under an
    // announced length. So the first report falls below 100 and later ones never go down.
    ServePackage(package, TLoopbackHttpServer::TAnswer::Slow(package.size() / 4 + 1, 20));
    EXPECT_EQ(Run(), urStarted);
    ASSERT_GE(Progress.size(), 2);
    EXPECT_LT(Progress.first(), 100);
    EXPECT_TRUE(std::is_sorted(Progress.begin(), Progress.end()));

    Progress.clear();
    // Without an announced length the first report is already 100.
    ServePackage(package, TLoopbackHttpServer::TAnswer::Slow(package.size() / 4 + 1, 20, true));
    EXPECT_EQ(Run(), urStarted);
    ASSERT_FALSE(Progress.isEmpty());
    EXPECT_EQ(Progress.first(), 100);
}

TLoopbackHttpServer::TAnswer Silent()
{
    TLoopbackHttpServer::TAnswer answer;
    answer.Silent = true;
    return answer;
}

// A 302 answer whose Location header names the target.
TLoopbackHttpServer::TAnswer Redirect(const QByteArray &target)
{
    TLoopbackHttpServer::TAnswer answer(302);
    answer.Headers = "Location: " + target + "\r\n";
    return answer;
}

// Sends the head and the given number of body bytes, then holds the connection open without
// sending more.
TLoopbackHttpServer::TAnswer Stalling(qsizetype after)
{
    TLoopbackHttpServer::TAnswer answer;
    answer.StallAfter = after;
    return answer;
}

// Each case replaces the version file. A file naming no newer four-number version means up to
// date. An error status, silence or a refused redirect means no answer.
TEST_F(UpdateTest, NoNewerVersionOrNoAnswer)
{
    struct Case
    {
        TLoopbackHttpServer::TAnswer versionFile;
        quint16 result;
    } cases[] = {
        {{200, "version=3.0.9.0\n"}, urUpToDate},
        {{200, "version=3.0.10.0-rc\n"}, urUpToDate},
        {{200, "version=3.1\n"}, urUpToDate},
        {{200, "version = 3.0.10.0\n"}, urUpToDate},
        {{200, "description=no version\n"}, urUpToDate},
        {{404, "version=3.0.10.0\n"}, urNoAnswer},
        {{500, "version=3.0.10.0\n"}, urNoAnswer},
        {Silent(), urNoAnswer},
        // A redirect to plain HTTP elsewhere is not followed.
        {Redirect("http://downloads.example.org/vantorel.inf"), urNoAnswer},
        {Redirect("/elsewhere.inf"), urStarted},
    };
    Server.Answer(QStringLiteral("/elsewhere.inf"), {200, "version=3.0.10.0\n"});
    // A short read time-out lets the silent case end after 300 ms.
    TSelfUpdater::SetReadTimeout(300);
    for (const Case &c : cases) {
        Server.Answer(QStringLiteral("/vantorel.inf"), c.versionFile);
        Started.clear();
        EXPECT_EQ(Run(), c.result) << c.versionFile.Status << ' ' << c.versionFile.Body.toStdString();
        EXPECT_EQ(Started.size(), c.result == urStarted ? 1 : 0);
    }
}

// Each case serves a package whose manifest must not be accepted: the signed version must be newer
// than the running one, must have no tag and must name the served bytes, and it must be signed by
// the configured key. A missing manifest is a plain failure, not an unverified package.
TEST_F(UpdateTest, APackageThatFailsItsManifestIsRefusedAndSaidSo)
{
    const QByteArray package = Zip("Vantorel", Program);
    const QByteArray older = Zip("Vantorel", "#!/bin/sh\necho old\n");
    const TSigner stranger;
    struct Case
    {
        const char *what;
        QByteArray served; // the package on the server
        QByteArray versionFile;
        TLoopbackHttpServer::TAnswer manifest;
        quint16 result;
    } cases[] = {
        // A server that announces a far newer version with an older, validly
        // signed package: the signed version decides.
        {"rollback",
         older,
         "version=99.0.0.0\n",
         {200, Signer.Sign(ManifestText("3.0.8.0", older))},
         urUnverified},
        {"the running version",
         older,
         "version=3.0.10.0\n",
         {200, Signer.Sign(ManifestText("3.0.9.0", older))},
         urUnverified},
        {"a tagged version",
         package,
         "version=3.0.10.0\n",
         {200, Signer.Sign(ManifestText("3.0.10.0-rc1", package))},
         urUnverified},
        {"another package's",
         package,
         "version=3.0.10.0\n",
         {200, Signer.Sign(ManifestText("3.0.10.0", older))},
         urUnverified},
        {"another key's",
         package,
         "version=3.0.10.0\n",
         {200, stranger.Sign(ManifestText("3.0.10.0", package))},
         urUnverified},
        {"the package's bare signature",
         package,
         "version=3.0.10.0\n",
         {200, Signer.SignDetached(package)},
         urUnverified},
        {"no manifest", package, "version=3.0.10.0\n", {404, "no"}, urFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Server.Answer(QStringLiteral("/vantorel.inf"), {200, c.versionFile});
        Server.Answer(QStringLiteral("/vantorel.zip"), {200, c.served});
        Server.Answer(QStringLiteral("/vantorel.zip.manifest"), c.manifest);
        Failures = 0;
        EXPECT_EQ(Run(), c.result);
        // A refused run calls the failure callback twice, one more than a successful run.
        EXPECT_EQ(Failures, 2);
        // Whatever was downloaded must be gone after a refusal.
        EXPECT_TRUE(UpdateFolders().isEmpty());
    }
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_EQ(Terminated, 0);
}

TEST_F(UpdateTest, WithoutAKeyOrServerNothingIsFetched)
{
    // An empty key stops the update before any request is made, and before any offer is shown.
    TSelfUpdater::SetPublicKey(QByteArray());
    EXPECT_EQ(Run(), urFailed);
    EXPECT_TRUE(Server.Requests().isEmpty());
    EXPECT_TRUE(Offered.isEmpty());
}

TEST_F(UpdateTest, ASignedPackageWithoutTheProgramStartsNothing)
{
    // Each package gets a valid manifest through ServePackage, so only what is inside decides. The
    // cases are: an archive without the program, bytes that are no archive, an archive cut to 200
    // bytes, and a deflate bomb.
    for (const QByteArray &package :
         {Zip("Other", Program), QByteArray("signed, but no archive"), Zip("Vantorel", Program).left(200),
          // A deflate bomb: a few kilobytes that claim 2 GB.
          Zip(UpdateFixtures::TEntry{"Vantorel", QByteArray(4096, '\0'), true, 0x80000000u})}) {
        ServePackage(package);
        EXPECT_EQ(Run(), urFailed);
        EXPECT_TRUE(UpdateFolders().isEmpty());
    }
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_EQ(Terminated, 0);
}

TEST_F(UpdateTest, LaterDuringTheDownloadClosesTheConnectionAndDropsThePackage)
{
    // Fifty copies sent 1024 bytes every 30 ms take far longer than the three progress reports at
    // which Run stops.
    ServePackage(Zip("Vantorel", Program).repeated(50), TLoopbackHttpServer::TAnswer::Slow(1024, 30));
    EXPECT_EQ(Run(3), urFailed);
    EXPECT_EQ(Progress.size(), 3);
    EXPECT_TRUE(UpdateFolders().isEmpty());
    EXPECT_TRUE(Started.isEmpty());
    // The version file and the package only; a stopped download never asks for the manifest.
    EXPECT_EQ(Server.Requests().size(), 2); // no manifest asked for
    // The server sees the close only after its events run, so this polls for up to 50 × 20 ms.
    for (int i = 0; i < 50 && Server.ClosedEarly() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Server.ClosedEarly(), 1);
}

TEST_F(UpdateTest, LaterStopsADownloadThatReceivesNothing)
{
    // Without the stop the download would wait for its stall time-out.
    TSelfUpdater::SetStallTimeout(60000);
    // Ten bytes arrive and then nothing. The timer sets StopAsked after 200 ms, and it can fire
    // only if the download runs the event loop while it waits.
    ServePackage(Zip("Vantorel", Program), Stalling(10));
    QTimer::singleShot(200, [this] { StopAsked = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Run(), urFailed);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(UpdateFolders().isEmpty());
    EXPECT_EQ(Failures, 2);
    for (int i = 0; i < 50 && Server.ClosedEarly() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Server.ClosedEarly(), 1);
}

TEST_F(UpdateTest, ADownloadThatStallsGivesUp)
{
    // A 200 ms stall time-out ends each case soon. The cases stall either right after the head or
    // after 100 bytes of the body.
    TSelfUpdater::SetStallTimeout(200);
    for (const qsizetype sent : {qsizetype(0), qsizetype(100)}) {
        ServePackage(Zip("Vantorel", Program), Stalling(sent));
        Failures = 0;
        EXPECT_EQ(Run(), urFailed) << sent;
        EXPECT_EQ(Failures, 2) << sent;
        EXPECT_TRUE(UpdateFolders().isEmpty()) << sent;
    }
    EXPECT_TRUE(Started.isEmpty());
}

TEST_F(UpdateTest, AFailedDownloadLeavesNothingBehind)
{
    // A 500 answer for the package, while the version file still offers an update.
    Server.Answer(QStringLiteral("/vantorel.zip"), {500, "broken"});
    EXPECT_EQ(Run(), urFailed);
    EXPECT_TRUE(UpdateFolders().isEmpty());
    EXPECT_EQ(Failures, 2);
    EXPECT_TRUE(Started.isEmpty());
}

// What another user of the machine could have put in the shared temporary
// folder under the names an update used to take there.
TEST_F(UpdateTest, WhatOthersPutInTheTemporaryFolderIsNeitherWrittenNorStarted)
{
    // Each case plants a file or a symlink in the shared temp folder under a name the update uses.
    // The update must still start the real program from its own folder. Both the link targets and
    // the planted entries must stay untouched.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    const QString theirs = elsewhere.filePath(QStringLiteral("their-program"));
    struct Case
    {
        const char *name;
        QString linkTo; // empty: a file of its own
    } cases[] = {
        {"Vantorel.zip", victim},
        {"Vantorel.zip", QString()},
        {"Vantorel", theirs},
        {"Vantorel", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> " + c.linkTo.toStdString());
        WriteFile(victim, "their data");
        WriteFile(theirs, "#!/bin/sh\necho theirs\n");
        const QString planted = Temp.filePath(QLatin1String(c.name));
        if (c.linkTo.isEmpty()) {
            WriteFile(planted, "planted in advance");
        } else {
            // A symlink pointing at elsewhere's file.
            ASSERT_TRUE(QFile::link(c.linkTo, planted));
        }
        Started.clear();
        EXPECT_EQ(Run(), urStarted);
        ASSERT_EQ(Started.size(), 1);
        EXPECT_NE(Started[0][0], planted);
        EXPECT_NE(QFileInfo(Started[0][0]).path(), Temp.path());
        EXPECT_EQ(ReadFile(Started[0][0]), Program);
        EXPECT_EQ(ReadFile(victim), QByteArray("their data"));
        EXPECT_EQ(ReadFile(theirs), QByteArray("#!/bin/sh\necho theirs\n"));
        if (c.linkTo.isEmpty()) {
            EXPECT_EQ(ReadFile(planted), QByteArray("planted in advance"));
        } else {
            EXPECT_EQ(QFileInfo(planted).symLinkTarget(), c.linkTo);
        }
        // Each case cleans up its download folder and the planted entry before the next one.
        TUpdateFolder::RemoveProgramFolder(Started[0][0]);
        QFile::remove(planted);
    }
}

TEST_F(UpdateTest, ThePackageIsCheckedAndUnpackedFromTheFileThatWasWritten)
{
    // Once the last bytes are written, the package file is replaced under its
    // name by one that carries another program; the file already open is
    // what counts.
    OnProgress = [this](int position) {
        // Only the report at 100 triggers the swap, once all bytes are written. The package is
        // removed and rewritten under the same name, so a reopen by name would find the other
        // program.
        if (position != 100)
            return;
        const QStringList folders = UpdateFolders();
        ASSERT_EQ(folders.size(), 1);
        const QString package = Temp.filePath(folders[0] + QStringLiteral("/Vantorel.zip"));
        ASSERT_TRUE(QFile::remove(package));
        WriteFile(package, Zip("Vantorel", "#!/bin/sh\necho swapped\n"));
    };
    EXPECT_EQ(Run(), urStarted);
    ASSERT_EQ(Started.size(), 1);
    // The started program still holds the downloaded bytes.
    EXPECT_EQ(ReadFile(Started[0][0]), Program);
}

TEST_F(UpdateTest, AnEarlierDownloadFolderWhoseSetupNeverRanIsRemovedByTheNextUpdate)
{
    const QString earlier = Temp.filePath(TUpdateFolder::Prefix() + QStringLiteral("earlier"));
    ASSERT_TRUE(QDir().mkpath(earlier));
    WriteFile(earlier + QStringLiteral("/Vantorel"), "an older download");
    // Sets both access and change time back one day, so the folder looks like one left by an
    // earlier run.
    const timeval yesterday[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(earlier).constData(), yesterday), 0);
    EXPECT_EQ(Run(), urStarted);
    EXPECT_FALSE(QFileInfo::exists(earlier));
    // Only the new run's folder remains.
    EXPECT_EQ(UpdateFolders().size(), 1);
}

// A program file and its folder as the user may find them: an installed copy
// carries the program's marker.
QString WriteProgram(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    // Creates a subfolder, such as "mine", when the name has one, and makes the file
    // owner-readable, writable and executable.
    QDir().mkpath(QFileInfo(dir.filePath(name)).path());
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QFile::setPermissions(file.fileName(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return file.fileName();
}

QByteArray Installed(const QByteArray &content)
{
    return content + AppIdentity::ProgramMarker().toByteArray();
}

TEST(SelfReplaceTest, AProgramInTheUsersOwnFolderIsReplacedWithoutRights)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The sleep hook does nothing, so any waits in CopyMe pass at once.
    TSelfUpdater::SetSleep([](int) {});
    const QString fresh = WriteProgram(dir, QStringLiteral("Vantorel"), Installed("new"));
    const QString mine = WriteProgram(dir, QStringLiteral("mine/vantorel"), Installed("old"));
    EXPECT_TRUE(TSelfUpdater::CanReplaceWithoutRights(mine));
    // The new bytes take the target's name, and the old program is kept beside it as
    // "vantorel_previous".
    EXPECT_TRUE(TSelfUpdater::CopyMe(fresh, mine));
    EXPECT_EQ(ReadFile(mine), Installed("new"));
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("mine/vantorel_previous"))), Installed("old"));
    TSelfUpdater::Reset();
}

TEST(SelfReplaceTest, AProgramWhereTheUserCannotWriteNeedsTheSuperUser)
{
    // Root ignores the folder's missing write bit, which this test depends on.
    if (geteuid() == 0)
        GTEST_SKIP() << "the super-user may write everywhere";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSelfUpdater::SetSleep([](int) {});
    const QString fresh = WriteProgram(dir, QStringLiteral("Vantorel"), Installed("new"));
    const QString system = WriteProgram(dir, QStringLiteral("system/vantorel"), Installed("old"));
    const QString folder = QFileInfo(system).path();
    // Read and enter only, so no file in the folder can be replaced or renamed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(TSelfUpdater::CanReplaceWithoutRights(system));
    EXPECT_FALSE(TSelfUpdater::CopyMe(fresh, system));
    EXPECT_EQ(ReadFile(system), Installed("old"));
    // Write access comes back so the temporary folder can be deleted.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TSelfUpdater::Reset();
}

} // namespace

namespace {

// Points the application's settings at a file in a fresh temporary folder, so ReportURL writes
// stay in the test.
class InstallReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(Dir.isValid());
        // Each test's settings file lives in its own temporary folder.
        TStorage::AppStorage().AssignFile(Dir.filePath(QStringLiteral("vantorel.ini")));
    }
    void TearDown() override { TStorage::ResetStorages(); }

    QCoreApplication &Application = App();
    QTemporaryDir Dir;
    TLoopbackHttpServer Server;
};

TEST_F(InstallReportTest, TheFirstStartIsReportedAsAForm)
{
    Server.Answer(QStringLiteral("/installed"), {200, "thanks"});
    TStorage::AppStorage().WriteString(QStringLiteral("ReportURL"),
                                       Server.Url() + QStringLiteral("/installed"));
    EXPECT_TRUE(SendInstallationReport(QStringLiteral("Vantorel"), QStringLiteral("3.0.9.0-a+b c")));
    ASSERT_EQ(Server.Requests().size(), 1);
    const TLoopbackHttpServer::TRequest &request = Server.Requests()[0];
    EXPECT_EQ(request.Method, QByteArray("POST"));
    EXPECT_EQ(request.ContentType, QByteArray("application/x-www-form-urlencoded"));
    // Form encoding may use "+" for a space, which QUrlQuery does not decode, so it is turned into
    // a space first. A "+" sent as %2B survives as "+".
    const QUrlQuery form(QString::fromUtf8(request.Body).replace(u'+', u' '));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("app"), QUrl::FullyDecoded), QStringLiteral("Vantorel"));
    // A "+" of the version must not arrive as a space.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded),
              QStringLiteral("3.0.9.0-a+b c"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("installed"), QUrl::FullyDecoded), QStringLiteral("1"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("os"), QUrl::FullyDecoded), QSysInfo::productType());
    // On this platform the reported os is never "windows".
    EXPECT_NE(QSysInfo::productType(), QStringLiteral("windows"));
}

// The 500 answer and the silent one are the only requests that reach the server. The remote
// plain-HTTP address is refused before anything is sent.
TEST_F(InstallReportTest, FailuresAreIgnoredAndASilentServerHoldsNothingUpLong)
{
    TStorage::AppStorage().WriteString(QStringLiteral("ReportURL"),
                                       Server.Url() + QStringLiteral("/installed"));
    Server.Answer(QStringLiteral("/installed"), {500, "no"});
    EXPECT_FALSE(SendInstallationReport(QStringLiteral("Vantorel"), QStringLiteral("3.0.9.0")));

    TLoopbackHttpServer::TAnswer silent;
    silent.Silent = true;
    Server.Answer(QStringLiteral("/installed"), silent);
    QElapsedTimer clock;
    clock.start();
    // The last argument is the time-out in ms; with 300, a silent server must release the call
    // well within 2 s.
    EXPECT_FALSE(SendInstallationReport(QStringLiteral("Vantorel"), QStringLiteral("3.0.9.0"), 300));
    EXPECT_LT(clock.elapsed(), 2000);

    // Plain HTTP to another machine is never used, and without an address nothing is sent.
    TStorage::AppStorage().WriteString(QStringLiteral("ReportURL"),
                                       QStringLiteral("http://example.org/installed"));
    EXPECT_FALSE(SendInstallationReport(QStringLiteral("Vantorel"), QStringLiteral("3.0.9.0")));
    TStorage::AppStorage().DeleteValue(QStringLiteral("ReportURL"));
    // With no ReportURL in the settings, the build's VANTOREL_REPORT_URL is used.
    EXPECT_EQ(InstallationReportURL(), QStringLiteral(VANTOREL_REPORT_URL));
    if (InstallationReportURL().isEmpty()) {
        EXPECT_FALSE(SendInstallationReport(QStringLiteral("Vantorel"), QStringLiteral("3.0.9.0")));
    }
    EXPECT_EQ(Server.Requests().size(), 2);
}

} // namespace
