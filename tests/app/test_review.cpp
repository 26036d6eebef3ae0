#include "WorkbenchFixture.h"

#include <QCollator>

#include <algorithm>
#include <iterator>
#include <random>

using namespace DateTimeUtil;

namespace {

QList<TDateTime> Dates(const TfmMain &fm)
{
    QList<TDateTime> dates;
    for (const TListRow &row : fm.lvImport.Items)
        dates << row.Data->Date();
    return dates;
}

QStringList Payees(const TfmMain &fm)
{
    QStringList payees;
    for (const TListRow &row : fm.lvImport.Items)
        payees << row.Data->Payee();
    return payees;
}

} // namespace

class ReviewTest : public WorkbenchTest
{
protected:
    // Four transactions of one account: amounts 5, -3, 5, 1 in load order.
    TfmMain &Loaded()
    {
        TfmMain &fm = Form();
        TParsedAccount *A = Account(QStringLiteral("1"), atBank);
        AddTransaction(fm, A, QStringLiteral("delta"), 5, Day(2024, 3, 4));
        AddTransaction(fm, A, QStringLiteral("Alpha"), -3, Day(2024, 3, 1));
        AddTransaction(fm, A, QStringLiteral("charlie"), 5, Day(2024, 3, 2));
        AddTransaction(fm, A, QStringLiteral("bravo"), 1, Day(2024, 3, 3));
        fm.UpdateTransactionsView();
        return fm;
    }
};

TEST_F(ReviewTest, ColumnsFollowTheViewAndStartSortedByRowNumber)
{
    TfmMain &fm = Form();
    ASSERT_EQ(fm.lvImport.Columns.size(), static_cast<std::size_t>(TParsedTransactionView::ColumnCount()));
    EXPECT_EQ(fm.lvImport.Columns[vcRow].SortDirection, TSortDirection::Ascending);
    EXPECT_TRUE(fm.lvImport.Columns[vcAmount].RightAligned);
    EXPECT_FALSE(fm.lvImport.Columns[vcName].RightAligned);
}

TEST_F(ReviewTest, SortingByAmountStepsAscendingThenDescendingAndKeepsTies)
{
    TfmMain &fm = Loaded();
    fm.lvImportColumnClick(vcAmount);
    EXPECT_EQ(Payees(fm), (QStringList{"Alpha", "bravo", "delta", "charlie"}));
    EXPECT_EQ(fm.lvImport.Columns[vcRow].SortDirection, TSortDirection::None);
    fm.lvImportColumnClick(vcAmount);
    EXPECT_EQ(fm.lvImport.Columns[vcAmount].SortDirection, TSortDirection::Descending);
    // The two 5s keep their order from before this click.
    EXPECT_EQ(Payees(fm), (QStringList{"delta", "charlie", "bravo", "Alpha"}));
    fm.lvImportColumnClick(vcAmount);
    EXPECT_EQ(fm.lvImport.Columns[vcAmount].SortDirection, TSortDirection::Ascending);
}

TEST_F(ReviewTest, SortingByNameComparesTheMappedPayeeTextAndRowNumberRestoresLoadOrder)
{
    TfmMain &fm = Loaded();
    fm.PayeeMapping = QStringList{QStringLiteral("delta=aardvark")};
    fm.PayeeMappingExit();
    fm.lvImportColumnClick(vcName);
    EXPECT_EQ(Payees(fm), (QStringList{"delta", "Alpha", "bravo", "charlie"}));
    fm.lvImportColumnClick(vcDate);
    EXPECT_EQ(Payees(fm), (QStringList{"Alpha", "charlie", "bravo", "delta"}));
    fm.lvImportColumnClick(vcRow);
    EXPECT_EQ(Payees(fm), (QStringList{"delta", "Alpha", "charlie", "bravo"}));
}

// Sorting by a text column formats that column alone: a grid of a million rows
// must not hold every row's texts because it was sorted once.
TEST_F(ReviewTest, SortingByTextFormatsNoRowsCells)
{
    TfmMain &fm = Loaded();
    for (int column : {vcName, vcName, vcMemo, vcCurrency, vcDate, vcAmount, vcRow})
        fm.lvImportColumnClick(column);
    for (const TListRow &row : fm.lvImport.Items)
        EXPECT_FALSE(row.CellsMade()) << row.Data->Payee().toStdString();

    // Rows that were shown keep their cells through a sort.
    fm.Cells(fm.lvImport.Items[2]);
    TParsedTransaction *shown = fm.lvImport.Items[2].Data;
    fm.lvImportColumnClick(vcName);
    for (const TListRow &row : fm.lvImport.Items)
        EXPECT_EQ(row.CellsMade(), row.Data == shown) << row.Data->Payee().toStdString();
}

// The order of a text column is that of the collated full-row cell texts, stable
// and stepping ascending then descending, whether or not some rows were shown.
TEST_F(ReviewTest, SortingByTextFollowsTheCollatedCellTexts)
{
    TfmMain &fm = Form();
    struct TCase
    {
        const char *payee;
        const char *memo;
        const char *account;
    };
    const TCase cases[] = {
        {"\u00e9clair", "b", "10"}, {"Eclair", "a", "9"}, {"zebra", "", "10"},
        {"eclair", "b", "2"},       {"", "B", "9"},       {"apple", "a", "10"},
        {"Zebra", "\u00e4", "1"},   {"10 Main", "", "2"}, {"9 Main", "c", "9"},
        {"apple", "A", "10"},
    };
    for (const TCase &c : cases) {
        TParsedTransaction *T = AddTransaction(fm, Account(QString::fromUtf8(c.account), atBank),
                                               QString::fromUtf8(c.payee), -1, Day(2024, 5, 1));
        T->SetMemo(QString::fromUtf8(c.memo));
    }
    fm.UpdateTransactionsView();
    // Some rows shown already: their made cells and the others' single texts
    // must sort alike.
    fm.Cells(fm.lvImport.Items[1]);
    fm.Cells(fm.lvImport.Items[6]);

    QCollator collator(LocaleInfo::UserLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (int column : {vcName, vcMemo, vcAccountNum}) {
        fm.lvImportColumnClick(vcRow);
        if (fm.lvImport.Columns[vcRow].SortDirection != TSortDirection::Ascending)
            fm.lvImportColumnClick(vcRow);
        // The reference sorts copies of the rows by their full cell lists.
        std::vector<TListRow> expected = fm.lvImport.Items;
        const auto text = [&](const TListRow &row) { return fm.Cells(row).value(column); };
        std::stable_sort(expected.begin(), expected.end(), [&](const TListRow &a, const TListRow &b) {
            return collator.compare(text(a), text(b)) < 0;
        });
        const auto same = [&](const std::vector<TListRow> &want) {
            return std::equal(want.begin(), want.end(), fm.lvImport.Items.begin(), fm.lvImport.Items.end(),
                              [](const TListRow &a, const TListRow &b) { return a.Data == b.Data; });
        };
        fm.lvImportColumnClick(column);
        EXPECT_TRUE(same(expected)) << "ascending, column " << column;
        std::stable_sort(expected.begin(), expected.end(), [&](const TListRow &a, const TListRow &b) {
            return collator.compare(text(a), text(b)) > 0;
        });
        fm.lvImportColumnClick(column);
        EXPECT_TRUE(same(expected)) << "descending, column " << column;
    }
}

// Sorting by text orders the rows exactly as a stable sort by the row-by-row
// comparison does, from whatever order they are in: texts the collator holds
// equal (letter case, "ß" and "ss") keep their order in both directions, and an
// empty text sorts before one of characters the collator ignores.
TEST_F(ReviewTest, SortingByTextGivesTheOrderOfTheRowByRowComparison)
{
    TfmMain &fm = Form();
    const char *const payees[] = {
        "\u00e9clair",
        "Eclair",
        "eclair",
        "\u00c9CLAIR",
        "apple",
        "Apple",
        "APPLE",
        "",
        "\u00ad",
        "\u200b",
        "10 Main",
        "9 Main",
        "Main 10",
        "Main 9",
        "zebra",
        "Zebra",
        "a-b",
        "ab",
        "a b",
        " ab",
        "stra\u00dfe",
        "strasse",
        "\u00c5ngstr\u00f6m",
        "angstrom",
        "r\u00e9sum\u00e9",
        "resume",
        "Resume",
        "1",
        // Letters beyond 16 bits have case too: a text between two that fold
        // alike.
        "\U00010400",
        "\U00010400a",
        "\U00010428",
    };
    const char *const memos[] = {"", "b", "B", "\u00e4", "a", "\u200b", "Ref 10", "Ref 9", "ref 9"};
    const char *const accounts[] = {"10", "9", "2", "", "001", "1", "A1", "a1"};
    std::vector<TParsedAccount *> accountList;
    for (const char *id : accounts)
        accountList.push_back(Account(QString::fromUtf8(id), atBank));
    // Every payee three times, with memos and accounts crossing them, loaded in
    // a shuffled order.
    struct TRow
    {
        const char *payee;
        const char *memo;
        TParsedAccount *account;
    };
    std::vector<TRow> rows;
    const std::size_t payeeCount = std::size(payees);
    for (std::size_t i = 0; i < 3 * payeeCount; ++i)
        rows.push_back({payees[i % payeeCount], memos[(i * 5) % std::size(memos)],
                        accountList[(i * 7) % accountList.size()]});
    std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
    for (const TRow &r : rows) {
        TParsedTransaction *T =
            AddTransaction(fm, r.account, QString::fromUtf8(r.payee), -1, Day(2024, 5, 1));
        T->SetMemo(QString::fromUtf8(r.memo));
    }
    fm.UpdateTransactionsView();
    // Rows that were shown sort by their made cells, the others by one text.
    for (std::size_t i = 0; i < fm.lvImport.Items.size(); i += 4)
        fm.Cells(fm.lvImport.Items[i]);

    // The rows by their numbers in load order.
    const auto order = [](const std::vector<TListRow> &items) {
        std::vector<qint32> numbers;
        for (const TListRow &row : items)
            numbers.push_back(row.Data->Row());
        return numbers;
    };
    // Each click from the order the one before left: no column starts from the
    // load order but the first. The user's locale orders the texts (in Swedish
    // "\u00c5" follows "z"); the C locale has no collation of its own.
    for (const QLocale &locale : {QLocale(QLocale::Swedish, QLocale::Sweden), QLocale::c(),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        LocaleInfo::SetOverride(locale);
        for (int column : {vcName, vcMemo, vcAccountNum, vcName, vcCurrency}) {
            for (const char *direction : {"ascending", "descending"}) {
                std::vector<TListRow> expected = fm.lvImport.Items;
                fm.lvImportColumnClick(column);
                std::stable_sort(expected.begin(), expected.end(), [&](const TListRow &a, const TListRow &b) {
                    return fm.lvImportItemCompare(column, a, b) < 0;
                });
                EXPECT_EQ(order(fm.lvImport.Items), order(expected))
                    << locale.name().toStdString() << ", " << direction << ", column " << column;
            }
        }
    }

    fm.lvImportColumnClick(vcName);
    ASSERT_EQ(fm.lvImport.Columns[vcName].SortDirection, TSortDirection::Ascending);
    const QStringList names = Column(fm, vcName);
    ASSERT_EQ(names.size(), static_cast<qsizetype>(rows.size()));
    EXPECT_EQ(names.mid(0, 3), (QStringList{"", "", ""}));
    for (const QString &name : names.mid(3, 6))
        EXPECT_TRUE(name == QStringLiteral("\u00ad") || name == QStringLiteral("\u200b"))
            << name.toStdString();
    // Names the collator holds equal sit together.
    for (const QString &name : {QStringLiteral("apple"), QStringLiteral("strasse")}) {
        qsizetype first = -1;
        qsizetype last = -1;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (QString::compare(names.at(i), name, Qt::CaseInsensitive) == 0 ||
                (name == QStringLiteral("strasse") && names.at(i) == QStringLiteral("stra\u00dfe"))) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        EXPECT_EQ(last - first + 1, name == QStringLiteral("apple") ? 9 : 6) << name.toStdString();
    }
}

// A long column whose first thousands of texts are all distinct, as numbered
// memos are, and whose later texts repeat earlier ones in another letter case
// or exactly: it sorts as the collator orders it all the same.
TEST_F(ReviewTest, SortingManyMostlyDistinctTextsFollowsTheCollator)
{
    TfmMain &fm = Form();
    TParsedAccount *A = Account(QStringLiteral("1"), atBank);
    constexpr int kDistinct = 4500;
    QStringList memos;
    for (int i = 0; i < kDistinct; ++i) {
        const QString memo = QStringLiteral("Ref %1").arg(static_cast<quint32>(i) * 2654435761u);
        memos << (i % 2 ? memo.toUpper() : memo);
    }
    for (int i = 0; i < 1500; ++i) {
        const QString &earlier = memos.at((i * 7) % kDistinct);
        memos << (i % 3 == 0 ? earlier : i % 3 == 1 ? earlier.toLower() : QString());
    }
    memos << QStringLiteral("\u00ad") << QString() << QStringLiteral("\u00e9") << QStringLiteral("e");
    for (const QString &memo : std::as_const(memos))
        AddTransaction(fm, A, QStringLiteral("p"), -1, Day(2024, 5, 1))->SetMemo(memo);
    fm.UpdateTransactionsView();

    QCollator collator(LocaleInfo::UserLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<TListRow> expected = fm.lvImport.Items;
    const auto memo = [](const TListRow &row) { return row.Data->Memo(); };
    const auto same = [&](const std::vector<TListRow> &want) {
        return std::equal(want.begin(), want.end(), fm.lvImport.Items.begin(), fm.lvImport.Items.end(),
                          [](const TListRow &a, const TListRow &b) { return a.Data == b.Data; });
    };
    std::stable_sort(expected.begin(), expected.end(), [&](const TListRow &a, const TListRow &b) {
        return collator.compare(memo(a), memo(b)) < 0;
    });
    fm.lvImportColumnClick(vcMemo);
    EXPECT_TRUE(same(expected)) << "ascending";
    std::stable_sort(expected.begin(), expected.end(), [&](const TListRow &a, const TListRow &b) {
        return collator.compare(memo(a), memo(b)) > 0;
    });
    fm.lvImportColumnClick(vcMemo);
    EXPECT_TRUE(same(expected)) << "descending";
}

// A row without a transaction stays where the comparison, which holds it equal
// to every row, leaves it.
TEST_F(ReviewTest, SortingByTextLeavesRowsWithoutATransactionAsTheComparisonDoes)
{
    TfmMain &fm = Loaded();
    auto &items = fm.lvImport.Items;
    items.insert(items.begin() + 1, TListRow());
    items.insert(items.begin() + 4, TListRow());
    items.push_back(TListRow());
    for (int clicks = 0; clicks < 3; ++clicks) {
        std::vector<TListRow> expected = items;
        fm.lvImportColumnClick(vcName);
        std::stable_sort(expected.begin(), expected.end(), [&](const TListRow &a, const TListRow &b) {
            return fm.lvImportItemCompare(vcName, a, b) < 0;
        });
        EXPECT_TRUE(std::equal(items.begin(), items.end(), expected.begin(), expected.end(),
                               [](const TListRow &a, const TListRow &b) { return a.Data == b.Data; }))
            << "click " << clicks;
    }
}

TEST_F(ReviewTest, CompareGivesTheSignedDirection)
{
    TfmMain &fm = Loaded();
    const TListRow five = fm.lvImport.Items[0];
    const TListRow minusThree = fm.lvImport.Items[1];
    // No direction yet: every pair is equal.
    EXPECT_EQ(fm.lvImportItemCompare(vcAmount, five, minusThree), 0);
    fm.lvImportColumnClick(vcAmount);
    EXPECT_EQ(fm.lvImportItemCompare(vcAmount, minusThree, five), -1);
    EXPECT_EQ(fm.lvImportItemCompare(vcAmount, five, minusThree), 1);
    EXPECT_EQ(fm.lvImportItemCompare(vcAmount, TListRow(), five), 0);
}

TEST_F(ReviewTest, DoubleClickFlipsOneTransactionAndLeavesItsSplitParts)
{
    TfmMain &fm = Form();
    TParsedAccount *A = Account(QStringLiteral("1"), atBank);
    TParsedTransaction *T = AddTransaction(fm, A, QStringLiteral("shop"), -25, Day(2024, 1, 1));
    auto *part = new TParsedTransaction(A);
    part->SetSplitAmount(-25);
    T->AddSplitTransaction(part);
    fm.UpdateTransactionsView();

    EXPECT_EQ(fm.Cells(fm.lvImport.Items[0]).value(vcAmount), QStringLiteral("-25.00"));
    fm.lvImportDblClick(0);
    EXPECT_EQ(T->Amount(), 25);
    EXPECT_EQ(part->SplitAmount(), -25);
    EXPECT_EQ(fm.Cells(fm.lvImport.Items[0]).value(vcAmount), QStringLiteral("25.00"));
}

TEST_F(ReviewTest, ChangeSignSwapsDepositAndWithdrawalOfEveryRowAndBackAgain)
{
    TfmMain &fm = Form();
    TParsedAccount *A = Account(QStringLiteral("1"), atBank);
    TParsedTransaction *deposit = AddTransaction(fm, A, QStringLiteral("pay"), 10, Day(2024, 1, 1));
    TParsedTransaction *split = AddTransaction(fm, A, QStringLiteral("shop"), -8, Day(2024, 1, 2));
    auto *part = new TParsedTransaction(A);
    part->SetSplitAmount(-8);
    split->AddSplitTransaction(part);
    fm.UpdateTransactionsView();
    fm.lvImport.Items[1].Checked = false;

    fm.btChangeAmountSignClick();
    EXPECT_EQ(deposit->AmountIn(), 0);
    EXPECT_EQ(deposit->AmountOut(), 10);
    EXPECT_EQ(split->Amount(), 8);
    EXPECT_EQ(part->SplitAmount(), 8);
    fm.btChangeAmountSignClick();
    EXPECT_EQ(deposit->AmountIn(), 10);
    EXPECT_EQ(part->SplitAmount(), -8);
}

// Changing signs drops the texts of the rows it changed, so that they show the
// new amounts, and leaves the mapped payees as they are.
TEST_F(ReviewTest, ChangeSignShowsTheNewAmountsOfShownRows)
{
    TfmMain &fm = Loaded();
    fm.PayeeMapping = QStringList{QStringLiteral("delta=Delta Air")};
    fm.PayeeMappingExit();
    EXPECT_EQ(Column(fm, vcAmount), (QStringList{"5.00", "-3.00", "5.00", "1.00"}));
    EXPECT_EQ(Column(fm, vcWithdrawal), (QStringList{"", "3.00", "", ""}));

    fm.btChangeAmountSignClick();
    EXPECT_EQ(Column(fm, vcAmount), (QStringList{"-5.00", "3.00", "-5.00", "-1.00"}));
    EXPECT_EQ(Column(fm, vcWithdrawal), (QStringList{"5.00", "", "5.00", "1.00"}));
    EXPECT_EQ(Column(fm, vcName), (QStringList{"Delta Air", "Alpha", "charlie", "bravo"}));
    fm.lvImportColumnClick(vcAmount);
    EXPECT_EQ(Payees(fm), (QStringList{"delta", "charlie", "bravo", "Alpha"}));
}

TEST_F(ReviewTest, SelectAllSetsEveryCheckMarkAndAClearedGridConvertsNothing)
{
    TfmMain &fm = Loaded();
    fm.ckSelectAllClick(false);
    for (const TListRow &row : fm.lvImport.Items)
        EXPECT_FALSE(row.Checked);
    EXPECT_TRUE(fm.PrepareTransactionList().isEmpty());
    fm.btSaveClick();
    EXPECT_TRUE(UI.SaveShown.empty());
    fm.ckSelectAllClick(true);
    EXPECT_EQ(fm.PrepareTransactionList().size(), 4);
}

TEST_F(ReviewTest, YearChangeDatesOnlyDatesWrittenWithoutAYearAndKeepsTheReview)
{
    TfmMain &fm = Form();
    const QString file = WriteScratch(QStringLiteral("years.qif"), "!Type:Bank\n"
                                                                   "D12/24\nT-1.00\nPno year\n^\n"
                                                                   "D02/29\nT-2.00\nPleap day\n^\n"
                                                                   "D07/04/2024\nT-3.00\nPfour digits\n^\n"
                                                                   "D7/5'24\nT-4.00\nPapostrophe\n^\n"
                                                                   "D2024-07-06\nT-5.00\nPiso\n^\n");
    ASSERT_TRUE(fm.LoadFiles({file}).isEmpty());
    ASSERT_EQ(fm.lvImport.Items.size(), 5u);
    const QList<TDateTime> before = Dates(fm);
    fm.lvImport.Items[0].Checked = false;
    fm.lvImport.Items[3].Checked = false;

    fm.edYearChange(2023);
    const QList<TDateTime> after = Dates(fm);
    EXPECT_EQ(after[0], Day(2023, 12, 24));
    // 29 February has no day in 2023: the date stays as it was read.
    EXPECT_EQ(after[1], before[1]);
    for (int i : {2, 3, 4})
        EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(TDateHelper::DefaultYear, 2023);
    EXPECT_EQ(TDateHelper::CurrentYear(), 2023);
    const bool checked[] = {false, true, true, false, true};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(fm.lvImport.Items[i].Checked, checked[i]) << i;
    const TParsedAccount *A = fm.lvImport.Items[0].Data->Account();
    EXPECT_EQ(A->MinDate(), Day(2023, 12, 24));
    EXPECT_EQ(A->MaxDate(), Day(2024, 7, 6));

    // Choosing the date order reads the file again: the review stays too.
    fm.cbInputDateFormatChange(1);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(fm.lvImport.Items[i].Checked, checked[i]) << i;
}

TEST_F(ReviewTest, PayeeRulesApplyOnEveryFillAndAlwaysStartFromThePayeeAsRead)
{
    TfmMain &fm = Form();
    TParsedAccount *A = Account(QStringLiteral("1"), atBank);
    TParsedTransaction *T = AddTransaction(fm, A, QStringLiteral("AMZN Mktp US*2K3"), -9, Day(2024, 1, 1));
    TParsedTransaction *other = AddTransaction(fm, A, QStringLiteral("Bakery"), -2, Day(2024, 1, 2));
    fm.UpdateTransactionsView();
    EXPECT_EQ(T->MappedPayee(), T->Payee());

    fm.PayeeMapping = QStringList{QStringLiteral("=ignored"), QStringLiteral("*amzn*=Amazon")};
    fm.PayeeMappingExit();
    EXPECT_EQ(T->MappedPayee(), QStringLiteral("Amazon"));
    EXPECT_EQ(other->MappedPayee(), QStringLiteral("Bakery"));
    EXPECT_EQ(Column(fm, vcName), (QStringList{"Amazon", "Bakery"}));

    fm.PayeeMapping = QStringList{QStringLiteral("=Amazon")};
    fm.PayeeMappingExit();
    EXPECT_EQ(T->MappedPayee(), QStringLiteral("AMZN Mktp US*2K3"));
}
