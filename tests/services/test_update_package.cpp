// What the updater trusts: a package's signed manifest, the program it takes out
// of a package (bounded), and the file that "setup" may replace (by identity,
// not by name).

#include "platform/AppIdentity.h"
#include "services/self_updater.h"
#include "update_helpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using UpdateFixtures::ManifestText;
using UpdateFixtures::TEntry;
using UpdateFixtures::TSigner;
using UpdateFixtures::Zip;

// Returns the whole file, or an empty array when it cannot be opened.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses EXPECT rather than ASSERT because a function that returns a value cannot hold an ASSERT.
// This is also why it can be called inside the case tables below, giving back the path.
QString WriteFile(const QString &path, const QByteArray &bytes, bool executable)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    // Closes before changing permissions so that the bytes are written out first.
    file.close();
    // Adds only the owner's execute bit to whatever permissions the new file got.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

bool Verify(const QByteArray &package, const QByteArray &manifest, const QByteArray &key)
{
    QBuffer device;
    device.setData(package);
    device.open(QIODevice::ReadOnly);
    return TSelfUpdater::VerifyPackage(device, manifest, key, QStringLiteral("3.0.9.0-abc"));
}

// Toggles the lowest bit of one byte. The array is taken by value, so the caller's copy stays
// intact.
QByteArray Flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    return bytes;
}

// A manifest passes only if it is signed by the given key and is well formed. Its version must
// have four numbers, no tag and be above the running version, and its digest must match the
// package's bytes.
TEST(UpdateManifestTest, OnlyASignedNewerVersionWithThePackagesDigestPasses)
{
    const TSigner signer;
    const TSigner stranger;
    const QByteArray package = Zip("Vantorel", "#!/bin/sh\necho new\n");
    const QByteArray other = Zip("Vantorel", "#!/bin/sh\necho other\n");
    const QByteArray good = ManifestText("3.0.10.0", package);
    // The 64 hex characters that follow "sha256=" in the text ManifestText built, used to write
    // manifests by hand.
    const QByteArray digest = good.mid(good.indexOf("sha256=") + 7, 64);
    // The cases treat the first 64 bytes of Sign's output as the signature and the rest as the
    // signed text. An extra line of a known name is refused, while one of an unknown name passes.
    // Text over the size bound is refused even when it is signed.
    struct Case
    {
        const char *what;
        QByteArray manifest;
        bool passes;
    } cases[] = {
        {"valid", signer.Sign(good), true},
        {"line ends of a Windows editor", signer.Sign(QByteArray(good).replace("\n", "\r\n")), true},
        {"a line of a later kind", signer.Sign(good + "notes=faster\n"), true},
        {"digest in capitals",
         signer.Sign("Vantorel update manifest\nversion=3.0.10.0\nsha256=" + digest.toUpper() + "\n"), true},
        {"older version", signer.Sign(ManifestText("3.0.8.0", package)), false},
        {"the running version", signer.Sign(ManifestText("3.0.9.0", package)), false},
        {"a tagged version", signer.Sign(ManifestText("3.0.10.0-rc1", package)), false},
        {"two numbers", signer.Sign(ManifestText("99.0", package)), false},
        {"another package's digest", signer.Sign(ManifestText("3.0.10.0", other)), false},
        {"another key", stranger.Sign(good), false},
        {"flipped bit in the signature", Flipped(signer.Sign(good), 10), false},
        {"flipped bit in the text", Flipped(signer.Sign(good), 70), false},
        {"cut short", signer.Sign(good).left(100), false},
        {"the signature alone", signer.Sign(good).left(64), false},
        {"unsigned text", good, false},
        {"the package's bare signature", signer.SignDetached(package), false},
        {"empty", QByteArray(), false},
        {"no header", signer.Sign(good.mid(good.indexOf('\n') + 1)), false},
        {"no digest", signer.Sign("Vantorel update manifest\nversion=3.0.10.0\n"), false},
        {"no version", signer.Sign("Vantorel update manifest\nsha256=" + digest + "\n"), false},
        {"version twice", signer.Sign(good + "version=3.0.8.0\n"), false},
        {"digest twice", signer.Sign(good + "sha256=" + digest + "\n"), false},
        {"digest cut short",
         signer.Sign("Vantorel update manifest\nversion=3.0.10.0\nsha256=" + digest.left(62) + "\n"), false},
        {"digest not hex",
         signer.Sign("Vantorel update manifest\nversion=3.0.10.0\nsha256=" + digest.left(63) + "g\n"), false},
        {"a line without a name", signer.Sign(good + "=x\n"), false},
        {"oversized", signer.Sign(good + QByteArray(8192, '#')), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Verify(package, c.manifest, signer.PublicKey()), c.passes) << c.what;
    }

    // Without a key of the right length nothing passes.
    EXPECT_FALSE(Verify(package, signer.Sign(good), signer.PublicKey().left(31)));
    // An empty key fails just as a 31-byte one does, even with a valid signature.
    EXPECT_FALSE(Verify(package, signer.Sign(good), QByteArray()));
}

// OpenManifest gives the version as text and the digest as raw bytes. PackageDigest over the same
// bytes must equal that digest.
TEST(UpdateManifestTest, TheManifestTellsItsVersionAndDigest)
{
    const TSigner signer;
    const QByteArray package = "any bytes";
    const auto manifest =
        TSelfUpdater::OpenManifest(signer.Sign(ManifestText("3.0.10.0", package)), signer.PublicKey());
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->Version, QStringLiteral("3.0.10.0"));
    QBuffer device;
    device.setData(package);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    device.read(3); // the digest covers the whole device, wherever it stands
    EXPECT_EQ(TSelfUpdater::PackageDigest(device), manifest->Sha256);
    // 32 bytes is the raw length of a SHA-256 digest; the manifest text holds it as 64 hex
    // characters.
    EXPECT_EQ(manifest->Sha256.size(), 32);
}

// ExtractUpdatePackage writes the program entry to the target only when the bytes it really yields
// fit the limit and match the declared size. It refuses empty programs, missing entries and
// damaged archives.
TEST(UpdateExtractTest, TheProgramIsTakenOutWithinItsBounds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray program = QByteArray("#!/bin/sh\necho new\n").repeated(100);
    // The program is 19 bytes repeated 100 times, so the limit is 1900, and each "a byte over"
    // case yields 1901.
    const qint64 kLimit = program.size();
    // In TEntry the third field asks for deflate and the fourth overrides the declared size;
    // 0x80000000 declares 2 GiB.
    struct Case
    {
        const char *what;
        QByteArray package;
        bool extracted;
    } cases[] = {
        {"stored, at the limit", Zip("Vantorel", program), true},
        {"deflated, at the limit", Zip(TEntry{"Vantorel", program, true}), true},
        {"stored, a byte over", Zip("Vantorel", program + "x"), false},
        {"deflated, a byte over", Zip(TEntry{"Vantorel", program + "x", true}), false},
        // A few kilobytes of zeros that claim 2 GB: refused before inflating.
        {"deflate bomb", Zip(TEntry{"Vantorel", QByteArray(4096, '\0'), true, 0x80000000u}), false},
        // The central directory declares little, the local header gives more:
        // the bytes really produced count.
        {"stored entry longer than declared", Zip(TEntry{"Vantorel", program + program, false, 100u}), false},
        {"deflated entry shorter than declared", Zip(TEntry{"Vantorel", program.left(1000), true, 1500u}),
         false},
        {"empty program", Zip("Vantorel", QByteArray()), false},
        {"no such entry", Zip("Other", program), false},
        {"no archive", "PK\x03\x04 but nothing else", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer package;
        package.setData(c.package);
        ASSERT_TRUE(package.open(QIODevice::ReadOnly));
        // The same target is used by every case; it is removed at the end of each, because an
        // existing file is refused (see the next test).
        const QString target = dir.filePath(QStringLiteral("Vantorel"));
        EXPECT_EQ(TSelfUpdater::ExtractUpdatePackage(package, target, kLimit), c.extracted);
        // A refused package leaves no partly written file behind.
        EXPECT_EQ(QFileInfo::exists(target), c.extracted);
        if (c.extracted) {
            EXPECT_EQ(ReadFile(target).size(), program.size());
            // The extracted program is made executable.
            EXPECT_TRUE(QFileInfo(target).isExecutable());
        }
        QFile::remove(target);
    }
    // The program's own limit is the one of a real update.
    QBuffer bomb;
    bomb.setData(Zip(TEntry{"Vantorel", QByteArray(4096, '\0'), true, 0x80000000u}));
    ASSERT_TRUE(bomb.open(QIODevice::ReadOnly));
    // Without a limit argument, kMaxProgramBytes applies; the entry that declares 2 GiB is over
    // it, as the next two checks make sure.
    EXPECT_FALSE(TSelfUpdater::ExtractUpdatePackage(bomb, dir.filePath(QStringLiteral("Vantorel"))));
    EXPECT_GE(TSelfUpdater::kMaxProgramBytes, 64LL * 1024 * 1024);
    EXPECT_LT(TSelfUpdater::kMaxProgramBytes, 0x80000000LL);
}

// When a file or a link already stands at the target, the extraction is refused and nothing is
// written through it.
TEST(UpdateExtractTest, AnExistingFileOrLinkIsNeverWrittenThrough)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString victim = WriteFile(dir.filePath(QStringLiteral("victim")), "their data", false);
    for (const bool link : {false, true}) {
        const QString target = dir.filePath(QStringLiteral("Vantorel"));
        if (link)
            ASSERT_TRUE(QFile::link(victim, target));
        else
            WriteFile(target, "planted", false);
        QBuffer package;
        package.setData(Zip("Vantorel", "#!/bin/sh\necho new\n"));
        ASSERT_TRUE(package.open(QIODevice::ReadOnly));
        EXPECT_FALSE(TSelfUpdater::ExtractUpdatePackage(package, target)) << link;
        // The file that the link names keeps its bytes.
        EXPECT_EQ(ReadFile(victim), QByteArray("their data")) << link;
        EXPECT_EQ(QFileInfo(target).isSymLink(), link);
        if (!link) {
            EXPECT_EQ(ReadFile(target), QByteArray("planted"));
        }
        // Removes the planted file, or only the link itself, so that each round starts from an
        // empty target.
        QFile::remove(target);
    }
}

// IsInstalledProgram goes by content and kind, not by name. The path must be a regular file, not a
// link, be executable and be no larger than kMaxProgramBytes. It must also hold the whole marker
// somewhere, even across a block boundary.
TEST(UpdateIdentityTest, OnlyARegularExecutableFileCarryingTheMarkerIsTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray marker = AppIdentity::ProgramMarker().toByteArray();
    // Starts with the standard ELF magic, followed by filler, so that the files look like programs
    // without holding the marker.
    const QByteArray elf = QByteArray("\x7f"
                                      "ELF\x02\x01\x01",
                                      7) +
                           QByteArray(4000, '\x90');
    // Files are searched in blocks of this size; the "straddle" case puts the marker's first half
    // at the end of the first block.
    const qint64 block = TSelfUpdater::kIdentityBlockBytes;
    // The marker sits between two copies of the ELF bytes, away from both the start and the end.
    const QString real = WriteFile(dir.filePath(QStringLiteral("real-program")), elf + marker + elf, true);
    QDir().mkpath(dir.filePath(QStringLiteral("folder")));
    const auto at = [&](const char *name) { return dir.filePath(QLatin1String(name)); };
    const auto linkTo = [&](const QString &target, const char *name) {
        EXPECT_TRUE(QFile::link(target, at(name)));
        return at(name);
    };
    // Makes a file of exactly size bytes that ends with tail, by extending an empty file and
    // writing only the tail. The marker then ends in the last byte, while almost nothing is
    // written.
    const auto sparse = [&](const char *name, qint64 size, const QByteArray &tail) {
        const QString path = WriteFile(at(name), QByteArray(), true);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.resize(size - tail.size());
        file.seek(size - tail.size());
        file.write(tail);
        return path;
    };
    struct Case
    {
        const char *what;
        QString path;
        bool program;
    } cases[] = {
        {"a script with the program's name", WriteFile(at("VanToReL"), "#!/bin/sh\nrm -rf ~\n", true), false},
        {"a link with the program's name to another program",
         linkTo(QStringLiteral("/usr/bin/env"), "vantorel"), false},
        {"a link to a copy of the program", linkTo(real, "link-to-real"), false},
        {"another program named ls", WriteFile(at("ls"), elf, true), false},
        {"the marker, not executable", WriteFile(at("data"), elf + marker, false), false},
        {"the marker cut short", WriteFile(at("cut"), elf + marker.chopped(1), true), false},
        {"a folder", at("folder"), false},
        {"nothing", at("missing"), false},
        {"a copy of the program, whatever its name", WriteFile(at("ls-renamed"), elf + marker + elf, true),
         true},
        {"the marker at the very start", WriteFile(at("start"), marker, true), true},
        {"the marker across two blocks",
         WriteFile(at("straddle"), QByteArray(block - marker.size() / 2, 'x') + marker + elf, true), true},
        {"the marker in the last byte allowed", sparse("largest", TSelfUpdater::kMaxProgramBytes, marker),
         true},
        {"a file larger than any program", sparse("huge", TSelfUpdater::kMaxProgramBytes + 1, marker), false},
    };
    // IsInstalledProgram takes each path as it stands; a missing path or a folder simply gives
    // false.
    for (const Case &c : cases) {
        EXPECT_EQ(TSelfUpdater::IsInstalledProgram(c.path), c.program) << c.what;
    }
}

// RunningExecutable gives this test program's own path, which must pass the same check as an
// installed program.
TEST(UpdateIdentityTest, TheProgramItselfCarriesTheMarker)
{
    // The test program is built from the same code as the program.
    EXPECT_TRUE(TSelfUpdater::IsInstalledProgram(TSelfUpdater::RunningExecutable()));
}

} // namespace
