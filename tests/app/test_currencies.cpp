/*
 * Checks the program's currency table: the box's code list, the code=description list built from
 * it, lookups by code, the "code - description" display text, and how AddCurrency edits the shared
 * list until InitCurrencyList builds it again. The fixture's TearDown rebuilds the list after each
 * test, so an addition made in one test does not reach the next.
 */
#include "app/currencies.h"
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

namespace {

// These are the seven codes the box offers ahead of its alphabetical run, and each also comes
// again in that run; that is why the box holds 173 entries for 166 distinct codes.
const QStringList kMostUsed{QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("EUR"),
                            QStringLiteral("AUD"), QStringLiteral("CAD"), QStringLiteral("NZD"),
                            QStringLiteral("BRL")};

// Returns the text before the first '=' of an entry, so "USD=United States Dollar" gives "USD";
// with no '=' indexOf gives -1, and left(-1) returns the whole string.
QString CodeOf(const QString &entry)
{
    return entry.left(entry.indexOf(u'='));
}

class CurrencyListTest : public ::testing::Test
{
protected:
    // AddCurrency changes the one list of the program.
    void TearDown() override { TCurrencyList::InitCurrencyList(); }
};

TEST_F(CurrencyListTest, BoxListsEveryAdditionAndTheListEveryCodeOnce)
{
    // Both are held by reference so the address check below can prove that the main window's
    // CurrencyItems is this very list object, not a copy.
    const QStringList &box = TCurrencyList::BoxCodes();
    const QStringList &list = TCurrencyList::GetList();
    // 173 is the 7 most used codes plus 166 alphabetical codes; the list drops the repeats and
    // keeps 166.
    ASSERT_EQ(box.size(), 173);
    ASSERT_EQ(list.size(), 166);
    EXPECT_EQ(&TfmMain::CurrencyItems(), &box);

    // The most used codes first, then every code in alphabetical order.
    EXPECT_EQ(box.mid(0, 7), kMostUsed);
    // Everything after the first seven entries must be in ascending order, and a set of the same
    // size proves that it holds no repeats.
    const QStringList alphabetical = box.mid(7);
    EXPECT_TRUE(std::is_sorted(alphabetical.begin(), alphabetical.end()));
    EXPECT_EQ(QSet<QString>(alphabetical.begin(), alphabetical.end()).size(), alphabetical.size());
    // Each most used code appears once at the front and once in its alphabetical place, so exactly
    // twice.
    for (const QString &code : kMostUsed)
        EXPECT_EQ(box.count(code), 2) << code.toStdString();

    // The list keeps each code at its first addition.
    QStringList firstSeen;
    // Builds the expected list order from the first occurrence of each code, so the seven most
    // used codes lead and their later alphabetical repeats are skipped.
    for (const QString &code : box) {
        if (!firstSeen.contains(code))
            firstSeen.append(code);
    }
    QStringList listed;
    for (const QString &entry : list) {
        listed.append(CodeOf(entry));
        EXPECT_EQ(entry.count(u'='), 1) << entry.toStdString();
        // A three-letter code plus '=' is four characters, so anything longer carries a
        // description.
        EXPECT_GT(entry.size(), 4) << "no description: " << entry.toStdString();
    }
    EXPECT_EQ(listed, firstSeen);
    // USD leads because it is the first of the most used codes, and ZWD ends the list because it
    // is last in alphabetical order.
    EXPECT_EQ(list.front(), QStringLiteral("USD=United States Dollar"));
    EXPECT_EQ(list.back(), QStringLiteral("ZWD=Zimbabwe Dollar"));
}

TEST_F(CurrencyListTest, LooksUpDescriptionsByCode)
{
    // An empty description marks a code the list must not know, and that also sets the expected
    // Contains result.
    const struct
    {
        const char *Code;
        const char *Description; // UTF-8
    } cases[] = {
        {"EUR", "Euro Member Countries"},
        {"USD", "United States Dollar"},
        {"BRL", "Brazil Real"},
        {"AED", "United Arab Emirates Dirham"},
        {"TOP", "Tonga Pa'anga"},
        {"STD", "São Principe and Tome Dobra"},
        {"XAF", "Communauté Financière Africaine (BEAC) CFA Franc\u00A0BEAC"},
        {"XPF", "Comptoirs Français du Pacifique (CFP) Franc"},
        {"MXP", "Mexico Peso (old)"},
        {"ZWD", "Zimbabwe Dollar"},
        {"eur", "Euro Member Countries"},
        {"XYZ", ""},
        {"EU", ""},
        {"EURO", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        // Latin-1 is enough for the ASCII codes, but the descriptions hold accented letters and a
        // no-break space, so they are decoded as UTF-8.
        const QString code = QString::fromLatin1(c.Code);
        EXPECT_EQ(TCurrencyList::GetDescription(code), QString::fromUtf8(c.Description)) << c.Code;
        // Contains is true exactly when a description is expected, so lower-case "eur" is known
        // while "EU" and "EURO" do not match as a prefix or as a longer form.
        EXPECT_EQ(TCurrencyList::Contains(code), *c.Description != '\0') << c.Code;
    }
}

TEST_F(CurrencyListTest, DisplayTextIsCodeDashDescription)
{
    EXPECT_EQ(TCurrencyList::DisplayText(QStringLiteral("USD")),
              QStringLiteral("USD - United States Dollar"));
    EXPECT_EQ(TCurrencyList::DisplayText(QStringLiteral("GBP")),
              QStringLiteral("GBP - United Kingdom Pound"));
    // A code the list does not know keeps the dash, with nothing after it.
    EXPECT_EQ(TCurrencyList::DisplayText(QStringLiteral("XYZ")), QStringLiteral("XYZ - "));
    // Every box entry, repeats included, has a description, so none of them shows as the bare
    // "code - " form.
    for (const QString &code : TCurrencyList::BoxCodes())
        EXPECT_FALSE(TCurrencyList::GetDescription(code).isEmpty()) << code.toStdString();
}

TEST_F(CurrencyListTest, AddingReplacesInPlaceOrAppends)
{
    // CAD is already listed, so its entry is replaced where it stands: index 4, after USD, GBP,
    // EUR and AUD. The size stays 166.
    TCurrencyList::AddCurrency(QStringLiteral("CAD"), QStringLiteral("Canadian Dollar"));
    EXPECT_EQ(TCurrencyList::GetDescription(QStringLiteral("CAD")), QStringLiteral("Canadian Dollar"));
    EXPECT_EQ(TCurrencyList::GetList().size(), 166);
    EXPECT_EQ(TCurrencyList::GetList().at(4), QStringLiteral("CAD=Canadian Dollar"));

    // A code the list does not know is appended at the end, which makes 167 entries.
    TCurrencyList::AddCurrency(QStringLiteral("XBT"), QStringLiteral("Bitcoin"));
    EXPECT_EQ(TCurrencyList::GetList().size(), 167);
    EXPECT_EQ(TCurrencyList::GetList().back(), QStringLiteral("XBT=Bitcoin"));
    EXPECT_EQ(TCurrencyList::DisplayText(QStringLiteral("XBT")), QStringLiteral("XBT - Bitcoin"));
    // The box offers the built-in codes only.
    EXPECT_FALSE(TCurrencyList::BoxCodes().contains(QStringLiteral("XBT")));

    // Rebuilding brings back the built-in table: XBT is gone and CAD has its built-in description
    // again.
    TCurrencyList::InitCurrencyList();
    EXPECT_EQ(TCurrencyList::GetList().size(), 166);
    EXPECT_FALSE(TCurrencyList::Contains(QStringLiteral("XBT")));
    EXPECT_EQ(TCurrencyList::GetDescription(QStringLiteral("CAD")), QStringLiteral("Canada Dollar"));
}

} // namespace
