#include "services/self_updater.h"

#include "Version.h"
#include "app/settings/settings_helper.h"
#include "platform/AppIdentity.h"
#include "platform/Folders.h"
#include "platform/TextCodec.h"
#include "services/HttpClient.h"
#include "services/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <sodium.h>
#include <unistd.h>

#include <cmath>
#include <optional>

namespace {

constexpr int kAttempts = 4;
constexpr int kAttemptDelayMs = 1000;
constexpr int kStartDelayMs = 500;
constexpr int kReadTimeoutMs = 15000;
// Far above any real package; it bounds the memory of the signature check.
constexpr qint64 kMaxPackageBytes = 256LL * 1024 * 1024;
constexpr qint64 kMaxVersionFileBytes = 64 * 1024;
constexpr qint64 kMaxSignatureBytes = 4096;

struct TUpdaterHooks
{
    std::function<bool()> elevated;
    std::function<void(int)> sleep;
    std::function<bool(const QString &)> starter;
    std::function<bool(const QString &, const QStringList &)> setupStarter;
    std::function<void()> terminate;
    std::optional<QByteArray> publicKey;
    int readTimeoutMs = kReadTimeoutMs;
};

TUpdaterHooks &Hooks()
{
    static TUpdaterHooks hooks;
    return hooks;
}

// Whether this process may replace dest: the super-user may, and so may the owner
// of a program installed in a folder of their own (no rights to ask for there).
bool MayReplace(const QString &dest)
{
    if (Hooks().elevated)
        return Hooks().elevated();
    return geteuid() == 0 || TSelfUpdater::CanReplaceWithoutRights(dest);
}

// The numbers of a dotted version; false when it is no such version.
bool VersionParts(const QString &version, QList<quint64> &parts)
{
    // The origin tag after "-" marks a distributor's build, not a newer release.
    const QString number = version.section(u'-', 0, 0).trimmed();
    parts.clear();
    if (number.isEmpty())
        return false;
    for (const QString &part : number.split(u'.')) {
        bool ok = false;
        const quint64 value = part.toULongLong(&ok);
        if (!ok || part.isEmpty() || !part.front().isDigit())
            return false;
        parts.append(value);
    }
    return true;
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
    const QString folder = info.path() == u"." && !dest.startsWith(u'.') ? QString() : info.path() + u'/';
    const QString suffix = info.suffix();
    return folder + info.completeBaseName() + QStringLiteral("_previous") +
           (suffix.isEmpty() ? QString() : u'.' + suffix);
}

QString TSelfUpdater::RunningExecutable()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

bool TSelfUpdater::IsInstalledProgram(const QString &dest)
{
    const QFileInfo info(dest);
    if (!info.isFile() || !info.isExecutable())
        return false;
    // The name as the installer wrote it, or as the running copy is called.
    const QString name = info.fileName();
    return name.compare(AppIdentity::InternalName(), Qt::CaseInsensitive) == 0 ||
           name == QFileInfo(RunningExecutable()).fileName();
}

bool TSelfUpdater::CopyMe(const QString &source, const QString &dest)
{
    if (!IsInstalledProgram(dest) || !MayReplace(dest))
        return false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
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
    Hooks().publicKey = QByteArray::fromHex(hexKey);
}

void TSelfUpdater::SetReadTimeout(int ms)
{
    Hooks().readTimeoutMs = ms;
}

void TSelfUpdater::Reset()
{
    Hooks() = TUpdaterHooks();
}

bool TSelfUpdater::CanReplaceWithoutRights(const QString &dest)
{
    const QFileInfo info(dest);
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

TSelfUpdater::TSelfUpdater() = default;

TVersionFile TSelfUpdater::ParseVersionFile(const QByteArray &bytes)
{
    std::optional<QString> version;
    std::optional<QString> description;
    for (QString line : TextCodec::Decode(bytes).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq);
        if (!version && name.compare(u"version", Qt::CaseInsensitive) == 0)
            version = line.mid(eq + 1);
        else if (!description && name.compare(u"description", Qt::CaseInsensitive) == 0)
            description = line.mid(eq + 1);
    }
    return TVersionFile{version.value_or(QString()), description.value_or(QString())};
}

int TSelfUpdater::CompareVersions(const QString &a, const QString &b)
{
    QList<quint64> left;
    QList<quint64> right;
    VersionParts(a, left);
    VersionParts(b, right);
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
    return VersionParts(server, parts) && CompareVersions(server, running) > 0;
}

int TSelfUpdater::ProgressPosition(qint64 received, qint64 announced)
{
    if (announced <= 0 || announced < received)
        return 100;
    return static_cast<int>(
        std::lround(static_cast<double>(received) * 100.0 / static_cast<double>(announced)));
}

bool TSelfUpdater::VerifyPackage(const QString &packageFile, const QByteArray &signature,
                                 const QByteArray &publicKey)
{
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (sodium_init() < 0)
        return false;
    QFile file(packageFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPackageBytes)
        return false;
    const QByteArray bytes = file.readAll();
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(bytes.constData()),
                                       static_cast<unsigned long long>(bytes.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}

QString TSelfUpdater::ProgramSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

QString TSelfUpdater::ExtractUpdatePackage(const QString &PackageFile)
{
    const QFileInfo package(PackageFile);
    const QString target = package.absolutePath() + u'/' + package.completeBaseName() + ProgramSuffix();
    if (target == package.absoluteFilePath())
        return QString();
    // A program left by an earlier update must not pass for this package's.
    QFile::remove(target);
    QSaveFile out(target);
    try {
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        TZipArchive archive;
        archive.OpenArchive(PackageFile);
        const QString entry = QFileInfo(target).fileName();
        std::unique_ptr<TStream> stream = archive.OpenFile(entry);
        if (!stream)
            return QString();
        qint64 left = archive.ZipEntries().GetUncompressedSize(entry);
        QByteArray block(64 * 1024, '\0');
        while (left > 0) {
            const qint64 got = stream->Read(block.data(), std::min<qint64>(left, block.size()));
            if (got <= 0 || out.write(block.constData(), got) != got)
                return QString();
            left -= got;
        }
        stream.reset();
        if (!out.commit())
            return QString();
    } catch (const EZipError &) {
        return QString();
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    return QFileInfo::exists(target) ? target : QString();
}

QString TSelfUpdater::UpdateServer()
{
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
    return QByteArray::fromHex(QByteArrayLiteral(VANTOREL_UPDATE_PUBLIC_KEY));
}

QStringList TSelfUpdater::SetupParameters()
{
    return {QStringLiteral("setup"), RunningExecutable()};
}

quint16 TSelfUpdater::DoUpdate(const QString &Version, const QString &VersionURL, const QString &SetupURL,
                               const QStringList &SpecialParams, const QString &SetupName,
                               const QString &ProductURL, const TUpdateOfferProc &offer)
{
    FSetupName = SetupName;
    FSetupURL = SetupURL;
    FParameters = SpecialParams;
    if (VersionURL.isEmpty() || SetupURL.isEmpty() || PublicKey().size() != crypto_sign_PUBLICKEYBYTES)
        return urFailed;

    const Http::TResponse response = Http::Get(QUrl(VersionURL), Hooks().readTimeoutMs, kMaxVersionFileBytes);
    if (!response.Ok)
        return urNoAnswer;
    const TVersionFile file = ParseVersionFile(response.Body);
    if (!IsNewerVersion(file.Version, Version))
        return urUpToDate;
    if (!offer)
        return urNoAnswer;
    const int result = offer(
        file.Version, file.Description,
        [this](TUpdateProgressProc progress, TUpdateCancelProc cancel, TUpdateFailureProc failure) {
            return Proceed(std::move(progress), std::move(cancel), std::move(failure));
        },
        ProductURL);
    if (result == mrOk)
        return urStarted;
    if (result == mrAbort)
        return urFailed;
    return urNoAnswer;
}

void TSelfUpdater::StartSetup(const QString &program) const
{
    if (Hooks().setupStarter) {
        Hooks().setupStarter(program, FParameters);
        return;
    }
    // A program installed where the user cannot write (/usr/bin, /opt) is replaced
    // by the new one running as the super-user; pkexec asks the user for that.
    const QString dest = FParameters.value(1);
    if (geteuid() != 0 && !dest.isEmpty() && !CanReplaceWithoutRights(dest)) {
        const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (!pkexec.isEmpty()) {
            QProcess::startDetached(pkexec, QStringList{program} + FParameters);
            return;
        }
    }
    QProcess::startDetached(program, FParameters);
}

QString TSelfUpdater::PackagePath() const
{
    return Folders::Temp() + u'/' + FSetupName;
}

void TSelfUpdater::Fail() const
{
    if (FFailureProc)
        FFailureProc();
}

bool TSelfUpdater::Proceed(TUpdateProgressProc aProgressProc, TUpdateCancelProc aCancelProc,
                           TUpdateFailureProc aFailureProc)
{
    FProgressProc = std::move(aProgressProc);
    FCancelProc = std::move(aCancelProc);
    FFailureProc = std::move(aFailureProc);

    bool started = false;
    const QString package = PackagePath();
    const QString signaturePath = package + QStringLiteral(".sig");
    if (QFile::exists(package) && !QFile::remove(package))
        Fail();
    QFile::remove(signaturePath);

    QFile file(package);
    bool downloaded = false;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Fail();
    } else {
        FDownloadContinues = true;
        const Http::TResponse response = Http::Download(
            QUrl(FSetupURL), file, 0, kMaxPackageBytes, [this](qint64 received, qint64 announced) {
                if (FProgressProc)
                    FProgressProc(ProgressPosition(received, announced));
                if (FCancelProc && FCancelProc()) {
                    FDownloadContinues = false;
                    return false;
                }
                return true;
            });
        downloaded = FDownloadContinues && response.Ok;
        if (!response.Ok)
            Fail();
        file.close();
        if (!downloaded)
            QFile::remove(package);
    }

    if (downloaded && QFile::exists(package)) {
        // The signature is checked before the package is opened as an archive at
        // all: the archive reader is never given bytes the maker did not sign.
        QUrl signatureUrl(FSetupURL);
        signatureUrl.setPath(signatureUrl.path() + QStringLiteral(".sig"));
        const Http::TResponse signature = Http::Get(signatureUrl, Hooks().readTimeoutMs, kMaxSignatureBytes);
        if (!signature.Ok || !VerifyPackage(package, signature.Body, PublicKey())) {
            QFile::remove(package);
            Fail();
        } else {
            const QString program = ExtractUpdatePackage(package);
            if (!program.isEmpty() && QFileInfo::exists(program)) {
                StartSetup(program);
                if (Hooks().terminate)
                    Hooks().terminate();
                else
                    QCoreApplication::exit(0);
                started = true;
            }
        }
    }
    Fail();
    return started;
}
