/*
 * Derives the date and number facts from a QLocale and caches them. Current computes them from
 * UserLocale on first use and keeps them until SetOverride replaces them or Reset clears them. The
 * pinned locale and the cached facts are function-local statics shared by every caller.
 */
#include "platform/Locale.h"

#include <optional>

namespace {

std::optional<QLocale> &PinnedLocale()
{
    static std::optional<QLocale> pinned;
    return pinned;
}

std::optional<LocaleInfo::Facts> &Cached()
{
    static std::optional<LocaleInfo::Facts> facts;
    return facts;
}

// The date separator is the first character of the short date pattern that is
// neither a pattern letter nor a quote.
QString SeparatorOf(const QString &pattern)
{
    // Spaces are skipped as well: "d. MM yyyy" gives ".", and a pattern with no such character,
    // such as "yyyyMMdd", falls back to "/".
    for (QChar c : pattern) {
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace())
            return QString(c);
    }
    return QStringLiteral("/");
}

}  // namespace

LocaleInfo::Facts LocaleInfo::FactsOf(const QLocale &locale)
{
    Facts f;
    f.decimalSeparator = locale.decimalPoint();
    f.thousandSeparator = locale.groupSeparator();
    f.shortDatePattern = locale.dateFormat(QLocale::ShortFormat);
    // Qt's short patterns often have a two-digit year ("M/d/yy", "dd.MM.yy")
    // where the Windows short date shows four digits.
    if (!f.shortDatePattern.contains(QLatin1String("yyyy")))
        f.shortDatePattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    f.dateSeparator = SeparatorOf(f.shortDatePattern);
    for (int m = 1; m <= 12; ++m) {
        f.shortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        f.longMonthNames << locale.monthName(m, QLocale::LongFormat);
    }
    return f;
}

const LocaleInfo::Facts &LocaleInfo::Current()
{
    auto &cached = Cached();
    // Computed on the first call only; a change of the system locale after that is not seen until
    // Reset.
    if (!cached)
        cached = FactsOf(UserLocale());
    return *cached;
}

QString LocaleInfo::ShortMonthName(int month)
{
    const auto &names = Current().shortMonthNames;
    // Checked against the list's size rather than 12, since facts pinned by a test may hold fewer
    // names.
    return month >= 1 && month <= names.size() ? names[month - 1] : QString();
}

QString LocaleInfo::LongMonthName(int month)
{
    const auto &names = Current().longMonthNames;
    return month >= 1 && month <= names.size() ? names[month - 1] : QString();
}

QLocale LocaleInfo::UserLocale()
{
    if (PinnedLocale())
        return *PinnedLocale();
    return QLocale::system();
}

QString LocaleInfo::IsoLanguageCode(const QLocale &locale)
{
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
}

QString LocaleInfo::IsoCountryCode(const QLocale &locale)
{
    return QLocale::territoryToCode(locale.territory());
}

QString LocaleInfo::NativeLanguageName(const QLocale &locale)
{
    return locale.nativeLanguageName();
}

QString LocaleInfo::NativeCountryName(const QLocale &locale)
{
    return locale.nativeTerritoryName();
}

QList<QLocale> LocaleInfo::InstalledLocales()
{
    return QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
}

void LocaleInfo::SetOverride(const QLocale &locale)
{
    // Pinning the locale also changes what UserLocale returns, and its facts are derived at once,
    // replacing any facts pinned before.
    PinnedLocale() = locale;
    Cached() = FactsOf(locale);
}

void LocaleInfo::SetOverride(const Facts &facts)
{
    // Only the facts are pinned: UserLocale still returns the pinned or system locale, and after
    // Reset the next Current derives the facts from it again.
    Cached() = facts;
}

void LocaleInfo::Reset()
{
    PinnedLocale().reset();
    Cached().reset();
}
