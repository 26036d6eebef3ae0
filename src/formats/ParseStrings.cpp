#include "formats/ParseStrings.h"

#include "formats/ofx/OFXParser.h"
#include "formats/qif/QIFParser.h"
#include "platform/TextHelpers.h"

namespace {

// Upper-cased extension without its dot; empty when the name has none.
QString Extension(const QString &filename)
{
    const qsizetype dot = filename.lastIndexOf(u'.');
    if (dot < FileNameStart(filename))
        return QString();
    return filename.sliced(dot + 1).toUpper();
}

} // namespace

namespace {

template <class Lines>
int ParseByExtension(const Lines &list, const QString &filename, const TLoadCallback &LoadCallback,
                     const TImportItemCallback &ViewCallback,
                     const TImportCategoryItemCallback &ViewCategoryCallback,
                     const TImportMemorizedItemCallback &ViewMemorizedCallback,
                     const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                     const QString &aCurrency)
{
    const QString extension = Extension(filename);
    if (QStringLiteral("OFX,QFX,OFC,QBO,ASO,").contains(extension + u','))
        return TOFXParser::ParseStrings(list, filename, LoadCallback, ViewCallback);
    if (extension == u"QIF" || extension == u"QMTF")
        return TQIFParser::ParseStrings(list, filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                                        ViewMemorizedCallback, ResetCallback, aDateFormat, aCurrency);
    return 0;
}

} // namespace

int ParseStringsByExtension(const QStringList &list, const QString &filename,
                            const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                            const TImportCategoryItemCallback &ViewCategoryCallback,
                            const TImportMemorizedItemCallback &ViewMemorizedCallback,
                            const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                            const QString &aCurrency)
{
    return ParseByExtension(list, filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                            ViewMemorizedCallback, ResetCallback, aDateFormat, aCurrency);
}

int ParseStringsByExtension(const EncodedLines &lines, const QString &filename,
                            const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                            const TImportCategoryItemCallback &ViewCategoryCallback,
                            const TImportMemorizedItemCallback &ViewMemorizedCallback,
                            const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                            const QString &aCurrency)
{
    return ParseByExtension(lines, filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                            ViewMemorizedCallback, ResetCallback, aDateFormat, aCurrency);
}
