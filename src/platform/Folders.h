#pragma once

#include <QString>

// The user's and the program's folders. Paths use "/" and carry no trailing
// separator; an empty path means the system cannot tell the folder. Tests pin
// any folder with SetOverride (the roaming folder also follows XDG_CONFIG_HOME).
class Folders
{
public:
    enum class Kind
    {
        RoamingAppData, // settings of the user that travel with the profile
        Documents,
        Profile, // the user's home folder
        Downloads,
        Temp,
        Program, // the folder of the running executable
    };

    static QString RoamingAppData();
    static QString Documents();
    static QString Profile();
    // "Downloads" inside the profile folder; the documents folder when that
    // folder does not exist.
    static QString Downloads();
    static QString Temp();
    static QString Program();

    static QString Get(Kind kind);

    // The folder itself when it exists, else its closest ancestor that does;
    // empty for an empty path or when no part of it exists. A file dialog
    // given a missing folder would offer the folder's name as the file name.
    static QString NearestExisting(const QString &path);

    // path with one trailing "/"; an empty path stays empty.
    static QString WithTrailingSeparator(const QString &path);

    static void SetOverride(Kind kind, const QString &path);
    static void Reset();
};
