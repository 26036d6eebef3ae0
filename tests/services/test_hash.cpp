/*
 * Checks a string-keyed hash and the tables built on it. THash::HashOf gives a 32-bit hash over
 * UTF-16 code units. THashInteger maps keys to integers in a bucket array that doubles as it
 * fills. THashObject maps keys to object pointers and may delete them. TObjectArray looks objects
 * up by an integer index whose key is its decimal text.
 */
#include "services/xlshash.h"

#include <gtest/gtest.h>

namespace {

// The expected hashes are fixed values, so any change to the hash function fails here. An empty
// key hashes to 0.
TEST(HashTest, HashOfKeys)
{
    struct Case
    {
        QString key;
        quint32 hash;
    } cases[] = {
        {QString(), 0},
        {u"a"_qs, 100},
        {u"abc"_qs, 112371},
        // Every UTF-16 code unit counts, a surrogate pair as two.
        {u"é"_qs, 240},
        {u"😀"_qs, 1942475},
        // Long keys wrap in 32 bits.
        {u"hello world"_qs, 1278689506u},
        {u"update/vantorel"_qs, 2704246871u},
    };
    // The key goes into the failure message, so a mismatch names its case.
    for (const Case &c : cases)
        EXPECT_EQ(THash::HashOf(c.key), c.hash) << c.key.toStdString();
}

// Traced: 8 buckets give mask 7. Before the ninth insert the count is 8, which passes 7, so the
// table doubles to 16. With 16 buckets and 16 keys, setting the existing key "0" sees 16 pass mask
// 15 and doubles to 32.
TEST(HashTest, BucketsDoubleWhenTheCountPassesTheMask)
{
    THashInteger table;
    EXPECT_EQ(table.BucketCount(), 8);
    for (int i = 0; i < 8; ++i)
        table.SetValue(QString::number(i), i);
    EXPECT_EQ(table.Count(), 8);
    EXPECT_EQ(table.BucketCount(), 8);
    table.SetValue(u"8"_qs, 8);
    EXPECT_EQ(table.Count(), 9);
    EXPECT_EQ(table.BucketCount(), 16);

    // The check comes before the lookup, so updating a key can grow the table too.
    for (int i = 9; i < 16; ++i)
        table.SetValue(QString::number(i), i);
    EXPECT_EQ(table.BucketCount(), 16);
    table.SetValue(u"0"_qs, 100);
    EXPECT_EQ(table.Count(), 16);
    EXPECT_EQ(table.BucketCount(), 32);
}

TEST(HashTest, EveryKeyIsFoundAfterGrowing)
{
    THashInteger table;
    const int n = 5000;
    // Values start at 1 because Value returns 0 for a missing key.
    for (int i = 0; i < n; ++i)
        table.SetValue(u"entry/"_qs + QString::number(i), i + 1);
    EXPECT_EQ(table.Count(), n);
    // 5000 keys pass mask 4095, so the table doubles from 4096 to 8192 buckets.
    EXPECT_EQ(table.BucketCount(), 8192);
    for (int i = 0; i < n; ++i) {
        const QString key = u"entry/"_qs + QString::number(i);
        ASSERT_TRUE(table.KeyExists(key)) << i;
        ASSERT_EQ(table.Value(key), i + 1) << i;
    }
    EXPECT_FALSE(table.KeyExists(u"entry/5000"_qs));
}

TEST(HashTest, KeysCompareExactly)
{
    THashInteger table;
    // "Ab" and "BA" have the same hash, so they share a bucket and its stored hash.
    ASSERT_EQ(THash::HashOf(u"Ab"), THash::HashOf(u"BA"));
    table.SetValue(u"Ab"_qs, 1);
    table.SetValue(u"BA"_qs, 2);
    table.SetValue(u"ab"_qs, 3);
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Value(u"Ab"), 1);
    EXPECT_EQ(table.Value(u"BA"), 2);
    EXPECT_EQ(table.Value(u"ab"), 3);
    EXPECT_FALSE(table.KeyExists(u"AB"));
    // A missing key reads as 0.
    EXPECT_EQ(table.Value(u"AB"), 0);

    table.SetValue(u"Ab"_qs, 7);
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Value(u"Ab"), 7);
}

// Each instance raises the shared counter while it lives, so a test can see which objects a table
// deleted.
struct TCounted
{
    explicit TCounted(int *alive) : FAlive(alive) { ++*FAlive; }
    ~TCounted() { --*FAlive; }
    int *FAlive;
};

// A default table owns its objects. Setting the same pointer again must not free it. A different
// pointer frees the old one. 1 + 20 objects are alive until the table goes out of scope.
TEST(HashTest, ObjectTableOwnsItsObjectsWhenAsked)
{
    int alive = 0;
    {
        THashObject<TCounted> table;
        EXPECT_TRUE(table.FreeOnDestroy());
        auto *first = new TCounted(&alive);
        table.SetValue(u"k"_qs, first);
        table.SetValue(u"k"_qs, first);
        EXPECT_EQ(alive, 1) << "setting the same object again keeps it";
        table.SetValue(u"k"_qs, new TCounted(&alive));
        EXPECT_EQ(alive, 1) << "a replaced object is freed";
        for (int i = 0; i < 20; ++i)
            table.SetValue(QString::number(i), new TCounted(&alive));
        EXPECT_EQ(alive, 21);
        EXPECT_EQ(table.Value(u"missing"), nullptr);
    }
    EXPECT_EQ(alive, 0);

    // Both objects live on the stack, so a table built with false must never delete them.
    TCounted kept(&alive);
    TCounted replaced(&alive);
    {
        THashObject<TCounted> table(false);
        table.SetValue(u"k"_qs, &replaced);
        table.SetValue(u"k"_qs, &kept);
        EXPECT_EQ(table.Value(u"k"), &kept);
    }
    EXPECT_EQ(alive, 2);
}

// Index 11 and key "11" reach the same object. Indexes outside 0..11 give nullptr.
TEST(HashTest, ObjectArrayKeysByDecimalText)
{
    int alive = 0;
    TObjectArray<TCounted> array(true);
    for (int i = 0; i < 12; ++i)
        array.SetValue(i, new TCounted(&alive));
    EXPECT_EQ(array.Count(), 12);
    EXPECT_TRUE(array.KeyExists(u"11"));
    EXPECT_FALSE(array.KeyExists(u"12"));
    EXPECT_EQ(array.Value(11), array.Value(u"11"));
    EXPECT_NE(array.Value(10), array.Value(11));
    EXPECT_EQ(array.Value(-1), nullptr);
    EXPECT_EQ(array.Value(12), nullptr);
}

} // namespace
