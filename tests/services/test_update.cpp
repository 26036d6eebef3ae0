// The update check and download over a loopback server: the version file, the
// version order, the signed package, stopping, failures and the program's start.

#include "app/settings/settings_helper.h"
#include "http_server_helpers.h"
#include "platform/Folders.h"
#include "services/HttpClient.h"
#include "services/InstallReport.h"
#include "services/self_updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "Version.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <zlib.h>

#include <unistd.h>

namespace {

QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "vantorel-update-tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return *app;
}

void Put16(QByteArray &bytes, quint32 value)
{
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(QByteArray &bytes, quint32 value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// A ZIP archive with one stored entry.
QByteArray Zip(const QByteArray &name, const QByteArray &data)
{
    const auto crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef *>(data.constData()), static_cast<uInt>(data.size())));
    const auto size = static_cast<quint32>(data.size());
    const auto nameLength = static_cast<quint32>(name.size());
    QByteArray zip;
    Put32(zip, 0x04034b50);
    for (quint32 v : {20u, 0u, 0u, 0u, 0u})
        Put16(zip, v);
    Put32(zip, crc);
    Put32(zip, size);
    Put32(zip, size);
    Put16(zip, nameLength);
    Put16(zip, 0);
    zip += name + data;
    const auto centralOffset = static_cast<quint32>(zip.size());
    Put32(zip, 0x02014b50);
    for (quint32 v : {20u, 20u, 0u, 0u, 0u, 0u})
        Put16(zip, v);
    Put32(zip, crc);
    Put32(zip, size);
    Put32(zip, size);
    for (quint32 v : {nameLength, 0u, 0u, 0u, 0u})
        Put16(zip, v);
    Put32(zip, 0);
    Put32(zip, 0);
    zip += name;
    const auto centralSize = static_cast<quint32>(zip.size()) - centralOffset;
    Put32(zip, 0x06054b50);
    for (quint32 v : {0u, 0u, 1u, 1u})
        Put16(zip, v);
    Put32(zip, centralSize);
    Put32(zip, centralOffset);
    Put16(zip, 0);
    return zip;
}

class UpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App();
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(PublicKey, SecretKey);
        ASSERT_TRUE(Temp.isValid());
        Folders::SetOverride(Folders::Kind::Temp, Temp.path());
        TSelfUpdater::SetPublicKey(
            QByteArray(reinterpret_cast<const char *>(PublicKey), sizeof PublicKey).toHex());
        TSelfUpdater::SetSetupStarter([this](const QString &program, const QStringList &arguments) {
            Started.append(QStringList{program} + arguments);
            return true;
        });
        TSelfUpdater::SetTerminate([this] { ++Terminated; });
        Server.Answer(QStringLiteral("/vantorel.inf"),
                      {200, "version=3.0.10.0\r\ndescription=Faster <b>loading</b>\r\n"});
        ServePackage(Zip("Vantorel", Program));
    }
    void TearDown() override
    {
        TSelfUpdater::Reset();
        Folders::Reset();
        TStorage::ResetStorages();
    }

    QByteArray Sign(const QByteArray &data) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(data.constData()),
                             static_cast<unsigned long long>(data.size()), SecretKey);
        return signature;
    }
    void ServePackage(const QByteArray &package, TLoopbackHttpServer::TAnswer answer = {})
    {
        answer.Body = package;
        Server.Answer(QStringLiteral("/vantorel.zip"), answer);
        Server.Answer(QStringLiteral("/vantorel.zip.sig"), {200, Sign(package)});
    }

    // One run of the update command whose window presses "Update Now" at once,
    // as TfmSelfUpdate does, and says "Later" at the cancelAt-th progress report.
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
                const bool ok = proceed([&](int position) { Progress.append(position); },
                                        [&] { return cancelAt > 0 && Progress.size() >= cancelAt; },
                                        [&] {
                                            ++Failures;
                                            windowResult = mrAbort;
                                        });
                return ok ? mrOk : windowResult;
            });
        PackageLeft = QFileInfo::exists(Temp.filePath(QStringLiteral("Vantorel.zip")));
        return result;
    }

    // First: the server's socket needs the application's event dispatcher.
    QCoreApplication &Application = App();
    unsigned char PublicKey[crypto_sign_PUBLICKEYBYTES]{};
    unsigned char SecretKey[crypto_sign_SECRETKEYBYTES]{};
    const QByteArray Program = QByteArray("#!/bin/sh\necho new\n").repeated(400);
    QTemporaryDir Temp;
    TLoopbackHttpServer Server;
    QStringList Offered;
    QList<int> Progress;
    QList<QStringList> Started;
    int Terminated = 0;
    int Failures = 0;
    bool PackageLeft = false;
};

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

TEST(VersionOrderTest, PartsCompareAsNumbers)
{
    struct Case
    {
        const char *server;
        const char *running;
        bool newer;
    } cases[] = {
        {"3.0.10.0", "3.0.9.0", true}, // as text "3.0.1" sorts before "3.0.9"
        {"3.0.9.0", "3.0.10.0", false},   {"3.0.9.0", "3.0.9.0-abc", false},
        {"3.0.9.1", "3.0.9.0-abc", true}, {"3.1", "3.0.9.0", true},
        {"3.0.9", "3.0.9.0", false},      {"", "3.0.9.0", false},
        {"latest", "3.0.9.0", false},     {"4.x", "3.0.9.0", false},
        {"3..1", "3.0.9.0", false},       {"18446744073709551616.0", "3.0.9.0", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TSelfUpdater::IsNewerVersion(QString::fromLatin1(c.server), QString::fromLatin1(c.running)),
                  c.newer)
            << c.server << " vs " << c.running;
    }
}

TEST(UpdateProgressTest, PercentOfTheAnnouncedLength)
{
    EXPECT_EQ(TSelfUpdater::ProgressPosition(1, 3), 33);
    EXPECT_EQ(TSelfUpdater::ProgressPosition(2, 3), 67);
    EXPECT_EQ(TSelfUpdater::ProgressPosition(3, 3), 100);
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
    TStorage::AppStorage().AssignFile(Temp.filePath(QStringLiteral("vantorel.ini")));
    TStorage::AppStorage().WriteString(QStringLiteral("UpdateURL"), Server.Url() + QStringLiteral("/"));
    EXPECT_EQ(TSelfUpdater::UpdateServer(), Server.Url());
    EXPECT_EQ(TSelfUpdater::VersionFileURL(QStringLiteral("3.0.9.0-my build")),
              Server.Url() + QStringLiteral("/vantorel.inf?version=3.0.9.0-my%20build"));
    EXPECT_EQ(TSelfUpdater::PackageURL(QStringLiteral("3.0.9.0")),
              Server.Url() + QStringLiteral("/vantorel.zip?version=3.0.9.0"));
}

TEST_F(UpdateTest, ANewerSignedPackageStartsTheNewProgramWithSetup)
{
    EXPECT_EQ(Run(), urStarted);
    EXPECT_EQ(Offered, (QStringList{QStringLiteral("3.0.10.0"), QStringLiteral("Faster <b>loading</b>"),
                                    QStringLiteral("https://example.org/vantorel/download")}));
    ASSERT_EQ(Server.Requests().size(), 3);
    EXPECT_EQ(Server.Requests()[0].Query, QStringLiteral("version=3.0.9.0"));
    EXPECT_EQ(Server.Requests()[1].Path, QStringLiteral("/vantorel.zip"));
    EXPECT_EQ(Server.Requests()[2].Path, QStringLiteral("/vantorel.zip.sig"));

    const QString program = Temp.filePath(QStringLiteral("Vantorel"));
    ASSERT_EQ(Started.size(), 1);
    EXPECT_EQ(Started[0],
              (QStringList{program, QStringLiteral("setup"), QStringLiteral("/opt/vantorel/vantorel")}));
    QFile extracted(program);
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    EXPECT_EQ(extracted.readAll(), Program);
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_EQ(Terminated, 1);
    EXPECT_FALSE(Progress.isEmpty());
    EXPECT_EQ(Progress.last(), 100);
    // The last failure call always comes; the window's OK is set after it.
    EXPECT_EQ(Failures, 1);
}

TEST_F(UpdateTest, TheProgressFollowsTheAnnouncedLengthOrJumpsToTheEnd)
{
    const QByteArray package = Zip("Vantorel", Program);
    ServePackage(package, TLoopbackHttpServer::TAnswer::Slow(package.size() / 4 + 1, 20));
    EXPECT_EQ(Run(), urStarted);
    ASSERT_GE(Progress.size(), 2);
    EXPECT_LT(Progress.first(), 100);
    EXPECT_TRUE(std::is_sorted(Progress.begin(), Progress.end()));

    Progress.clear();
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

TLoopbackHttpServer::TAnswer Redirect(const QByteArray &target)
{
    TLoopbackHttpServer::TAnswer answer(302);
    answer.Headers = "Location: " + target + "\r\n";
    return answer;
}

TEST_F(UpdateTest, NoNewerVersionOrNoAnswer)
{
    struct Case
    {
        TLoopbackHttpServer::TAnswer versionFile;
        quint16 result;
    } cases[] = {
        {{200, "version=3.0.9.0\n"}, urUpToDate},
        {{200, "version=3.0.10.0-rc\n"}, urStarted},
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
    TSelfUpdater::SetReadTimeout(300);
    for (const Case &c : cases) {
        Server.Answer(QStringLiteral("/vantorel.inf"), c.versionFile);
        Started.clear();
        EXPECT_EQ(Run(), c.result) << c.versionFile.Status << ' ' << c.versionFile.Body.toStdString();
        EXPECT_EQ(Started.size(), c.result == urStarted ? 1 : 0);
    }
}

TEST_F(UpdateTest, ThePackageIsUsedOnlyWithAValidSignature)
{
    const QByteArray package = Zip("Vantorel", Program);
    struct Case
    {
        const char *what;
        TLoopbackHttpServer::TAnswer signature;
    } cases[] = {
        {"another file's", {200, Sign("something else")}},
        {"cut short", {200, Sign(package).left(63)}},
        {"missing", {404, "no"}},
        {"flipped bit",
         {200,
          [&] {
              QByteArray s = Sign(package);
              s[10] = static_cast<char>(s[10] ^ 1);
              return s;
          }()}},
    };
    for (const Case &c : cases) {
        Server.Answer(QStringLiteral("/vantorel.zip.sig"), c.signature);
        Failures = 0;
        EXPECT_EQ(Run(), urFailed) << c.what;
        EXPECT_FALSE(PackageLeft) << c.what;
        EXPECT_FALSE(QFileInfo::exists(Temp.filePath(QStringLiteral("Vantorel")))) << c.what;
        EXPECT_EQ(Failures, 2) << c.what;
    }
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_EQ(Terminated, 0);

    // Signed with another key: the build's key decides.
    TSelfUpdater::SetPublicKey(QByteArray(32, '\x01').toHex());
    Server.Answer(QStringLiteral("/vantorel.zip.sig"), {200, Sign(package)});
    EXPECT_EQ(Run(), urFailed);
    EXPECT_TRUE(Started.isEmpty());
}

TEST_F(UpdateTest, WithoutAKeyOrServerNothingIsFetched)
{
    TSelfUpdater::SetPublicKey(QByteArray());
    EXPECT_EQ(Run(), urFailed);
    EXPECT_TRUE(Server.Requests().isEmpty());
    EXPECT_TRUE(Offered.isEmpty());
}

TEST_F(UpdateTest, ASignedPackageWithoutTheProgramStartsNothing)
{
    for (const QByteArray &package :
         {Zip("Other", Program), QByteArray("signed, but no archive"), Zip("Vantorel", Program).left(200)}) {
        ServePackage(package);
        EXPECT_EQ(Run(), urFailed);
        EXPECT_FALSE(QFileInfo::exists(Temp.filePath(QStringLiteral("Vantorel"))));
    }
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_EQ(Terminated, 0);
}

TEST_F(UpdateTest, LaterDuringTheDownloadClosesTheConnectionAndDropsThePackage)
{
    ServePackage(Zip("Vantorel", Program).repeated(50), TLoopbackHttpServer::TAnswer::Slow(1024, 30));
    EXPECT_EQ(Run(3), urFailed);
    EXPECT_EQ(Progress.size(), 3);
    EXPECT_FALSE(PackageLeft);
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_EQ(Server.Requests().size(), 2); // no signature asked for
    for (int i = 0; i < 50 && Server.ClosedEarly() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Server.ClosedEarly(), 1);
}

TEST_F(UpdateTest, AFailedDownloadDropsThePackage)
{
    QFile old(Temp.filePath(QStringLiteral("Vantorel.zip")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier package");
    old.close();
    Server.Answer(QStringLiteral("/vantorel.zip"), {500, "broken"});
    EXPECT_EQ(Run(), urFailed);
    EXPECT_FALSE(PackageLeft);
    EXPECT_EQ(Failures, 2);
    EXPECT_TRUE(Started.isEmpty());
}

// A program file and its folder as the user may find them.
QString WriteProgram(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(dir.filePath(name)).path());
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QFile::setPermissions(file.fileName(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return file.fileName();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SelfReplaceTest, AProgramInTheUsersOwnFolderIsReplacedWithoutRights)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSelfUpdater::SetSleep([](int) {});
    const QString fresh = WriteProgram(dir, QStringLiteral("Vantorel"), "new");
    const QString mine = WriteProgram(dir, QStringLiteral("mine/vantorel"), "old");
    EXPECT_TRUE(TSelfUpdater::CanReplaceWithoutRights(mine));
    EXPECT_TRUE(TSelfUpdater::CopyMe(fresh, mine));
    EXPECT_EQ(ReadFile(mine), QByteArray("new"));
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("mine/vantorel_previous"))), QByteArray("old"));
    TSelfUpdater::Reset();
}

TEST(SelfReplaceTest, AProgramWhereTheUserCannotWriteNeedsTheSuperUser)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the super-user may write everywhere";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSelfUpdater::SetSleep([](int) {});
    const QString fresh = WriteProgram(dir, QStringLiteral("Vantorel"), "new");
    const QString system = WriteProgram(dir, QStringLiteral("system/vantorel"), "old");
    const QString folder = QFileInfo(system).path();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(TSelfUpdater::CanReplaceWithoutRights(system));
    EXPECT_FALSE(TSelfUpdater::CopyMe(fresh, system));
    EXPECT_EQ(ReadFile(system), QByteArray("old"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TSelfUpdater::Reset();
}

} // namespace

namespace {

class InstallReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(Dir.isValid());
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
    const QUrlQuery form(QString::fromUtf8(request.Body).replace(u'+', u' '));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("app"), QUrl::FullyDecoded), QStringLiteral("Vantorel"));
    // A "+" of the version must not arrive as a space.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded),
              QStringLiteral("3.0.9.0-a+b c"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("installed"), QUrl::FullyDecoded), QStringLiteral("1"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("os"), QUrl::FullyDecoded), QSysInfo::productType());
    EXPECT_NE(QSysInfo::productType(), QStringLiteral("windows"));
}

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
    EXPECT_FALSE(SendInstallationReport(QStringLiteral("Vantorel"), QStringLiteral("3.0.9.0"), 300));
    EXPECT_LT(clock.elapsed(), 2000);

    // Plain HTTP to another machine is never used, and without an address nothing is sent.
    TStorage::AppStorage().WriteString(QStringLiteral("ReportURL"),
                                       QStringLiteral("http://example.org/installed"));
    EXPECT_FALSE(SendInstallationReport(QStringLiteral("Vantorel"), QStringLiteral("3.0.9.0")));
    TStorage::AppStorage().DeleteValue(QStringLiteral("ReportURL"));
    EXPECT_EQ(InstallationReportURL(), QStringLiteral(VANTOREL_REPORT_URL));
    if (InstallationReportURL().isEmpty()) {
        EXPECT_FALSE(SendInstallationReport(QStringLiteral("Vantorel"), QStringLiteral("3.0.9.0")));
    }
    EXPECT_EQ(Server.Requests().size(), 2);
}

} // namespace
