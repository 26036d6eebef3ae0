/*
 * Exercises TMorvaneTranslator against a temporary user folder and a temporary program folder. The
 * tests cover which source supplies a language (per-user file, program folder's file or built-in
 * resource copy), how a .lng file splits into sections and key=value entries, and how registered
 * windows are retranslated when the language changes. FakeWindow stands in for a window: the
 * translator hands it each entry through Translate and ends every pass with PostTranslate. SetUp
 * redirects the roaming-data and program folders and the locale through overrides, and TearDown
 * undoes them and resets the process-wide translator.
 */
#include "i18n/Translator.h"

#include "platform/Folders.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// With this overload, EXPECT_EQ on lists of menu items prints each item's caption, code and
// checked state instead of raw bytes.
inline void PrintTo(const TLanguageMenuItem &item, std::ostream *os)
{
    *os << '{' << item.Caption.toStdString() << ", " << item.Code.toStdString()
        << (item.Checked ? ", checked}" : "}");
}

// The test binary carries LNG_DE, LNG_EN, LNG_EN_CA and LNG_FR (tests/data/lng) as
// its built-in language files.

namespace {

using Entries = QList<QPair<int, QString>>;

// A window that records what the translator hands it.
class FakeWindow : public ITranslatable
{
public:
    // The section name returned by GetTranslateSectionName decides which section of the language
    // file this window is sent.
    explicit FakeWindow(QString section) : FSection(std::move(section)) {}

    // Received keeps every call in order, duplicates included, so a test sees exactly what one
    // pass sent. Texts keeps only the last value per key, as a window's visible text would be, so
    // a key missing from a later language keeps its earlier text.
    void Translate(int iKey, const QString &value) override
    {
        Received.append({iKey, value});
        Texts[iKey] = value;
    }
    QString GetTranslateSectionName() const override { return FSection; }
    // OnPostTranslate lets a test act at the very end of a pass, for example to close another
    // registered window during a language change.
    void PostTranslate() override
    {
        ++Posts;
        if (OnPostTranslate)
            OnPostTranslate();
    }

    Entries Received; // every entry of every pass, in order
    QMap<int, QString> Texts;
    // Each pass adds one, even a pass that delivered no entry, as the cases for unknown languages
    // show.
    int Posts = 0;
    std::function<void()> OnPostTranslate;

private:
    QString FSection;
};

class TranslatorTest : public ::testing::Test
{
protected:
    // The member translator is built before SetUp runs, so its folders are added here. AppendPath
    // then InsertPath put the user folder ahead of the program folder, the order
    // FileNamesAndRawLines checks.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        userFolder = dir.path() + "/user/";
        programFolder = dir.path() + "/program/";
        ASSERT_TRUE(QDir().mkpath(userFolder));
        ASSERT_TRUE(QDir().mkpath(programFolder));
        // The installer settings file is looked up under this redirected roaming folder, in
        // dir/config or a subfolder of it.
        Folders::SetOverride(Folders::Kind::RoamingAppData, dir.path() + "/config");
        Folders::SetOverride(Folders::Kind::Program, programFolder);
        // A fixed US English locale keeps the default-language logic independent of the machine
        // running the tests.
        LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates));
        translator.AppendPath(programFolder);
        translator.InsertPath(userFolder);
    }
    void TearDown() override
    {
        // The process-wide translator is reset so a test that created it through GetTranslator
        // does not hand its language and folders to the next test.
        ResetTranslator();
        Folders::Reset();
        LocaleInfo::Reset();
    }

    // An ASSERT inside a void helper returns only from the helper. A failed write therefore lets
    // the test go on, and its later checks fail instead.
    static void Write(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The value is written as the "Installer Language" entry of a [main] section. The cases below
    // read it as a number: "1031" leads to "de", while "deutsch" is ignored.
    void WriteInstallerLanguage(const QString &folder, const QByteArray &value)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        Write(folder + "/Vantorel-installer.ini", "[main]\nInstaller Language=" + value + "\n");
    }

    QTemporaryDir dir;
    QString userFolder;
    QString programFolder;
    TMorvaneTranslator translator{QStringLiteral("Vantorel")};
};

TEST_F(TranslatorTest, LanguageFilesGiveEachWindowItsEntries)
{
    using Type = TTranlationLanguageFileType;
    struct Case
    {
        const char *what;
        const char *language;
        const char *userFile;    // "<language>.lng" in the per-user folder; nullptr: none
        const char *programFile; // the same in the program's folder
        const char *section;
        Entries expected;
        Type type;
    };
    // In the key-bits case, 70003 keeps its low 16 bits: 70003 - 65536 = 4467. An overflowing
    // number, "0x10", "abc" and a line with no "=" all become key 0, and the last keeps the whole
    // line as its value. In the "[" case, "10050=Speichern unter [Notiz]" is read as a header
    // named Notiz, so 10004 belongs to "notiz" and not to TfmMain.
    const Case cases[] = {
        {"the per-user file beats the program's folder and the built-in copy",
         "fr",
         "[TfmMain]\n10003=Parcourir (utilisateur)\n",
         "[TfmMain]\n10003=Parcourir (programme)\n",
         "TfmMain",
         {{10003, "Parcourir (utilisateur)"}},
         Type::tlftFile},
        {"the program's folder beats the built-in copy",
         "fr",
         nullptr,
         "[TfmMain]\n10003=Parcourir (programme)\n",
         "TfmMain",
         {{10003, "Parcourir (programme)"}},
         Type::tlftFile},
        {"the built-in copy when no folder has a file",
         "fr",
         nullptr,
         nullptr,
         "TfmMain",
         {{10003, QString::fromUtf8("Parcourir (intégré)")}, {10004, "Ouvrir"}},
         Type::tlftResource},
        {"no file and no built-in copy: no entry",
         "xx",
         nullptr,
         nullptr,
         "TfmMain",
         {},
         Type::tlftNotAvailable},
        {"a file named default.lng makes default a file language",
         "default",
         "[TfmMain]\n10003=Standard\n",
         nullptr,
         "TfmMain",
         {{10003, "Standard"}},
         Type::tlftFile},
        {"\"[\" in a value makes the line a header and ends the window's section",
         "de",
         "[TfmMain]\n10003=Durchsuchen\n10050=Speichern unter [Notiz]\n10004=Offen\n",
         nullptr,
         "TfmMain",
         {{10003, "Durchsuchen"}},
         Type::tlftFile},
        {"the lines after such a value belong to the section the value names",
         "de",
         "[TfmMain]\n10003=Durchsuchen\n10050=Speichern unter [Notiz]\n10004=Offen\n",
         nullptr,
         "notiz",
         {{10004, "Offen"}},
         Type::tlftFile},
        {"entries before any header serve a window whose section is missing",
         "de",
         "10003=Vorher\n[credits]\n1=Jemand\n",
         nullptr,
         "TfmMain",
         {{10003, "Vorher"}},
         Type::tlftFile},
        {"a window whose section exists gets none of the entries before the headers",
         "de",
         "10003=Vorher\n[credits]\n1=Jemand\n",
         nullptr,
         "credits",
         {{1, "Jemand"}},
         Type::tlftFile},
        {"a missing section without entries before the headers gives nothing",
         "de",
         "[credits]\n1=Jemand\n",
         nullptr,
         "TfmMain",
         {},
         Type::tlftFile},
        {"section names compare without regard to case",
         "de",
         "[tfmmain]\n10003=klein\n",
         nullptr,
         "TfmMain",
         {{10003, "klein"}},
         Type::tlftFile},
        {"the first of two equal sections wins, whatever their case",
         "de",
         "[Credits]\n1=Erster\n[TfmMain]\n10003=A\n[credits]\n1=Zweiter\n",
         nullptr,
         "credits",
         {{1, "Erster"}},
         Type::tlftFile},
        {"a header followed by no entry makes no section",
         "de",
         "[TfmMain]\n\n[TfmMain]\n10003=Zweiter\n",
         nullptr,
         "TfmMain",
         {{10003, "Zweiter"}},
         Type::tlftFile},
        {"so an empty section of the window falls back to the entries before the headers",
         "de",
         "10003=Vorher\n[TfmMain]\n[credits]\n1=Jemand\n",
         nullptr,
         "TfmMain",
         {{10003, "Vorher"}},
         Type::tlftFile},
        {"a header without \"]\" runs to the line's end",
         "de",
         "[TfmMain\n10003=Offen\n",
         nullptr,
         "TfmMain",
         {{10003, "Offen"}},
         Type::tlftFile},
        {"an empty value, blanks around key and value, placeholders and \"=\" in a value",
         "de",
         "[TfmMain]\n10003=\n \t10004 \t=  %s Dateien  \n10005==a=b\n",
         nullptr,
         "TfmMain",
         {{10003, ""}, {10004, "%s Dateien"}, {10005, "=a=b"}},
         Type::tlftFile},
        {"keys keep their low 16 bits; anything but a number is key 0",
         "de",
         "[TfmMain]\n70003=Hoch\nabc=Wort\nohne Gleichheitszeichen\n99999999999999999999=zu lang\n0x10=hex\n",
         nullptr,
         "TfmMain",
         {{4467, "Hoch"}, {0, "Wort"}, {0, "ohne Gleichheitszeichen"}, {0, "zu lang"}, {0, "hex"}},
         Type::tlftFile},
        {"a byte-order mark and all three line ends",
         "de",
         "\xEF\xBB\xBF[TfmMain]\r\n10003=A\r10004=B\n10005=C",
         nullptr,
         "TfmMain",
         {{10003, "A"}, {10004, "B"}, {10005, "C"}},
         Type::tlftFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString fileName = QString::fromLatin1(c.language) + ".lng";
        // Both folders lose this language's file first, so a file left by an earlier case cannot
        // decide this one.
        QFile::remove(userFolder + fileName);
        QFile::remove(programFolder + fileName);
        if (c.userFile)
            Write(userFolder + fileName, c.userFile);
        if (c.programFile)
            Write(programFolder + fileName, c.programFile);

        // A fresh translator per case keeps entries already read and windows already registered
        // from leaking between cases. Its folders are added in the same order as the fixture's.
        TMorvaneTranslator t(QStringLiteral("Vantorel"));
        t.AppendPath(programFolder);
        t.InsertPath(userFolder);
        t.SetLanguage(QString::fromLatin1(c.language));
        // An empty code asks about the language in force, so "fr" with no file on disk reports the
        // built-in copy.
        EXPECT_EQ(t.GetTranslationType(QString()), c.type);
        FakeWindow window(QString::fromLatin1(c.section));
        t.Translate(&window);
        EXPECT_EQ(window.Received, c.expected);
        // Exactly one pass ends even when no entry matched, because PostTranslate always closes a
        // pass.
        EXPECT_EQ(window.Posts, 1);
        // The window lives on the stack and dies at the end of the iteration, so it is
        // unregistered before the translator could reach it again.
        t.RemoveForm(&window);
    }
}

TEST_F(TranslatorTest, ChangingTheLanguageRetranslatesRegisteredWindowsOverTheirTexts)
{
    Write(userFolder + "de.lng",
          "[TfmMain]\n10003=Durchsuchen\n10004=Laden\n[TfmSelfUpdate]\n31001=Aktualisieren\n");
    Write(userFolder + "es.lng", "[TfmMain]\n10004=Cargar\n[TfmSelfUpdate]\n31001=Actualizar\n");
    translator.SetLanguage("de");
    FakeWindow main("TfmMain");
    FakeWindow update("TfmSelfUpdate");
    translator.Translate(&main);
    // Translating twice gives two passes but one registration: after the switch to "es",
    // main.Posts is 3, not 4.
    translator.Translate(&main); // a window registers once however often it is translated
    translator.Translate(&update);
    ASSERT_EQ(main.Posts, 2);

    // The switch sends every registered window one new pass, taking main from 2 to 3 passes and
    // update from 1 to 2.
    translator.SetLanguage("es");
    // The Spanish file lacks 10003: the German text stays.
    EXPECT_EQ(main.Texts, (QMap<int, QString>{{10003, "Durchsuchen"}, {10004, "Cargar"}}));
    EXPECT_EQ(update.Texts.value(31001), "Actualizar");
    EXPECT_EQ(main.Posts, 3);
    EXPECT_EQ(update.Posts, 2);

    // A language without any file or built-in copy passes nothing, and still
    // ends the pass.
    translator.SetLanguage("xx");
    EXPECT_EQ(main.Texts.value(10004), "Cargar");
    EXPECT_EQ(main.Posts, 4);

    // Removing an unregistered window again must be harmless.
    translator.RemoveForm(&update);
    translator.RemoveForm(&update);
    translator.SetLanguage("de");
    // By now update has had three passes (de, es, xx). Its unchanged Spanish text and count after
    // switching to "de" show it was no longer reached.
    EXPECT_EQ(update.Texts.value(31001), "Actualizar");
    EXPECT_EQ(update.Posts, 3);
    EXPECT_EQ(main.Texts.value(10004), "Laden");

    // A null window must be accepted without any effect that would crash the test.
    translator.Translate(nullptr);
}

TEST_F(TranslatorTest, AWindowClosedDuringALanguageChangeIsNotTranslated)
{
    Write(userFolder + "de.lng", "[TfmMain]\n10003=Durchsuchen\n[TfmSelfUpdate]\n31001=Aktualisieren\n");
    FakeWindow main("TfmMain");
    auto update = std::make_unique<FakeWindow>("TfmSelfUpdate");
    translator.Translate(&main);
    translator.Translate(update.get());
    // The main window closes the update window while it takes its texts, as a
    // window may on a language change; the translator must not reach it after.
    main.OnPostTranslate = [&] {
        // The check stops a later pass from resetting the window twice, since the callback stays
        // set for the rest of the test.
        if (update) {
            translator.RemoveForm(update.get());
            update.reset();
        }
    };
    translator.SetLanguage("de");
    // The window is gone whichever order the registered windows are visited in. The test requires
    // that the translator does not touch a window removed mid-pass.
    EXPECT_FALSE(update);
    EXPECT_EQ(main.Texts.value(10003), "Durchsuchen");
}

TEST_F(TranslatorTest, PickingTheLanguageInForceChangesNothing)
{
    FakeWindow main("TfmMain");
    translator.SetLanguage("de");
    translator.Translate(&main);
    // Picking the code already in force returns false and starts no pass. A different code returns
    // true and retranslates, which is why Posts reaches 2 with "DE".
    EXPECT_FALSE(translator.PickLanguage("de"));
    EXPECT_EQ(main.Posts, 1);
    // The code compares exactly: "DE" is another language (with no file here).
    EXPECT_TRUE(translator.PickLanguage("DE"));
    EXPECT_EQ(translator.Language(), "DE");
    EXPECT_EQ(main.Posts, 2);
}

TEST_F(TranslatorTest, FileNamesAndRawLines)
{
    // A translator without folders has nowhere to look for or write a file, so both names are
    // empty.
    TMorvaneTranslator empty(QStringLiteral("Vantorel"));
    EXPECT_EQ(empty.GetFileName("de"), "");
    EXPECT_EQ(empty.GetPathToWrite(), "");

    EXPECT_EQ(translator.PathList(), QStringList({userFolder, programFolder}));
    EXPECT_EQ(translator.GetPathToWrite(), userFolder);
    // Neither folder has the file: the name it would have in the last folder.
    EXPECT_EQ(translator.GetFileName("de"), programFolder + "de.lng");
    EXPECT_EQ(translator.GetFileName("de", "elsewhere/"), "elsewhere/de.lng");
    translator.SetLanguage("pl");
    // An empty code names the file of the language in force, here "pl".
    EXPECT_EQ(translator.GetFileName(""), programFolder + "pl.lng");
    Write(programFolder + "de.lng", "[TfmMain]\n");
    EXPECT_EQ(translator.GetFileName("de"), programFolder + "de.lng");
    Write(userFolder + "de.lng", "[credits]\n\n1=Ich\n");
    // Once the user folder holds de.lng it is found first, because the user folder heads the path
    // list.
    EXPECT_EQ(translator.GetFileName("de"), userFolder + "de.lng");
    // A folder of that name is no language file.
    ASSERT_TRUE(QDir().mkpath(userFolder + "fr.lng"));
    EXPECT_EQ(translator.GetFileName("fr"), programFolder + "fr.lng");
    // With no usable file in either folder, "fr" falls back to the built-in LNG_FR.
    EXPECT_EQ(translator.GetTranslationType("fr"), TTranlationLanguageFileType::tlftResource);

    // The code is upper-cased and "-" becomes "_", and the resource path prefixes ":/lng/LNG_". No
    // LNG_EN_US is built in, so "en-us" is unavailable.
    EXPECT_EQ(TMorvaneTranslator::GetResourceLanguageName("en-ca"), "EN_CA");
    EXPECT_EQ(translator.GetResourcePath("en-ca"), ":/lng/LNG_EN_CA");
    EXPECT_TRUE(translator.IsResourceLanguageFileAvailable("en-ca"));
    EXPECT_FALSE(translator.IsResourceLanguageFileAvailable("en-us"));

    // The editor's raw lines: the file's, empty lines included, over the built-in copy.
    QStringList lines{"untouched"};
    // GetLanguageFile returns false and leaves the list as it was when the language has neither a
    // file nor a built-in copy.
    EXPECT_FALSE(translator.GetLanguageFile("xx", lines));
    EXPECT_EQ(lines, QStringList{"untouched"});
    ASSERT_TRUE(translator.GetLanguageFile("de", lines));
    // Raw lines keep the empty line that parsing skips, so an editor can show the file as written.
    EXPECT_EQ(lines, QStringList({"[credits]", "", "1=Ich"}));
    ASSERT_TRUE(translator.GetLanguageFile("en-ca", lines));
    // "en-ca" has no file in either folder, so its lines come from the built-in copy.
    EXPECT_EQ(lines, QStringList({"[TfmMain]", "10003=Browse (Canada)"}));
}

TEST_F(TranslatorTest, CodesWithPathSeparatorsNameNoFile)
{
    // A language from a tampered settings file must not read outside the language folders.
    Write(dir.path() + "/secret.lng", "[TfmMain]\n10003=secret\n");
    // From the user folder, "../secret" would reach dir/secret.lng, the file written above. The
    // backslash, absolute, drive-relative and NUL forms are other ways a code could leave the
    // folders or be cut short.
    const QStringList codes = {"../secret", "..\\secret", "/secret", "C:secret", QString("de") + QChar(0)};
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        translator.SetLanguage(code);
        // Each such code yields no file name and no availability, and a window gets no entry at
        // all, not even from a built-in copy.
        EXPECT_EQ(translator.GetFileName(code), "");
        EXPECT_FALSE(translator.IsTranslationAvailable(code));
        FakeWindow main("TfmMain");
        translator.Translate(&main);
        EXPECT_TRUE(main.Received.isEmpty());
        translator.RemoveForm(&main);
    }
}

TEST_F(TranslatorTest, TheFirstLanguageFollowsTheInstallerThenTheUser)
{
    struct Case
    {
        const char *what;
        const char *installerLanguage; // nullptr: no installer file
        QLocale user;
        const char *programFile; // an empty "<code>.lng" in the program's folder
        const char *expected;
    };
    const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    const Case cases[] = {
        {"German installer on an English system", "1031", usEnglish, nullptr, "de"},
        {"a de-de file wins over the German built-in copy", "1031", usEnglish, "de-de", "de-de"},
        {"no installer file: the user's language and country", nullptr,
         QLocale(QLocale::English, QLocale::Canada), nullptr, "en-ca"},
        {"no installer file: the user's language", nullptr, usEnglish, nullptr, "en"},
        {"an installer value that is no number", "deutsch", QLocale(QLocale::French, QLocale::Canada),
         nullptr, "fr"},
        {"the user-default pseudo-locale", "1024", QLocale(QLocale::English, QLocale::UnitedKingdom), nullptr,
         "en"},
        {"an installer language without translation falls back to the user's", "1041",
         QLocale(QLocale::German, QLocale::Austria), nullptr, "de"},
        {"nothing available", nullptr, QLocale(QLocale::Japanese, QLocale::Japan), nullptr, "default"},
    };
    // The installer file sits in a subfolder of the redirected roaming folder.
    const QString installerFolder = dir.path() + "/config/Tamberlyn";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(installerFolder + "/Vantorel-installer.ini");
        if (c.installerLanguage)
            WriteInstallerLanguage(installerFolder, c.installerLanguage);
        // de-de.lng is removed each round because only one case wants it, and it would otherwise
        // outrank "de" in the cases after it.
        QFile::remove(programFolder + "de-de.lng");
        if (c.programFile)
            Write(programFolder + c.programFile + ".lng", "");
        LocaleInfo::SetOverride(c.user);
        // The cases expect the installer's language first. If it has no translation, "de" for a
        // German-Austrian user shows that the user's language alone serves when the language with
        // country has none. Japanese has neither and ends at "default".
        TMorvaneTranslator t(QStringLiteral("Vantorel"));
        t.AppendPath(programFolder);
        EXPECT_EQ(t.GetDefaultAvailableLanguage(), c.expected);
    }

    // Beside an old-style settings file in the application-data folder itself.
    QFile::remove(installerFolder + "/Vantorel-installer.ini");
    // An older settings file directly in the roaming folder makes its neighbouring installer file
    // count. Its value yields "en-ca" even though the user's locale is French.
    Write(dir.path() + "/config/Vantorel.ini", "[main]\n");
    WriteInstallerLanguage(dir.path() + "/config", "4105");
    LocaleInfo::SetOverride(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(translator.GetDefaultAvailableLanguage(), "en-ca");
}

TEST_F(TranslatorTest, TheProcessWideTranslatorStartsInTheFirstLanguageAndSearchesTheUserFolderFirst)
{
    WriteInstallerLanguage(dir.path() + "/config/Tamberlyn", "1031");
    Write(programFolder + "fr.lng", "[TfmMain]\n10003=Parcourir\n");
    // The name must be set before the first GetTranslator call, which builds the translator from
    // the installer file and the program-folder override.
    SetTranslatorAppName("Vantorel");
    TMorvaneTranslator &t = GetTranslator();
    EXPECT_EQ(&GetTranslator(), &t);
    EXPECT_EQ(t.Language(), "de");
    // At first only the program folder from the Folders override is searched.
    EXPECT_EQ(t.PathList(), QStringList{programFolder});

    // GetTranslatorWithPath returns the same instance and puts the folder ahead of the others.
    EXPECT_EQ(&GetTranslatorWithPath(userFolder), &t);
    // The same folder without its trailing separator is recognized as already present, so the path
    // list stays at two entries.
    GetTranslatorWithPath(userFolder.chopped(1)); // the same folder without its separator
    EXPECT_EQ(t.PathList(), QStringList({userFolder, programFolder}));
    EXPECT_EQ(t.GetPathToWrite(), userFolder);

    Write(userFolder + "fr.lng", "[TfmMain]\n10003=Parcourir (moi)\n");
    t.SetLanguage("fr");
    FakeWindow main("TfmMain");
    t.Translate(&main);
    // The user folder's French file now outranks the program folder's, giving "(moi)".
    EXPECT_EQ(main.Texts.value(10003), "Parcourir (moi)");
    t.RemoveForm(&main);
}

TEST_F(TranslatorTest, LocaleCaptions)
{
    struct Case
    {
        QLocale locale;
        bool captionCountry;
        const char *language;
        const char *country;
        const char *code;
        const char *caption;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::Canada), true, "en", "ca", "en-ca", "en - English ( Canada )"},
        {QLocale(QLocale::English, QLocale::Canada), false, "en", "ca", "en", "en - English"},
        {QLocale(QLocale::German, QLocale::Germany), false, "de", "de", "de", "de - Deutsch"},
        {QLocale(QLocale::German, QLocale::Switzerland), true, "de", "ch", "de-ch",
         "de - Deutsch ( Schweiz )"},
        {QLocale(QLocale::Spanish, QLocale::Spain), true, "es", "es", "es-es", "es - español ( España )"},
        {QLocale(QLocale::Portuguese, QLocale::Portugal), false, "pt", "pt", "pt", "pt - português"},
        {QLocale(QLocale::Ukrainian, QLocale::Ukraine), true, "uk", "ua", "uk-ua",
         "uk - українська ( Україна )"},
        // Languages without a two-letter code keep their three letters.
        {QLocale(QLocale::Hawaiian, QLocale::UnitedStates), false, "haw", "us", "haw", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // With captionCountry set, the code becomes language-country and the caption adds the
        // country in parentheses. Both names appear in the locale's own language, for example
        // "Deutsch ( Schweiz )".
        const TMyLocaleInfo info = TMorvaneTranslator::GetMyLocaleInfo(c.locale, c.captionCountry);
        EXPECT_EQ(info.Language, c.language);
        EXPECT_EQ(info.Country, c.country);
        EXPECT_EQ(info.CountryLanguage, c.code);
        // Hawaiian's caption is not checked. Only its three-letter codes matter here.
        if (c.caption) {
            EXPECT_EQ(info.Caption, QString::fromUtf8(c.caption));
        }
    }
    // The C locale has no language to offer, so the result is empty.
    EXPECT_EQ(TMorvaneTranslator::GetLanguageForLocale(QLocale::c(), true), "");

    LocaleInfo::SetOverride(QLocale(QLocale::German, QLocale::Austria));
    // The default language and country come from the overridden user locale, Austrian German here.
    EXPECT_EQ(translator.GetDefaultLanguage(), "de-at");
    EXPECT_EQ(translator.GetDefaultCountry(), "at");
}

TEST_F(TranslatorTest, LanguageMenuHasOneItemPerCaption)
{
    // A system with several English locales, and built-in LNG_EN and LNG_EN_CA.
    const QList<QLocale> installed = {
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::English, QLocale::Canada),
        QLocale(QLocale::English, QLocale::Australia),
        QLocale(QLocale::English, QLocale::World),
        QLocale(QLocale::German, QLocale::Austria),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::Canada),
        QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale(QLocale::Italian, QLocale::Italy),
        QLocale::c(),
    };
    // A user file adds Japanese to the menu though there is no built-in copy. Italian has neither
    // file nor copy and the C locale has no language, so neither gets an item.
    Write(userFolder + "ja-jp.lng", "[TfmMain]\n");
    translator.SetLanguage("en-ca");
    // US, UK, Australian and World English share the caption "en - English" and collapse into one
    // item. German and French locales map to the built-in "de" and "fr". The list is ordered by
    // caption.
    const QList<TLanguageMenuItem> expected = {
        {"de - Deutsch", "de", false},
        {"en - English", "en", false},
        {"en - English ( Canada )", "en-ca", true},
        {QString::fromUtf8("fr - français"), "fr", false},
        {QString::fromUtf8("ja - 日本語 ( 日本 )"), "ja-jp", false},
    };
    const QList<TLanguageMenuItem> items = translator.GetLanguageMenuItems(installed);
    EXPECT_EQ(items, expected);

    // The checked mark ignores case: "DE" checks the "de" item. PickLanguage, by contrast, treats
    // "DE" as another language.
    translator.SetLanguage("DE");
    const QList<TLanguageMenuItem> german = translator.GetLanguageMenuItems(installed);
    ASSERT_EQ(german.size(), expected.size());
    EXPECT_TRUE(german[0].Checked);
    EXPECT_FALSE(german[2].Checked);

    // The system's own list holds many English locales, and still one item per caption.
    const QList<TLanguageMenuItem> system = translator.GetLanguageMenuItems();
    EXPECT_EQ(system.count(TLanguageMenuItem{"en - English", "en", false}), 1);
    EXPECT_EQ(system.count(TLanguageMenuItem{"en - English ( Canada )", "en-ca", false}), 1);
}

TEST_F(TranslatorTest, HugeBinaryAndSpecialFilesAreReadWithinBounds)
{
    // Past the bound nothing is read: a huge file costs no more than the bound,
    // and the entry the bound cuts is dropped rather than taken half.
    QByteArray huge = "[TfmMain]\n10003=Anfang\n";
    const QByteArray cut = "10004=" + QByteArray(100, 'y') + "\n";
    const QByteArray filler = "1=" + QByteArray(997, 'x') + "\n";
    // Whole 1000-byte filler lines are added while the next would still end before the point
    // cut.size() / 2 bytes short of the bound.
    while (huge.size() + filler.size() < kMaxLanguageFileBytes - cut.size() / 2)
        huge += filler;
    // Spaces pad up to that point. cut is 107 bytes, so it starts 52 bytes before the bound and
    // ends 55 bytes past it, straddling it. 10005 and the NUL bytes lie wholly past the bound.
    huge += QByteArray(kMaxLanguageFileBytes - cut.size() / 2 - huge.size(), ' ') + "\n";
    huge += cut + "10005=Ende\n";
    huge += QByteArray(4 * kMaxLanguageFileBytes, '\0');
    Write(userFolder + "de.lng", huge);
    translator.SetLanguage("de");
    FakeWindow main("TfmMain");
    translator.Translate(&main);
    EXPECT_EQ(main.Texts.value(10003), "Anfang");
    EXPECT_FALSE(main.Texts.contains(10004));
    EXPECT_FALSE(main.Texts.contains(10005));
    EXPECT_EQ(main.Posts, 1);

    // Random bytes with NULs, "[" and broken UTF-8: whatever they parse to, no crash.
    QRandomGenerator random(12);
    QByteArray binary(64 * 1024, '\0');
    for (char &b : binary)
        b = static_cast<char>(random.bounded(256));
    Write(userFolder + "de.lng", binary);
    translator.Translate(&main);
    EXPECT_EQ(main.Posts, 2);

    // Notepad's "Unicode": UTF-16 with its mark.
    const QString text = QString::fromUtf8("[TfmMain]\r\n10003=Übersicht\r\n");
    // The true argument writes the byte-order mark, which is how the reader can tell UTF-16 from
    // UTF-8 here.
    Write(userFolder + "de.lng", TextCodec::Encode(text, TextCodec::kCodePageUtf16LE, true));
    translator.Translate(&main);
    EXPECT_EQ(main.Texts.value(10003), QString::fromUtf8("Übersicht"));

#ifdef Q_OS_UNIX
    // A FIFO would block a read for ever: it is no language file, and the
    // built-in copy serves.
    ASSERT_TRUE(QFile::remove(userFolder + "de.lng"));
    // A FIFO in place of de.lng leaves the name present but not a regular file.
    ASSERT_EQ(mkfifo(QFile::encodeName(userFolder + "de.lng").constData(), 0600), 0);
    EXPECT_EQ(translator.GetTranslationType("de"), TTranlationLanguageFileType::tlftResource);
    translator.Translate(&main);
    // "Durchsuchen" is the built-in German copy's text, showing that the FIFO was skipped rather
    // than read.
    EXPECT_EQ(main.Texts.value(10003), "Durchsuchen");
#endif
    translator.RemoveForm(&main);
}

TEST_F(TranslatorTest, AValueLongerThanTheBoundIsNoEntry)
{
    // "%1" written 524,000 times once made a message of 128 MB when filled in.
    const QByteArray placeholders = QByteArray("%1").repeated(524000);
    struct Case
    {
        const char *what;
        QByteArray value;
        bool taken;
    };
    // The emoji is four UTF-8 bytes but two UTF-16 units. kMaxLanguageValueLength / 2 of them fill
    // the bound, and the "d" makes it kMaxLanguageValueLength + 1.
    const Case cases[] = {
        {"a value at the bound", QByteArray(kMaxLanguageValueLength, 'a'), true},
        {"blanks around it are no part of it", "  " + QByteArray(kMaxLanguageValueLength, 'b') + "\t ", true},
        {"one unit over the bound", QByteArray(kMaxLanguageValueLength + 1, 'c'), false},
        {"a character outside the BMP counts two units",
         QByteArray("\xF0\x9F\x98\x80").repeated(kMaxLanguageValueLength / 2) + "d", false},
        {"placeholders by the hundred thousand", placeholders, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Key 10003 appears twice. A refused second value is dropped, so the first one, "Anfang",
        // still stands, and the later 10004 line is still read.
        Write(userFolder + "de.lng", "[TfmMain]\n10003=Anfang\n10003=" + c.value + "\n10004=Ende\n");
        translator.SetLanguage("de");
        FakeWindow main("TfmMain");
        translator.Translate(&main);
        // A refused value leaves the window the text it had.
        EXPECT_EQ(main.Texts.value(10003),
                  c.taken ? QString::fromUtf8(c.value).trimmed() : QStringLiteral("Anfang"));
        EXPECT_EQ(main.Texts.value(10004), "Ende");
        // No value of any length beyond the bound reaches the window, whichever case is run.
        for (const auto &[key, value] : main.Received)
            EXPECT_LE(value.size(), kMaxLanguageValueLength) << key;
        translator.RemoveForm(&main);
    }

    // A line without "=" arrives as key 0; past the bound it carries no text either.
    EXPECT_EQ(ParseLanguageEntry(QString(kMaxLanguageValueLength + 1, u'x')).Value, QString());
    EXPECT_EQ(ParseLanguageEntry(QString(kMaxLanguageValueLength, u'x')).Value.size(),
              kMaxLanguageValueLength);
}

TEST_F(TranslatorTest, UserLanguageFolder)
{
    const QString maker = dir.path() + "/config/Tamberlyn";
    // Given a folder, the application's subfolder is created in it and returned with a trailing
    // "/".
    EXPECT_EQ(PrepareUserLanguageFolder(maker, "Vantorel"), maker + "/Vantorel/");
    EXPECT_TRUE(QFileInfo(maker + "/Vantorel").isDir());

    Folders::SetOverride(Folders::Kind::Documents, dir.path() + "/docs");
    // An empty folder argument falls back to the documents folder.
    EXPECT_EQ(PrepareUserLanguageFolder("", "Vantorel"), dir.path() + "/docs/Vantorel/");
    EXPECT_TRUE(QFileInfo(dir.path() + "/docs/Vantorel").isDir());

    Folders::SetOverride(Folders::Kind::Documents, "");
    // With no documents folder either, there is nowhere to create the folder, and the result is
    // empty.
    EXPECT_EQ(PrepareUserLanguageFolder("", "Vantorel"), "");
}

} // namespace
