/*
 * Tests for TStorage, an INI-style settings store. They cover writing and reading values under any
 * locale, the parsing rules for hand-edited files, string lists kept as a count plus a numbered
 * section, damaged or unwritable files, merged writes from two stores, and where the shared app
 * and maker stores are placed. Each test works in its own temporary folder. TearDown clears the
 * shared stores and the folder and locale overrides so that no test sees another's global state.
 */
#include "app/settings/settings_helper.h"

#include "platform/Folders.h"
#include "platform/Locale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values as quoted text in failure messages.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    // QTemporaryDir can fail to create its folder; every path the tests build depends on it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        // The shared stores are reset before the folder and locale overrides, which they were
        // built from.
        TStorage::ResetStorages();
        Folders::Reset();
        LocaleInfo::Reset();
    }

    // The name may include subfolders that do not exist yet, as the unwritable-file test relies
    // on.
    QString Path(const QString &name) const { return dir.path() + u'/' + name; }

    static QByteArray FileBytes(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened gives an empty array, so a missing file and an empty one
        // compare the same.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void WriteBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // A failing ASSERT in a void helper only leaves the helper; the calling test keeps
        // running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Removed together with its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(SettingsTest, ValuesRoundTripThroughTheFileWhateverTheLocale)
{
    // A comma-decimal, day-first locale must not change what is written.
    LocaleInfo::SetOverride(QLocale(QLocale::German, QLocale::Germany));
    const QString file = Path("app.ini");
    // The time of day is dropped on write: the file holds only the date, and ReadDate returns
    // midnight.
    const TDateTime date = DateTimeUtil::EncodeDate(2021, 3, 5) + DateTimeUtil::EncodeTime(13, 0);
    {
        TStorage s;
        s.AssignFile(file);
        s.WriteString("name", QString::fromUtf8("Zürich ✓"));
        s.WriteInteger("count", -42);
        s.WriteBoolean("on", true);
        s.WriteBoolean("off", false);
        s.WriteFloat("rate", 1234.5);
        s.WriteDate("when", date);
        // Every write is on disk before the store goes away.
        TStorage other;
        // Reading through a second store while the first still exists shows that each write
        // reaches the file at once.
        other.AssignFile(file);
        EXPECT_EQ(other.ReadString("name"), QString::fromUtf8("Zürich ✓"));
        EXPECT_EQ(other.ReadInteger("count", 0), -42);
        EXPECT_TRUE(other.ReadBoolean("on", false));
        EXPECT_FALSE(other.ReadBoolean("off", true));
        EXPECT_DOUBLE_EQ(other.ReadFloat("rate", 0), 1234.5);
        EXPECT_DOUBLE_EQ(other.ReadDate("when", 0), DateTimeUtil::EncodeDate(2021, 3, 5));
    }
    // Lines end in CRLF, the text is UTF-8, booleans are written as 1 and 0, and the number and
    // date are locale-independent even under the German override.
    EXPECT_EQ(FileBytes(file), QByteArray("[main]\r\nname=Z\xC3\xBCrich \xE2\x9C\x93\r\ncount=-42\r\non=1\r\n"
                                          "off=0\r\nrate=1234.5\r\nwhen=2021-03-05\r\n"));
}

TEST_F(SettingsTest, ReadingFollowsTheProfileRules)
{
    const QString file = Path("app.ini");
    WriteBytes(file,
               "; comment\r\n[other]\r\nkey=other section\r\n"
               "[MAIN]\r\n  Key  =  padded value  \r\nKEY=second\r\n"
               "hex=0x1F\r\nneg=-0x10\r\nbad=12abc\r\nempty=\r\nbool=7\r\nbigint=99999999999\r\n"
               "float=2,5\r\nnanf=nan\r\nbaddate=notadate\r\nolddate=05.03.2021\r\n[main]\r\nhidden=1\r\n");
    LocaleInfo::SetOverride(QLocale(QLocale::German, QLocale::Germany));
    TStorage s;
    s.AssignFile(file);
    // [MAIN] matches the main section regardless of case, spaces around key and value are trimmed,
    // and the first of the duplicate keys Key and KEY wins.
    EXPECT_EQ(s.ReadString("key", "d"), "padded value");
    EXPECT_EQ(s.ReadString("KeY", "d"), "padded value");
    EXPECT_EQ(s.ReadString("empty", "d"), ""); // present but empty is not missing
    EXPECT_EQ(s.ReadString("missing", "d"), "d");
    EXPECT_EQ(s.ReadString("hidden", "d"), "d"); // a second [main] is never read
    // Hex is accepted with an optional sign: 0x1F is 31 and -0x10 is -16. Trailing garbage, an
    // empty value, or 99999999999, which exceeds a 32-bit int, all give the default.
    EXPECT_EQ(s.ReadInteger("hex", 0), 31);
    EXPECT_EQ(s.ReadInteger("neg", 0), -16);
    EXPECT_EQ(s.ReadInteger("bad", 5), 5);
    EXPECT_EQ(s.ReadInteger("empty", 5), 5);
    EXPECT_EQ(s.ReadInteger("bigint", 5), 5);
    // Any nonzero integer reads as true; a value that is not an integer leaves the default as it
    // is.
    EXPECT_TRUE(s.ReadBoolean("bool", false));
    EXPECT_TRUE(s.ReadBoolean("bad", true));
    EXPECT_FALSE(s.ReadBoolean("bad", false));
    // Numbers and dates from older files in the user's own format still read.
    EXPECT_DOUBLE_EQ(s.ReadFloat("float", 0), 2.5);
    // nan and non-numeric text are refused. 2,5 and 05.03.2021 parse only because of the German
    // override set above.
    EXPECT_DOUBLE_EQ(s.ReadFloat("nanf", 9), 9);
    EXPECT_DOUBLE_EQ(s.ReadFloat("key", 9), 9);
    EXPECT_DOUBLE_EQ(s.ReadDate("baddate", 7), 7);
    EXPECT_DOUBLE_EQ(s.ReadDate("olddate", 0), DateTimeUtil::EncodeDate(2021, 3, 5));
    EXPECT_TRUE(s.ValueStored("KEY"));
    // other is only a section name here, not a key of the main section.
    EXPECT_FALSE(s.ValueStored("other"));

    // A write replaces the first of the equal keys; other lines stay as they were.
    s.WriteString("kEy", "new");
    EXPECT_EQ(s.ReadString("key"), "new");
    const QByteArray afterWrite = FileBytes(file);
    // The replaced line is rewritten without padding and keeps the file's own key casing, Key, not
    // the kEy passed in.
    EXPECT_TRUE(afterWrite.startsWith(
        "; comment\r\n[other]\r\nkey=other section\r\n[MAIN]\r\nKey=new\r\nKEY=second\r\n"))
        << afterWrite.toStdString();
    // Deleting removes the duplicate too, so the key is gone, not replaced.
    s.DeleteValue("key");
    EXPECT_FALSE(s.ValueStored("key"));
    s.Reload();
    EXPECT_FALSE(s.ValueStored("key"));
    EXPECT_EQ(s.ReadString("hidden", "d"), "d");
}

TEST_F(SettingsTest, StringListsShrinkAndKeepTheirEntries)
{
    const QString file = Path("app.ini");
    TStorage s;
    s.AssignFile(file);
    s.WriteStringList("payeemapping", {"a", "b", "c", "d", "e"});
    const QStringList three = {"ACME=Acme Corp", "  leading and trailing  ", "x==y"};
    // Rewriting with fewer items must drop the old entries 3 and 4, as the exact file contents
    // below show.
    s.WriteStringList("payeemapping", three);

    TStorage other;
    other.AssignFile(file);
    QStringList read = {"stale"};
    // Reading replaces whatever the list held before.
    other.ReadStringList("payeemapping", read);
    EXPECT_EQ(read, QStringList({"ACME=Acme Corp", "leading and trailing", "x==y"}));
    // Entries are trimmed on write, and only the first = on a line splits key from value, so x==y
    // survives. The section name is main_ plus the list name.
    EXPECT_EQ(FileBytes(file), QByteArray("[main]\r\npayeemapping=3\r\n[main_payeemapping]\r\n"
                                          "0=ACME=Acme Corp\r\n1=leading and trailing\r\n2=x==y\r\n"));

    // An empty list removes both the count and its section, leaving only the empty main header.
    s.WriteStringList("payeemapping", {});
    EXPECT_FALSE(s.ValueStored("payeemapping"));
    EXPECT_EQ(FileBytes(file), QByteArray("[main]\r\n"));
    other.Reload();
    other.ReadStringList("payeemapping", read);
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(SettingsTest, StringListToleratesMissingEntriesAndDamagedCounts)
{
    const QString file = Path("app.ini");
    // list claims 4 entries but holds 0 and 2, under a section whose name differs only in case;
    // huge claims 2147483647 entries.
    WriteBytes(file, "[main]\r\nlist=4\r\nhuge=2147483647\r\nneg=-3\r\n"
                     "[Main_List]\r\n0=zero\r\n2=two\r\n[main_huge]\r\n0=only\r\n");
    TStorage s;
    s.AssignFile(file);
    QStringList list;
    s.ReadStringList("list", list);
    // Missing numbered entries read as empty strings, up to the stated count.
    EXPECT_EQ(list, QStringList({"zero", "", "two", ""}));
    s.ReadStringList("neg", list);
    EXPECT_TRUE(list.isEmpty());
    // A damaged count reads the entries there are, not two billion empty ones.
    s.ReadStringList("huge", list);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.front(), "only");
    // Only the first entry is pinned; at most 2000 entries may come back.
    EXPECT_LE(list.size(), 2000);
}

TEST_F(SettingsTest, WithoutAFileReadsGiveDefaultsAndWritesDoNothing)
{
    // No AssignFile: the store has no file, so writes are dropped and nothing is created on disk.
    TStorage s;
    s.WriteString("a", "b");
    s.WriteStringList("l", {"x"});
    EXPECT_EQ(s.ReadString("a", "d"), "d");
    EXPECT_EQ(s.ReadInteger("a", 3), 3);
    EXPECT_FALSE(s.ValueStored("a"));
    QStringList list = {"kept"};
    s.ReadStringList("l", list);
    // Without a file the list is left unchanged, unlike a read with a file, which clears it.
    EXPECT_EQ(list, QStringList({"kept"}));
    EXPECT_EQ(s.FileName(), "");
    EXPECT_EQ(s.StorageFolder(), "");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SettingsTest, DamagedFilesGiveDefaultsAndStayUsable)
{
    QByteArray binary;
    // 4096 non-text bytes from a fixed formula, followed by a valid section, check that parsing
    // recovers after garbage.
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 7919 + 13) % 256));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *key;  // a key the file holds
        QString expected; // what reading it gives ("<default>" when unreadable)
    };
    // sizeof minus one drops only the terminating NUL, keeping the embedded one inside the value.
    const char withNul[] = "[main]\r\nk=a\0b\r\n";
    // A header with no closing bracket starts no section, so k2 still belongs to the main section
    // above it. Keys outside any section are never read, lines with an empty key are skipped, and
    // a last line without CRLF is still read. The byte 0xFC, which is not valid UTF-8, comes back
    // as ü.
    const Case cases[] = {
        {"binary bytes", binary + "\n[main]\nk=v\n", "k", "v"},
        {"megabyte line", "[main]\r\nlong=" + QByteArray(1 << 20, 'x') + "\r\nk=v\r\n", "k", "v"},
        {"no sections", "k=v\r\nother=1\r\n", "k", "<default>"},
        {"header without bracket", "[main\r\nk=v\r\n", "k", "<default>"},
        {"unterminated after good section", "[main]\r\nk=v\r\n[broken\r\nk2=w\r\n", "k2", "w"},
        {"nul bytes", QByteArray(withNul, sizeof(withNul) - 1), "k", QString::fromUtf8("a\0b", 3)},
        {"only equals signs", "[main]\r\n=\r\n==\r\n=x\r\nk=v", "k", "v"},
        {"windows-1252 text", "[main]\r\nk=Z\xFCrich\r\n", "k", QString::fromUtf8("Z\xC3\xBCrich")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same file, so no bytes are carried over from the previous case.
        const QString file = Path("damaged.ini");
        WriteBytes(file, c.bytes);
        TStorage s;
        s.AssignFile(file);
        const QString got = s.ReadString(c.key, "<default>");
        EXPECT_EQ(got, c.expected);
        // The store still works, and what it writes reads back.
        s.WriteString("fresh", "1");
        TStorage again;
        again.AssignFile(file);
        EXPECT_EQ(again.ReadString("fresh"), "1");
        // The write must not spoil how the original key reads afterwards.
        EXPECT_EQ(again.ReadString(c.key, "<default>"), got);
    }
}

TEST_F(SettingsTest, LineBreaksInValuesCannotForgeKeys)
{
    const QString file = Path("app.ini");
    TStorage s;
    s.AssignFile(file);
    s.WriteString("note", "first\r\n[main]\r\nforged=1\nsecond");
    s.WriteString("bad=key", "x");
    s.WriteString("", "x");
    s.Reload();
    // Each CR and each LF becomes one space, so CRLF gives two spaces and the lone LF gives one.
    EXPECT_EQ(s.ReadString("note"), "first  [main]  forged=1 second");
    EXPECT_FALSE(s.ValueStored("forged"));
    EXPECT_FALSE(s.ValueStored("bad"));
    // Only the header line and the note line end in LF; both bad keys, bad=key and the empty key,
    // were refused.
    EXPECT_EQ(FileBytes(file).count('\n'), 2);
}

TEST_F(SettingsTest, UnwritableFileLosesTheWriteSilently)
{
    const QString file = Path("no/such/folder/app.ini");
    TStorage s;
    s.AssignFile(file);
    s.WriteString("a", "b");
    s.Flush();
    // The missing parent folders are not created for the file.
    EXPECT_FALSE(QFileInfo::exists(file));
    // StorageFolder is the file's folder with a trailing slash, even when that folder does not
    // exist.
    EXPECT_EQ(s.StorageFolder(), Path("no/such/folder/"));
}

TEST_F(SettingsTest, WritesOfTwoProcessesBothSurvive)
{
    // Two running copies of the program each keep the file in memory; a write of
    // one must not wipe out what the other wrote in the meantime.
    const QString file = Path("app.ini");
    TStorage first;
    TStorage second;
    first.AssignFile(file);
    second.AssignFile(file);
    // Each write merges with what is on disk instead of saving only the store's memory, so neither
    // store loses the other's keys.
    first.WriteString("fromFirst", "1");
    second.WriteString("fromSecond", "2");
    first.WriteString("fromFirstAgain", "3");
    TStorage check;
    check.AssignFile(file);
    EXPECT_EQ(check.ReadString("fromFirst"), "1");
    EXPECT_EQ(check.ReadString("fromSecond"), "2");
    EXPECT_EQ(check.ReadString("fromFirstAgain"), "3");
    // first sees the second store's key, so its own later write picked up the file's current
    // contents.
    EXPECT_EQ(first.ReadString("fromSecond"), "2");
}

TEST_F(SettingsTest, StoresLiveInTheTamberlynFolderUnlessAnOldFileExists)
{
    const QString appData = Path("config");
    QDir().mkpath(appData);
    // The roaming folder follows XDG_CONFIG_HOME, which is how tests and users move it.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", appData.toUtf8());
    // The saved value is put back at the end of the test. EXPECT failures do not stop the test, so
    // the restore still runs.
    EXPECT_EQ(Folders::RoamingAppData(), appData);

    TStorage::InitStorages("Vantorel");
    EXPECT_EQ(TStorage::AppStorage().FileName(), appData + "/Tamberlyn/Vantorel.ini");
    EXPECT_EQ(TStorage::MakerStorage().FileName(), appData + "/Tamberlyn/tamberlyn.ini");
    EXPECT_EQ(TStorage::MakerStorage().StorageFolder(), appData + "/Tamberlyn/");
    // InitStorages creates the maker's subfolder under the roaming folder.
    EXPECT_TRUE(QFileInfo(appData + "/Tamberlyn").isDir());
    TStorage::AppStorage().WriteInteger("installed", 44000);
    EXPECT_TRUE(QFileInfo::exists(appData + "/Tamberlyn/Vantorel.ini"));

    // An old-style program file beside the folder is used in place; the maker's
    // file still goes into the folder.
    TStorage::ResetStorages();
    WriteBytes(appData + "/Vantorel.ini", "[main]\r\nold=1\r\n");
    TStorage::InitStorages("Vantorel");
    EXPECT_EQ(TStorage::AppStorage().FileName(), appData + "/Vantorel.ini");
    EXPECT_EQ(TStorage::AppStorage().ReadInteger("old", 0), 1);
    EXPECT_EQ(TStorage::MakerStorage().FileName(), appData + "/Tamberlyn/tamberlyn.ini");

    TStorage::ResetStorages();
    // The file counts as existing even when empty, so the maker's store also uses it in place.
    WriteBytes(appData + "/tamberlyn.ini", "");
    TStorage::InitStorages("Vantorel");
    EXPECT_EQ(TStorage::MakerStorage().FileName(), appData + "/tamberlyn.ini");

    // A pinned folder wins over the environment.
    TStorage::ResetStorages();
    Folders::SetOverride(Folders::Kind::RoamingAppData, Path("pinned"));
    TStorage::InitStorages("Vantorel");
    EXPECT_EQ(TStorage::AppStorage().FileName(), Path("pinned/Tamberlyn/Vantorel.ini"));
    EXPECT_TRUE(QFileInfo(Path("pinned/Tamberlyn")).isDir());

    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(SettingsTest, StoresAreCreatedEmptyOnFirstUse)
{
    // Without InitStorages the accessor still returns one lasting store per kind, with no file.
    TStorage &app = TStorage::AppStorage();
    EXPECT_EQ(&app, &TStorage::AppStorage());
    EXPECT_NE(&app, &TStorage::MakerStorage());
    EXPECT_EQ(app.FileName(), "");
    EXPECT_EQ(app.ReadString("x", "d"), "d");
}

TEST_F(SettingsTest, ReloadSeesChangesMadeOnDisk)
{
    const QString file = Path("app.ini");
    TStorage s;
    s.AssignFile(file);
    s.WriteString("a", "1");
    WriteBytes(file, "[main]\r\na=2\r\nb=3\r\n");
    // Reload drops the store's in-memory contents and reads the file again, taking in the outside
    // edit.
    s.Reload();
    EXPECT_EQ(s.ReadString("a"), "2");
    EXPECT_EQ(s.ReadString("b"), "3");

    // Assigning another file flushes the first and starts from the new one.
    s.AssignFile(Path("second.ini"));
    // Values of the previous file do not carry over to the new one.
    EXPECT_FALSE(s.ValueStored("a"));
    EXPECT_EQ(s.FileName(), Path("second.ini"));
}

} // namespace
