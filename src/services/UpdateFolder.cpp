/*
 * Creates and removes per-download folders under a shared parent with POSIX calls. The constructor
 * makes the folder with mkdtemp, and the destructor removes it and its content unless Keep was
 * called. CreateFile adds new files to it. The static helpers deal with folders of earlier runs,
 * recognised by Prefix, checking type and owner before removing anything.
 */
#include "services/UpdateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name that stays inside the folder it is used in.
bool IsPlainName(const QString &name)
{
    // Rejects names that would leave the folder or be cut short at a NUL byte, e.g. "", "..", or
    // "a/b".
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\0');
}

} // namespace

TUpdateFolder::TUpdateFolder(const QString &parent)
{
    QByteArray pattern = QFile::encodeName(parent + u'/' + Prefix() + QStringLiteral("XXXXXX"));
    // mkdtemp replaces the six X's in the buffer in place, so the created name is read back from
    // pattern; on failure FPath stays empty and IsValid is false.
    if (::mkdtemp(pattern.data()))
        FPath = QFile::decodeName(pattern);
}

TUpdateFolder::~TUpdateFolder()
{
    if (IsValid() && !FKeep)
        QDir(FPath).removeRecursively();
}

QString TUpdateFolder::FilePath(const QString &name) const
{
    return FPath + u'/' + name;
}

int TUpdateFolder::CreateFile(const QString &name, mode_t mode) const
{
    if (!IsValid() || !IsPlainName(name))
        return -1;
    // O_EXCL with O_CREAT fails when the name exists, O_NOFOLLOW refuses a final link, and
    // O_CLOEXEC keeps the descriptor out of started programs.
    return ::open(QFile::encodeName(FilePath(name)).constData(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

QString TUpdateFolder::Prefix()
{
    return QStringLiteral("vantorel-update-");
}

void TUpdateFolder::RemoveProgramFolder(const QString &program)
{
    const QFileInfo info(program);
    const QString name = info.fileName();
    // For "/tmp/vantorel-update-Ab12Cd/setup", name is "setup", folderName is
    // "vantorel-update-Ab12Cd", and the parent opened below is "/tmp".
    const QString folderName = QFileInfo(info.path()).fileName();
    if (!IsPlainName(name) || !folderName.startsWith(Prefix()))
        return;
    const int parent = ::open(QFile::encodeName(QFileInfo(info.path()).path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    const QByteArray folderBytes = QFile::encodeName(folderName);
    const int folder =
        ::openat(parent, folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        const QByteArray nameBytes = QFile::encodeName(name);
        struct stat st
        {
        };
        // Only a regular file, examined without following a link, is unlinked.
        if (::fstatat(folder, nameBytes.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder, nameBytes.constData(), 0);
        ::close(folder);
        // Removes the folder only when it is empty, and never through a link.
        ::unlinkat(parent, folderBytes.constData(), AT_REMOVEDIR);
    }
    ::close(parent);
}

void TUpdateFolder::RemoveStale(const QString &parent, qint64 minAgeSecs)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QDir dir(parent);
    const QStringList names =
        dir.entryList({Prefix() + u'*'}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::CaseSensitive |
                                             QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        struct stat st
        {
        };
        // lstat checks each entry again: an entry that is not itself a directory, belongs to
        // another user, or was changed too recently (e.g. 3600 s ago with a limit of 86400) is
        // skipped.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid() || now - st.st_mtime < minAgeSecs)
            continue;
        // Its content is this user's own alone (mode 0700); links inside are
        // removed, not followed.
        QDir(path).removeRecursively();
    }
}
