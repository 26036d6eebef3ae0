#pragma once

#include "model/ParsedTransaction.h"
#include "formats/csv/CSVParser.h"
#include "model/ReadNotes.h"
#include "platform/EncodedLines.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The families of transaction files the readers take.
enum class TInputFormat
{
    Unknown,
    QIF,
    OFX,
    CSV,
};

// The format a file's extension names, as ParseStringsByExtension picks the
// reader; Unknown for any other extension.
TInputFormat InputFormatOfName(const QString &filename);
// The format the first bytes of a file show: a line that begins with an OFX
// header ("OFXHEADER:", "<?OFX") or an <OFX> or <OFC> element makes it OFX; a
// first line "!Type", "!Account" or "!Option" makes it QIF; lines of delimited
// fields make it CSV. A byte-order mark (UTF-8 or UTF-16) may come first.
TInputFormat InputFormatOfContent(QByteArrayView head);
// The format of a file: the one its name gives when the extension is one of the
// family's (".qif", ".qmtf", ".ofx", ".qfx", ".ofc", ".qbo", ".aso"), else the one
// its first bytes show (banks also name OFX files ".xml", ".sgml" or ".txt").
// ".csv" and ".tsv" are CSV; other names are CSV only when their content shows
// neither OFX nor QIF but delimited fields.
TInputFormat InputFormatOfFile(const QString &fileName);

// Hands the lines of a transaction file to the reader its extension names: the
// OFX reader for OFX, QFX, OFC, QBO, ASO (and, as the test is on a substring of
// that list, for no extension or a tail such as FX or C), the QIF reader for QIF
// and QMTF. Returns the reader's result, or 0 when no reader takes the file.
int ParseStringsByExtension(const QStringList &list, const QString &filename,
                            const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                            const TImportCategoryItemCallback &ViewCategoryCallback,
                            const TImportMemorizedItemCallback &ViewMemorizedCallback,
                            const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                            const QString &aCurrency);
int ParseStringsByExtension(const EncodedLines &lines, const QString &filename,
                            const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                            const TImportCategoryItemCallback &ViewCategoryCallback,
                            const TImportMemorizedItemCallback &ViewMemorizedCallback,
                            const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                            const QString &aCurrency);

// Hands the lines to the reader of format; for Unknown, to the reader
// ParseStringsByExtension picks by the name (or none: 0). Notes, when given,
// counts what the reader had to guess. Csv tells how CSV files are read (null:
// recognised, no profile); CsvUsed receives the layout a CSV file was read with.
int ParseStringsAs(TInputFormat format, const EncodedLines &lines, const QString &filename,
                   const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                   const TImportCategoryItemCallback &ViewCategoryCallback,
                   const TImportMemorizedItemCallback &ViewMemorizedCallback,
                   const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                   const QString &aCurrency, TReadNotes *Notes = nullptr, const TCsvOptions *Csv = nullptr,
                   TCsvLayout *CsvUsed = nullptr);
