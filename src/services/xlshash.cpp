/*
 * Implements chained string-keyed tables. FindEntry picks a chain with hash AND FMask and checks
 * the stored hash before comparing key text. SetEntry may grow the table before it searches; when
 * the key is missing, it puts an entry made by the virtual NewEntry at the head of the chain, so
 * subclasses get entries that carry their own value field. The destructor deletes entries through
 * THashEntry's virtual destructor, which frees subclass entries whole.
 */
#include "services/xlshash.h"

namespace {

// This must be a power of two, because the mask is the bucket count minus one.
constexpr quint32 kInitialBuckets = 8;

} // namespace

THash::THash() : FBuckets(kInitialBuckets, nullptr), FMask(kInitialBuckets - 1), FCount(0) {}

THash::~THash()
{
    for (THashEntry *entry : FBuckets) {
        while (entry) {
            THashEntry *next = entry->Next;
            delete entry;
            entry = next;
        }
    }
}

quint32 THash::HashOf(QStringView key)
{
    quint32 h = 0;
    for (const QChar c : key)
        h = h * 33u + c.unicode();
    return h + (h >> 5);
}

bool THash::KeyExists(QStringView key) const
{
    return FindEntry(key) != nullptr;
}

THash::THashEntry *THash::FindEntry(QStringView key) const
{
    return FindEntry(key, HashOf(key));
}

THash::THashEntry *THash::FindEntry(QStringView key, quint32 hash) const
{
    // Comparing the cached hash first skips most string comparisons in a shared chain.
    for (THashEntry *entry = FBuckets[hash & FMask]; entry; entry = entry->Next)
        if (entry->Hash == hash && entry->Key == key)
            return entry;
    return nullptr;
}

THash::THashEntry *THash::SetEntry(const QString &key, bool *added)
{
    // Growth starts when the count reaches the bucket count. With 8 buckets (mask 7), the call
    // that finds 8 entries doubles the table to 16 before it adds a ninth.
    if (static_cast<quint32>(FCount) > FMask)
        Grow();
    const quint32 hash = HashOf(key);
    if (THashEntry *entry = FindEntry(key, hash)) {
        *added = false;
        return entry;
    }
    THashEntry *entry = NewEntry();
    entry->Hash = hash;
    entry->Key = key;
    THashEntry *&head = FBuckets[hash & FMask];
    entry->Next = head;
    head = entry;
    ++FCount;
    *added = true;
    return entry;
}

THash::THashEntry *THash::NewEntry() const
{
    return new THashEntry;
}

void THash::Grow()
{
    const quint32 oldSize = FMask + 1;
    // Doubling adds one mask bit, so an entry either stays in bucket i or moves to i + oldSize.
    // For example, hash 13 sits in bucket 5 under mask 7 and in bucket 13 under mask 15.
    FBuckets.resize(static_cast<size_t>(oldSize) * 2, nullptr);
    FMask = oldSize * 2 - 1;
    // Only old buckets are scanned. Moved entries land at oldSize or above and are never
    // revisited.
    for (quint32 i = 0; i < oldSize; ++i) {
        THashEntry *previous = nullptr;
        THashEntry *entry = FBuckets[i];
        while (entry) {
            THashEntry *next = entry->Next;
            const quint32 bucket = entry->Hash & FMask;
            if (bucket != i) {
                (previous ? previous->Next : FBuckets[i]) = next;
                entry->Next = FBuckets[bucket];
                FBuckets[bucket] = entry;
            } else {
                previous = entry;
            }
            entry = next;
        }
    }
}

qint32 THashInteger::Value(QStringView key) const
{
    const THashEntry *entry = FindEntry(key);
    return entry ? static_cast<const TIntegerEntry *>(entry)->Value : 0;
}

void THashInteger::SetValue(const QString &key, qint32 value)
{
    bool added = false;
    // If the key already exists, its value is overwritten, so the added flag is not needed here.
    static_cast<TIntegerEntry *>(SetEntry(key, &added))->Value = value;
}
