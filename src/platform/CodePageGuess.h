#pragma once

#include <QByteArrayView>

// Guesses of the encoding of text without a byte-order mark, from its first bytes
// (a sample: the guesses look at no more than they are given).
namespace CodePageGuess {

// UTF-16 without a mark shows itself in its zero bytes: the high byte of every
// ASCII character is 0, at even offsets in big-endian text and at odd ones in
// little-endian text, while the other byte of a character is 0 almost never. The
// share of characters with a 0 high byte asked for leaves room for text that is
// half in another script; text in one byte per character holds no NUL at all.
inline constexpr int kUtf16ZeroHighPercent = 40;
// At most this share of characters may have a 0 low byte (U+0100, U+0400, ...).
inline constexpr int kUtf16ZeroLowPercent = 2;
// Fewer characters than this prove nothing.
inline constexpr int kUtf16MinCharacters = 4;

// kCodePageUtf16LE or kCodePageUtf16BE (TextCodec) when the sample is UTF-16
// without a mark; 0 when it is not.
int Utf16WithoutMark(QByteArrayView sample);

// The least confidence (0 to 100) of ICU's charset detector that counts as its
// word for a code page: below it the detector guesses even on Western text.
inline constexpr int kDetectorConfidence = 50;

// The single-byte code page of a sample that is not UTF-8: Windows-1252 unless the
// text is clearly in Windows-1251 (Cyrillic) or Windows-1250 (Central European);
// see CodePageGuess.cpp for what counts as clear.
int SingleByte(QByteArrayView sample);

} // namespace CodePageGuess
