/*
 * Checks date serial arithmetic, where whole days count from 30 December 1899 as 0 and the time of
 * day is the fraction, and the Clock overrides that pin the current time, UTC offset and tick
 * count. The Clock test sets all three overrides, reads them back, then calls Reset and compares
 * with the system clock.
 */
#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace DateTimeUtil;

TEST(DateTime, DaysCountFromTheEndOf1899)
{
    struct Case
    {
        int year, month, day;
        double serial;
    };
    // Serial numbers as spreadsheets and the Windows date type count them.
    const Case cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},    {1900, 3, 1, 61},
        {2021, 3, 5, 44260}, {2000, 2, 29, 36585}, {1899, 12, 29, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial);
        int y = 0, m = 0, d = 0;
        // Adding 13:00 checks that decoding ignores the time fraction, including for serial -1,
        // where -1 plus 0.54 must still give 29 December rather than 30.
        DecodeDate(c.serial + EncodeTime(13, 0), y, m, d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
    }
    // Invalid dates (29 February in a non-leap year, year 0, month 13) encode to 0, the same
    // serial as 30 December 1899.
    EXPECT_EQ(EncodeDate(2021, 2, 29), 0);
    EXPECT_EQ(EncodeDate(0, 1, 1), 0);
    EXPECT_EQ(EncodeDate(2021, 13, 1), 0);
}

TEST(DateTime, TimeOfDayRoundTripsToTheMillisecond)
{
    const TDateTime d = EncodeDate(2021, 3, 5) + EncodeTime(13, 0, 0);
    EXPECT_EQ(ToQDateTime(d), QDateTime(QDate(2021, 3, 5), QTime(13, 0)));
    EXPECT_EQ(FromQDateTime(QDateTime(QDate(2021, 3, 5), QTime(23, 59, 59, 999))),
              EncodeDate(2021, 3, 5) + EncodeTime(23, 59, 59, 999));
    // A fraction a hair below the next day never rounds to 24:00.
    EXPECT_EQ(ToQTime(EncodeDate(2021, 3, 5) + 0.9999999999), QTime(23, 59, 59, 999));
    EXPECT_EQ(DateOf(d), EncodeDate(2021, 3, 5));
    // An invalid QDateTime converts to serial 0.
    EXPECT_EQ(FromQDateTime(QDateTime()), 0);
}

TEST(Clock, OverridesPinNowOffsetAndTicks)
{
    const TDateTime pinned = EncodeDate(2021, 3, 5) + EncodeTime(9, 30);
    Clock::SetNow(pinned);
    Clock::SetUtcOffsetMinutes(-300);
    Clock::SetTickCount(42);
    EXPECT_EQ(Clock::Now(), pinned);
    EXPECT_EQ(Clock::Today(), EncodeDate(2021, 3, 5));
    EXPECT_EQ(Clock::UtcOffsetMinutes(pinned), -300);
    EXPECT_EQ(Clock::TickCount(), 42u);

    // The overrides are global state, so Reset here also keeps them from leaking into later tests.
    Clock::Reset();
    const TDateTime now = Clock::Now();
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    // The tolerance is one hour, 1/24 of a day in serial units.
    EXPECT_NEAR(now, FromQDateTime(QDateTime::currentDateTime()), 1.0 / 24);
    EXPECT_EQ(Clock::UtcOffsetMinutes(now), QDateTime::currentDateTime().offsetFromUtc() / 60);
    const quint64 first = Clock::TickCount();
    // Only checks that ticks never go backwards between two reads.
    EXPECT_GE(Clock::TickCount(), first);
}
