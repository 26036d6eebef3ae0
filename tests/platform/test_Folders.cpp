/*
 * Tests the Folders lookups: an override set per folder kind, the cleaning of override paths,
 * Downloads falling back to Documents, the program folder, and the nearest existing folder above a
 * path. Overrides are shared state, so TearDown calls Folders::Reset after every test and no
 * override leaks into the next one.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FoldersTest : public ::testing::Test
{
protected:
    // Stopping here keeps every test from building paths under a temporary folder that could not
    // be created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { Folders::Reset(); }
    QTemporaryDir dir;
};

TEST_F(FoldersTest, DownloadsFallBackToDocuments)
{
    const QString profile = dir.path() + "/home";
    const QString documents = dir.path() + "/docs";
    Folders::SetOverride(Folders::Kind::Profile, profile);
    Folders::SetOverride(Folders::Kind::Documents, documents);
    // The profile's Downloads subfolder does not exist yet, so Downloads() gives the Documents
    // override; once the next line creates it, the profile subfolder wins.
    EXPECT_EQ(Folders::Downloads(), documents);
    ASSERT_TRUE(QDir().mkpath(profile + "/Downloads"));
    EXPECT_EQ(Folders::Downloads(), profile + "/Downloads");
}

TEST_F(FoldersTest, OverridesAreCleanedAndReset)
{
    // The doubled slash, the "." segment and the trailing slash are all removed, so the path
    // becomes dir/a/b.
    Folders::SetOverride(Folders::Kind::Temp, dir.path() + "//a/./b/");
    EXPECT_EQ(Folders::Temp(), dir.path() + "/a/b");
    // An empty override stays empty instead of falling back to the system folder.
    Folders::SetOverride(Folders::Kind::Documents, QString());
    EXPECT_EQ(Folders::Documents(), "");
    Folders::Reset();
    EXPECT_EQ(Folders::Temp(), QDir::tempPath());
    EXPECT_EQ(Folders::Profile(), QDir::homePath());
}

TEST_F(FoldersTest, ProgramFolderHoldsTheRunningExecutableWithoutAnApplicationObject)
{
    const QString program = Folders::Program();
    ASSERT_FALSE(program.isEmpty());
    // The check looks for the test binary's own file name, so renaming the test target breaks it.
    EXPECT_TRUE(QFileInfo(program + "/platform_test_Folders").isExecutable()) << program.toStdString();
}

TEST_F(FoldersTest, NearestExistingFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("Documents/bank"));
    QFile file(dir.path() + "/Documents/bank/in.qif");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct
    {
        QString path;
        QString folder;
    } cases[] = {
        {dir.path() + "/Documents", dir.path() + "/Documents"},
        {dir.path() + "/Documents/bank/", dir.path() + "/Documents/bank"},
        {dir.path() + "/Downloads", dir.path()},
        {dir.path() + "/Documents/gone/deeper", dir.path() + "/Documents"},
        // A file is no folder to start a dialog in.
        {dir.path() + "/Documents/bank/in.qif", dir.path() + "/Documents/bank"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Folders::NearestExisting(c.path), c.folder) << c.path.toStdString();
}

TEST_F(FoldersTest, TrailingSeparator)
{
    // Empty input gets no separator, and "/" already ends in one, so it is not doubled.
    EXPECT_EQ(Folders::WithTrailingSeparator(""), "");
    EXPECT_EQ(Folders::WithTrailingSeparator("/a"), "/a/");
    EXPECT_EQ(Folders::WithTrailingSeparator("/a/"), "/a/");
    EXPECT_EQ(Folders::WithTrailingSeparator("/"), "/");
}

} // namespace
