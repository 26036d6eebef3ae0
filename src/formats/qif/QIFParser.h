#pragma once

#include "model/ParsedTransaction.h"
#include "model/ReadNotes.h"
#include "platform/EncodedLines.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// One QIF line cut into its tag and value. «!Type:Bank» gives Tag "!", SubTag
// "Type", Value "Bank"; «MRent: May» gives Tag "M", SubTag "Rent", Value "May"
// and FullValue "Rent: May".
struct TagValue
{
    QString Tag;
    QString SubTag;
    QString Value;
    QString FullValue;
};

// Reader of QIF files (".qif", ".qmtf"): accounts, transactions with splits,
// category lists, memorized transactions and security lists. Forgiving: what it
// does not know it skips, and it never reports an error.
class TQIFParser
{
public:
    TQIFParser() = delete;

    // Reads the lines of a QIF file. Accounts take the file name part of filename
    // and the currency aCurrency; every finished transaction goes to ViewCallback,
    // memorized ones to ViewMemorizedCallback and categories to
    // ViewCategoryCallback (either may be empty: those are then not reported; a
    // category nobody receives is deleted). LoadCallback gets 0 at the start, 1
    // before each line with the count of finished transactions (false stops the
    // reading) and 2 at the end. aDateFormat is handed to every date conversion.
    // ResetCallback is never called. Returns the number of finished transactions.
    // Notes, when given, counts what had to be guessed.
    //
    // The list is not changed: a record end glued to data («^D01/02/2020») is
    // read as two lines in the same pass.
    static qint32 ParseStrings(const QStringList &list, const QString &filename,
                               const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                               const TImportCategoryItemCallback &ViewCategoryCallback,
                               const TImportMemorizedItemCallback &ViewMemorizedCallback,
                               const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                               const QString &aCurrency, TReadNotes *Notes = nullptr);
    // The same over the lines of a file as it was read.
    static qint32 ParseStrings(const EncodedLines &lines, const QString &filename,
                               const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                               const TImportCategoryItemCallback &ViewCategoryCallback,
                               const TImportMemorizedItemCallback &ViewMemorizedCallback,
                               const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                               const QString &aCurrency, TReadNotes *Notes = nullptr);

    // Reads the file as the workbench does (ReadFileLines: a byte-order mark, else
    // UTF-8 when nearly all of it is, with its other lines in the ANSI code page)
    // and parses it; any failure, also one raised by a callback, gives 0.
    static qint32 ParseFile(const QString &filename, const TLoadCallback &LoadCallback,
                            const TImportItemCallback &ViewCallback,
                            const TImportCategoryItemCallback &ViewCategoryCallback,
                            const TImportMemorizedItemCallback &ViewMemorizedCallback,
                            const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                            const QString &aCurrency);

    // The line splitter the reader uses.
    static TagValue SplitTagValue(QStringView line);
};
