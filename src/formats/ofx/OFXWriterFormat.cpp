// The texts the OFX writer makes itself: dates with the target's pattern and
// time-zone suffix, amounts, and the hashes of deterministic references.

#include "formats/ofx/OFXWriterDetail.h"

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/TextHelpers.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace OFXWriterDetail {

namespace {

TDateShape ShapeOf(const QString &pattern)
{
    if (pattern == kDayPattern || pattern == u"YYYYMMDD")
        return TDateShape::Day;
    if (pattern == kSecondsPattern)
        return TDateShape::Seconds;
    if (pattern == kDefaultDateFormat)
        return TDateShape::SecondsZeros;
    if (pattern == kMillisPattern)
        return TDateShape::Millis;
    return TDateShape::Pattern;
}

// FNV-1a over bytes, continuing from h.
constexpr quint32 kFnvStart = 2166136261u;

quint32 Fnv1a(quint32 h, const char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        h ^= static_cast<quint8>(bytes[i]);
        h *= 16777619u;
    }
    return h;
}

// FNV-1a of the UTF-8 bytes of text, continuing from h.
quint32 Fnv1a(quint32 h, QStringView text)
{
    const quint32 start = h;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            // ASCII is its own UTF-8; anything else is hashed as UTF-8 from the start.
            const QByteArray bytes = text.toUtf8();
            return Fnv1a(start, bytes.constData(), bytes.size());
        }
        h ^= static_cast<quint8>(u);
        h *= 16777619u;
    }
    return h;
}

} // namespace

int CurrentOffsetHours()
{
    return std::clamp(Clock::UtcOffsetMinutes(Clock::Now()) / 60, -12, 12);
}

bool FormatDatePattern(TDateTime d, const QString &pattern, QString &out, TDateShape shape)
{
    // Days from 30 December 1899 to 1 January 0001 and to 1 January 10000.
    if (!std::isfinite(d) || d < -693593.0 || d >= 2958466.0)
        return false;
    const QDate date = DateTimeUtil::ToQDate(d);
    const QTime time = DateTimeUtil::ToQTime(d);
    if (!date.isValid() || !time.isValid())
        return false;

    out.clear();
    if (shape == TDateShape::Pattern)
        shape = ShapeOf(pattern);
    if (shape != TDateShape::Pattern) {
        out.reserve(24);
        AppendPaddedNumber(out, date.year(), 4);
        AppendPaddedNumber(out, date.month(), 2);
        AppendPaddedNumber(out, date.day(), 2);
        if (shape == TDateShape::Day)
            return true;
        AppendPaddedNumber(out, time.hour(), 2);
        AppendPaddedNumber(out, time.minute(), 2);
        AppendPaddedNumber(out, time.second(), 2);
        if (shape == TDateShape::SecondsZeros)
            out += QLatin1String(".000");
        else if (shape == TDateShape::Millis)
            AppendPaddedNumber(out, time.msec(), 3);
        return true;
    }

    out.reserve(pattern.size() + 4);
    bool afterHour = false;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(pattern).mid(i + 1, stop - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run).toLower() == lc)
            ++run;
        const int width = run >= 2 ? 2 : 1;
        bool hour = false;
        switch (lc.unicode()) {
        case 'y':
            if (run >= 3)
                AppendPaddedNumber(out, date.year(), 4);
            else
                AppendPaddedNumber(out, date.year() % 100, 2);
            break;
        case 'm':
            AppendPaddedNumber(out, afterHour ? time.minute() : date.month(), width);
            break;
        case 'd':
            AppendPaddedNumber(out, date.day(), width);
            break;
        case 'h':
            AppendPaddedNumber(out, time.hour(), width);
            hour = true;
            break;
        case 'n':
            AppendPaddedNumber(out, time.minute(), width);
            break;
        case 's':
            AppendPaddedNumber(out, time.second(), width);
            break;
        case 'z':
            AppendPaddedNumber(out, time.msec(), run >= 3 ? 3 : 1);
            break;
        default:
            out += QStringView(pattern).mid(i, run);
            break;
        }
        afterHour = hour;
        i += run;
    }
    return true;
}

const QString &DocumentDateText(TDateTime d)
{
    auto &st = State();
    auto &cache = st.dateCache;
    // "No date" and dates outside the years 1 to 9999 are written as the moment
    // they are written, which is never the same twice.
    const bool cacheable =
        st.documentOffsetHours && d != 0 && std::isfinite(d) && d >= -693593.0 && d < 2958466.0;
    if (!cacheable) {
        cache.valid = false;
        cache.text = TOFXParser::OFXDateToStr(d, QString());
        return cache.text;
    }
    const int profile = TOFXParser::CurrentProfile();
    if (!cache.valid || cache.date != d || cache.profile != profile ||
        cache.hours != *st.documentOffsetHours) {
        cache.text = TOFXParser::OFXDateToStr(d, QString());
        cache.date = d;
        cache.profile = profile;
        cache.hours = *st.documentOffsetHours;
        cache.valid = true;
    }
    return cache.text;
}

quint32 ReferenceHash(const QString &date, QLatin1String amount, const QString &name)
{
    quint32 h = Fnv1a(kFnvStart, date);
    h = Fnv1a(h, amount.data(), amount.size());
    return Fnv1a(h, LeftChars(name, 30).toUpper());
}

std::size_t WriteAmount(double value, char *out)
{
    static constexpr char kZero[] = "0.00";
    if (!std::isfinite(value)) {
        std::memcpy(out, kZero, 4);
        return 4;
    }
    // The shortest text that reads back as the same double is the amount as the
    // user wrote it; rounding that text (half away from zero) makes 2.675 "2.68"
    // where the binary value 2.67499999... would give "2.67".
    char text[400];
    const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (res.ec != std::errc()) {
        std::memcpy(out, kZero, 4);
        return 4;
    }
    const char *p = text;
    const char *const end = res.ptr;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    const char *const dot = std::find(p, end, '.');
    const char *const fraction = dot < end ? dot + 1 : end;
    const std::size_t fractionLength = static_cast<std::size_t>(end - fraction);

    // The whole part and two decimals, after a spare place for a carry.
    char digits[408];
    std::size_t n = 0;
    digits[n++] = '0';
    for (const char *q = p; q < dot; ++q)
        digits[n++] = *q;
    digits[n++] = fractionLength > 0 ? fraction[0] : '0';
    digits[n++] = fractionLength > 1 ? fraction[1] : '0';
    if (fractionLength > 2 && fraction[2] >= '5') {
        std::size_t i = n;
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
    }
    if (std::all_of(digits, digits + n, [](char c) { return c == '0'; }))
        negative = false;

    std::size_t first = 0;
    while (first < n - 2 && digits[first] == '0')
        ++first;
    std::size_t len = 0;
    if (negative)
        out[len++] = '-';
    if (first == n - 2) {
        out[len++] = '0';
    } else {
        std::memcpy(out + len, digits + first, n - 2 - first);
        len += n - 2 - first;
    }
    out[len++] = '.';
    out[len++] = digits[n - 2];
    out[len++] = digits[n - 1];
    return len;
}

std::optional<qint64> AmountCents(double value)
{
    char text[kAmountBufferSize];
    const std::size_t length = WriteAmount(value, text);
    // The text without its decimal point is the number of cents.
    char digits[kAmountBufferSize];
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != '.')
            digits[n++] = text[i];
    }
    qint64 cents = 0;
    const auto res = std::from_chars(digits, digits + n, cents);
    if (res.ec != std::errc() || res.ptr != digits + n)
        return std::nullopt;
    return cents;
}

} // namespace OFXWriterDetail

using namespace OFXWriterDetail;

QString TOFXParser::OFXDateToStr(TDateTime d, const QString &ADateFormat)
{
    const int profile = CurrentProfile();
    QString format;
    TDateShape shape = TDateShape::Pattern;
    if (profile == ofxPeachTree) {
        format = kDayPattern;
        shape = TDateShape::Day;
    } else if (profile == ofxMSMoney99 || profile == ofxDominioContabil) {
        format = kSecondsPattern;
        shape = TDateShape::Seconds;
    } else if (ADateFormat.isEmpty()) {
        format = kDefaultDateFormat;
        shape = TDateShape::SecondsZeros;
    } else {
        format = ADateFormat;
    }

    // A missing date is written as "now" for every profile: the day 30 December
    // 1899 would be imported as a real date.
    if (d == 0)
        d = Clock::Now();

    QString text;
    if (!FormatDatePattern(d, format, text, shape))
        FormatDatePattern(Clock::Now(), kDefaultDateFormat, text, TDateShape::SecondsZeros);

    if (profile != ofxPeachTree && profile != ofxMSMoney99) {
        // Within a document every date carries the offset in effect when the
        // document began (asking the system for it costs more than the rest of
        // a transaction); outside one, the offset in effect now.
        const auto &cached = State().documentOffsetHours;
        const int hours = cached ? *cached : CurrentOffsetHours();
        text += QLatin1Char('[');
        if (hours < 0)
            text += QLatin1Char('-');
        AppendPaddedNumber(text, hours < 0 ? -hours : hours, 1);
        text += QLatin1Char(']');
    }
    return text;
}

QString TOFXParser::OFXDateToStrShort(TDateTime d)
{
    return OFXDateToStr(d, QStringLiteral("YYYYMMDD"));
}

QString TOFXParser::FormatAmount(double value)
{
    char text[kAmountBufferSize];
    return QString::fromLatin1(text, static_cast<qsizetype>(WriteAmount(value, text)));
}
