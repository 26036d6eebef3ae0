#include "services/ZipArchive.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <optional>

namespace {

// Archives are written byte by byte here, so that each case shows the exact
// headers it is about.

void Put16(QByteArray &bytes, quint32 value)
{
    // Appends the low 16 bits in little-endian order and ignores the higher bits; for example,
    // 0x1234 appends 0x34, then 0x12.
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
}

// Little-endian: the low half goes first, so 0x04034b50 appends 50 4b 03 04.
void Put32(QByteArray &bytes, quint32 value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// Overwrites two bytes in place; at + 1 must lie inside the array.
void Patch16(QByteArray &bytes, qsizetype at, quint32 value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Patch32(QByteArray &bytes, qsizetype at, quint32 value)
{
    Patch16(bytes, at, value & 0xFFFF);
    Patch16(bytes, at + 2, value >> 16);
}

// Level 9 with windowBits of -15 yields raw deflate data, with no zlib header or checksum, which
// is the form a zip entry holds.
QByteArray RawDeflate(const QByteArray &data)
{
    z_stream zip{};
    EXPECT_EQ(deflateInit2(&zip, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Sizing the output by deflateBound lets a single Z_FINISH call finish the stream; the array
    // is then cut to the bytes actually produced.
    QByteArray out(static_cast<qsizetype>(deflateBound(&zip, static_cast<uLong>(data.size()))), '\0');
    zip.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zip.avail_in = static_cast<uInt>(data.size());
    zip.next_out = reinterpret_cast<Bytef *>(out.data());
    zip.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zip, Z_FINISH), Z_STREAM_END);
    out.resize(static_cast<qsizetype>(zip.total_out));
    deflateEnd(&zip);
    return out;
}

// CRC-32 of the uncompressed bytes, starting from 0.
quint32 Crc(const QByteArray &data)
{
    return static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef *>(data.constData()), static_cast<uInt>(data.size())));
}

// One entry for BuildArchive. Method 8 makes BuildArchive deflate the data, and any other method
// stores the data unchanged with that method number written as is.
struct TTestEntry
{
    QByteArray name;
    QByteArray data;
    quint16 method = 0;
    // Sets the directory bit 0x10 in the central header's external attributes instead of 0x20.
    bool folder = false;
    // Streaming writers leave the local header's sizes at 0 and put them in a
    // descriptor after the data.
    bool dataDescriptor = false;
    // Overrides only the uncompressed size in the central header; the local header keeps the true
    // size.
    std::optional<quint32> declaredSize = {};
};

// Keeps the offset of every header, so a test can patch one field of one entry.
struct TTestArchive
{
    QByteArray bytes;
    QList<qsizetype> localOffsets;
    QList<qsizetype> centralOffsets;
    qsizetype centralStart = 0;
    qsizetype endOffset = 0;
};

// Field offsets within the headers.
constexpr qsizetype kLocalCompressedSize = 18;
// 26 follows from the compressed size at 18, then four bytes each of compressed and uncompressed
// size; the extra length follows at 28, and the fixed local header ends at 30.
constexpr qsizetype kLocalNameLength = 26;
constexpr qsizetype kLocalExtraLength = 28;
// 10 is the signature (4), two version fields (2 + 2) and the flags (2); the compressed size at 20
// adds the method, the time and date, and the CRC.
constexpr qsizetype kCentralMethod = 10;
constexpr qsizetype kCentralCompressedSize = 20;
constexpr qsizetype kCentralNameLength = 28;
constexpr qsizetype kCentralCommentLength = 32;
// 42 follows from the comment length at 32, then the disk number (2), the internal attributes (2)
// and the external attributes (4).
constexpr qsizetype kCentralLocalOffset = 42;
// In the end record the total sits after the signature, the two disk numbers and this disk's count
// (4 + 2 + 2 + 2); the directory offset at 16 follows the four-byte directory size.
constexpr qsizetype kEndTotalEntries = 10;
constexpr qsizetype kEndCentralOffset = 16;

// All time and date fields are 0 and no extra fields are written. The end record's comment is the
// last thing in the array, so a test may append bytes after it.
TTestArchive BuildArchive(const QList<TTestEntry> &entries, const QByteArray &comment = {})
{
    TTestArchive archive;
    QByteArray &out = archive.bytes;
    QList<QByteArray> payloads;
    for (const TTestEntry &entry : entries) {
        // Only method 8 is deflated; the payload's size becomes the compressed size in both
        // headers.
        const QByteArray payload = entry.method == 8 ? RawDeflate(entry.data) : entry.data;
        payloads.append(payload);
        archive.localOffsets.append(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        // Flag bit 3 marks a data descriptor, so the local header's CRC and sizes are 0 and the
        // real values follow the payload after their own signature.
        Put16(out, entry.dataDescriptor ? 0x08 : 0);
        Put16(out, entry.method);
        Put32(out, 0);
        Put32(out, entry.dataDescriptor ? 0 : Crc(entry.data));
        Put32(out, entry.dataDescriptor ? 0 : static_cast<quint32>(payload.size()));
        Put32(out, entry.dataDescriptor ? 0 : static_cast<quint32>(entry.data.size()));
        Put16(out, static_cast<quint32>(entry.name.size()));
        Put16(out, 0);
        out += entry.name;
        out += payload;
        if (entry.dataDescriptor) {
            Put32(out, 0x08074b50);
            Put32(out, Crc(entry.data));
            Put32(out, static_cast<quint32>(payload.size()));
            Put32(out, static_cast<quint32>(entry.data.size()));
        }
    }
    archive.centralStart = out.size();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TTestEntry &entry = entries[i];
        archive.centralOffsets.append(out.size());
        Put32(out, 0x02014b50);
        Put16(out, 20);
        Put16(out, 20);
        Put16(out, entry.dataDescriptor ? 0x08 : 0);
        Put16(out, entry.method);
        Put32(out, 0);
        Put32(out, Crc(entry.data));
        Put32(out, static_cast<quint32>(payloads[i].size()));
        // The central header always holds the real CRC and compressed size, even when the local
        // header leaves them at 0.
        Put32(out, entry.declaredSize.value_or(static_cast<quint32>(entry.data.size())));
        Put16(out, static_cast<quint32>(entry.name.size()));
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, entry.folder ? 0x10 : 0x20);
        // Each central header points back at its own local header unless a test patches this
        // field.
        Put32(out, static_cast<quint32>(archive.localOffsets[i]));
        out += entry.name;
    }
    // The end record holds zero disk numbers, the entry count twice, the directory's size and
    // start, then the comment.
    archive.endOffset = out.size();
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<quint32>(entries.size()));
    Put16(out, static_cast<quint32>(entries.size()));
    // The directory runs from the first central header up to the end record, so its size is
    // endOffset − centralStart.
    Put32(out, static_cast<quint32>(archive.endOffset - archive.centralStart));
    Put32(out, static_cast<quint32>(archive.centralStart));
    Put16(out, static_cast<quint32>(comment.size()));
    out += comment;
    return archive;
}

// Bytes that vary with the index and can be rebuilt for comparison; for example, i = 251 gives
// (1757 + 1) & 0xFF = 222.
QByteArray Pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// An archive over bytes in memory; the buffer outlives the archive.
class TMemoryArchive
{
public:
    // FBytes is declared before FBuffer, which is declared before FArchive. So the buffer is built
    // over bytes that already exist, and the archive is destroyed before the buffer it reads.
    explicit TMemoryArchive(const QByteArray &bytes) : FBytes(bytes), FBuffer(&FBytes)
    {
        FBuffer.open(QIODevice::ReadOnly);
    }
    explicit TMemoryArchive(const TTestArchive &archive) : TMemoryArchive(archive.bytes) {}
    TZipArchive &Open()
    {
        // The archive reads the buffer without owning it. If OpenArchive throws, Archive() still
        // gives access for checks after the failure.
        FArchive.OpenArchive(&FBuffer);
        return FArchive;
    }
    TZipArchive &Archive() { return FArchive; }

private:
    QByteArray FBytes;
    QBuffer FBuffer;
    TZipArchive FArchive;
};

// The message of the EZipError that action raises; empty when it raises none.
QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EZipError &error) {
        return error.Message();
    }
    return QString();
}

// Everything the stream gives, read in blocks; the sizes of the reads go to sizes.
QByteArray ReadAll(TStream &stream, qint64 block = 65536, QList<qint64> *sizes = nullptr)
{
    QByteArray all;
    // One block-sized buffer is reused for every read.
    QByteArray chunk(block, Qt::Uninitialized);
    for (;;) {
        const qint64 got = stream.Read(chunk.data(), block);
        if (sizes)
            sizes->append(got);
        // A read of 0 ends the loop. It is also recorded in sizes, so 2500 bytes read in blocks of
        // 1000 give 1000, 1000, 500, 0.
        if (got == 0)
            return all;
        all.append(chunk.constData(), got);
    }
}

QByteArray ReadEntry(TZipArchive &archive, const QString &name)
{
    // A null stream means no entry has that name; errors such as a bad method still throw out of
    // OpenFile.
    std::unique_ptr<TStream> stream = archive.OpenFile(name);
    return stream ? ReadAll(*stream) : QByteArray("<none>");
}

// Names and lookups are normalised the same way. Backslashes become slashes, a drive prefix such
// as "c:" and one leading slash are dropped, and only ASCII letters fold to lower case.
TEST(ZipArchiveTest, EntriesAreFoundByNormalisedCaseFoldedNames)
{
    const QByteArray readme = "read me\r\n";
    const QByteArray program = Pattern(70000);
    const QByteArray slash = "slash";
    const QByteArray colon = "colon";
    const QByteArray cafe = "cafe";
    TMemoryArchive memory(BuildArchive({
        {"Docs\\ReadMe.TXT", readme},
        {"c:/Tools/Vantorel", program, 8},
        {"/lead/slash.txt", slash},
        {":/odd", colon},
        {"Caf\xC3\xA9.txt", cafe, 8},
    }));
    TZipArchive &archive = memory.Open();
    EXPECT_EQ(archive.Mode(), ArchiveModeOpen);
    EXPECT_FALSE(archive.OwnsStream());
    ASSERT_EQ(archive.ZipEntries().Count(), 5);
    // ZipFileName gives the normalised name but keeps its case.
    const QStringList names = {u"Docs/ReadMe.TXT"_qs, u"Tools/Vantorel"_qs, u"lead/slash.txt"_qs, u":/odd"_qs,
                               u"Café.txt"_qs};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(archive.ZipEntries().GetEntry(i)->ZipFileName(), names[i]);

    struct Case
    {
        QString asked;
        QByteArray data; // "<none>": not found
    } cases[] = {
        {u"Docs\\ReadMe.TXT"_qs, readme},
        {u"docs/readme.txt"_qs, readme},
        {u"DOCS/README.TXT"_qs, readme},
        {u"/docs\\readme.txt"_qs, readme},
        {u"docs"_qs, "<none>"},
        {u"tools/vantorel"_qs, program},
        {u"TOOLS\\VANTOREL"_qs, program},
        {u"d:\\tools\\vantorel"_qs, program},
        {u"c:/Tools/Vantorel"_qs, program},
        {u"lead/slash.txt"_qs, slash},
        {u"/lead/slash.txt"_qs, slash},
        // Only one leading slash goes.
        {u"//lead/slash.txt"_qs, "<none>"},
        // ":/" at the very start is no drive prefix.
        {u":/odd"_qs, colon},
        {u"odd"_qs, "<none>"},
        // Only A-Z fold.
        {u"café.TXT"_qs, cafe},
        {u"CAFÉ.TXT"_qs, "<none>"},
    };
    // Any drive letter is dropped, so "d:\\tools\\vantorel" finds the entry stored as
    // "c:/Tools/Vantorel".
    for (const Case &c : cases) {
        EXPECT_EQ(ReadEntry(archive, c.asked), c.data) << c.asked.toStdString();
        // GetUncompressedSize gives 0 for a name that is not found.
        const qint64 size = c.data == "<none>" ? 0 : c.data.size();
        EXPECT_EQ(archive.ZipEntries().GetUncompressedSize(c.asked), size) << c.asked.toStdString();
    }
}

TEST(ZipArchiveTest, LaterEntryWinsASharedName)
{
    TMemoryArchive memory(BuildArchive({{"A.txt", "first"}, {"b", "b"}, {"a.TXT", "second"}}));
    TZipArchive &archive = memory.Open();
    // Entries sharing a name are all kept in the list; only lookup by name prefers the later one.
    EXPECT_EQ(archive.ZipEntries().Count(), 3);
    EXPECT_EQ(ReadEntry(archive, u"a.txt"_qs), "second");
    // The name lookup returns the entry at index 2, the later of the two.
    EXPECT_EQ(archive.ZipEntries().GetEntryByName(u"A.TXT"_qs), archive.ZipEntries().GetEntry(2));
}

TEST(ZipArchiveTest, EndRecordSearch)
{
    const TTestEntry entry{"x", "data"};
    QByteArray emptyArchive;
    // An end record with every field 0: no entries, no directory, no comment, 22 bytes in all.
    Put32(emptyArchive, 0x06054b50);
    emptyArchive += QByteArray(18, '\0');
    ASSERT_EQ(emptyArchive.size(), 22);
    // A record inside the comment, with no entries, found as the last one.
    QByteArray recordInComment = emptyArchive;
    recordInComment.prepend("note ");
    // The signature within the last 21 bytes holds no whole record.
    const QByteArray signatureAtEnd = QByteArray("trailing PK\x05\x06", 13);

    struct Case
    {
        const char *name;
        QByteArray bytes;
        int entries; // -1: refused
        qint64 recordOffset;
    } cases[] = {
        {"22 bytes, no comment", emptyArchive, -1, 0},
        {"22 bytes and a one-byte comment", emptyArchive + "!", 0, 0},
        {"record in the comment", BuildArchive({entry}, recordInComment).bytes, 0,
         BuildArchive({entry}).bytes.size() + 5},
        {"signature at the end of the comment", BuildArchive({entry}, signatureAtEnd).bytes, 1,
         BuildArchive({entry}).endOffset},
        {"longest comment", BuildArchive({entry}, QByteArray(65535, 'c')).bytes, 1,
         BuildArchive({entry}).endOffset},
        {"record beyond the longest comment", BuildArchive({entry}).bytes + QByteArray(65536, 'c'), -1, 0},
        {"nothing", QByteArray(), -1, 0},
        {"no record", QByteArray(5000, 'P'), -1, 0},
        {"a signature alone", QByteArray("PK\x05\x06", 4), -1, 0},
    };
    // A refused case must give the one open error and leave the archive's mode at ArchiveModeNone.
    // An accepted case must report the entry count and the end record's offset.
    for (const Case &c : cases) {
        TMemoryArchive memory(c.bytes);
        const QString error = ErrorOf([&] { memory.Open(); });
        if (c.entries < 0) {
            EXPECT_EQ(error, u"Can't open zip archive"_qs) << c.name;
            EXPECT_EQ(memory.Archive().Mode(), ArchiveModeNone) << c.name;
            continue;
        }
        EXPECT_EQ(error, QString()) << c.name;
        EXPECT_EQ(memory.Archive().ZipEntries().Count(), c.entries) << c.name;
        // In "record in the comment", the record found is the one ending the file, five bytes into
        // the comment after "note ", and it declares no entries.
        EXPECT_EQ(memory.Archive().CentralDirectory().EndOfCentralDirectoryRecord().Offset(), c.recordOffset)
            << c.name;
    }
}

// The search reads 256-byte blocks from the end that overlap by 3 bytes: a record
// anywhere in the comment window is found, also when its signature straddles two
// blocks.
TEST(ZipArchiveTest, EndRecordIsFoundAcrossBlockBoundaries)
{
    const TTestEntry entry{"x", "data"};
    // Comment lengths from 0 to 1099 move the record across more than four blocks, one byte at a
    // time. So at every boundary each byte of its signature falls on either side.
    for (int length = 0; length < 1100; ++length) {
        const TTestArchive built = BuildArchive({entry}, QByteArray(length, 'c'));
        TMemoryArchive memory(built.bytes);
        ASSERT_EQ(ErrorOf([&] { memory.Open(); }), QString()) << "comment of " << length;
        ASSERT_EQ(memory.Archive().CentralDirectory().EndOfCentralDirectoryRecord().Offset(),
                  built.endOffset);
        ASSERT_EQ(ReadEntry(memory.Archive(), u"x"_qs), "data");
    }
}

TEST(ZipArchiveTest, StoredEntryReadsInBlocks)
{
    const QByteArray data = Pattern(2500);
    TMemoryArchive memory(BuildArchive({{"first", "1"}, {"data.bin", data}}));
    TZipArchive &archive = memory.Open();
    std::unique_ptr<TStream> stream = archive.OpenFile(u"data.bin"_qs);
    ASSERT_TRUE(stream);
    QList<qint64> sizes;
    EXPECT_EQ(ReadAll(*stream, 1000, &sizes), data);
    EXPECT_EQ(sizes, (QList<qint64>{1000, 1000, 500, 0}));
    // After the end, a further read still gives 0; sizes only serves as scratch memory.
    EXPECT_EQ(stream->Read(sizes.data(), 1), 0);
}

TEST(ZipArchiveTest, DeflatedEntryReadsInBlocks)
{
    const QByteArray data = Pattern(300000);
    TMemoryArchive memory(BuildArchive({{"data.bin", data, 8}}));
    TZipArchive &archive = memory.Open();
    std::unique_ptr<TStream> stream = archive.OpenFile(u"data.bin"_qs);
    ASSERT_TRUE(stream);
    QList<qint64> sizes;
    EXPECT_EQ(ReadAll(*stream, 1000, &sizes), data);
    // 300000 bytes give 300 full reads of 1000 and one final 0, so the inflater fills each block
    // rather than returning short reads.
    EXPECT_EQ(sizes.size(), 301);
    EXPECT_EQ(sizes.value(299), 1000);
}

// The data length comes from the local header, which a data descriptor leaves at 0.
TEST(ZipArchiveTest, DataDescriptorEntryYieldsNoData)
{
    // In both methods the local header's size of 0 gives no data. The central size is still 13
    // bytes ("written later"), and the next entry reads normally.
    for (quint16 method : {0, 8}) {
        TMemoryArchive memory(
            BuildArchive({{"late.txt", "written later", method, false, true}, {"next", "n"}}));
        TZipArchive &archive = memory.Open();
        EXPECT_EQ(ReadEntry(archive, u"late.txt"_qs), QByteArray()) << method;
        EXPECT_EQ(archive.ZipEntries().GetUncompressedSize(u"late.txt"_qs), 13) << method;
        EXPECT_EQ(ReadEntry(archive, u"next"_qs), "n") << method;
    }
}

TEST(ZipArchiveTest, SubStreamSeekLimits)
{
    const QByteArray data = "0123456789";
    TMemoryArchive memory(BuildArchive({{"digits", data}}));
    std::unique_ptr<TStream> stream = memory.Open().OpenFile(u"digits"_qs);
    ASSERT_TRUE(stream);
    TStream &s = *stream;
    EXPECT_EQ(s.Size(), 10);

    // The cases run in order, each starting where the one before left the position. For example,
    // from 10, −1 from current gives 9, then +2 would be 11 > Size. Positions from 0 to Size
    // inclusive are allowed.
    struct Case
    {
        qint64 offset;
        TSeekOrigin origin;
        QString error;
        qint64 position; // after the seek; the position stays on an error
    } cases[] = {
        {10, soBeginning, QString(), 10},
        {11, soBeginning, u"invalid position"_qs, 10},
        {-1, soCurrent, QString(), 9},
        {2, soCurrent, u"invalid position"_qs, 9},
        {-10, soCurrent, u"negative position"_qs, 9},
        {0, soEnd, QString(), 10},
        {-4, soEnd, QString(), 6},
        {1, soEnd, u"invalid position"_qs, 6},
        {-11, soEnd, u"negative position"_qs, 6},
        {0, soBeginning, QString(), 0},
        {-1, soBeginning, u"negative position"_qs, 0},
        {3, soBeginning, QString(), 3},
    };
    for (const Case &c : cases) {
        qint64 result = -1;
        EXPECT_EQ(ErrorOf([&] { result = s.Seek(c.offset, c.origin); }), c.error)
            << c.offset << " " << int(c.origin);
        if (c.error.isEmpty()) {
            EXPECT_EQ(result, c.position);
        }
        EXPECT_EQ(s.Position(), c.position) << c.offset << " " << int(c.origin);
    }
    // From position 3, blocks of 4 give "3456", then "789".
    EXPECT_EQ(ReadAll(s, 4), "3456789");
    // Entry streams are read-only; a write raises an error.
    EXPECT_EQ(ErrorOf([&] { s.Write("x", 1); }), u"Unsupported feature"_qs);
}

TEST(ZipArchiveTest, DeflatedStreamSeeksBothWays)
{
    const QByteArray data = Pattern(100000);
    TMemoryArchive memory(BuildArchive({{"d", data, 8}}));
    std::unique_ptr<TStream> stream = memory.Open().OpenFile(u"d"_qs);
    ASSERT_TRUE(stream);
    char bytes[5];
    EXPECT_EQ(stream->Seek(90000, soBeginning), 90000);
    ASSERT_EQ(stream->Read(bytes, 5), 5);
    EXPECT_EQ(QByteArray(bytes, 5), data.mid(90000, 5));
    // Seeking back from 90005 by 50000 gives 40005, and the bytes read there match the data.
    EXPECT_EQ(stream->Seek(-50000, soCurrent), 40005);
    ASSERT_EQ(stream->Read(bytes, 5), 5);
    EXPECT_EQ(QByteArray(bytes, 5), data.mid(40005, 5));
    EXPECT_EQ(ErrorOf([&] { stream->Seek(1, soEnd); }), u"invalid position"_qs);
    EXPECT_EQ(ErrorOf([&] { stream->Write("x", 1); }), u"Unsupported feature"_qs);
}

// Each read positions the shared archive stream, so two entries can be read by turns.
TEST(ZipArchiveTest, EntryStreamsReadAlternately)
{
    const QByteArray stored = Pattern(5000);
    // The deflated entry holds the last 180000 bytes of the pattern, so its bytes differ from the
    // stored entry's.
    const QByteArray deflated = Pattern(200000).right(180000);
    TMemoryArchive memory(BuildArchive({{"s", stored}, {"d", deflated, 8}}));
    TZipArchive &archive = memory.Open();
    std::unique_ptr<TStream> first = archive.OpenFile(u"s"_qs);
    std::unique_ptr<TStream> second = archive.OpenFile(u"d"_qs);
    ASSERT_TRUE(first && second);
    QByteArray a;
    QByteArray b;
    char chunk[700];
    // Reads of 700 bytes alternate between the two entries until both give 0.
    for (bool more = true; more;) {
        const qint64 gotA = first->Read(chunk, sizeof chunk);
        a.append(chunk, gotA);
        const qint64 gotB = second->Read(chunk, sizeof chunk);
        b.append(chunk, gotB);
        more = gotA > 0 || gotB > 0;
    }
    EXPECT_EQ(a, stored);
    EXPECT_EQ(b, deflated);
}

TEST(ZipArchiveTest, EntriesThatCannotBeRead)
{
    // Method 1 and method 9 are written as is over stored bytes; the folder entry has no data.
    TTestArchive built = BuildArchive({
        {"folder/", {}, 0, true},
        {"shrunk", "xx", 1},
        {"deflate64", "xx", 9},
        {"high byte", "stored", 0},
        {"high deflated", "deflated", 8},
    });
    // Only the method's low byte counts.
    Patch16(built.bytes, built.centralOffsets[3] + kCentralMethod, 0x0100);
    // Only the central headers are patched; the local headers still say 0 and 8.
    Patch16(built.bytes, built.centralOffsets[4] + kCentralMethod, 0x0108);
    TMemoryArchive memory(built.bytes);
    TZipArchive &archive = memory.Open();
    EXPECT_TRUE(archive.ZipEntries().GetEntry(0)->IsFolder());
    EXPECT_EQ(archive.ZipEntries().GetEntry(1)->CompressionMethod(), cmShrunk);
    EXPECT_EQ(archive.ZipEntries().GetEntry(4)->CompressionMethod(), cmDeflated);
    // A folder and an unsupported method each throw, while a missing name gives null.
    EXPECT_EQ(ErrorOf([&] { archive.OpenFile(u"folder/"_qs); }), u"Can't get the stream for folder"_qs);
    EXPECT_EQ(ErrorOf([&] { archive.OpenFile(u"shrunk"_qs); }), u"Unsupported compression method"_qs);
    EXPECT_EQ(ErrorOf([&] { archive.OpenFile(u"deflate64"_qs); }), u"Unsupported compression method"_qs);
    EXPECT_EQ(ReadEntry(archive, u"high byte"_qs), "stored");
    EXPECT_EQ(ReadEntry(archive, u"high deflated"_qs), "deflated");
    EXPECT_FALSE(archive.OpenFile(u"missing"_qs));
    EXPECT_EQ(archive.ZipEntries().GetUncompressedSize(u"missing"_qs), 0);
    EXPECT_EQ(archive.ZipEntries().GetEntryByName(u"missing"_qs), nullptr);
}

// Damaged or hostile directories: a clear refusal, never a read outside the archive.
TEST(ZipArchiveTest, DamagedDirectoriesAreRefused)
{
    // Each case damages a fresh copy of this two-entry archive in one place.
    const TTestArchive good = BuildArchive({{"one", "1"}, {"two", "22", 8}});
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"directory past the end",
         [&](QByteArray &b) { Patch32(b, good.endOffset + kEndCentralOffset, 0xFFFFFFF0); }},
        {"directory inside the end record",
         [&](QByteArray &b) {
             // The directory would start at the end record itself.
             Patch32(b, good.endOffset + kEndCentralOffset, static_cast<quint32>(good.endOffset));
         }},
        {"more entries than headers",
         [&](QByteArray &b) { Patch16(b, good.endOffset + kEndTotalEntries, 65535); }},
        {"central signature", [&](QByteArray &b) { b[good.centralOffsets[1]] = 'Q'; }},
        {"local signature", [&](QByteArray &b) { b[good.localOffsets[1] + 3] = 0; }},
        {"local header past the end",
         [&](QByteArray &b) { Patch32(b, good.centralOffsets[0] + kCentralLocalOffset, 0xFFFFFFFF); }},
        {"local header cut by the end",
         [&](QByteArray &b) {
             // The local header would begin 20 bytes before the end, too few for its fixed 30
             // bytes.
             Patch32(b, good.centralOffsets[0] + kCentralLocalOffset, static_cast<quint32>(b.size() - 20));
         }},
        {"central name past the end",
         [&](QByteArray &b) { Patch16(b, good.centralOffsets[1] + kCentralNameLength, 65535); }},
        {"central comment past the end",
         [&](QByteArray &b) { Patch16(b, good.centralOffsets[1] + kCentralCommentLength, 65535); }},
        {"local name and extra past the end",
         [&](QByteArray &b) {
             // Each length fits 16 bits, but together they claim 131070 bytes beyond the header.
             Patch16(b, good.localOffsets[1] + kLocalNameLength, 65535);
             Patch16(b, good.localOffsets[1] + kLocalExtraLength, 65535);
         }},
        {"cut inside the directory", [&](QByteArray &b) { b.remove(good.centralOffsets[1] + 10, 30); }},
    };
    for (const Case &c : cases) {
        QByteArray bytes = good.bytes;
        c.damage(bytes);
        TMemoryArchive memory(bytes);
        EXPECT_EQ(ErrorOf([&] { memory.Open(); }), u"Can't open zip archive"_qs) << c.name;
        // A refused archive keeps no entries from the part read before the damage was found.
        EXPECT_EQ(memory.Archive().ZipEntries().Count(), 0) << c.name;
        // After the failed open, a lookup gives null rather than throwing.
        EXPECT_FALSE(memory.Archive().OpenFile(u"one"_qs)) << c.name;
    }
    // The undamaged copy opens and reads, so in each case the damage alone caused the refusal.
    TMemoryArchive memory(good.bytes);
    EXPECT_EQ(ReadEntry(memory.Open(), u"two"_qs), "22");
}

// Sizes that claim more than the archive holds: reads stop at its end, and deflate
// data that ends early or is damaged raises the inflater's error.
TEST(ZipArchiveTest, EntryDataPastTheEnd)
{
    const QByteArray data = Pattern(4000);
    TTestArchive built = BuildArchive({{"stored", data}, {"deflated", data, 8}, {"garbage", Pattern(600)}});
    // Only the local header's compressed size is raised to 0xFFFFFFFF, for both the stored and the
    // deflated entry.
    Patch32(built.bytes, built.localOffsets[0] + kLocalCompressedSize, 0xFFFFFFFF);
    Patch32(built.bytes, built.localOffsets[1] + kLocalCompressedSize, 0xFFFFFFFF);
    // Only the central header says deflated, and reading raises the inflater's error, so the
    // method read comes from the central header.
    Patch16(built.bytes, built.centralOffsets[2] + kCentralMethod, 8);
    TMemoryArchive memory(built.bytes);
    TZipArchive &archive = memory.Open();
    std::unique_ptr<TStream> stored = archive.OpenFile(u"stored"_qs);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Size(), 0xFFFFFFFFll);
    // The data starts 36 bytes into the entry, after the 30-byte fixed header and the 6-byte name
    // "stored"; the read then runs to the archive's end.
    EXPECT_EQ(ReadAll(*stored), built.bytes.mid(built.localOffsets[0] + 36));
    // The deflate data ends with its last block, whatever follows it.
    EXPECT_EQ(ReadEntry(archive, u"deflated"_qs), data);
    // Bytes that are no deflate data: the first block claims to be stored with a
    // length that its complement contradicts.
    EXPECT_EQ(ErrorOf([&] { ReadEntry(archive, u"garbage"_qs); }), u"invalid stored block lengths"_qs);

    TTestArchive cut = BuildArchive({{"cut", data, 8}});
    // Reads the current compressed size back from the local header, so it can be halved.
    const quint32 size =
        qFromLittleEndian<quint32>(cut.bytes.constData() + cut.localOffsets[0] + kLocalCompressedSize);
    Patch32(cut.bytes, cut.localOffsets[0] + kLocalCompressedSize, size / 2);
    TMemoryArchive cutMemory(cut.bytes);
    EXPECT_EQ(ErrorOf([&] { ReadEntry(cutMemory.Open(), u"cut"_qs); }),
              u"unexpected end of deflated data"_qs);
}

TEST(ZipArchiveTest, DamagedDeflateDataRaisesTheInflaterError)
{
    TTestArchive built = BuildArchive({{"bad", "\x07 damaged"}});
    // The entry's bytes are stored as is; only the central method is changed to deflate.
    Patch16(built.bytes, built.centralOffsets[0] + kCentralMethod, 8);
    // 0x07 starts a final block of the reserved type 3.
    TMemoryArchive memory(built.bytes);
    EXPECT_EQ(ErrorOf([&] { ReadEntry(memory.Open(), u"bad"_qs); }), u"invalid block type"_qs);
}

// A tiny entry that inflates to far more than it declares: the reader stops at the
// central header's uncompressed size and never holds more than a block.
TEST(ZipArchiveTest, DeflateBombStopsAtTheDeclaredSize)
{
    // 16 MiB of zeros deflate to a small payload, and each round declares less than that in the
    // central header.
    const QByteArray zeros(16 * 1024 * 1024, '\0');
    for (quint32 declared : {0u, 1000u, 1024u * 1024u}) {
        TMemoryArchive memory(BuildArchive({{"bomb", zeros, 8, false, false, declared}}));
        TZipArchive &archive = memory.Open();
        std::unique_ptr<TStream> stream = archive.OpenFile(u"bomb"_qs);
        ASSERT_TRUE(stream);
        // Size reports the declared size, not the size of the data.
        EXPECT_EQ(stream->Size(), qint64(declared));
        const QByteArray got = ReadAll(*stream);
        EXPECT_EQ(got.size(), qsizetype(declared));
        EXPECT_EQ(got.count('\0'), qsizetype(declared));
        char c = 0;
        // Reading after the declared size gives 0.
        EXPECT_EQ(stream->Read(&c, 1), 0);
    }
    // A size larger than the data: the data's end is the end.
    TMemoryArchive memory(BuildArchive({{"bomb", zeros, 8, false, false, 0xFFFFFFFF}}));
    std::unique_ptr<TStream> stream = memory.Open().OpenFile(u"bomb"_qs);
    ASSERT_TRUE(stream);
    // All 16777216 bytes come back, and no more.
    EXPECT_EQ(ReadAll(*stream).size(), zeros.size());
}

TEST(ZipArchiveTest, MostEntriesAnArchiveCanHold)
{
    QList<TTestEntry> entries;
    // 65535 is the largest count the end record's 16-bit field can hold; entry i holds the last
    // digit of i.
    for (int i = 0; i < 65535; ++i)
        entries.append({"f/" + QByteArray::number(i), QByteArray::number(i % 10)});
    TMemoryArchive memory(BuildArchive(entries).bytes);
    TZipArchive &archive = memory.Open();
    EXPECT_EQ(archive.ZipEntries().Count(), 65535);
    EXPECT_EQ(ReadEntry(archive, u"F/0"_qs), "0");
    // 65534 ends in 4, and "f/65535" would be one entry too many.
    EXPECT_EQ(ReadEntry(archive, u"f/65534"_qs), "4");
    EXPECT_EQ(ReadEntry(archive, u"f/65535"_qs), "<none>");
    // The list keeps the archive's order.
    EXPECT_EQ(archive.ZipEntries().GetEntry(40000)->ZipFileName(), u"f/40000"_qs);
}

// Every central header points at one local header with the longest name: a copy of
// that name per entry would be 4 GB from a 3 MB archive.
TEST(ZipArchiveTest, SharedLocalHeaderCostsNoCopies)
{
    QList<TTestEntry> entries;
    entries.append({QByteArray(65535, 'n'), "data"});
    for (int i = 1; i < 65535; ++i)
        entries.append({QByteArray::number(i), {}});
    TTestArchive built = BuildArchive(entries);
    // Every entry after the first is pointed at the first local header, at offset 0.
    for (int i = 1; i < 65535; ++i)
        Patch32(built.bytes, built.centralOffsets[i] + kCentralLocalOffset, 0);
    TMemoryArchive memory(built.bytes);
    TZipArchive &archive = memory.Open();
    EXPECT_EQ(archive.ZipEntries().Count(), 65535);
    // The lookup goes by the central name "65534", while the data comes from the shared local
    // header.
    EXPECT_EQ(ReadEntry(archive, u"65534"_qs), "data");
    // The local header is shared, not copied: each entry sees the one with the 65535-byte name.
    EXPECT_EQ(archive.ZipEntries().GetEntry(65534)->LocalFile()->FileNameLength(), 65535);
}

TEST(ZipArchiveTest, OpensFilesByName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The name holds a space and a non-ASCII letter to check that the path reaches the file system
    // intact.
    const QString path = folder.filePath(u"update ü.zip"_qs);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BuildArchive({{"vantorel", Pattern(3000), 8}}).bytes);
    }
    TZipArchive archive;
    EXPECT_EQ(archive.Mode(), ArchiveModeNone);
    // Before anything is opened, lookups give null instead of throwing.
    EXPECT_FALSE(archive.OpenFile(u"vantorel"_qs));
    archive.OpenArchive(path);
    EXPECT_EQ(archive.Mode(), ArchiveModeOpen);
    // Opening by path makes the archive own its file stream, unlike opening a device.
    EXPECT_TRUE(archive.OwnsStream());
    EXPECT_EQ(ReadEntry(archive, u"vantorel"_qs), Pattern(3000));

    const QString missing = folder.filePath(u"missing.zip"_qs);
    TZipArchive other;
    EXPECT_EQ(ErrorOf([&] { other.OpenArchive(missing); }), u"Cannot open file "_qs + missing);
    // TWFileStream raises the same message on its own, with the path appended.
    EXPECT_EQ(ErrorOf([&] { TWFileStream stream(missing, QIODevice::ReadOnly); }),
              u"Cannot open file "_qs + missing);

    const QString notZip = folder.filePath(u"not.zip"_qs);
    {
        QFile file(notZip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
    }
    EXPECT_EQ(ErrorOf([&] { other.OpenArchive(notZip); }), u"Can't open zip archive"_qs);
    // A file that holds no end record leaves the archive unopened.
    EXPECT_EQ(other.Mode(), ArchiveModeNone);
}

TEST(ZipArchiveTest, DevicesThatCannotBeRead)
{
    QByteArray bytes = BuildArchive({{"a", "a"}}).bytes;
    QBuffer writeOnly(&bytes);
    writeOnly.open(QIODevice::WriteOnly);
    QBuffer closed(&bytes);
    TZipArchive archive;
    EXPECT_EQ(ErrorOf([&] { archive.OpenArchive(&writeOnly); }), u"Can't open zip archive"_qs);
    EXPECT_EQ(ErrorOf([&] { archive.OpenArchive(&closed); }), u"Can't open zip archive"_qs);
    // The cast selects the device overload rather than the path one.
    EXPECT_EQ(ErrorOf([&] { archive.OpenArchive(static_cast<QIODevice *>(nullptr)); }),
              u"Can't open zip archive"_qs);
}

// A stream past the end of a writable device reads nothing and never grows it.
TEST(ZipArchiveTest, DeviceStreamPastTheEnd)
{
    QByteArray bytes = BuildArchive({{"a", "a"}}).bytes;
    const QByteArray original = bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TDeviceStream stream(&buffer);
    // Seeking past the end is allowed and returns size + 10.
    EXPECT_EQ(stream.Seek(10, soEnd), original.size() + 10);
    char c = 0;
    EXPECT_EQ(stream.Read(&c, 1), 0);
    // The read past the end neither grew nor changed the writable buffer.
    EXPECT_EQ(bytes, original);
    // A negative position throws even on a plain device stream.
    EXPECT_EQ(ErrorOf([&] { stream.Seek(-1, soBeginning); }), u"negative position"_qs);
}

} // namespace
