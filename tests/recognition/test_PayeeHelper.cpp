/*
 * Tests StripPayeePrefixes and MapPayee through the RecognitionTest fixture. The
 * StripPayeePrefixes cases show bank phrases removed case-insensitively, some signs turned into
 * blanks, full dates dropped at either end, and the result trimmed. One test shows that testing a
 * date can set TDateHelper's confirmed format. The MapPayee cases show "pattern=replacement" rules
 * matched case-insensitively, with '*' at either end of the pattern, where the first matching rule
 * wins.
 */
#include "RecognitionFixture.h"

#include "recognition/PayeeHelper.h"

namespace {

using PayeeHelperTest = RecognitionTest;

TEST_F(PayeeHelperTest, StripsBankPhrases)
{
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("DIRECT DEBIT PAYMENT TO ACME LTD")),
              QStringLiteral("ACME LTD"));
    // "#" becomes a blank rather than vanishing, and inner blanks are not collapsed, which is why
    // two blanks stand before "123".
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("Debit Card Purchase at Joe's Cafe #123")),
              QStringLiteral("Joe's Cafe  123"));
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("BILL PAYMENT VIA FASTER PAYMENT TO JOHN")),
              QStringLiteral("JOHN"));
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("on-line banking BILL PAYMENT TO Gas Co")),
              QStringLiteral("Gas Co"));
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("Debit Card Purchase, SHOP")), QStringLiteral("SHOP"));
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("Online Bill Payment, WATER")), QStringLiteral("WATER"));
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("TRANSFER REFERENCE 123")), QStringLiteral("123"));
    // "^" acts like a blank: the phrase between carets is still found, and the leftovers are
    // trimmed away.
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("^^Direct Debit to^ X ")), QStringLiteral("X"));
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("Credit Payment to Y")), QStringLiteral("Y"));
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("CARD PAYMENT TO Z")), QStringLiteral("Z"));
}

TEST_F(PayeeHelperTest, StripsLeadingAndTrailingDates)
{
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("03/15/2021 STARBUCKS")), QStringLiteral("STARBUCKS"));
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("STARBUCKS 03/15/2021")), QStringLiteral("STARBUCKS"));
    // "15/3/21" is shorter than a full date, so it stays at the start.
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("15/3/21 SHOP")), QStringLiteral("15/3/21 SHOP"));
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("DIRECT DEBIT PAYMENT TO ACME LTD 15/03/2021")),
              QStringLiteral("ACME LTD"));
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("2021-03-15 A 2021-03-16")), QStringLiteral("A"));
    // Ten characters that are no date stay.
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("ACME 1234567890")), QStringLiteral("ACME 1234567890"));
    // A text that is only a date is trimmed but kept.
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral(" 03/15/2021")), QStringLiteral("03/15/2021"));
    EXPECT_EQ(StripPayeePrefixes(QString()), QString());
}

TEST_F(PayeeHelperTest, DateTestMayConfirmOrder)
{
    // Only the side effect matters here: the trailing date is tested, and because its first field
    // 15 can only be a day, the confirmed order becomes d/m/y.
    StripPayeePrefixes(QStringLiteral("SHOP 15/03/2021"));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("d/m/y"));
}

TEST_F(PayeeHelperTest, MapPayeeForms)
{
    const QString amazon = QStringLiteral("AMAZON MKTPLACE PMTS");
    // "*AMAZON*" replaces the whole text; with no stars, as in the next case, only the matched
    // word is replaced.
    EXPECT_EQ(MapPayee(amazon, {QStringLiteral("*AMAZON*=Amazon")}), QStringLiteral("Amazon"));
    EXPECT_EQ(MapPayee(amazon, {QStringLiteral("AMAZON=Amazon.com")}),
              QStringLiteral("Amazon.com MKTPLACE PMTS"));
    const QString tesco = QStringLiteral("POS 1234 TESCO STORES");
    // A leading '*' replaces everything from the start through the match; a trailing '*' replaces
    // everything from the match to the end.
    EXPECT_EQ(MapPayee(tesco, {QStringLiteral("*TESCO=Tesco")}), QStringLiteral("Tesco STORES"));
    EXPECT_EQ(MapPayee(tesco, {QStringLiteral("TESCO*=Tesco")}), QStringLiteral("POS 1234 Tesco"));
    // Blanks around the pattern are trimmed and case is ignored; with no stars only "TESCO" itself
    // is replaced.
    EXPECT_EQ(MapPayee(tesco, {QStringLiteral("  tesco  =Tesco")}), QStringLiteral("POS 1234 Tesco STORES"));
    EXPECT_EQ(MapPayee(QStringLiteral("Café Noir"), {QStringLiteral("CAFÉ=Bar")}),
              QStringLiteral("Bar Noir"));
}

TEST_F(PayeeHelperTest, FirstMatchingRuleWins)
{
    const QStringList rules = {QStringLiteral("*=Unknown"), QStringLiteral("*AMAZON*=Amazon")};
    // Rules are tried in order, so the catch-all "*" wins over the later Amazon rule and matches
    // empty text too.
    EXPECT_EQ(MapPayee(QStringLiteral("AMAZON"), rules), QStringLiteral("Unknown"));
    EXPECT_EQ(MapPayee(QString(), rules), QStringLiteral("Unknown"));
    // "**" also acts as a catch-all.
    EXPECT_EQ(MapPayee(QStringLiteral("x"), {QStringLiteral("**=Any")}), QStringLiteral("Any"));
    EXPECT_EQ(
        MapPayee(QStringLiteral("AMAZON"), {QStringLiteral("SHELL=Shell"), QStringLiteral("amazon*=A")}),
        QStringLiteral("A"));
}

TEST_F(PayeeHelperTest, EmptyPatternsAreSkipped)
{
    // Patterns that are empty after trimming are skipped, and a rule with no "=" leaves the text
    // unchanged.
    EXPECT_EQ(MapPayee(QStringLiteral("Shell"), {QStringLiteral("=x"), QStringLiteral("  =y")}),
              QStringLiteral("Shell"));
    EXPECT_EQ(MapPayee(QStringLiteral("Shell"), {QStringLiteral("SHELL")}), QStringLiteral("Shell"));
    EXPECT_EQ(MapPayee(QStringLiteral("Shell"), {}), QStringLiteral("Shell"));
}

TEST_F(PayeeHelperTest, ReplacementIsUsedAsWritten)
{
    // The replacement is everything after the first "=", kept untrimmed with any further "="
    // inside it.
    EXPECT_EQ(MapPayee(QStringLiteral("Shell 42"), {QStringLiteral("*shell*= Shell = Oil ")}),
              QStringLiteral(" Shell = Oil "));
    // An empty replacement is allowed and yields an empty payee.
    EXPECT_EQ(MapPayee(QStringLiteral("Shell 42"), {QStringLiteral("*shell*=")}), QString());
}

TEST_F(PayeeHelperTest, UpperCasingKeepsPositions)
{
    // "ß" upper-cases to "SS" in full mappings; positions must not shift.
    EXPECT_EQ(MapPayee(QStringLiteral("straße shop"), {QStringLiteral("SHOP=Store")}),
              QStringLiteral("straße Store"));
    // The leading star covers three "ß" characters; if positions had shifted during upper-casing,
    // part of them would remain.
    EXPECT_EQ(MapPayee(QStringLiteral("ßßß x"), {QStringLiteral("*X=y")}), QStringLiteral("y"));
}

} // namespace

namespace {

TEST_F(PayeeHelperTest, PhraseRemovalDoesNotRescanJoinedText)
{
    // Removing the inner phrase joins "BILL PAY" and "MENT TO" into a new
    // phrase, which stays: each phrase is removed where it stood.
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("BILL PAYBILL PAYMENT TOMENT TO X")),
              QStringLiteral("BILL PAYMENT TO X"));
    // Each occurrence is removed where it stood, so the blanks around the second one remain as two
    // blanks between "A" and "B"; the leading blank is trimmed.
    EXPECT_EQ(StripPayeePrefixes(QStringLiteral("bill payment to A bill payment to B")),
              QStringLiteral("A  B"));
}

} // namespace
