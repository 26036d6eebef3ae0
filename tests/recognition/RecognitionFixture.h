#pragma once

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "recognition/DateHelper.h"

#include <QLocale>

#include <gtest/gtest.h>

// The three kinds of user locale the readers meet: "." as decimal mark and a
// month-first short date (en_US, M/d/yy), "," and a day-first date with "." between
// the fields (de_DE, dd.MM.yy), and a year-first short date with "-" and "," (sv_SE,
// yyyy-MM-dd).
enum class UserLocale
{
    Dot,
    Comma,
    YearFirst
};

inline QLocale LocaleOf(UserLocale kind)
{
    switch (kind) {
    case UserLocale::Comma:
        return QLocale(QLocale::German, QLocale::Germany);
    case UserLocale::YearFirst:
        return QLocale(QLocale::Swedish, QLocale::Sweden);
    case UserLocale::Dot:
        break;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

inline const char *NameOf(UserLocale kind)
{
    switch (kind) {
    case UserLocale::Comma:
        return "de_DE";
    case UserLocale::YearFirst:
        return "sv_SE";
    case UserLocale::Dot:
        break;
    }
    return "en_US";
}

inline const UserLocale kUserLocales[] = {UserLocale::Dot, UserLocale::Comma, UserLocale::YearFirst};

// Pins what recognition reads from the outside: the clock (today is 15 June 2025),
// the user locale (en_US unless a test pins another) and the date helper's
// process-wide state. Everything goes back to normal afterwards.
class RecognitionTest : public ::testing::Test
{
protected:
    static constexpr int kToday = 2025;

    void SetUp() override
    {
        Clock::SetNow(DateTimeUtil::EncodeDate(kToday, 6, 15) + DateTimeUtil::EncodeTime(10, 0));
        PinLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void TearDown() override
    {
        LocaleInfo::Reset();
        Clock::Reset();
        TDateHelper::ResetState();
    }

    // Pins a locale and starts the date helper afresh under it.
    static void PinLocale(const QLocale &locale)
    {
        LocaleInfo::SetOverride(locale);
        TDateHelper::ResetState();
    }

    static void PinFacts(const LocaleInfo::Facts &facts)
    {
        LocaleInfo::SetOverride(facts);
        TDateHelper::ResetState();
    }

    static TDateTime At13(int y, int m, int d)
    {
        return DateTimeUtil::EncodeDate(y, m, d) + DateTimeUtil::EncodeTime(13, 0);
    }
};
