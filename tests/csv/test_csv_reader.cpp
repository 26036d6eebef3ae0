/*
 * Checks the CSV bank-statement reader end to end. Read() splits a text on line breaks and feeds
 * it to TCSVParser::ParseStrings. It flattens each emitted transaction into a comparable Row and
 * gathers closing balances from TAccountRegistry. The CsvReaderTest fixture pins the locale and
 * the clock and resets date-helper state before each test, then destroys every registered account
 * after it. Tests that read more than once call TAccountRegistry::DestroyAll between reads,
 * because balances and account counts come from the registry rather than from the read itself. A
 * parameterised table covers many bank layouts; further tests cover layout reporting, accounts,
 * balances, profiles, wide rows, record splitting, amounts, delimited-text detection and file
 * encodings.
 */
#include "formats/csv/CSVParser.h"
#include "formats/csv/CsvDetail.h"
#include "formats/csv/CsvProfile.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "recognition/DateHelper.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <unicode/ucnv.h>

#include <algorithm>
#include <string_view>
#include <vector>

using namespace DateTimeUtil;

// PrintTo sits in Qt's namespace so that gtest's argument-dependent lookup finds it for QString
// arguments; without it, failing comparisons would print QString values as raw bytes.
QT_BEGIN_NAMESPACE
// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// One transaction as a test compares it.
struct Row
{
    QString Date; // yyyy-MM-dd, "?" for a guessed date or none
    // Signed as the parser emits it: money out is negative. Compared with EXPECT_DOUBLE_EQ, so
    // values such as -1234.56 need not match bit for bit.
    double Amount = 0;
    QString Payee;
    // Memo and CheckNum stay null when a case builds its expectation with R(), and a null
    // expectation is not compared by the recognition test.
    QString Memo;
    QString Account;
    QString Currency;
    QString CheckNum;
    QString Reference;
};

// Everything one Read call yields, in the order the parser emitted it.
struct ReadResult
{
    std::vector<Row> Rows;
    TCsvLayout Layout;
    TReadNotes Notes;
    // Parallel to Rows: entry i is the account type of the transaction in Rows[i].
    std::vector<std::uint8_t> AccountTypes;
    // The closing balance of each account, in the order the accounts were made.
    std::vector<double> Balances;
};

// Returns "?" when the parser marked the date as guessed or left it at zero, so a guess never
// passes for a real date. Otherwise the serial date is decoded and formatted as yyyy-MM-dd; a
// transaction on 5 January 2024 gives "2024-01-05".
QString Iso(const TParsedTransaction *T)
{
    if ((T->Guessed() & TParsedTransaction::gsDate) || T->Date() == 0)
        return QStringLiteral("?");
    int y = 0, m = 0, d = 0;
    DecodeDate(T->Date(), y, m, d);
    return QDate(y, m, d).toString(Qt::ISODate);
}

// Runs one parse with the given profile and as-is flag. The (int, int) callback always returns
// true, so parsing is never cut short. "USD" is the currency the caller gives, and a later test
// shows rows fall back to it when the file names none. The parser reports the layout and guess
// notes through the two out-pointers.
ReadResult Read(const QString &text, const TCsvProfile *profile = nullptr, bool asIs = false)
{
    ReadResult r;
    std::vector<TParsedTransaction *> received;
    TCsvOptions options;
    options.Profile = profile;
    options.ParseAsIs = asIs;
    // Splitting only on '\n' keeps an empty last element when the text ends with a line break; the
    // closing-balance test counts that element as a record.
    const EncodedLines lines(text.split(u'\n'));
    TCSVParser::ParseStrings(
        lines, QStringLiteral("bank.csv"), [](int, int) { return true; },
        [&](TParsedTransaction *T) { received.push_back(T); }, options, QString(), QStringLiteral("USD"), &r.Notes,
        &r.Layout);
    // The pointers are only read after ParseStrings has returned and every transaction has been
    // received.
    for (TParsedTransaction *T : received) {
        r.Rows.push_back(Row{Iso(T), T->Amount(), T->Payee(), T->Memo(), T->AccountID(), T->Currency(), T->CheckNum(),
                             T->Reference()});
        r.AccountTypes.push_back(T->AccountType());
    }
    // The registry is not cleared by Read, so this list holds only this read's accounts when the
    // caller destroyed earlier ones first.
    for (const TParsedAccount *A : TAccountRegistry::Accounts())
        r.Balances.push_back(A->Balance);
    return r;
}

class CsvReaderTest : public ::testing::Test
{
protected:
    // With the locale fixed to US English and "now" fixed to 2024-06-01 09:00, anything that
    // depends on the locale or on the current date gives the same result on every machine.
    // ResetState drops date-helper state a previous test may have left.
    void SetUp() override
    {
        LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates));
        Clock::SetNow(EncodeDate(2024, 6, 1) + EncodeTime(9, 0));
        TDateHelper::ResetState();
    }
    // Leaves an empty account registry for the next test, so counts and balances never carry over.
    void TearDown() override { TAccountRegistry::DestroyAll(); }
};

// A file, and what its first and last rows must read as.
struct RecognitionCase
{
    const char *Name;
    const char *Text;
    // Exact number of rows expected; First and Last are compared with the front and back of the
    // result.
    size_t Count;
    Row First;
    Row Last;
};

class CsvRecognitionTest : public CsvReaderTest, public ::testing::WithParamInterface<RecognitionCase>
{
};

// The count is asserted before front() and back() are used, because both are undefined on an empty
// vector. The layout's Describe() text is streamed into each failure so the message shows how the
// parser read the file.
TEST_P(CsvRecognitionTest, ReadsRowsAsAPersonWould)
{
    const RecognitionCase &c = GetParam();
    const ReadResult r = Read(QString::fromUtf8(c.Text));
    ASSERT_EQ(r.Rows.size(), c.Count) << r.Layout.Describe().toStdString();
    // Each pair holds copies, so front and back are checked by the same code.
    for (const auto &[got, want] : {std::pair{r.Rows.front(), c.First}, std::pair{r.Rows.back(), c.Last}}) {
        EXPECT_EQ(got.Date, want.Date) << r.Layout.Describe().toStdString();
        EXPECT_DOUBLE_EQ(got.Amount, want.Amount) << r.Layout.Describe().toStdString();
        EXPECT_EQ(got.Payee, want.Payee) << r.Layout.Describe().toStdString();
        if (!want.Memo.isNull()) {
            EXPECT_EQ(got.Memo, want.Memo);
        }
        if (!want.CheckNum.isNull()) {
            EXPECT_EQ(got.CheckNum, want.CheckNum);
        }
    }
}

// Builds an expectation with only date, amount and payee; the other fields stay
// default-constructed.
Row R(const char *date, double amount, const char *payee)
{
    return Row{QString::fromUtf8(date), amount, QString::fromUtf8(payee), {}, {}, {}, {}, {}};
}

// As R, but with a memo that the test compares.
Row RM(const char *date, double amount, const char *payee, const char *memo)
{
    Row r = R(date, amount, payee);
    r.Memo = QString::fromUtf8(memo);
    return r;
}

// As R, but with a check number that the test compares.
Row RC(const char *date, double amount, const char *payee, const char *check)
{
    Row r = R(date, amount, payee);
    r.CheckNum = QString::fromUtf8(check);
    return r;
}

// Each case is a whole file plus the expected first and last rows. Worked examples: in
// CreditMarksOnlyMakeBlanksDebits the unmarked £1183.23 becomes -1183.23 while the CR row stays
// +500. In CardListWithPositivePurchasesIsInverted the positive 36.33 becomes -36.33. In
// PreambleAndTrailerSkipped only 2 of the 4 dated lines are transactions, and the rows keep file
// order, so the last one is 07.08. PendingRowsWithoutADateHaveNone expects "?" for the undated
// Hotel row. OpeningBalanceRowIsNoTransaction drops the "Saldo Anterior" row, which leaves 2.
const RecognitionCase kRecognition[] = {
    {"CommaSignedIsoDates",
     "Date,Payee,Amount\n2024-01-05,Grocer,-12.50\n2024-01-31,Employer,2000.00\n", 2, R("2024-01-05", -12.5, "Grocer"),
     R("2024-01-31", 2000, "Employer")},
    {"SemicolonGermanTitlesCommaDecimals",
     "Buchungstag;Empfänger;Verwendungszweck;Betrag;Währung\n"
     "05.01.2024;Stadtwerke;Strom Januar;-1.234,56;EUR\n"
     "31.01.2024;Firma GmbH;Gehalt;2.500,00;EUR\n",
     2, RM("2024-01-05", -1234.56, "Stadtwerke", "Strom Januar"), RM("2024-01-31", 2500, "Firma GmbH", "Gehalt")},
    {"TabSeparated", "Date\tDescription\tAmount\n01/15/2024\tCoffee\t-3.20\n01/16/2024\tBook\t-15.00\n", 2,
     R("2024-01-15", -3.2, "Coffee"), R("2024-01-16", -15, "Book")},
    {"PipeSeparated", "Date|Description|Amount\n2024-02-01|Rent|-900.00\n2024-02-02|Refund|12.00\n", 2,
     R("2024-02-01", -900, "Rent"), R("2024-02-02", 12, "Refund")},
    {"WithdrawalAndDepositColumnsWithDollars",
     "\"Date\",\"Description\",\"Withdrawal\",\"Deposit\",\"RunningBalance\"\n"
     "\"08/17/2022\",\"Deposit Mobile\",\"\",\"$1,020.00\",\"$1,878.47\"\n"
     "\"08/14/2022\",\"ATM\",\"$103.00\",\"\",\"$858.47\"\n",
     2, R("2022-08-17", 1020, "Deposit Mobile"), R("2022-08-14", -103, "ATM")},
    {"UnsignedAmountWithCreditDebitLetters",
     "Datum;Naam;CreditDebet;Bedrag\n21-06-2019;Huur;D;827,75\n22-06-2019;Salaris;C;2500\n", 2,
     R("2019-06-21", -827.75, "Huur"), R("2019-06-22", 2500, "Salaris")},
    {"AfBijColumn",
     "\"Datum\",\"Naam / Omschrijving\",\"Af Bij\",\"Bedrag (EUR)\"\n\"20200213\",\"Kosten\",\"Af\",\"1,25\"\n"
     "\"20200214\",\"Terugstorting\",\"Bij\",\"1,25\"\n",
     2, R("2020-02-13", -1.25, "Kosten"), R("2020-02-14", 1.25, "Terugstorting")},
    {"SollHabenUnderAnUntitledColumn",
     "\"Buchungstag\";\"Empfänger/Zahlungspflichtiger\";\"Umsatz\";\" \"\n\"08.08.2012\";\"Bank\";\"7,50\";\"S\"\n"
     "\"09.08.2012\";\"Kunde\";\"170,00\";\"H\"\n",
     2, R("2012-08-08", -7.5, "Bank"), R("2012-08-09", 170, "Kunde")},
    {"CreditMarksOnlyMakeBlanksDebits",
     "Date Processed,Description,Amount,\n12-Dec-2019,Insurance,£1183.23,\n14-Dec-2019,Payment received,£500.00,CR\n", 2,
     R("2019-12-12", -1183.23, "Insurance"), R("2019-12-14", 500, "Payment received")},
    {"BracketsAndNoLeadingZeroWithoutTitles",
     "DEBIT,2011/12/24,\"HOST SLICEHOST\",($85.00)\nCREDIT,2011/12/25,\"Some Company\",$.23\n", 2,
     R("2011-12-24", -85, "HOST SLICEHOST"), R("2011-12-25", 0.23, "Some Company")},
    {"TrailingMinus", "Date;Text;Amount\n03.01.2024;Bank charge;45,00-\n04.01.2024;Interest;1,05\n", 2,
     R("2024-01-03", -45, "Bank charge"), R("2024-01-04", 1.05, "Interest")},
    {"PreambleAndTrailerSkipped",
     "\"Umsatzanzeige\"\n\n\"Konto:\";\"12345678\"\n\"Zeitraum:\";\"4 Wochen\"\n\n"
     "\"Buchungstag\";\"Empfänger\";\"Verwendungszweck\";\"Betrag\"\n"
     "\"08.08.2012\";\"Bank\";\"Gebühr\";\"-7,50\"\n\"07.08.2012\";\"Kunde\";\"Rechnung 7\";\"170,00\"\n\n"
     "\"07.08.2012\";;\"Anfangssaldo\";\"0,00\"\n\"08.08.2012\";;\"Endsaldo\";\"162,50\"\n",
     2, RM("2012-08-08", -7.5, "Bank", "Gebühr"), RM("2012-08-07", 170, "Kunde", "Rechnung 7")},
    {"ContinuationLinesJoinTheMemo",
     "Transaction date,Value date,Description,Withdrawals (SGD),Deposits (SGD)\n"
     "18/04/2018,18/04/2018,DEBIT PURCHASE,6.66,\n,,15/04/18 UBER EATS\n17/04/2018,17/04/2018,SALARY,,1000.00\n"
     ",,ACME PTE LTD\n",
     2, RM("2018-04-18", -6.66, "DEBIT PURCHASE", "DEBIT PURCHASE 15/04/18 UBER EATS"),
     RM("2018-04-17", 1000, "SALARY", "SALARY ACME PTE LTD")},
    {"QuotedSeparatorsDoubledQuotesAndLineBreaks",
     "Date,Payee,Memo,Amount\n2024-03-01,\"Smith, John\",\"He said \"\"hi\"\"\",-1.00\n"
     "2024-03-02,\"Multi\",\"first\nsecond\",-2.00\n",
     2, RM("2024-03-01", -1, "Smith, John", "He said \"hi\""), RM("2024-03-02", -2, "Multi", "first second")},
    {"CardListWithPositivePurchasesIsInverted",
     "\"Merchant Name\",\"Card Used For Transaction\",\"Date\",\"Amount\"\n\"Mobil\",\"**** 1234\",\"01/10/2019\",\"36.33\"\n"
     "\"Payment\",\"**** 1234\",\"01/20/2019\",\"-100.00\"\n\"Shop\",\"**** 1234\",\"01/21/2019\",\"13.98\"\n",
     3, R("2019-01-10", -36.33, "Mobil"), R("2019-01-21", -13.98, "Shop")},
    {"TypeWordsAgainstTheSignsInvertThem",
     "2013/01/17,2013011702,DEBIT,\"VODAFONE\",30.00\n2013/01/19,2013011901,CREDIT,\"PAYMENT RECEIVED\",-500.00\n"
     "2013/01/26,2013012601,DEBIT,\"ITUNES\",64.99\n",
     3, R("2013-01-17", -30, "VODAFONE"), R("2013-01-26", -64.99, "ITUNES")},
    {"UntitledMoneyInAndOutColumns",
     "4/1/2008,Check - 122,-$76.00,\"\",\"$1,750.06\"\n3/28/2008,BLARG R SH,\"\",+$327.49,\"$1,826.06\"\n", 2,
     R("2008-04-01", -76, "Check - 122"), R("2008-03-28", 327.49, "BLARG R SH")},
    {"UntitledCheckNumbersTheDescriptionRepeats",
     "4/1/2008,Check - 0000000122,122,-$76.00\n3/28/2008,Deposit,,$327.49\n3/27/2008,Check - 0000000112,112,-$800.00\n",
     3, RC("2008-04-01", -76, "Check - 0000000122", "122"), RC("2008-03-27", -800, "Check - 0000000112", "112")},
    {"DotDatesWithoutADayOver12AreDayFirst",
     "Buchungsdatum,Betrag,Empfänger\n05.12.2025,\"-123,45 €\",Savings\n05.01.2026,\"-50,00 €\",Charity\n", 2,
     R("2025-12-05", -123.45, "Savings"), R("2026-01-05", -50, "Charity")},
    {"PendingRowsWithoutADateHaveNone",
     "Date,Status,Description,Credit,Debit\n01 Jan 21,Processed,Shop,,10.99\n02 Jan 21,Processed,Fuel,,5.00\n"
     "Pending,Pending,Hotel,,29.7\n",
     3,
     R("2021-01-01", -10.99, "Shop"), R("?", -29.7, "Hotel")},
    {"OpeningBalanceRowIsNoTransaction",
     "\"Data\",\"Histórico\",\"Valor\"\n\"10/31/2012\",\"Saldo Anterior\",\"100.00\"\n"
     "\"11/01/2012\",\"Proventos\",\"1000.00\"\n\"11/13/2012\",\"Compra\",\"-1.00\"\n",
     2, R("2012-11-01", 1000, "Proventos"), R("2012-11-13", -1, "Compra")},
    {"SingleQuotesQuoteFields",
     "17-06-2022,'Betaling, aan ICS',-200.00,'ref 1'\n25-06-2022,'Kosten',-2.20,'ref 2'\n", 2,
     R("2022-06-17", -200, "Betaling, aan ICS"), R("2022-06-25", -2.2, "Kosten")},
    {"ApostropheThousandsAndDebitCreditWords",
     "Date;Description;Débit;Crédit;Solde\n31.03.2019;Frais;10.00;;11'373.94\n28.02.2019;Virement;;1'240.00;12'613.94\n",
     2, R("2019-03-31", -10, "Frais"), R("2019-02-28", 1240, "Virement")},
    {"CheckNumberColumn", "Date,Description,Check Number,Amount\n01/02/2024,Check Paid,558,-75.00\n"
                          "01/03/2024,Deposit,,100.00\n",
     2, R("2024-01-02", -75, "Check Paid"), R("2024-01-03", 100, "Deposit")},
};

// Each instance is named after its case's Name, so the names must stay valid gtest identifiers
// (letters, digits, underscores) and unique.
INSTANTIATE_TEST_SUITE_P(Files, CsvRecognitionTest, ::testing::ValuesIn(kRecognition),
                         [](const auto &info) { return std::string(info.param.Name); });

// The junk first line pushes the title record to index 1, counting from 0. Both dates are
// ambiguous between day-first and month-first, yet d/m/y is expected even though the fixture's
// locale is US English.
TEST_F(CsvReaderTest, RecognisedLayoutNamesTheColumns)
{
    const ReadResult r = Read(QStringLiteral("Junk line\nDate;Payee;Debit;Credit;Balance\n"
                                             "01.02.2024;A;1,00;;99,00\n02.02.2024;B;;2,00;101,00\n"));
    EXPECT_EQ(r.Layout.Separator, u';');
    EXPECT_EQ(r.Layout.HeaderRecord, 1);
    EXPECT_EQ(r.Layout.DecimalMark, u',');
    EXPECT_EQ(r.Layout.DateOrder, QStringLiteral("d/m/y"));
    const std::vector<TCsvRole> roles = {TCsvRole::Date, TCsvRole::Payee, TCsvRole::Debit, TCsvRole::Credit,
                                         TCsvRole::Balance};
    EXPECT_EQ(r.Layout.Roles, roles);
}

// The first file has rows for (NL01, EUR), (NL02, EUR) and (NL01, USD). A registry count of 3
// therefore means a second currency on the same IBAN gives a separate account.
TEST_F(CsvReaderTest, AccountsComeFromTheAccountColumnOrThePreamble)
{
    ReadResult r = Read(QStringLiteral("IBAN,Date,Amount,Currency,Payee\nNL01BANK0000000001,2024-01-01,-1.00,EUR,A\n"
                                       "NL02BANK0000000002,2024-01-02,-2.00,EUR,B\n"
                                       "NL01BANK0000000001,2024-01-03,-3.00,USD,C\n"));
    ASSERT_EQ(r.Rows.size(), 3u);
    EXPECT_EQ(r.Rows[0].Account, QStringLiteral("NL01BANK0000000001"));
    EXPECT_EQ(r.Rows[1].Account, QStringLiteral("NL02BANK0000000002"));
    EXPECT_EQ(r.Rows[2].Currency, QStringLiteral("USD"));
    EXPECT_EQ(TAccountRegistry::Count(), 3);
    TAccountRegistry::DestroyAll();

    // Here the IBAN comes only from a preamble line. It is expected with its spaces removed, and
    // the currency comes from the Währung column.
    r = Read(QStringLiteral("IBAN;DE12 3456 7890 1234 5678 90\nKontoname;Girokonto\n\n"
                            "Buchung;Auftraggeber/Empfänger;Betrag;Währung\n28.12.2018;Shop;-5,50;EUR\n"));
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Rows[0].Account, QStringLiteral("DE12345678901234567890"));
    EXPECT_EQ(r.Rows[0].Currency, QStringLiteral("EUR"));
    TAccountRegistry::DestroyAll();

    // Without either, the account is left to the output settings; the currency
    // is the one the caller gives.
    r = Read(QStringLiteral("Date,Payee,Amount\n2024-01-01,A,1.00\n"));
    EXPECT_EQ(r.Rows[0].Account, QString());
    EXPECT_EQ(r.Rows[0].Currency, QStringLiteral("USD"));
}

// The statement's closing balance is the bank's: a closing balance line, else the
// balance column on the latest row, whichever way the rows run; else the sum.
TEST_F(CsvReaderTest, TheClosingBalanceIsTheBanks)
{
    // The four cases cover: rows ascending, where the latest row's balance is 85; rows descending,
    // where it is still 85; an Endsaldo line giving 1234.5; and no balance at all, giving the sum
    // -10 + -5 = -15.
    struct Case
    {
        const char *Text;
        double Balance;
    };
    const Case cases[] = {
        {"Date;Payee;Amount;Balance\n01.03.2024;A;-10,00;90,00\n02.03.2024;B;-5,00;85,00\n", 85},
        {"Date;Payee;Amount;Balance\n02.03.2024;B;-5,00;85,00\n01.03.2024;A;-10,00;90,00\n", 85},
        {"Date;Payee;Amount\n01.03.2024;A;-10,00\n02.03.2024;B;-5,00\n\n02.03.2024;Endsaldo;1.234,50\n", 1234.5},
        {"Date;Payee;Amount\n01.03.2024;A;-10,00\n02.03.2024;B;-5,00\n", -15},
    };
    for (const Case &c : cases) {
        const ReadResult r = Read(QString::fromUtf8(c.Text));
        // Exactly one account per case, which holds only because each pass destroys the previous
        // one's accounts.
        ASSERT_EQ(r.Balances.size(), 1u) << c.Text;
        EXPECT_DOUBLE_EQ(r.Balances[0], c.Balance) << c.Text;
        // Two rows in every case, so the Endsaldo line is not counted as a transaction.
        EXPECT_EQ(r.Rows.size(), 2u) << c.Text;
        TAccountRegistry::DestroyAll();
    }
    // The window greys the records that gave no transaction.
    const ReadResult r = Read(QString::fromUtf8(cases[2].Text));
    // (5 is the empty line after the last line break, which this test's split keeps.)
    EXPECT_EQ(r.Layout.NotRead, (std::vector<int>{3, 4, 5}));
}

// Reuses the card-list text from the recognition table, looked up by name.
TEST_F(CsvReaderTest, ACardListBecomesACreditCardAccount)
{
    const auto card = std::find_if(std::begin(kRecognition), std::end(kRecognition), [](const RecognitionCase &c) {
        return std::string_view(c.Name) == "CardListWithPositivePurchasesIsInverted";
    });
    // Guards against dereferencing end() if that case is renamed or removed.
    ASSERT_NE(card, std::end(kRecognition));
    const ReadResult r = Read(QString::fromUtf8(card->Text));
    ASSERT_FALSE(r.AccountTypes.empty());
    EXPECT_EQ(r.AccountTypes[0], atCreditCard);
    EXPECT_TRUE(r.Layout.CreditCard);
    EXPECT_EQ(r.Layout.Sign, TCsvSign::Inverted);
}

// R1 appears on the first and fourth rows.
TEST_F(CsvReaderTest, RepeatedReferencesAreNotUsedTwice)
{
    const QString text = QStringLiteral("Date,Payee,Amount,Reference\n2024-01-01,A,-1.00,R1\n"
                                        "2024-01-02,B,-2.00,R2\n2024-01-03,C,-3.00,R3\n2024-01-04,D,-4.00,R1\n");
    // Recognised, a column that repeats values is no reference at all.
    EXPECT_EQ(Read(text).Layout.ColumnOf(TCsvRole::Reference), -1);
    TAccountRegistry::DestroyAll();
    TCsvProfile profile;
    // A profile can assign the column by title even though recognition rejects it.
    ASSERT_TRUE(ParseCsvProfile(QStringLiteral("[columns]\nreference = Reference\n"), profile));
    const ReadResult r = Read(text, &profile);
    ASSERT_EQ(r.Rows.size(), 4u);
    // The first R1 is kept; only its repeat on the fourth row is blanked.
    EXPECT_EQ(r.Rows[0].Reference, QStringLiteral("R1"));
    // The output uses the reference as the transaction's id; a repeated id makes
    // an importing program drop the row as a duplicate.
    EXPECT_EQ(r.Rows[3].Reference, QString());
}

TEST_F(CsvReaderTest, GuessesAreCountedWithTheirLine)
{
    const ReadResult r =
        Read(QStringLiteral("Date,Payee,Amount\n2024-01-01,A,-1.00\n2024-02-30,B,-2.00\n2024-01-03,C,n/a\n"));
    ASSERT_EQ(r.Rows.size(), 3u);
    EXPECT_EQ(r.Notes.DatesGuessed, 1);
    EXPECT_EQ(r.Notes.FirstDateGuessedLine, 3);
    EXPECT_EQ(r.Notes.AmountsGuessed, 1);
    EXPECT_EQ(r.Notes.FirstAmountGuessedLine, 4);
}

// Detection keeps only the first data row; it skips both the ",more text" line and the dated
// "Total" line. Read as is, all three come back, and the undated line's date reads "?".
TEST_F(CsvReaderTest, ParseAsIsReadsWhatDetectionWouldSkip)
{
    const QString text = QStringLiteral("Date,Payee,Amount\n2024-01-01,A,-1.00\n,more text\n2024-01-02,Total,-1.00\n");
    EXPECT_EQ(Read(text).Rows.size(), 1u);
    TAccountRegistry::DestroyAll();
    const ReadResult asIs = Read(text, nullptr, true);
    ASSERT_EQ(asIs.Rows.size(), 3u);
    EXPECT_EQ(asIs.Rows[1].Date, QStringLiteral("?"));
}

// Without a profile, 33,87 in the fifth column comes back as a positive 33.87.
TEST_F(CsvReaderTest, AProfileFixesWhatTheFileCannotTell)
{
    // Two money columns, no titles, no signs: only the user knows which is money in.
    const QString text = QStringLiteral("18.09.2017\tSPAR\t18.09.2017\t\t33,87\n19.09.2017\tSALARY\t19.09.2017\t1000,00\t\n");
    const ReadResult plain = Read(text);
    ASSERT_EQ(plain.Rows.size(), 2u);
    EXPECT_DOUBLE_EQ(plain.Rows[0].Amount, 33.87);
    TAccountRegistry::DestroyAll();

    TCsvProfile profile;
    // Columns are numbered from 1: #2 is the payee, so SALARY is the second field. Credit in #4
    // and debit in #5 give +1000 and -33.87. With header_row = 0 both lines are read as data. With
    // only_named = yes the third column, a date, gets no role, so ValueDate stays -1.
    ASSERT_TRUE(ParseCsvProfile(QStringLiteral("[file]\nseparator = tab\nheader_row = 0\ndate_order = d/m/y\n"
                                               "decimal_mark = ,\n[columns]\ndate = #1\npayee = #2\n"
                                               "credit = #4\ndebit = #5\nonly_named = yes\n"),
                                profile));
    const ReadResult r = Read(text, &profile);
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_DOUBLE_EQ(r.Rows[0].Amount, -33.87);
    EXPECT_DOUBLE_EQ(r.Rows[1].Amount, 1000);
    EXPECT_EQ(r.Rows[1].Payee, QStringLiteral("SALARY"));
    EXPECT_TRUE(r.Layout.FromProfile);
    EXPECT_EQ(r.Layout.ColumnOf(TCsvRole::ValueDate), -1);
}

TEST_F(CsvReaderTest, AProfileNamesColumnsByTitleAndSkipsLines)
{
    TCsvProfile profile;
    // skip_top = 2 drops "Statement" and "Card 4711", so header_row = 1 lands on "When,Who,How
    // much". skip_bottom = 1 drops the Total line. m/d/y reads 02/03 as 3 February. With sign =
    // inverted, 10.00 becomes -10 and -50.00 becomes +50.
    ASSERT_TRUE(ParseCsvProfile(QStringLiteral("[file]\nskip_top = 2\nheader_row = 1\nskip_bottom = 1\n"
                                               "date_order = m/d/y\nsign = inverted\n[columns]\ndate = When\n"
                                               "payee = Who\namount = How much\n[account]\nid = 4711\n"
                                               "type = CREDITCARD\ncurrency = CAD\n"),
                                profile));
    const ReadResult r = Read(QStringLiteral("Statement\nCard 4711\nWhen,Who,How much\n02/03/2024,Shop,10.00\n"
                                             "02/04/2024,Payment,-50.00\nTotal,,-40.00\n"),
                              &profile);
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_EQ(r.Rows[0].Date, QStringLiteral("2024-02-03"));
    EXPECT_DOUBLE_EQ(r.Rows[0].Amount, -10);
    EXPECT_DOUBLE_EQ(r.Rows[1].Amount, 50);
    EXPECT_EQ(r.Rows[0].Account, QStringLiteral("4711"));
    EXPECT_EQ(r.Rows[0].Currency, QStringLiteral("CAD"));
    EXPECT_EQ(r.AccountTypes[0], atCreditCard);
}

// Round trip: the detected layout becomes a profile, the profile is written as text and parsed
// back, and the file is read again with it. The rows and column roles must match the first read.
TEST_F(CsvReaderTest, SavedLayoutReadsTheFileTheSameWay)
{
    const QString text = QStringLiteral("Export\nDatum;Naam;Bedrag;Af Bij\n01-02-2024;A;1,50;Af\n"
                                        "02-02-2024;B;2,50;Bij\n");
    const ReadResult first = Read(text);
    TAccountRegistry::DestroyAll();
    TCsvProfile profile;
    ASSERT_TRUE(ParseCsvProfile(CsvProfileText(ProfileOfLayout(first.Layout)), profile));
    const ReadResult again = Read(text, &profile);
    ASSERT_EQ(again.Rows.size(), first.Rows.size());
    for (size_t i = 0; i < first.Rows.size(); ++i) {
        EXPECT_EQ(again.Rows[i].Date, first.Rows[i].Date);
        EXPECT_DOUBLE_EQ(again.Rows[i].Amount, first.Rows[i].Amount);
        EXPECT_EQ(again.Rows[i].Payee, first.Rows[i].Payee);
    }
    EXPECT_EQ(again.Layout.Roles, first.Layout.Roles);
}

// Rows far wider than any bank's: the work once grew with the square of the
// width (a row of 10^6 commas took minutes). The rows are read as written, the
// columns judged are bounded, and the fields past the bound are ignored.
TEST_F(CsvReaderTest, WideRowsAreReadWithinTheColumnBound)
{
    // Builds n comma-joined fields by putting the index into %1; for example, ("Extra %1", 2)
    // gives "Extra 0,Extra 1".
    const auto repeat = [](const QString &field, int n) {
        QStringList fields;
        for (int i = 0; i < n; ++i)
            fields << field.arg(i);
        return fields.join(u',');
    };
    // Appending it after "Coffee House,-5.00" adds a million empty fields, for 3 + 1000000 =
    // 1000003 in all.
    const QString millionCommas(1000000, u',');
    struct Case
    {
        const char *what;
        QString text;
        qsizetype width; // fields of the widest row
    };
    // Each width is the three real fields plus the added ones: 5000 + 3, 3000 + 3, and 2000 + 2000
    // + 3.
    const Case cases[] = {
        {"rows trailing a million separators",
         "Date,Payee,Amount\n2025-02-01,Coffee House,-5.00" + millionCommas +
             "\n2025-02-02,Book Store,-12.40" + millionCommas + "\n2025-02-03,Employer,2500.00" +
             millionCommas + "\n",
         1000003},
        {"a header of five thousand titles",
         "Date,Payee,Amount," + repeat(QStringLiteral("Extra %1"), 5000) +
             "\n2025-02-01,Coffee House,-5.00\n2025-02-02,Book Store,-12.40\n2025-02-03,Employer,2500.00\n",
         5003},
        {"three thousand amount columns",
         "2025-02-01,Coffee House,-5.00," + repeat(QStringLiteral("1.0%1"), 3000) +
             "\n2025-02-02,Book Store,-12.40," + repeat(QStringLiteral("2.0%1"), 3000) +
             "\n2025-02-03,Employer,2500.00," + repeat(QStringLiteral("3.0%1"), 3000) + "\n",
         3003},
        {"two thousand numbers after two thousand texts",
         "2025-02-01,Coffee House,-5.00," + repeat(QStringLiteral("note %1 x"), 2000) + u',' +
             repeat(QStringLiteral("%1"), 2000) + "\n2025-02-02,Book Store,-12.40," +
             repeat(QStringLiteral("note %1 y"), 2000) + u',' + repeat(QStringLiteral("%1"), 2000) +
             "\n2025-02-03,Employer,2500.00," + repeat(QStringLiteral("note %1 z"), 2000) + u',' +
             repeat(QStringLiteral("%1"), 2000) + "\n",
         4003},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult r = Read(c.text);
        // However wide the rows, the reported layout never holds more than kMaxCsvColumns roles or
        // titles.
        EXPECT_LE(r.Layout.Roles.size(), size_t(kMaxCsvColumns));
        EXPECT_LE(r.Layout.Headers.size(), kMaxCsvColumns);
        const EncodedLines lines(c.text.split(u'\n'));
        qsizetype widest = 0;
        // Each record is expected to be cut at kMaxCsvColumns fields, or kept whole when narrower.
        // For the first case the widest is min(1000003, kMaxCsvColumns).
        for (const QStringList &record : TCSVParser::Records(lines, u',', u'"', 10))
            widest = qMax(widest, record.size());
        EXPECT_EQ(widest, qMin<qsizetype>(c.width, kMaxCsvColumns));
        // The three real transactions still read correctly despite the extra fields.
        ASSERT_EQ(r.Rows.size(), 3u);
        EXPECT_EQ(r.Rows[0].Date, QStringLiteral("2025-02-01"));
        EXPECT_DOUBLE_EQ(r.Rows[0].Amount, -5.00);
        EXPECT_EQ(r.Rows[1].Date, QStringLiteral("2025-02-02"));
        EXPECT_DOUBLE_EQ(r.Rows[1].Amount, -12.40);
        EXPECT_EQ(r.Rows[2].Date, QStringLiteral("2025-02-03"));
        EXPECT_DOUBLE_EQ(r.Rows[2].Amount, 2500.00);
        TAccountRegistry::DestroyAll();
    }
}

// The cases cover: a quoted separator; a doubled quote read as one quote; a quoted field spanning
// two lines, joined with "\n"; a one-field row; a space before an opening quote dropped, while the
// one after the closing quote is kept ("padded "); text after a closing quote appended
// ("tailafter"); and a final empty line that gives one empty field.
TEST(CsvRecords, SplitsAsRfc4180WithBankQuirks)
{
    const EncodedLines lines(QStringList{
        QStringLiteral("a,\"b,c\",\"d\"\"e\""), QStringLiteral("\"multi"), QStringLiteral("line\",x"),
        QStringLiteral("ragged"), QStringLiteral(" \"padded\" ,\"tail\"after"), QStringLiteral("\"open,no close"),
        QStringLiteral("next,row"), QStringLiteral("")});
    const std::vector<QStringList> records = TCSVParser::Records(lines, u',', u'"', 100);
    const std::vector<QStringList> want = {
        {QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d\"e")},
        {QStringLiteral("multi\nline"), QStringLiteral("x")},
        {QStringLiteral("ragged")},
        {QStringLiteral("padded "), QStringLiteral("tailafter")},
        // A quote that never closes ends with its line, not with the file.
        {QStringLiteral("open,no close")},
        {QStringLiteral("next"), QStringLiteral("row")},
        {QString()},
    };
    EXPECT_EQ(records, want);
}

TEST(CsvAmounts, ReadWithTheFilesDecimalMark)
{
    struct Case
    {
        const char *Text;
        QChar Mark;
        bool Ok;
        double Value;
    };
    const Case cases[] = {
        {"1.234,56", u',', true, 1234.56},  {"-8,78", u',', true, -8.78},      {"1,234.56", u'.', true, 1234.56},
        {"($85.00)", u'.', true, -85},      {"$.23", u'.', true, 0.23},        {"- $21.59", u'.', true, -21.59},
        {"+ £1,100.00", u'.', true, 1100},  {"11'373.94", u'.', true, 11373.94}, {"45,00-", u',', true, -45},
        {"12.00 DR", u'.', true, -12},      {"EUR 12,00", u',', true, 12},     {"-123,45 €", u',', true, -123.45},
        {"1.234", u',', true, 1234},        {"1.234", u'.', true, 1.234},      {"2500", u',', true, 2500},
        {"Pending", u'.', false, 0},        {"VWZ1", u'.', false, 0},          {"2018-03-01", u'.', false, 0},
        {"12/22", u'.', false, 0},          {"", u'.', false, 0},              {"1234567890123456", u'.', false, 0},
        {"1,2,3", u',', false, 0},
    };
    for (const Case &c : cases) {
        const CsvDetail::TAmountText a = CsvDetail::ReadAmount(QString::fromUtf8(c.Text), c.Mark);
        EXPECT_EQ(a.Ok, c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(a.Value, c.Value) << c.Text;
        }
    }
}

// Lines with the same separator count are accepted. Prose with a stray comma is rejected, and so
// is a single line even when it holds several commas.
TEST(CsvDelimited, TellsDelimitedTextFromOtherText)
{
    EXPECT_TRUE(TCSVParser::LooksDelimited(u"Date;Payee;Amount\n01.01.2024;A;1,00\n02.01.2024;B;2,00\n"));
    EXPECT_TRUE(TCSVParser::LooksDelimited(u"a\tb\tc\n1\t2\t3\n"));
    EXPECT_FALSE(TCSVParser::LooksDelimited(u"Dear customer,\nyour statement is attached.\n"));
    EXPECT_FALSE(TCSVParser::LooksDelimited(u"one line only, with commas, here\n"));
}

} // namespace

namespace {

// A profile's encoding decodes the file; a UTF-16 file's mark tells the order.
TEST(CsvEncodings, AProfilesEncodingDecodesTheFile)
{
    // The directory and the file written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = QStringLiteral("Data;Płatnik;Kwota\n01.02.2024;Zażółć gęślą jaźń;-3,50\n");
    struct Case
    {
        const char *Encoding;
        QByteArray Bytes;
    };
    // Both UTF-16 cases are built by hand, each after its byte order mark: big-endian puts the
    // high byte first, little-endian the low byte. Both are labelled just "UTF-16", so only the
    // mark can tell the order. The text stays in the Basic Multilingual Plane, so each QChar is
    // one code unit.
    QByteArray utf16be = "\xFE\xFF";
    QByteArray utf16le = "\xFF\xFE";
    for (QChar c : text) {
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    }
    const Case cases[] = {
        {"windows-1250", QByteArray()},
        {"UTF-16", utf16be},
        {"UTF-16", utf16le},
        {"UTF-8", "\xEF\xBB\xBF" + text.toUtf8()},
    };
    for (const Case &c : cases) {
        QByteArray bytes = c.Bytes;
        // The windows-1250 bytes are produced by ICU when the test runs, not written out.
        if (bytes.isEmpty()) {
            // «ż», «ł», «ś» ... in Windows-1250.
            UErrorCode err = U_ZERO_ERROR;
            UConverter *conv = ucnv_open("windows-1250", &err);
            ASSERT_TRUE(U_SUCCESS(err));
            // Twice the length plus 8 bytes is more than a single-byte charset needs; the buffer
            // is then cut to the n bytes ICU wrote.
            bytes.resize(text.size() * 2 + 8);
            const int32_t n = ucnv_fromUChars(conv, bytes.data(), int32_t(bytes.size()),
                                              reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &err);
            ucnv_close(conv);
            ASSERT_TRUE(U_SUCCESS(err));
            bytes.resize(n);
        }
        const QString path = dir.filePath(QStringLiteral("f.csv"));
        QFile f(path);
        // Truncate lets each case overwrite the same f.csv.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const std::optional<EncodedLines> lines = TCSVParser::ReadFileLinesAs(path, QString::fromLatin1(c.Encoding));
        ASSERT_TRUE(lines) << c.Encoding;
        // Two lines although the text ends with a line break, and the first line compares equal
        // with no mark in front. So, unlike Read's split, this reader keeps no trailing empty
        // line, and the byte order mark is not part of the text.
        ASSERT_EQ(lines->size(), 2) << c.Encoding;
        EXPECT_EQ(lines->at(0).toString(), QStringLiteral("Data;Płatnik;Kwota")) << c.Encoding;
        EXPECT_EQ(lines->at(1).toString(), QStringLiteral("01.02.2024;Zażółć gęślą jaźń;-3,50")) << c.Encoding;
    }
    // An encoding name the reader does not know gives an empty optional rather than lines.
    EXPECT_FALSE(TCSVParser::ReadFileLinesAs(dir.filePath(QStringLiteral("f.csv")), QStringLiteral("klingon-42")));
}

} // namespace
