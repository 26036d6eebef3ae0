// Any description and any rule lines: the payee clean-up and the mapping never
// crash. Input: first line the payee, the other lines the rules.
#include "recognition/PayeeHelper.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString payee = lines.takeFirst();
    StripPayeePrefixes(text);
    StripPayeePrefixes(payee);
    MapPayee(payee, lines);
    return 0;
}
