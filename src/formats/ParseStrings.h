#pragma once

#include "model/ParsedTransaction.h"
#include "platform/EncodedLines.h"

#include <QString>
#include <QStringList>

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
