#pragma once

#include "services/xlshash.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <stdexcept>

// A reader of ZIP archives (PKWARE's application note), enough to take one file
// out of an update package: stored and deflated entries, 32-bit sizes and
// offsets, one disk, no encryption. The CRC-32 is not verified. Archives are
// untrusted input: every size and offset is checked against the archive before
// it is used, and an entry never yields more than its header declares.

// The errors of the reader and its streams. The message is the user's text.
class EZipError : public std::runtime_error
{
public:
    explicit EZipError(const QString &message);
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};

enum TSeekOrigin : std::uint8_t
{
    soBeginning,
    soCurrent,
    soEnd
};

// A byte stream with a position. Read returns how many bytes it gave (0 at the
// end); errors are exceptions.
class TStream
{
public:
    TStream() = default;
    virtual ~TStream() = default;
    TStream(const TStream &) = delete;
    TStream &operator=(const TStream &) = delete;

    virtual qint64 Read(void *buffer, qint64 count) = 0;
    virtual qint64 Write(const void *buffer, qint64 count) = 0;
    // The new position.
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;
    virtual qint64 Size() const = 0;
    qint64 Position() { return Seek(0, soCurrent); }
};

// A stream over an open, random-access QIODevice that it does not own. It keeps
// its own position, so a position past the end reads nothing and never grows a
// writable device.
class TDeviceStream : public TStream
{
public:
    explicit TDeviceStream(QIODevice *device);

    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() const override;

protected:
    void SetDevice(QIODevice *device) { FDevice = device; }

private:
    QIODevice *FDevice;
    qint64 FPosition = 0;
};

// A file stream opened by its name; "Cannot open file <name>" when it cannot be.
class TWFileStream : public TDeviceStream
{
public:
    TWFileStream(const QString &FileName, QIODevice::OpenMode Mode);
    ~TWFileStream() override;

private:
    std::unique_ptr<QIODevice> FFile;
};

enum TCompressionMethod : std::uint8_t
{
    cmStored = 0,
    cmShrunk = 1,
    cmReduced1 = 2,
    cmReduced2 = 3,
    cmReduced3 = 4,
    cmReduced4 = 5,
    cmImploded = 6,
    cmTokenizingReserved = 7,
    cmDeflated = 8,
    cmDeflated64 = 9,
    cmDCLImploding = 10,
    cmPKWAREReserved = 11,
};

enum TArchiveMode : std::uint8_t
{
    ArchiveModeNone,
    ArchiveModeOpen,
    ArchiveModeCreate
};

// A local file header: 30 bytes, the name and the extra field, then the data.
// The name is skipped, not kept: several central headers may point into one
// long name, and a copy per entry would let a small archive claim gigabytes.
class TLocalFile
{
public:
    static constexpr qint64 kFixedSize = 30;
    static constexpr quint32 kSignature = 0x04034b50;

    // Reads the header at offset; false when it is not there or not whole.
    bool LoadFromStream(TStream &stream, qint64 offset);

    quint32 Signature() const { return FSignature; }
    quint16 VersionNeeded() const { return FVersionNeeded; }
    quint16 Flags() const { return FFlags; }
    quint16 CompressionMethod() const { return FCompressionMethod; }
    quint32 LastModFileTimeDate() const { return FLastModFileTimeDate; }
    quint32 Crc32() const { return FCrc32; }
    quint32 CompressedSize() const { return FCompressedSize; }
    quint32 UnCompressedSize() const { return FUnCompressedSize; }
    quint16 FileNameLength() const { return FFileNameLength; }
    quint16 ExtraFieldLength() const { return FExtraFieldLength; }
    qint64 DataOffset() const { return FDataOffset; }

private:
    quint32 FSignature = 0;
    quint16 FVersionNeeded = 0;
    quint16 FFlags = 0;
    quint16 FCompressionMethod = 0;
    quint32 FLastModFileTimeDate = 0;
    quint32 FCrc32 = 0;
    quint32 FCompressedSize = 0;
    quint32 FUnCompressedSize = 0;
    quint16 FFileNameLength = 0;
    quint16 FExtraFieldLength = 0;
    qint64 FDataOffset = 0;
};

// A central directory file header: 46 bytes, the name, the extra field and the
// comment.
class TCentralDirectoryFile
{
public:
    static constexpr qint64 kFixedSize = 46;
    static constexpr quint32 kSignature = 0x02014b50;
    static constexpr quint32 kFolderAttribute = 0x10;

    // Reads the header at the stream's position and leaves the stream after it;
    // false when it is not there or not whole.
    bool LoadFromStream(TStream &stream);

    quint32 Signature() const { return FSignature; }
    quint16 VersionMadeBy() const { return FVersionMadeBy; }
    quint16 VersionNeeded() const { return FVersionNeeded; }
    quint16 Flags() const { return FFlags; }
    quint16 CompressionMethod() const { return FCompressionMethod; }
    quint32 LastModFileTimeDate() const { return FLastModFileTimeDate; }
    quint32 Crc32() const { return FCrc32; }
    quint32 CompressedSize() const { return FCompressedSize; }
    quint32 UnCompressedSize() const { return FUnCompressedSize; }
    quint16 FileNameLength() const { return FFileNameLength; }
    quint16 ExtraFieldLength() const { return FExtraFieldLength; }
    quint16 FileCommentLength() const { return FFileCommentLength; }
    quint16 DiskNumberStart() const { return FDiskNumberStart; }
    quint16 InternalAttributes() const { return FInternalAttributes; }
    quint32 ExternalAttributes() const { return FExternalAttributes; }
    quint32 LocalFileHeaderOffset() const { return FLocalFileHeaderOffset; }
    // The stored bytes, in the ANSI code page.
    const QByteArray &FileName() const { return FFileName; }
    bool IsFolder() const { return (FExternalAttributes & kFolderAttribute) != 0; }

private:
    quint32 FSignature = 0;
    quint16 FVersionMadeBy = 0;
    quint16 FVersionNeeded = 0;
    quint16 FFlags = 0;
    quint16 FCompressionMethod = 0;
    quint32 FLastModFileTimeDate = 0;
    quint32 FCrc32 = 0;
    quint32 FCompressedSize = 0;
    quint32 FUnCompressedSize = 0;
    quint16 FFileNameLength = 0;
    quint16 FExtraFieldLength = 0;
    quint16 FFileCommentLength = 0;
    quint16 FDiskNumberStart = 0;
    quint16 FInternalAttributes = 0;
    quint32 FExternalAttributes = 0;
    quint32 FLocalFileHeaderOffset = 0;
    QByteArray FFileName;
};

// The end-of-central-directory record: 22 bytes, then the archive comment.
class TEndOfCentralDirectoryRecord
{
public:
    static constexpr qint64 kFixedSize = 22;
    static constexpr qint64 kMaxCommentLength = 65535;
    static constexpr qint64 kSearchBlockSize = 256;

    // Searches the last 22 + 65535 bytes backwards, in blocks of 256 bytes that
    // overlap by 3, for the last signature that is followed by a whole record,
    // and reads the record there. False when there is none; a stream of 22
    // bytes or less has none.
    bool LoadFromStream(TStream &stream);

    quint32 Signature() const { return FSignature; }
    quint16 NumberOfThisDisk() const { return FNumberOfThisDisk; }
    quint16 DiskWhereCDStarts() const { return FDiskWhereCDStarts; }
    quint16 EntriesOnThisDisk() const { return FEntriesOnThisDisk; }
    quint16 TotalEntries() const { return FTotalEntries; }
    quint32 SizeOfCD() const { return FSizeOfCD; }
    quint32 OffsetOfStartCD() const { return FOffsetOfStartCD; }
    quint16 CommentLength() const { return FCommentLength; }
    // Where the record was found; -1 before a successful search.
    qint64 Offset() const { return FOffset; }

private:
    quint32 FSignature = 0;
    quint16 FNumberOfThisDisk = 0;
    quint16 FDiskWhereCDStarts = 0;
    quint16 FEntriesOnThisDisk = 0;
    quint16 FTotalEntries = 0;
    quint32 FSizeOfCD = 0;
    quint32 FOffsetOfStartCD = 0;
    quint16 FCommentLength = 0;
    qint64 FOffset = -1;
};

// A read-only window of size bytes at offset in a stream it does not own. Every
// read positions the base stream first, so several windows onto one stream can
// be read alternately.
class TZipSubStream : public TStream
{
public:
    TZipSubStream(TStream *stream, qint64 Offset, qint64 Size);

    // Raises "negative position" below 0 and "invalid position" past the size.
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Read(void *buffer, qint64 count) override;
    // Raises "Unsupported feature".
    qint64 Write(const void *buffer, qint64 count) override;
    qint64 Size() const override { return FSize; }

private:
    TStream *FStream;
    qint64 FOffset;
    qint64 FPosition = 0;
    qint64 FSize;
};

// One entry: its central header and its local header.
class TZipEntry
{
public:
    explicit TZipEntry(std::unique_ptr<TCentralDirectoryFile> central);
    ~TZipEntry();
    TZipEntry(const TZipEntry &) = delete;
    TZipEntry &operator=(const TZipEntry &) = delete;

    // A stored name with "\" as "/", without a drive prefix ("c:/") and without
    // one leading "/".
    static QString NormalizeFileName(const QString &name);
    // The name index's key: the normalised name with A-Z in lower case.
    static QString LookupKey(const QString &name);

    const TCentralDirectoryFile &CentralDirectoryFile() const { return *FCentralDirectoryFile; }
    // Null until ReadLocalFile succeeds.
    const TLocalFile *LocalFile() const { return FLocalFile.get(); }
    bool ReadLocalFile(TStream &stream);

    const QString &ZipFileName() const { return FZipFileName; }
    bool IsFolder() const { return FCentralDirectoryFile->IsFolder(); }
    // The low byte of the central header's method, which alone decides how the
    // entry is read.
    TCompressionMethod CompressionMethod() const;
    qint64 UnCompressedSize() const { return FCentralDirectoryFile->UnCompressedSize(); }

    // A new stream of the entry's bytes over inputstream, which must outlive it:
    // the stored bytes, as many as the local header's compressed size, or the
    // inflated bytes of a deflated entry, never more than the central header's
    // uncompressed size. Raises "Can't get the stream for folder" and
    // "Unsupported compression method".
    std::unique_ptr<TStream> GetStream(TStream &inputstream) const;

private:
    std::unique_ptr<TCentralDirectoryFile> FCentralDirectoryFile;
    std::unique_ptr<TLocalFile> FLocalFile;
    QString FZipFileName;
};

// The entries in central-directory order and an index of their lookup keys;
// when two entries share a key, the later one is found.
class TZipEntries
{
public:
    TZipEntries();
    ~TZipEntries();
    TZipEntries(const TZipEntries &) = delete;
    TZipEntries &operator=(const TZipEntries &) = delete;

    int Count() const { return FIndexItem->Count(); }
    TZipEntry *GetEntry(int index) const { return FIndexItem->Value(index); }
    TZipEntry *GetEntryByName(const QString &name) const;
    // Null when there is no such entry.
    std::unique_ptr<TStream> OpenFile(const QString &filename, TStream &inputstream) const;
    // 0 when there is no such entry.
    qint64 GetUncompressedSize(const QString &FileName) const;

    void Add(std::unique_ptr<TZipEntry> entry);
    void Clear();

private:
    std::unique_ptr<TObjectArray<TZipEntry>> FIndexItem;
    std::unique_ptr<THashInteger> FNameIndex;
};

class TCentralDirectory
{
public:
    const TEndOfCentralDirectoryRecord &EndOfCentralDirectoryRecord() const { return FEndRecord; }
    TZipEntries &Entries() { return FEntries; }
    const TZipEntries &Entries() const { return FEntries; }

    // Finds the end record, reads the central headers and then every local
    // header. False, with no entries, when any of them is missing or damaged.
    bool LoadFromStream(TStream &stream);

private:
    TEndOfCentralDirectoryRecord FEndRecord;
    TZipEntries FEntries;
};

class TZipArchive
{
public:
    TZipArchive();
    ~TZipArchive();
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    // Opens the file for reading and reads its directory; the archive owns the
    // file. Raises "Cannot open file <name>" and "Can't open zip archive"; after
    // the latter the file stays open until the archive is destroyed.
    void OpenArchive(const QString &filename);
    // The same over an open, readable, random-access device that the caller
    // keeps and that outlives the archive.
    void OpenArchive(QIODevice *device);

    TArchiveMode Mode() const { return FMode; }
    bool OwnsStream() const { return FOwnsStream; }
    TZipEntries &ZipEntries() { return FCentralDirectory.Entries(); }
    const TCentralDirectory &CentralDirectory() const { return FCentralDirectory; }
    // The stream the entries are read from; null before an archive is opened.
    TStream *InputStream() const { return FInputStream.get(); }
    // A stream of the entry, which must be destroyed before the archive; null
    // when there is no such entry or no archive is open.
    std::unique_ptr<TStream> OpenFile(const QString &filename);

private:
    void ReadDirectory();

    std::unique_ptr<TStream> FInputStream;
    TCentralDirectory FCentralDirectory;
    TArchiveMode FMode = ArchiveModeNone;
    bool FOwnsStream = false;
};
