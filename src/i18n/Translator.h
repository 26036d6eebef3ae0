#pragma once

#include "i18n/LanguageFile.h"
#include "i18n/Translatable.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// Where a language's texts come from.
enum class TTranlationLanguageFileType
{
    tlftFile,        // "<code>.lng" in a folder of the translator's PathList
    tlftResource,    // no such file, but the program carries the language built in
    tlftNotAvailable // neither
};

// One locale as a language list shows it.
struct TMyLocaleInfo
{
    QString Language;        // lower-case ISO 639 code ("en")
    QString Country;         // lower-case ISO 3166 code ("ca")
    QString CountryLanguage; // the language code an entry stands for: "en-ca", or "en"
    QString Caption;         // "en - English ( Canada )", or "en - English"
};

// One language item of the main window's Language menu.
struct TLanguageMenuItem
{
    QString Caption;
    QString Code;
    bool Checked = false;

    bool operator==(const TLanguageMenuItem &) const = default;
};

// The kinds of locale information the language lists use.
enum class TLocaleStr
{
    Iso639Language, // "en"
    Iso3166Country, // "CA"
    NativeLanguage, // "English", "Deutsch", "français"
    NativeCountry   // "Canada", "Deutschland"
};

// Decides which language is in force, finds its language file and hands every
// registered window the entries of its section.
//
// A language is named by a code: a lower-case ISO 639 language code, optionally
// "-" and a lower-case ISO 3166 country code ("de", "en-ca"); "default" keeps the
// built-in English texts. Its texts come from "<code>.lng" in the first folder of
// PathList that has it (the per-user folder comes before the program's), else
// from the program's built-in copy, the Qt resource ":/lng/LNG_" + the code in
// upper case with "-" made "_" (":/lng/LNG_DE", ":/lng/LNG_EN_CA"): a resource
// name is a plain identifier, as the built-in copies have always been named.
//
// Codes come from the settings file and the locale list, so a code with a path
// separator (or ":", or NUL) names no file and no resource: "../x" must not reach
// outside the language folders.
//
// Every language argument that is empty means the language in force. The file is
// read and parsed again for every window it translates, so an edited file shows
// at the next change of language without a restart.
class TMorvaneTranslator
{
public:
    explicit TMorvaneTranslator(const QString &AppName);
    TMorvaneTranslator(const TMorvaneTranslator &) = delete;
    TMorvaneTranslator &operator=(const TMorvaneTranslator &) = delete;

    // Passes every entry of O's section (else of "---default---") to O in file
    // order, then calls O's PostTranslate, and registers O for later language
    // changes (once). A null O is ignored.
    void Translate(ITranslatable *O);
    // Unregisters O; a window that is not registered is ignored.
    void RemoveForm(ITranslatable *O);

    QString Language() const { return FLanguage; }
    // Makes value the language in force, unchecked, and translates every
    // registered window again in registration order. Built-in texts are not
    // restored first: a key the new file lacks keeps the previous language's text.
    void SetLanguage(const QString &value);
    // A language picked from the Language menu: nothing happens when code is the
    // language in force (compared exactly), else SetLanguage. True when the
    // language changed, and the window then stores it in the setting "language".
    bool PickLanguage(const QString &code);

    // The folders searched for ".lng" files, in order, each ending with "/".
    const QStringList &PathList() const { return FPathList; }
    // Adds a folder at the end / at the front; an empty folder, or one the list
    // already holds, is not added. InsertPath is true when it added the folder.
    void AppendPath(const QString &folder);
    bool InsertPath(const QString &folder);
    // The first folder of PathList (the per-user folder once the main window has
    // added it), where the translation editor saves; empty when there is none.
    QString GetPathToWrite() const;

    // Parses the file of the language in force (kept until the next parse).
    void LoadLanguageFile();
    // The raw lines of the language's file, else of its built-in copy. True when
    // one of them was read; list is left as it was otherwise. A file that exists
    // but cannot be read counts as absent.
    bool GetLanguageFile(const QString &aLanguage, QStringList &list) const;
    // The lines of a section (parsing the file anew), else those of
    // "---default---", else none.
    QStringList GetTranslateStrings(const QString &Name);

    TTranlationLanguageFileType GetTranslationType(const QString &aLanguage) const;
    bool IsTranslationAvailable(const QString &aLanguage) const;
    // "<aPath><aLang>.lng" when aPath is given (without looking at the disk);
    // otherwise the first such file in PathList that exists, else the name it
    // would have in the last folder of PathList; empty without folders and for a
    // code that names no file.
    QString GetFileName(const QString &aLang, const QString &aPath = QString()) const;
    // "LNG_EN_CA" for "en-ca".
    static QString GetResourceLanguageName(const QString &aLang);
    QString GetResourceLanguageFileName(const QString &aLang) const;
    // The Qt resource path of the language's built-in copy (":/lng/LNG_EN_CA").
    QString GetResourcePath(const QString &aLang) const;
    bool IsResourceLanguageFileAvailable(const QString &aLang) const;

    // The user's locale (LocaleInfo::UserLocale, which tests pin) as a code:
    // "en-us"; and its lower-case ISO 3166 code.
    QString GetDefaultLanguage() const;
    QString GetDefaultCountry() const;
    // "de", or "de-de" with AddCountry; empty for a locale without a language (C).
    static QString GetLanguageForLocale(const QLocale &Locale, bool AddCountry);
    // The language the installer ran in, from the "Installer Language" value of
    // InstallerFileName (a Windows locale id in decimal, 1031 for German); the
    // user's locale when the file, the value or its locale is missing.
    QLocale GetInstallerLocale() const;
    // "<AppName>-installer.ini" beside the program's settings file: in the
    // roaming application-data folder when the old-style "<AppName>.ini" lies
    // there, else in its "Tamberlyn" folder, as the settings store chooses. The
    // value is "Installer Language" in section [main], the settings files' section.
    QString InstallerFileName() const;
    // The first language to use: the installer's locale as language-country code,
    // then as language code, then the same two for the user's locale; the first
    // that is available, else "default".
    QString GetDefaultAvailableLanguage() const;

    // A locale's codes and caption, with the country ("en - English ( Canada )",
    // code "en-ca") or without ("de - Deutsch", code "de"). A missing native name
    // falls back to the code.
    static TMyLocaleInfo GetMyLocaleInfo(const QLocale &locale, bool CaptionCountry);
    // One kind of locale information, or Default when the locale has none. The
    // native language name is the plain one ("English", "español"), not a regional
    // variant ("Canadian English", "español de España"): the country stands next
    // to it in the caption, and locales of one language share one menu item.
    static QString MyGetLocaleStr(const QLocale &Locale, TLocaleStr LocaleType, const QString &Default);

    // The language items of the Language menu, sorted by caption (locale-aware,
    // ignoring case): for each locale the language-country code when it is
    // available, else the language code when that is, one item per caption, the
    // item of the language in force checked. The first overload uses the
    // system's installed locales (LocaleInfo::InstalledLocales).
    QList<TLanguageMenuItem> GetLanguageMenuItems() const;
    QList<TLanguageMenuItem> GetLanguageMenuItems(const QList<QLocale> &installedLocales) const;

private:
    QString LanguageOrCurrent(const QString &aLanguage) const;

    QString FLanguage;
    QString FAppName;
    QList<ITranslatable *> FTranslatedForms;
    TLanguageFileContent FLanguageFileContent;
    QStringList FPathList;
};

// The product name the process-wide translator is created with ("Vantorel" when
// none was set); call it before the first GetTranslator.
void SetTranslatorAppName(const QString &AppName);
// The process-wide translator. The first call creates it, adds the program's
// folder to PathList and makes GetDefaultAvailableLanguage the language.
TMorvaneTranslator &GetTranslator();
// GetTranslator, with Path put in front of PathList unless it is already there.
TMorvaneTranslator &GetTranslatorWithPath(const QString &Path);
// Destroys the process-wide translator and forgets the product name (tests).
void ResetTranslator();
// The translator when GetTranslator made it, else null: for windows that
// unregister themselves without making one.
TMorvaneTranslator *ExistingTranslator();

// The per-user language folder, with "/" at the end, created when missing: the
// folder of the maker-wide settings file (makerFolder) + AppName, or the user's
// documents folder + AppName when makerFolder is empty; empty when neither
// folder is known.
QString PrepareUserLanguageFolder(const QString &makerFolder, const QString &AppName);
