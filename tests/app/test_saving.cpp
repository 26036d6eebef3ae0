/*
 * Tests of writing the OFX output. Convert gives the form's settings to the writer, saves into the
 * scratch folder and reads the bytes back. Skeleton reduces those bytes to the lines that show
 * which message sets, statements, accounts and payees were written, and in what order. Value pulls
 * the text of one tag. Each test fills a form, changes one setting or the grid order, and checks
 * the skeleton, a tag's value, the exact bytes, or what the save dialog and message boxes were
 * asked to show.
 */
#include "WorkbenchFixture.h"

#include "platform/TextCodec.h"

#include <QRegularExpression>

using namespace DateTimeUtil;

namespace {

// The lines of an output file that show its block structure.
QStringList Skeleton(const QByteArray &bytes)
{
    // Only the first alternative is anchored at both ends, so it matches bare opening or closing
    // tags of the block elements; the ACCTID, NAME and ACCTTYPE alternatives match at line start
    // and keep the value that follows, such as "<ACCTID>77".
    static const QRegularExpression wanted(
        QStringLiteral("^</"
                       "?(BANKMSGSRSV1|CREDITCARDMSGSRSV1|INVSTMTMSGSRSV1|STMTRS|CCSTMTRS|INVSTMTRS|SECLIST)>"
                       "$|^<ACCTID>|^<NAME>|^<ACCTTYPE>"));
    QStringList lines;
    // Latin-1 turns each byte into one character, so the ASCII tags and CR LF ends split alike
    // whatever encoding the file was written in; a line ended by LF alone would stay joined to the
    // next.
    for (const QString &line : QString::fromLatin1(bytes).split(QStringLiteral("\r\n"))) {
        if (wanted.match(line).hasMatch())
            lines << line;
    }
    return lines;
}

// Returns the rest of the first line that starts with the tag, or an empty string when no line
// does: for "<TRNAMT>-1234.50" and tag "<TRNAMT>" it gives "-1234.50". Later lines with the same
// tag are ignored.
QString Value(const QByteArray &bytes, const QString &tag)
{
    for (const QString &line : QString::fromLatin1(bytes).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(tag))
            return line.mid(tag.size());
    }
    return QString();
}

} // namespace

class SavingTest : public WorkbenchTest
{
protected:
    // Each call writes the same scratch name, so a second conversion in one test replaces the
    // first. A failed save is recorded by EXPECT_TRUE, but the bytes are still read and returned.
    QByteArray Convert(TfmMain &fm)
    {
        const QString out = Scratch(QStringLiteral("out.ofx"));
        // Settings such as the encoding, account type and balance are set on the form just before
        // Convert, so they are handed over before every save.
        fm.HandSettingsToWriter();
        EXPECT_TRUE(fm.SaveOFXFile(out));
        return ReadAll(out);
    }
};

TEST_F(SavingTest, BankStatementsComeFirstWhateverTheGridOrder)
{
    TfmMain &fm = Form();
    TParsedAccount *card = Account(QStringLiteral("4111"), atCreditCard);
    TParsedAccount *bank = Account(QStringLiteral("77"), atBank);
    AddTransaction(fm, card, QStringLiteral("c1"), -1, Day(2024, 1, 1));
    AddTransaction(fm, bank, QStringLiteral("b1"), -1, Day(2024, 1, 2));
    AddTransaction(fm, card, QStringLiteral("c2"), -1, Day(2024, 1, 3));
    fm.UpdateTransactionsView();

    // The card row c1 comes first in the grid, yet the bank block is written first. Both card rows
    // share one CCSTMTRS, and the card statement has no ACCTTYPE line.
    EXPECT_EQ(Skeleton(Convert(fm)),
              (QStringList{"<BANKMSGSRSV1>", "<STMTRS>", "<ACCTID>77", "<ACCTTYPE>CHECKING", "<NAME>b1",
                           "</STMTRS>", "</BANKMSGSRSV1>", "<CREDITCARDMSGSRSV1>", "<CCSTMTRS>",
                           "<ACCTID>4111", "<NAME>c1", "<NAME>c2", "</CCSTMTRS>", "</CREDITCARDMSGSRSV1>"}));
}

TEST_F(SavingTest, AccountsThatAlternateInTheGridGiveOneStatementPerRun)
{
    TfmMain &fm = Form();
    TParsedAccount *a = Account(QStringLiteral("1"), atBank);
    TParsedAccount *b = Account(QStringLiteral("2"), atSavings);
    AddTransaction(fm, a, QStringLiteral("a1"), -1, Day(2024, 1, 1));
    AddTransaction(fm, b, QStringLiteral("b1"), -1, Day(2024, 1, 2));
    AddTransaction(fm, a, QStringLiteral("a2"), -1, Day(2024, 1, 3));
    fm.UpdateTransactionsView();

    const QStringList skeleton = Skeleton(Convert(fm));
    // Checking and savings both go under the single bank message set, but grid order a1, b1, a2
    // gives three statements, because a new one starts whenever the account changes.
    EXPECT_EQ(skeleton.count(QStringLiteral("<BANKMSGSRSV1>")), 1);
    EXPECT_EQ(skeleton.filter(QStringLiteral("<ACCTID>")),
              (QStringList{"<ACCTID>1", "<ACCTID>2", "<ACCTID>1"}));

    // Sorted by account, the same rows make two statements.
    fm.lvImportColumnClick(vcAccountNum);
    EXPECT_EQ(Skeleton(Convert(fm)).filter(QStringLiteral("<ACCTID>")),
              (QStringList{"<ACCTID>1", "<ACCTID>2"}));
}

TEST_F(SavingTest, OneTargetWantsAStatementPerTransaction)
{
    TfmMain &fm = Form();
    TParsedAccount *a = Account(QStringLiteral("1"), atBank);
    AddTransaction(fm, a, QStringLiteral("a1"), -1, Day(2024, 1, 1));
    AddTransaction(fm, a, QStringLiteral("a2"), -1, Day(2024, 1, 2));
    fm.UpdateTransactionsView();
    // IndexOfItem returns a negative value when the text is not in the list, which the ASSERT
    // catches before converting.
    fm.cbTargetIndex = TfmMain::IndexOfItem(fm.cbTargetItems, QStringLiteral("Ariett"));
    ASSERT_GE(fm.cbTargetIndex, 0);
    // Two rows of one account would make a single statement for other targets; here they make two.
    EXPECT_EQ(Skeleton(Convert(fm)).count(QStringLiteral("<STMTRS>")), 2);
}

TEST_F(SavingTest, InvestmentsOnlyWriteOneMessageSetAndAnEmptySecurityList)
{
    TfmMain &fm = Form();
    TParsedAccount *broker = Account(QStringLiteral("9"), atInvestment);
    AddTransaction(fm, broker, QStringLiteral("dividend"), 12, Day(2024, 1, 1));
    fm.UpdateTransactionsView();
    const QByteArray out = Convert(fm);
    const QStringList skeleton = Skeleton(out);
    EXPECT_FALSE(skeleton.contains(QStringLiteral("<BANKMSGSRSV1>")));
    EXPECT_FALSE(skeleton.contains(QStringLiteral("<CREDITCARDMSGSRSV1>")));
    EXPECT_EQ(skeleton.count(QStringLiteral("<INVSTMTMSGSRSV1>")), 1);
    // If either tag is missing, indexOf gives -1 and the comparison fails, so the check also
    // requires the security list to be present after the investment message set closes.
    const qsizetype end = out.indexOf("</INVSTMTMSGSRSV1>");
    const qsizetype seclist = out.indexOf("<SECLISTMSGSRSV1>");
    EXPECT_GT(seclist, end);
}

TEST_F(SavingTest, AnAccountOfUnknownTypeFollowsTheDefaultAccountType)
{
    struct Case
    {
        const char *defaultType;
        const char *messageSet;
        const char *acctType;
    };
    // A null acctType marks the credit card case, whose statement carries no ACCTTYPE line to look
    // for.
    const Case cases[] = {
        {"CHECKING", "<BANKMSGSRSV1>", "<ACCTTYPE>CHECKING"},
        {"CREDIT CARD", "<CREDITCARDMSGSRSV1>", nullptr},
        // Valid OFX bank account types that name no type code: still a bank
        // statement, never an empty file.
        {"MONEYMRKT", "<BANKMSGSRSV1>", "<ACCTTYPE>MONEYMRKT"},
        {"CD", "<BANKMSGSRSV1>", "<ACCTTYPE>CD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.defaultType);
        TfmMain &fm = Form();
        AddTransaction(fm, Account(QStringLiteral("5"), atUndetermined), QStringLiteral("x"), -1,
                       Day(2024, 1, 1));
        fm.UpdateTransactionsView();
        fm.cbOFXAccountType = QLatin1String(c.defaultType);
        const QStringList skeleton = Skeleton(Convert(fm));
        EXPECT_TRUE(skeleton.contains(QLatin1String(c.messageSet))) << skeleton.join(u' ').toStdString();
        EXPECT_TRUE(skeleton.contains(QStringLiteral("<NAME>x")));
        if (c.acctType) {
            EXPECT_TRUE(skeleton.contains(QLatin1String(c.acctType)));
        }
        // Resetting the form and destroying the accounts lets the next case build account "5" and
        // a new form from scratch.
        FForm.reset();
        TAccountRegistry::DestroyAll();
    }
}

TEST_F(SavingTest, TheChosenEncodingDecidesTheBytes)
{
    struct Case
    {
        const char *encoding;
        QByteArray start;
        QByteArray payee;
    };
    const Case cases[] = {
        {"Western", "OFXHEADER", "<NAME>Cafe"},
        {"Unicode", "\xEF\xBB\xBFOFXHEADER", "<NAME>Caf\xC3\xA9"},
        {"Hebrew", "OFXHEADER", "<NAME>\xF9\xEC\xE5\xED"},
        {"Japanese", "OFXHEADER", "<NAME>\x93\xFA\x96\x7B"},
    };
    // Parallel to cases: payees[i] is the payee for the i-th case, and i advances as each one is
    // used.
    const QString payees[] = {QStringLiteral("Caf\u00e9"), QStringLiteral("Caf\u00e9"),
                              QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), QStringLiteral("\u65e5\u672c")};
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encoding);
        TfmMain &fm = Form();
        AddTransaction(fm, Account(QStringLiteral("1"), atBank), payees[i++], -1, Day(2024, 1, 1));
        fm.UpdateTransactionsView();
        fm.cbOFXEncodingIndex = TfmMain::IndexOfItem(TfmMain::EncodingItems(), QLatin1String(c.encoding));
        const QByteArray out = Convert(fm);
        // Only the Unicode case expects a byte-order mark before OFXHEADER; every case must end
        // with the closing tag and CR LF.
        EXPECT_TRUE(out.startsWith(c.start));
        EXPECT_TRUE(out.contains(c.payee + "\r\n"));
        EXPECT_TRUE(out.endsWith("</OFX>\r\n"));
        FForm.reset();
        TAccountRegistry::DestroyAll();
    }
}

// A large conversion is encoded and written in pieces: whatever their number,
// the file holds the writer's lines, each ended by CR LF, in the chosen
// encoding, with one byte-order mark at most.
TEST_F(SavingTest, ALargeConversionIsTheWritersLinesInTheChosenEncoding)
{
    // 8000 rows make the output larger than 1 MiB, as checked below. Amounts run from -1 to -97
    // and dates from 1 to 27 January, because 7999 / 300 is 26.
    constexpr int kCount = 8000;
    for (const char *encoding : {"Western", "Unicode", "Japanese"}) {
        SCOPED_TRACE(encoding);
        TfmMain &fm = Form();
        TParsedAccount *bank = Account(QStringLiteral("1"), atBank);
        for (int i = 0; i < kCount; ++i) {
            // Text the code page must convert only near the end, in a later piece.
            const QString payee = i == kCount - 2 ? QStringLiteral("\u65e5\u672c Caf\u00e9")
                                                  : QStringLiteral("Payee %1").arg(i);
            TParsedTransaction *T = AddTransaction(fm, bank, payee, -1 - i % 97, Day(2024, 1, 1 + i / 300));
            // The bank's own references, so that writing again gives the same ids.
            T->SetReference(QString::number(i));
        }
        fm.UpdateTransactionsView();
        fm.cbOFXEncodingIndex = TfmMain::IndexOfItem(TfmMain::EncodingItems(), QLatin1String(encoding));
        const QByteArray out = Convert(fm);
        EXPECT_GT(out.size(), 1 << 20);

        // The expected file is built from the writer's own pieces in the order a single bank
        // account needs: the headers from the outside in, every transaction in load order, then
        // the footers in reverse.
        QStringList lines;
        TOFXParser::AddOFXHeader(lines, fm.edINTUBID);
        TOFXParser::AddAccountTypeHeader(lines, bank);
        TOFXParser::AddAccountHeader(lines, bank);
        for (TParsedTransaction *T : std::as_const(fm.transactions))
            TOFXParser::AddTransaction(lines, T);
        TOFXParser::AddAccountFooter(lines, bank);
        TOFXParser::AddAccountTypeFooter(lines, bank);
        TOFXParser::AddOFXFooter(lines);
        // The whole file must equal the lines encoded in one go, so splitting into pieces may
        // change neither the bytes, the line ends, nor where the non-Latin payee falls.
        EXPECT_TRUE(out == TextCodec::EncodeLines(lines, fm.cbOFXEncodingText()));
        EXPECT_EQ(out.count("\xEF\xBB\xBF"), encoding == QByteArray("Unicode") ? 1 : 0);
        FForm.reset();
        TAccountRegistry::DestroyAll();
    }
}

TEST_F(SavingTest, AmountsUseADotUnderACommaLocale)
{
    LocaleInfo::SetOverride(QLocale(QLocale::German, QLocale::Germany));
    TfmMain &fm = Form();
    AddTransaction(fm, Account(QStringLiteral("1"), atBank), QStringLiteral("x"), -1234.5, Day(2024, 1, 1));
    fm.UpdateTransactionsView();
    fm.edOFXBalance = 99.5;
    const QByteArray out = Convert(fm);
    EXPECT_EQ(Value(out, QStringLiteral("<TRNAMT>")), QStringLiteral("-1234.50"));
    EXPECT_EQ(Value(out, QStringLiteral("<BALAMT>")), QStringLiteral("99.50"));
    // Confirms the override made the comma the separator, so the dots above come from the writer,
    // not from the locale.
    EXPECT_EQ(LocaleInfo::DecimalSeparator(), QStringLiteral(","));
}

TEST_F(SavingTest, SortAndFlipBeforeConvertingShowInTheFile)
{
    TfmMain &fm = Form();
    UI.OpenAnswers.push_back({Data("app_ccard.qif")});
    fm.btReadFileClick();
    fm.lvImportColumnClick(vcAmount); // ascending amount: -30 first, then -12
    fm.lvImportColumnClick(vcAmount); // descending: -12 first
    fm.lvImportDblClick(0);           // CINEMA becomes +12
    // The file follows the grid order left by the clicks, so CINEMA, now first in the grid, is
    // written before FUEL STATION.
    const QByteArray out = Convert(fm);
    const qsizetype cinema = out.indexOf("<NAME>CINEMA");
    const qsizetype fuel = out.indexOf("<NAME>FUEL STATION");
    ASSERT_GE(cinema, 0);
    EXPECT_LT(cinema, fuel);
    EXPECT_TRUE(out.contains("<TRNAMT>12.00\r\n"));
}

TEST_F(SavingTest, StatementDatesCoverTransactionsRedatedByARescan)
{
    TfmMain &fm = Form();
    UI.OpenAnswers.push_back({Data("app_ambiguous.qif"), Data("app_dayfirst.qif")});
    fm.btReadFileClick();
    const QByteArray out = Convert(fm);
    // Prefix checks, because the tags may carry a time after the date: the statement runs from 1
    // February to 3 April 2020 after both files are read.
    EXPECT_TRUE(Value(out, QStringLiteral("<DTSTART>")).startsWith(QStringLiteral("20200201")));
    EXPECT_TRUE(Value(out, QStringLiteral("<DTEND>")).startsWith(QStringLiteral("20200403")));
}

TEST_F(SavingTest, ConvertProposesTheSourceNameAndForcesTheExtension)
{
    TfmMain &fm = Form();
    // With no source file name, the proposal falls back to "file1.ofx".
    EXPECT_EQ(fm.ProposedOutputName(), QStringLiteral("file1.ofx"));
    fm.edFileName = QStringLiteral("/data/bank.2024.qfx");
    // Everything after the first dot of the file name is dropped, so "bank.2024.qfx" proposes
    // "bank.ofx".
    EXPECT_EQ(fm.ProposedOutputName(), QStringLiteral("bank.ofx"));
    fm.edFileName = QStringLiteral("/data/report.qfx");
    EXPECT_EQ(fm.ProposedOutputName(), QStringLiteral("report.ofx"));

    EXPECT_EQ(TfmMain::ForceOFXExtension(QStringLiteral("/x/statement.txt")),
              QStringLiteral("/x/statement.ofx"));
    EXPECT_EQ(TfmMain::ForceOFXExtension(QStringLiteral("/x/statement")), QStringLiteral("/x/statement.ofx"));
    // A dot in a folder name is not taken as an extension: ".ofx" is appended to the file name
    // only.
    EXPECT_EQ(TfmMain::ForceOFXExtension(QStringLiteral("/x.d/statement")),
              QStringLiteral("/x.d/statement.ofx"));
}

TEST_F(SavingTest, ConvertWritesTheChosenNameAndOpensItWhenAsked)
{
    TfmMain &fm = Form();
    fm.LoadFileIfSupported(Data("app_ccard.qif"));
    fm.edFileName = Data("app_ccard.qif");
    fm.ckOpenAfterSave = true;
    // The answer ends in ".txt". The file is written as "statement.ofx" instead, and no ".txt"
    // file is created.
    UI.SaveAnswers.push_back(Scratch(QStringLiteral("statement.txt")));
    fm.btSaveClick();

    ASSERT_EQ(UI.SaveShown.size(), 1u);
    EXPECT_EQ(UI.SaveShown[0].FileName, QStringLiteral("app_ccard.ofx"));
    EXPECT_EQ(UI.SaveShown[0].Filter, QStringLiteral("(*.ofx)|*.ofx"));
    const QString written = Scratch(QStringLiteral("statement.ofx"));
    EXPECT_TRUE(ReadAll(written).contains("<NAME>CINEMA"));
    EXPECT_FALSE(QFile::exists(Scratch(QStringLiteral("statement.txt"))));
    EXPECT_EQ(UI.Opened, QStringList{written});
    // The dialog keeps the name that was really written, not the one typed.
    EXPECT_EQ(fm.SaveDialog1.FileName, written);
}

TEST_F(SavingTest, AFailedWriteSaysSoAndOpensNothing)
{
    TfmMain &fm = Form();
    fm.LoadFileIfSupported(Data("app_ccard.qif"));
    fm.ckOpenAfterSave = true;
    // A regular file stands where a folder is needed, so the path beneath it cannot be created;
    // the file must stay as it was.
    const QString blocker = WriteScratch(QStringLiteral("not-a-folder"), "x");
    UI.SaveAnswers.push_back(blocker + QStringLiteral("/out.ofx"));
    fm.btSaveClick();
    EXPECT_EQ(UI.Messages, QStringList{fm.CannotSaveText});
    EXPECT_TRUE(UI.Opened.isEmpty());
    EXPECT_EQ(ReadAll(blocker), QByteArray("x"));
}

TEST_F(SavingTest, ConvertNeverProposesNorWritesOverALoadedFile)
{
    TfmMain &fm = Form();
    const QByteArray bank = ReadAll(Data("app_bank.ofx"));
    const QString statement = WriteScratch(QStringLiteral("statement.ofx"), bank);
    // A file already called as the first other name would be.
    const QString converted = WriteScratch(QStringLiteral("statement-converted.ofx"), bank);
    ASSERT_TRUE(fm.LoadFiles({statement, converted}).isEmpty());
    fm.edFileName = statement;

    // Chosen as it is, through another path, without its extension: refused.
    const QString chosen[] = {statement, Scratch(QStringLiteral("./statement.ofx")),
                              Scratch(QStringLiteral("statement"))};
    for (const QString &name : chosen) {
        SCOPED_TRACE(name.toStdString());
        UI.Messages.clear();
        UI.SaveAnswers.push_back(name);
        EXPECT_FALSE(fm.btSaveClick());
        ASSERT_EQ(UI.Messages.size(), 1);
        EXPECT_TRUE(UI.Messages[0].contains(QStringLiteral("is one of the files loaded"))) << UI.Messages[0].toStdString();
    }
    EXPECT_EQ(ReadAll(statement), bank);
    EXPECT_EQ(ReadAll(converted), bank);
    for (const TFileDialogState &shown : UI.SaveShown)
        EXPECT_EQ(shown.FileName, QStringLiteral("statement-converted-2.ofx"));

    UI.SaveAnswers.push_back(Scratch(QStringLiteral("statement-converted-2.ofx")));
    EXPECT_TRUE(fm.btSaveClick());
    EXPECT_EQ(ReadAll(statement), bank);
}

TEST_F(SavingTest, CancellingTheSaveDialogWritesNothing)
{
    TfmMain &fm = Form();
    fm.LoadFileIfSupported(Data("app_ccard.qif"));
    // No answer is queued, which this test takes as cancelling: the dialog shows once, no message
    // appears, and the scratch folder holds no file.
    fm.btSaveClick();
    EXPECT_EQ(UI.SaveShown.size(), 1u);
    EXPECT_TRUE(UI.Messages.isEmpty());
    EXPECT_TRUE(QDir(Scratch(QString())).entryList(QDir::Files).isEmpty());
}

TEST_F(SavingTest, NeedsReverseSumsTheVotesOfAllRows)
{
    TfmMain &fm = Form();
    TParsedAccount *card = Account(QStringLiteral("1"), atCreditCard);
    // Coffee as money in looks reversed (+1), a payment thank-you as money in
    // looks right (-1).
    AddTransaction(fm, card, QStringLiteral("STARBUCKS 123"), 4.5, Day(2024, 1, 1));
    AddTransaction(fm, card, QStringLiteral("PAYMENT THANK YOU"), 300, Day(2024, 1, 2));
    fm.UpdateTransactionsView();
    // The two votes, +1 and -1, sum to zero, which does not ask for a reverse.
    EXPECT_FALSE(fm.NeedsReverse());
    AddTransaction(fm, card, QStringLiteral("SHELL OIL"), 40, Day(2024, 1, 3));
    fm.UpdateTransactionsView();
    fm.lvImport.Items[2].Checked = false; // unchecked rows vote too
    // SHELL OIL as money in adds +1, making the sum 1; it counts even though its row is unchecked.
    EXPECT_TRUE(fm.NeedsReverse());
}

TEST_F(SavingTest, NothingCheckedWritesNothingAndSaysSo)
{
    TfmMain &fm = Form();
    const QString out = WriteScratch(QStringLiteral("statement.ofx"), "yesterday's statement");

    // An empty workbench, then one whose rows are all unchecked.
    fm.btSaveClick();
    EXPECT_FALSE(fm.SaveOFXFile(out));
    fm.LoadFileIfSupported(Data("app_ccard.qif"));
    fm.ckSelectAllClick(false);
    fm.btSaveClick();
    EXPECT_FALSE(fm.SaveOFXFile(out));

    EXPECT_TRUE(UI.SaveShown.empty());
    // Each pair of calls adds two messages: the click reports that nothing is checked, and the
    // direct save reports nothing to convert, naming the path. No save dialog is shown, and the
    // existing file keeps its old content.
    EXPECT_EQ(UI.Messages, (QStringList{fm.NothingCheckedText, fm.NothingToConvertText.arg(out),
                                        fm.NothingCheckedText, fm.NothingToConvertText.arg(out)}));
    EXPECT_EQ(ReadAll(out), QByteArray("yesterday's statement"));
}
