/*
 * Exercises the parsed-transaction and parsed-account model: amount and flag setters, category and
 * text derivation, price and split logic, payee heuristics, account labels and types, account
 * ownership of transactions, balance application, and the account and security registries.
 * Accounts and securities live in process-wide registries, so the fixture forces a US English
 * locale before each test and afterwards destroys every registered account, empties the security
 * registry and resets locale and clock. Heap-allocated transactions attached to an account are
 * owned by it and freed through that teardown, so tests create them with plain new and never
 * delete them.
 */
#include "model/ParsedTransaction.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <memory>

using namespace DateTimeUtil;

namespace {

class ModelTest : public ::testing::Test
{
protected:
    // US English makes "." the decimal separator, which balance strings such as "175.00" rely on;
    // the German test overrides this again.
    void SetUp() override { LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override
    {
        // Destroying every account also deletes the transactions each owns, as
        // DestroyingAccountDestroysItsTransactionsAndNotifies shows, and leaves the registry empty
        // so account numbering and counts restart in the next test.
        TAccountRegistry::DestroyAll();
        TSecurityRegistry::Clear();
        LocaleInfo::Reset();
        // Undoes the fixed tick count set by ListIdCountsRegistryAndTicks.
        Clock::Reset();
    }
};

TEST_F(ModelTest, AmountSetterSplitsSignAndMarksGiven)
{
    struct Case
    {
        // amount is the signed value passed in; in and out are the expected incoming and outgoing
        // magnitudes.
        double amount, in, out;
    } cases[] = {{12.5, 12.5, 0}, {-7.25, 0, 7.25}, {0, 0, 0}};
    for (const auto &c : cases) {
        TParsedTransaction t;
        // Both sides are preset to 99 so the check proves SetAmount overwrites the unused side
        // with zero rather than leaving it.
        t.SetAmountIn(99);
        t.SetAmountOut(99);
        t.SetAmount(c.amount);
        EXPECT_EQ(t.AmountIn(), c.in) << c.amount;
        EXPECT_EQ(t.AmountOut(), c.out) << c.amount;
        // EXPECT_EQ treats -0.0 and 0 as equal, so signbit is what proves a positive or zero
        // amount leaves +0 in AmountOut.
        EXPECT_FALSE(std::signbit(t.AmountOut())) << c.amount;
        EXPECT_EQ(t.Amount(), c.amount);
        // HasAmount is true even for 0: whether an amount was given is tracked apart from its
        // value.
        EXPECT_TRUE(t.HasAmount());
    }
    TParsedTransaction untouched;
    EXPECT_FALSE(untouched.HasAmount());
    EXPECT_FALSE(untouched.isTouched());
}

TEST_F(ModelTest, SettersTouchExceptRawInvestmentAction)
{
    TParsedTransaction t;
    t.SetRawInvestmentAction(QStringLiteral("Buy"));
    // Setting the raw investment action is the one setter here that leaves the touched flag clear.
    EXPECT_FALSE(t.isTouched());
    t.SetCheckNum(QStringLiteral("101"));
    EXPECT_TRUE(t.isTouched());
    t.SetNotTouched();
    EXPECT_FALSE(t.isTouched());
    // An empty memo still counts as present: HasMemo follows the setter call, not the text, so
    // HasCategoryOrMemo is true from the memo alone.
    t.SetMemo(QString());
    EXPECT_TRUE(t.isTouched());
    EXPECT_TRUE(t.HasMemo());
    EXPECT_TRUE(t.HasCategoryOrMemo());
    EXPECT_FALSE(t.HasCategory());
}

TEST_F(ModelTest, PayeeResetsMapping)
{
    TParsedTransaction t;
    t.SetPayee(QStringLiteral("AMAZON MKTPLACE"));
    // Without a mapping, MappedPayee falls back to the payee itself.
    EXPECT_EQ(t.MappedPayee(), QStringLiteral("AMAZON MKTPLACE"));
    t.SetMappedPayee(QStringLiteral("Amazon"));
    // A new payee discards the earlier mapping instead of keeping "Amazon".
    t.SetPayee(QStringLiteral("TESCO"));
    EXPECT_EQ(t.MappedPayee(), QStringLiteral("TESCO"));
}

TEST_F(ModelTest, DateSetsInitiatedDateOnlyOnce)
{
    TParsedTransaction t;
    t.SetDate(EncodeDate(2021, 3, 15));
    t.SetDate(EncodeDate(2021, 3, 16));
    EXPECT_EQ(t.Date(), EncodeDate(2021, 3, 16));
    // Only the first SetDate fills the initiated date; later calls move Date alone.
    EXPECT_EQ(t.InitiatedDate(), EncodeDate(2021, 3, 15));
}

TEST_F(ModelTest, RawCategorySplitsAtFirstSlash)
{
    struct Case
    {
        // raw is the input; just is the text before the first slash, tag the rest including that
        // slash, and later slashes stay in the tag.
        const char *raw, *just, *tag;
    } cases[] = {{"Food:Dining/Trip", "Food:Dining", "/Trip"},
                 {"Food", "Food", ""},
                 {"A/B/C", "A", "/B/C"},
                 {"/Tag", "", "/Tag"}};
    for (const auto &c : cases) {
        TParsedTransaction t;
        t.SetRawCategory(QString::fromUtf8(c.raw));
        EXPECT_EQ(t.RawJustCategory(), QString::fromUtf8(c.just)) << c.raw;
        EXPECT_EQ(t.RawTag(), QString::fromUtf8(c.tag)) << c.raw;
        // Even "/Tag", whose category part is empty, reports a category.
        EXPECT_TRUE(t.HasCategory());
    }
    TParsedTransaction t;
    t.SetRawCategory(QStringLiteral("X/Y"));
    // With no class set, ClassTag falls back to the tag split from the category.
    EXPECT_EQ(t.ClassTag(), QStringLiteral("/Y"));
    t.SetRawClass(QStringLiteral("Biz"));
    // A raw class, once set, takes precedence over the category's tag.
    EXPECT_EQ(t.ClassTag(), QStringLiteral("Biz"));
}

TEST_F(ModelTest, DerivedTexts)
{
    TParsedTransaction t;
    t.SetMemo(QStringLiteral("memo"));
    EXPECT_EQ(t.Description(), QStringLiteral("memo"));
    t.SetPayee(QStringLiteral("payee"));
    // Description prefers the payee and only uses the memo while there is no payee.
    EXPECT_EQ(t.Description(), QStringLiteral("payee"));
    EXPECT_EQ(t.Notes(), QStringLiteral("memo"));
    t.SetReference2(QStringLiteral("R2"));
    // Notes joins the memo and Reference2 with a single space.
    EXPECT_EQ(t.Notes(), QStringLiteral("memo R2"));
    // A transaction built without an account reports an empty name, atUndetermined and a zero
    // balance.
    EXPECT_EQ(t.AccountName(), QString());
    EXPECT_EQ(t.AccountType(), atUndetermined);
    EXPECT_EQ(t.AccountBalance(), 0.0);
}

TEST_F(ModelTest, PriceDerivedFromAmountWhenNotStored)
{
    struct Case
    {
        // A zero stored price means none: Price() then derives one from the magnitude of the
        // amount less commission, divided by quantity and rounded to four decimals.
        double price, amount, commission, quantity, expected;
    } cases[] = {
        {0, -1005, 5, 10, 100},        // (1005 - 5) / 10
        {12.5, -1005, 5, 10, 12.5},    // a stored price wins
        {0, -100, 0, 0, 0},            // no quantity
        {0, 0, 0, 10, 0},              // no amount
        {0, 1, 0, 3, 0.3333},          // four decimals
        {0, 0.00025, 0, 1, 0.0002},    // ties go to the even digit
        {0, 0.00035, 0, 1, 0.0004},
    };
    for (const auto &c : cases) {
        TParsedTransaction t;
        t.SetPrice(c.price);
        t.SetAmount(c.amount);
        t.SetCommission(c.commission);
        t.SetQuantity(c.quantity);
        // The tight tolerance demands the exact four-decimal result, e.g. 1/3 must come out
        // 0.3333, not 0.33333.
        EXPECT_NEAR(t.Price(), c.expected, 1e-12) << c.amount << " / " << c.quantity;
    }
}

TEST_F(ModelTest, SplitParts)
{
    TParsedTransaction parent, a, b;
    parent.SetAmount(-30);
    // Parts carry their value through SetSplitAmount; the parent keeps its own amount.
    a.SetSplitAmount(-10);
    a.SetRawCategory(QStringLiteral("Food"));
    b.SetSplitAmount(-20);
    // A null part is refused with -1; accepted parts get indices in the order added, 0 then 1.
    EXPECT_EQ(parent.AddSplitTransaction(nullptr), -1);
    EXPECT_EQ(parent.AddSplitTransaction(&a), 0);
    EXPECT_EQ(parent.AddSplitTransaction(&b), 1);
    EXPECT_TRUE(parent.SplitParent());
    EXPECT_TRUE(a.SplitPart());
    // A split parent reports a split amount of 0, whereas a plain transaction falls back to its
    // amount, 5 below.
    EXPECT_EQ(parent.SplitAmount(), 0.0);
    EXPECT_EQ(parent.GetSplitAmounts(1), -20.0);
    EXPECT_EQ(parent.GetSplitCategory(0), QStringLiteral("Food"));
    // Out-of-range indices, 2 and -1, give 0 and an empty category rather than failing.
    EXPECT_EQ(parent.GetSplitAmounts(2), 0.0);
    EXPECT_EQ(parent.GetSplitCategory(-1), QString());
    TParsedTransaction plain;
    plain.SetAmount(5);
    EXPECT_EQ(plain.SplitAmount(), 5.0);
}

TEST_F(ModelTest, NeedReverse)
{
    struct Case
    {
        const char *payee, *memo;
        double amount;
        // expected is the value NeedReverse must return: 1, -1 or 0.
        int expected;
    } cases[] = {
        {"SHELL OIL 1234", "", 45, 1},
        {"SHELL OIL 1234", "", -45, -1},
        {"SHELL OIL 1234", "", -250, 0},
        {"MCDONALDS #123", "", 9.99, 1},
        {"", "PAYMENT THANK YOU", -500, 1},
        {"", "PAYMENT THANK YOU", 500, -1},
        {"Autopay Payment, Thank You", "", -20, 0},  // the comma stays and splits the keyword
        {"AUTOPAY PAYMENT THANK YOU", "", -20, 1},
        {"STARBUCKS", "PAYMENT THANK YOU", 10, -1},  // the payment rule wins
        {"STARBUCKS", "PAYMENT THANK YOU", 0, 0},
        {"GROCERY", "", 45, 0},
    };
    for (const auto &c : cases) {
        TParsedTransaction t;
        t.SetPayee(QString::fromUtf8(c.payee));
        t.SetMemo(QString::fromUtf8(c.memo));
        t.SetAmount(c.amount);
        EXPECT_EQ(t.NeedReverse(), c.expected) << c.payee << "|" << c.memo << "|" << c.amount;
    }
}

TEST_F(ModelTest, EnhanceMemo)
{
    struct Case
    {
        // newPayee and newMemo are the expected results after EnhanceMemo.
        const char *payee, *memo, *newPayee, *newMemo;
    } cases[] = {
        {"POS PURCHASE", "ACME STORE 12", "ACME STORE 12", "ACME STORE 12"},
        {"Debit Card Purchase - XYZ", "JOE'S CAFE", "JOE'S CAFE", "JOE'S CAFE Debit Card Purchase - XYZ"},
        {"Debit Card Purchase - XYZ", "", "Debit Card Purchase - XYZ", ""},
        {"ACME", "DEBIT PURCHASE 0412", "ACME", "ACME DEBIT PURCHASE 0412"},
        {"ACME  STORE", "a   b", "ACME STORE", "a b"},
        {"  ACME", "b  ", " ACME", "b "},
        {"ACME", "ACME", "ACME", "ACME"},
    };
    for (const auto &c : cases) {
        TParsedTransaction t;
        t.SetPayee(QString::fromUtf8(c.payee));
        t.SetMemo(QString::fromUtf8(c.memo));
        // The flag is cleared first so the check below proves EnhanceMemo itself leaves the
        // transaction untouched.
        t.SetNotTouched();
        t.EnhanceMemo();
        EXPECT_EQ(t.Payee(), QString::fromUtf8(c.newPayee)) << c.payee << "|" << c.memo;
        EXPECT_EQ(t.Memo(), QString::fromUtf8(c.newMemo)) << c.payee << "|" << c.memo;
        EXPECT_FALSE(t.isTouched());
        // MappedPayee keeps the original payee although Payee changed, so EnhanceMemo does not
        // reset the mapping the way SetPayee does.
        EXPECT_EQ(t.MappedPayee(), QString::fromUtf8(c.payee));
    }
}

TEST_F(ModelTest, AccountLabelsIdsAndTypes)
{
    struct LabelCase
    {
        // The label is the name, else the ID, else the raw type, else "Default"; a name with an ID
        // gives "Name:ID", and an ID alone wins over the raw type.
        const char *name, *id, *raw, *label;
    } labels[] = {{"", "123", "Bank", "123"},      {"Visa", "", "", "Visa"},
                  {"", "", "", "Default"},         {"Checking", "42", "", "Checking:42"},
                  {"", "", "CCard", "CCard"}};
    for (const auto &c : labels) {
        EXPECT_EQ(TParsedAccount::GetAccountLabel(QString::fromUtf8(c.name), QString::fromUtf8(c.id),
                                                  QString::fromUtf8(c.raw)),
                  QString::fromUtf8(c.label));
        TParsedAccount a(QString{});
        a.AccountName = QString::fromUtf8(c.name);
        a.AccountID = QString::fromUtf8(c.id);
        a.AccountRawType = QString::fromUtf8(c.raw);
        EXPECT_TRUE(a.HasLabel(QString::fromUtf8(c.label))) << c.label;
        // HasLabel needs an exact match: the label with one extra character fails.
        EXPECT_FALSE(a.HasLabel(QString::fromUtf8(c.label) + QLatin1Char('x')));
    }

    struct IdCase
    {
        // GetAccountID joins the two IDs with "-" unless they are equal or one is empty.
        const char *id, *sub, *expected;
    } ids[] = {{"555", "555", "555"}, {"555", "777", "555-777"}, {"", "777", "777"}, {"555", "", "555"}};
    for (const auto &c : ids) {
        TParsedAccount a(QString{});
        a.AccountID = QString::fromUtf8(c.id);
        a.SubAccountID = QString::fromUtf8(c.sub);
        EXPECT_EQ(a.GetAccountID(), QString::fromUtf8(c.expected));
    }

    struct TypeCase
    {
        const char *text;
        // code is the value GetAccountType must return for text; texts it does not recognise, and
        // the empty string, give 0.
        int code;
    } types[] = {{"DEBIT CARD", 1},   {"Bank", 1},           {"creditunion", 1}, {"Chequing", 1},
                 {"Cash", 3},         {"CREDITLINE", 7},     {"SAVINGS", 8},     {"Invst", 4},
                 {"Investment", 4},   {"Visa Gold", 2},      {"MasterCard", 2},  {"credit card", 2},
                 {"CCard", 2},        {"MONEYMRKT", 0},      {"CD", 0},          {"", 0},
                 {"Cash Savings", 3}, {"Bank Credit Card", 1}};
    for (const auto &c : types)
        EXPECT_EQ(TParsedAccount::GetAccountType(QString::fromUtf8(c.text)), c.code) << c.text;

    TParsedAccount a(QString{});
    a.AccountRawType = QStringLiteral("Bank");
    EXPECT_EQ(a.FinalAccountType(), QStringLiteral("Bank"));
    a.TargetAccountRawType = QStringLiteral("CCard");
    // A target raw type, once set, replaces the account's own raw type.
    EXPECT_EQ(a.FinalAccountType(), QStringLiteral("CCard"));
}

TEST_F(ModelTest, ListIdCountsRegistryAndTicks)
{
    Clock::SetTickCount(4242);
    TParsedAccount a(QStringLiteral("a.qif"));
    TParsedAccount b(QStringLiteral("b.qif"));
    // The number follows the registry count, 1 then 2, which restarts each test because of
    // TearDown; the suffix is the clock's tick count.
    EXPECT_EQ(a.ListID(), QStringLiteral("A1-4242"));
    EXPECT_EQ(b.ListID(), QStringLiteral("A2-4242"));
    EXPECT_EQ(b.FileName, QStringLiteral("b.qif"));
}

TEST_F(ModelTest, AssignAccountFindsFirstByLabelOrCreates)
{
    // Building a transaction from an account label looks for the first registered account with
    // that label and creates one with the given file name when none matches.
    auto *t = new TParsedTransaction(QStringLiteral("Checking"), QStringLiteral("f.qif"));
    ASSERT_NE(t->Account(), nullptr);
    TParsedAccount *created = t->Account();
    EXPECT_EQ(created->FileName, QStringLiteral("f.qif"));
    EXPECT_TRUE(t->isTouched());
    // A fresh account has the label "Default" until named.
    EXPECT_EQ(created->AccountLabel(), QStringLiteral("Default"));
    // Naming the account changes its label to "Checking", so the next lookup finds it instead of
    // creating a second account.
    created->AccountName = QStringLiteral("Checking");

    auto *u = new TParsedTransaction(QStringLiteral("Checking"), QStringLiteral("other.qif"));
    EXPECT_EQ(u->Account(), created);
    EXPECT_EQ(TAccountRegistry::Count(), 1);

    // No account is labelled "visa", so a new one is created and u moves to it, leaving created
    // with t alone.
    TParsedAccount *visa = u->AssignAccount(QStringLiteral("visa"), QStringLiteral("g.qif"));
    EXPECT_NE(visa, created);
    EXPECT_EQ(u->Account(), visa);
    EXPECT_EQ(created->TransactionCount(), 1);
    EXPECT_EQ(visa->Transactions(), QList<TParsedTransaction *>{u});

    // SwitchAccount(nullptr) returns null and leaves t where it was.
    EXPECT_EQ(t->SwitchAccount(nullptr), nullptr);
    EXPECT_EQ(t->Account(), created);
    // The moved transaction is appended after the ones already in the target list.
    EXPECT_EQ(t->SwitchAccount(visa), visa);
    EXPECT_FALSE(created->HasTransactions());
    EXPECT_EQ(visa->Transactions(), (QList<TParsedTransaction *>{u, t}));
}

TEST_F(ModelTest, AddTransactionIsIdempotentAndMovesBetweenAccounts)
{
    TParsedAccount a(QString{}), b(QString{});
    auto *t = new TParsedTransaction(&a);
    // t joined a in its constructor, so adding it again does not duplicate it.
    a.AddTransaction(t);
    EXPECT_EQ(a.TransactionCount(), 1);
    // Adding to another account removes t from a; b, destroyed first at scope end, deletes t.
    b.AddTransaction(t);
    EXPECT_EQ(t->Account(), &b);
    EXPECT_EQ(a.TransactionCount(), 0);
    EXPECT_EQ(b.TransactionCount(), 1);
}

TEST_F(ModelTest, DestroyingAccountDestroysItsTransactionsAndNotifies)
{
    auto *account = new TParsedAccount(QString{});
    // Identities are kept as addresses: a pointer's value may not be used once
    // the object is deleted.
    const auto identity = reinterpret_cast<quintptr>(account);
    QList<quintptr> notified;
    account->AddViewNotify([&](TParsedAccount *sender) {
        notified << reinterpret_cast<quintptr>(sender);
        EXPECT_EQ(TAccountRegistry::Count(), 0);  // already out of the registry
    });
    // The account owns these transactions, so none is kept in a variable; deleting the account
    // frees them.
    for (int i = 0; i < 5; ++i)
        new TParsedTransaction(account);
    EXPECT_EQ(TAccountRegistry::Count(), 1);
    delete account;  // LeakSanitizer would report transactions left behind
    // The callback ran exactly once, with the deleted account as sender.
    EXPECT_EQ(notified, QList<quintptr>{identity});
    EXPECT_EQ(TAccountRegistry::Count(), 0);
}

TEST_F(ModelTest, DestroyingTransactionsKeepsAccountConsistent)
{
    TParsedAccount account(QString{});
    QList<TParsedTransaction *> ts;
    for (int day = 1; day <= 6; ++day) {
        auto *t = new TParsedTransaction(&account);
        t->SetDate(EncodeDate(2021, 1, day));
        ts << t;
    }
    EXPECT_EQ(account.MinDate(), EncodeDate(2021, 1, 1));
    EXPECT_EQ(account.MaxDate(), EncodeDate(2021, 1, 6));

    // Deleting a transaction keeps the order of the rest and moves the range only when a boundary
    // date leaves.
    delete ts[2];  // inside the range: dates unchanged
    EXPECT_EQ(account.MinDate(), EncodeDate(2021, 1, 1));
    delete ts[0];  // the earliest: the range narrows
    delete ts[5];
    EXPECT_EQ(account.MinDate(), EncodeDate(2021, 1, 2));
    EXPECT_EQ(account.MaxDate(), EncodeDate(2021, 1, 5));
    EXPECT_EQ(account.Transactions(), (QList<TParsedTransaction *>{ts[1], ts[3], ts[4]}));
    EXPECT_EQ(account.FirstTransaction(), ts[1]);
    EXPECT_EQ(account.LastTransaction(), ts[4]);

    // New transactions after removals still count.
    auto *late = new TParsedTransaction(&account);
    late->SetDate(EncodeDate(2021, 2, 1));
    EXPECT_EQ(account.MaxDate(), EncodeDate(2021, 2, 1));

    delete ts[1];
    delete ts[3];
    delete late;
    // Only ts[4], dated 5 January, is left, so both ends of the range move to it.
    EXPECT_EQ(account.MinDate(), EncodeDate(2021, 1, 5));
    delete ts[4];  // the last one: the dates keep their last values
    EXPECT_FALSE(account.HasTransactions());
    EXPECT_EQ(account.MinDate(), EncodeDate(2021, 1, 5));
    EXPECT_EQ(account.MaxDate(), EncodeDate(2021, 1, 5));
}

TEST_F(ModelTest, UndatedTransactionsDoNotMoveTheRange)
{
    TParsedAccount account(QString{});
    auto *t = new TParsedTransaction(&account);  // created with an account, dated later
    // An undated transaction leaves the range at 0 and does not count as an earliest date.
    EXPECT_EQ(account.MinDate(), 0.0);
    t->SetDate(EncodeDate(2020, 5, 5));
    new TParsedTransaction(&account);
    // Dating a transaction that is already attached updates its account's range, and the second,
    // undated transaction does not pull the minimum back to 0.
    EXPECT_EQ(account.MinDate(), EncodeDate(2020, 5, 5));
    // A full recompute also skips undated transactions.
    account.RefreshMinMaxDate();
    EXPECT_EQ(account.MinDate(), EncodeDate(2020, 5, 5));
    EXPECT_EQ(account.MaxDate(), EncodeDate(2020, 5, 5));
}

TEST_F(ModelTest, ApplyBalanceGivesEachTransactionTheBalanceAfterIt)
{
    // Amounts +100, -30, +5 in list order.
    auto make = [](TParsedAccount &a, bool newestFirst) {
        const double amounts[] = {100, -30, 5};
        for (int i = 0; i < 3; ++i) {
            auto *t = new TParsedTransaction(&a);
            t->SetAmount(amounts[newestFirst ? 2 - i : i]);
        }
    };
    auto balances = [](const TParsedAccount &a) {
        QList<double> out;
        for (auto *t : a.Transactions())
            out << t->Balance();
        return out;
    };
    {
        TParsedAccount a(QString{});
        make(a, false);
        a.RawBalance = QStringLiteral("175.00");
        a.ApplyBalance(false, false);  // newest last
        EXPECT_EQ(a.Balance, 175.0);
        // Newest last with 175 given: the last transaction takes 175 and each earlier one the
        // later balance minus the later amount, 175 - 5 = 170, then 170 + 30 = 200.
        EXPECT_EQ(balances(a), (QList<double>{200, 170, 175}));
    }
    {
        TParsedAccount a(QString{});
        make(a, true);
        a.RawBalance = QStringLiteral("175");
        a.ApplyBalance(true, true);  // newest first
        // The same amounts listed newest first give the same balances in reverse order.
        EXPECT_EQ(balances(a), (QList<double>{175, 170, 200}));
    }
    {
        TParsedAccount a(QString{});
        make(a, false);
        a.Balance = 75;  // not a number in RawBalance: the accumulated balance serves
        a.RawBalance = QStringLiteral("n/a");
        a.ApplyBalance(true, false);
        EXPECT_EQ(a.Balance, 75.0);
        EXPECT_EQ(balances(a), (QList<double>{75, 175, 145}));
    }
    {
        TParsedAccount a(QString{});
        make(a, false);
        a.RawBalance = QStringLiteral("10");
        a.ApplyBalance(false, true);
        // The other flag combination anchors 10 on the last transaction differently, fixing -15,
        // 15, 10 for these amounts.
        EXPECT_EQ(balances(a), (QList<double>{-15, 15, 10}));
    }
}

TEST_F(ModelTest, ApplyBalanceReadsTheLocaleDecimalSeparator)
{
    LocaleInfo::SetOverride(QLocale(QLocale::German, QLocale::Germany));
    TParsedAccount a(QString{});
    a.RawBalance = QStringLiteral("12,5");
    // ApplyBalance parses RawBalance even for an account with no transactions, here with "," as
    // the decimal separator.
    a.ApplyBalance(true, false);
    EXPECT_EQ(a.Balance, 12.5);
    a.RawBalance = QStringLiteral("1.5");  // not a number where "," is the separator
    a.Balance = 3;
    a.ApplyBalance(true, false);
    // The unparsable text leaves the preset Balance of 3 in place.
    EXPECT_EQ(a.Balance, 3.0);
}

TEST_F(ModelTest, ParentAccount)
{
    TParsedAccount child(QString{});
    child.AccountName = QStringLiteral("Child");
    child.AccountID = QStringLiteral("9");
    // The child's own label is "Child:9", so no account matches "Default" and a new parent is
    // created and linked.
    TParsedAccount *parent = child.AssignParentAccount(QStringLiteral("Default"), QStringLiteral("p.qif"));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(child.ParentAccount(), parent);
    parent->AccountName = QStringLiteral("Brokerage");
    parent->AccountRawType = QStringLiteral("Invst");
    auto *t = new TParsedTransaction(&child);
    // The transaction reads the parent's name and type through its own account.
    EXPECT_EQ(t->ParentAccountName(), QStringLiteral("Brokerage"));
    EXPECT_EQ(t->ParentAccountType(), QStringLiteral("Invst"));
    EXPECT_EQ(t->AccountID(), QStringLiteral("9"));
    // An existing label is reused.
    EXPECT_EQ(child.AssignParentAccount(QStringLiteral("Child:9"), QString{}), &child);
}

TEST_F(ModelTest, RegistryDestroysAccountsLastFirst)
{
    QList<QString> order;
    for (const char *name : {"first", "second", "third"}) {
        auto *a = new TParsedAccount(QString{});
        a->AccountName = QString::fromUtf8(name);
        // order is captured by reference; this is sound because DestroyAll runs while it is still
        // in scope.
        a->AddViewNotify([&order](TParsedAccount *s) { order << s->AccountName; });
    }
    TAccountRegistry::DestroyAll();
    // Accounts are destroyed newest first, each firing its callback as it goes.
    EXPECT_EQ(order, (QList<QString>{"third", "second", "first"}));
}

TEST_F(ModelTest, SecuritiesByName)
{
    // After TearDown's Clear no security registry exists until something registers.
    EXPECT_FALSE(TSecurityRegistry::Exists());
    TParsedTransaction probe;
    probe.SetSecurityName(QStringLiteral("Acme"));
    probe.PopulateSecurityByName();  // no registry yet: nothing happens
    EXPECT_EQ(probe.SecurityID(), QString());

    TParsedTransaction a, b, c;
    a.SetSecurityName(QStringLiteral("Acme Corp"));
    a.SetTicker(QStringLiteral("ACME"));
    // The first registration creates entry "1" of type "INTERNAL", keeping the ticker.
    a.RegisterSecurityByName();
    b.SetSecurityName(QStringLiteral(" ACME CORP "));
    // Name matching ignores case and surrounding spaces, so b reuses entry "1" and takes its
    // ticker.
    b.RegisterSecurityByName();
    EXPECT_EQ(TSecurityRegistry::Count(), 1);
    EXPECT_EQ(a.SecurityID(), QStringLiteral("1"));
    EXPECT_EQ(a.SecurityType(), QStringLiteral("INTERNAL"));
    EXPECT_EQ(b.Ticker(), QStringLiteral("ACME"));
    EXPECT_EQ(b.SecurityID(), QStringLiteral("1"));

    c.SetSecurityName(QStringLiteral("Other"));
    c.RegisterSecurityByName();
    EXPECT_EQ(c.SecurityID(), QStringLiteral("2"));

    TParsedTransaction d;
    d.SetSecurityName(QStringLiteral("acme corp"));
    d.SetNotTouched();
    // Populating copies the ID and ticker of the entry whose name matches without marking d
    // touched.
    d.PopulateSecurityByName();
    EXPECT_EQ(d.SecurityID(), QStringLiteral("1"));
    EXPECT_EQ(d.Ticker(), QStringLiteral("ACME"));
    EXPECT_FALSE(d.isTouched());
    d.SetSecurityName(QString());
    // With no name, populating clears the ID rather than keeping "1".
    d.PopulateSecurityByName();
    EXPECT_EQ(d.SecurityID(), QString());

    TParsedTransaction empty;
    // An empty name registers nothing, so the count stays 2.
    empty.RegisterSecurityByName();
    EXPECT_EQ(TSecurityRegistry::Count(), 2);
}

TEST_F(ModelTest, SecuritiesByIdAndFromList)
{
    RegisterSecurityById(QStringLiteral("123456789"), QStringLiteral("CUSIP"), QStringLiteral("Acme"),
                         QStringLiteral("ACM"));
    RegisterSecurityById(QStringLiteral("X1"), QString(), QStringLiteral("Fund"), QString());
    // Same ID with a type differing only in case updates the existing entry, overwriting its name
    // and even clearing its ticker.
    RegisterSecurityById(QStringLiteral("123456789"), QStringLiteral("cusip"), QStringLiteral("Acme Inc"),
                         QString());
    EXPECT_EQ(TSecurityRegistry::Count(), 2);
    EXPECT_EQ(TSecurityRegistry::At(0)->ID, QStringLiteral("0"));
    EXPECT_EQ(TSecurityRegistry::At(0)->Name, QStringLiteral("Acme Inc"));
    EXPECT_EQ(TSecurityRegistry::At(0)->Ticker, QString());
    // The entry registered without a type is given "INTERNAL".
    EXPECT_EQ(TSecurityRegistry::At(1)->TypeID, QStringLiteral("INTERNAL"));

    TParsedAccount account(QString{});
    auto *t = new TParsedTransaction(&account);
    t->SetSecurityID(QStringLiteral("123456789"));
    t->SetSecurityType(QStringLiteral("CUSIP"));
    auto *unknown = new TParsedTransaction(&account);
    unknown->SetSecurityID(QStringLiteral("999"));
    // Each of the account's transactions whose ID matches an entry gets its name; "999" matches
    // none and stays empty.
    account.PopulateSecurities();
    EXPECT_EQ(t->SecurityName(), QStringLiteral("Acme Inc"));
    EXPECT_EQ(unknown->SecurityName(), QString());

    RegisterSecurityFromList(QStringLiteral("Blue Fund"), QStringLiteral("BLU"), QStringLiteral("Mutual Fund"));
    // A list entry matches by name ignoring case; the second call takes the new casing of the name
    // but keeps the ticker, since it passes none.
    RegisterSecurityFromList(QStringLiteral("blue fund"), QString(), QString());
    EXPECT_EQ(TSecurityRegistry::Count(), 3);
    TSecurity *blue = TSecurityRegistry::Find(QStringLiteral("BLUE FUND"));
    ASSERT_NE(blue, nullptr);
    // Numbering continues after the two entries already present.
    EXPECT_EQ(blue->ID, QStringLiteral("3"));
    EXPECT_EQ(blue->Name, QStringLiteral("blue fund"));
    EXPECT_EQ(blue->Ticker, QStringLiteral("BLU"));
    EXPECT_EQ(blue->TypeID, QString());
}

}  // namespace
