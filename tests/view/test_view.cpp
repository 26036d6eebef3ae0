/*
 * Tests for TParsedTransactionView, the static formatter that turns a parsed transaction into one
 * text per view column, with titles, right-aligned titles, number and date patterns and the
 * locale. Each test starts from reset titles and patterns under a US English locale, so expected
 * texts such as "1,234.50" and "03/05/2024" hold. The view keeps one current pattern set, either
 * view or output, chosen by Row or SetFormats, and single-cell calls such as ColumnValue read
 * whichever set is current. Cell, Row and StoredText must agree column by column, and the later
 * tests check that. Accounts built in a test are cleared with the registry in TearDown.
 */
#include "app/view/ParsedTransactionView.h"
#include "platform/Locale.h"

#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using namespace DateTimeUtil;

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A "," locale with its own month names, to tell locale facts from fixed text.
LocaleInfo::Facts CommaFacts()
{
    // Every separator and month name differs from US English, so a "." or "mrt" in a result can
    // only have come from the locale and not from fixed pattern text.
    LocaleInfo::Facts f;
    f.decimalSeparator = QStringLiteral(",");
    f.thousandSeparator = QStringLiteral(".");
    f.dateSeparator = QStringLiteral(".");
    f.shortDatePattern = QStringLiteral("dd.MM.yyyy");
    f.shortMonthNames =
        QStringList{"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
    f.longMonthNames = QStringList{"januari", "februari", "maart",     "april",   "mei",      "juni",
                                   "juli",    "augustus", "september", "oktober", "november", "december"};
    return f;
}

// Shared fixture: the view's titles and patterns are static state, so every test must start from,
// and leave behind, the defaults.
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset comes before the locale override so that no title or pattern set by an earlier
        // test leaks in.
        TParsedTransactionView::Reset();
        LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The registry is destroyed before the view and locale are reset, so accounts made with
        // new in a test do not carry over into the next one.
        TAccountRegistry::DestroyAll();
        TParsedTransactionView::Reset();
        LocaleInfo::Reset();
    }
};

TEST_F(ViewTest, ColumnsAndRightAlignedTitles)
{
    // The header has exactly vcColumnCount titles, in enum order, with six amount/category pairs
    // of split columns at the end.
    EXPECT_EQ(TParsedTransactionView::Header(), QStringList({"Row #",
                                                             "Date",
                                                             "Amount",
                                                             "Deposit",
                                                             "Withdrawal",
                                                             "Name",
                                                             "Memo",
                                                             "Doc #",
                                                             "Reference",
                                                             "Currency",
                                                             "Bank ID",
                                                             "DEBIT/CREDIT",
                                                             "Account Type",
                                                             "Account #",
                                                             "Balance",
                                                             "Split 1",
                                                             "Split Category 1",
                                                             "Split 2",
                                                             "Split Category 2",
                                                             "Split 3",
                                                             "Split Category 3",
                                                             "Split 4",
                                                             "Split Category 4",
                                                             "Split 5",
                                                             "Split Category 5",
                                                             "Split 6",
                                                             "Split Category 6"}));
    EXPECT_EQ(TParsedTransactionView::ColumnCount(), vcColumnCount);
    // RightColumns lists titles rather than indexes, and it includes titles that are not in this
    // header, such as Debit, Price and Commission.
    EXPECT_EQ(TParsedTransactionView::RightColumns(),
              QStringList({"Row #", "Debit", "Credit", "Amount", "Price", "Quantity of Shares", "Commission",
                           "Withdrawal", "Deposit", "Balance", "Split 1", "Split 2", "Split 3", "Split 4",
                           "Split 5", "Split 6"}));
}

TEST_F(ViewTest, TitlesFollowTheLanguage)
{
    // SetTitle returns true only for ids it knows; the two false calls show that unknown ids, zero
    // included, leave the header unchanged.
    EXPECT_TRUE(TParsedTransactionView::SetTitle(10424, QStringLiteral("Einzahlung")));
    EXPECT_TRUE(TParsedTransactionView::SetTitle(10080, QStringLiteral("Kurs")));
    EXPECT_TRUE(TParsedTransactionView::SetTitle(10427, QStringLiteral("Buchungs-ID")));
    EXPECT_TRUE(TParsedTransactionView::SetTitle(10071, QStringLiteral("BLZ")));
    EXPECT_FALSE(TParsedTransactionView::SetTitle(10072, QStringLiteral("x")));
    EXPECT_FALSE(TParsedTransactionView::SetTitle(0, QStringLiteral("x")));

    const QStringList header = TParsedTransactionView::Header();
    // A retitled column keeps its index, so lookups by vc constant still find it.
    EXPECT_EQ(header.at(vcDeposit), "Einzahlung");
    EXPECT_EQ(header.at(vcBankID), "BLZ");
    EXPECT_EQ(header.size(), vcColumnCount);
    // The "Buchungs-ID" title was accepted, but it belongs to no column of this header.
    EXPECT_FALSE(header.contains("Buchungs-ID"));
    const QStringList right = TParsedTransactionView::RightColumns();
    // RightColumns is built from the current titles, so a renamed right-aligned column loses its
    // English title there as well.
    EXPECT_TRUE(right.contains("Einzahlung"));
    EXPECT_TRUE(right.contains("Kurs"));
    EXPECT_FALSE(right.contains("Deposit"));
}

// A title without a language-file key stays English in every language.
TEST_F(ViewTest, EveryColumnTitleHasALanguageKey)
{
    // Every title that TitleKeys maps to a language key is collected, so that any header title
    // missing from the set fails with its own name.
    QSet<QString> keyed;
    for (const TParsedTransactionView::TTitleKey &t : TParsedTransactionView::TitleKeys())
        keyed.insert(t.Title);
    for (const QString &title : TParsedTransactionView::Header())
        EXPECT_TRUE(keyed.contains(title)) << title.toStdString();
}

TEST_F(ViewTest, CellTextsInTheViewPatterns)
{
    // The account supplies the currency, bank ID, account type and account number columns; the
    // transaction alone has none of them.
    auto *account = new TParsedAccount(QStringLiteral("f.qif"));
    account->AccountID = QStringLiteral("555");
    account->SubAccountID = QStringLiteral("777");
    account->BankID = QStringLiteral("021000021");
    account->Currency = QStringLiteral("EUR");
    account->AccountRawType = QStringLiteral("Bank");
    auto *t = new TParsedTransaction(account);
    t->SetRow(3);
    t->SetDate(EncodeDate(2024, 3, 5) + EncodeTime(13, 0));
    // SetAmountIn gives a positive amount, so the same text fills Amount and Deposit while
    // Withdrawal stays empty.
    t->SetAmountIn(1234.5);
    t->SetPayee(QStringLiteral("Payee"));
    t->SetMappedPayee(QStringLiteral("Mapped"));
    t->SetMemo(QStringLiteral("Memo"));
    t->SetCheckNum(QStringLiteral("101"));
    t->SetReference2(QStringLiteral("R2"));
    t->SetTransType(QStringLiteral("CREDIT"));
    t->SetBalance(-9876.545);

    // Passing false selects the view patterns: dates as "yyyy-mmm-dd" and amounts with thousands
    // grouping.
    const QStringList row = TParsedTransactionView::Row(t, false);
    ASSERT_EQ(row.size(), vcColumnCount);
    EXPECT_EQ(row.at(vcRow), "3");
    EXPECT_EQ(row.at(vcDate), "2024-Mar-05");
    EXPECT_EQ(row.at(vcAmount), "1,234.50");
    EXPECT_EQ(row.at(vcDeposit), "1,234.50");
    EXPECT_EQ(row.at(vcWithdrawal), "");
    // The mapped payee wins over the raw payee in the Name column.
    EXPECT_EQ(row.at(vcName), "Mapped");
    EXPECT_EQ(row.at(vcMemo), "Memo");
    EXPECT_EQ(row.at(vcDocNum), "101");
    EXPECT_EQ(row.at(vcReference), "R2");
    EXPECT_EQ(row.at(vcCurrency), "EUR");
    EXPECT_EQ(row.at(vcBankID), "021000021");
    EXPECT_EQ(row.at(vcTransType), "CREDIT");
    EXPECT_EQ(row.at(vcAccountType), "Bank");
    // AccountID and SubAccountID are joined with "-".
    EXPECT_EQ(row.at(vcAccountNum), "555-777");
    // -9876.545 rounds half away from zero to -9,876.55, the same as the positive 2.675 case in
    // NumberPatterns.
    EXPECT_EQ(row.at(vcBalance), "-9,876.55");
    EXPECT_EQ(row.at(vcSplit1), "");
    EXPECT_EQ(row.at(vcSplitCategory1), "");

    TParsedTransaction debit;
    debit.SetAmount(-12);
    EXPECT_EQ(TParsedTransactionView::ColumnValue(&debit, vcAmount), "-12.00");
    EXPECT_EQ(TParsedTransactionView::ColumnValue(&debit, vcDeposit), "");
    // A debit shows its absolute value under Withdrawal and nothing under Deposit; Amount keeps
    // the sign.
    EXPECT_EQ(TParsedTransactionView::ColumnValue(&debit, vcWithdrawal), "12.00");
    // With no account attached, Currency is empty instead of failing.
    EXPECT_EQ(TParsedTransactionView::ColumnValue(&debit, vcCurrency), "");
    // Any column outside 0..vcColumnCount-1, negative or too large, gives an empty text, as does a
    // null transaction below.
    for (int n : {static_cast<int>(vcColumnCount), -1, 1000})
        EXPECT_EQ(TParsedTransactionView::ColumnValue(&debit, n), "") << n;
    EXPECT_EQ(TParsedTransactionView::ColumnValue(nullptr, vcAmount), "");
}

TEST_F(ViewTest, ARowNotBookedYetWithoutADateShowsWhatTheBankWrote)
{
    TParsedTransaction pending;
    pending.SetRawDate(QStringLiteral("Pending"));
    // With no date set, the zero date prints as 1899-Dec-30; the raw text is used only once the
    // row is marked pending.
    EXPECT_EQ(TParsedTransactionView::ColumnValue(&pending, vcDate), "1899-Dec-30") << "no date, not pending";
    pending.SetIsPending(true);
    EXPECT_EQ(TParsedTransactionView::ColumnValue(&pending, vcDate), "Pending");
    pending.SetDate(EncodeDate(2024, 3, 6));
    // A real date wins over the raw text even while the row is still pending.
    EXPECT_EQ(TParsedTransactionView::ColumnValue(&pending, vcDate), "2024-Mar-06");
}

TEST_F(ViewTest, SplitColumns)
{
    TParsedTransaction parent;
    parent.SetAmount(-60);
    TParsedTransaction food, home;
    food.SetRawCategory(QStringLiteral("Groceries"));
    food.SetSplitAmount(-45);
    home.SetRawCategory(QStringLiteral("Household"));
    home.SetSplitAmount(-15);
    // Splits are added in order, so food takes Split 1 and home takes Split 2.
    parent.AddSplitTransaction(&food);
    parent.AddSplitTransaction(&home);
    const QStringList row = TParsedTransactionView::Row(&parent, false);
    EXPECT_EQ(row.mid(vcSplit1, 4), QStringList({"-45.00", "Groceries", "-15.00", "Household"}));
    // On a split transaction, unused split slots show a zero amount but an empty category.
    EXPECT_EQ(row.at(vcSplit3), "0.00");
    EXPECT_EQ(row.at(vcSplitCategory3), "");
    EXPECT_EQ(row.at(vcSplitCategory6), "");
}

// Split columns belong to transactions with split parts: a plain row, whatever
// its amount, leaves every one of them empty in either pattern set.
TEST_F(ViewTest, SplitColumnsAreEmptyOnRowsWithoutParts)
{
    struct Case
    {
        const char *name;
        double amount;
        int parts;
    };
    const Case cases[] = {
        {"plain debit", -60, 0},
        {"plain zero", 0, 0},
        {"plain credit", 250, 0},
        {"one part", -60, 1},
        {"six parts", -60, 6},
    };
    for (const Case &c : cases) {
        TParsedTransaction parent;
        parent.SetAmount(c.amount);
        // The parent is handed raw pointers, so the vector keeps every part alive until the parent
        // has been formatted.
        std::vector<std::unique_ptr<TParsedTransaction>> parts;
        for (int i = 0; i < c.parts; ++i) {
            parts.push_back(std::make_unique<TParsedTransaction>());
            // Part i has amount -(10 + i), so part 0 shows "-10.00", part 1 "-11.00", and so on.
            parts.back()->SetSplitAmount(-10 - i);
            parts.back()->SetRawCategory(QStringLiteral("Cat%1").arg(i));
            parent.AddSplitTransaction(parts.back().get());
        }
        // Both pattern sets are checked, because the empty-split rule must not depend on which one
        // is current.
        for (bool output : {false, true}) {
            const QStringList row = TParsedTransactionView::Row(&parent, output);
            ASSERT_EQ(row.size(), vcColumnCount) << c.name;
            for (int i = 0; i < 6; ++i) {
                const QString amount = row.at(vcSplit1 + 2 * i);
                const QString category = row.at(vcSplitCategory1 + 2 * i);
                // Without parts, the amount cells are empty rather than "0.00", the opposite of
                // the unused slots on a split row.
                if (c.parts == 0) {
                    EXPECT_EQ(amount, "") << c.name << " part " << i << " output " << output;
                    EXPECT_EQ(TParsedTransactionView::Cell(&parent, vcSplit1 + 2 * i, output), "") << c.name;
                } else if (i < c.parts) {
                    EXPECT_EQ(amount, QStringLiteral("-%1.00").arg(10 + i)) << c.name << " part " << i;
                    EXPECT_EQ(category, QStringLiteral("Cat%1").arg(i)) << c.name << " part " << i;
                }
                // Categories past the last part are empty in every case, with or without parts.
                if (i >= c.parts) {
                    EXPECT_EQ(category, "") << c.name << " part " << i;
                }
            }
        }
    }
}

// A single cell is the same text as that column of the full row, whichever
// pattern set was current before.
TEST_F(ViewTest, OneCellIsTheTextOfItsColumnInTheRow)
{
    auto *account = new TParsedAccount(QStringLiteral("f.qif"));
    account->AccountID = QStringLiteral("555");
    account->Currency = QStringLiteral("EUR");
    auto *t = new TParsedTransaction(account);
    t->SetRow(12);
    t->SetDate(EncodeDate(2024, 11, 30) + EncodeTime(9, 5));
    // -1234.565 gives "-1,234.57" in the view set and "-1234.57" in the output set: it rounds away
    // from zero, and the output set has no grouping.
    t->SetAmount(-1234.565);
    t->SetPayee(QStringLiteral("Caf\u00e9 du Nord"));
    t->SetMemo(QStringLiteral("table 4"));
    t->SetBalance(99.5);
    auto *part = new TParsedTransaction(account);
    part->SetRawCategory(QStringLiteral("Dining"));
    part->SetSplitAmount(-1234.565);
    t->AddSplitTransaction(part);

    for (bool output : {false, true}) {
        const QStringList row = TParsedTransactionView::Row(t, output);
        ASSERT_EQ(row.size(), vcColumnCount);
        for (int n = 0; n < vcColumnCount; ++n) {
            // The opposite set is made current on purpose, so Cell has to select its own set from
            // its argument and not reuse the one left behind by Row.
            TParsedTransactionView::SetFormats(!output);
            EXPECT_EQ(TParsedTransactionView::Cell(t, n, output), row.at(n))
                << "column " << n << " output " << output;
            // A stored text is the cell's text in either pattern set.
            if (const QString *stored = TParsedTransactionView::StoredText(t, n)) {
                EXPECT_EQ(*stored, row.at(n)) << "column " << n << " output " << output;
            }
        }
    }
    // StoredText points at the transaction's own string for plain text columns, and is null for
    // computed columns and for out-of-range indexes.
    EXPECT_EQ(TParsedTransactionView::StoredText(t, vcName), &t->MappedPayee());
    EXPECT_EQ(TParsedTransactionView::StoredText(t, vcMemo), &t->Memo());
    for (int n : {static_cast<int>(vcAmount), static_cast<int>(vcDate), static_cast<int>(vcAccountNum),
                  static_cast<int>(vcColumnCount)})
        EXPECT_EQ(TParsedTransactionView::StoredText(t, n), nullptr) << n;
    EXPECT_EQ(TParsedTransactionView::Cell(t, vcAmount, false), "-1,234.57");
    EXPECT_EQ(TParsedTransactionView::Cell(t, vcAmount, true), "-1234.57");
    EXPECT_EQ(TParsedTransactionView::Cell(t, vcColumnCount, false), "");
    EXPECT_EQ(TParsedTransactionView::Cell(nullptr, vcName, false), "");
}

TEST_F(ViewTest, OutputPatternsAndTheLocale)
{
    TParsedTransaction t;
    t.SetDate(EncodeDate(2024, 3, 5) + EncodeTime(13, 0));
    t.SetAmount(-1234567.891);

    // This Row overload fills the given list in place, replacing its stale entry and resizing it
    // to vcColumnCount.
    QStringList row{QStringLiteral("stale")};
    TParsedTransactionView::Row(&t, true, row);
    EXPECT_EQ(row.size(), vcColumnCount);
    // The output set writes dates month first with the locale's date separator.
    EXPECT_EQ(row.at(vcDate), "03/05/2024");
    EXPECT_EQ(row.at(vcAmount), "-1234567.89");

    LocaleInfo::SetOverride(CommaFacts());
    TParsedTransactionView::Row(&t, true, row);
    // The separator follows the comma locale but the field order stays month, day, year, even
    // though the locale's short pattern is day first.
    EXPECT_EQ(row.at(vcDate), "03.05.2024");
    EXPECT_EQ(row.at(vcAmount), "-1234567,89");
    TParsedTransactionView::Row(&t, false, row);
    // The view set takes month names from the locale, hence "mrt" instead of "Mar".
    EXPECT_EQ(row.at(vcDate), "2024-mrt-05");
    EXPECT_EQ(row.at(vcAmount), "-1.234.567,89");

    // Row leaves the chosen set current for single cells.
    EXPECT_EQ(TParsedTransactionView::ColumnValue(&t, vcAmount), "-1.234.567,89");
    // SetFormats(true) selects the output set, so the same amount loses its grouping.
    TParsedTransactionView::SetFormats(true);
    EXPECT_EQ(TParsedTransactionView::ColumnValue(&t, vcAmount), "-1234567,89");
}

TEST_F(ViewTest, PatternSetters)
{
    TParsedTransaction t;
    t.SetDate(EncodeDate(2024, 12, 25) + EncodeTime(13, 0));
    t.SetAmount(2.5);
    // Patterns use "mmmm" for a long month name and ";" to split positive and negative sections.
    TParsedTransactionView::SetViewDateFormat(QStringLiteral("d mmmm yyyy"));
    TParsedTransactionView::SetViewAmountFormat(QStringLiteral("0.0;(0.0)"));
    TParsedTransactionView::SetOutputDateFormat(QStringLiteral("yyyymmdd"));
    TParsedTransactionView::SetOutputAmountFormat(QStringLiteral("0"));
    TParsedTransactionView::SetViewPriceFormat(QStringLiteral("0"));
    TParsedTransactionView::SetViewQuantityFormat(QStringLiteral("0"));
    TParsedTransactionView::SetOutputPriceFormat(QStringLiteral("0"));
    TParsedTransactionView::SetOutputQuantityFormat(QStringLiteral("0"));

    QStringList row = TParsedTransactionView::Row(&t, false);
    EXPECT_EQ(row.at(vcDate), "25 December 2024");
    // 2.5 with pattern "0.0" shows as "2.5"; the negative value below uses the bracketed second
    // section instead of a minus sign.
    EXPECT_EQ(row.at(vcAmount), "2.5");
    t.SetAmount(-2.5);
    EXPECT_EQ(TParsedTransactionView::ColumnValue(&t, vcAmount), "(2.5)");
    row = TParsedTransactionView::Row(&t, true);
    EXPECT_EQ(row.at(vcDate), "20241225");
    // The output amount pattern "0" rounds -2.5 away from zero to "-3".
    EXPECT_EQ(row.at(vcAmount), "-3");
}

TEST_F(ViewTest, NumberPatterns)
{
    struct Case
    {
        const char *pattern;
        double value;
        const char *expected;
    } cases[] = {
        {"0.00;-0.00", -0.004, "0.00"},
        {"0.00;-0.00", 2.675, "2.68"},
        {"0.00;-0.00", 1.005, "1.01"},
        {",0.00;-,0.00", 999.995, "1,000.00"},
        {",0.00;-,0.00", -1234567.891, "-1,234,567.89"},
        {",0.00;-,0.00", 0.5, "0.50"},
        {",0.000000;-,0.000000", 1234.5, "1,234.500000"},
        {"0.00", -3, "-3.00"},
        {"0.00", -0.001, "0.00"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00;(0.00);zero", -0.001, "zero"},
        {"0.00;(0.00)", -3, "(3.00)"},
        {"#,##0.##", 1234.5, "1,234.5"},
        {"#,##0.##", 1234, "1,234"},
        {"#.##", 0.25, ".25"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"$0.00", 5, "$5.00"},
        {"\"EUR \"0.00", 1, "EUR 1.00"},
        {"0.00 CR;0.00 DR", -7, "7.00 DR"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TParsedTransactionView::FormatNumber(c.value, QString::fromLatin1(c.pattern)), c.expected)
            << c.pattern << " " << c.value;
}

TEST_F(ViewTest, DatePatterns)
{
    // 2024-03-05 is a Tuesday, which the "ddd" case relies on.
    const TDateTime d = EncodeDate(2024, 3, 5) + EncodeTime(9, 7, 3);
    struct Case
    {
        const char *pattern, *expected;
    } cases[] = {
        {"yyyy-mmm-dd", "2024-Mar-05"},
        {"mm/dd/yyyy", "03/05/2024"},
        {"d/m/yy", "5/3/24"},
        {"mmmm d, yyyy", "March 5, 2024"},
        {"ddd dd", "Tue 05"},
        {"hh:mm:ss", "09:07:03"},
        {"h:n", "9:7"},
        {"yyyy'T'hh\"h\"nn", "2024T09h07"},
        {"YYYYMMDD", "20240305"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TParsedTransactionView::FormatDate(d, QString::fromLatin1(c.pattern)), c.expected)
            << c.pattern;
    // A date far outside the calendar range formats as an empty text.
    EXPECT_EQ(TParsedTransactionView::FormatDate(1e12, QStringLiteral("yyyy")), "");
}

} // namespace
