#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

// A file being written as command-line tools write their output:
//  - "-" is standard output;
//  - an existing device, FIFO or socket (or a symbolic link to one) is written
//    into directly: it cannot be replaced, and replacing /dev/null with a
//    regular file would break the system;
//  - anything else (a new file, a regular file, a symbolic link to one) is
//    written to a temporary file beside the real target that replaces it only
//    when everything was written, so an existing file is never half-overwritten
//    and a link keeps pointing at the new file.
class TOutputFile
{
public:
    explicit TOutputFile(const QString &fileName);
    ~TOutputFile();
    TOutputFile(const TOutputFile &) = delete;
    TOutputFile &operator=(const TOutputFile &) = delete;

    // Opens the target for writing; false when it cannot be.
    bool Open();
    // False once any write failed.
    bool Write(const QByteArray &bytes);
    // Makes the written bytes the target's content; false when anything failed,
    // and then a replaced file keeps its old content.
    bool Commit();
    // Drops what was written (a replaced file keeps its old content).
    void Cancel();

    // Where the bytes go: the path of the final file after following links.
    QString Target() const { return FTarget; }
    bool WritesDirectly() const { return FDirect; }

    // The path that fileName names after following symbolic links, also a chain
    // of them and a link whose target does not exist yet.
    static QString ResolveLinks(const QString &fileName);

private:
    QString FFileName;
    QString FTarget;
    bool FDirect = false;
    bool FOk = false;
    std::unique_ptr<QIODevice> FDevice;
};
