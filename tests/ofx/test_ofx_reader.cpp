/*
 * These tests drive TOFXParser through ParseStrings and ParseFile. Each call passes a progress
 * callback and a callback that receives every finished transaction, and the test checks the
 * returned count, the reported transactions and the accounts left in TAccountRegistry. Input comes
 * from fixture files decoded by TextCodec, or from inline text split on LF. The fixture pins the
 * locale to US English, so decimal points read as in the fixtures. TearDown empties the account
 * and security registries and resets the locale. Loops that parse more than once call DestroyAll
 * between passes, so each registry count starts from zero. Progress calls seen here start with
 * mode 0, use mode 1 while reading and end with (2, 0).
 */
#include "formats/ofx/OFXParser.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace DateTimeUtil;
using namespace std::string_view_literals;

namespace {

QString DataPath(const char *name)
{
    return QStringLiteral(VANTOREL_TEST_DATA "/") + QLatin1StringView(name);
}

QStringList ReadLines(const char *name)
{
    QFile file(DataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return TextCodec::SplitLines(TextCodec::Decode(file.readAll()));
}

// The date and the time of day are summed, and 0 stands for "no date", as the failing date cases
// expect.
TDateTime DateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

struct Received
{
    // The pointers are kept in report order, and tests index them by that order.
    std::vector<TParsedTransaction *> items;
    std::vector<std::pair<int, int>> progress;
    // This is the value ParseStrings returns, which the tests compare with the number of
    // transactions reported.
    qint32 result = 0;
};

class OfxReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override
    {
        TAccountRegistry::DestroyAll();
        TSecurityRegistry::Clear();
        LocaleInfo::Reset();
    }

    // stopOnToken: LoadCallback(1, ...) returns false from this call on.
    static Received Parse(const QStringList &lines,
                          const QString &filename = QStringLiteral("/tmp/x/stmt.ofx"), int stopOnCall = -1)
    {
        Received r;
        int calls = 0;
        r.result = TOFXParser::ParseStrings(
            lines, filename,
            [&r, &calls, stopOnCall](int mode, int progress) {
                r.progress.emplace_back(mode, progress);
                // Only mode-1 calls are counted. With stopOnCall 22, the 22nd mode-1 call returns
                // false, and every call before it returns true. The default of -1 never stops.
                return !(mode == 1 && stopOnCall >= 0 && ++calls >= stopOnCall);
            },
            [&r](TParsedTransaction *t) { r.items.push_back(t); });
        return r;
    }
    static Received ParseFixture(const char *name) { return Parse(ReadLines(name), DataPath(name)); }
    static Received ParseText(std::string_view text)
    {
        // Splitting on LF only keeps any CR in the lines. The parser's own trimming has to handle
        // it.
        return Parse(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(u'\n'));
    }
};

// A bracketed zone is ignored, so "…120000.500[-5:EST]" stays 12:00:00.500 and is not shifted.
// "235959.9999" gives 999 ms and does not round up to the next second. Missing seconds count as 0.
// Out-of-range day, month or hour gives 0.
TEST_F(OfxReaderTest, DateTexts)
{
    struct Case
    {
        const char *text;
        TDateTime expected;
    } cases[] = {
        {"20210131120000.500[-5:EST]", DateTime(2021, 1, 31, 12, 0, 0, 500)},
        {"20210131120000", DateTime(2021, 1, 31, 12)},
        {"20210131", DateTime(2021, 1, 31)},
        {"20210131235959.9999", DateTime(2021, 1, 31, 23, 59, 59, 999)},
        {"20210131[0:GMT]", DateTime(2021, 1, 31)},
        {"202101311200", DateTime(2021, 1, 31, 12)},
        {"2021", 0},
        {"", 0},
        {"20210231", 0},
        {"20211301", 0},
        {"20210131250000", 0},
        {"2021013112000x", DateTime(2021, 1, 31, 12)}, // an unreadable part counts as 0
        {"abcdefgh", 0},
        {"[", 0},
        {"20210131.", DateTime(2021, 1, 31)},
        {"20210131.5x", DateTime(2021, 1, 31)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TOFXParser::OFXStrToDate(QString::fromLatin1(c.text)), c.expected) << c.text;

    // The fraction is read as a number in the user's format.
    LocaleInfo::SetOverride(QLocale(QLocale::German, QLocale::Germany));
    // With a comma decimal separator, ".500" is not read as a fraction, so only the whole second
    // remains.
    EXPECT_EQ(TOFXParser::OFXStrToDate(u"20210131120000.500"), DateTime(2021, 1, 31, 12));
}

TEST_F(OfxReaderTest, SgmlStatementWithoutEndTags)
{
    const Received r = ParseFixture("ofx_sgml_bank.ofx");
    ASSERT_EQ(r.result, 3);
    ASSERT_EQ(r.items.size(), 3u);
    ASSERT_EQ(TAccountRegistry::Count(), 1);
    const TParsedAccount *A = TAccountRegistry::Accounts().front();
    // Only the file's base name is kept, not its directory.
    EXPECT_EQ(A->FileName, QStringLiteral("ofx_sgml_bank.ofx"));
    EXPECT_EQ(A->AccountID, QStringLiteral("123456789"));
    EXPECT_EQ(A->BankID, QStringLiteral("021000021"));
    EXPECT_EQ(A->Currency, QStringLiteral("USD"));
    EXPECT_EQ(A->AccountName, QStringLiteral("CHECKING"));
    EXPECT_EQ(A->AccountRawType, QStringLiteral("CHECKING"));
    EXPECT_EQ(A->AccountType, atBank);
    // The ledger balance counts, the available balance does not.
    EXPECT_EQ(A->RawBalance, QStringLiteral("1234.56"));
    EXPECT_DOUBLE_EQ(A->Balance, 1234.56);

    const TParsedTransaction *att = r.items[0];
    // Rows count from 1 in report order.
    EXPECT_EQ(att->Row(), 1);
    EXPECT_EQ(att->Payee(), QStringLiteral("AT&T"));
    // Entities are decoded once, so that the writer's escaping gives them back.
    EXPECT_EQ(att->Memo(), QStringLiteral("Phone bill & data <web>"));
    EXPECT_EQ(att->TransType(), QStringLiteral("DEBIT"));
    EXPECT_EQ(att->Reference(), QStringLiteral("2021010501"));
    EXPECT_EQ(att->AmountOut(), 45.2);
    EXPECT_EQ(att->Date(), DateTime(2021, 1, 5));
    EXPECT_EQ(att->InitiatedDate(), att->Date());
    EXPECT_EQ(att->SettleDate(), att->Date());
    EXPECT_EQ(att->TradeDate(), att->Date());

    const TParsedTransaction *check = r.items[1];
    EXPECT_EQ(check->CheckNum(), QStringLiteral("1001"));
    EXPECT_EQ(check->Date(), DateTime(2021, 1, 15, 10));
    EXPECT_EQ(check->InitiatedDate(), DateTime(2021, 1, 14));

    // A payee that is only a generic label gives way to the memo.
    const TParsedTransaction *pos = r.items[2];
    EXPECT_EQ(pos->Payee(), QStringLiteral("COFFEE SHOP"));
    EXPECT_EQ(pos->Date(), DateTime(2021, 1, 31, 12, 0, 0, 500));
    EXPECT_EQ(pos->Row(), 3);

    // Oldest first: the newest holds the statement balance, each one the balance after it.
    EXPECT_DOUBLE_EQ(pos->Balance(), 1234.56);
    EXPECT_DOUBLE_EQ(check->Balance(), 1239.31);
    EXPECT_DOUBLE_EQ(att->Balance(), 1339.31);
}

TEST_F(OfxReaderTest, XmlGivesTheSameAsSgml)
{
    const Received sgml = ParseFixture("ofx_sgml_bank.ofx");
    const Received xml = ParseFixture("ofx_xml_bank.ofx");
    ASSERT_EQ(xml.result, 3);
    ASSERT_EQ(xml.items.size(), sgml.items.size());
    for (size_t i = 0; i < xml.items.size(); ++i) {
        const TParsedTransaction *a = sgml.items[i];
        const TParsedTransaction *b = xml.items[i];
        EXPECT_EQ(a->Date(), b->Date()) << i;
        EXPECT_EQ(a->InitiatedDate(), b->InitiatedDate()) << i;
        EXPECT_EQ(a->Amount(), b->Amount()) << i;
        EXPECT_EQ(a->Payee(), b->Payee()) << i;
        EXPECT_EQ(a->Memo(), b->Memo()) << i;
        EXPECT_EQ(a->Reference(), b->Reference()) << i;
        EXPECT_EQ(a->CheckNum(), b->CheckNum()) << i;
        EXPECT_EQ(a->TransType(), b->TransType()) << i;
        EXPECT_EQ(a->Balance(), b->Balance()) << i;
        EXPECT_EQ(a->AccountID(), b->AccountID()) << i;
        EXPECT_EQ(a->AccountType(), b->AccountType()) << i;
    }
}

TEST_F(OfxReaderTest, TwoStatementsAreTwoAccountsReportedInTurn)
{
    const Received r = ParseFixture("ofx_two_statements.ofx");
    ASSERT_EQ(r.result, 3);
    // The third statement has no transaction and leaves no account.
    ASSERT_EQ(TAccountRegistry::Count(), 2);
    const TParsedAccount *mm = TAccountRegistry::Accounts().at(0);
    const TParsedAccount *savings = TAccountRegistry::Accounts().at(1);
    EXPECT_EQ(mm->AccountID, QStringLiteral("1000"));
    EXPECT_EQ(mm->AccountName, QStringLiteral("MONEYMRKT"));
    EXPECT_EQ(mm->AccountType, atUndetermined);
    EXPECT_EQ(savings->AccountName, QStringLiteral("SAVINGS"));
    EXPECT_EQ(savings->AccountType, atSavings);
    ASSERT_EQ(r.items.size(), 3u);
    EXPECT_EQ(r.items[0]->Account(), mm);
    EXPECT_EQ(r.items[1]->Account(), mm);
    EXPECT_EQ(r.items[2]->Account(), savings);
    EXPECT_EQ(mm->TransactionCount(), 2);
    EXPECT_EQ(savings->TransactionCount(), 1);
    // The second money-market transaction holds 500 and the first holds 520, so the second took in
    // 20.
    EXPECT_DOUBLE_EQ(r.items[1]->Balance(), 500);
    EXPECT_DOUBLE_EQ(r.items[0]->Balance(), 520);
    // A single transaction with no ledger balance gets the account's balance, 0.
    EXPECT_EQ(r.items[2]->Balance(), 0.0);

    // Progress: before every tag with the count read, then after each report
    // with the index in its account.
    const std::vector<std::pair<int, int>> tail(r.progress.end() - 4, r.progress.end());
    // {1,0} and {1,1} follow the two money-market reports, the next {1,0} follows the savings
    // report, and {2,0} ends the reading.
    EXPECT_EQ(tail, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 0}, {2, 0}}));
}

TEST_F(OfxReaderTest, SecondCreditCardGetsItsOwnAccount)
{
    const Received r = ParseFixture("ofx_cc_two_cards.qfx");
    ASSERT_EQ(r.result, 3);
    ASSERT_EQ(TAccountRegistry::Count(), 2);
    const TParsedAccount *first = TAccountRegistry::Accounts().at(0);
    const TParsedAccount *second = TAccountRegistry::Accounts().at(1);
    EXPECT_EQ(first->AccountType, atCreditCard);
    EXPECT_EQ(first->AccountRawType, QStringLiteral("Credit Card"));
    EXPECT_EQ(first->AccountID, QStringLiteral("4111222233334444"));
    EXPECT_EQ(first->SubAccountID, QStringLiteral("1111"));
    EXPECT_EQ(second->SubAccountID, QStringLiteral("2222"));
    EXPECT_EQ(second->AccountID, QStringLiteral("4111222233334444"));
    EXPECT_EQ(second->AccountType, atCreditCard);
    EXPECT_EQ(second->Currency, QStringLiteral("USD"));
    ASSERT_EQ(r.items.size(), 3u);
    EXPECT_EQ(r.items[0]->Account(), first);
    EXPECT_EQ(r.items[1]->Account(), first);
    EXPECT_EQ(r.items[2]->Account(), second);
    // The transaction's account ID joins the card number and the sub-account with a hyphen.
    EXPECT_EQ(r.items[2]->AccountID(), QStringLiteral("4111222233334444-2222"));
}

TEST_F(OfxReaderTest, InvestmentAggregatesWithTheSecurityList)
{
    const Received r = ParseFixture("ofx_investment.ofx");
    ASSERT_EQ(r.result, 3);
    ASSERT_EQ(r.items.size(), 3u);
    const TParsedTransaction *buy = r.items[0];
    EXPECT_EQ(buy->AccountType(), atInvestment);
    EXPECT_EQ(buy->AccountRawType(), QStringLiteral("Investment"));
    EXPECT_EQ(buy->InvestmentAction(), QStringLiteral("BUYSTOCK"));
    EXPECT_EQ(buy->Quantity(), 10.0);
    EXPECT_EQ(buy->StoredPrice(), 25.5);
    // The amount out matches the quantity times the price: 10 × 25.5 = 255.
    EXPECT_EQ(buy->AmountOut(), 255.0);
    EXPECT_EQ(buy->Reference(), QStringLiteral("T100"));
    EXPECT_EQ(buy->SecurityID(), QStringLiteral("123456789"));
    EXPECT_EQ(buy->SecurityType(), QStringLiteral("CUSIP"));
    // The security list follows the statement; names are filled before reporting.
    EXPECT_EQ(buy->SecurityName(), QStringLiteral("Acme Corporation"));
    EXPECT_EQ(buy->Ticker(), QStringLiteral("ACME"));
    // Without DTPOSTED or DTUSER the settlement date is the date.
    EXPECT_EQ(buy->Date(), DateTime(2021, 3, 12));
    EXPECT_EQ(buy->SettleDate(), DateTime(2021, 3, 12));
    EXPECT_EQ(buy->TradeDate(), DateTime(2021, 3, 10));
    EXPECT_EQ(buy->InitiatedDate(), DateTime(2021, 3, 12));

    const TParsedTransaction *income = r.items[1];
    EXPECT_EQ(income->InvestmentAction(), QStringLiteral("INCOME"));
    EXPECT_EQ(income->AmountIn(), 12.34);
    EXPECT_EQ(income->Memo(), QStringLiteral("Dividend"));
    EXPECT_EQ(income->Date(), DateTime(2021, 3, 15));

    const TParsedTransaction *cash = r.items[2];
    EXPECT_TRUE(cash->InvestmentAction().isEmpty());
    EXPECT_EQ(cash->Payee(), QStringLiteral("Deposit"));
    EXPECT_EQ(cash->AmountIn(), 500.0);
}

TEST_F(OfxReaderTest, StrayStatementEndTags)
{
    // With no statement and no account, the tag is outside any statement; after a
    // statement, reading goes back into it.
    const Received r = ParseFixture("ofx_orphan_statement_end.ofx");
    // Two transactions are reported in this case, one before the stray tag and one after it.
    ASSERT_EQ(r.result, 2);
    ASSERT_EQ(TAccountRegistry::Count(), 1);
    const TParsedAccount *A = TAccountRegistry::Accounts().front();
    EXPECT_EQ(A->AccountID, QStringLiteral("111"));
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0]->Payee(), QStringLiteral("Inside"));
    EXPECT_EQ(r.items[1]->Payee(), QStringLiteral("After a stray end tag"));
    EXPECT_EQ(r.items[1]->Account(), A);
}

TEST_F(OfxReaderTest, OldOfcForm)
{
    const Received r = ParseFixture("ofx_old_form.ofc");
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0]->Payee(), QStringLiteral("Hardware store"));
    EXPECT_EQ(r.items[0]->AmountOut(), 25.0);
    EXPECT_EQ(r.items[0]->AccountType(), atBank);
}

TEST_F(OfxReaderTest, TokenCutting)
{
    // Tags in any case, tags and values running over line ends (the lines are
    // trimmed and joined without separator), text before the marker on its line.
    const Received r = ParseText("junk <OFX><stmtrs><BANKACCTFROM><AcctId> 42 \n"
                                 "</BANKACCTFROM><STMTTRN><TRNAMT>-1\n"
                                 "2.50<NAME>  Corner \n"
                                 "  Shop  </NAME><ME\n"
                                 "MO>x>y</MEMO>\n"
                                 "</STMT\n"
                                 "TRN>\n"
                                 "</STMTRS>");
    // The lines join to "-1"+"2.50" = "-12.50", giving an amount out of 12.5. The pieces "  Corner
    // " and "  Shop  " are trimmed to "CornerShop", and "<ME"+"MO>" forms <MEMO>. The '>' inside
    // the memo value stays, and the text before <OFX> is skipped.
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0]->AccountID(), QStringLiteral("42"));
    EXPECT_EQ(r.items[0]->AmountOut(), 12.5);
    EXPECT_EQ(r.items[0]->Payee(), QStringLiteral("CornerShop"));
    EXPECT_EQ(r.items[0]->Memo(), QStringLiteral("x>y"));
}

TEST_F(OfxReaderTest, EntitiesInNamesAndMemos)
{
    const struct
    {
        const char *name;
        QString payee;
    } cases[] = {
        {"AT&amp;T", u"AT&T"_qs},
        {"AT&AMP;T", u"AT&T"_qs},
        {"&lt;a&gt; &quot;b&quot; &apos;c&apos;", u"<a> \"b\" 'c'"_qs},
        {"Joe&#39;s &#x27;x&#X27;", u"Joe's 'x'"_qs},
        {"caf&#233; &#x1F600;", u"caf\u00e9 "_qs + QString::fromUcs4(U"\U0001F600", 1)},
        // What is no entity stays as written.
        {"A & B &foo; &#; &#xZZ; &#0; &#xD800; &#99999999; &amp", u"A & B &foo; &#; &#xZZ; &#0; &#xD800; &#99999999; &amp"_qs},
    };
    for (const auto &c : cases) {
        const std::string text = std::string("<OFX><STMTRS><STMTTRN><TRNAMT>-1<NAME>") + c.name +
                                 "<MEMO>" + c.name + "</STMTTRN></STMTRS>";
        const Received r = ParseText(text);
        ASSERT_EQ(r.items.size(), 1u) << c.name;
        EXPECT_EQ(r.items[0]->Payee(), c.payee) << c.name;
        EXPECT_EQ(r.items[0]->Memo(), c.payee) << c.name;
        // Each case would otherwise add its account to the previous ones.
        TAccountRegistry::DestroyAll();
    }
}

// Lines decoded one at a time from the file's bytes give what the lines of a
// list give, also where tags and values run over several lines.
TEST_F(OfxReaderTest, LinesReadOneAtATimeGiveTheSameAsAList)
{
    const char *texts[] = {
        "junk <OFX><stmtrs><BANKACCTFROM><AcctId> 42 \n</BANKACCTFROM><STMTTRN><TRNAMT>-1\n2.50<NAME>  Corner \n"
        "  Shop  </NAME><ME\nMO>x>y</MEMO>\n</STMT\nTRN>\n</STMTRS>",
        "<OFX>\n<STMTRS>\n<STMTTRN>\n<TRNAMT>\n\n-3\n.25\n<NAME>\nA\nlong\n\nname\n<MEMO>m\n<FITID>\n1\n2\n3\n"
        "<STMTTRN><TRNAMT>1<N\nA\n\nM\nE>B<ME\n\n\nMO>\nc\n</STMTRS>",
    };
    auto summary = [](const Received &r) {
        QStringList s;
        for (const TParsedTransaction *t : r.items)
            s << QStringLiteral("%1|%2|%3|%4|%5").arg(t->AccountID(), t->Payee(), t->Memo(), t->Reference()).arg(t->Amount());
        return s;
    };
    for (const char *text : texts) {
        const QStringList fromList = summary(ParseText(text));
        TAccountRegistry::DestroyAll();
        Received r;
        // The lines are decoded from the raw bytes as UTF-8, starting at offset 0, instead of from
        // a prepared list.
        const EncodedLines lines(QByteArray(text), 0, EncodedLines::Encoding::Utf8);
        r.result = TOFXParser::ParseStrings(
            lines, QStringLiteral("a.ofx"), [](int, int) { return true; },
            [&r](TParsedTransaction *t) { r.items.push_back(t); });
        EXPECT_FALSE(fromList.isEmpty()) << text;
        EXPECT_EQ(summary(r), fromList) << text;
        TAccountRegistry::DestroyAll();
    }
}

TEST_F(OfxReaderTest, SubstringRuleForInvestmentAggregates)
{
    // <BUY> and <SELL> are read as aggregates, and each new one completes the open one.
    const Received r = ParseText("<OFX><INVSTMTRS><BUY><TOTAL>-10<SELL><TOTAL>20</SELL><INVBUY><TOTAL>5"
                                 "</INVSTMTRS>");
    // Only two transactions are reported: <SELL> completes the open BUY, and INVBUY's TOTAL of 5
    // is dropped.
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0]->InvestmentAction(), QStringLiteral("BUY"));
    // INVBUY is no aggregate: its TOTAL goes to nothing open.
    EXPECT_EQ(r.items[0]->Amount(), -10.0);
    EXPECT_EQ(r.items[1]->InvestmentAction(), QStringLiteral("SELL"));
    EXPECT_EQ(r.items[1]->Amount(), 20.0);
}

TEST_F(OfxReaderTest, TransactionListOutsideAStatementOpensABankStatement)
{
    // The closing </STMTRS> ends the bank statement that the first list opened, even though no
    // <STMTRS> was written.
    const Received r = ParseText("<OFX><BANKTRANLIST><STMTTRN><TRNAMT>-3<NAME>Kiosk</STMTTRN>"
                                 "<BANKTRANLIST><STMTTRN><TRNAMT>4</STMTRS>");
    ASSERT_EQ(r.items.size(), 2u);
    // Inside the statement a second list is nothing new.
    EXPECT_EQ(r.items[0]->Account(), r.items[1]->Account());
    EXPECT_EQ(r.items[0]->AccountType(), atBank);
    EXPECT_EQ(r.items[0]->AccountRawType(), QStringLiteral("Bank"));
}

TEST_F(OfxReaderTest, TextsWithoutStatementsGiveNothing)
{
    const std::string_view texts[] = {
        "",
        "OFXHEADER:100\nDATA:OFXSGML",
        "<ofx><STMTRS><STMTTRN><TRNAMT>1</STMTRS>", // the marker is case sensitive
        "<OFX>",
        "<OFX><STMTTRN><TRNAMT>5</STMTTRN>", // no statement
        "<OFX><STMTRS><ACCTID>1</STMTRS><STMTRS></STMTRS>",
        "<OFX><STMTRS><STMTTRN><TRNAMT>5", // truncated inside the open transaction
        "<OFX><STMTRS><STMTTRN><TRN",      // truncated inside a tag
        "<OFX><<<>>><>< ></>",
        "<OFX>\x00<\x00>\x01<STMTRS>\x00<ACCTID>\x00</STMTRS>"sv,
    };
    for (const std::string_view text : texts) {
        const Received r = ParseText(text);
        EXPECT_EQ(r.result, 0) << text;
        EXPECT_TRUE(r.items.empty()) << text;
        EXPECT_EQ(TAccountRegistry::Count(), 0) << text;
        // Even with nothing read, the start (0, 0) and the end (2, 0) are both reported.
        ASSERT_GE(r.progress.size(), 2u);
        EXPECT_EQ(r.progress.front(), std::make_pair(0, 0));
        EXPECT_EQ(r.progress.back(), std::make_pair(2, 0));
    }
}

TEST_F(OfxReaderTest, DeepNestingIsReadFlat)
{
    // Tags are not nested by the reader, so depth costs nothing.
    std::string text = "<OFX><STMTRS>";
    // The 10000 <Q> tags are unknown to the reader and around the transaction, yet the amount of 5
    // still lands as an amount in.
    for (int k = 0; k < 10000; ++k)
        text += "<Q>";
    text += "<STMTTRN><TRNAMT>5";
    for (int k = 0; k < 10000; ++k)
        text += "</Q>";
    text += "</STMTRS>";
    const Received r = ParseText(text);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0]->AmountIn(), 5.0);
}

TEST_F(OfxReaderTest, StoppingTheReading)
{
    // Stopping after a few tags reports what was completed so far.
    const QStringList lines = ReadLines("ofx_two_statements.ofx");
    // Reading stops at the 22nd mode-1 call, by which time only the first money-market
    // transaction, MM1, is complete. The end report still follows.
    const Received r = Parse(lines, QStringLiteral("a.ofx"), 22);
    EXPECT_EQ(r.result, 1);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0]->Reference(), QStringLiteral("MM1"));
    EXPECT_EQ(r.progress.back(), std::make_pair(2, 0));
}

TEST_F(OfxReaderTest, CommaLocaleReadsAmountsAndLedgerBalance)
{
    LocaleInfo::SetOverride(QLocale(QLocale::German, QLocale::Germany));
    const Received r = ParseFixture("ofx_sgml_bank.ofx");
    ASSERT_EQ(r.items.size(), 3u);
    const TParsedAccount *A = TAccountRegistry::Accounts().front();
    // The raw balance is restated with the locale's comma, while the amounts written with a point
    // are still read, for example 45.2.
    EXPECT_EQ(A->RawBalance, QStringLiteral("1234,56"));
    EXPECT_DOUBLE_EQ(A->Balance, 1234.56);
    EXPECT_EQ(r.items[0]->AmountOut(), 45.2);
}

TEST_F(OfxReaderTest, NewestFirstStatementsGetBalancesFromTheTop)
{
    const Received r = ParseText("<OFX><STMTRS>"
                                 "<STMTTRN><DTPOSTED>20210303<TRNAMT>-3"
                                 "<STMTTRN><DTPOSTED>20210302<TRNAMT>-2"
                                 "<STMTTRN><DTPOSTED>20210301<TRNAMT>10"
                                 "<LEDGERBAL><BALAMT>100</STMTRS>");
    ASSERT_EQ(r.items.size(), 3u);
    // With newest first, the top transaction gets the ledger 100. The next gets 100 − (−3) = 103,
    // and the last gets 103 − (−2) = 105.
    EXPECT_DOUBLE_EQ(r.items[0]->Balance(), 100);
    EXPECT_DOUBLE_EQ(r.items[1]->Balance(), 103);
    EXPECT_DOUBLE_EQ(r.items[2]->Balance(), 105);
}

TEST_F(OfxReaderTest, ErrorFromACallbackPropagatesAfterCleanUp)
{
    std::vector<std::pair<int, int>> progress;
    const QStringList lines = {QStringLiteral("<OFX><STMTRS><STMTTRN><TRNAMT>1</STMTRS>")};
    EXPECT_THROW(TOFXParser::ParseStrings(
                     lines, QStringLiteral("x.ofx"),
                     [&progress](int mode, int p) {
                         progress.emplace_back(mode, p);
                         return true;
                     },
                     [](TParsedTransaction *) { throw std::runtime_error("view failed"); }),
                 std::runtime_error);
    // The exception from the report callback reaches the caller, but only after the end progress
    // (2, 0) was sent.
    EXPECT_EQ(progress.back(), std::make_pair(2, 0));
}

TEST_F(OfxReaderTest, ParseFileReadsLikeParseStrings)
{
    std::vector<QString> references;
    const qint32 n = TOFXParser::ParseFile(
        DataPath("ofx_xml_bank.ofx"), [](int, int) { return true; },
        [&references](TParsedTransaction *t) { references.push_back(t->Reference()); });
    EXPECT_EQ(n, 3);
    EXPECT_EQ(references, (std::vector<QString>{QStringLiteral("2021010501"), QStringLiteral("2021011501"),
                                                QStringLiteral("2021013101")}));
    // A file that cannot be opened gives a count of 0.
    EXPECT_EQ(TOFXParser::ParseFile(
                  DataPath("no_such_file.ofx"), [](int, int) { return true; }, [](TParsedTransaction *) {}),
              0);
}

} // namespace
