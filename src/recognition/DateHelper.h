#pragma once

#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

// The one date reader: turns texts such as «03/15/2021», «15.03.21»,
// «2021-03-15T10:22:00», «March 15th, 2021», «15 mars 2021», «20210315» or
// «MAR 15» into a date at 13:00, and learns a file's field order as it reads.
//
// Date formats name a field order: "m/d/y", "d/m/y", "y/m/d" (matched by their
// first letter, case ignored). All operations are class-level; the state
// (preferred and confirmed order, current year, DefaultYear, cached lists) is
// process-wide and unguarded: use it from one thread.
class TDateHelper
{
public:
    TDateHelper() = delete;

    // Reads s. True with aDate set on success (aDate is the zero date for
    // «29/02» of a year without that day); false with aDate = 0 otherwise.
    // aDateFormat is the order tried first (empty: the preferred order), the
    // other two follow. YearToUse is the year of a date written without one
    // (0: DefaultYear). A date that reads in one order only (day 13 or more)
    // makes that order the confirmed one. Never throws.
    static bool ConvertDate(const QString &s, TDateTime &aDate, const QString &aDateFormat, int YearToUse);
    // Same, with aDateFormat = GetCurrentDateFormat().
    static bool ConvertDate(const QString &s, TDateTime &aDate, int YearToUse);

    // Month number 1..12 of a month word (English, a few foreign languages, the
    // user locale's names; a prefix of three letters or more suffices), 0 if none.
    static int LocateMonth(const QString &s);
    // Translates foreign month words inside s to English («15 mars» → «15 March»).
    static QString MonthToEnglish(const QString &s);

    // "m/d/y", "d/m/y", "y/m/d" (shared list, owned here).
    static const QStringList &GetDefaultDateFormats();
    // Characters accepted as date separators: the user locale's, "/", "-", ".", "'".
    static const QStringList &GetDateSeparators();
    // Index in the default list of the order named by aShortDateFormat's first
    // letter; the empty text stands for the preferred order; -1 if none.
    static int GetDateFormatIndex(const QString &aShortDateFormat);
    // Entry i of list (default list when null); i below 0 counts as 0; empty
    // text past the end.
    static QString GetDateFormatByIndex(int i, const QStringList *list = nullptr);
    // The default-list entry of the preferred order ("m/d/y" when it names none).
    static QString GetCurrentDateFormat();
    // Turns an output pattern («MM/DD/YYYY») into a QDate format pattern in which
    // every character other than D, M, Y is quoted («MM"/"DD"/"YYYY»).
    static QString NormalizeDateFormat(const QString &s);

    // Pivot for two-digit years.
    static void SetCurrentYear(int y);
    static void InitCurrentYear(); // back to the year of today
    static int CurrentYear();

    // The order tried first; also resets the confirmed order to it. Always stored
    // as one of the default-list entries.
    static void SetPreferredDateFormat(const QString &s);
    // Stores s as it is (ConvertDate calls it when a date proves an order).
    static void SetConfirmedDateFormat(const QString &s);
    static QString PreferredDateFormat();
    static QString ConfirmedDateFormat();
    // Whether the confirmed order differs from the preferred one (first letters).
    static bool RescanNeeded();
    static void SetConfirmedAsPreferredDateFormat();

    // Whether ConvertDate (second form, YearToUse 0) reads s. May change the
    // confirmed order. ignorealphas has no effect.
    static bool IsDate(const QString &s, bool ignorealphas = false);

    // Year of dates written without one when the caller passes 0. The main window
    // writes it (today's year when it opens, then the year the user types).
    static int DefaultYear;

    // Program-start state: empty cached lists, current year and DefaultYear =
    // today's year, preferred (and confirmed) order from the user locale's short
    // date pattern ("y/m/d" when it begins with Y, else "m/d/y"). Runs by itself
    // before first use; tests call it after pinning the clock or the locale.
    static void ResetState();
};
