/*
 * Drives one self-update from the version check to the start of the new program. DoUpdate fetches
 * and parses the version file and, for a newer release, gives the caller's offer window a callback
 * into Proceed. Proceed downloads the package into a fresh private folder, and Install verifies it
 * against its signed manifest, extracts the program, starts it with the setup arguments and ends
 * the application. That started program later calls CopyMe and StartMe to replace the installed
 * copy and relaunch it. Waiting, process starts, ending the application, the elevation check, the
 * key and the time-outs all go through one process-wide TUpdaterHooks, which Reset returns to
 * defaults.
 */
#include "services/self_updater.h"

#include "Version.h"
#include "app/settings/settings_helper.h"
#include "platform/Folders.h"
#include "platform/TextCodec.h"
#include "services/HttpClient.h"
#include "services/UpdateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// CopyMe makes up to this many backup-and-copy attempts, each after a kAttemptDelayMs wait, so the
// first copy comes one second after the call and the last about four seconds after.
constexpr int kAttempts = 4;
constexpr int kAttemptDelayMs = 1000;
constexpr int kStartDelayMs = 500;
// Default time-out for the version file and manifest requests; SetReadTimeout overrides it.
constexpr int kReadTimeoutMs = 15000;
// Caps on the bytes requested for the version file and the manifest; the manifest cap equals the
// one OpenManifest enforces.
constexpr qint64 kMaxVersionFileBytes = 64 * 1024;
constexpr qint64 kMaxManifestBytes = 4096;
// A download folder older than this whose setup run never came (the rights were
// refused) is removed; a younger one may still be waiting at that prompt.
constexpr qint64 kStaleFolderAgeSecs = 60 * 60;

// Overrides set by the TSelfUpdater setters; an empty function, or no key, means the real
// behaviour is used.
struct TUpdaterHooks
{
    std::function<bool()> elevated;
    std::function<void(int)> sleep;
    std::function<bool(const QString &)> starter;
    std::function<bool(const QString &, const QStringList &)> setupStarter;
    std::function<void()> terminate;
    std::optional<QByteArray> publicKey;
    int readTimeoutMs = kReadTimeoutMs;
    int stallTimeoutMs = TSelfUpdater::kStallTimeoutMs;
};

TUpdaterHooks &Hooks()
{
    // Function-local static: built on first use and shared by every updater in the process.
    static TUpdaterHooks hooks;
    return hooks;
}

// Whether this process may replace dest: the super-user may, and so may the owner
// of a program installed in a folder of their own (no rights to ask for there).
bool MayReplace(const QString &dest)
{
    if (Hooks().elevated)
        return Hooks().elevated();
    // Without an elevation hook, effective user id 0 is enough; otherwise both the file and its
    // folder must be writable.
    return geteuid() == 0 || TSelfUpdater::CanReplaceWithoutRights(dest);
}

// A release is numbered so; anything else a server names ("3.1", "3.0.10.0-rc1")
// is never offered.
constexpr qsizetype kReleaseParts = 4;

// The numbers of a dotted version of ASCII digits; false when it is no such
// version.
bool VersionParts(const QString &number, QList<quint64> &parts)
{
    // A false result can leave the parts read before the bad one. Example: "3.0.x" fails at its
    // third part with 3 and 0 already appended.
    parts.clear();
    for (const QString &part : number.split(u'.')) {
        bool ok = false;
        const quint64 value = part.toULongLong(&ok);
        // Each part must be non-empty, fit a 64-bit unsigned number and consist only of ASCII
        // digits, so "3..1", "3.1a" and "3.-1" all fail.
        if (!ok || part.isEmpty() ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return false;
        parts.append(value);
    }
    return true;
}

// The origin tag after "-" marks a distributor's build, not a newer release.
QString WithoutOriginTag(const QString &version)
{
    return version.section(u'-', 0, 0).trimmed();
}

void Sleep(int ms)
{
    if (Hooks().sleep)
        Hooks().sleep(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

// Copies from over to, replacing to. The copy goes to a temporary name first and
// is renamed over to, so that to is never left half-written.
bool CopyOver(const QString &from, const QString &to)
{
    const QString partial = to + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        return false;
    // QFile::rename does not overwrite an existing file, so the old one is removed first; if that
    // fails, the partial copy is discarded and to is left as it was.
    if (QFile::exists(to) && !QFile::remove(to)) {
        QFile::remove(partial);
        return false;
    }
    if (!QFile::rename(partial, to)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace

QString TSelfUpdater::BackupName(const QString &dest)
{
    const QFileInfo info(dest);
    // A bare name gets no folder prefix: "prog.bin" becomes "prog_previous.bin", while "./prog"
    // keeps its "./" and "/opt/x/prog" becomes "/opt/x/prog_previous".
    const QString folder = info.path() == u"." && !dest.startsWith(u'.') ? QString() : info.path() + u'/';
    const QString suffix = info.suffix();
    return folder + info.completeBaseName() + QStringLiteral("_previous") +
           (suffix.isEmpty() ? QString() : u'.' + suffix);
}

QString TSelfUpdater::RunningExecutable()
{
    // Reads the Linux /proc link to the running executable; the result is empty when it is not a
    // readable link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

bool TSelfUpdater::CopyMe(const QString &source, const QString &dest)
{
    // Both checks run before any wait or write, so a refused dest is never backed up or touched.
    if (!IsInstalledProgram(dest) || !MayReplace(dest))
        return false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The wait comes before every attempt, including the first, which gives the old program
        // time to exit and release its file.
        Sleep(kAttemptDelayMs);
        // The backup may fail (no old program yet); only the copy decides.
        CopyOver(dest, BackupName(dest));
        if (CopyOver(source, dest))
            return true;
    }
    return false;
}

bool TSelfUpdater::StartMe(const QString &location)
{
    // The half-second wait comes before the file check; the program is then started detached, so
    // it outlives this process.
    Sleep(kStartDelayMs);
    if (!QFileInfo(location).isFile())
        return false;
    if (Hooks().starter)
        return Hooks().starter(location);
    return QProcess::startDetached(location, QStringList());
}

void TSelfUpdater::SetElevatedCheck(std::function<bool()> check)
{
    Hooks().elevated = std::move(check);
}

void TSelfUpdater::SetSleep(std::function<void(int)> sleep)
{
    Hooks().sleep = std::move(sleep);
}

void TSelfUpdater::SetStarter(std::function<bool(const QString &)> starter)
{
    Hooks().starter = std::move(starter);
}

void TSelfUpdater::SetSetupStarter(std::function<bool(const QString &, const QStringList &)> starter)
{
    Hooks().setupStarter = std::move(starter);
}

void TSelfUpdater::SetTerminate(std::function<void()> terminate)
{
    Hooks().terminate = std::move(terminate);
}

void TSelfUpdater::SetPublicKey(const QByteArray &hexKey)
{
    // Stored decoded. PublicKey returns it instead of the build's key, and DoUpdate accepts only a
    // key exactly crypto_sign_PUBLICKEYBYTES long.
    Hooks().publicKey = QByteArray::fromHex(hexKey);
}

void TSelfUpdater::SetReadTimeout(int ms)
{
    Hooks().readTimeoutMs = ms;
}

void TSelfUpdater::SetStallTimeout(int ms)
{
    Hooks().stallTimeoutMs = ms;
}

void TSelfUpdater::Reset()
{
    // Assigning a fresh TUpdaterHooks empties every function, drops the key override and restores
    // both time-outs.
    Hooks() = TUpdaterHooks();
}

bool TSelfUpdater::CanReplaceWithoutRights(const QString &dest)
{
    const QFileInfo info(dest);
    // Replacing means writing the file and creating, removing and renaming entries beside it, so
    // both the file and its folder must be writable.
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

TSelfUpdater::TSelfUpdater() = default;

TVersionFile TSelfUpdater::ParseVersionFile(const QByteArray &bytes)
{
    std::optional<QString> version;
    std::optional<QString> description;
    for (QString line : TextCodec::Decode(bytes).split(u'\n')) {
        // A trailing "\r" is dropped, so files with CRLF line endings parse the same.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq);
        // Only the first occurrence of each name counts. The value is everything after the first
        // "=", so "version=3.0=x" gives "3.0=x".
        if (!version && name.compare(u"version", Qt::CaseInsensitive) == 0)
            version = line.mid(eq + 1);
        else if (!description && name.compare(u"description", Qt::CaseInsensitive) == 0)
            description = line.mid(eq + 1);
    }
    // A missing name yields an empty string, which IsNewerVersion never accepts.
    return TVersionFile{version.value_or(QString()), description.value_or(QString())};
}

int TSelfUpdater::CompareVersions(const QString &a, const QString &b)
{
    QList<quint64> left;
    QList<quint64> right;
    // The parse results are ignored, so a malformed version compares by the numbers read before
    // its first bad part, or as no numbers at all.
    VersionParts(WithoutOriginTag(a), left);
    VersionParts(WithoutOriginTag(b), right);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const quint64 l = i < left.size() ? left[i] : 0;
        const quint64 r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool TSelfUpdater::IsNewerVersion(const QString &server, const QString &running)
{
    QList<quint64> parts;
    return VersionParts(server, parts) && parts.size() == kReleaseParts &&
           CompareVersions(server, running) > 0;
}

int TSelfUpdater::ProgressPosition(qint64 received, qint64 announced)
{
    // An unknown length (0 or negative), or more bytes than announced, reports 100. Example: 1500
    // of 4000 bytes is 37.5, which lround makes 38.
    if (announced <= 0 || announced < received)
        return 100;
    return static_cast<int>(
        std::lround(static_cast<double>(received) * 100.0 / static_cast<double>(announced)));
}

QString TSelfUpdater::UpdateServer()
{
    // The stored setting overrides the build's address. Trailing slashes are trimmed so that
    // ServerFile can append paths that start with "/".
    QString server = TStorage::AppStorage().ReadString(QStringLiteral("UpdateURL"));
    if (server.isEmpty())
        server = QStringLiteral(VANTOREL_UPDATE_URL);
    while (server.endsWith(u'/'))
        server.chop(1);
    return server;
}

namespace {

QString ServerFile(const QString &path, const QString &version)
{
    const QString server = TSelfUpdater::UpdateServer();
    if (server.isEmpty())
        return QString();
    // The running version is percent-encoded as the query value, so characters such as "+" or
    // spaces arrive intact.
    return server + path + QStringLiteral("?version=") + QString::fromUtf8(QUrl::toPercentEncoding(version));
}

} // namespace

QString TSelfUpdater::VersionFileURL(const QString &version)
{
    return ServerFile(QStringLiteral("/vantorel.inf"), version);
}

QString TSelfUpdater::PackageURL(const QString &version)
{
    return ServerFile(QStringLiteral("/vantorel.zip"), version);
}

QUrl TSelfUpdater::ManifestURL(const QString &packageURL)
{
    QUrl url(packageURL);
    // The suffix is added to the path, not to the string, so any query stays after it:
    // ".../x.zip?version=1" becomes ".../x.zip.manifest?version=1".
    url.setPath(url.path() + QStringLiteral(".manifest"));
    return url;
}

QString TSelfUpdater::DownloadPageURL()
{
    QString home = QStringLiteral(VANTOREL_HOME_URL);
    if (home.isEmpty())
        return QString();
    if (!home.endsWith(u'/'))
        home += u'/';
    return home + QStringLiteral("vantorel/download");
}

QString TSelfUpdater::PackageFileName()
{
    return QStringLiteral("Vantorel.zip");
}

QByteArray TSelfUpdater::PublicKey()
{
    if (Hooks().publicKey)
        return *Hooks().publicKey;
    // Without an override, the build's hex key is decoded on every call.
    return QByteArray::fromHex(QByteArrayLiteral(VANTOREL_UPDATE_PUBLIC_KEY));
}

QStringList TSelfUpdater::SetupParameters()
{
    // The second element is the installed program; StartSetup reads it back to decide whether
    // rights must be asked for.
    return {QStringLiteral("setup"), RunningExecutable()};
}

quint16 TSelfUpdater::DoUpdate(const QString &Version, const QString &VersionURL, const QString &SetupURL,
                               const QStringList &SpecialParams, const QString &SetupName,
                               const QString &ProductURL, const TUpdateOfferProc &offer)
{
    // Stored first, because Proceed runs later from inside the offer window and reads these
    // fields, not the arguments.
    FSetupName = SetupName;
    FSetupURL = SetupURL;
    FParameters = SpecialParams;
    FVersion = Version;
    // Without both addresses and a key of the right length no package could ever verify, so
    // nothing is fetched.
    if (VersionURL.isEmpty() || SetupURL.isEmpty() || PublicKey().size() != crypto_sign_PUBLICKEYBYTES)
        return urFailed;

    const Http::TResponse response = Http::Get(QUrl(VersionURL), Hooks().readTimeoutMs, kMaxVersionFileBytes);
    // Any failed request for the unsigned version file counts as no answer.
    if (!response.Ok)
        return urNoAnswer;
    const TVersionFile file = ParseVersionFile(response.Body);
    if (!IsNewerVersion(file.Version, Version))
        return urUpToDate;
    // Without an offer window no one can accept, so this is reported like a declined offer.
    if (!offer)
        return urNoAnswer;
    // The proceed lambda captures this, so it is valid only while this updater lives; Proceed runs
    // only if the window calls it.
    const int result = offer(
        file.Version, file.Description,
        [this](TUpdateProgressProc progress, TUpdateCancelProc cancel, TUpdateFailureProc failure) {
            return Proceed(std::move(progress), std::move(cancel), std::move(failure));
        },
        ProductURL);
    if (result == mrOk)
        return urStarted;
    // An aborting result becomes urUnverified when Install refused the package's manifest during
    // this run, otherwise urFailed. Any other result, such as mrCancel, is urNoAnswer.
    if (result == mrAbort)
        return FUnverified ? urUnverified : urFailed;
    return urNoAnswer;
}

void TSelfUpdater::StartSetup(const QString &program) const
{
    // A test hook replaces the whole launch, including the pkexec decision.
    if (Hooks().setupStarter) {
        Hooks().setupStarter(program, FParameters);
        return;
    }
    // A program installed where the user cannot write (/usr/bin, /opt) is replaced
    // by the new one running as the super-user; pkexec asks the user for that.
    const QString dest = FParameters.value(1);
    // The installed program sits at index 1 of FParameters (see SetupParameters). When it is
    // missing, value returns empty and pkexec is skipped.
    if (geteuid() != 0 && !dest.isEmpty() && !CanReplaceWithoutRights(dest)) {
        const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (!pkexec.isEmpty()) {
            // pkexec gets the program followed by its arguments. Without pkexec the program starts
            // without rights, and its CopyMe then succeeds only if it can replace the file.
            QProcess::startDetached(pkexec, QStringList{program} + FParameters);
            return;
        }
    }
    QProcess::startDetached(program, FParameters);
}

void TSelfUpdater::Fail() const
{
    if (FFailureProc)
        FFailureProc();
}

bool TSelfUpdater::Install(QFile &package, TUpdateFolder &folder)
{
    // The manifest is checked before the package is opened as an archive at
    // all: the archive reader is never given bytes the maker did not sign. Both
    // read the file this updater wrote, through its own descriptor.
    const Http::TResponse manifest =
        Http::Get(ManifestURL(FSetupURL), Hooks().readTimeoutMs, kMaxManifestBytes);
    // A failed manifest fetch is a plain failure; FUnverified stays false.
    if (!manifest.Ok) {
        Fail();
        return false;
    }
    if (!VerifyPackage(package, manifest.Body, PublicKey(), FVersion)) {
        // Recorded so that DoUpdate reports urUnverified once the window aborts.
        FUnverified = true;
        Fail();
        return false;
    }
    // Example: setup name "pkg.zip" gives program "pkg" on this platform. A setup name with no
    // extension would equal its program name and is refused, since the program would land on the
    // package's own path.
    const QString programName = QFileInfo(FSetupName).completeBaseName() + ProgramSuffix();
    if (programName == FSetupName || !ExtractUpdatePackage(package, folder.FilePath(programName)))
        return false;
    // Only the program stays, for the setup run, which removes it and the folder.
    package.close();
    // The closed package file is removed; after Keep the folder stays for the setup run, which
    // removes it.
    QFile::remove(folder.FilePath(FSetupName));
    folder.Keep();
    StartSetup(folder.FilePath(programName));
    // The application is asked to end right after the launch, so that the setup run can replace
    // its executable.
    if (Hooks().terminate)
        Hooks().terminate();
    else
        QCoreApplication::exit(0);
    return true;
}

bool TSelfUpdater::Proceed(TUpdateProgressProc aProgressProc, TUpdateCancelProc aCancelProc,
                           TUpdateFailureProc aFailureProc)
{
    // Callbacks and the verification flag are reset on every call, so a second Proceed on the same
    // updater starts clean.
    FProgressProc = std::move(aProgressProc);
    FCancelProc = std::move(aCancelProc);
    FFailureProc = std::move(aFailureProc);
    FUnverified = false;

    bool started = false;
    // Folders older than an hour, left by earlier runs, are removed before a new one is made.
    TUpdateFolder::RemoveStale(Folders::Temp(), kStaleFolderAgeSecs);
    TUpdateFolder folder(Folders::Temp());
    // The package file is created readable and writable by its owner only; a negative fd means
    // creation failed.
    const int fd = folder.CreateFile(FSetupName, S_IRUSR | S_IWUSR);
    QFile package;
    // Once QFile adopts fd with AutoCloseHandle it closes the fd itself; only when open fails is
    // fd closed by hand.
    if (fd < 0 || !package.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        Fail();
    } else {
        FDownloadContinues = true;
        // Polls the cancel callback and records a stop, so a cancelled transfer is never
        // installed, even when the response reports success.
        const auto stop = [this] {
            if (FCancelProc && FCancelProc()) {
                FDownloadContinues = false;
                return true;
            }
            return false;
        };
        // The transfer stops beyond kMaxPackageBytes or after stallTimeoutMs without bytes. The
        // progress callback returns false to stop when the user cancels.
        const Http::TResponse response = Http::Download(
            QUrl(FSetupURL), package, Hooks().stallTimeoutMs, kMaxPackageBytes,
            [this, &stop](qint64 received, qint64 announced) {
                if (FProgressProc)
                    FProgressProc(ProgressPosition(received, announced));
                return !stop();
            },
            stop);
        if (!response.Ok)
            Fail();
        if (FDownloadContinues && response.Ok)
            started = Install(package, folder);
    }
    // This final call runs on every path, success included, as the failure callback's contract in
    // the header describes.
    Fail();
    return started;
}
