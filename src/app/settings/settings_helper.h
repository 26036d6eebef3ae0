#pragma once

#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

#include <memory>

// The program's settings between runs, kept in an INI file.
//
// The file follows the rules of the Windows profile functions, since users carry
// their settings files between machines: section and key names compare without
// regard to case, the first of two equal keys wins, values lose surrounding
// blanks. Plain values live in section "main"; a list keeps its count in "main"
// and its entries "0", "1", ... in section "main_" + the list's name.
//
// The parsed file stays in memory, and every write and delete reaches the disk at
// once: the whole file is written to a temporary file that then replaces the old
// one, so a crash or a full disk never leaves a half-written settings file. When
// another process changed the file since we last read or wrote it, it is read
// again before the change is applied, so that both processes' settings survive.
// The file is UTF-8; numbers and dates are written in a locale-independent form.
//
// Without an assigned file, reads give the caller's default and writes do
// nothing. A file that cannot be written loses the write silently; a damaged
// file gives defaults for whatever cannot be read.
class TStorage
{
public:
    TStorage();
    ~TStorage();
    TStorage(const TStorage &) = delete;
    TStorage &operator=(const TStorage &) = delete;

    void AssignFile(const QString &aFileName);
    QString FileName() const { return FIniFileName; }
    // The folder of the assigned file, with a trailing separator.
    QString StorageFolder() const;

    QString ReadString(const QString &key, const QString &defaultValue = QString()) const;
    void WriteString(const QString &key, const QString &value);
    // Decimal text, or hexadecimal with a "0x" prefix.
    int ReadInteger(const QString &key, int defaultValue) const;
    void WriteInteger(const QString &key, int value);
    // True when the stored text reads as a non-zero integer.
    bool ReadBoolean(const QString &key, bool defaultValue) const;
    void WriteBoolean(const QString &key, bool value);
    double ReadFloat(const QString &key, double defaultValue) const;
    void WriteFloat(const QString &key, double value);
    // The date part only.
    TDateTime ReadDate(const QString &key, TDateTime defaultValue) const;
    void WriteDate(const QString &key, TDateTime value);

    // Without an assigned file the list is left as it is.
    void ReadStringList(const QString &key, QStringList &list) const;
    void WriteStringList(const QString &key, const QStringList &list);

    void DeleteValue(const QString &key);
    bool ValueStored(const QString &key) const;

    // Writes changes that have not reached the disk yet (after a failed write).
    void Flush();
    // Reads the file again from disk.
    void Reload();

    // The two stores of the process: the program's own and the one shared by all
    // of the maker's programs. Created empty on first use.
    static TStorage &AppStorage();
    static TStorage &MakerStorage();
    // Assigns both stores their files in the user's roaming application-data
    // folder: an old-style file right in that folder is used when it exists,
    // otherwise the file in the "Tamberlyn" folder, created when needed.
    static void InitStorages(const QString &appName);
    // Flushes and destroys both stores (tests).
    static void ResetStorages();

    class TIniFile;

private:
    template <typename Change> void Modify(Change change);

    QString FIniFileName;
    std::unique_ptr<TIniFile> FIni;
};
