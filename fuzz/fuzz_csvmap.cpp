// Any bytes as a mapping profile: the reader never crashes, and every profile it
// gives is written so that it reads back the same, in the same words.
#include "formats/csv/CsvProfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TCsvProfile profile;
    QString error;
    if (!ParseCsvProfile(text, profile, &error)) {
        // A damaged profile says which line, and is left as it was.
        if (!error.startsWith(QLatin1StringView("line ")) || profile != TCsvProfile())
            std::abort();
        return 0;
    }
    const QString written = CsvProfileText(profile);
    TCsvProfile read;
    if (!ParseCsvProfile(written, read) || read != profile)
        std::abort();
    if (CsvProfileText(read) != written)
        std::abort();
    return 0;
}
