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
// The bytes are either valid UTF-8 or Windows-1252 (a single-byte code page, so
// decoding line by line gives the same text as decoding the whole); any other
// text comes already split, as a list.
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
        Western
    };

    // Views last only while the next line is read (see above).
    static constexpr bool kStableViews = false;
    // Bytes read from a file at a time.
    static constexpr qsizetype kChunk = 1 << 20;

    // What one pass over a file's bytes finds.
    struct FileFacts
    {
        int Marked = 0;             // the encoding its byte-order mark declares (TextCodec), or 0
        qsizetype MarkLength = 0;   // the mark's length
        bool ValidUtf8 = false;     // the bytes after the mark are valid UTF-8 (unknown for UTF-16)
        qsizetype Lines = 0;        // lines of the bytes after the mark (unknown for UTF-16)
        qint64 Size = 0;            // bytes in all
    };

    EncodedLines();
    ~EncodedLines();
    // The bytes from offset on (offset skips a byte-order mark), which must be
    // valid UTF-8 for Encoding::Utf8.
    EncodedLines(QByteArray bytes, qsizetype offset, Encoding encoding);
    explicit EncodedLines(QStringList lines);

    EncodedLines(EncodedLines &&) noexcept;
    EncodedLines &operator=(EncodedLines &&) noexcept;
    EncodedLines(const EncodedLines &) = delete;
    EncodedLines &operator=(const EncodedLines &) = delete;

    // One pass over the file in pieces of chunk bytes; nothing when it cannot be read.
    static std::optional<FileFacts> ScanFile(const QString &fileName, qsizetype chunk = kChunk);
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

    Encoding FEncoding = Encoding::Utf8;
    QStringList FList;
    bool FIsList = true;
    qsizetype FCount = 0;
    qint64 FStart = 0;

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
