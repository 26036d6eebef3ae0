// The private folder of an update download: how it is made, how files are
// created in it, and how it goes away after a failure, after the setup run and
// when its setup run never came.

#include "services/UpdateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty one.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT here ends only this helper; the calling test goes on with the failure recorded.
// Opening WriteOnly truncates any existing file.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// lstat reports a link's own mode, not its target's. The mask keeps the permission, setuid, setgid
// and sticky bits. A missing path gives 0, which matches none of the modes these tests expect.
mode_t ModeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Moves both access and modification time back by seconds, on the path itself. lutimes does not
// follow a final link, so a link can be aged without touching its target; for example, Age(p,
// 7200) makes p two hours old.
void Age(const QString &path, long seconds)
{
    const timeval then[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), then), 0);
}

// Each test gets its own fresh temporary parent folder, which is removed with everything in it
// when the fixture is destroyed.
class UpdateFolderTest : public ::testing::Test
{
protected:
    // Stops the test before any update folder is made if the temporary parent could not be
    // created.
    void SetUp() override { ASSERT_TRUE(Parent.isValid()); }
    QString At(const QString &name) const { return Parent.filePath(name); }
    // Lists hidden and system entries as well, leaving out only "." and "..".
    QStringList Entries() const
    {
        return QDir(Parent.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir Parent;
};

// Two objects made on the same parent must get different folders, each a direct child of the
// parent, named with Prefix() and open to the owner alone.
TEST_F(UpdateFolderTest, EachDownloadGetsANewFolderOnlyItsUserMayEnter)
{
    TUpdateFolder first(Parent.path());
    TUpdateFolder second(Parent.path());
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    EXPECT_NE(first.Path(), second.Path());
    for (const TUpdateFolder *folder : {&first, &second}) {
        EXPECT_EQ(QFileInfo(folder->Path()).path(), Parent.path());
        EXPECT_TRUE(QFileInfo(folder->Path()).fileName().startsWith(TUpdateFolder::Prefix()));
        // 0700 lets only the owning user read, write or enter the folder.
        EXPECT_EQ(ModeOf(folder->Path()), mode_t{0700});
    }
    // A parent that does not exist is not created on the way: the object is invalid and CreateFile
    // gives -1 instead of a descriptor.
    TUpdateFolder nowhere(At(QStringLiteral("missing/deeper")));
    EXPECT_FALSE(nowhere.IsValid());
    EXPECT_EQ(nowhere.CreateFile(QStringLiteral("Vantorel.zip"), 0600), -1);
}

TEST_F(UpdateFolderTest, FilesAreCreatedOnlyNewAndNeverThroughALinkOrOutOfTheFolder)
{
    TUpdateFolder folder(Parent.path());
    ASSERT_TRUE(folder.IsValid());
    const QString victim = At(QStringLiteral("victim"));
    WriteFile(victim, "their data");
    // Two links are placed in the folder before anything is created: one to an existing file
    // outside it, and one to a path that does not exist. CreateFile must refuse to follow either.
    ASSERT_TRUE(QFile::link(victim, folder.FilePath(QStringLiteral("linked"))));
    ASSERT_TRUE(QFile::link(At(QStringLiteral("nowhere")), folder.FilePath(QStringLiteral("dangling"))));

    // CreateFile returns a raw descriptor that the caller owns and must close; the mode argument
    // becomes the new file's permissions, checked below.
    const int fd = folder.CreateFile(QStringLiteral("Vantorel.zip"), 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "package", 7), 7);
    ::close(fd);
    EXPECT_EQ(ModeOf(folder.FilePath(QStringLiteral("Vantorel.zip"))), mode_t{0600});

    // The refused names are: a file that already exists, the two links, a name leaving the folder,
    // the folder itself and its parent, and the empty name.
    struct Case
    {
        const char *name;
    } refused[] = {{"Vantorel.zip"}, {"linked"}, {"dangling"}, {"../escaped"}, {".."}, {"."}, {""}};
    for (const Case &c : refused) {
        const int other = folder.CreateFile(QString::fromLatin1(c.name), 0600);
        EXPECT_EQ(other, -1) << c.name;
        // Closes any descriptor that a refused name wrongly returned, so that a failing case does
        // not leak it into later ones.
        if (other >= 0)
            ::close(other);
    }
    // The first file still holds its bytes, so the refused second call on the same name did not
    // truncate it.
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("Vantorel.zip"))), QByteArray("package"));
    EXPECT_EQ(ReadFile(victim), QByteArray("their data"));
    // The dangling link's target must not have been created by writing through the link.
    EXPECT_FALSE(QFileInfo::exists(At(QStringLiteral("nowhere"))));
    // "../escaped" would land in the parent folder if the name were joined without a check.
    EXPECT_FALSE(QFileInfo::exists(At(QStringLiteral("escaped"))));
}

TEST_F(UpdateFolderTest, TheFolderGoesWithItsObjectUnlessKept)
{
    const QString victim = At(QStringLiteral("victim"));
    WriteFile(victim, "their data");
    QString dropped;
    QString kept;
    {
        // This object is destroyed at the end of the block without Keep. Its folder goes away with
        // the file created in it and the link, while the outside file stays.
        TUpdateFolder failed(Parent.path());
        dropped = failed.Path();
        ::close(failed.CreateFile(QStringLiteral("Vantorel.zip"), 0600));
        ASSERT_TRUE(QFile::link(victim, failed.FilePath(QStringLiteral("link"))));
        TUpdateFolder started(Parent.path());
        kept = started.Path();
        ::close(started.CreateFile(QStringLiteral("Vantorel"), 0700));
        // Keep makes the destructor leave the folder and its contents in place for the setup run.
        started.Keep();
    }
    EXPECT_FALSE(QFileInfo::exists(dropped));
    // Removal deletes the link itself and never writes or deletes through it.
    EXPECT_EQ(ReadFile(victim), QByteArray("their data"));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/Vantorel")));
}

// RemoveProgramFolder takes the program's path. It removes the program, then its folder only when
// the folder is named with Prefix() and is left empty. It touches nothing when the folder is
// reached through a link, or when the program is itself a link.
TEST_F(UpdateFolderTest, TheSetupRunRemovesItsFileAndFolderAndNothingElse)
{
    const QString prefix = TUpdateFolder::Prefix();
    struct Case
    {
        const char *what;
        QString folder;     // made with the program in it
        QStringList others; // further files in the folder
        bool linkedFolder;  // the program is named through a link to the folder
        bool programRemoved;
        bool folderRemoved;
    } cases[] = {
        {"a download folder", prefix + QStringLiteral("a1"), {}, false, true, true},
        {"a download folder holding more",
         prefix + QStringLiteral("b2"),
         {QStringLiteral("notes")},
         false,
         true,
         false},
        {"any other folder", QStringLiteral("bin"), {}, false, false, false},
        {"a link named as a download folder", QStringLiteral("real"), {}, true, false, false},
    };
    // Each case makes its folder with the program in it, plus any further files. It removes the
    // program through the named path, then checks what still exists.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = At(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        WriteFile(folder + QStringLiteral("/Vantorel"), "program");
        for (const QString &other : c.others)
            WriteFile(folder + u'/' + other, "theirs");
        // named is the path handed to RemoveProgramFolder; in the link case it is a Prefix()-named
        // link to the folder "real", so a name check alone would wrongly accept it.
        QString named = folder;
        if (c.linkedFolder) {
            named = At(prefix + QStringLiteral("link"));
            ASSERT_TRUE(QFile::link(folder, named));
        }
        TUpdateFolder::RemoveProgramFolder(named + QStringLiteral("/Vantorel"));
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/Vantorel")), !c.programRemoved);
        // In the "b2" case the program goes but the "notes" file keeps the folder from being
        // removed.
        EXPECT_EQ(QFileInfo::exists(folder), !c.folderRemoved);
        for (const QString &other : c.others) {
            EXPECT_EQ(ReadFile(folder + u'/' + other), QByteArray("theirs"));
        }
        if (c.linkedFolder) {
            // Neither the link nor anything behind it was removed.
            EXPECT_TRUE(QFileInfo(named).isSymLink());
        }
    }
    // A program that is itself a link is not removed, nor what it names.
    const QString folder = At(prefix + QStringLiteral("c3"));
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteFile(At(QStringLiteral("target")), "kept");
    ASSERT_TRUE(QFile::link(At(QStringLiteral("target")), folder + QStringLiteral("/Vantorel")));
    // The program's path is a link here, so neither the link nor the file "target" that it names
    // may be removed.
    TUpdateFolder::RemoveProgramFolder(folder + QStringLiteral("/Vantorel"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Vantorel")).isSymLink());
    EXPECT_EQ(ReadFile(At(QStringLiteral("target"))), QByteArray("kept"));
}

// RemoveStale(parent, seconds) clears folders named with Prefix() that are older than the given
// age, and leaves every other entry alone.
TEST_F(UpdateFolderTest, FoldersWhoseSetupNeverCameAreRemovedOnceOld)
{
    const QString prefix = TUpdateFolder::Prefix();
    const QString old = At(prefix + QStringLiteral("old"));
    const QString young = At(prefix + QStringLiteral("young"));
    const QString other = At(QStringLiteral("other-old"));
    const QString elsewhere = At(QStringLiteral("elsewhere"));
    // All four folders hold a program file; only their names and ages differ.
    for (const QString &folder : {old, young, other, elsewhere}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        WriteFile(folder + QStringLiteral("/Vantorel"), "program");
    }
    // A link named as a download folder leads to a folder that must stay whole.
    const QString link = At(prefix + QStringLiteral("link"));
    // A Prefix()-named link to "elsewhere" must be left as it is, not treated as a download folder
    // and emptied.
    ASSERT_TRUE(QFile::link(elsewhere, link));
    // A link inside the old folder also names "elsewhere": removing the old folder must delete
    // this link, not the contents it leads to.
    ASSERT_TRUE(QFile::link(elsewhere, old + QStringLiteral("/inner-link")));
    // Two hours back is past the one-hour limit used below; "young" keeps the current time and
    // stays.
    for (const QString &path : {old, other, elsewhere, link})
        Age(path, 2 * 3600);

    // Only "old" is both Prefix()-named and older than 3600 seconds; "other-old" is old but lacks
    // the prefix.
    TUpdateFolder::RemoveStale(Parent.path(), 3600);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(young + QStringLiteral("/Vantorel")));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/Vantorel")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The program in "elsewhere" keeps its bytes, although two links to it were in the way of the
    // cleanup.
    EXPECT_EQ(ReadFile(elsewhere + QStringLiteral("/Vantorel")), QByteArray("program"));
}

} // namespace
