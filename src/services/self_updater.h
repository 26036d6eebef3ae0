#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The download has reached position percent, 0 to 100.
using TUpdateProgressProc = std::function<void(int position)>;
// True when the user asked to stop.
using TUpdateCancelProc = std::function<bool()>;
// A step failed; also called once when Proceed ends, whatever the outcome.
using TUpdateFailureProc = std::function<void()>;
// The work that "Update Now" starts; true when the new program was started.
using TUpdateProceedProc = std::function<bool(
    TUpdateProgressProc aProgressProc, TUpdateCancelProc aCancelProc, TUpdateFailureProc aFailureProc)>;
// Shows the offer of version with its description and returns the window's
// result (mrOk, mrCancel, mrAbort); the window calls proceed on "Update Now".
using TUpdateOfferProc = std::function<int(const QString &version, const QString &description,
                                           const TUpdateProceedProc &proceed, const QString &productURL)>;

// Window results of the offer.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;

// Results of DoUpdate.
enum TUpdateResult : quint16
{
    urUpToDate = 0, // the server names no newer version
    urStarted = 1,  // the new program was started; the application is ending
    urFailed = 2,   // download failed or stopped, bad signature, no program in the package
    urNoAnswer = 3, // no version file, or the offer was declined before any download
};

// The version file: lines "name=value"; the first line whose name is "version"
// or "description" (any letter case, no spaces around "=") gives that value.
struct TVersionFile
{
    QString Version;
    QString Description;
};

// The self-update. An updater lives for one run of the update command: DoUpdate
// fetches the version file and, for a newer version, hands the offer window its
// Proceed, which downloads the package into the temporary folder, checks its
// Ed25519 signature, takes the program out and starts it as
// "<new program> setup <installed program>". That new program then copies itself
// over the installed one (keeping a backup) and starts it (CopyMe, StartMe).
class TSelfUpdater
{
public:
    TSelfUpdater();

    // The result is a TUpdateResult. SpecialParams are the new program's
    // arguments. Without an update server or a public key nothing is fetched and
    // the result is urFailed ("not available"), since no package could install.
    quint16 DoUpdate(const QString &Version, const QString &VersionURL, const QString &SetupURL,
                     const QStringList &SpecialParams, const QString &SetupName, const QString &ProductURL,
                     const TUpdateOfferProc &offer);
    bool Proceed(TUpdateProgressProc aProgressProc, TUpdateCancelProc aCancelProc,
                 TUpdateFailureProc aFailureProc);

    // The package and its signature as the last Proceed left them in the
    // temporary folder (the signature is the package's name + ".sig").
    QString PackagePath() const;

    static TVersionFile ParseVersionFile(const QByteArray &bytes);
    // Compares dotted versions part by part as numbers; missing parts count as 0
    // and an origin tag ("-abc") is ignored. Negative, 0 or positive.
    static int CompareVersions(const QString &a, const QString &b);
    // Whether the server's version is a well-formed version after running.
    static bool IsNewerVersion(const QString &server, const QString &running);
    // Percent of announced bytes received, rounded; 100 when the length is
    // unknown, 0, or already passed.
    static int ProgressPosition(qint64 received, qint64 announced);
    // True when signature is a valid Ed25519 signature of the whole file under
    // publicKey (32 bytes).
    static bool VerifyPackage(const QString &packageFile, const QByteArray &signature,
                              const QByteArray &publicKey);
    // The program inside the package, written beside it as the package's name
    // without extension + ProgramSuffix and made executable; empty when the
    // package is no archive, lacks that entry or is damaged.
    static QString ExtractUpdatePackage(const QString &PackageFile);
    // The ending of program files: "" here, ".exe" on Windows.
    static QString ProgramSuffix();

    // Addresses: the settings key "UpdateURL" of the program store, else the
    // build's; the version file and package are "/vantorel.inf" and
    // "/vantorel.zip" below it with "?version=" + the running version.
    static QString UpdateServer();
    static QString VersionFileURL(const QString &version);
    static QString PackageURL(const QString &version);
    // The web site's download page; empty when the build names no site.
    static QString DownloadPageURL();
    // "Vantorel.zip".
    static QString PackageFileName();
    // The build's public key, or the one SetPublicKey gave (tests).
    static QByteArray PublicKey();
    // The arguments the new program is started with: "setup" and the running program.
    static QStringList SetupParameters();
    // Whether the program at dest can be replaced without asking for rights.
    static bool CanReplaceWithoutRights(const QString &dest);

    // Copies source over dest, after saving dest as dest without its extension
    // + "_previous" + its extension. Needs administrator rights (effective user
    // 0); tries 4 times, a second apart, because the old program may still be
    // running and hold its file. True when source was copied; false without
    // touching anything when dest is no installed program (IsInstalledProgram).
    static bool CopyMe(const QString &source, const QString &dest);
    // Starts the program at location after half a second; false when there is
    // no such file or it cannot be started.
    static bool StartMe(const QString &location);

    // Whether dest may be replaced by CopyMe: an existing executable file that
    // carries the program's own file name. Anything else ("setup /etc/passwd")
    // is no installed copy of the program and is never touched.
    static bool IsInstalledProgram(const QString &dest);

    // The backup name CopyMe uses for dest.
    static QString BackupName(const QString &dest);
    // The file of the running program.
    static QString RunningExecutable();

    // Test hooks: whether the process counts as elevated, how it waits, and how
    // a program is started. Reset returns to the real ones.
    static void SetElevatedCheck(std::function<bool()> check);
    static void SetSleep(std::function<void(int ms)> sleep);
    static void SetStarter(std::function<bool(const QString &program)> starter);
    // How the downloaded program is started (program, arguments) and how the
    // application is asked to end; the public key as hex and the version file's
    // read time-out.
    static void
    SetSetupStarter(std::function<bool(const QString &program, const QStringList &arguments)> starter);
    static void SetTerminate(std::function<void()> terminate);
    static void SetPublicKey(const QByteArray &hexKey);
    static void SetReadTimeout(int ms);
    static void Reset();

private:
    void Fail() const;
    void StartSetup(const QString &program) const;

    QString FSetupName;
    QString FSetupURL;
    QStringList FParameters;
    TUpdateProgressProc FProgressProc;
    TUpdateCancelProc FCancelProc;
    TUpdateFailureProc FFailureProc;
    // Set when the package download starts, cleared when the user stops it.
    bool FDownloadContinues = false;
};
