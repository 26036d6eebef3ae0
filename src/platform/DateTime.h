#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

// Dates are counted in days from 30 December 1899, the time of day being the
// fraction; 0 means "no date". These helpers convert between that count and Qt's
// calendar types.
using TDateTime = double;

namespace DateTimeUtil {

inline constexpr qint64 kEpochJulianDay = 2415019;  // 30 December 1899

inline bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

// 0 when the day does not exist.
inline TDateTime EncodeDate(int year, int month, int day)
{
    if (!IsValidDate(year, month, day))
        return 0;
    return static_cast<double>(QDate(year, month, day).toJulianDay() - kEpochJulianDay);
}

inline TDateTime EncodeTime(int hour, int minute, int second = 0, int msec = 0)
{
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
}

inline QDate ToQDate(TDateTime d)
{
    return QDate::fromJulianDay(static_cast<qint64>(std::floor(d)) + kEpochJulianDay);
}

inline TDateTime FromQDate(const QDate &d)
{
    return d.isValid() ? static_cast<double>(d.toJulianDay() - kEpochJulianDay) : 0.0;
}

// Time of day of d, rounded to the millisecond.
inline QTime ToQTime(TDateTime d)
{
    double frac = d - std::floor(d);
    qint64 ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000)
        ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

inline QDateTime ToQDateTime(TDateTime d)
{
    return QDateTime(ToQDate(d), ToQTime(d));
}

inline TDateTime FromQDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0;
    return FromQDate(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

inline void DecodeDate(TDateTime d, int &year, int &month, int &day)
{
    ToQDate(d).getDate(&year, &month, &day);
}

inline int YearOf(TDateTime d) { return ToQDate(d).year(); }
inline int MonthOf(TDateTime d) { return ToQDate(d).month(); }
inline int DayOf(TDateTime d) { return ToQDate(d).day(); }
inline TDateTime DateOf(TDateTime d) { return std::floor(d); }
inline bool IsLeapYear(int year) { return QDate::isLeapYear(year); }

}  // namespace DateTimeUtil
