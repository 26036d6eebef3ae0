/*
 * Writes a tool's output to standard output, straight into a device, FIFO or socket, or through a
 * QSaveFile that replaces the target only on Commit. Open resolves links with ResolveLinks, which
 * refuses links the protected-symlinks rule would not follow, and then picks the device. Write,
 * Commit and Cancel act on that one device, and FOk, cleared by any failed write, decides whether
 * Commit keeps the bytes. Commit and Cancel drop the device, so Write fails until Open runs again;
 * the destructor cancels whatever was not committed.
 */
#include "platform/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed before giving up on a loop.
constexpr int kMaxLinks = 40;

// stat follows links and fails for a missing path, so a new file counts as regular and goes
// through QSaveFile.
bool IsSpecialFile(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

// Whether the kernel's protected-symlinks rule lets this process follow the
// link at path: outside a sticky world-writable folder always; inside one only
// when the link is the process's own or the folder owner's.
bool MayFollowLink(const QString &path)
{
    struct stat link
    {
    };
    struct stat folder
    {
    };
    const QString dir = QFileInfo(path).absolutePath();
    // lstat describes the link itself, whose owner is what counts, while the folder checked is the
    // one that holds the link.
    if (::lstat(QFile::encodeName(path).constData(), &link) != 0 ||
        ::stat(QFile::encodeName(dir).constData(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

} // namespace

TOutputFile::TOutputFile(const QString &fileName) : FFileName(fileName) {}

TOutputFile::~TOutputFile()
{
    Cancel();
}

QString TOutputFile::ResolveLinks(const QString &fileName, TError &error)
{
    error = TError::None;
    QString path = fileName;
    bool followed = false;
    // Each round follows one link; symLinkTarget gives the target as an absolute path, so a
    // relative link resolves against its own folder.
    for (int i = 0; i < kMaxLinks; ++i) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            break;
        if (!MayFollowLink(path)) {
            error = TError::ForeignLink;
            return QString();
        }
        const QString target = info.symLinkTarget();
        if (target.isEmpty()) {
            error = TError::DanglingLink;
            return QString();
        }
        path = target;
        followed = true;
    }
    if (QFileInfo(path).isSymLink()) {
        // A loop, or a chain longer than the system follows.
        error = TError::CannotWrite;
        return QString();
    }
    // A chain of links must end at an existing file; a path that was never a link may still be a
    // new file.
    if (followed && !QFileInfo::exists(path)) {
        error = TError::DanglingLink;
        return QString();
    }
    return path;
}

bool TOutputFile::SameFile(const QString &a, const QString &b)
{
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool TOutputFile::Open()
{
    FDevice.reset();
    FOk = false;
    FError = TError::CannotWrite;
    if (FFileName == u"-") {
        FTarget = FFileName;
        FDirect = true;
        auto file = std::make_unique<QFile>();
        // DontCloseHandle keeps descriptor 1 open when this QFile is closed or destroyed.
        if (!file->open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                        QFileDevice::DontCloseHandle))
            return false;
        FDevice = std::move(file);
        FOk = true;
        FError = TError::None;
        return true;
    }
    FTarget = ResolveLinks(FFileName, FError);
    if (FTarget.isEmpty())
        return false;
    // ResolveLinks set the error to None on success; from here on, any failure is CannotWrite.
    FError = TError::CannotWrite;
    FDirect = IsSpecialFile(FTarget);
    if (FDirect) {
        auto file = std::make_unique<QFile>(FTarget);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        FDevice = std::move(file);
    } else {
        auto file = std::make_unique<QSaveFile>(FTarget);
        if (!file->open(QIODevice::WriteOnly))
            return false;
        FDevice = std::move(file);
    }
    FOk = true;
    FError = TError::None;
    return true;
}

bool TOutputFile::Write(const QByteArray &bytes)
{
    if (!FOk || !FDevice)
        return false;
    qsizetype done = 0;
    // A write may take only part of the bytes, so the loop goes on until all are taken; a zero or
    // negative result marks the output failed for Commit.
    while (done < bytes.size()) {
        const qint64 n = FDevice->write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            FOk = false;
            return false;
        }
        done += n;
    }
    return true;
}

bool TOutputFile::Commit()
{
    if (!FDevice)
        return false;
    bool ok = FOk;
    // After a failed write, Commit discards the temporary file, so the old content stays.
    if (auto *save = qobject_cast<QSaveFile *>(FDevice.get())) {
        if (ok)
            ok = save->commit();
        else
            save->cancelWriting();
    } else {
        // Unbuffered: every write already reached the device or failed.
        auto *file = static_cast<QFile *>(FDevice.get());
        file->close();
        ok = ok && file->error() == QFileDevice::NoError;
    }
    FDevice.reset();
    FOk = false;
    return ok;
}

void TOutputFile::Cancel()
{
    if (!FDevice)
        return;
    if (auto *save = qobject_cast<QSaveFile *>(FDevice.get()))
        save->cancelWriting();
    FDevice.reset();
    FOk = false;
}
