/*
 * Tests TQIFParser on fixture files and inline lines: account headers and records, where records
 * end, splits, memorized items, category and security lists, field rules, progress reports,
 * stopping and errors. Each test runs with a US English locale and a fixed clock, so dates read
 * month first and "today" is known. The parser registers accounts and securities in registries
 * that outlive a parse, so TearDown empties them before the next test counts them. The Parse
 * helper collects everything the parser reports into a Received value.
 */
#include "formats/qif/QIFParser.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"
#include "recognition/DateHelper.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace DateTimeUtil;

namespace {

QString DataPath(const char *name)
{
    // Joins a fixture name to the test data folder given by the build definition.
    return QStringLiteral(VANTOREL_TEST_DATA "/") + QLatin1StringView(name);
}

QStringList ReadLines(const char *name)
{
    QFile file(DataPath(name));
    // A missing fixture gives no lines instead of failing here, so the test sees an empty parse;
    // the bytes are decoded with TextCodec::Decode, as for real files.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return TextCodec::SplitLines(TextCodec::Decode(file.readAll()));
}

TDateTime At13(int y, int m, int d)
{
    // Parsed dates carry 13:00 as their time of day, so expected dates are built the same way.
    return EncodeDate(y, m, d) + EncodeTime(13, 0);
}

// What the reader reported, in order. Categories are owned here.
struct Received
{
    // The pointers are kept as handed to the callbacks and are not deleted here.
    std::vector<TParsedTransaction *> items;
    std::vector<TParsedTransaction *> memorized;
    std::vector<std::unique_ptr<TParsedCategory>> categories;
    // Every (mode, value) pair passed to the progress callback, in call order.
    std::vector<std::pair<int, int>> progress;
    int stopAfterLines = -1; // LoadCallback(1, ...) returns false from this call on
    // The count ParseStrings returns.
    qint32 result = 0;
};

class QifReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A US English locale makes dates read month first, as 01/15/2021 needs; the fixed clock
        // gives a known today for dates that cannot be read.
        LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates));
        Clock::SetNow(EncodeDate(2024, 6, 1) + EncodeTime(9, 0));
        // Date helper state is reset before and after each test, so no state from another test
        // affects how dates are read.
        TDateHelper::ResetState();
    }
    void TearDown() override
    {
        // Clearing both registries lets each test's counts start at zero.
        TAccountRegistry::DestroyAll();
        TSecurityRegistry::Clear();
        LocaleInfo::Reset();
        Clock::Reset();
        TDateHelper::ResetState();
    }

    // Parses lines as the workbench does; categories and memorized items are
    // collected only when asked for, as the workbench never asks.
    static Received Parse(const QStringList &lines, bool withLists = true, int stopAfterLines = -1,
                          const QString &filename = QStringLiteral("C:\\Users\\me\\Downloads\\bank.qif"))
    {
        Received r;
        r.stopAfterLines = stopAfterLines;
        int lineCalls = 0;
        TImportCategoryItemCallback onCategory;
        TImportMemorizedItemCallback onMemorized;
        // Without lists, both callbacks are passed as empty std::function objects.
        if (withLists) {
            // Each category goes straight into a unique_ptr, so the test owns it and frees it.
            onCategory = [&r](TParsedCategory *c) { r.categories.emplace_back(c); };
            onMemorized = [&r](TParsedTransaction *t) { r.memorized.push_back(t); };
        }
        r.result = TQIFParser::ParseStrings(
            lines, filename,
            [&r, &lineCalls](int mode, int progress) {
                r.progress.emplace_back(mode, progress);
                // Only mode 1 calls are counted. With stopAfterLines 7, seven line calls return
                // true and the eighth and every later one return false.
                if (mode == 1 && r.stopAfterLines >= 0 && ++lineCalls > r.stopAfterLines)
                    return false;
                return true;
            },
            [&r](TParsedTransaction *t) { r.items.push_back(t); }, onCategory, onMemorized, nullptr,
            QString(), QStringLiteral("EUR"));
        return r;
    }
    static Received ParseFixture(const char *name, bool withLists = true)
    {
        // The fixture's own path is passed as the file name, so accounts keep its file name part.
        return Parse(ReadLines(name), withLists, -1, DataPath(name));
    }
};

TEST_F(QifReaderTest, LineSplitterCases)
{
    struct Case
    {
        // In these cases tags are one character except after 'K', where two are taken. A ':'
        // splits SubTag from Value on '!' and 'M' lines but not on 'P' lines. Surrounding spaces
        // and one pair of double quotes are removed, and a lone quote becomes the tag.
        const char *line, *tag, *subTag, *value, *fullValue;
    } cases[] = {
        {"!Type:Bank", "!", "Type", "Bank", "Type:Bank"},
        {"!Account", "!", "", "Account", "Account"},
        {"MRent: May", "M", "Rent", "May", "Rent: May"},
        {"  PCorner Shop  ", "P", "", "Corner Shop", "Corner Shop"},
        {"PA:B", "P", "", "A:B", "A:B"},
        {"KC", "KC", "", "", ""},
        {"KDx", "KD", "", "x", "x"},
        {"\"PQuoted\"", "P", "", "Quoted", "Quoted"},
        {"\"", "\"", "", "", ""},
        {"\"\"", "", "", "", ""},
        {"", "", "", "", ""},
        {"^", "^", "", "", ""},
    };
    for (const Case &c : cases) {
        const TagValue tv = TQIFParser::SplitTagValue(QString::fromUtf8(c.line));
        EXPECT_EQ(tv.Tag, QLatin1StringView(c.tag)) << c.line;
        EXPECT_EQ(tv.SubTag, QLatin1StringView(c.subTag)) << c.line;
        EXPECT_EQ(tv.Value, QLatin1StringView(c.value)) << c.line;
        EXPECT_EQ(tv.FullValue, QLatin1StringView(c.fullValue)) << c.line;
    }
}

TEST_F(QifReaderTest, FileWithoutHeaderIsOneUnnamedAccount)
{
    const Received r = ParseFixture("qif_no_header.qif");
    // The result counts the transactions read: two here.
    ASSERT_EQ(r.result, 2);
    ASSERT_EQ(r.items.size(), 2u);
    ASSERT_EQ(TAccountRegistry::Count(), 1);
    const TParsedAccount *A = TAccountRegistry::Accounts().front();
    // FileName keeps only the file name, without its folder.
    EXPECT_EQ(A->FileName, QStringLiteral("qif_no_header.qif"));
    EXPECT_TRUE(A->AccountName.isEmpty());
    EXPECT_EQ(A->AccountType, atUndetermined);
    EXPECT_EQ(A->Currency, QStringLiteral("EUR"));

    const TParsedTransaction *T = r.items[0];
    // Rows number the transactions read, starting from 1.
    EXPECT_EQ(T->Row(), 1);
    EXPECT_EQ(T->RawDate(), QStringLiteral("01/15/2021"));
    EXPECT_EQ(T->Date(), At13(2021, 1, 15));
    EXPECT_EQ(T->AmountOut(), 45.0);
    EXPECT_EQ(T->Payee(), QStringLiteral("Coffee Shop"));
    EXPECT_EQ(T->CheckNum(), QStringLiteral("101"));
    EXPECT_EQ(T->Memo(), QStringLiteral("Morning: latte"));
    EXPECT_EQ(r.items[1]->Row(), 2);
    EXPECT_EQ(r.items[1]->AmountIn(), 1200.0);
    // Running balance after each transaction, the account holding the sum.
    EXPECT_EQ(T->Balance(), -45.0);
    // The running balance starts from zero: 0 - 45 = -45, then -45 + 1200 = 1155.
    EXPECT_EQ(r.items[1]->Balance(), 1155.0);
    EXPECT_EQ(A->Balance, 1155.0);
}

TEST_F(QifReaderTest, SecondTypeHeaderContinuesTheFirstAccount)
{
    const Received r = ParseFixture("qif_bank_then_ccard.qif");
    ASSERT_EQ(r.items.size(), 2u);
    // The credit card header opens no new account, and the single account keeps the first header's
    // name and type.
    ASSERT_EQ(TAccountRegistry::Count(), 1);
    const TParsedAccount *A = TAccountRegistry::Accounts().front();
    EXPECT_EQ(A->AccountName, QStringLiteral("Bank"));
    EXPECT_EQ(A->AccountRawType, QStringLiteral("Bank"));
    EXPECT_EQ(A->AccountType, atBank);
    EXPECT_EQ(r.items[1]->Account(), A);
}

TEST_F(QifReaderTest, AccountRecordsNameTheBlocksAndKeepBalancesAfterEachTransaction)
{
    const Received r = ParseFixture("qif_account_records.qif");
    // Five transactions in all: three in Checking and two in Visa.
    ASSERT_EQ(r.result, 5);
    // The account list under !Option:AutoSwitch is skipped, and accounts only
    // listed without transactions do not survive.
    ASSERT_EQ(TAccountRegistry::Count(), 2);
    const TParsedAccount *checking = TAccountRegistry::Accounts().at(0);
    const TParsedAccount *visa = TAccountRegistry::Accounts().at(1);
    EXPECT_EQ(checking->AccountName, QStringLiteral("Checking"));
    EXPECT_EQ(checking->AccountType, atBank);
    EXPECT_EQ(visa->AccountName, QStringLiteral("Visa"));
    EXPECT_EQ(visa->AccountRawType, QStringLiteral("CCard"));
    EXPECT_EQ(visa->AccountType, atCreditCard);

    // The block closed by the next !Account has its balances derived again; they
    // must still be the balance after each transaction.
    ASSERT_EQ(checking->TransactionCount(), 3);
    // Each checking transaction lowers the balance from 100 to 70 and then to 50, and the
    // account's Balance equals the last of these.
    const double expected[] = {100, 70, 50};
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(checking->Transactions().at(i)->Balance(), expected[i]) << i;
    EXPECT_DOUBLE_EQ(checking->Balance, 50);
    ASSERT_EQ(visa->TransactionCount(), 2);
    // Visa's balance goes from -12 after the first charge to -20 after the second.
    EXPECT_DOUBLE_EQ(visa->Transactions().at(0)->Balance(), -12);
    EXPECT_DOUBLE_EQ(visa->Transactions().at(1)->Balance(), -20);
    for (const TParsedTransaction *T : r.items)
        EXPECT_EQ(T->FileName(), QStringLiteral("qif_account_records.qif"));
}

TEST_F(QifReaderTest, RecordEndGluedToDataStartsTheNextRecord)
{
    const Received r = ParseFixture("qif_glued_caret.qif");
    ASSERT_EQ(r.items.size(), 3u);
    EXPECT_EQ(r.items[0]->Payee(), QStringLiteral("First"));
    EXPECT_EQ(r.items[1]->Date(), At13(2020, 1, 3));
    EXPECT_EQ(r.items[1]->Payee(), QStringLiteral("Second"));
    EXPECT_EQ(r.items[2]->Date(), At13(2020, 1, 4));
    EXPECT_EQ(r.items[2]->AmountOut(), 3.0);
    // One progress call per line read, the glued rest counted as a line of its own.
    const int lineCalls = static_cast<int>(
        std::count_if(r.progress.begin(), r.progress.end(), [](const auto &p) { return p.first == 1; }));
    // Thirteen line calls means the glued rest of a line was counted as a separate line.
    EXPECT_EQ(lineCalls, 13);
}

TEST_F(QifReaderTest, BlankLineEndsARecordOnlyBeforeAClearedFlag)
{
    const Received r = ParseFixture("qif_blank_before_c.qif");
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0]->Payee(), QStringLiteral("First"));
    // The first record ended before the cleared flag, so the flag went to the second transaction.
    EXPECT_TRUE(r.items[0]->Cleared().isEmpty());
    const TParsedTransaction *T = r.items[1];
    EXPECT_EQ(T->Cleared(), QStringLiteral("X"));
    EXPECT_EQ(T->AmountOut(), 2.0);
    // The blank line before "D" did not end the record.
    EXPECT_EQ(T->Payee(), QStringLiteral("Still second"));
    EXPECT_EQ(T->Date(), At13(2020, 1, 4));
}

TEST_F(QifReaderTest, SplitsInAnyOrderZeroSplitsAndTransferredAmounts)
{
    const Received r = ParseFixture("qif_splits.qif");
    // The result counts only the four top-level transactions; split parts are not included.
    ASSERT_EQ(r.result, 4);
    ASSERT_EQ(r.items.size(), 4u);

    const TParsedTransaction *market = r.items[0];
    ASSERT_TRUE(market->SplitParent());
    ASSERT_EQ(market->Split().size(), 2);
    EXPECT_EQ(market->GetSplitCategory(0), QStringLiteral("Food"));
    // Split amounts keep the sign of the parent, and -60 plus -40 gives the market's -100.
    EXPECT_EQ(market->GetSplitAmounts(0), -60.0);
    EXPECT_EQ(market->Split().at(0)->Memo(), QStringLiteral("Weekly shop"));
    EXPECT_EQ(market->GetSplitCategory(1), QStringLiteral("Household"));
    EXPECT_EQ(market->Split().at(1)->Memo(), QStringLiteral("Detergent"));
    EXPECT_EQ(market->GetSplitAmounts(1), -40.0);
    // Each part copies the payee, date and account of its parent.
    for (const TParsedTransaction *P : market->Split()) {
        EXPECT_TRUE(P->SplitPart());
        EXPECT_EQ(P->Payee(), QStringLiteral("Market"));
        EXPECT_EQ(P->Date(), At13(2021, 2, 1));
        EXPECT_EQ(P->Account(), market->Account());
    }
    EXPECT_EQ(market->Amount(), -100.0);

    // Parts that all carry zero make an ordinary transaction.
    const TParsedTransaction *pharmacy = r.items[1];
    EXPECT_FALSE(pharmacy->SplitParent());
    EXPECT_TRUE(pharmacy->Split().isEmpty());
    EXPECT_EQ(pharmacy->SplitAmount(), -30.0);

    // "$" gives the amount when there is none, else the transferred amount.
    EXPECT_EQ(r.items[2]->Amount(), 250.0);
    EXPECT_EQ(r.items[2]->AmountTransferred(), 0.0);
    EXPECT_EQ(r.items[3]->Amount(), -50.0);
    EXPECT_EQ(r.items[3]->AmountTransferred(), 75.0);

    // Parts stay in the account but not in the running balance.
    const TParsedAccount *A = market->Account();
    // The count includes split parts as well as the four reported transactions.
    EXPECT_EQ(A->TransactionCount(), 8);
    // Only top-level amounts enter the balance: -100 - 30 + 250 - 50 = 70.
    EXPECT_EQ(A->Balance, 70.0);
    EXPECT_EQ(r.items[3]->Balance(), 70.0);
}

TEST_F(QifReaderTest, MemorizedTransactionsAreCountedAndReportedOnlyToTheirCallback)
{
    {
        const Received r = ParseFixture("qif_memorized.qif", false);
        // Without lists, memorized items are not reported but still count: two memorized items
        // plus one transaction make 3.
        EXPECT_EQ(r.result, 3);
        ASSERT_EQ(r.items.size(), 1u);
        EXPECT_EQ(r.items[0]->Payee(), QStringLiteral("Bakery"));
        // Not reported, still in the account and in its balance.
        const TParsedAccount *A = r.items[0]->Account();
        EXPECT_EQ(A->TransactionCount(), 3);
        EXPECT_EQ(A->Balance, 1905.0);
        // The memorized items' account takes this name instead of the fixture's file name.
        EXPECT_EQ(A->FileName, QStringLiteral("Memorized(Internal)"));
        EXPECT_EQ(A->AccountType, atBank);
        // The registry is emptied here so the second parse starts with no accounts.
        TAccountRegistry::DestroyAll();
    }
    const Received r = ParseFixture("qif_memorized.qif", true);
    EXPECT_EQ(r.result, 3);
    ASSERT_EQ(r.memorized.size(), 2u);
    EXPECT_EQ(r.memorized[0]->TransType(), QStringLiteral("Payment transaction"));
    EXPECT_EQ(r.memorized[0]->RawCategory(), QStringLiteral("Utilities"));
    EXPECT_EQ(r.memorized[1]->TransType(), QStringLiteral("Deposit transaction"));
    // Rows continue across both kinds: the memorized items are rows 1 and 2, and the bakery
    // transaction is row 3.
    EXPECT_EQ(r.memorized[1]->Row(), 2);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0]->Row(), 3);
}

TEST_F(QifReaderTest, CategoriesSecuritiesAndInvestmentLines)
{
    const Received r = ParseFixture("qif_lists.qif");
    ASSERT_EQ(r.categories.size(), 2u);
    const TParsedCategory &food = *r.categories[0];
    // Categories are numbered by their own row, starting from 1.
    EXPECT_EQ(food.Row, 1);
    EXPECT_EQ(food.Name, QStringLiteral("Food"));
    EXPECT_EQ(food.Description, QStringLiteral("Groceries and dining"));
    EXPECT_EQ(food.CategoryType, QStringLiteral("E"));
    EXPECT_EQ(food.Budget, 300.0);
    EXPECT_FALSE(food.Tax);
    const TParsedCategory &salary = *r.categories[1];
    EXPECT_EQ(salary.Row, 2);
    EXPECT_EQ(salary.CategoryType, QStringLiteral("I"));
    EXPECT_TRUE(salary.Tax);
    EXPECT_EQ(salary.TaxSchedule, QStringLiteral("W-2"));

    // A security without a symbol is not registered.
    ASSERT_EQ(TSecurityRegistry::Count(), 1);
    EXPECT_EQ(TSecurityRegistry::At(0)->Name, QStringLiteral("Acme Corp"));

    ASSERT_EQ(r.items.size(), 1u);
    const TParsedTransaction *T = r.items[0];
    EXPECT_EQ(T->AccountType(), atInvestment);
    EXPECT_EQ(T->InvestmentAction(), QStringLiteral("Buy"));
    // Both the action and its raw form are kept; for "Buy" they are the same.
    EXPECT_EQ(T->RawInvestmentAction(), QStringLiteral("Buy"));
    EXPECT_TRUE(T->CheckNum().isEmpty());
    EXPECT_EQ(T->StoredPrice(), 25.5);
    EXPECT_EQ(T->Quantity(), 10.0);
    EXPECT_EQ(T->Commission(), 5.0);
    EXPECT_EQ(T->AmountOut(), 260.0);
    // Filled from the security list by name, whatever its case.
    EXPECT_EQ(T->SecurityID(), QStringLiteral("1"));
    EXPECT_EQ(T->SecurityType(), QStringLiteral("Stock"));
    EXPECT_EQ(T->Ticker(), QStringLiteral("ACME"));
}

TEST_F(QifReaderTest, FieldRules)
{
    const Received r = Parse({
        QStringLiteral("!Type:Bank"),
        QStringLiteral("D1/ 2/ 2021"),
        QStringLiteral("T-45.00"),
        QStringLiteral("U-45.0000"),
        QStringLiteral("A12 Main St"),
        QStringLiteral("ASpringfield"),
        QStringLiteral("LFood:Dining/Trip"),
        QStringLiteral("FX"),
        QStringLiteral("Zunknown tag"),
        QStringLiteral("^"),
        QStringLiteral("Dnot a date"),
        QStringLiteral("U12.00"),
        QStringLiteral("^"),
    });
    ASSERT_EQ(r.items.size(), 2u);
    const TParsedTransaction *T = r.items[0];
    // RawDate keeps the spaces, and the date is still read.
    EXPECT_EQ(T->RawDate(), QStringLiteral("1/ 2/ 2021"));
    EXPECT_EQ(T->Date(), At13(2021, 1, 2));
    // The "U" line repeats an amount that is already set.
    EXPECT_EQ(T->AmountOut(), 45.0);
    EXPECT_EQ(T->AmountIn(), 0.0);
    // Address lines are joined with no separator between them.
    EXPECT_EQ(T->Address(), QStringLiteral("12 Main StSpringfield"));
    // The L value is split at '/': the part before goes to RawJustCategory and the rest, slash
    // included, to RawTag.
    EXPECT_EQ(T->RawJustCategory(), QStringLiteral("Food:Dining"));
    EXPECT_EQ(T->RawTag(), QStringLiteral("/Trip"));
    // The F line sets Reimbursed, and the unknown Z line leaves no mark on the transaction.
    EXPECT_EQ(T->Reimbursed(), QStringLiteral("X"));
    // An unreadable date is today's; "U" alone gives the amount.
    EXPECT_EQ(r.items[1]->Date(), Clock::Today());
    EXPECT_EQ(r.items[1]->AmountIn(), 12.0);
}

TEST_F(QifReaderTest, ProgressAndStopping)
{
    const QStringList lines = ReadLines("qif_no_header.qif");
    {
        const Received r = Parse(lines);
        ASSERT_GE(r.progress.size(), 3u);
        // The first call is the start, (0, 0), and the last is the end, (2, 0).
        EXPECT_EQ(r.progress.front(), std::make_pair(0, 0));
        EXPECT_EQ(r.progress.back(), std::make_pair(2, 0));
        // Before each line with the number of transactions finished so far.
        EXPECT_EQ(r.progress.size(), static_cast<size_t>(lines.size()) + 2);
        // Index 0 is the start call, so index 7 is the seventh line call, made after one
        // transaction was finished.
        EXPECT_EQ(r.progress[7], std::make_pair(1, 1));
        TAccountRegistry::DestroyAll();
    }
    // Stopping in the middle of the second record still finishes it as read so far.
    const Received r = Parse(lines, true, 7);
    EXPECT_EQ(r.result, 2);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[1]->Date(), At13(2021, 1, 16));
    EXPECT_EQ(r.items[1]->Amount(), 0.0);
    EXPECT_EQ(r.progress.back(), std::make_pair(2, 0));
}

TEST_F(QifReaderTest, DegenerateInputsLeaveNothingBehind)
{
    // Only marks, blanks, headers, an account listed without transactions, or control characters:
    // none of these should leave a transaction or an account.
    const QStringList inputs[] = {
        {},
        {QStringLiteral("^"), QStringLiteral("^"), QStringLiteral("^^^^")},
        {QString(), QString(), QStringLiteral("   ")},
        {QStringLiteral("!Account"), QStringLiteral("NOnly listed"), QStringLiteral("^")},
        {QStringLiteral("!Type:Bank"), QStringLiteral("!Type:Cat"), QStringLiteral("!Option:AutoSwitch")},
        {QString(QChar(0)), QStringLiteral("\x01\x02"), QStringLiteral("K")},
    };
    for (const QStringList &lines : inputs) {
        const Received r = Parse(lines);
        EXPECT_EQ(r.result, 0) << lines.join(u'|').toStdString();
        EXPECT_TRUE(r.items.empty());
        EXPECT_EQ(TAccountRegistry::Count(), 0) << lines.join(u'|').toStdString();
        ASSERT_GE(r.progress.size(), 2u);
        EXPECT_EQ(r.progress.front(), std::make_pair(0, 0));
        EXPECT_EQ(r.progress.back(), std::make_pair(2, 0));
    }
}

TEST_F(QifReaderTest, ErrorFromACallbackPropagatesAfterCleanUp)
{
    std::vector<std::pair<int, int>> progress;
    const QStringList lines = {QStringLiteral("!Type:Bank"), QStringLiteral("T1"), QStringLiteral("^")};
    // The exception thrown by the transaction callback leaves ParseStrings, but only after the
    // parser has made its end call.
    EXPECT_THROW(TQIFParser::ParseStrings(
                     lines, QStringLiteral("x.qif"),
                     [&progress](int mode, int p) {
                         progress.emplace_back(mode, p);
                         return true;
                     },
                     [](TParsedTransaction *) { throw std::runtime_error("view failed"); }, nullptr, nullptr,
                     nullptr, QString(), QString()),
                 std::runtime_error);
    // The end call (2, 0) was made even though parsing ended in an exception.
    EXPECT_EQ(progress.back(), std::make_pair(2, 0));
}

TEST_F(QifReaderTest, ParseFileReadsLikeParseStrings)
{
    std::vector<QString> payees;
    // ParseFile reads and decodes the file itself, giving the same three payees as the fixture
    // read line by line.
    const qint32 n = TQIFParser::ParseFile(
        DataPath("qif_glued_caret.qif"), [](int, int) { return true; },
        [&payees](TParsedTransaction *t) { payees.push_back(t->Payee()); }, nullptr, nullptr, nullptr,
        QString(), QString());
    EXPECT_EQ(n, 3);
    EXPECT_EQ(payees, (std::vector<QString>{QStringLiteral("First"), QStringLiteral("Second"),
                                            QStringLiteral("Third")}));
    // A file that cannot be opened gives 0 transactions instead of an exception.
    EXPECT_EQ(TQIFParser::ParseFile(
                  DataPath("no_such_file.qif"), [](int, int) { return true; }, [](TParsedTransaction *) {},
                  nullptr, nullptr, nullptr, QString(), QString()),
              0);
}

} // namespace
