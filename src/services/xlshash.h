#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

// String-keyed hash tables with chained buckets, the index of the ZIP reader's
// entries. Keys compare exactly (case matters). A table starts with 8 buckets
// and doubles when a value is set while it holds more entries than its bucket
// mask; an entry that lands in another bucket then moves to the head of that
// bucket's chain, and a new key goes to the head of its chain.
// The hash is fixed and unseeded, so keys can be made to share one chain: each
// insert then walks every earlier key, and 65 535 such ZIP entry names take
// about 30 s to index. Time only, never memory.
class THash
{
public:
    THash();
    virtual ~THash();
    THash(const THash &) = delete;
    THash &operator=(const THash &) = delete;

    // h := h * 33 + c over the UTF-16 code units, then h + (h >> 5), all
    // wrapping in 32 bits: "abc" hashes to 112371. The bucket is hash AND mask.
    static quint32 HashOf(QStringView key);

    bool KeyExists(QStringView key) const;
    int Count() const { return FCount; }
    int BucketCount() const { return static_cast<int>(FMask) + 1; }

protected:
    struct THashEntry
    {
        virtual ~THashEntry() = default;
        THashEntry *Next = nullptr;
        quint32 Hash = 0;
        QString Key;
    };

    THashEntry *FindEntry(QStringView key) const;
    // The entry of key, made when there is none (added says so). The table
    // grows first, whether or not the key is new.
    THashEntry *SetEntry(const QString &key, bool *added);
    // A new, unlinked entry of the table's own kind.
    virtual THashEntry *NewEntry() const;

    template <typename Visit> void ForEachEntry(Visit visit) const
    {
        for (THashEntry *head : FBuckets)
            for (THashEntry *entry = head; entry; entry = entry->Next)
                visit(entry);
    }

private:
    THashEntry *FindEntry(QStringView key, quint32 hash) const;
    void Grow();

    std::vector<THashEntry *> FBuckets;
    quint32 FMask;
    int FCount;
};

// A 32-bit integer per key; a missing key reads as 0.
class THashInteger : public THash
{
public:
    qint32 Value(QStringView key) const;
    void SetValue(const QString &key, qint32 value);

protected:
    struct TIntegerEntry : THashEntry
    {
        qint32 Value = 0;
    };
    THashEntry *NewEntry() const override { return new TIntegerEntry; }
};

// An object per key; a missing key reads as nullptr. With FreeOnDestroy (the
// default) the table owns its objects: it deletes them when it is destroyed and
// deletes an object that SetValue replaces.
template <typename T> class THashObject : public THash
{
public:
    explicit THashObject(bool freeOnDestroy = true) : FFreeOnDestroy(freeOnDestroy) {}
    ~THashObject() override
    {
        if (FFreeOnDestroy)
            ForEachEntry([](THashEntry *entry) { delete static_cast<TObjectEntry *>(entry)->Object; });
    }

    T *Value(QStringView key) const
    {
        const THashEntry *entry = FindEntry(key);
        return entry ? static_cast<const TObjectEntry *>(entry)->Object : nullptr;
    }
    void SetValue(const QString &key, T *object)
    {
        bool added = false;
        auto *entry = static_cast<TObjectEntry *>(SetEntry(key, &added));
        if (!added && FFreeOnDestroy && entry->Object != object)
            delete entry->Object;
        entry->Object = object;
    }

    bool FreeOnDestroy() const { return FFreeOnDestroy; }
    void SetFreeOnDestroy(bool value) { FFreeOnDestroy = value; }

protected:
    struct TObjectEntry : THashEntry
    {
        T *Object = nullptr;
    };
    THashEntry *NewEntry() const override { return new TObjectEntry; }

private:
    bool FFreeOnDestroy;
};

// Objects keyed by a number, stored under the number's decimal text, so that
// Value(12) and Value(u"12") are the same object.
template <typename T> class TObjectArray : public THashObject<T>
{
public:
    explicit TObjectArray(bool AFreeOnDestroy) : THashObject<T>(AFreeOnDestroy) {}

    using THashObject<T>::Value;
    using THashObject<T>::SetValue;
    T *Value(int index) const { return Value(QString::number(index)); }
    void SetValue(int index, T *object) { SetValue(QString::number(index), object); }
};
