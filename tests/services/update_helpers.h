#pragma once

#include <QByteArray>

#include <sodium.h>

#include <optional>

// Update packages and their manifests for the tests, built in memory.
namespace UpdateFixtures {

// One entry of a ZIP archive. The sizes in the headers are the true ones
// unless given: CentralSize is the uncompressed size the central directory
// declares, LocalSize the data length the local header gives.
struct TEntry
{
    QByteArray Name;
    QByteArray Data;
    bool Deflate = false;
    std::optional<quint32> CentralSize = {};
    std::optional<quint32> LocalSize = {};
};

// An archive of one entry.
QByteArray Zip(const TEntry &entry);
QByteArray Zip(const QByteArray &name, const QByteArray &data);

// The text of a manifest naming version and the SHA-256 of package.
QByteArray ManifestText(const QByteArray &version, const QByteArray &package);

// An Ed25519 key pair made for one test.
class TSigner
{
public:
    TSigner();
    QByteArray PublicKey() const;
    QByteArray PublicHex() const { return PublicKey().toHex(); }
    // The signature, then the message: a signed manifest.
    QByteArray Sign(const QByteArray &message) const;
    // The signature alone.
    QByteArray SignDetached(const QByteArray &message) const;

private:
    unsigned char FPublic[crypto_sign_PUBLICKEYBYTES]{};
    unsigned char FSecret[crypto_sign_SECRETKEYBYTES]{};
};

} // namespace UpdateFixtures
