#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstddef>

// A QString over a view, for calls that take const QString & and keep nothing:
// the result must not outlive the text it looks at.
inline QString BorrowString(QStringView v)
{
    return QString::fromRawData(v.data(), v.size());
}

// Payees, categories, dates and flags repeat all through a statement: equal short
// values share one string instead of each taking an allocation of its own. A
// direct-mapped cache, so its size stays fixed whatever the file.
class TStringPool
{
public:
    QString Get(QStringView v)
    {
        if (v.size() > kMaxLength)
            return v.toString();
        QString &slot = FSlots[qHash(v) & (kSlots - 1)];
        if (slot != v)
            slot = v.toString();
        return slot;
    }

private:
    static constexpr qsizetype kMaxLength = 64;
    static constexpr std::size_t kSlots = 2048;
    QString FSlots[kSlots];
};
