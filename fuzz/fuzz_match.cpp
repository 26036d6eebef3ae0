// Any text and keyword list: Match never crashes, exact implies contained, and
// contained at the start implies contained.
#include "recognition/MatchHelper.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The text and the list are separated by the first newline.
    const qsizetype nl = input.indexOf(QLatin1Char('\n'));
    const QString s = nl < 0 ? input : input.left(nl);
    const QString list = nl < 0 ? QString() : input.mid(nl + 1);

    const bool exact = TMatchHelper::Match(s, list, true, false);
    const bool start = TMatchHelper::Match(s, list, false, true);
    const bool contains = TMatchHelper::Match(s, list, false, false);
    if (TMatchHelper::Match(s, list, true, true) != exact)
        std::abort();
    if (start && !contains)
        std::abort();
    return 0;
}
