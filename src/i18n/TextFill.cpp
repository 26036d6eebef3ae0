/*
 * Builds texts from a format in one left-to-right pass: the literal stretch before each
 * placeholder is copied, then that placeholder's argument, both through AppendBounded, which ends
 * the fill once kMaxFilledTextLength is reached. FillText matches "%1" to "%9"; FillPlaceholder
 * matches one given string.
 */
#include "i18n/TextFill.h"

namespace {

// Appends part as far as the bound allows; false once the text is full.
bool AppendBounded(QString &result, QStringView part)
{
    const qsizetype room = kMaxFilledTextLength - result.size();
    // Strictly less: a part that exactly fills the room is appended whole but still reports the
    // text full.
    if (part.size() < room) {
        result.append(part);
        return true;
    }
    result.append(part.first(room));
    // Half a surrogate pair is no character.
    if (result.back().isHighSurrogate())
        result.chop(1);
    return false;
}

} // namespace

QString FillText(QStringView format, std::initializer_list<QStringView> args)
{
    QString result;
    result.reserve(qMin(format.size(), kMaxFilledTextLength));
    const auto append = [&result](QStringView part) { return AppendBounded(result, part); };
    qsizetype copied = 0;
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        const char16_t digit = format[i + 1].unicode();
        // "%0" and non-digits give 0; with two arguments "%12" becomes the first argument followed
        // by "2".
        const int number = digit >= u'1' && digit <= u'9' ? digit - u'0' : 0;
        if (number == 0 || number > int(args.size()))
            continue;
        // Once the text is full, the rest of the format is dropped.
        if (!append(format.sliced(copied, i - copied)) || !append(args.begin()[number - 1]))
            return result;
        copied = i + 2;
        ++i;
    }
    append(format.sliced(copied));
    return result;
}

QString FillPlaceholder(QStringView format, QStringView placeholder, QStringView value)
{
    // An empty placeholder would match everywhere, so the format is only copied, cut at the bound.
    if (placeholder.isEmpty())
        return FillText(format, {});
    QString result;
    result.reserve(qMin(format.size(), kMaxFilledTextLength));
    qsizetype copied = 0;
    // The search resumes after the previous match, so no character of the format is matched twice.
    for (qsizetype at = format.indexOf(placeholder); at >= 0; at = format.indexOf(placeholder, copied)) {
        if (!AppendBounded(result, format.sliced(copied, at - copied)) || !AppendBounded(result, value))
            return result;
        copied = at + placeholder.size();
    }
    AppendBounded(result, format.sliced(copied));
    return result;
}
