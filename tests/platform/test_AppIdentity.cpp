/*
 * Checks that the application's version text and caption are built from the file version, with a
 * tag from origin.txt in the program folder appended when that file gives one. The fixture points
 * the program folder at a fresh temporary directory and clears the cached identity before and
 * after each test, so each test starts with no origin file and nothing cached. The version text is
 * read once and kept until AppIdentity::Reset is called.
 */
#include "platform/AppIdentity.h"
#include "platform/Folders.h"
#include "platform/TextCodec.h"

#include "Version.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppIdentityTest : public ::testing::Test
{
protected:
    // Reset comes after the override so that any identity cached earlier is dropped and the next
    // read looks in the temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Folders::SetOverride(Folders::Kind::Program, dir.path());
        AppIdentity::Reset();
    }
    // Restoring the folders and clearing the cache keeps one test's origin file from showing up in
    // the next test.
    void TearDown() override
    {
        Folders::Reset();
        AppIdentity::Reset();
    }
    void WriteOrigin(const QByteArray &bytes)
    {
        QFile f(dir.path() + "/origin.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(AppIdentityTest, WithoutOriginFileTheVersionIsTheFileVersion)
{
    EXPECT_EQ(AppIdentity::InternalName(), "Vantorel");
    EXPECT_EQ(AppIdentity::FileVersion(), VANTOREL_VERSION);
    EXPECT_EQ(AppIdentity::FileVersion().split('.').size(), 4);
    EXPECT_EQ(GetAppVersionText(), AppIdentity::FileVersion());
    EXPECT_EQ(AppIdentity::Caption(), "Vantorel (" + AppIdentity::FileVersion() + ")");
}

TEST_F(AppIdentityTest, OriginTagIsTheFirstLineCutAndTrimmed)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString tag;
    };
    // The line is cut to 50 characters before trimming: 45 'a' plus five spaces fill the 50, so
    // "tail" is dropped and the spaces trimmed; 80 'b' become 50.
    const Case cases[] = {
        {"plain", "portable\r\nsecond line\r\n", "portable"},
        {"padded", "  store build \t\n", "store build"},
        {"cut at 50 then trimmed", QByteArray(45, 'a') + "     tail", QString(45, 'a')},
        {"long line", QByteArray(80, 'b'), QString(50, 'b')},
        {"empty file", "", ""},
        {"blank first line", "   \r\nignored", ""},
        {"empty first line", "\nignored", ""},
        {"utf-8 with mark",
         "\xEF\xBB\xBF"
         "Z\xC3\xBCrich",
         QString::fromUtf8("Zürich")},
        {"utf-16", TextCodec::Encode(QStringLiteral("wide\r\n"), TextCodec::kCodePageUtf16LE, true), "wide"},
        {"windows-1252", "Z\xFCrich", QString::fromUtf8("Zürich")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteOrigin(c.bytes);
        // Needed because the version text is fixed at first use; without it every case would see
        // the first case's tag.
        AppIdentity::Reset();
        EXPECT_EQ(AppIdentity::OriginTag(), c.tag);
        // An empty tag leaves the bare file version, with no trailing hyphen.
        const QString expected =
            c.tag.isEmpty() ? AppIdentity::FileVersion() : AppIdentity::FileVersion() + "-" + c.tag;
        EXPECT_EQ(GetAppVersionText(), expected);
        EXPECT_EQ(AppIdentity::Caption(), "Vantorel (" + expected + ")");
    }
}

TEST_F(AppIdentityTest, VersionTextIsFixedAtFirstUse)
{
    WriteOrigin("first");
    const QString first = GetAppVersionText();
    // Overwriting the file changes nothing until Reset, as the next two checks show.
    WriteOrigin("second");
    EXPECT_EQ(GetAppVersionText(), first);
    AppIdentity::Reset();
    EXPECT_EQ(GetAppVersionText(), AppIdentity::FileVersion() + "-second");
}

} // namespace
