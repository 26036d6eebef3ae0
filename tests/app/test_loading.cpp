/*
 * Drives the main window's loading paths through the WorkbenchTest fixture: LoadFile and
 * LoadFiles, Browse through btReadFileClick answered from UI.OpenAnswers, Enter in the file-name
 * box, and the reads started again by the date-order box, the "Parse as is" check box and a
 * changed CSV layout. The fixture's UI records messages, the dialogs shown, the event passes and a
 * progress hook, and the tests check these after each call. Much of the file tests date order:
 * each file keeps the order its own dates prove, files that prove none follow most of the others
 * or the chosen order, and earlier files are read again when a later one proves another order.
 */
#include "WorkbenchFixture.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

using namespace DateTimeUtil;

namespace {

// Collects the date part of each loaded transaction in load order, so the result compares directly
// with lists of EncodeDate values.
QList<TDateTime> Dates(const TfmMain &fm)
{
    QList<TDateTime> dates;
    for (const TParsedTransaction *T : fm.transactions)
        dates << DateOf(T->Date());
    return dates;
}

} // namespace

class LoadingTest : public WorkbenchTest
{
};

// gone.qif is never written, so the load fails with the rename message and nothing is loaded.
TEST_F(LoadingTest, MissingFileShowsTheRenameMessageAndLoadsNothing)
{
    TfmMain &fm = Form();
    EXPECT_FALSE(fm.LoadFile(Scratch(QStringLiteral("gone.qif"))));
    EXPECT_EQ(UI.Messages, QStringList{fm.RenameFileText});
    EXPECT_TRUE(fm.transactions.isEmpty());
}

TEST_F(LoadingTest, AFileCutShortWhileLoadingLoadsNothingOfItAndSaysSo)
{
    TfmMain &fm = Form();
    ASSERT_TRUE(fm.LoadFile(Data("app_ccard.qif")));
    // A copy of the current pointers: after the failed load the window must hold exactly these
    // transactions.
    const QList<TParsedTransaction *> earlier = fm.transactions;
    ASSERT_FALSE(earlier.isEmpty());

    // Larger than one piece of reading, so that the file is still being read
    // when it is cut.
    QByteArray bytes = "!Type:Bank\n";
    // Each record takes about 33 bytes, so 60000 of them make roughly 2 MB.
    for (int i = 0; i < 60000; ++i)
        bytes += "D01/02/2021\nT-1.00\nPShop " + QByteArray::number(i) + "\n^\n";
    const QString path = WriteScratch(QStringLiteral("big.qif"), bytes);
    // Each progress report cuts the file to 100 bytes, so the reader sees the file shrink while it
    // is still reading it.
    UI.OnProgress = [path] {
        QFile file(path);
        file.resize(100);
    };
    EXPECT_FALSE(fm.LoadFile(path));
    // The failed load leaves the earlier file's transactions in place and shows one message that
    // names the file.
    EXPECT_EQ(fm.transactions, earlier);
    ASSERT_EQ(UI.Messages.size(), 1);
    EXPECT_EQ(UI.Messages[0], fm.ReadFailedText.arg(u"big.qif"_qs));

    // Whole, it loads.
    UI.OnProgress = nullptr;
    // The cut left only 100 bytes, so the full contents are written again; loaded on top of the
    // earlier file, they add 60000 transactions.
    WriteScratch(QStringLiteral("big.qif"), bytes);
    EXPECT_TRUE(fm.LoadFile(path));
    EXPECT_EQ(fm.transactions.size(), earlier.size() + 60000);
}

TEST_F(LoadingTest, EmptyFileGivesNoLineAndNoTransaction)
{
    TfmMain &fm = Form();
    // Seeds the raw view so the test can see that loading an empty file clears it instead of
    // leaving old lines.
    fm.meFileSource = QStringList{QStringLiteral("old")};
    EXPECT_TRUE(fm.LoadFile(Data("app_empty.qif")));
    EXPECT_TRUE(fm.meFileSource.isEmpty());
    EXPECT_TRUE(fm.transactions.isEmpty());
    EXPECT_TRUE(UI.Messages.isEmpty());
}

TEST_F(LoadingTest, BrowseLoadsEveryChosenFileInOrderAndSkipsOthers)
{
    TfmMain &fm = Form();
    // A .qmtf name with QIF contents; none of the four rows checked below comes from it.
    const QString qmtf = WriteScratch(QStringLiteral("skipped.qmtf"), ReadAll(Data("app_dayfirst.qif")));
    // One Browse answer holding three names, returned in this order.
    UI.OpenAnswers.push_back({Data("app_ccard.qif"), qmtf, Data("app_bank.ofx")});
    const int eventsBefore = UI.EventsProcessed;
    fm.btReadFileClick();

    ASSERT_EQ(UI.OpenShown.size(), 1u);
    EXPECT_TRUE(UI.OpenShown[0].MultiSelect);
    // The box showed the placeholder: the dialog opens in the download folder,
    // or the nearest folder that exists (the scratch folder holds no "downloads").
    EXPECT_EQ(UI.OpenShown[0].InitialDir, QFileInfo(Scratch(QStringLiteral("downloads"))).path());
    EXPECT_EQ(UI.OpenShown[0].FileName, QString());

    // The box and the dialog's next start folder follow the last file chosen.
    EXPECT_EQ(fm.edFileName, Data("app_bank.ofx"));
    EXPECT_EQ(fm.OpenDialog1.InitialDir, QFileInfo(Data("app_bank.ofx")).path());
    // Two rows come from each loaded file, all checked, and Row numbers run 1 to 4 across the
    // files in load order.
    ASSERT_EQ(fm.lvImport.Items.size(), 4u);
    EXPECT_EQ(Column(fm, 5), (QStringList{"FUEL STATION", "CINEMA", "INTEREST", "TRANSFER OUT"}));
    for (std::size_t i = 0; i < fm.lvImport.Items.size(); ++i) {
        EXPECT_TRUE(fm.lvImport.Items[i].Checked);
        EXPECT_EQ(fm.lvImport.Items[i].Data->Row(), static_cast<int>(i + 1));
    }
    // Three event passes were made during this Browse, one for each of the three chosen names.
    EXPECT_EQ(UI.EventsProcessed - eventsBefore, 3);
    // The raw view shows the last file loaded, line by line.
    ASSERT_FALSE(fm.meFileSource.isEmpty());
    EXPECT_TRUE(fm.meFileSource.first().startsWith(u"OFXHEADER"));
}

// The first Open proposes no file name and starts in a folder that exists:
// a missing one would put its own name into the dialog's file-name box.
TEST_F(LoadingTest, TheFirstOpenStartsInAnExistingFolderWithAnEmptyName)
{
    // In the second case the downloads folder is made first, so the dialog starts inside it
    // instead of in its parent.
    const QString downloads = Scratch(QStringLiteral("downloads"));
    const struct
    {
        const char *name;
        bool downloadsExist;
        QString expected;
    } cases[] = {
        {"no download folder", false, QFileInfo(downloads).path()},
        {"download folder", true, downloads},
    };
    for (const auto &c : cases) {
        if (c.downloadsExist) {
            ASSERT_TRUE(QDir().mkpath(downloads));
        }
        TfmMain &fm = Form();
        ASSERT_TRUE(fm.FileNameShowsPlaceholder()) << c.name;
        UI.OpenShown.clear();
        fm.btReadFileClick();
        ASSERT_EQ(UI.OpenShown.size(), 1u) << c.name;
        // Without the folder, the start is its parent, which is the scratch folder itself.
        EXPECT_EQ(UI.OpenShown[0].InitialDir, c.expected) << c.name;
        EXPECT_EQ(UI.OpenShown[0].FileName, QString()) << c.name;
    }
}

// The first entry of the Open dialog holds every name the window reads, each
// also in the entry of its family; the OFX entry holds the whole family.
TEST_F(LoadingTest, TheOpenDialogOffersAllSupportedFilesFirst)
{
    TfmMain &fm = Form();
    // The filter alternates labels and pattern lists separated by '|', so ten parts make five
    // entries: all supported files first, then three families, then All Files.
    const QStringList parts = fm.OpenDialog1.Filter.split(u'|');
    ASSERT_EQ(parts.size(), 10) << fm.OpenDialog1.Filter.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("All supported files"));
    EXPECT_EQ(parts[8], QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(parts[9], QStringLiteral("*.*"));
    const QStringList all = parts[1].split(u';');
    // Scans the labels at even indexes from 2 for one that starts with '(' and the given family
    // name, and returns that entry's patterns; an unknown family gives an empty list.
    auto family = [&](const char *label) {
        for (qsizetype i = 2; i + 1 < parts.size(); i += 2) {
            if (parts[i].startsWith(u'(' + QLatin1String(label)))
                return parts[i + 1].split(u';');
        }
        return QStringList();
    };
    const struct
    {
        const char *extension;
        const char *family; // nullptr: read by what the file holds, no family entry
    } cases[] = {
        {"QIF", "Quicken"}, {"QMTF", "Quicken"}, {"OFX", "OFX"}, {"QFX", "OFX"},  {"QBO", "OFX"},  {"OFC", "OFX"},
        {"ASO", "OFX"},     {"CSV", "CSV"},      {"TSV", "CSV"}, {"TXT", "CSV"},  {"XML", nullptr}, {"SGML", nullptr},
    };
    for (const auto &c : cases) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(c.extension);
        EXPECT_TRUE(all.contains(pattern)) << c.extension;
        if (c.family) {
            EXPECT_TRUE(family(c.family).contains(pattern)) << c.extension;
        }
    }
    // Twelve extensions: the all-supported entry holds exactly these and nothing else.
    EXPECT_EQ(all.size(), std::size(cases));
    // Banks name OFX files ".xml" and ".sgml" too: the window reads them.
    for (const char *name : {"bank.xml", "bank.sgml", "bank.txt"}) {
        // bank.txt carries OFX contents under an extension of the CSV family, and it must still be
        // accepted like the .xml and .sgml names.
        const QString file = WriteScratch(QLatin1String(name), ReadAll(Data("app_bank.ofx")));
        EXPECT_TRUE(TfmMain::IsSupportedInput(file)) << name;
    }

    // Translating key 10630 changes only the first entry's label; its patterns follow unchanged.
    fm.Translate(10630, QStringLiteral("Alle unterst\u00fctzten Dateien"));
    EXPECT_TRUE(fm.OpenDialog1.Filter.startsWith(QStringLiteral("Alle unterst\u00fctzten Dateien|*.QIF;")));
}

TEST_F(LoadingTest, CancelledBrowseKeepsTheWorkbench)
{
    TfmMain &fm = Form();
    // The workbench holds the card file's two rows; the Browse that follows has no prepared
    // answer, and the rows stay.
    fm.LoadFileIfSupported(Data("app_ccard.qif"));
    fm.btReadFileClick();
    EXPECT_EQ(fm.lvImport.Items.size(), 2u);
}

TEST_F(LoadingTest, BrowseStartsInTheFolderOfTheBoxAndProposesItsName)
{
    TfmMain &fm = Form();
    // With a real path in the box, Browse starts in that path's folder and proposes just its file
    // name.
    fm.edFileName = Data("app_ccard.qif");
    fm.btReadFileClick();
    ASSERT_EQ(UI.OpenShown.size(), 1u);
    EXPECT_EQ(UI.OpenShown[0].InitialDir, QFileInfo(Data("app_ccard.qif")).path());
    EXPECT_EQ(UI.OpenShown[0].FileName, QStringLiteral("app_ccard.qif"));
}

TEST_F(LoadingTest, FileNameBoxPlaceholderAndEnter)
{
    TfmMain &fm = Form();
    // A new box shows the placeholder; entering it clears the box, and leaving an empty box puts
    // the placeholder back.
    EXPECT_TRUE(fm.FileNameShowsPlaceholder());
    fm.edFileNameEnter();
    EXPECT_TRUE(fm.edFileName.isEmpty());
    fm.edFileNameExit();
    EXPECT_EQ(fm.edFileName, fm.PlaceholderText);

    // Enter on an existing file loads it; on anything else it browses.
    fm.edFileName = Data("app_ccard.qif");
    // Enter on an existing file loads its two rows without opening the dialog; Enter on a missing
    // path opens Browse once.
    fm.edFileNameKeyPressEnter();
    EXPECT_EQ(fm.lvImport.Items.size(), 2u);
    EXPECT_TRUE(UI.OpenShown.empty());
    fm.edFileName = Scratch(QStringLiteral("missing.qif"));
    fm.edFileNameKeyPressEnter();
    EXPECT_EQ(UI.OpenShown.size(), 1u);
}

TEST_F(LoadingTest, LoadingAgainAfterAnEditClearsTheWorkbench)
{
    TfmMain &fm = Form();
    fm.edFileName = Data("app_ccard.qif");
    fm.edFileNameKeyPressEnter();
    // Ticking "Parse as is" reads the file again, and the count stays 2, so the rows were replaced
    // instead of added a second time; ReloadFile does the same.
    fm.ckNoBodyDetectionClick(true);
    EXPECT_TRUE(fm.ckNoBodyDetection);
    EXPECT_EQ(fm.transactions.size(), 2);
    fm.ReloadFile();
    EXPECT_EQ(fm.transactions.size(), 2);
}

TEST_F(LoadingTest, ChangingTheDateOrderOnThePlaceholderOnlyShowsTheMessage)
{
    TfmMain &fm = Form();
    // Index 1 is D/M/Y; with only the placeholder in the box there is no file to read again, so
    // the change only shows the rename message.
    fm.cbInputDateFormatChange(1);
    EXPECT_EQ(UI.Messages, QStringList{fm.RenameFileText});
    EXPECT_TRUE(fm.transactions.isEmpty());
    EXPECT_TRUE(fm.lvImport.Items.empty());
}

TEST_F(LoadingTest, AFileThatProvesTheDayFirstOrderRedatesEarlierFiles)
{
    TfmMain &fm = Form();
    // app_ambiguous.qif fits either order and app_dayfirst.qif proves D/M/Y, so the first file's 2
    // January and 4 March become 1 February and 3 April, beside the second file's 13 February.
    UI.OpenAnswers.push_back({Data("app_ambiguous.qif"), Data("app_dayfirst.qif")});
    fm.btReadFileClick();

    ASSERT_EQ(fm.transactions.size(), 3);
    EXPECT_EQ(Dates(fm),
              (QList<TDateTime>{EncodeDate(2020, 2, 1), EncodeDate(2020, 4, 3), EncodeDate(2020, 2, 13)}));

    // The account of the first file still said 2 January to 4 March before
    // the rescan; its statement must span the new dates.
    const TParsedAccount *A = fm.transactions[0]->Account();
    // The account's span must be worked out again after the new dates, not kept from the first
    // read.
    EXPECT_EQ(DateOf(A->MinDate()), EncodeDate(2020, 2, 1));
    EXPECT_EQ(DateOf(A->MaxDate()), EncodeDate(2020, 4, 3));
}

// Each file is read in the order its own dates prove, whatever files come with
// it and in whatever order; files that prove none take the order most of the
// others prove (the reader's default on a tie), and their dates that this
// changes are marked for a look.
TEST_F(LoadingTest, EachFileKeepsTheDateOrderItProvesInAnyMixedLoad)
{
    // 13.01.2020 proves day first, since there is no month 13, and 01/13/2020 proves month first;
    // both files hold 2 March 2020 in their second row.
    const QString dayFirstCsv = WriteScratch(QStringLiteral("giro.csv"), "Datum;Empfänger;Betrag\n"
                                                                         "13.01.2020;Stadtwerke;-1,00\n"
                                                                         "02.03.2020;Bäckerei;-2,00\n");
    const QString monthFirstCsv = WriteScratch(QStringLiteral("card.csv"), "Date,Payee,Amount\n"
                                                                           "01/13/2020,Diner,-3.00\n"
                                                                           "03/02/2020,Cinema,-4.00\n");
    const QString ambiguous = Data("app_ambiguous.qif");
    const QString dayFirst = Data("app_dayfirst.qif");
    const QString monthFirst = Data("app_monthfirst.qif");
    // The two readings of the ambiguous file: month first gives 2 January and 4 March, day first
    // gives 1 February and 3 April.
    const TDateTime jan2 = EncodeDate(2020, 1, 2), feb1 = EncodeDate(2020, 2, 1);
    const TDateTime mar4 = EncodeDate(2020, 3, 4), apr3 = EncodeDate(2020, 4, 3);
    // Each case lists the files loaded together, the ambiguous file's expected dates (0 when it is
    // absent), whether they carry the date-order mark, and the order the box shows after the load.
    // With one proof each the tie falls to M/D/Y and the ambiguous dates stay unmarked; a
    // day-first QIF and a day-first CSV against a month-first CSV make D/M/Y win two to one.
    struct Case
    {
        QStringList files;
        // The dates of the ambiguous file when it is loaded, and whether they
        // are marked.
        TDateTime coffee;
        TDateTime books;
        bool marked;
        const char *box;
    } cases[] = {
        {{dayFirstCsv, monthFirstCsv}, 0, 0, false, "M/D/Y"},
        {{ambiguous, dayFirst}, feb1, apr3, true, "D/M/Y"},
        {{ambiguous, dayFirstCsv}, feb1, apr3, true, "D/M/Y"},
        {{ambiguous, monthFirst, dayFirst}, jan2, mar4, false, "M/D/Y"},
        {{ambiguous, dayFirst, monthFirstCsv, dayFirstCsv}, feb1, apr3, true, "D/M/Y"},
    };
    for (const Case &c : cases) {
        QStringList files = c.files;
        // Sorting first lets next_permutation visit every order of the files, 24 orders for four
        // files, each on a new form.
        std::sort(files.begin(), files.end());
        do {
            SCOPED_TRACE(files.join(QStringLiteral(", ")).toStdString());
            TfmMain &fm = Form();
            ASSERT_TRUE(fm.LoadFiles(files).isEmpty());
            // Keyed by payee, because load order changes with each permutation while the payees
            // differ across these files.
            QHash<QString, TDateTime> byPayee;
            QHash<QString, bool> marked;
            for (const TParsedTransaction *T : fm.transactions) {
                byPayee.insert(T->Payee(), DateOf(T->Date()));
                marked.insert(T->Payee(), (T->Guessed() & TParsedTransaction::gsDateOrder) != 0);
            }
            if (files.contains(dayFirstCsv)) {
                EXPECT_EQ(byPayee.value(QStringLiteral("Bäckerei")), EncodeDate(2020, 3, 2));
                // Bäckerei comes from a file that proved its own order, so it carries no
                // date-order mark.
                EXPECT_FALSE(marked.value(QStringLiteral("Bäckerei")));
            }
            if (files.contains(monthFirstCsv)) {
                EXPECT_EQ(byPayee.value(QStringLiteral("Cinema")), EncodeDate(2020, 3, 2));
            }
            if (files.contains(dayFirst)) {
                EXPECT_EQ(byPayee.value(QStringLiteral("BAKERY")), EncodeDate(2020, 2, 13));
            }
            if (files.contains(monthFirst)) {
                EXPECT_EQ(byPayee.value(QStringLiteral("FLORIST")), EncodeDate(2020, 12, 25));
            }
            if (files.contains(ambiguous)) {
                EXPECT_EQ(byPayee.value(QStringLiteral("COFFEE SHOP")), c.coffee);
                EXPECT_EQ(byPayee.value(QStringLiteral("BOOK STORE")), c.books);
                EXPECT_EQ(marked.value(QStringLiteral("COFFEE SHOP")), c.marked);
                EXPECT_EQ(marked.value(QStringLiteral("BOOK STORE")), c.marked);
                // The statement spans the dates as they are now.
                for (const TParsedTransaction *T : fm.transactions) {
                    if (T->Payee() == u"COFFEE SHOP") {
                        // The ambiguous file's account must start at the earlier of its two dates
                        // as they are read now.
                        EXPECT_EQ(DateOf(T->Account()->MinDate()), qMin(c.coffee, c.books));
                    }
                }
            }
            EXPECT_EQ(fm.cbInputDateFormatText(), QLatin1String(c.box));
            // Drops the form and the process state so that the next permutation starts as a first
            // load.
            FForm.reset();
            ResetProcessState();
        } while (std::next_permutation(files.begin(), files.end()));
    }
}

TEST_F(LoadingTest, TheChosenDateOrderReadsAmbiguousDates)
{
    TfmMain &fm = Form();
    fm.edFileName = Data("app_ambiguous.qif");
    fm.edFileNameKeyPressEnter();
    // With no choice made the box reads M/D/Y, which gives 2 January and 4 March.
    EXPECT_EQ(Dates(fm), (QList<TDateTime>{EncodeDate(2020, 1, 2), EncodeDate(2020, 3, 4)}));

    fm.cbInputDateFormatChange(1); // D/M/Y
    EXPECT_EQ(Dates(fm), (QList<TDateTime>{EncodeDate(2020, 2, 1), EncodeDate(2020, 4, 3)}));
}

TEST_F(LoadingTest, ChangingTheDateOrderReadsEveryLoadedFileAgain)
{
    TfmMain &fm = Form();
    // After the new read the count and the two-file report stay the same; only the last two rows,
    // from the ambiguous QIF, are checked for the new order.
    EXPECT_TRUE(fm.LoadFiles({Data("app_bank.ofx"), Data("app_ambiguous.qif")}).isEmpty());
    const qsizetype loaded = fm.transactions.size();
    ASSERT_GT(loaded, 2);
    fm.cbInputDateFormatChange(1); // D/M/Y
    EXPECT_EQ(fm.transactions.size(), loaded);
    EXPECT_EQ(fm.LoadReport.size(), 2u);
    EXPECT_EQ(Dates(fm).mid(loaded - 2), (QList<TDateTime>{EncodeDate(2020, 2, 1), EncodeDate(2020, 4, 3)}));
}

TEST_F(LoadingTest, AFileThatProvesAnotherOrderKeepsItWhileTheChosenOneReadsTheRest)
{
    TfmMain &fm = Form();
    // Sets the index and calls the change handler, as the box does, while nothing is loaded yet.
    fm.cbInputDateFormatIndex = 1;
    fm.cbInputDateFormatChange(1);
    UI.OpenAnswers.push_back({Data("app_ambiguous.qif"), Data("app_monthfirst.qif")});
    fm.btReadFileClick();
    // The ambiguous file follows the chosen D/M/Y, while app_monthfirst.qif proves month first and
    // keeps 25 December; the box stays at the user's choice.
    EXPECT_EQ(Dates(fm),
              (QList<TDateTime>{EncodeDate(2020, 2, 1), EncodeDate(2020, 4, 3), EncodeDate(2020, 12, 25)}));
    EXPECT_EQ(fm.cbInputDateFormatText(), QStringLiteral("D/M/Y"));
}

TEST_F(LoadingTest, AStoredDateOrderCountsAsAChoice)
{
    // Writes D/M/Y to the app storage, then resets the storages so that the form made next reads
    // the value and treats it like a choice made in the box.
    TStorage::InitStorages(QStringLiteral("Vantorel"));
    TStorage::AppStorage().WriteString(QStringLiteral("inputdateformat"), QStringLiteral("D/M/Y"));
    TStorage::ResetStorages();
    TfmMain &fm = Form();
    EXPECT_EQ(fm.cbInputDateFormatText(), QStringLiteral("D/M/Y"));
    fm.edFileName = Data("app_ambiguous.qif");
    fm.edFileNameKeyPressEnter();
    EXPECT_EQ(Dates(fm), (QList<TDateTime>{EncodeDate(2020, 2, 1), EncodeDate(2020, 4, 3)}));
}

TEST_F(LoadingTest, ClearingTheWorkbenchDestroysItsTransactions)
{
    TfmMain &fm = Form();
    fm.LoadFileIfSupported(Data("app_ccard.qif"));
    // The account is dereferenced after ClearListView, so it must still exist then while holding
    // none of its transactions.
    const TParsedAccount *A = fm.transactions[0]->Account();
    ASSERT_EQ(A->TransactionCount(), 2);
    fm.ClearListView();
    EXPECT_TRUE(fm.transactions.isEmpty());
    EXPECT_TRUE(fm.lvImport.Items.empty());
    EXPECT_EQ(A->TransactionCount(), 0);
}

// Reading a CSV file again in another way (a profile, the panels' roles, "Parse
// as is") must not drop the other files loaded with it.
TEST_F(LoadingTest, ReadingACsvFileAgainKeepsEveryFileLoaded)
{
    TfmMain &fm = Form();
    // A title line sits above the header, followed by one debit row of 6,40 and one credit row of
    // 2450,00, both with a comma as the decimal mark.
    const QString csv = WriteScratch(QStringLiteral("giro.csv"), "Export 2025\nDate;Payee;Debit;Credit\n"
                                                                 "02.03.2025;Shop;6,40;\n05.03.2025;Employer;;2450,00\n");
    EXPECT_TRUE(fm.LoadFiles({Data("app_ccard.qif"), csv}).isEmpty());
    ASSERT_EQ(fm.lvImport.Items.size(), 4u);
    ASSERT_NE(fm.LastCsvLayout(), nullptr);

    // "Parse as is" reads the line above the titles as a row of its own.
    fm.ckNoBodyDetectionClick(true);
    // The title line becomes a fifth row, the QIF rows stay and the report still counts two files;
    // unticking gives four rows again.
    EXPECT_EQ(fm.lvImport.Items.size(), 5u);
    EXPECT_EQ(fm.LoadReport.size(), 2u);
    fm.ckNoBodyDetectionClick(false);
    ASSERT_EQ(fm.lvImport.Items.size(), 4u);

    // The user swaps the money columns.
    TCsvLayout swapped = *fm.LastCsvLayout();
    // Swapping the roles of columns 2 and 3 turns the debit column into credit and the credit
    // column into debit, so 6,40 reads as +6.40 and 2450,00 as -2450.
    std::swap(swapped.Roles[2], swapped.Roles[3]);
    fm.ApplyCsvLayout(swapped);
    ASSERT_EQ(fm.lvImport.Items.size(), 4u);
    // Items 2 and 3 are the CSV rows, after the card file's two.
    EXPECT_DOUBLE_EQ(fm.lvImport.Items[2].Data->Amount(), 6.40);
    EXPECT_DOUBLE_EQ(fm.lvImport.Items[3].Data->Amount(), -2450);

    // A new load forgets the changes made for the files before.
    EXPECT_TRUE(fm.LoadFiles({csv}).isEmpty());
    // Loaded alone, the CSV is read with its detected layout again: two rows, with the debit back
    // at -6.40.
    ASSERT_EQ(fm.lvImport.Items.size(), 2u);
    EXPECT_DOUBLE_EQ(fm.lvImport.Items[0].Data->Amount(), -6.40);
}
