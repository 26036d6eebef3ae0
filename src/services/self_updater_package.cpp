// What the updater trusts: the signed manifest of a package, the program it
// takes out of the package, and the installed copy that "setup" may replace.

#include "platform/AppIdentity.h"
#include "services/ZipArchive.h"
#include "services/self_updater.h"

#include <QByteArrayMatcher>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Same cap as DoUpdate's manifest request; OpenManifest refuses any signed manifest longer than
// this.
constexpr qint64 kMaxManifestBytes = 4096;
// Block size for hashing the package and for inflating the program.
constexpr qint64 kBlockBytes = 64 * 1024;
// The first line of every manifest, so that no other text the key ever signed
// can pass for one.
constexpr char kManifestHeader[] = "Vantorel update manifest";

bool IsHex(const QByteArray &text)
{
    // Accepts both letter cases. An empty text also passes, but ParseManifest checks the length
    // first.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// The manifest's lines after its header; nothing when one is missing, twice or
// malformed. Unknown names are skipped, so later manifests may say more.
std::optional<TUpdateManifest> ParseManifest(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        // A trailing "\r" is dropped, so a CRLF manifest parses too.
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // lines.value(0) is empty for an empty text, so anything without the exact header as its first
    // line fails.
    if (lines.value(0) != kManifestHeader)
        return std::nullopt;
    std::optional<QByteArray> version;
    std::optional<QByteArray> sha256;
    for (const QByteArray &line : lines.mid(1)) {
        // Blank lines, including the empty one after a final "\n", are skipped.
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        // A line without "=", or with an empty name, invalidates the whole manifest, whereas an
        // unknown name is skipped.
        if (eq <= 0)
            return std::nullopt;
        const QByteArray name = line.left(eq);
        std::optional<QByteArray> *slot = name == "version" ? &version : name == "sha256" ? &sha256 : nullptr;
        if (!slot)
            continue;
        // A second version or sha256 line invalidates the manifest instead of letting either value
        // win.
        if (*slot)
            return std::nullopt;
        *slot = line.mid(eq + 1);
    }
    // The digest must be exactly 64 hex digits, which decode to 32 bytes. The version text is not
    // judged here; VerifyPackage applies IsNewerVersion to it.
    if (!version || !sha256 || sha256->size() != 2 * crypto_hash_sha256_BYTES || !IsHex(*sha256))
        return std::nullopt;
    return TUpdateManifest{QString::fromUtf8(*version), QByteArray::fromHex(*sha256)};
}

} // namespace

std::optional<TUpdateManifest> TSelfUpdater::OpenManifest(const QByteArray &signedManifest,
                                                          const QByteArray &publicKey)
{
    // The signed form is the 64-byte signature followed by the text, so it must be at least that
    // long. libsodium is initialised before use, and a failed initialisation ends the check.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || signedManifest.size() < crypto_sign_BYTES ||
        signedManifest.size() > kMaxManifestBytes || sodium_init() < 0)
        return std::nullopt;
    // The buffer has room for the text alone; crypto_sign_open reports the text's real length, and
    // the buffer is cut to it.
    QByteArray text(signedManifest.size() - crypto_sign_BYTES, '\0');
    unsigned long long length = 0;
    // A non-zero result means the signature does not verify under this key; nothing is parsed
    // then.
    if (crypto_sign_open(reinterpret_cast<unsigned char *>(text.data()), &length,
                         reinterpret_cast<const unsigned char *>(signedManifest.constData()),
                         static_cast<unsigned long long>(signedManifest.size()),
                         reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        return std::nullopt;
    text.truncate(static_cast<qsizetype>(length));
    return ParseManifest(text);
}

QByteArray TSelfUpdater::PackageDigest(QIODevice &package)
{
    // Seeks to the start so that the whole device is hashed whatever its current position; a
    // failed seek gives an empty digest.
    if (sodium_init() < 0 || !package.seek(0))
        return QByteArray();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    QByteArray block(kBlockBytes, '\0');
    qint64 total = 0;
    for (;;) {
        // Reads in 64 KiB blocks until read returns 0. A read error, or a running total beyond
        // kMaxPackageBytes, returns empty.
        const qint64 got = package.read(block.data(), block.size());
        if (got < 0)
            return QByteArray();
        if (got == 0)
            break;
        total += got;
        if (total > kMaxPackageBytes)
            return QByteArray();
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char *>(block.constData()),
                                  static_cast<unsigned long long>(got));
    }
    QByteArray digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

bool TSelfUpdater::VerifyPackage(QIODevice &package, const QByteArray &signedManifest,
                                 const QByteArray &publicKey, const QString &running)
{
    const std::optional<TUpdateManifest> manifest = OpenManifest(signedManifest, publicKey);
    // Signature and version are checked before any package byte is read; a validly signed older or
    // equal version is refused.
    if (!manifest || !IsNewerVersion(manifest->Version, running))
        return false;
    const QByteArray digest = PackageDigest(package);
    // An empty digest, from an unreadable or oversized package, never matches.
    return !digest.isEmpty() && digest == manifest->Sha256;
}

QString TSelfUpdater::ProgramSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

bool TSelfUpdater::ExtractUpdatePackage(QIODevice &package, const QString &target, qint64 maxBytes)
{
    const QByteArray targetName = QFile::encodeName(target);
    // O_EXCL refuses an existing target and O_NOFOLLOW a link at that name; mode 0700 lets only
    // the owner read, write and run it.
    const int fd = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return false;
    QFile out;
    // If QFile cannot adopt the descriptor, it is closed and the new empty file removed by hand.
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(targetName.constData());
        return false;
    }
    bool ok = false;
    try {
        TZipArchive archive;
        archive.OpenArchive(&package);
        // The entry looked up is the target's file name: target "/tmp/d/prog" reads entry "prog".
        const QString entry = QFileInfo(target).fileName();
        // The size the archive declares is refused before a byte is inflated;
        // the bytes the entry really gives are counted as well, since a stored
        // entry runs as long as its local header says, whatever the central
        // directory declares.
        const qint64 declared = archive.ZipEntries().GetUncompressedSize(entry);
        // A declared size above maxBytes leaves the stream null, so ok stays false and nothing is
        // inflated.
        std::unique_ptr<TStream> stream = declared <= maxBytes ? archive.OpenFile(entry) : nullptr;
        if (stream) {
            QByteArray block(kBlockBytes, '\0');
            qint64 produced = 0;
            ok = true;
            for (;;) {
                // Bytes are counted before each write, so the block that would pass maxBytes is
                // never written.
                const qint64 got = stream->Read(block.data(), block.size());
                if (got <= 0)
                    break;
                produced += got;
                if (produced > maxBytes || out.write(block.constData(), got) != got) {
                    ok = false;
                    break;
                }
            }
            // Success also needs a non-empty program whose byte count equals the declared size, so
            // a short or longer entry is refused.
            ok = ok && produced > 0 && produced == declared;
        }
    } catch (const EZipError &) {
        ok = false;
    }
    // flush always runs, so buffered bytes reach the file before close even when the result is
    // already false.
    ok = out.flush() && ok;
    out.close();
    if (!ok)
        ::unlink(targetName.constData());
    return ok;
}

bool TSelfUpdater::IsInstalledProgram(const QString &dest)
{
    const QByteArray name = QFile::encodeName(dest);
    struct stat before
    {
    };
    // lstat looks at the name itself, so a link fails S_ISREG. The file must also have at least
    // one execute bit and a size within kMaxProgramBytes.
    if (dest.isEmpty() || ::lstat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode) ||
        (before.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0 || before.st_size > kMaxProgramBytes)
        return false;
    QFile file;
    // Opened without following links, then matched by device and inode against the lstat result,
    // so the file read is the one that was checked and not one put at that name in between.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened
    {
    };
    if (::fstat(fd, &opened) != 0 || opened.st_dev != before.st_dev || opened.st_ino != before.st_ino ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // The marker may straddle two blocks: each block is searched together with
    // the end of the one before.
    const QByteArrayView marker = AppIdentity::ProgramMarker();
    const QByteArrayMatcher matcher(marker.data(), marker.size());
    // The bytes carried from block to block: the marker's length minus one, the most a partial
    // match can leave at a block's end.
    const qint64 keep = marker.size() - 1;
    QByteArray window(keep + kIdentityBlockBytes, '\0');
    qint64 held = 0;
    qint64 read = 0;
    // At most kMaxProgramBytes are read, which the size check above already bounds.
    while (read < kMaxProgramBytes) {
        const qint64 got =
            file.read(window.data() + held, std::min(kIdentityBlockBytes, kMaxProgramBytes - read));
        // End of file or a read error before the marker is found means the file is not the
        // program.
        if (got <= 0)
            return false;
        read += got;
        held += got;
        if (matcher.indexIn(window.constData(), held) >= 0)
            return true;
        // Example: with a 16-byte marker, the window's last 15 bytes move to its front, so a
        // marker split 10 and 6 across two blocks is found by the next search.
        const qint64 tail = std::min(held, keep);
        std::memmove(window.data(), window.constData() + held - tail, static_cast<size_t>(tail));
        held = tail;
    }
    return false;
}
