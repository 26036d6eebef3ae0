#pragma once

#include "platform/DateTime.h"

#include <QtGlobal>

#include <optional>

// The one source of "now" and of the local time-zone offset. Tests pin both so
// that dates, DTSERVER and time-stamped references are reproducible.
class Clock
{
public:
    // Local date and time now.
    static TDateTime Now();
    // Today's date (no time part).
    static TDateTime Today();
    // Offset of local time from UTC in minutes at the given local time (east positive).
    static int UtcOffsetMinutes(TDateTime localTime);
    // Milliseconds since the system started (any monotonic tick count).
    static quint64 TickCount();

    // Test overrides; Reset() returns to the real clock.
    static void SetNow(TDateTime now);
    static void SetUtcOffsetMinutes(int minutes);
    static void SetTickCount(quint64 ticks);
    static void Reset();

private:
    static std::optional<TDateTime> s_now;
    static std::optional<int> s_offset;
    static std::optional<quint64> s_ticks;
};
