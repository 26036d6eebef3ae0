// Any bytes read as a CSV file, recognised and read with no profile, then read
// again "as is": no crash, every transaction reported once and counted, the end
// of the reading always reported. The lines come from the bytes as the workbench
// holds them (decoded line by line as the reader asks), so records over several
// lines exercise the reader's hold on lines it has already passed.
#include "formats/csv/CSVParser.h"
#include "platform/TextCodec.h"
#include "recognition/DateHelper.h"

#include <cstdint>
#include <cstdlib>

namespace {

EncodedLines LinesOf(const QByteArray &bytes)
{
    const EncodedLines::FileFacts facts = EncodedLines::ScanBytes(bytes);
    if (facts.Marked == 0 || facts.Marked == TextCodec::kCodePageUtf8)
        return EncodedLines(bytes, facts.MarkLength, EncodedLines::EncodingFor(facts));
    const std::optional<QString> text = TextCodec::DecodeWithByteOrderMark(bytes);
    return EncodedLines(TextCodec::SplitLines(text ? *text : QString::fromLatin1(bytes)), facts);
}

void Read(const EncodedLines &lines, const TCsvOptions &options)
{
    qint32 reported = 0;
    int lastMode = -1;
    TCsvLayout used;
    const qint32 n = TCSVParser::ParseStrings(
        lines, QStringLiteral("fuzz.csv"),
        [&lastMode](int mode, int) {
            lastMode = mode;
            return true;
        },
        [&reported](TParsedTransaction *t) {
            if (t == nullptr || t->Account() == nullptr)
                std::abort();
            ++reported;
        },
        options, QString(), QString(), nullptr, &used);
    if (n != reported || lastMode != 2)
        std::abort();
    // Without a profile no more columns are judged than the bound.
    if (used.Roles.size() > size_t(kMaxCsvColumns) || used.Headers.size() > kMaxCsvColumns)
        std::abort();
    // Describe walks the roles against the headers.
    if (used.Describe().isEmpty())
        std::abort();
    TAccountRegistry::DestroyAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TDateHelper::ResetState();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const EncodedLines lines = LinesOf(bytes);

    TCsvOptions options;
    if (TCSVParser::Recognise(lines, options).Describe().isEmpty())
        std::abort();
    Read(lines, options);
    options.ParseAsIs = true;
    Read(lines, options);
    return 0;
}
