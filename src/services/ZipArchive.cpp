/*
 * Reads the entries of a zip archive from a seekable stream. TCentralDirectory finds the end
 * record by scanning backward from the end, then reads every central record from the offset that
 * record gives. It then reads each entry's local header for the position of its data, and indexes
 * the entries by a normalised, ASCII-lowercased name. Opening an entry yields a TZipSubStream, a
 * bounded window on the shared input, wrapped in a TInflateStream when the entry is deflated. All
 * streams share the TStream interface, and each keeps its own position and seeks its source before
 * reading.
 */
#include "services/ZipArchive.h"

#include "platform/TextCodec.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

QString CantOpenArchive()
{
    return QStringLiteral("Can't open zip archive");
}

// Reads exactly count bytes unless the stream ends first.
bool ReadExact(TStream &stream, void *buffer, qint64 count)
{
    // Read may return fewer bytes than asked, so the loop goes on until count is met; a result of
    // 0 or less ends it with failure.
    auto *out = static_cast<char *>(buffer);
    while (count > 0) {
        const qint64 got = stream.Read(out, count);
        if (got <= 0)
            return false;
        out += got;
        count -= got;
    }
    return true;
}

// Moves count bytes forward, failing when that passes the end of the stream.
bool Skip(TStream &stream, qint64 count)
{
    const qint64 target = stream.Position() + count;
    // The end is checked first because some streams, such as TDeviceStream, accept a seek past the
    // end, which must not count as success here.
    if (target > stream.Size())
        return false;
    return stream.Seek(target, soBeginning) == target;
}

// Little-endian fields of a header, read in order.
class TFieldReader
{
public:
    // Nothing is bounds-checked: the buffer must hold every field read, which the fixed-size
    // header buffers below provide.
    explicit TFieldReader(const uchar *bytes) : FBytes(bytes) {}
    quint16 U16()
    {
        const quint16 value = qFromLittleEndian<quint16>(FBytes);
        FBytes += 2;
        return value;
    }
    quint32 U32()
    {
        const quint32 value = qFromLittleEndian<quint32>(FBytes);
        FBytes += 4;
        return value;
    }

private:
    const uchar *FBytes;
};

qint64 SeekTarget(qint64 offset, TSeekOrigin origin, qint64 position, qint64 size)
{
    switch (origin) {
    case soBeginning:
        return offset;
    case soCurrent:
        return position + offset;
    case soEnd:
        return size + offset;
    }
    // Reached only for an origin outside the three named, where the position stays unchanged.
    return position;
}

// The bytes of a deflated entry: raw deflate data (no zlib header or trailer)
// inflated as they are read, ending at limit bytes however much more the data
// would give, so that a tiny entry claiming gigabytes costs only what the caller
// asks for. The source ends the data: an empty source (an entry whose local
// header gives no size, as a data descriptor leaves it) has no bytes, and
// deflate data that stops before its last block is damaged.
class TInflateStream : public TStream
{
public:
    TInflateStream(std::unique_ptr<TStream> source, qint64 limit) : FSource(std::move(source)), FLimit(limit)
    {
        // Zeroing sets zalloc, zfree and opaque to null so zlib uses its own allocator; the
        // negative window bits select raw deflate.
        std::memset(&FZip, 0, sizeof FZip);
        if (inflateInit2(&FZip, -MAX_WBITS) != Z_OK)
            throw EZipError(QStringLiteral("Can't start inflating the entry"));
    }
    ~TInflateStream() override { inflateEnd(&FZip); }

    qint64 Read(void *buffer, qint64 count) override
    {
        auto *out = static_cast<Bytef *>(buffer);
        // Output never passes FLimit: with a limit of 100, position 90 and count 4096, at most 10
        // bytes are produced.
        const qint64 wanted = std::min(count, FLimit - FPosition);
        qint64 done = 0;
        while (done < wanted && !FEnded) {
            if (FZip.avail_in == 0 && !Refill())
                break;
            // avail_out is a 32-bit uInt, so each inflate call gets at most 1 GiB of room.
            const uInt room = static_cast<uInt>(std::min<qint64>(wanted - done, kMaxChunk));
            FZip.next_out = out + done;
            FZip.avail_out = room;
            const int result = inflate(&FZip, Z_NO_FLUSH);
            // The output produced is the room offered minus what inflate left unused.
            done += room - FZip.avail_out;
            // After the end of the deflate data FEnded stops further reads, so the total can fall
            // short of FLimit.
            if (result == Z_STREAM_END)
                FEnded = true;
            else if (result != Z_OK)
                throw EZipError(QString::fromLatin1(FZip.msg ? FZip.msg : zError(result)));
        }
        FPosition += done;
        return done;
    }

    qint64 Write(const void *, qint64) override { throw EZipError(QStringLiteral("Unsupported feature")); }

    // Forward by inflating and dropping bytes, backward by starting over.
    qint64 Seek(qint64 offset, TSeekOrigin origin) override
    {
        const qint64 target = SeekTarget(offset, origin, FPosition, FLimit);
        if (target < 0)
            throw EZipError(QStringLiteral("negative position"));
        if (target > FLimit)
            throw EZipError(QStringLiteral("invalid position"));
        // Inflation cannot run backward, so a target behind the position inflates again from the
        // start.
        if (target < FPosition)
            Restart();
        std::array<Bytef, 16384> scratch;
        // Reading stops when the data ends early, so the position returned can be short of target.
        while (FPosition < target)
            if (Read(scratch.data(), std::min<qint64>(target - FPosition, scratch.size())) == 0)
                break;
        return FPosition;
    }

    // Size is the declared uncompressed size, not necessarily the length the data actually
    // inflates to.
    qint64 Size() const override { return FLimit; }

private:
    static constexpr qint64 kMaxChunk = qint64(1) << 30;
    static constexpr qint64 kInputSize = 65536;

    bool Refill()
    {
        // The 64 KiB input buffer is allocated on first use and then reused.
        if (!FInput)
            FInput = std::make_unique<Bytef[]>(kInputSize);
        const qint64 got = FSource->Read(FInput.get(), kInputSize);
        if (got <= 0) {
            // A source of size 0 has no data at all; any other source ending before inflate
            // reports the stream end means damaged data.
            if (FSource->Size() == 0)
                return false;
            throw EZipError(QStringLiteral("unexpected end of deflated data"));
        }
        FZip.next_in = FInput.get();
        FZip.avail_in = static_cast<uInt>(got);
        return true;
    }

    void Restart()
    {
        // inflateReset keeps zlib's allocated state, and clearing avail_in drops input still
        // buffered from the old pass.
        inflateReset(&FZip);
        FZip.avail_in = 0;
        FSource->Seek(0, soBeginning);
        FPosition = 0;
        FEnded = false;
    }

    std::unique_ptr<TStream> FSource;
    qint64 FLimit;
    qint64 FPosition = 0;
    bool FEnded = false;
    z_stream FZip;
    std::unique_ptr<Bytef[]> FInput;
};

} // namespace

// The text is kept both as what() for std::exception handlers and as a QString.
EZipError::EZipError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}

TDeviceStream::TDeviceStream(QIODevice *device) : FDevice(device) {}

qint64 TDeviceStream::Read(void *buffer, qint64 count)
{
    // FPosition belongs to this stream, and the device is repositioned only when its position
    // differs, so streams sharing a device do not disturb each other. Reading at or past the end,
    // a failed seek and a read error all give 0.
    if (!FDevice || count <= 0 || FPosition >= FDevice->size())
        return 0;
    if (FDevice->pos() != FPosition && !FDevice->seek(FPosition))
        return 0;
    const qint64 got = FDevice->read(static_cast<char *>(buffer), count);
    if (got <= 0)
        return 0;
    FPosition += got;
    return got;
}

qint64 TDeviceStream::Write(const void *buffer, qint64 count)
{
    if (!FDevice || count <= 0)
        return 0;
    if (FDevice->pos() != FPosition && !FDevice->seek(FPosition))
        return 0;
    const qint64 written = FDevice->write(static_cast<const char *>(buffer), count);
    if (written <= 0)
        return 0;
    FPosition += written;
    return written;
}

qint64 TDeviceStream::Seek(qint64 offset, TSeekOrigin origin)
{
    const qint64 target = SeekTarget(offset, origin, FPosition, Size());
    if (target < 0)
        throw EZipError(QStringLiteral("negative position"));
    // No upper bound is checked; a later read past the end returns 0, and a write lands wherever
    // the device allows.
    FPosition = target;
    return FPosition;
}

qint64 TDeviceStream::Size() const
{
    return FDevice ? FDevice->size() : 0;
}

// The base starts without a device and gets one only after the file opened, so a failed open
// throws before any stream points at the file.
TWFileStream::TWFileStream(const QString &FileName, QIODevice::OpenMode Mode) : TDeviceStream(nullptr)
{
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(Mode))
        throw EZipError(QStringLiteral("Cannot open file %1").arg(FileName));
    FFile = std::move(file);
    SetDevice(FFile.get());
}

TWFileStream::~TWFileStream() = default;

bool TLocalFile::LoadFromStream(TStream &stream, qint64 offset)
{
    // The fields read below take 30 bytes.
    uchar bytes[kFixedSize];
    if (offset + kFixedSize > stream.Size() || stream.Seek(offset, soBeginning) != offset ||
        !ReadExact(stream, bytes, kFixedSize))
        return false;
    TFieldReader fields(bytes);
    FSignature = fields.U32();
    if (FSignature != kSignature)
        return false;
    FVersionNeeded = fields.U16();
    FFlags = fields.U16();
    FCompressionMethod = fields.U16();
    FLastModFileTimeDate = fields.U32();
    FCrc32 = fields.U32();
    FCompressedSize = fields.U32();
    FUnCompressedSize = fields.U32();
    FFileNameLength = fields.U16();
    FExtraFieldLength = fields.U16();
    // Data begins after the fixed part, the name and the extra field: a header at offset 0 with a
    // 9-byte name and no extra field has its data at 39, which must not lie past the stream's end.
    FDataOffset = offset + kFixedSize + FFileNameLength + FExtraFieldLength;
    return FDataOffset <= stream.Size();
}

bool TCentralDirectoryFile::LoadFromStream(TStream &stream)
{
    uchar bytes[kFixedSize];
    // Reads at the current position without seeking, so consecutive calls walk the directory; on
    // success the stream stands at the next record, past the name, extra field and comment.
    if (!ReadExact(stream, bytes, kFixedSize))
        return false;
    TFieldReader fields(bytes);
    FSignature = fields.U32();
    if (FSignature != kSignature)
        return false;
    FVersionMadeBy = fields.U16();
    FVersionNeeded = fields.U16();
    FFlags = fields.U16();
    FCompressionMethod = fields.U16();
    FLastModFileTimeDate = fields.U32();
    FCrc32 = fields.U32();
    FCompressedSize = fields.U32();
    FUnCompressedSize = fields.U32();
    FFileNameLength = fields.U16();
    FExtraFieldLength = fields.U16();
    FFileCommentLength = fields.U16();
    FDiskNumberStart = fields.U16();
    FInternalAttributes = fields.U16();
    FExternalAttributes = fields.U32();
    FLocalFileHeaderOffset = fields.U32();
    // The raw name bytes are kept here; TZipEntry decodes them.
    FFileName = QByteArray(FFileNameLength, Qt::Uninitialized);
    return ReadExact(stream, FFileName.data(), FFileNameLength) &&
           Skip(stream, qint64(FExtraFieldLength) + FFileCommentLength);
}

bool TEndOfCentralDirectoryRecord::LoadFromStream(TStream &stream)
{
    static constexpr uchar kSignatureBytes[4] = {0x50, 0x4B, 0x05, 0x06};
    FOffset = -1;
    const qint64 size = stream.Size();
    if (size <= kFixedSize)
        return false;
    // The record lies within the last kFixedSize plus kMaxCommentLength bytes, or anywhere in a
    // shorter stream.
    const qint64 searchStart = size - std::min(size, kFixedSize + kMaxCommentLength);
    uchar block[kSearchBlockSize];
    qint64 blockEnd = size;
    for (;;) {
        const qint64 blockStart = std::max(searchStart, blockEnd - kSearchBlockSize);
        const qint64 length = blockEnd - blockStart;
        // Fewer than four bytes left to scan cannot hold a signature, so the search fails.
        if (length < 4)
            return false;
        if (stream.Seek(blockStart, soBeginning) != blockStart || !ReadExact(stream, block, length))
            return false;
        // Scanning each block from its end backward finds the signature nearest the end first.
        for (qint64 p = length - 4; p >= 0; --p) {
            // A signature closer than 22 bytes to the end holds no record (a
            // comment may end with those bytes); the search goes on before it.
            if (std::memcmp(block + p, kSignatureBytes, 4) != 0 || size - (blockStart + p) < kFixedSize)
                continue;
            uchar record[kFixedSize];
            if (stream.Seek(blockStart + p, soBeginning) != blockStart + p ||
                !ReadExact(stream, record, kFixedSize))
                return false;
            TFieldReader fields(record);
            FSignature = fields.U32();
            FNumberOfThisDisk = fields.U16();
            FDiskWhereCDStarts = fields.U16();
            FEntriesOnThisDisk = fields.U16();
            FTotalEntries = fields.U16();
            FSizeOfCD = fields.U32();
            FOffsetOfStartCD = fields.U32();
            FCommentLength = fields.U16();
            FOffset = blockStart + p;
            return true;
        }
        // The next block ends three bytes into this one, so a signature split across the boundary
        // is still seen whole.
        blockEnd = blockStart + 3;
    }
}

TZipSubStream::TZipSubStream(TStream *stream, qint64 Offset, qint64 Size)
    : FStream(stream), FOffset(Offset), FSize(Size)
{
}

qint64 TZipSubStream::Seek(qint64 offset, TSeekOrigin origin)
{
    const qint64 target = SeekTarget(offset, origin, FPosition, FSize);
    if (target < 0)
        throw EZipError(QStringLiteral("negative position"));
    if (target > FSize)
        throw EZipError(QStringLiteral("invalid position"));
    FPosition = target;
    return FPosition;
}

qint64 TZipSubStream::Read(void *buffer, qint64 count)
{
    // With FSize 50 and position 40, a request for 100 bytes reads at most 10.
    const qint64 wanted = std::min(count, FSize - FPosition);
    if (wanted <= 0)
        return 0;
    // The parent is repositioned before every read because other substreams may have moved it in
    // between.
    FStream->Seek(FOffset + FPosition, soBeginning);
    const qint64 got = FStream->Read(buffer, wanted);
    if (got <= 0)
        return 0;
    FPosition += got;
    return got;
}

qint64 TZipSubStream::Write(const void *, qint64)
{
    throw EZipError(QStringLiteral("Unsupported feature"));
}

TZipEntry::TZipEntry(std::unique_ptr<TCentralDirectoryFile> central)
    : FCentralDirectoryFile(std::move(central)),
      FZipFileName(NormalizeFileName(TextCodec::DecodeAnsi(FCentralDirectoryFile->FileName())))
{
}

TZipEntry::~TZipEntry() = default;

QString TZipEntry::NormalizeFileName(const QString &name)
{
    QString result = name;
    result.replace(u'\\', u'/');
    // A drive prefix is dropped only when ":/" follows at least one character, so "C:\dir\a.txt"
    // becomes "dir/a.txt"; then a single leading slash is removed.
    const qsizetype drive = result.indexOf(u":/");
    if (drive >= 1)
        result.remove(0, drive + 2);
    if (result.startsWith(u'/'))
        result.remove(0, 1);
    return result;
}

QString TZipEntry::LookupKey(const QString &name)
{
    QString key = NormalizeFileName(name);
    // Only A to Z are lowered, so "Dir\Setup.EXE" and "dir/setup.exe" share the key
    // "dir/setup.exe", while non-ASCII letters must match exactly.
    for (QChar &c : key)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return key;
}

bool TZipEntry::ReadLocalFile(TStream &stream)
{
    // FLocalFile is replaced only when the header loads.
    auto local = std::make_unique<TLocalFile>();
    if (!local->LoadFromStream(stream, FCentralDirectoryFile->LocalFileHeaderOffset()))
        return false;
    FLocalFile = std::move(local);
    return true;
}

TCompressionMethod TZipEntry::CompressionMethod() const
{
    // Only the low byte of the stored method is kept.
    return static_cast<TCompressionMethod>(FCentralDirectoryFile->CompressionMethod() & 0xFF);
}

std::unique_ptr<TStream> TZipEntry::GetStream(TStream &inputstream) const
{
    if (IsFolder())
        throw EZipError(QStringLiteral("Can't get the stream for folder"));
    const TCompressionMethod method = CompressionMethod();
    if (method != cmStored && method != cmDeflated)
        throw EZipError(QStringLiteral("Unsupported compression method"));
    if (!FLocalFile)
        throw EZipError(CantOpenArchive());
    // The window uses the local header's compressed size and keeps a pointer to inputstream, which
    // must outlive the returned stream.
    auto data =
        std::make_unique<TZipSubStream>(&inputstream, FLocalFile->DataOffset(), FLocalFile->CompressedSize());
    if (method == cmStored)
        return data;
    // Inflation is capped at the central record's uncompressed size.
    return std::make_unique<TInflateStream>(std::move(data), UnCompressedSize());
}

TZipEntries::TZipEntries()
    : FIndexItem(std::make_unique<TObjectArray<TZipEntry>>(true)),
      FNameIndex(std::make_unique<THashInteger>())
{
}

TZipEntries::~TZipEntries() = default;

TZipEntry *TZipEntries::GetEntryByName(const QString &name) const
{
    const QString key = TZipEntry::LookupKey(name);
    if (!FNameIndex->KeyExists(key))
        return nullptr;
    return GetEntry(FNameIndex->Value(key));
}

std::unique_ptr<TStream> TZipEntries::OpenFile(const QString &filename, TStream &inputstream) const
{
    const TZipEntry *entry = GetEntryByName(filename);
    return entry ? entry->GetStream(inputstream) : nullptr;
}

qint64 TZipEntries::GetUncompressedSize(const QString &FileName) const
{
    const TZipEntry *entry = GetEntryByName(FileName);
    return entry ? entry->UnCompressedSize() : 0;
}

void TZipEntries::Add(std::unique_ptr<TZipEntry> entry)
{
    // The new entry's index is the current count, and the key maps its lookup name to that index.
    const int index = Count();
    const QString key = TZipEntry::LookupKey(entry->ZipFileName());
    FIndexItem->SetValue(index, entry.release());
    FNameIndex->SetValue(key, index);
}

void TZipEntries::Clear()
{
    // Fresh containers replace the old ones.
    FIndexItem = std::make_unique<TObjectArray<TZipEntry>>(true);
    FNameIndex = std::make_unique<THashInteger>();
}

bool TCentralDirectory::LoadFromStream(TStream &stream)
{
    // Clearing first, and again on each failure, leaves either the whole directory or no entries.
    FEntries.Clear();
    if (!FEndRecord.LoadFromStream(stream))
        return false;
    const qint64 start = FEndRecord.OffsetOfStartCD();
    if (stream.Seek(start, soBeginning) != start)
        return false;
    for (int i = 0; i < FEndRecord.TotalEntries(); ++i) {
        auto central = std::make_unique<TCentralDirectoryFile>();
        if (!central->LoadFromStream(stream)) {
            FEntries.Clear();
            return false;
        }
        FEntries.Add(std::make_unique<TZipEntry>(std::move(central)));
    }
    // Local headers are read in a second pass because ReadLocalFile seeks elsewhere, which would
    // break the sequential reading of the central records.
    for (int i = 0; i < FEntries.Count(); ++i) {
        if (!FEntries.GetEntry(i)->ReadLocalFile(stream)) {
            FEntries.Clear();
            return false;
        }
    }
    return true;
}

TZipArchive::TZipArchive() = default;

TZipArchive::~TZipArchive() = default;

void TZipArchive::OpenArchive(const QString &filename)
{
    // State is reset before opening, so a failed open leaves no entries and ArchiveModeNone;
    // TWFileStream throws when the file cannot be opened.
    FMode = ArchiveModeNone;
    FCentralDirectory.Entries().Clear();
    FInputStream.reset();
    FInputStream = std::make_unique<TWFileStream>(filename, QIODevice::ReadOnly);
    FOwnsStream = true;
    ReadDirectory();
}

void TZipArchive::OpenArchive(QIODevice *device)
{
    FMode = ArchiveModeNone;
    FCentralDirectory.Entries().Clear();
    FInputStream.reset();
    FOwnsStream = false;
    // The end record is found by seeking from the end and the entries are read at their offsets,
    // so a sequential device is refused.
    if (!device || !device->isReadable() || device->isSequential())
        throw EZipError(CantOpenArchive());
    FInputStream = std::make_unique<TDeviceStream>(device);
    ReadDirectory();
}

void TZipArchive::ReadDirectory()
{
    if (!FCentralDirectory.LoadFromStream(*FInputStream))
        throw EZipError(CantOpenArchive());
    // The mode becomes open only after the directory has loaded; on failure the throw above leaves
    // it ArchiveModeNone.
    FMode = ArchiveModeOpen;
}

std::unique_ptr<TStream> TZipArchive::OpenFile(const QString &filename)
{
    // Null when no archive is open, or when no entry has that name.
    if (FMode != ArchiveModeOpen)
        return nullptr;
    return ZipEntries().OpenFile(filename, *FInputStream);
}
