// Rows of bank exports that are no booked transaction — rows the bank has not
// booked yet, balance and total lines, rows that do not fit the file — and
// amounts written so that nobody can tell which number they mean.

#include "formats/csv/CSVParser.h"
#include "formats/csv/CsvDetail.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "recognition/DateHelper.h"

#include <gtest/gtest.h>

#include <QDate>

#include <vector>

using namespace DateTimeUtil;

namespace {

// One transaction cut down to the fields the tests compare. It is copied out before ReadCsv clears
// the account registry, so nothing in a FileRead points into parser state.
struct RowRead
{
    QString Date; // yyyy-MM-dd; "?" guessed; "" none
    double Amount = 0;
    QString Payee;
    bool Pending = false;
    // True when the parser set gsAmount in Guessed for this row; the amount tests then expect
    // Amount to be 0.
    bool AmountGuessed = false;
};

// Everything one parse yields. Rows come in the order the callback received them, Notes and Layout
// are filled by the parser through the pointers ReadCsv passes, and Balances has one entry per
// registered account.
struct FileRead
{
    std::vector<RowRead> Rows;
    TReadNotes Notes;
    TCsvLayout Layout;
    // The closing balance of each account, in the order the accounts were made.
    std::vector<double> Balances;
};

// The guessed flag is tested before the zero test, so a guessed date reads "?" whatever value it
// holds. A zero date without the flag reads as empty text, and any other date is split and printed
// as ISO text, so 2 January 2024 gives "2024-01-02".
QString DateOf(const TParsedTransaction *T)
{
    if (T->Guessed() & TParsedTransaction::gsDate)
        return QStringLiteral("?");
    if (T->Date() == 0)
        return QString();
    int y = 0, m = 0, d = 0;
    DecodeDate(T->Date(), y, m, d);
    return QDate(y, m, d).toString(Qt::ISODate);
}

// Parses text as a file named bank.csv with default options and EUR as its currency. Each received
// transaction is copied into a RowRead and each account's Balance into Balances. DestroyAll runs
// last, so the next call starts with an empty registry; the pointers in received are read only
// before it.
FileRead ReadCsv(const QString &text)
{
    FileRead r;
    std::vector<TParsedTransaction *> received;
    // Splitting on '\n' alone keeps any '\r' inside the cells, and a text ending in a newline
    // gives an empty last line; every text in this file uses bare '\n'.
    const EncodedLines lines(text.split(u'\n'));
    // The (int, int) callback returns true on every call.
    TCSVParser::ParseStrings(
        lines, QStringLiteral("bank.csv"), [](int, int) { return true; },
        [&](TParsedTransaction *T) { received.push_back(T); }, TCsvOptions(), QString(), QStringLiteral("EUR"),
        &r.Notes, &r.Layout);
    for (const TParsedTransaction *T : received)
        r.Rows.push_back(RowRead{DateOf(T), T->Amount(), T->Payee(), T->IsPending(),
                                 (T->Guessed() & TParsedTransaction::gsAmount) != 0});
    // Accounts are read in registry order, which is the order Balances promises.
    for (const TParsedAccount *A : TAccountRegistry::Accounts())
        r.Balances.push_back(A->Balance);
    TAccountRegistry::DestroyAll();
    return r;
}

// Pins what date and amount reading depend on: a US English locale, a clock fixed at 1 June 2024
// 09:00, and a reset date helper. TearDown resets all three and destroys accounts a failed
// assertion may have left before ReadCsv reached DestroyAll.
class CsvRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates));
        Clock::SetNow(EncodeDate(2024, 6, 1) + EncodeTime(9, 0));
        // Reset in SetUp as well as TearDown, so state left by a test outside this fixture cannot
        // steer the first case here.
        TDateHelper::ResetState();
    }
    void TearDown() override
    {
        TAccountRegistry::DestroyAll();
        LocaleInfo::Reset();
        Clock::Reset();
        TDateHelper::ResetState();
    }
};

// Rows not booked yet: once booked they come again in the next download, with
// another date and reference. They are read, flagged, and left out of the
// statement's balance; their date is the bank's if it gave one, else none.
struct PendingCase
{
    const char *Name;
    const char *Text;
    int Pending;        // the index of the pending row, or -1
    const char *Date;   // its date
    qsizetype Line;     // its line
    double Balance;     // the statement's closing balance
};

const PendingCase kPending[] = {
    {"PendingForADate",
     "Date,Description,Amount\n01/12/2024,Shop,-10.00\nPending,Hotel,-29.70\n02/12/2024,Fuel,-5.00\n", 1, "", 3,
     -15},
    {"StatusColumnInEnglish",
     "Date,Status,Payee,Amount\n2024-01-01,posted,A,-1.00\n2024-01-02,pending,B,-2.00\n2024-01-03,posted,C,-3.00\n",
     1, "2024-01-02", 3, -4},
    {"UmsatzVorgemerktInAnUntitledRoleColumn",
     "Buchungstag;Empfänger;Betrag;Info\n03.04.2018;Telekom;-22,59;Umsatz vorgemerkt\n"
     "03.04.2018;Edeka;-62,59;Umsatz gebucht\n02.04.2018;Miete;-165,00;Umsatz gebucht\n",
     0, "2018-04-03", 2, -227.59},
    {"InBearbeitung",
     "Datum;Status;Empfänger;Betrag\n01.02.2024;Gebucht;A;-1,00\n02.02.2024;in Bearbeitung;B;-2,00\n"
     "03.02.2024;Gebucht;C;-3,00\n",
     1, "2024-02-02", 3, -4},
    {"EnAttenteInCapitals",
     "Date;Statut;Libellé;Montant\n01/02/2024;EN ATTENTE;Loyer;-800,00\n02/02/2024;Comptabilisé;Salaire;2000,00\n",
     0, "2024-02-01", 2, 2000},
    {"NonComptabiliseWithoutItsAccent",
     "Date;Statut;Libellé;Montant\n01/02/2024;Comptabilisé;Loyer;-800,00\n02/02/2024;Non comptabilise;Salaire;"
     "2000,00\n",
     1, "2024-02-02", 3, -800},
    {"Pendiente",
     "Fecha;Estado;Concepto;Importe\n01/02/2024;Pendiente;Bizum;-15,00\n02/02/2024;Liquidado;Nómina;1500,00\n", 0,
     "2024-02-01", 2, 1500},
    {"InAfwachting",
     "Datum;Status;Omschrijving;Bedrag\n01-02-2024;Verwerkt;Huur;-750,00\n02-02-2024;In afwachting;Albert Heijn;"
     "-32,10\n",
     1, "2024-02-02", 3, -750},
    {"NogNietVerwerkt",
     "Datum;Status;Omschrijving;Bedrag\n01-02-2024;Nog niet verwerkt;Huur;-750,00\n02-02-2024;Verwerkt;Jumbo;"
     "-12,00\n",
     0, "2024-02-01", 2, -12},
    // The word in a description, or inside another word, says nothing of the row.
    {"PendingInADescriptionIsNoStatus",
     "Date,Status,Description,Amount\n2024-01-01,posted,Refund of a pending charge,5.00\n"
     "2024-01-02,Suspended,Fee,-2.00\n",
     -1, "", 0, 3},
};

// gtest calls PrintTo for a failing parameter, so a failure shows the case name instead of the
// struct's raw bytes.
void PrintTo(const PendingCase &c, std::ostream *os)
{
    *os << c.Name;
}

// Inherits the fixed locale and clock, so every parameter runs under the same date rules.
class CsvPendingTest : public CsvRowsTest, public ::testing::WithParamInterface<PendingCase>
{
};

// Each case needs at least two rows, the pending flag on exactly the row at c.Pending, and no
// guessed date anywhere. The notes must hold the pending count and its first line, the pending row
// keeps its own date, and the single account's balance leaves that row out.
TEST_P(CsvPendingTest, RowsNotBookedYetAreReadFlaggedAndLeftOutOfTheBalance)
{
    const PendingCase &c = GetParam();
    const FileRead r = ReadCsv(QString::fromUtf8(c.Text));
    // Layout.Describe() is printed on failure to show how the parser took the columns.
    ASSERT_GE(r.Rows.size(), 2u) << r.Layout.Describe().toStdString();
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        SCOPED_TRACE(i);
        // With Pending -1 no index matches, so every row must be unflagged.
        EXPECT_EQ(r.Rows[i].Pending, int(i) == c.Pending);
        EXPECT_NE(r.Rows[i].Date, QStringLiteral("?")) << "no date is guessed";
    }
    EXPECT_EQ(r.Notes.DatesGuessed, 0);
    EXPECT_EQ(r.Notes.PendingRows, c.Pending >= 0 ? 1 : 0);
    EXPECT_EQ(r.Notes.FirstPendingLine, c.Line);
    if (c.Pending >= 0) {
        // PendingForADate expects empty text here: its date cell holds the word, so the row has no
        // date, and the loop above already rules out "?".
        EXPECT_EQ(r.Rows[size_t(c.Pending)].Date, QString::fromUtf8(c.Date));
    }
    ASSERT_EQ(r.Balances.size(), 1u);
    EXPECT_DOUBLE_EQ(r.Balances[0], c.Balance);
}

// Names each instance after its case's Name, so a failure reads as
// Files/CsvPendingTest...../InBearbeitung and the like.
INSTANTIATE_TEST_SUITE_P(Files, CsvPendingTest, ::testing::ValuesIn(kPending),
                         [](const auto &info) { return std::string(info.param.Name); });

// Balance and total lines after the rows: none becomes a transaction, none is
// counted as a row that did not fit, and a closing balance line gives the
// statement's balance (else the sum of the rows, 1 000.00).
struct BalanceLineCase
{
    // A line appended after the two booked rows of head.
    const char *Line;
    // How many transactions the whole file must give.
    size_t Rows;
    // The statement balance expected for the whole file.
    double Balance;
};

// The two rows of head give -500.00 + 1500.00 = 1000. Only the closing labels (Endsaldo, Closing
// balance, Schlusssaldo) replace that with their 9000; opening, total, undated Kontostand and the
// dated "Kontostand am" lines leave it. The last three lines start with a label word but carry a
// payee, so they add a third row: 1000 - 50 = 950, 1000 - 29.90 = 970.10, 1000 - 5 = 995.
TEST_F(CsvRowsTest, BalanceAndTotalLinesAreNoTransactions)
{
    const char *const head = "Buchungstag;Wertstellung;Buchungstext;Verwendungszweck;Betrag;Währung\n"
                             "01.01.2009;01.01.2009;Lastschrift;Miete;-500,00;EUR\n"
                             "02.01.2009;02.01.2009;Gutschrift;Gehalt;1.500,00;EUR\n";
    const BalanceLineCase cases[] = {
        {"Kontostand (15.01.2009):;;;;9000,00;EUR", 2, 1000},
        {"Saldo;;;;9000,00;EUR", 2, 1000},
        {"Summe Umsätze;;;;1.000,00;EUR", 2, 1000},
        {"Endsaldo 31.01.2009;;;;9000,00;EUR", 2, 9000},
        {"Closing balance;;;;9.000,00;EUR", 2, 9000},
        {"Opening balance;;;;100,00;EUR", 2, 1000},
        {"Total;;;;1.000,00;EUR", 2, 1000},
        {"TOTAL;;;;1.000,00;EUR", 2, 1000},
        {"Solde au 31/01/2009;;;;9000,00;EUR", 2, 1000},
        {"Saldo iniziale;;;;100,00;EUR", 2, 1000},
        {"Alter Kontostand: 8.000,00 EUR;;;;8.000,00;EUR", 2, 1000},
        {";;Schlusssaldo;;9.000,00;EUR", 2, 9000},
        {"31.01.2009;31.01.2009;Endsaldo;;9.000,00;EUR", 2, 9000},
        {"31.01.2009;31.01.2009;Kontostand am 31.01.2009;;9.000,00;EUR", 2, 1000},
        // A label word beside other words or a number is a payee: «TOTAL 1234» is
        // a fuel station.
        {"03.01.2009;03.01.2009;TOTAL 1234;;-50,00;EUR", 3, 950},
        {"03.01.2009;03.01.2009;Total Fitness;;-29,90;EUR", 3, 970.10},
        {"03.01.2009;03.01.2009;Saldo Bank AG;;-5,00;EUR", 3, 995},
    };
    for (const BalanceLineCase &c : cases) {
        SCOPED_TRACE(c.Line);
        // head already ends in '\n', and one more follows the case line.
        const FileRead r = ReadCsv(QString::fromUtf8(head) + QString::fromUtf8(c.Line) + u'\n');
        EXPECT_EQ(r.Rows.size(), c.Rows);
        // RowsNotRead 0 means the label lines are dropped as labels, not counted as rows that did
        // not fit.
        EXPECT_EQ(r.Notes.RowsNotRead, 0);
        EXPECT_EQ(r.Notes.DatesGuessed, 0);
        ASSERT_EQ(r.Balances.size(), 1u);
        // EXPECT_NEAR, since 970.10 has no exact double and the sum may differ from the literal in
        // its last bits.
        EXPECT_NEAR(r.Balances[0], c.Balance, 1e-9);
    }
}

// Rows that hold data but give no transaction are counted with the first line:
// a row without a date among rows with one, rows written with another separator.
// Titles, notes, balances and blank lines are not.
struct NotReadCase
{
    const char *Name;
    const char *Text;
    // How many transactions the file must give.
    size_t Rows;
    // How many data rows gave no transaction.
    qsizetype NotRead;
    // The 1-based file line of the first such row, header included; 0 when there is none.
    qsizetype FirstLine;
};

// In OtherSeparators the header fixes ';', so the comma row and the tab row (third and fourth
// lines) are not read, while A and D are. In NoDate "soon" sits on the third line. In
// SummaryWithoutALabel the dateless fourth line counts even though its amount reads. The preamble
// case reads two rows and counts nothing.
TEST_F(CsvRowsTest, RowsThatDoNotFitAreCountedWithTheirFirstLine)
{
    const NotReadCase cases[] = {
        {"OtherSeparators",
         "Datum;Empfänger;Betrag\n01.02.2024;A;-1,50\n02.02.2024,B,-2,50\n03.02.2024\tC\t-3,50\n04.02.2024;D;-4,50\n",
         2, 2, 3},
        {"NoDate", "Date,Payee,Amount\n2024-01-01,A,-1.00\nsoon,B,-2.00\n2024-01-03,C,-3.00\n", 2, 1, 3},
        {"SummaryWithoutALabel", "Date,Payee,Amount,Fee\n2024-01-01,A,-1.00,0.10\n2024-01-02,B,-2.00,0.20\n,,-3.00,0.30\n",
         2, 1, 4},
        {"PreambleTitlesNotesBalancesAndBlankLines",
         "Umsatzanzeige\n\nKonto;12345678\n\nDatum;Empfänger;Betrag\n01.02.2024;A;-1,50\n\n02.02.2024;B;-2,50\n"
         "Kontostand;;100,00\nExportiert am 05.02.2024\nSeite 1 von 1\n",
         2, 0, 0},
    };
    for (const NotReadCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const FileRead r = ReadCsv(QString::fromUtf8(c.Text));
        // The layout description is printed when the row count is off.
        EXPECT_EQ(r.Rows.size(), c.Rows) << r.Layout.Describe().toStdString();
        EXPECT_EQ(r.Notes.RowsNotRead, c.NotRead);
        EXPECT_EQ(r.Notes.FirstRowNotReadLine, c.FirstLine);
        EXPECT_EQ(r.Notes.DatesGuessed, 0);
    }
}

// An amount that reads, but not as amounts are written, is a guess: 0.00, marked,
// counted with its line, as a text that does not read at all.
TEST_F(CsvRowsTest, AmountsNotWrittenAsAmountsAreGuesses)
{
    const struct
    {
        const char *Text;
        size_t Guessed; // the row whose amount is a guess
        qsizetype Line;
    } cases[] = {
        {"Date,Payee,Amount\n2024-01-01,A,-1.50\n2024-01-02,B,\"12,34,56\"\n2024-01-03,C,\"1,234.50\"\n", 1, 3},
        {"Datum;Empfänger;Betrag\n01.02.2024;A;-1,50\n02.02.2024;B;12.5\n03.02.2024;C;1.234,50\n", 1, 3},
        {"Datum;Text;Soll;Haben\n01.02.2024;A;1,50;\n02.02.2024;B;;2,50\n03.02.2024;C;;1.234.5\n", 2, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        const FileRead r = ReadCsv(QString::fromUtf8(c.Text));
        // All three rows remain; a guessed amount keeps its row.
        ASSERT_EQ(r.Rows.size(), 3u);
        for (size_t i = 0; i < r.Rows.size(); ++i)
            EXPECT_EQ(r.Rows[i].AmountGuessed, i == c.Guessed) << i;
        // The guessed amount is stored as 0, not as any reading of its digits.
        EXPECT_EQ(r.Rows[c.Guessed].Amount, 0);
        EXPECT_EQ(r.Notes.AmountsGuessed, 1);
        EXPECT_EQ(r.Notes.FirstAmountGuessedLine, c.Line);
    }
}

// ReadAmount reads each text with the given decimal mark. Every case must read (Ok), and
// WellFormed alone tells them apart. "1.234" is well formed with either mark and "1.234.567" with
// ',', but "1.234.5" with ',' is not; "45,00-" is, but "-45,00-" with a sign at both ends is not;
// "1 234,56" is, but "1 23,45" is not.
TEST(CsvAmountForms, WellFormedAmountsAreTold)
{
    const struct
    {
        const char *Text;
        QChar Mark;
        bool WellFormed;
    } cases[] = {
        {"1.234,56", u',', true},      {"-8,78", u',', true},        {"1,234.56", u'.', true},
        {"($85.00)", u'.', true},      {"$.23", u'.', true},         {"- $21.59", u'.', true},
        {"+ £1,100.00", u'.', true},   {"11'373.94", u'.', true},    {"45,00-", u',', true},
        {"12.00 DR", u'.', true},      {"EUR 12,00", u',', true},    {"-123,45 €", u',', true},
        {"1.234", u',', true},         {"1.234", u'.', true},        {"2500", u',', true},
        {"1 234,56", u',', true},      {"1\u00A0234\u00A0567,89", u',', true}, {"1,23,456.00", u'.', true},
        {"0000037", u'.', true},       {"1.234.567", u',', true},
        {"12,34,56", u'.', false},     {"1.234.5", u',', false},     {"12.5", u',', false},
        {"0,5", u'.', false},          {"12,50", u'.', false},       {"1.234'567,00", u',', false},
        {"-45,00-", u',', false},      {"1234,567.89", u'.', false}, {"12.", u'.', false},
        {"1 23,45", u',', false},
    };
    for (const auto &c : cases) {
        // Mark is the decimal mark the column is read with.
        const CsvDetail::TAmountText a = CsvDetail::ReadAmount(QString::fromUtf8(c.Text), c.Mark);
        EXPECT_TRUE(a.Ok) << c.Text;
        EXPECT_EQ(a.WellFormed, c.WellFormed) << c.Text;
    }
}

// Three readings of one text. IsBalanceLabel alone accepts the label word with at most a date
// beside it, and the second argument true also accepts numbers beside it. IsClosingBalanceLabel
// accepts only the closing ones. Every Strict case is also a WithNumbers case. A label followed by
// other words, a label inside a longer word, and a bare date pass none of the three.
TEST(CsvLabels, BalanceAndTotalLabelsAreWordsWithADateOrNumbersBeside)
{
    const struct
    {
        const char *Text;
        bool Strict;      // a date at most beside it
        bool WithNumbers; // numbers beside it too
        bool Closing;
    } cases[] = {
        {"Saldo", true, true, false},
        {"Kontostand (15.01.2009):", true, true, false},
        {"Endsaldo 31.01.2009", true, true, true},
        {"Closing balance as of Jan 31, 2009", true, true, true},
        {"SALDO FINAL", true, true, true},
        {"Summe Umsätze", true, true, false},
        {"Solde au 31/01/2009", true, true, false},
        {"Saldo iniziale", true, true, false},
        {"Остаток на 31.01.2009", true, true, false},
        {"S A L D O", true, true, false},
        {"Kontostand: 9.000,00 EUR", false, true, false},
        {"TOTAL 1234", false, true, false},
        {"Total Fitness", false, false, false},
        {"Saldo Bank AG", false, false, false},
        {"Balance transfer", false, false, false},
        {"Totalausverkauf", false, false, false},
        {"12.01.2009", false, false, false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        EXPECT_EQ(CsvDetail::IsBalanceLabel(text), c.Strict) << c.Text;
        EXPECT_EQ(CsvDetail::IsBalanceLabel(text, true), c.WithNumbers) << c.Text;
        EXPECT_EQ(CsvDetail::IsClosingBalanceLabel(text), c.Closing) << c.Text;
    }
}

// Case does not matter ("PENDING" passes), but a longer word does ("Pendings" fails).
// Booked-status words fail, and empty text is false.
TEST(CsvLabels, PendingIsToldByWordsInTheProgramsLanguages)
{
    const struct
    {
        const char *Text;
        bool Pending;
    } cases[] = {
        {"Pending", true},         {"PENDING", true},          {"Umsatz vorgemerkt", true},
        {"vorgemerkt", true},      {"in Bearbeitung", true},   {"En attente", true},
        {"non comptabilisé", true}, {"pendiente", true},       {"In afwachting", true},
        {"Nog niet verwerkt", true}, {"in attesa", true},      {"Pendente", true},
        {"Oczekująca", true},      {"В обработке", true},      {"Очікує", true},
        {"Processed", false},      {"Umsatz gebucht", false},  {"Suspended", false},
        {"Pendings", false},       {"Verwerkt", false},        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvDetail::IsPendingText(QString::fromUtf8(c.Text)), c.Pending) << c.Text;
}

// WrittenAsDate judges shape, not validity: 31 February, month 13 and "20240230" count, as does a
// date followed by a time. A date after a word, a date heading a whole CSV row, a bare time and
// four bare digits do not.
TEST(CsvDates, WrittenAsDateIsTheShapeOfADate)
{
    const struct
    {
        const char *Text;
        bool Date;
    } cases[] = {
        {"31.02.2024", true},     {"2024-13-01", true},       {"12 Dec 2019", true},
        {"Dec 12, 2019", true},   {"20240230", true},         {"31.02.2024 10:15", true},
        {"02/30/24", true},       {"Kontostand (15.01.2009):", false}, {"Pending", false},
        {"Total", false},         {"12,50", false},           {"Stand 12.05.2024", false},
        {"12:30", false},         {"1234", false},            {"02.02.2024,Shop,-5,00", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvDetail::WrittenAsDate(QString::fromUtf8(c.Text)), c.Date) << c.Text;
}

} // namespace
