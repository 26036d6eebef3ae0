#pragma once

#include "recognition/DateHelper.h"

#include <QHash>
#include <QString>

// Dates repeat in a file: each distinct date text is converted once per file. A
// conversion may confirm a date order; a repeated text confirms it again, so the
// last confirming date still wins as it does without the cache.
class TDateCache
{
public:
    explicit TDateCache(const QString &dateFormat) : FDateFormat(dateFormat) {}

    bool Convert(const QString &text, TDateTime &date)
    {
        Entry &e = FEntries[qHash(text) & (kSlots - 1)];
        if (!e.used || e.text != text) {
            const QString before = TDateHelper::ConfirmedDateFormat();
            TDateHelper::SetConfirmedDateFormat(QString());
            e.ok = TDateHelper::ConvertDate(text, e.date, FDateFormat, 0);
            e.confirmed = TDateHelper::ConfirmedDateFormat();
            if (e.confirmed.isEmpty())
                TDateHelper::SetConfirmedDateFormat(before);
            e.text = text;
            e.used = true;
        } else if (!e.confirmed.isEmpty()) {
            TDateHelper::SetConfirmedDateFormat(e.confirmed);
        }
        date = e.date;
        return e.ok;
    }

private:
    struct Entry
    {
        QString text;
        QString confirmed;
        TDateTime date = 0;
        bool ok = false;
        bool used = false;
    };
    static constexpr size_t kSlots = 1024;
    const QString &FDateFormat;
    Entry FEntries[kSlots];
};
