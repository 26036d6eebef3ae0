// Any text: ParseAmount never crashes and never gives more than its ceiling.
#include "recognition/AmountHelper.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const double v = ParseAmount(text);
    if (!std::isfinite(v) || v > 999999999999.99)
        std::abort();
    if (text.size() > 120 && v != 0)
        std::abort();
    return 0;
}
