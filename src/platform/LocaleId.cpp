#include "platform/LocaleId.h"

#include <QString>

#include <unicode/uloc.h>

std::optional<QLocale> LocaleFromWindowsId(quint32 lcid)
{
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getLocaleForLCID(lcid, name, sizeof name, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0)
        return std::nullopt;
    // ICU adds variants as keywords ("de_DE@collation=phonebook" for 0x10407), which
    // QLocale does not read; the language and country are what count here.
    QString localeName = QString::fromLatin1(name, length);
    localeName.truncate(localeName.indexOf(u'@') < 0 ? localeName.size() : localeName.indexOf(u'@'));
    const QLocale locale(localeName);
    // ICU names the pseudo-locales "root", which QLocale reads as the C locale.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return std::nullopt;
    return locale;
}
