#pragma once

#include <QString>

#include <functional>

// The last step of a self-update: the freshly downloaded program, started as
// "<new program> setup <installed program>", copies itself over the installed
// one (keeping a backup) and starts it.
class TSelfUpdater
{
public:
    TSelfUpdater() = delete;

    // Copies source over dest, after saving dest as dest without its extension
    // + "_previous" + its extension. Needs administrator rights (effective user
    // 0); tries 4 times, a second apart, because the old program may still be
    // running and hold its file. True when source was copied; false without
    // touching anything when dest is no installed program (IsInstalledProgram).
    static bool CopyMe(const QString &source, const QString &dest);
    // Starts the program at location after half a second; false when there is
    // no such file or it cannot be started.
    static bool StartMe(const QString &location);

    // Whether dest may be replaced by CopyMe: an existing executable file that
    // carries the program's own file name. Anything else ("setup /etc/passwd")
    // is no installed copy of the program and is never touched.
    static bool IsInstalledProgram(const QString &dest);

    // The backup name CopyMe uses for dest.
    static QString BackupName(const QString &dest);
    // The file of the running program.
    static QString RunningExecutable();

    // Test hooks: whether the process counts as elevated, how it waits, and how
    // a program is started. Reset returns to the real ones.
    static void SetElevatedCheck(std::function<bool()> check);
    static void SetSleep(std::function<void(int ms)> sleep);
    static void SetStarter(std::function<bool(const QString &program)> starter);
    static void Reset();
};
