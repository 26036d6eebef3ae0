// Any text: ConvertDate never crashes, and its answer keeps its promises (false
// means the zero date; a date it gives carries 13:00).
#include "platform/DateTime.h"
#include "recognition/DateHelper.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const formats[] = {"m/d/y", "d/m/y", "y/m/d", ""};
    const QString format = QString::fromLatin1(formats[data[0] % 4]);
    const int yearToUse = (data[0] & 0x80) ? 0 : 1990 + (data[0] & 0x3F);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    TDateTime d = -1;
    const bool ok = TDateHelper::ConvertDate(text, d, format, yearToUse);
    if (!ok && d != 0)
        std::abort();
    if (ok && d > 0) {
        const double frac = d - std::floor(d);
        if (std::fabs(frac - 13.0 / 24.0) > 1e-9)
            std::abort();
    }
    TDateHelper::LocateMonth(text);
    TDateHelper::MonthToEnglish(text);
    TDateHelper::IsDate(text);
    TDateHelper::NormalizeDateFormat(text);
    TDateHelper::GetDateFormatIndex(text);
    return 0;
}
