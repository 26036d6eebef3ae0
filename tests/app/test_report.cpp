// What loading tells the user to check: the readers' guesses, counted per file
// with the line of the first case.

#include "WorkbenchFixture.h"

#include "platform/TextCodec.h"

namespace {

class ReportTest : public WorkbenchTest
{
protected:
    // Loads the files through Browse, as a user does.
    TfmMain &Load(const QStringList &files)
    {
        // Each call queues one Browse answer, so the files of one call load together and start a
        // new report.
        TfmMain &fm = Form();
        UI.OpenAnswers.push_back(files);
        fm.btReadFileClick();
        return fm;
    }
};

// An SGML OFX header and the opening of a statement, all with CRLF line ends; the cases below add
// transactions and the closing tail to it.
const QByteArray kOfxHead = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n"
                            "<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n"
                            "<BANKTRANLIST>\r\n";
const QByteArray kOfxTransaction = "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20240105\r\n"
                                   "<TRNAMT>-12.50\r\n<FITID>1\r\n<NAME>SHOP\r\n</STMTTRN>\r\n";
const QByteArray kOfxTail = "</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";

TEST_F(ReportTest, CountsWhatEachFileHadToGuessWithTheFirstLine)
{
    // Expected counts and first line numbers from the file's report; 0 means the file has no such
    // note.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        qsizetype transactions;
        qsizetype dates, dateLine;
        qsizetype amounts, amountLine;
        // The line where the unfinished record begins: 5 in cut.qif; 18 in cut.ofx, the second
        // STMTTRN after ten header lines and the seven lines of the first transaction; 8 in
        // cut-statement.ofx, where the STMTRS tag is left open.
        qsizetype unfinishedLine;
    } cases[] = {
        {"clean.qif", "!Type:Bank\nD01/05/2024\nT-1.00\nPA\n^\n", 1, 0, 0, 0, 0, 0},
        {"dates.qif", "!Type:Bank\nD01/05/2024\nT-1\n^\nDsoon\nT-2\n^\nD\nT-3\n^\nD32/13/2024\nT-4\n^\n", 4,
         3, 5, 0, 0, 0},
        // "0.00" and "-0,00" are amounts; text without digits and a misread number are not.
        {"amounts.qif",
         "!Type:Bank\nD01/05/2024\nT0.00\n^\nD01/05/2024\nT-0,00\n^\nD01/05/2024\nTten\n^\n"
         "D01/05/2024\nT1.2.3,4,5\n^\n",
         4, 0, 0, 2, 9, 0},
        {"splits.qif", "!Type:Bank\nD01/05/2024\nT-9\nSFood\n$-4\nSHome\n$x\n^\n", 1, 0, 0, 1, 7, 0},
        // The last record lacks its "^": a download cut short.
        {"cut.qif", "!Type:Bank\nD01/05/2024\nT-1\n^\nD01/06/2024\nT-2\nPHALF", 2, 0, 0, 0, 0, 5},
        // A record that the next list's header ends is whole, even without its "^".
        {"header.qif", "!Type:Bank\nD01/05/2024\nT-1\n!Type:Prices\n\"ABC\",1.05,\"01/06/18\"\n^\n", 1, 0, 0,
         0, 0, 0},
        {"clean.ofx", kOfxHead + kOfxTransaction + kOfxTail, 1, 0, 0, 0, 0, 0},
        {"cut.ofx", kOfxHead + kOfxTransaction + "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>2024", 1, 0, 0, 0,
         0, 18},
        {"cut-statement.ofx", kOfxHead + kOfxTransaction, 1, 0, 0, 0, 0, 8},
        {"bad.ofx",
         kOfxHead +
             "<STMTTRN>\r\n<DTPOSTED>garbage\r\n<TRNAMT>abc\r\n</"
             "STMTTRN>\r\n<STMTTRN>\r\n<DTPOSTED>20240101\r\n"
             "</STMTTRN>\r\n" +
             kOfxTail,
         2, 1, 11, 2, 11, 0},
        {"empty.qif", "", 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WriteScratch(QString::fromLatin1(c.name), c.bytes);
        TfmMain &fm = Load({file});
        ASSERT_EQ(fm.LoadReport.size(), 1u);
        const TFileReport &r = fm.LoadReport[0];
        EXPECT_EQ(r.FileName, file);
        EXPECT_EQ(r.Transactions, c.transactions);
        EXPECT_EQ(r.Notes.DatesGuessed, c.dates);
        EXPECT_EQ(r.Notes.FirstDateGuessedLine, c.dateLine);
        EXPECT_EQ(r.Notes.AmountsGuessed, c.amounts);
        EXPECT_EQ(r.Notes.FirstAmountGuessedLine, c.amountLine);
        EXPECT_EQ(r.Notes.UnfinishedRecordLine, c.unfinishedLine);
        // One line per kind of note, each naming the file.
        const qsizetype kinds =
            (c.transactions == 0) + (c.dates > 0) + (c.amounts > 0) + (c.unfinishedLine > 0);
        // kinds counts one report line for no transactions, one for guessed dates, one for guessed
        // amounts and one for a cut record, each true condition adding 1.
        const QStringList lines = fm.LoadReportLines();
        EXPECT_EQ(lines.size(), kinds) << lines.join(u'\n').toStdString();
        for (const QString &line : lines)
            EXPECT_TRUE(line.startsWith(QString::fromLatin1(c.name))) << line.toStdString();
    }
}

TEST_F(ReportTest, FilesThatAreNoTextOrMixTwoEncodingsAreNamed)
{
    // Twenty records with é as the UTF-8 bytes C3 A9, then one record with the single byte E9.
    QByteArray mixed = "!Type:Bank\n";
    for (int i = 0; i < 20; ++i)
        mixed += "D01/05/2024\nT-1\nPCaf\xC3\xA9\n^\n";
    mixed += "D01/05/2024\nT-2\nPCaf\xE9\n^\n";
    const QString text = WriteScratch(QStringLiteral("mixed.qif"), mixed);
    // These 16 bytes hold zeros, so the length is passed; QByteArray built from a char pointer
    // alone would stop at the first zero.
    const QString binary =
        WriteScratch(QStringLiteral("photo.qif"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    TfmMain &fm = Load({text, binary});
    ASSERT_EQ(fm.LoadReport.size(), 2u);
    EXPECT_FALSE(fm.LoadReport[0].LooksBinary);
    EXPECT_EQ(fm.LoadReport[0].WesternLines, 1);
    EXPECT_EQ(fm.LoadReport[0].FirstWesternLine, 84);
    EXPECT_TRUE(fm.LoadReport[1].LooksBinary);
    const QStringList lines = fm.LoadReportLines();
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "mixed.qif: lines that were not valid UTF-8, read as Windows-1252: 1 (first on line 84)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("photo.qif does not look like a text file")));
    // Only the odd line is read another way: the others keep their accent.
    EXPECT_EQ(fm.transactions.first()->Payee(), QStringLiteral("Caf\u00e9"));
    // Index 20 is the last record, whose lone E9 byte also reads as é.
    EXPECT_EQ(fm.transactions.at(20)->Payee(), QStringLiteral("Caf\u00e9"));
}

TEST_F(ReportTest, LinesAndSummarySayWhatToCheck)
{
    const QString file = WriteScratch(
        QStringLiteral("stmt.qif"), "!Type:Bank\nD01/05/2024\nT-1\n^\nDnever\nTlots\n^\nD01/06/2024\nT-2\n");
    TfmMain &fm = Load({file, WriteScratch(QStringLiteral("none.qif"), "!Type:Bank\n")});
    EXPECT_EQ(
        fm.LoadReportLines(),
        (QStringList{
            "stmt.qif ends in the middle of the record that begins on line 8: the file may be cut short",
            "stmt.qif: dates that could not be read: 1 (first on line 5)",
            "stmt.qif: amounts that could not be read and became 0.00: 1 (first on line 6)",
            "none.qif: no transaction found",
        }));
    // Three transactions, two whole records plus the cut one, and four notes: three for stmt.qif
    // and one for none.qif.
    EXPECT_EQ(fm.LoadReportSummary(), QStringLiteral("3 transactions read from 2 files; 4 things to check"));

    // A new load starts a new report.
    UI.OpenAnswers.push_back({Data("app_ccard.qif")});
    fm.btReadFileClick();
    EXPECT_TRUE(fm.LoadReportLines().isEmpty());
    // With nothing to check, the summary drops its second clause and uses the singular "file".
    EXPECT_EQ(fm.LoadReportSummary(), QStringLiteral("2 transactions read from 1 file"));
}

TEST_F(ReportTest, AFileThatProvesAnotherDateOrderNamesTheFilesItRedated)
{
    const QString empty = WriteScratch(QStringLiteral("empty.qif"), "");
    TfmMain &fm = Load({Data("app_ambiguous.qif"), empty, Data("app_dayfirst.qif")});
    ASSERT_EQ(fm.LoadReport.size(), 3u);
    // The note belongs to the file that proved the order, the third one loaded, and names only the
    // earlier files whose dates it changed.
    const TFileReport &proof = fm.LoadReport[2];
    // The empty file had no date to read again.
    EXPECT_EQ(proof.Redated, QStringList{Data("app_ambiguous.qif")});
    EXPECT_EQ(proof.RedatedOrder, QStringLiteral("D/M/Y"));
    EXPECT_TRUE(fm.LoadReportLines().contains(
        QStringLiteral("app_dayfirst.qif proved the date order D/M/Y: the dates of app_ambiguous.qif were "
                       "read again in that order")));

    // Alone, a file that proves its order redates nothing worth telling.
    TfmMain &alone = Load({Data("app_dayfirst.qif")});
    EXPECT_TRUE(alone.LoadReportLines().isEmpty());
}

// A bank's CSV file lists a row it has not booked yet, and a row that holds data
// but gives no transaction: both are told, and the first is loaded unchecked, so
// that the next file, where it comes again booked, does not make it twice.
TEST_F(ReportTest, CsvRowsNotBookedOrNotReadAreToldAndTheFirstLeftUnchecked)
{
    const QString file =
        WriteScratch(QStringLiteral("bank.csv"), "Date,Status,Payee,Amount\n2024-01-01,posted,A,-1.00\n"
                                                 "2024-01-02,pending,B,-2.00\nsoon,posted,C,-3.00\n"
                                                 "2024-01-04,posted,D,-4.00\n");
    TfmMain &fm = Load({file});
    EXPECT_EQ(fm.LoadReportLines(), (QStringList{
                                        "bank.csv: rows not yet booked, loaded unchecked: 1 (first on line 3)",
                                        "bank.csv: rows read as no transaction: 1 (first on line 4)",
                                    }));
    EXPECT_EQ(fm.LoadReportSummary(), QStringLiteral("3 transactions read from 1 file; 2 things to check"));
    ASSERT_EQ(fm.lvImport.Items.size(), 3u);
    QStringList checked;
    for (const TListRow &row : fm.lvImport.Items)
        if (row.Checked)
            checked << row.Data->Payee();
    // B is loaded but unchecked, and the prepared list holds two transactions, the same number as
    // the checked rows.
    EXPECT_EQ(checked, (QStringList{"A", "D"}));
    EXPECT_EQ(fm.PrepareTransactionList().size(), 2);
}

TEST_F(ReportTest, ZeroIsAGuessOnlyWhenTheTextHoldsNoZeroAmount)
{
    struct Case
    {
        const char *text;
        double value;
        bool guessed;
    } cases[] = {
        {"0.00", 0, false}, {"-0,00", 0, false}, {"EUR 0", 0, false},   {"(0.00)", 0, false},   {"", 0, true},
        {"abc", 0, true},   {"1.2.3", 0, true},  {"12,34,56", 0, true}, {"12.50", 12.5, false},
    };
    // Each case gives the text and the value read from it: a zero from text that spells a zero,
    // even with a sign, a currency or brackets, is a real amount, while a zero from empty, wordy
    // or wrongly grouped text is a guess.
    for (const Case &c : cases)
        EXPECT_EQ(AmountWasGuessed(QString::fromLatin1(c.text), c.value), c.guessed) << c.text;
}

} // namespace

// A file without a byte-order mark whose encoding had to be guessed says what it
// was read as, in every input format; a file in UTF-8, ASCII or the Windows-1252
// read by default says nothing about it.
TEST_F(ReportTest, FilesWithoutAMarkNameTheEncodingGuessed)
{
    // Each template takes the payee through %1, and all three use CRLF line ends like the OFX
    // constant.
    const QString qif = QStringLiteral("!Type:Bank\r\nD01/05/2024\r\nT-1.00\r\nP%1\r\n^\r\n");
    const QString ofx = QString::fromLatin1(kOfxHead + kOfxTransaction + kOfxTail)
                            .replace(QStringLiteral("<NAME>SHOP"), QStringLiteral("<NAME>%1"));
    const QString csv = QStringLiteral("Date;Payee;Amount\r\n01.05.2024;%1;-4,50\r\n02.05.2024;Shop;-1,00\r\n");
    struct Case
    {
        const char *name;
        QString text;
        QString payee;
        int writtenIn;
        const char *reportLine; // nullptr: the encoding goes unnamed
    } cases[] = {
        {"lodz.qif", qif, u"Zakupy Łódź"_qs, TextCodec::kCodePageCentralEuropean, "lodz.qif: read as Windows-1250"},
        {"moskva.ofx", ofx, u"Оплата Москва"_qs, TextCodec::kCodePageCyrillic, "moskva.ofx: read as Windows-1251"},
        {"lodz.csv", csv, u"Łódź ul. Piotrkowska"_qs, TextCodec::kCodePageCentralEuropean,
         "lodz.csv: read as Windows-1250"},
        {"wide.csv", csv, u"Café Crème"_qs, TextCodec::kCodePageUtf16LE, "wide.csv: read as UTF-16LE"},
        {"wide.qif", qif, u"Привет Москва"_qs, TextCodec::kCodePageUtf16BE, "wide.qif: read as UTF-16BE"},
        {"cafe.qif", qif, u"Café Crème"_qs, TextCodec::kCodePageWestern, nullptr},
        {"koeln.csv", csv, u"Müller Bäckerei Köln"_qs, TextCodec::kCodePageWestern, nullptr},
        {"utf8.ofx", ofx, u"Kraków ul. Świętokrzyska"_qs, TextCodec::kCodePageUtf8, nullptr},
    };
    for (const Case &c : cases) {
        // Encode writes the whole text in the case's code page, so the reader must tell the
        // encoding from the bytes alone.
        const QString file =
            WriteScratch(QString::fromLatin1(c.name), TextCodec::Encode(c.text.arg(c.payee), c.writtenIn));
        TfmMain &fm = Load({file});
        ASSERT_EQ(fm.LoadReport.size(), 1u) << c.name;
        EXPECT_FALSE(fm.LoadReport[0].LooksBinary) << c.name;
        ASSERT_FALSE(fm.transactions.isEmpty()) << c.name;
        EXPECT_EQ(fm.transactions.first()->Payee(), c.payee) << c.name;
        const QStringList lines = fm.LoadReportLines();
        // An encoding that had to be guessed must be named in the report, while UTF-8 and the
        // default Western reading leave no ": read as " line.
        if (c.reportLine)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(c.reportLine))) << c.name << ": " << lines.join(u'|').toStdString();
        else
            EXPECT_TRUE(lines.filter(QStringLiteral(": read as ")).isEmpty()) << c.name;
    }
}
