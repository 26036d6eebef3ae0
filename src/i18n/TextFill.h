#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <type_traits>

// Filling in the placeholders of a window's texts. Those texts come from
// language files that users write, so a text may hold any number of
// placeholders: "%1" written 2,000 times with a long file name would make a
// message of megabytes, and QString::arg, chained, fills in a placeholder that
// an earlier argument brought along ("%2" inside a file name).

// A filled text is at most this many UTF-16 units; the rest is cut. Formats are
// at most kMaxLanguageValueLength (4096) and arguments are names, paths and
// numbers, so a sensible text stays far below; a label or message box showing
// more than 64 Ki characters could not be read anyway.
inline constexpr qsizetype kMaxFilledTextLength = 64 * 1024;

// format with "%1" to "%9" replaced by the argument of that number, in one pass:
// what an argument holds is never read as a placeholder. A placeholder without an
// argument, and every other "%", stay as written. The result is cut at
// kMaxFilledTextLength, never inside a surrogate pair.
QString FillText(QStringView format, std::initializer_list<QStringView> args);

// format with every placeholder (as "%s") replaced by value, cut as FillText's.
QString FillPlaceholder(QStringView format, QStringView placeholder, QStringView value);

// The same with each argument converted as QString::arg would: texts as they
// are, numbers in decimal without the locale's group separators.
inline QString TextArg(const QString &text)
{
    return text;
}
inline QString TextArg(QStringView text)
{
    return text.toString();
}
inline QString TextArg(QLatin1StringView text)
{
    return text.toString();
}
inline QString TextArg(QChar c)
{
    return QString(c);
}
template <typename N>
    requires std::is_integral_v<N>
QString TextArg(N number)
{
    return QString::number(number);
}

template <typename... A> QString FillText(QStringView format, const A &...args)
{
    return FillText(format, {QStringView(TextArg(args))...});
}
