#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// Locale facts the recognisers, the grid and the translator read. They come from
// the user's QLocale; tests pin a locale (and may override single facts) through
// SetOverride, and Reset returns to the system's locale.
class LocaleInfo
{
public:
    struct Facts
    {
        QString decimalSeparator;    // "." or ","
        QString thousandSeparator;   // "," "." " " ...
        QString dateSeparator;       // "/" "." "-"
        QString shortDatePattern;    // Windows-style, e.g. "M/d/yyyy", "dd.MM.yyyy", "yyyy-MM-dd"
        QStringList shortMonthNames; // 12 entries, January first
        QStringList longMonthNames;  // 12 entries, January first
    };

    // The facts of the current (possibly pinned) locale.
    static const Facts &Current();
    static QString DecimalSeparator() { return Current().decimalSeparator; }
    static QString ThousandSeparator() { return Current().thousandSeparator; }
    static QString DateSeparator() { return Current().dateSeparator; }
    static QString ShortDatePattern() { return Current().shortDatePattern; }
    static QString ShortMonthName(int month);  // 1..12; empty outside
    static QString LongMonthName(int month);   // 1..12; empty outside

    // The user's default locale (or the pinned one).
    static QLocale UserLocale();

    // ISO 639 language code ("de"), ISO 3166 country code ("DE"), native
    // language and country names of a locale.
    static QString IsoLanguageCode(const QLocale &locale);
    static QString IsoCountryCode(const QLocale &locale);
    static QString NativeLanguageName(const QLocale &locale);
    static QString NativeCountryName(const QLocale &locale);
    // Every locale the system knows, one per language and territory.
    static QList<QLocale> InstalledLocales();

    // Facts derived from a QLocale.
    static Facts FactsOf(const QLocale &locale);

    // Test hooks: pin a locale (facts derived from it), or pin explicit facts.
    static void SetOverride(const QLocale &locale);
    static void SetOverride(const Facts &facts);
    static void Reset();
};
