// Any text: ConvertDate never crashes, its answer keeps its promises (false means
// the zero date; a date it gives carries 13:00), and its shortcut for numeric texts
// answers as the general reader does, leaving the same confirmed order.
#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "recognition/DateHelper.h"
#include "recognition/DateReaderDetail.h"

#include <QLocale>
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

    // The user locale decides the separator list and the month names: month-first
    // with "/", day-first with ".", year-first with "-".
    static const LocaleInfo::Facts locales[] = {
        LocaleInfo::FactsOf(QLocale(QLocale::English, QLocale::UnitedStates)),
        LocaleInfo::FactsOf(QLocale(QLocale::German, QLocale::Germany)),
        LocaleInfo::FactsOf(QLocale(QLocale::Swedish, QLocale::Sweden)),
    };
    static int pinned = -1;
    const int locale = (data[0] >> 2) % 3;
    if (locale != pinned) {
        LocaleInfo::SetOverride(locales[locale]);
        TDateHelper::ResetState();
        pinned = locale;
    }

    TDateHelper::SetConfirmedDateFormat(QStringLiteral("?"));
    TDateTime d = -1;
    const bool ok = TDateHelper::ConvertDate(text, d, format, yearToUse);
    const QString confirmed = TDateHelper::ConfirmedDateFormat();

    TDateHelper::SetConfirmedDateFormat(QStringLiteral("?"));
    TDateTime general = -1;
    const bool generalOk = RecognitionDetail::ConvertDateGeneral(text, general, format, yearToUse);
    if (ok != generalOk || d != general || confirmed != TDateHelper::ConfirmedDateFormat())
        std::abort();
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
