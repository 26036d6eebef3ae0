/*
 * Runs TMatchHelper::Match over a table of rows. Each row gives a text, a comma-separated keyword
 * list, the exact and startWith flags and the expected answer. The rows cover case and accent
 * folding, signs dropped from the text, quoted keywords with doubled quotes, empty list entries,
 * and start-with matching. Two loop tests call Match many times, first with one list and then with
 * many different lists, and check that the answers never change.
 */
#include "recognition/MatchHelper.h"

#include <gtest/gtest.h>

namespace {

// One table row; text and keywords are UTF-8 C strings that the test body converts with
// QString::fromUtf8, so rows such as "café" reach Match as proper Unicode.
struct MatchCase
{
    const char *text;
    const char *keywords;
    bool exact;
    bool startWith;
    bool expected;
};

class MatchTable : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(MatchTable, Matches)
{
    const MatchCase &c = GetParam();
    // The streamed message prints the whole row, so a failing instantiation shows which text, list
    // and flags gave the wrong answer.
    EXPECT_EQ(
        TMatchHelper::Match(QString::fromUtf8(c.text), QString::fromUtf8(c.keywords), c.exact, c.startWith),
        c.expected)
        << "text «" << c.text << "» keywords «" << c.keywords << "» exact " << c.exact << " start "
        << c.startWith;
}

// The first three rows show the flags at work: "DEBIT CARD PURCHASE" is a prefix of the text, so
// it matches only with exact off and startWith on. The empty-text rows show that an empty entry
// (",A" or "A,") or a quoted empty keyword matches empty text, while a wholly empty list matches
// nothing.
const MatchCase kCases[] = {
    {"Debit Card Purchase - XYZ", "DEBIT CARD PURCHASE", false, true, true},
    {"Debit Card Purchase - XYZ", "DEBIT CARD PURCHASE", true, true, false},
    {"Debit Card Purchase - XYZ", "DEBIT CARD PURCHASE", true, false, false},
    {"Amount ($)", "AMOUNT", true, false, true},
    {"Acct. No.", "ACCT NO", true, false, true},
    {"AcctNo", "ACCT. NO.", true, false, true},
    {"Payment Sent", "PAYMENTSENT", true, false, false},
    {"Payment Sent", "PAYMENT", false, true, true},
    {"PAYMENT SENT", "PAYMENT_SENT", true, false, true},
    {"Payment/ Sent", "PAYMENT_SENT", true, false, true},
    {"Total:", "TOTAL", true, false, true},
    {"Subtotal", "TOTAL", false, true, false},
    {"Subtotal", "TOTAL", false, false, true},
    {"Starbucks #1234", "STARBUCKS,DONALDS", false, false, true},
    {"McDonalds 55", "STARBUCKS,DONALDS", false, false, true},
    {"Shell", "STARBUCKS,DONALDS", false, false, false},
    {"", ",A", true, false, true},
    {"", "A,", true, false, true},
    {"", "A", true, false, false},
    {"", "A", false, false, false},
    {"", "A", false, true, false},
    {"", "", true, false, false},
    {"", "\"\"", true, false, true},
    {"x", ",A", false, false, false},
    {"ABC", "", false, false, false},
    {"ABC", "   ", true, false, false},
    // Quoted keywords.
    {"Date", "\"DATE\",\"DATUM\",\"POST\"", true, false, true},
    {"Datum:", "\"DATE\",\"DATUM\",\"POST\"", true, false, true},
    {"Posting", "\"DATE\",\"DATUM\",\"POST\"", false, true, true},
    {"A,B", "\"A,B\"", true, false, true},
    {"A", "\"A,B\"", true, false, false},
    {"SAY \"HI\"", "\"SAY\"\"HI\"\"\"", true, false, true},
    {"Date", " \"DATE\" , \"X\" ", true, false, true},
    {"x", "\t\"X\"\t", true, false, true},
    // Keywords keep the characters removed from the text, so they cannot match.
    {"A/B", "A/B", true, false, false},
    {"A/B", "AB", true, false, true},
    // Hyphens, commas, apostrophes and digits stay.
    {"Joe's-1", "JOE'S-1", true, false, true},
    {"Joe's-1", "JOES1", true, false, false},
    // Letter case, accents (locale-aware upper-casing on both sides).
    {"café crème", "CAFÉCRÈME", true, false, true},
    {"CAFÉ", "café", true, false, true},
    {"Straße", "STRASSE", true, false, false},
    {"Straße", "straße", true, false, true},
    {"™Brand®", "BRAND", true, false, true},
    {"€ 5 £ ¥ Â", "5", true, false, true},
    {"a=b|c\\d&e*f#g", "ABCDEFG", true, false, true},
    // Start-with only looks at the first occurrence at the start of the text.
    {"XTOTAL TOTAL", "TOTAL", false, true, false},
    {"TOTAL X", "X,TOTAL", false, true, true},
    // A later keyword may qualify when an earlier one does not.
    {"BALANCE", "OPENING,BALANCE", true, false, true},
};

// ValuesIn turns every kCases row into its own test instance, so one failing row does not hide the
// others.
INSTANTIATE_TEST_SUITE_P(Keywords, MatchTable, ::testing::ValuesIn(kCases));

// Uses the same list object 1000 times: "mar" must keep matching "MAR" under exact matching, and
// "apr" must keep failing.
TEST(MatchHelper, SameListManyTimesGivesSameAnswers)
{
    const QString list = QStringLiteral("\"JAN\",\"FEB\",\"MAR\"");
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(TMatchHelper::Match(QStringLiteral("mar"), list, true, true));
        ASSERT_FALSE(TMatchHelper::Match(QStringLiteral("apr"), list, true, true));
    }
}

// A new list on every round: "k(i+1)" must not match "K(i)", so nothing kept from an earlier list
// may leak into a later call.
TEST(MatchHelper, ManyDifferentListsStayCorrect)
{
    for (int i = 0; i < 2000; ++i) {
        const QString list = QStringLiteral("\"K%1\",\"Z\"").arg(i);
        ASSERT_TRUE(TMatchHelper::Match(QStringLiteral("k%1").arg(i), list, true, false));
        ASSERT_FALSE(TMatchHelper::Match(QStringLiteral("k%1").arg(i + 1), list, true, false));
    }
}

} // namespace
