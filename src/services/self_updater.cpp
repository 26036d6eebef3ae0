#include "services/self_updater.h"

#include "platform/AppIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <unistd.h>

namespace {

constexpr int kAttempts = 4;
constexpr int kAttemptDelayMs = 1000;
constexpr int kStartDelayMs = 500;

struct TUpdaterHooks
{
    std::function<bool()> elevated;
    std::function<void(int)> sleep;
    std::function<bool(const QString &)> starter;
};

TUpdaterHooks &Hooks()
{
    static TUpdaterHooks hooks;
    return hooks;
}

bool IsElevated()
{
    if (Hooks().elevated)
        return Hooks().elevated();
    return geteuid() == 0;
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
    if (!IsElevated() || !IsInstalledProgram(dest))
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

void TSelfUpdater::Reset()
{
    Hooks() = TUpdaterHooks();
}
