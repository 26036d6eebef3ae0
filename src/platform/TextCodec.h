#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Text encodings of the files we read and write.
//
// Reading: a byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE) decides the encoding.
// Without one the bytes are read in the "ANSI" code page, which here means: text
// that is valid UTF-8 is UTF-8, anything else is Windows-1252 (the code page of
// the files the Windows programs of our users write). Files go through
// ReadFileLines, which decides this line by line in a UTF-8 file with a few
// Windows-1252 lines.
//
// Writing: Windows code pages 1252, 1255 and 932, where a character the code page
// lacks becomes "?" (as Windows does, and never the SUB control character), and
// UTF-8 with or without a byte-order mark.
namespace TextCodec {

inline constexpr int kCodePageWestern = 1252; // Windows-1252, the ANSI code page
inline constexpr int kCodePageHebrew = 1255;  // Windows-1255
inline constexpr int kCodePageJapanese = 932; // Shift-JIS as Windows has it
// Read only: the code pages that text without a mark may be guessed to be in.
inline constexpr int kCodePageCentralEuropean = 1250; // Windows-1250
inline constexpr int kCodePageCyrillic = 1251;        // Windows-1251
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageUtf16LE = 1200;
inline constexpr int kCodePageUtf16BE = 1201;

// The encoding that a byte-order mark at the start of bytes declares (kCodePageUtf8,
// kCodePageUtf16LE, kCodePageUtf16BE) and the mark's length; 0 and 0 when there is none.
int DetectByteOrderMark(QByteArrayView bytes, qsizetype *markLength = nullptr);

bool IsValidUtf8(QByteArrayView bytes);

// Bytes without a byte-order mark in the ANSI code page: UTF-8 when they are
// valid UTF-8, Windows-1252 otherwise. Never fails. A leading UTF-8 mark is
// not content and is dropped.
QString DecodeAnsi(QByteArrayView bytes);

// Reading with automatic encoding detection: a byte-order mark selects UTF-8 or
// UTF-16 and the rest must be valid in that encoding (nothing is returned when it
// is not: an odd number of UTF-16 bytes, an unpaired surrogate, a malformed UTF-8
// sequence); without a mark the bytes are read as DecodeAnsi reads them.
// codePage receives the encoding used.
std::optional<QString> DecodeWithByteOrderMark(QByteArrayView bytes, int *codePage = nullptr);

// DecodeWithByteOrderMark, falling back to DecodeAnsi of all the bytes. Never fails.
QString Decode(QByteArrayView bytes);

// Bytes in a known code page (one of the kCodePage values); malformed input becomes U+FFFD
// (or the code page's own replacement), never an error.
QString DecodeCodePage(QByteArrayView bytes, int codePage);

// The name a user knows a code page by ("Windows-1250", "UTF-16LE").
QString CodePageName(int codePage);

// Text split into lines at CR LF, LF and CR. A line break at the very end does not
// start another line, so "a\r\n" is one line and "" is none; "a\n\rb" is three.
QStringList SplitLines(QStringView text);

// Text in one of the kCodePage code pages; characters the code page lacks become "?".
// With byteOrderMark, the UTF encodings start with their mark.
QByteArray Encode(QStringView text, int codePage, bool byteOrderMark = false);

// The names of the output encodings the user picks: "Japanese" is code page 932,
// "Hebrew" 1255, "Unicode" (and "UTF8") UTF-8 with a byte-order mark, anything
// else ("Western", "Polish", ...) the ANSI code page 1252. Names compare exactly.
int CodePageForEncodingName(QStringView encodingName);
bool ByteOrderMarkForEncodingName(QStringView encodingName);
QByteArray EncodeForEncodingName(QStringView text, QStringView encodingName);

// Lines each followed by CR LF, in the encoding of encodingName: the bytes of an
// output file.
QByteArray EncodeLines(const QStringList &lines, QStringView encodingName);

} // namespace TextCodec
