/*
 * Clock's queries each return the value a test pinned with its setter, or else read the real
 * clock; the pins stay in force across calls until Reset clears all three static overrides
 * together.
 */
#include "platform/Clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

std::optional<TDateTime> Clock::s_now;
std::optional<int> Clock::s_offset;
std::optional<quint64> Clock::s_ticks;

TDateTime Clock::Now()
{
    // A pinned time also fixes Today, which takes its date from Now.
    if (s_now)
        return *s_now;
    return DateTimeUtil::FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Clock::Today()
{
    return DateTimeUtil::DateOf(Now());
}

int Clock::UtcOffsetMinutes(TDateTime localTime)
{
    if (s_offset)
        return *s_offset;
    QDateTime local = DateTimeUtil::ToQDateTime(localTime);
    // A time that does not convert falls back to the offset in force now.
    if (!local.isValid())
        local = QDateTime::currentDateTime();
    return local.offsetFromUtc() / 60;
}

quint64 Clock::TickCount()
{
    if (s_ticks)
        return *s_ticks;
    // The monotonic clock counts from system start on Linux, like a tick count.
    QElapsedTimer timer;
    timer.start();
    return static_cast<quint64>(timer.msecsSinceReference());
}

void Clock::SetNow(TDateTime now) { s_now = now; }
void Clock::SetUtcOffsetMinutes(int minutes) { s_offset = minutes; }
void Clock::SetTickCount(quint64 ticks) { s_ticks = ticks; }

void Clock::Reset()
{
    s_now.reset();
    s_offset.reset();
    s_ticks.reset();
}
