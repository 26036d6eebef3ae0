/*
 * Picks the reader for a transaction file and hands it the file's lines. The format comes from the
 * name's extension; InputFormatOfFile looks at the first bytes only when the name names no family,
 * and checks for OFX markers on any line, then a QIF header at the text's start, then delimited
 * fields. Every parsing entry point ends in ParseAs, which dispatches on the format and returns 0
 * when no reader is chosen.
 */
#include "formats/ParseStrings.h"

#include "formats/ofx/OFXParser.h"
#include "formats/qif/QIFParser.h"
#include "platform/TextHelpers.h"

#include <QFile>

#include <type_traits>

namespace {

// Upper-cased extension without its dot; empty when the name has none.
QString Extension(const QString &filename)
{
    // Only a dot at or after FileNameStart's position counts, so a dot before that gives no
    // extension. For example, "statement.ofx" gives "OFX", and "name." gives an empty extension
    // because nothing follows the dot.
    const qsizetype dot = filename.lastIndexOf(u'.');
    if (dot < FileNameStart(filename))
        return QString();
    return filename.sliced(dot + 1).toUpper();
}

// How much of a file's start is looked at to recognise it: OFX headers are a
// few hundred bytes, but some banks put a long comment or blank lines first.
constexpr qint64 kHeadBytes = 8192;

// The head as text: UTF-16 by its mark, anything else byte by byte (every
// marker looked for is ASCII).
QString HeadText(QByteArrayView head)
{
    // Bytes are read as unsigned so that 0xFF and 0xFE compare as written, since plain char may be
    // signed.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(head[i]); };
    // FF FE marks little-endian text and FE FF big-endian. After the mark, each pair of bytes
    // becomes one UTF-16 unit, so FF FE 3C 00 gives "<". An odd last byte is dropped.
    if (head.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        QString text;
        for (qsizetype i = 2; i + 1 < head.size(); i += 2)
            text +=
                QChar(little ? char16_t(byte(i) | byte(i + 1) << 8) : char16_t(byte(i) << 8 | byte(i + 1)));
        return text;
    }
    // The UTF-8 mark is cut off so that a marker can match at the very start. A multi-byte
    // character becomes several Latin-1 characters, which no ASCII marker matches.
    if (head.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        head = head.sliced(3);
    return QString::fromLatin1(head.data(), head.size());
}

// Lines is a QStringList or EncodedLines. The CSV reader takes only EncodedLines, so a QStringList
// is wrapped first, and if constexpr keeps the unneeded branch from being compiled. A null Csv
// means default TCsvOptions.
template <class Lines>
int ParseAs(TInputFormat format, const Lines &list, const QString &filename,
            const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
            const TImportCategoryItemCallback &ViewCategoryCallback,
            const TImportMemorizedItemCallback &ViewMemorizedCallback,
            const TImportResetCallback &ResetCallback, const QString &aDateFormat, const QString &aCurrency,
            TReadNotes *Notes, const TCsvOptions *Csv = nullptr, TCsvLayout *CsvUsed = nullptr)
{
    switch (format) {
    case TInputFormat::CSV:
        if constexpr (std::is_same_v<Lines, EncodedLines>) {
            return TCSVParser::ParseStrings(list, filename, LoadCallback, ViewCallback, Csv ? *Csv : TCsvOptions(),
                                            aDateFormat, aCurrency, Notes, CsvUsed);
        } else {
            return TCSVParser::ParseStrings(EncodedLines(list), filename, LoadCallback, ViewCallback,
                                            Csv ? *Csv : TCsvOptions(), aDateFormat, aCurrency, Notes, CsvUsed);
        }
    case TInputFormat::OFX:
        return TOFXParser::ParseStrings(list, filename, LoadCallback, ViewCallback, Notes);
    case TInputFormat::QIF:
        return TQIFParser::ParseStrings(list, filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                                        ViewMemorizedCallback, ResetCallback, aDateFormat, aCurrency, Notes);
    case TInputFormat::Unknown:
        break;
    }
    // Unknown leaves the switch without running any reader and yields 0.
    return 0;
}

// The reader ParseStringsByExtension picks.
TInputFormat ReaderOfName(const QString &filename)
{
    const QString extension = Extension(filename);
    // The list ends in a comma so that every entry, the last included, is followed by one: "QFX"
    // looks for "QFX," and finds it, while "XML" looks for "XML," and does not.
    if (QStringLiteral("OFX,QFX,OFC,QBO,ASO,").contains(extension + u','))
        return TInputFormat::OFX;
    if (extension == u"QIF" || extension == u"QMTF")
        return TInputFormat::QIF;
    if (extension == u"CSV" || extension == u"TSV")
        return TInputFormat::CSV;
    return TInputFormat::Unknown;
}

} // namespace

TInputFormat InputFormatOfName(const QString &filename)
{
    // Unlike the reader's choice, only a whole extension of the family counts.
    const QString extension = Extension(filename);
    // An empty extension would find "," in the OFX list, so returning here sends a name without an
    // extension on to content recognition.
    if (extension.isEmpty())
        return TInputFormat::Unknown;
    return ReaderOfName(filename);
}

TInputFormat InputFormatOfContent(QByteArrayView head)
{
    const QString text = HeadText(head);
    // The QIF and CSV tests look only at the start of the whole head, while the OFX test runs on
    // each line.
    const QStringView start = QStringView(text).trimmed();
    // OFX: a line that begins with the SGML header, the XML processing
    // instruction or the root element (after a header, a comment or blank lines).
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Trimming also drops the CR of a CR LF line and any indentation, so "  <OFX>\r" matches.
        line = line.trimmed();
        for (const char *marker : {"OFXHEADER:", "<?OFX", "<OFX>", "<OFC>"}) {
            if (line.startsWith(QLatin1StringView(marker), Qt::CaseInsensitive))
                return TInputFormat::OFX;
        }
    }
    // Because OFX is checked first, a head with a QIF-like start and an OFX header line further
    // down counts as OFX.
    for (const char *header : {"!Type", "!Account", "!Option"}) {
        if (start.startsWith(QLatin1StringView(header), Qt::CaseInsensitive))
            return TInputFormat::QIF;
    }
    if (TCSVParser::LooksDelimited(start))
        return TInputFormat::CSV;
    return TInputFormat::Unknown;
}

TInputFormat InputFormatOfFile(const QString &fileName)
{
    // The name wins whenever it gives a family, and the file is opened only otherwise.
    const TInputFormat byName = InputFormatOfName(fileName);
    if (byName != TInputFormat::Unknown)
        return byName;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TInputFormat::Unknown;
    // At most kHeadBytes are read, and a shorter file gives all its bytes. A file that cannot be
    // opened is Unknown.
    return InputFormatOfContent(file.read(kHeadBytes));
}

int ParseStringsByExtension(const QStringList &list, const QString &filename,
                            const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                            const TImportCategoryItemCallback &ViewCategoryCallback,
                            const TImportMemorizedItemCallback &ViewMemorizedCallback,
                            const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                            const QString &aCurrency)
{
    // No notes are kept, and CSV files are read with default options.
    return ParseAs(ReaderOfName(filename), list, filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                   ViewMemorizedCallback, ResetCallback, aDateFormat, aCurrency, nullptr);
}

int ParseStringsByExtension(const EncodedLines &lines, const QString &filename,
                            const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                            const TImportCategoryItemCallback &ViewCategoryCallback,
                            const TImportMemorizedItemCallback &ViewMemorizedCallback,
                            const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                            const QString &aCurrency)
{
    return ParseAs(ReaderOfName(filename), lines, filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                   ViewMemorizedCallback, ResetCallback, aDateFormat, aCurrency, nullptr);
}

int ParseStringsAs(TInputFormat format, const EncodedLines &lines, const QString &filename,
                   const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                   const TImportCategoryItemCallback &ViewCategoryCallback,
                   const TImportMemorizedItemCallback &ViewMemorizedCallback,
                   const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                   const QString &aCurrency, TReadNotes *Notes, const TCsvOptions *Csv, TCsvLayout *CsvUsed)
{
    // When both the given format and the name are Unknown, ParseAs returns 0.
    if (format == TInputFormat::Unknown)
        format = ReaderOfName(filename);
    return ParseAs(format, lines, filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                   ViewMemorizedCallback, ResetCallback, aDateFormat, aCurrency, Notes, Csv, CsvUsed);
}
