#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// The language files (".lng"): UTF-8 text, one section per window, numbered
// entries ("10003 = Browse"). The format is the program's own and users edit
// it by hand, so its rules are kept exactly, odd ones included:
//  - a line that holds "[" anywhere is a section header, named by the text after
//    the first "[" up to the next "]" or the line's end, not trimmed;
//  - other lines belong to the last header; lines before the first header to
//    the section "---default---";
//  - empty lines are skipped, and a header followed by no line makes no section;
//  - an entry is key "=" value, split at the first "="; both are trimmed of
//    blanks and control characters; the key is a decimal number whose low 16 bits
//    count (anything else is key 0); the value is taken literally.

// A language file is read up to this many bytes. The files we ship are 8 to 16 KB;
// a file far larger than that is not a language file, and reading it whole would
// let a huge or endless file hold the window (and it is read again for every
// window on every language change).
inline constexpr qsizetype kMaxLanguageFileBytes = 1024 * 1024;

// A value is at most this many UTF-16 units. The longest text we ship is about
// 400; a longer value is no text a window can show, and a file of placeholders
// ("%1%1%1...") would otherwise make a message of hundreds of megabytes once
// filled in. A longer value is refused rather than cut: a cut text may end in
// half a placeholder or half a character, while a refused one leaves the
// window its built-in text.
inline constexpr qsizetype kMaxLanguageValueLength = 4096;

inline constexpr QStringView kDefaultSectionName = u"---default---";

struct TLanguageSection
{
    QString Name;
    QStringList Lines;
};

// The sections in the order their first line appears.
using TLanguageFileContent = std::vector<TLanguageSection>;

struct TLanguageEntry
{
    int Key = 0; // 0 to 65535
    QString Value;
};

// The lines of a language file's bytes: UTF-8 (malformed sequences become U+FFFD)
// after an optional UTF-8 byte-order mark; a UTF-16 byte-order mark, as Windows
// editors write when saving as "Unicode", selects UTF-16. Lines end at CR LF, LF
// or CR.
QStringList LanguageFileLines(QByteArrayView bytes);

// The lines of a language file on disk or in the resources (":/lng/..."); at most
// kMaxLanguageFileBytes are read, and a line cut by that bound is dropped. Nothing
// when the path is not a regular file (a folder, a FIFO or a device never blocks
// us) or cannot be read.
std::optional<QStringList> ReadLanguageFile(const QString &fileName);

TLanguageFileContent ParseLanguageFile(const QStringList &lines);

// The first section of that name, compared without regard to case; nullptr when
// there is none.
const TLanguageSection *FindLanguageSection(const TLanguageFileContent &content, QStringView name);

// A line whose value is longer than kMaxLanguageValueLength is no entry: it
// arrives as key 0 with an empty value, which every window ignores.
TLanguageEntry ParseLanguageEntry(QStringView line);
