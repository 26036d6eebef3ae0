#pragma once

#include <QString>

#include <sys/types.h>

// A folder of this user's own for one update download, so that nobody else can
// put, swap or link anything where the package is written, checked, unpacked
// and started from: the temporary folder is shared by every user of the
// machine, and the program started from there runs with administrator rights.
// It is made by mkdtemp (mode 0700, a name nobody could claim beforehand); its
// files are created exclusively and never through a link.
//
// Lifecycle: the updater makes one per download. Whatever fails, the folder and
// all in it go with the object. When the new program was started, only that
// program stays (Keep): it runs from there as "setup" and, once it has copied
// itself over the installed copy, removes its own file and the folder
// (RemoveProgramFolder; a running program's file may be removed on this
// system). A folder whose setup run never came, because the rights were refused
// at the prompt, is removed by a later update (RemoveStale).
class TUpdateFolder
{
public:
    // Makes a new folder in parent.
    explicit TUpdateFolder(const QString &parent);
    ~TUpdateFolder();
    TUpdateFolder(const TUpdateFolder &) = delete;
    TUpdateFolder &operator=(const TUpdateFolder &) = delete;

    // False when the folder could not be made; Path is then empty.
    bool IsValid() const { return !FPath.isEmpty(); }
    const QString &Path() const { return FPath; }
    QString FilePath(const QString &name) const;
    // Creates the file name (a plain name, no folder) in the folder with mode and
    // opens it for reading and writing; -1 when anything of that name exists
    // already, a link included, or it cannot be made. The caller owns the
    // descriptor.
    int CreateFile(const QString &name, mode_t mode) const;
    // Leaves the folder and what is still in it when the object goes.
    void Keep() { FKeep = true; }

    // "vantorel-update-": the names of these folders begin so.
    static QString Prefix();
    // When program stands in one of these folders (by the folder's name), removes
    // program and then the folder if nothing else is left in it; anything else is
    // left alone. The folder is opened without following a link, so the
    // super-user running "setup" never removes a file elsewhere.
    static void RemoveProgramFolder(const QString &program);
    // Removes the folders of earlier downloads in parent that belong to this user
    // and were last changed at least minAgeSecs ago. Links are never followed.
    static void RemoveStale(const QString &parent, qint64 minAgeSecs);

private:
    QString FPath;
    bool FKeep = false;
};
