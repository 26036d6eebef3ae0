/*
 * Builds in-memory test fixtures for an updater: single-entry ZIP archives, update manifest text
 * carrying a package's SHA-256, and Ed25519 signatures over them. Zip writes one local file header
 * with its data, then a central directory record for it, then the end-of-central-directory record
 * whose offset and size point back at that record. TEntry's optional sizes replace the true values
 * in the headers, so tests can produce archives whose declared sizes disagree with their contents.
 * TSigner makes a fresh libsodium key pair in its constructor, and Sign and SignDetached sign with
 * it; PublicKey and PublicHex hand out the matching key.
 */
#include "update_helpers.h"

#include <zlib.h>

namespace UpdateFixtures {

namespace {

// Writes the low 16 bits little-endian, low byte first: 0x1234 appends 0x34 then 0x12. Higher bits
// are ignored.
void Put16(QByteArray &bytes, quint32 value)
{
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
}

// Little-endian 32-bit value built from two halves, low half first, so 0x04034b50 becomes 50 4b 03
// 04.
void Put32(QByteArray &bytes, quint32 value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// Raw deflate with no zlib header or trailer (negative window bits), which is the stream form ZIP
// method 8 stores. The output buffer is sized by deflateBound, so one Z_FINISH call can finish the
// stream, and the buffer is then cut to total_out.
QByteArray RawDeflate(const QByteArray &data)
{
    z_stream zip{};
    deflateInit2(&zip, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&zip, static_cast<uLong>(data.size()))), '\0');
    zip.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zip.avail_in = static_cast<uInt>(data.size());
    zip.next_out = reinterpret_cast<Bytef *>(out.data());
    zip.avail_out = static_cast<uInt>(out.size());
    deflate(&zip, Z_FINISH);
    out.resize(static_cast<qsizetype>(zip.total_out));
    deflateEnd(&zip);
    return out;
}

} // namespace

QByteArray Zip(const TEntry &entry)
{
    // The CRC is always taken over the uncompressed Data, as ZIP requires, even when the stored
    // bytes are deflated.
    const QByteArray stored = entry.Deflate ? RawDeflate(entry.Data) : entry.Data;
    const auto crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef *>(entry.Data.constData()),
                                                static_cast<uInt>(entry.Data.size())));
    const quint32 method = entry.Deflate ? 8 : 0;
    const auto storedSize = static_cast<quint32>(stored.size());
    // The uncompressed-size field in both the local header and the central record comes from
    // CentralSize when given. LocalSize only replaces the compressed size in the local header.
    const quint32 size = entry.CentralSize.value_or(static_cast<quint32>(entry.Data.size()));
    const auto nameLength = static_cast<quint32>(entry.Name.size());
    QByteArray zip;
    // Local file header: version needed 20, flags 0, method, then zero time and date.
    Put32(zip, 0x04034b50);
    for (quint32 v : {20u, 0u, method, 0u, 0u})
        Put16(zip, v);
    Put32(zip, crc);
    Put32(zip, entry.LocalSize.value_or(storedSize));
    Put32(zip, size);
    Put16(zip, nameLength);
    Put16(zip, 0);
    zip += entry.Name + stored;
    // The central directory starts right after the single entry's name and data; the end record
    // below stores this offset.
    const auto centralOffset = static_cast<quint32>(zip.size());
    // Central directory record: version made by and needed 20, flags 0, method, zero time and
    // date. Its compressed size is always the true stored size.
    Put32(zip, 0x02014b50);
    for (quint32 v : {20u, 20u, 0u, method, 0u, 0u})
        Put16(zip, v);
    Put32(zip, crc);
    Put32(zip, storedSize);
    Put32(zip, size);
    // Name length, then zero extra length, comment length, disk number and internal attributes.
    // The two 32-bit zeros that follow are the external attributes and the local header offset,
    // which is 0 because the entry is first.
    for (quint32 v : {nameLength, 0u, 0u, 0u, 0u})
        Put16(zip, v);
    Put32(zip, 0);
    Put32(zip, 0);
    zip += entry.Name;
    const auto centralSize = static_cast<quint32>(zip.size()) - centralOffset;
    // End of central directory: disks 0 and 0, one entry on this disk, one in total, then the
    // directory's size and offset, then an empty comment.
    Put32(zip, 0x06054b50);
    for (quint32 v : {0u, 0u, 1u, 1u})
        Put16(zip, v);
    Put32(zip, centralSize);
    Put32(zip, centralOffset);
    Put16(zip, 0);
    return zip;
}

QByteArray Zip(const QByteArray &name, const QByteArray &data)
{
    return Zip(TEntry{name, data});
}

// Gives a fixed first line, then version= and sha256= lines, each ending in a newline. The digest
// is 32 bytes shown as 64 lowercase hex characters.
QByteArray ManifestText(const QByteArray &version, const QByteArray &package)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(package.constData()),
                       static_cast<unsigned long long>(package.size()));
    return "Vantorel update manifest\nversion=" + version +
           "\nsha256=" + QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex() + '\n';
}

TSigner::TSigner()
{
    // sodium_init returns 0 on first success and 1 if already initialized, so any non-negative
    // result allows key generation.
    if (sodium_init() >= 0)
        crypto_sign_keypair(FPublic, FSecret);
}

QByteArray TSigner::PublicKey() const
{
    return QByteArray(reinterpret_cast<const char *>(FPublic), sizeof FPublic);
}

// Signature first, then the message, which is libsodium's combined signed-message layout.
QByteArray TSigner::Sign(const QByteArray &message) const
{
    return SignDetached(message) + message;
}

QByteArray TSigner::SignDetached(const QByteArray &message) const
{
    // crypto_sign_BYTES long; passing nullptr skips the length output, since the detached
    // signature length is fixed.
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         static_cast<unsigned long long>(message.size()), FSecret);
    return signature;
}

} // namespace UpdateFixtures
