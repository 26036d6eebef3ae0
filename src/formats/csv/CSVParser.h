#pragma once

#include "formats/csv/CsvLayout.h"
#include "model/ParsedTransaction.h"
#include "model/ReadNotes.h"
#include "platform/EncodedLines.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// How a CSV file is to be read.
struct TCsvOptions
{
    // The profile the user chose; null: everything is recognised ("[auto]").
    const TCsvProfile *Profile = nullptr;
    // "Parse as is": no preamble, trailer or continuation-line detection: the
    // first record is the header when it looks like one, every other non-blank
    // record is a transaction.
    bool ParseAsIs = false;
};

// Splits delimited text into records (RFC 4180): fields in quotes may hold the
// separator, doubled quotes and line breaks; rows may have any number of
// fields. A quote counts only at the start of a field (after spaces); text after
// a closing quote is kept as it is. Spaces around unquoted fields are kept.
class TCsvRecordReader
{
public:
    TCsvRecordReader(const EncodedLines &lines, QChar separator, QChar quote);

    // Reads the next record; false at the end of the lines. A blank line is a
    // record of one empty field.
    bool Next();
    // The fields of the record read last; valid until Next is called again.
    const std::vector<QStringView> &Fields() const { return FFields; }
    // 1-based line on which the record read last begins.
    qsizetype Line() const { return FLine; }
    // Line on which the next record begins (1-based), for progress.
    qsizetype NextLine() const { return FNext + 1; }

private:
    const EncodedLines &FLines;
    QChar FSeparator;
    QChar FQuote;
    qsizetype FNext = 0;
    qsizetype FLine = 0;
    std::vector<QStringView> FFields;
    // Unquoted text of fields that needed it (quotes, records over several lines).
    QString FBuffer;
    QString FJoined;
};

// Reader of bank CSV files (".csv", ".tsv", delimited ".txt").
class TCSVParser
{
public:
    TCSVParser() = delete;

    // The layout of the file: what the profile fixes, the rest recognised from
    // the first records. Never fails: a file that shows nothing gives a layout
    // of ignored columns.
    static TCsvLayout Recognise(const EncodedLines &lines, const TCsvOptions &options);

    // Reads the transactions of a CSV file, one account per account number and
    // currency the rows name (else one account for the file, with the output
    // settings' values). LoadCallback and ViewCallback as for the QIF reader;
    // aDateFormat is the order tried first when neither the profile nor the
    // file decides it; aCurrency the currency of an account with none. Notes
    // counts guessed dates and amounts. Used, when given, receives the layout.
    static qint32 ParseStrings(const EncodedLines &lines, const QString &filename,
                               const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                               const TCsvOptions &options, const QString &aDateFormat,
                               const QString &aCurrency, TReadNotes *Notes = nullptr,
                               TCsvLayout *Used = nullptr);

    // The first max records of the file as separate fields, each cut to its first
    // kMaxCsvColumns fields, for recognition and a preview.
    static std::vector<QStringList> Records(const EncodedLines &lines, QChar separator, QChar quote,
                                            qsizetype max);

    // Whether the start of a text (a file's first lines) looks like delimited
    // text: at least two lines with the same number (two or more) of fields of
    // one of the usual separators.
    static bool LooksDelimited(QStringView head);

    // The lines of a file decoded in the named encoding (a profile's "encoding"),
    // or nothing when the file cannot be read or the name is unknown.
    static std::optional<EncodedLines> ReadFileLinesAs(const QString &fileName, const QString &encoding);
};
