#include "platform/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed before giving up on a loop.
constexpr int kMaxLinks = 40;

bool IsSpecialFile(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

} // namespace

TOutputFile::TOutputFile(const QString &fileName) : FFileName(fileName) {}

TOutputFile::~TOutputFile()
{
    Cancel();
}

QString TOutputFile::ResolveLinks(const QString &fileName)
{
    QString path = fileName;
    for (int i = 0; i < kMaxLinks; ++i) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return path;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return path;
        path = target;
    }
    return path;
}

bool TOutputFile::Open()
{
    FDevice.reset();
    FOk = false;
    if (FFileName == u"-") {
        FTarget = FFileName;
        FDirect = true;
        auto file = std::make_unique<QFile>();
        if (!file->open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                        QFileDevice::DontCloseHandle))
            return false;
        FDevice = std::move(file);
        FOk = true;
        return true;
    }
    FTarget = ResolveLinks(FFileName);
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
    return true;
}

bool TOutputFile::Write(const QByteArray &bytes)
{
    if (!FOk || !FDevice)
        return false;
    qsizetype done = 0;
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
