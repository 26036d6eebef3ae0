// Any bytes opened as a ZIP archive: a refusal is an EZipError, never a crash;
// every entry is found by its own name, and no entry gives more bytes than its
// headers allow (a stored entry its compressed size, a deflated one its
// declared uncompressed size) nor different bytes when read again.
#include "services/ZipArchive.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes read per input, so that an entry claiming gigabytes costs no more time
// than a large file.
constexpr qint64 kBudget = qint64(1) << 24;

// Reads up to budget bytes; the first bytes go to head.
qint64 Drain(TStream &stream, qint64 &budget, QByteArray &head)
{
    char chunk[4096];
    qint64 total = 0;
    while (budget > 0) {
        const qint64 got = stream.Read(chunk, std::min<qint64>(sizeof chunk, budget));
        if (got < 0 || got > static_cast<qint64>(sizeof chunk))
            std::abort();
        if (got == 0)
            break;
        if (head.size() < 256)
            head.append(chunk, std::min<qint64>(got, 256 - head.size()));
        total += got;
        budget -= got;
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    TZipArchive archive;
    try {
        archive.OpenArchive(&buffer);
    } catch (const EZipError &) {
        if (archive.Mode() != ArchiveModeNone || archive.ZipEntries().Count() != 0)
            std::abort();
        return 0;
    }
    TZipEntries &entries = archive.ZipEntries();
    if (entries.Count() != archive.CentralDirectory().EndOfCentralDirectoryRecord().TotalEntries())
        std::abort();
    qint64 budget = kBudget;
    for (int i = 0; i < entries.Count(); ++i) {
        const TZipEntry *entry = entries.GetEntry(i);
        if (!entry || !entry->LocalFile())
            std::abort();
        const TZipEntry *found = entries.GetEntryByName(entry->ZipFileName());
        if (!found ||
            TZipEntry::LookupKey(found->ZipFileName()) != TZipEntry::LookupKey(entry->ZipFileName()))
            std::abort();
        if (entries.GetUncompressedSize(entry->ZipFileName()) != found->UnCompressedSize())
            std::abort();
        try {
            std::unique_ptr<TStream> stream = entry->GetStream(*archive.InputStream());
            const bool stored = entry->CompressionMethod() == cmStored;
            if (entry->IsFolder() || (!stored && entry->CompressionMethod() != cmDeflated))
                std::abort();
            const qint64 limit = stored ? entry->LocalFile()->CompressedSize() : entry->UnCompressedSize();
            if (stream->Size() != limit)
                std::abort();
            QByteArray head;
            const qint64 total = Drain(*stream, budget, head);
            if (total > limit || stream->Position() != total)
                std::abort();
            if (stream->Seek(0, soBeginning) != 0)
                std::abort();
            qint64 again = head.size();
            QByteArray second;
            Drain(*stream, again, second);
            if (second != head)
                std::abort();
        } catch (const EZipError &) {
        }
        if (budget <= 0)
            break;
    }
    return 0;
}
