#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QFile;
class TUpdateFolder;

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
    urUpToDate = 0,   // the server names no newer version
    urStarted = 1,    // the new program was started; the application is ending
    urFailed = 2,     // download failed or stopped, no program in the package
    urNoAnswer = 3,   // no version file, or the offer was declined before any download
    urUnverified = 4, // the package did not pass its signed manifest: nothing installed
};

// The version file: lines "name=value"; the first line whose name is "version"
// or "description" (any letter case, no spaces around "=") gives that value.
struct TVersionFile
{
    QString Version;
    QString Description;
};

// The contents of a signed manifest (see TSelfUpdater).
struct TUpdateManifest
{
    QString Version;
    QByteArray Sha256; // 32 bytes
};

// The self-update. An updater lives for one run of the update command: DoUpdate
// fetches the version file and, for a newer version, hands the offer window its
// Proceed, which downloads the package into a folder of its own, checks it
// against its signed manifest, takes the program out and starts it as
// "<new program> setup <installed program>". That new program then copies itself
// over the installed one (keeping a backup), removes the folder it was started
// from and starts the installed copy (CopyMe, TUpdateFolder::RemoveProgramFolder,
// StartMe).
//
// The update server holds, below its address:
//   /vantorel.inf           the version file (unsigned: it only decides what is offered)
//   /vantorel.zip           the package, a ZIP archive holding the program as "Vantorel"
//   /vantorel.zip.manifest  the signed manifest of that package
// each asked for with "?version=" and the running version. The manifest is
// the 64-byte Ed25519 signature of a text, followed by that text (what
// libsodium's crypto_sign produces), signed with the secret key whose public
// half the build carries. The text is UTF-8, lines ending in "\n":
//   Vantorel update manifest
//   version=3.0.10.0
//   sha256=<the package's SHA-256, 64 hex digits>
// The version is signed, so a server can offer an older package under a newer
// version file only to have it refused: a package installs only when its
// signed version is newer than the running one and its digest matches.
class TSelfUpdater
{
public:
    // The largest program a package may hold; also the largest file "setup"
    // reads when it looks for the program's marker.
    static constexpr qint64 kMaxProgramBytes = 256LL * 1024 * 1024;
    // Far above any real package; the download stops beyond it.
    static constexpr qint64 kMaxPackageBytes = 256LL * 1024 * 1024;
    // How long a package download waits for the next bytes before it gives up.
    static constexpr int kStallTimeoutMs = 30000;
    // IsInstalledProgram reads a file in blocks of this size.
    static constexpr qint64 kIdentityBlockBytes = 1024 * 1024;

    TSelfUpdater();

    // The result is a TUpdateResult. SpecialParams are the new program's
    // arguments. Without an update server or a public key nothing is fetched and
    // the result is urFailed ("not available"), since no package could install.
    quint16 DoUpdate(const QString &Version, const QString &VersionURL, const QString &SetupURL,
                     const QStringList &SpecialParams, const QString &SetupName, const QString &ProductURL,
                     const TUpdateOfferProc &offer);
    // Downloads into a new private folder (TUpdateFolder), checks, unpacks and
    // starts the new program from there. The folder is removed on every
    // failure; after a start only the program stays in it, for the started
    // "setup" run, which removes it.
    bool Proceed(TUpdateProgressProc aProgressProc, TUpdateCancelProc aCancelProc,
                 TUpdateFailureProc aFailureProc);

    static TVersionFile ParseVersionFile(const QByteArray &bytes);
    // Compares dotted versions part by part as numbers; missing parts count as 0
    // and an origin tag ("-abc") is ignored. Negative, 0 or positive.
    static int CompareVersions(const QString &a, const QString &b);
    // Whether the server's version is a release version (exactly four numbers of
    // ASCII digits, dot-separated: no tag, no "rc") after the running one.
    static bool IsNewerVersion(const QString &server, const QString &running);
    // Percent of announced bytes received, rounded; 100 when the length is
    // unknown, 0, or already passed.
    static int ProgressPosition(qint64 received, qint64 announced);

    // The manifest's text when signedManifest carries a valid Ed25519 signature
    // under publicKey (32 bytes) and reads as a manifest; nothing otherwise.
    static std::optional<TUpdateManifest> OpenManifest(const QByteArray &signedManifest,
                                                       const QByteArray &publicKey);
    // The SHA-256 of the whole device, read from its start; empty when it cannot
    // be read or is larger than kMaxPackageBytes.
    static QByteArray PackageDigest(QIODevice &package);
    // True when the manifest is validly signed, names a version newer than
    // running and the package's digest.
    static bool VerifyPackage(QIODevice &package, const QByteArray &signedManifest,
                              const QByteArray &publicKey, const QString &running);
    // Takes the program out of the package into a new file target (which must
    // not exist yet; it is never followed as a link) and makes it executable.
    // False, with target removed, when the package is no archive, lacks the
    // entry named as target's file name, is damaged, or the program is larger
    // than maxBytes, whether by the size the archive declares or by the bytes
    // the entry really gives.
    static bool ExtractUpdatePackage(QIODevice &package, const QString &target,
                                     qint64 maxBytes = kMaxProgramBytes);
    // The ending of program files: "" here, ".exe" on Windows.
    static QString ProgramSuffix();

    // Addresses: the settings key "UpdateURL" of the program store, else the
    // build's; the version file and package are "/vantorel.inf" and
    // "/vantorel.zip" below it with "?version=" + the running version.
    static QString UpdateServer();
    static QString VersionFileURL(const QString &version);
    static QString PackageURL(const QString &version);
    // The package's manifest: the package URL with ".manifest" added to its path.
    static QUrl ManifestURL(const QString &packageURL);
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

    // Whether dest may be replaced by CopyMe: an executable regular file (not a
    // link) of at most kMaxProgramBytes that carries the program's marker
    // (AppIdentity::ProgramMarker), whatever its name. Anything else ("setup
    // /etc/passwd", a script or a link called vantorel) is never touched.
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
    // application is asked to end; the public key as hex, the version file's
    // read time-out and how long the package download waits for bytes.
    static void
    SetSetupStarter(std::function<bool(const QString &program, const QStringList &arguments)> starter);
    static void SetTerminate(std::function<void()> terminate);
    static void SetPublicKey(const QByteArray &hexKey);
    static void SetReadTimeout(int ms);
    static void SetStallTimeout(int ms);
    static void Reset();

private:
    void Fail() const;
    void StartSetup(const QString &program) const;
    // Checks the downloaded package, takes the program out into folder and
    // starts it; true when it was started.
    bool Install(QFile &package, TUpdateFolder &folder);

    QString FSetupName;
    QString FSetupURL;
    QStringList FParameters;
    // The running version, which a package's signed version must pass.
    QString FVersion;
    TUpdateProgressProc FProgressProc;
    TUpdateCancelProc FCancelProc;
    TUpdateFailureProc FFailureProc;
    // Set when the package download starts, cleared when the user stops it.
    bool FDownloadContinues = false;
    // Set when a downloaded package failed its manifest.
    bool FUnverified = false;
};
