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
// Links are followed only where the kernel's protected-symlinks rule would
// follow them: in a sticky folder every user may write to (/tmp), only a link
// of the user's own or of the folder's owner, since another user's link there
// is a trap that makes us replace or create a file of their choosing. A link to
// nothing is never followed: it would create a file in a folder the user never
// named.
class TOutputFile
{
public:
    enum class TError
    {
        None,
        CannotWrite,
        ForeignLink,
        DanglingLink,
    };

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
    // Why Open failed.
    TError Error() const { return FError; }

    // Whether a and b name the same existing file, also through links, other
    // paths or hard links.
    static bool SameFile(const QString &a, const QString &b);

    // The path that fileName names after following symbolic links, also a chain
    // of them; empty with error set when a link must not be followed (above).
    static QString ResolveLinks(const QString &fileName, TError &error);

private:
    QString FFileName;
    QString FTarget;
    bool FDirect = false;
    bool FOk = false;
    TError FError = TError::None;
    std::unique_ptr<QIODevice> FDevice;
};
