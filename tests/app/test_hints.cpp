/*
 * Tests the hint helper, which maps a control name to a hint key and that key's text, and the main
 * window's help pane, which shows those texts. Names are matched against keyword lists regardless
 * of letter case, blanks and punctuation; each list has a key of its own, and a name that matches
 * no list gets the general key. Texts start as the built-in ones, and SetHintText or the window's
 * Translate can replace a text per key. RestoreBuiltInHintTexts puts them back, and HintTest's
 * TearDown calls it after each test.
 */
#include "WorkbenchFixture.h"

#include "app/HintHelper.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

class HintTest : public ::testing::Test
{
protected:
    // The texts are the program's: a test that translates them puts them back.
    void TearDown() override { THintHelper::RestoreBuiltInHintTexts(); }
};

// One expectation: the control name as given, and the key HintKey must return for it.
struct TNameCase
{
    const char *Name;
    int Key;
};

// The controls of the window with their hints, and names that reach the keyword
// lists no visible control reaches.
const TNameCase kNameCases[] = {
    {"btChangeAmountSign", 10439},
    {"cbOFXAccountType", 10440},
    {"laOFXDefaultAccountType", 10440},
    {"edOFXAccountNumber", 10441},
    {"laDefaultAccountNumber", 10441},
    {"edQIFAccountName", 10442},
    {"edOFXBalance", 10443},
    {"laBalance", 10443},
    {"edOFXBankID", 10444},
    {"laOFXBankID", 10444},
    {"cbBranchID", 10445},
    {"laOFXBranchID", 10445},
    {"edOFXCurrency", 10446},
    {"laOFXDefaultCurrency", 10446},
    {"ckMarkCleared", 10447},
    {"cbInputDateFormat", 10450},
    {"laCSVDateFormat", 10450},
    {"ckDeterministicReference", 10451},
    {"laDetectCreditCard", 10452},
    {"ckPayeeMemoDuplicate", 10453},
    {"cbOFXEncoding", 10454},
    {"laOFXEncoding", 10454},
    {"cbFieldSeparator", 10455},
    {"edINTUBID", 10456},
    {"ckLimitMemo", 10457},
    {"ckNoBodyDetection", 10458},
    {"ckOpenAfterSave", 10459},
    {"cbTarget", 10460},
    {"laTarget1", 10460},
    // Letter case, blanks and punctuation of the name do not matter.
    {"EDOFXACCOUNTNUMBER", 10441},
    {"Account Number:", 10441},
    {"Bank.ID", 10444},
    // Everything else gets the general hint.
    {"lvImport", 10461},
    {"edFileName", 10461},
    {"edYear", 10461},
    {"btReadFile", 10461},
    {"btConvert", 10461},
    {"ckSelectAll", 10461},
    {"tsTransactions", 10461},
    {"Account", 10461},
    // Names lose "#" before the comparison and keywords keep it, so the keyword
    // "Account#" never matches.
    {"Account #", 10461},
    {"Account#", 10461},
    {"", 10461},
};

TEST_F(HintTest, ControlNamesGiveTheirHint)
{
    for (const TNameCase &c : kNameCases) {
        const QString name = QString::fromLatin1(c.Name);
        // Both paths must agree: HintKey picks the key, and GetHint returns that key's built-in
        // text, never empty and with no button link for any of these names.
        EXPECT_EQ(THintHelper::HintKey(name), c.Key) << c.Name;
        // The second argument is a product name; a later test shows that it leaves the text
        // unchanged.
        const THintPackage p = THintHelper::GetHint(name, QStringLiteral("Vantorel"));
        EXPECT_EQ(p.Hint, THintHelper::BuiltInHintText(c.Key)) << c.Name;
        EXPECT_FALSE(p.Hint.isEmpty()) << c.Name;
        EXPECT_TRUE(p.ButtonURL.isEmpty()) << c.Name;
    }
}

TEST_F(HintTest, EveryKeywordListIsReachedInOrder)
{
    // Collects every key that some test name reaches, so a keyword list that no name reaches fails
    // below.
    QSet<int> reached;
    for (const TNameCase &c : kNameCases)
        reached.insert(c.Key);
    QSet<int> listed;
    int previous = 0;
    // Walks the keyword table in its stored order; previous starts at 0, below any key, so the
    // first entry passes the order check and each later key must be strictly greater.
    for (const THintHelper::TKeywordHint &k : THintHelper::KeywordHints()) {
        listed.insert(k.Key);
        EXPECT_TRUE(reached.contains(k.Key)) << "no name reaches " << k.Keywords;
        // Each list is hint text of its own, in key order.
        EXPECT_GT(k.Key, previous) << k.Keywords;
        previous = k.Key;
        EXPECT_FALSE(THintHelper::BuiltInHintText(k.Key).isEmpty()) << k.Key;
    }
    // The count of distinct keys must equal KeywordHintCount, so no two lists share a key; the
    // general key and the two keys without built-in text must belong to no list.
    EXPECT_EQ(listed.size(), THintHelper::KeywordHintCount);
    EXPECT_FALSE(listed.contains(THintHelper::GeneralHintKey));
    EXPECT_FALSE(listed.contains(10448));
    EXPECT_FALSE(listed.contains(10449));
}

TEST_F(HintTest, ProductDoesNotChangeTheHint)
{
    const QString name = QStringLiteral("edOFXAccountNumber");
    // An empty product name and a different one give the same text, and the one-argument GetHint
    // yields that text too.
    EXPECT_EQ(THintHelper::GetHint(name, QString()).Hint,
              THintHelper::GetHint(name, QStringLiteral("Other")).Hint);
    EXPECT_EQ(THintHelper::GetHint(name).Hint,
              QStringLiteral("Account ID(#,number) is important for multiple accounts. Use different "
                             "number for different accounts."));
    // An empty name falls through every keyword list to the general hint.
    EXPECT_EQ(THintHelper::GetHint(QString()).Hint,
              QStringLiteral("Hover your mouse over things that are not clear. Visit Help page to see a "
                             "brief introduction about how the process works"));
}

TEST_F(HintTest, BuiltInTextsCoverTheHintKeys)
{
    // Every key from FirstHintKey to LastHintKey inclusive counts as a hint key, and while nothing
    // is translated HintText returns its built-in text.
    for (int key = THintHelper::FirstHintKey; key <= THintHelper::LastHintKey; ++key) {
        EXPECT_TRUE(THintHelper::IsHintKey(key)) << key;
        EXPECT_EQ(THintHelper::HintText(key), THintHelper::BuiltInHintText(key)) << key;
        // Only the two date-format hints have no built-in text.
        EXPECT_EQ(THintHelper::BuiltInHintText(key).isEmpty(), key == 10448 || key == 10449) << key;
    }
    EXPECT_EQ(THintHelper::BuiltInHintText(10447),
              QStringLiteral("To set imported transactions as cleared, use the \"Mark transactions as "
                             "cleared\" checkbox."));
    // 10438 and 10462 sit just beside the lowest and highest keys used above; they, zero and a
    // negative value are not hint keys and have no text.
    for (int key : {10438, 10462, 0, -1}) {
        EXPECT_FALSE(THintHelper::IsHintKey(key)) << key;
        EXPECT_TRUE(THintHelper::HintText(key).isEmpty()) << key;
    }
}

TEST_F(HintTest, TranslatedTextsReplaceTheirKeyOnly)
{
    // Kept to prove that setting other keys leaves the text of 10440 untouched.
    const QString other = THintHelper::HintText(10440);
    // SetHintText accepts any key in the range, even 10448, which has no built-in text, and
    // returns false for keys outside the range.
    EXPECT_TRUE(THintHelper::SetHintText(10441, QStringLiteral("Kontonummer")));
    EXPECT_TRUE(THintHelper::SetHintText(10461, QStringLiteral("Allgemein")));
    EXPECT_TRUE(THintHelper::SetHintText(10448, QStringLiteral("QuickBooks")));
    EXPECT_FALSE(THintHelper::SetHintText(10462, QStringLiteral("nicht")));
    EXPECT_FALSE(THintHelper::SetHintText(10438, QStringLiteral("nicht")));

    EXPECT_EQ(THintHelper::GetHint(QStringLiteral("edOFXAccountNumber")).Hint, QStringLiteral("Kontonummer"));
    EXPECT_EQ(THintHelper::GetHint(QStringLiteral("edYear")).Hint, QStringLiteral("Allgemein"));
    // Changing the general key's text also changes what an empty name shows.
    EXPECT_EQ(THintHelper::GetHint(QString()).Hint, QStringLiteral("Allgemein"));
    EXPECT_EQ(THintHelper::HintText(10448), QStringLiteral("QuickBooks"));
    EXPECT_EQ(THintHelper::GetHint(QStringLiteral("cbOFXAccountType")).Hint, other);
    EXPECT_TRUE(THintHelper::HintText(10462).isEmpty());
    // Setting a text leaves the built-in table as it was, which is what RestoreBuiltInHintTexts
    // brings back.
    EXPECT_NE(THintHelper::BuiltInHintText(10441), QStringLiteral("Kontonummer"));

    THintHelper::RestoreBuiltInHintTexts();
    EXPECT_EQ(THintHelper::HintText(10441), THintHelper::BuiltInHintText(10441));
    // After the restore, 10448 is empty again: the set text was dropped, not kept as a built-in
    // one.
    EXPECT_TRUE(THintHelper::HintText(10448).isEmpty());
}

// The pane of the window.
class HelpPaneTest : public WorkbenchTest
{
};

TEST_F(HelpPaneTest, StartShowsTheGeneralHint)
{
    // A window just made by the WorkbenchTest fixture shows the general hint and keeps the hint
    // button hidden.
    const TfmMain &fm = Form();
    EXPECT_EQ(fm.laHelpHint, THintHelper::BuiltInHintText(THintHelper::GeneralHintKey));
    EXPECT_FALSE(fm.btHintVisible);
}

TEST_F(HelpPaneTest, HoveredControlsShowTheirHint)
{
    TfmMain &fm = Form();
    // With false the name is looked up: the pane gets the text of key 10441, and the button stays
    // hidden with no link.
    fm.SetHint(QStringLiteral("edOFXAccountNumber"), false);
    EXPECT_EQ(fm.laHelpHint, THintHelper::BuiltInHintText(10441));
    EXPECT_FALSE(fm.btHintVisible);
    EXPECT_TRUE(fm.HintButtonURL.isEmpty());

    fm.SetHint(QStringLiteral("edYear"), false);
    EXPECT_EQ(fm.laHelpHint, THintHelper::BuiltInHintText(10461));

    // A text shown as it is is not looked up, and hides the button.
    fm.btHintVisible = true;
    // With true the given string is shown as it is, and the button is hidden even though it was
    // set visible just before.
    fm.SetHint(QStringLiteral("edOFXCurrency"), true);
    EXPECT_EQ(fm.laHelpHint, QStringLiteral("edOFXCurrency"));
    EXPECT_FALSE(fm.btHintVisible);
}

TEST_F(HelpPaneTest, LanguageFileTextsReachThePane)
{
    TfmMain &fm = Form();
    // Translate stores texts under the helper's keys, so the pane's later lookups find them.
    fm.Translate(10441, QStringLiteral("Kontonummer"));
    fm.Translate(10461, QStringLiteral("Allgemein"));
    fm.SetHint(QStringLiteral("edOFXAccountNumber"), false);
    EXPECT_EQ(fm.laHelpHint, QStringLiteral("Kontonummer"));
    fm.SetHint(QString(), false);
    EXPECT_EQ(fm.laHelpHint, QStringLiteral("Allgemein"));

    // A hint that a language file emptied leaves the pane as it was.
    fm.Translate(10440, QString());
    // cbOFXAccountType maps to 10440, whose text is now empty, so the pane keeps "Allgemein" from
    // the call before.
    fm.SetHint(QStringLiteral("cbOFXAccountType"), false);
    EXPECT_EQ(fm.laHelpHint, QStringLiteral("Allgemein"));
}

} // namespace
