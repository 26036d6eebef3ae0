/*
 * Resolves the user's and the program's folders: Get takes the path pinned with SetOverride for
 * the kind, or else asks Qt's standard locations, and cleans the result either way. The pins live
 * in one function-local array indexed by the kind, shared by all callers and cleared by Reset.
 * Downloads reaches Profile and Documents through Get again, so pins on those two steer it as
 * well.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <optional>

namespace {

// Program must stay the last enumerator of Kind: the array is sized by it, and a kind placed after
// it would index past the end.
constexpr std::size_t kKinds = static_cast<std::size_t>(Folders::Kind::Program) + 1;

std::array<std::optional<QString>, kKinds> &Overrides()
{
    static std::array<std::optional<QString>, kKinds> overrides;
    return overrides;
}

// An empty path stays empty as the mark of an unknown folder; "/home/a//docs/" becomes
// "/home/a/docs".
QString Clean(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString SystemFolder(Folders::Kind kind)
{
    switch (kind) {
    case Folders::Kind::RoamingAppData:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    case Folders::Kind::Documents:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case Folders::Kind::Profile:
        return QDir::homePath();
    case Folders::Kind::Downloads: {
        const QString profile = Folders::Profile();
        // A profile of "/home/a" gives "/home/a/Downloads"; when that is not an existing folder,
        // or the profile is unknown, the documents folder is used instead.
        const QString downloads = profile.isEmpty() ? QString() : profile + QStringLiteral("/Downloads");
        if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
            return downloads;
        return Folders::Documents();
    }
    case Folders::Kind::Temp:
        return QDir::tempPath();
    case Folders::Kind::Program:
        if (QCoreApplication::instance())
            return QCoreApplication::applicationDirPath();
#ifdef Q_OS_LINUX
        // The quiet command line and the tests run without an application object.
        return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
#else
        return QString();
#endif
    }
    return QString();
}

} // namespace

QString Folders::Get(Kind kind)
{
    // A pinned path wins even when it is empty, so a test can make any folder unknown.
    if (const std::optional<QString> &pinned = Overrides()[static_cast<std::size_t>(kind)])
        return Clean(*pinned);
    return Clean(SystemFolder(kind));
}

QString Folders::RoamingAppData()
{
    return Get(Kind::RoamingAppData);
}
QString Folders::Documents()
{
    return Get(Kind::Documents);
}
QString Folders::Profile()
{
    return Get(Kind::Profile);
}
QString Folders::Downloads()
{
    return Get(Kind::Downloads);
}
QString Folders::Temp()
{
    return Get(Kind::Temp);
}
QString Folders::Program()
{
    return Get(Kind::Program);
}

QString Folders::NearestExisting(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo(folder).isDir()) {
        // The path of the root is the root itself, which ends the walk; "/home/a/missing/x" gives
        // "/home/a" when that is the deepest part that exists.
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return QString();
        folder = parent;
    }
    return folder;
}

QString Folders::WithTrailingSeparator(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

void Folders::SetOverride(Kind kind, const QString &path)
{
    Overrides()[static_cast<std::size_t>(kind)] = path;
}

void Folders::Reset()
{
    Overrides().fill(std::nullopt);
}
