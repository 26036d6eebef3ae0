#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

class QFile;

// The lines of a file's text, decoded one at a time as a reader asks for them,
// so that a large file costs neither a string per line nor, when it is streamed
// from its file, a copy of its bytes.
//
// Lines end at CR LF, LF or CR; a line break at the very end starts no line.
// The bytes are valid UTF-8, in a single-byte code page (Windows-1252, or the
// Windows-1250 or 1251 guessed for a text: decoding line by line gives the same
// text as decoding the whole), or UTF-8 where a line that is not valid UTF-8 is
// Windows-1252; any other text comes already split, as a list.
//
// at(i) returns a view that stays valid until line i + 2 (or any line before
// i - 1) is asked for: a reader may look one line ahead while it holds the
// current one. Lines are fastest asked for in order; going back restarts the
// walk from the first line. Not for use from two threads at once.
class EncodedLines
{
public:
    enum class Encoding
    {
        Utf8,
        Western,
        // Each line on its own: UTF-8 when it is valid UTF-8, Windows-1252 when not.
        // For a UTF-8 file into which a program of the Windows-1252 world wrote a
        // few lines (a memo pasted in, two exports joined).
        Utf8OrWestern,
        // The single-byte code page other than Windows-1252 that the text's first
        // bytes show (FileFacts::Guessed).
        Guessed
    };

    // Views last only while the next line is read (see above).
    static constexpr bool kStableViews = false;
    // Bytes read from a file at a time.
    static constexpr qsizetype kChunk = 1 << 20;

    // Bytes at the start of a text that tell whether it looks like text at all.
    static constexpr qsizetype kSniffLength = 64 << 10;

    // What one pass over a file's bytes finds.
    struct FileFacts
    {
        int Marked = 0;           // the encoding its byte-order mark declares (TextCodec), or 0
        qsizetype MarkLength = 0; // the mark's length
        bool ValidUtf8 = false;   // the bytes after the mark are valid UTF-8 (unknown for UTF-16)
        qsizetype Lines = 0;      // lines of the bytes after the mark (unknown for UTF-16)
        qint64 Size = 0;          // bytes in all
        // Of those lines (unknown, 0, for UTF-16): the lines holding a byte of 0x80
        // or more, how many of them are not valid UTF-8, and the 1-based number of
        // the first of these (0: none).
        qsizetype NonAsciiLines = 0;
        qsizetype InvalidUtf8Lines = 0;
        qsizetype FirstInvalidUtf8Line = 0;
        // The first kSniffLength bytes after the mark (characters for UTF-16) hold a
        // NUL, or more than a tenth of them are control characters other than TAB,
        // LF, FF and CR: an image, archive or spreadsheet picked by mistake.
        bool LooksBinary = false;
        // A file without a mark: the encoding its first kSniffLength bytes show
        // when it is not the UTF-8 or Windows-1252 read by default
        // (CodePageGuess): UTF-16 without a mark (kCodePageUtf16LE, kCodePageUtf16BE;
        // Lines and the counts of bytes are then unknown, as for marked UTF-16),
        // or, for a text that is not UTF-8, Windows-1250 or 1251. 0: none.
        int Guessed = 0;
    };

    EncodedLines();
    ~EncodedLines();
    // The bytes from offset on (offset skips a byte-order mark), which must be
    // valid UTF-8 for Encoding::Utf8.
    EncodedLines(QByteArray bytes, qsizetype offset, Encoding encoding);
    explicit EncodedLines(QStringList lines);
    // Lines decoded otherwise from a scanned text (from UTF-16, or all of it in one
    // encoding): LooksBinary() as the facts say, no Western line.
    EncodedLines(QStringList lines, const FileFacts &facts);

    EncodedLines(EncodedLines &&) noexcept;
    EncodedLines &operator=(EncodedLines &&) noexcept;
    EncodedLines(const EncodedLines &) = delete;
    EncodedLines &operator=(const EncodedLines &) = delete;

    // One pass over the file in pieces of chunk bytes; nothing when it cannot be read.
    static std::optional<FileFacts> ScanFile(const QString &fileName, qsizetype chunk = kChunk);
    // What ScanFile finds in a file of these bytes.
    static FileFacts ScanBytes(QByteArrayView bytes);
    // How the lines of a scanned file without a mark or with a UTF-8 mark are
    // decoded: Utf8 when all of it is valid UTF-8; Utf8OrWestern when it has a
    // UTF-8 mark, or when nearly all of its lines with non-ASCII bytes are valid
    // UTF-8 (see kNonAsciiLinesPerWesternLine); otherwise Guessed when the facts
    // name a single-byte code page, Western when not.
    static Encoding EncodingFor(const FileFacts &facts);
    // A file without a mark is read as Utf8OrWestern when it has at least this many
    // lines with non-ASCII bytes for each of them that is not valid UTF-8.
    static constexpr qsizetype kNonAsciiLinesPerWesternLine = 10;
    // The lines of a scanned file, read from it in pieces as they are asked for.
    // Should the file shrink before its lines are read, the missing lines are
    // empty and ReadFailed() tells; so it does when the file's size is another
    // once its last line was read.
    static std::optional<EncodedLines> StreamFile(const QString &fileName, const FileFacts &facts,
                                                  Encoding encoding, qsizetype chunk = kChunk);

    qsizetype size() const { return FCount; }
    bool isEmpty() const { return FCount == 0; }
    QStringView at(qsizetype i) const;
    // The file could not be read to its end, or changed since it was scanned.
    bool ReadFailed() const { return FReadFailed; }
    // Lines read as Windows-1252 in a text read as Utf8OrWestern, and the 1-based
    // number of the first of them (0: none).
    qsizetype WesternLines() const { return FWesternLines; }
    qsizetype FirstWesternLine() const { return FFirstWesternLine; }
    // The text does not look like text (FileFacts::LooksBinary); false when its
    // bytes are not known. It is read all the same.
    bool LooksBinary() const { return FLooksBinary; }
    // The encoding the text was read in when it was guessed (FileFacts::Guessed),
    // not taken from a mark nor the default UTF-8 or Windows-1252; 0 otherwise.
    int GuessedCodePage() const { return FGuessed; }

    // Every line as a string of its own (the raw view of a file).
    QStringList ToList() const;

private:
    struct Slot
    {
        qsizetype Index = -1;
        QString Text;
    };

    // The line starting at pos (a position in the file): where it ends and where
    // the next one starts. False when the bytes ran out.
    bool NextLine(qint64 pos, qint64 &end, qint64 &next) const;
    // Reads more of the file into the window, dropping what lies before keepFrom.
    bool Refill(qint64 keepFrom) const;
    void Decode(QByteArrayView line, qsizetype index, QString &out) const;
    void Restart() const;
    void TakeFacts(const FileFacts &facts);

    Encoding FEncoding = Encoding::Utf8;
    QStringList FList;
    bool FIsList = true;
    qsizetype FCount = 0;
    qint64 FStart = 0;
    qsizetype FWesternLines = 0;
    qsizetype FFirstWesternLine = 0;
    bool FLooksBinary = false;
    int FGuessed = 0;

    // The bytes: all of them, or a window of the file from FWindowStart on.
    mutable QByteArray FWindow;
    mutable qint64 FWindowStart = 0;
    std::unique_ptr<QFile> FFile;
    qint64 FFileSize = 0;
    qsizetype FChunk = kChunk;
    mutable bool FEnd = true;
    mutable bool FReadFailed = false;

    mutable Slot FSlots[2];
    // The walk: index and position of the next line not yet decoded; the next LF
    // at or after a position (-1: not known), and how far none was found.
    mutable qsizetype FNextIndex = 0;
    mutable qint64 FNextPos = 0;
    mutable qint64 FLineFeed = -1;
    mutable qint64 FNoLineFeedBefore = 0;
};
