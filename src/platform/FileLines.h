#pragma once

#include "platform/EncodedLines.h"

#include <QString>

#include <optional>

// Reads a transaction file into text lines, the way the workbench loads files:
//  (a) the whole file with encoding detection: a byte-order mark selects UTF-8 or
//      UTF-16; without one, UTF-16 when the pattern of its zero bytes shows it,
//      else the ANSI code page is used: UTF-8 when the bytes are valid UTF-8;
//      when nearly all of the lines with non-ASCII bytes are, UTF-8 for those and
//      Windows-1252 for the few others; otherwise Windows-1252, or Windows-1250 or
//      1251 when the text's first bytes clearly are (EncodedLines::EncodingFor,
//      CodePageGuess);
//  (b) only when (a) fails (the bytes are not valid in the encoding their mark
//      declares): line by line in the ANSI code page, each line UTF-8 when it is
//      valid UTF-8 and Windows-1252 when not;
//  (c) when that gives no line: the whole file again in the ANSI code page.
// Lines end at CR LF, LF or CR; a line break at the very end starts no line.
// Nothing (std::nullopt) when the file cannot be read at all; an empty file gives
// no line. Files without a mark or with a UTF-8 mark are kept as bytes and decoded
// line by line as they are read. The lines tell how many of them were read as
// Windows-1252 in a UTF-8 file, and whether the file looks like text at all.
std::optional<EncodedLines> ReadFileLines(const QString &fileName);
