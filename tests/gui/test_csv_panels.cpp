// The CSV panels of the main window driven through their widgets: the input
// panel's profile, separator and "Parse as is" controls, the column roles of the
// "CSV Columns" page, and profiles saved from the window and read back.

#include "app/WorkbenchFixture.h"
#include "app/gui/MainWindow.h"
#include "app/gui/TransactionModel.h"
#include "app/gui/WindowTexts.h"
#include "gui/OffscreenApp.h"
#include "i18n/LanguageFile.h"
#include "i18n/Translator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

// gtest prints the texts of failed comparisons, not their code units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A QIF statement with two transactions and CRLF line ends, loaded to check that the CSV panels
// hide for any other format.
const QByteArray kStatementQif = "!Type:Bank\r\n"
                                 "D01/03/2025\r\nT-10.00\r\nPCOFFEE HOUSE\r\n^\r\n"
                                 "D01/04/2025\r\nT250.00\r\nPEMPLOYER\r\n^\r\n";

// A bank's export with a line before the titles and separate columns for money
// out and money in.
const QByteArray kDebitCredit = "Account 4711-0815 from 03/01/2025 to 03/31/2025\n"
                                "Date,Description,Debit,Credit,Balance\n"
                                "03/03/2025,COFFEE HOUSE,3.50,,996.50\n"
                                "03/04/2025,EMPLOYER PAYROLL,,1200.00,2196.50\n"
                                "03/17/2025,BOOK STORE,25.00,,2171.50\n";

// A German bank's export: semicolons, decimal commas, day first, a payee and a
// purpose column.
const QByteArray kGerman = "Buchungstag;Empf\xc3\xa4nger;Verwendungszweck;Betrag;W\xc3\xa4hrung\n"
                           "03.03.2025;Kaffeehaus GmbH;Kartenzahlung 4411;-3,50;EUR\n"
                           "14.03.2025;Arbeitgeber AG;Gehalt M\xc3\xa4rz;2.400,00;EUR\n"
                           "21.03.2025;Stadtwerke;Abschlag Strom;-61,20;EUR\n";

// A Polish and a Czech payee in Windows-1250, as banks there export them: no
// byte-order mark, and not UTF-8, so the detection reads Windows-1252.
const QByteArray kCentralEuropean = "Data;Kontrahent;Kwota\n"
                                    "03.03.2025;Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1;-3,50\n"
                                    "04.03.2025;P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2;120,00\n";

// Made in SetUpTestSuite, before any window of the suite.
QApplication &App()
{
    return OffscreenApp();
}

// The value of a key in the window's section of a built-in language file.
QString BuiltInText(const char *code, int key)
{
    // An empty result from ReadLanguageFile, meaning an unreadable file, gives an empty text.
    const auto lines = ReadLanguageFile(GetTranslator().GetResourcePath(QLatin1String(code)));
    if (!lines)
        return QString();
    const TLanguageFileContent content = ParseLanguageFile(*lines);
    // Without a TfmMain section the loop runs over an empty list and the key is reported as an
    // empty string.
    const TLanguageSection *s = FindLanguageSection(content, u"TfmMain");
    for (const QString &line : s ? s->Lines : QStringList()) {
        const TLanguageEntry e = ParseLanguageEntry(line);
        if (e.Key == key)
            return e.Value;
    }
    return QString();
}

// One transaction as the user sees it in the grid.
struct TRow
{
    // Holds the grid's display texts, so amounts carry their formatting, such as "2,400.00".
    QString Date;
    QString Amount;
    QString Payee;
    // The defaulted equality and the stream operator below let EXPECT_EQ compare whole row lists
    // and print them on failure.
    bool operator==(const TRow &) const = default;
};

std::ostream &operator<<(std::ostream &out, const TRow &row)
{
    return out << row.Date.toStdString() << " " << row.Amount.toStdString() << " " << row.Payee.toStdString();
}

// Each test builds its window through Window(). That replaces messages, the open dialog and the
// profile-name prompt with the recording and answering members at the end of the class.
class CsvPanelsTest : public WorkbenchTest
{
protected:
    static void SetUpTestSuite() { App(); }

    void TearDown() override
    {
        // The window goes first, so the base fixture's teardown never runs while a window still
        // exists.
        FWindow.reset();
        WorkbenchTest::TearDown();
    }

    TMainWindow &Window()
    {
        // An empty command line keeps earlier settings out of the window that is about to start.
        TfmMain::SetCommandLine(TCommandLine());
        FWindow = std::make_unique<TMainWindow>();
        FWindow->RunFirstIdle = false;
        // Messages are collected rather than shown, so a test can check the exact texts and no
        // modal box blocks it.
        FWindow->MessageShown = [this](const QString &text) { Messages << text; };
        // The open dialog always answers with no file, so files reach the window only through the
        // file-name box.
        FWindow->OpenDialogAnswer = [](const TFileDialogState &) { return QStringList(); };
        // Records each proposed name and answers with the next queued name, or with an empty
        // string once the queue is empty.
        FWindow->ProfileNameAnswer = [this](const QString &proposed) {
            Proposed << proposed;
            return ProfileNames.isEmpty() ? QString() : ProfileNames.takeFirst();
        };
        FWindow->Start();
        // The window is made active so typed keys and focus changes reach its widgets on the
        // offscreen platform.
        QApplication::setActiveWindow(FWindow.get());
        Settle();
        return *FWindow;
    }

    // Resets storages and the account registry after closing, so the next Window() reads saved
    // settings and profiles as a fresh start would.
    void CloseWindow()
    {
        FWindow->close();
        FWindow.reset();
        TStorage::ResetStorages();
        TAccountRegistry::DestroyAll();
    }

    // Several passes let events posted while handling earlier events run too, before the test
    // checks the widgets.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // A missing widget records a failure naming it, but null is still returned to the caller.
    template <typename W> W *Find(const QString &name) const
    {
        W *w = FWindow->findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // Loads a file as a user would: the path is typed key by key and confirmed with Return.
    void TypeAndLoad(const QString &path)
    {
        auto *box = Find<QLineEdit>(QStringLiteral("edFileName"));
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, path);
        QTest::keyClick(box, Qt::Key_Return);
        Settle();
    }

    // Picks an item of a drop-down as the user does: opens the list, moves to
    // the item and presses Enter.
    static void Pick(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString() << " is not listed";
        box->setFocus();
        box->showPopup();
        QAbstractItemView *list = box->view();
        // The model column of the box is used, so the row chosen in the list is the one the box
        // shows.
        list->setCurrentIndex(list->model()->index(index, box->modelColumn()));
        QTest::keyClick(list, Qt::Key_Return);
        Settle();
        // Enter must close the list and make the picked row the box's current item.
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(box->currentIndex(), index);
    }

    QComboBox *RoleBox(int column) const
    {
        // Role boxes are numbered from 1, so column 0 has the box cbCsvRole1.
        return Find<QComboBox>(QStringLiteral("cbCsvRole%1").arg(column + 1));
    }

    QStringList Roles() const
    {
        QStringList roles;
        // The preview's column count decides how many role boxes are read.
        const int columns = Find<QTableWidget>(QStringLiteral("sgCsvPreview"))->columnCount();
        for (int c = 0; c < columns; ++c)
            roles << RoleBox(c)->currentText();
        return roles;
    }

    QString Role(int key) const { return TWindowTexts().Text(key); }
    // Role texts are found at key RoleIgnore plus the role's number, so their keys follow the
    // order of TCsvRole.
    QString Role(TCsvRole role) const { return Role(WindowText::RoleIgnore + static_cast<int>(role)); }

    QAbstractItemModel *Grid() const { return Find<QTableView>(QStringLiteral("lvImport"))->model(); }

    // Reads one column of the import grid top to bottom as displayed, for example vcAmount giving
    // "-3.50", "1,200.00", "-25.00".
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int r = 0; r < Grid()->rowCount(); ++r)
            texts << Grid()->index(r, column).data().toString();
        return texts;
    }

    std::vector<TRow> Rows() const
    {
        std::vector<TRow> rows;
        for (int r = 0; r < Grid()->rowCount(); ++r)
            rows.push_back({Grid()->index(r, vcDate).data().toString(),
                            Grid()->index(r, vcAmount).data().toString(),
                            Grid()->index(r, vcName).data().toString()});
        return rows;
    }

    // The page's tab and the input panel's group box must show and hide together; a mismatch is
    // recorded, and the tab's state is returned.
    bool CsvPanelsShown() const
    {
        auto *pages = Find<QTabWidget>(QStringLiteral("pcPages"));
        const bool page = pages->isTabVisible(pages->indexOf(Find<QWidget>(QStringLiteral("tsCsvColumns"))));
        EXPECT_EQ(page, Find<QGroupBox>(QStringLiteral("gbCsv"))->isVisible());
        return page;
    }

    QStringList Items(const char *name) const
    {
        QStringList items;
        auto *box = Find<QComboBox>(QLatin1String(name));
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    // The summary above the preview as read: its facts do not break inside.
    QString Summary() const
    {
        return Find<QLabel>(QStringLiteral("laCsvSummary"))
            ->text()
            .replace(QChar(0x00A0), u' ')
            .remove(QChar(0x2060));
    }

    // Sends a tool-tip help event at (2, 2) inside the widget, then reads laHelpHint, the label
    // where the window shows hints.
    QString Hover(QWidget *widget) const
    {
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(widget, &event);
        return Find<QLabel>(QStringLiteral("laHelpHint"))->text();
    }

    std::unique_ptr<TMainWindow> FWindow;
    // Texts the window would have shown in message boxes, in order.
    QStringList Messages;
    // Names queued as the answers to the profile-name prompt, one per save.
    QStringList ProfileNames;
    // Every name the window proposed in the prompt, kept even when no answer was queued.
    QStringList Proposed;
};

TEST_F(CsvPanelsTest, PanelsShowForACsvFileAndHideForAnyOther)
{
    TMainWindow &w = Window();
    // With no file loaded the CSV panels are hidden.
    EXPECT_FALSE(CsvPanelsShown());

    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatementQif));
    ASSERT_EQ(Grid()->rowCount(), 2);
    EXPECT_FALSE(CsvPanelsShown());

    TypeAndLoad(WriteScratch(QStringLiteral("export.csv"), kDebitCredit));
    ASSERT_EQ(Grid()->rowCount(), 3);
    EXPECT_TRUE(CsvPanelsShown());
    // No profile saved yet: "[auto]" alone, chosen.
    EXPECT_EQ(Items("cbProfiles"), QStringList{u'[' + w.Form().AutoProfileText + u']'});
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbProfiles"))->currentIndex(), 0);
    // Nothing fixed the separator: "auto", naming what was recognised.
    auto *separator = Find<QComboBox>(QStringLiteral("FieldSeparator"));
    EXPECT_EQ(separator->currentIndex(), 0);
    // Item 0 of the separator box is "auto", and its text names the separator that was recognised.
    EXPECT_TRUE(separator->currentText().contains(Role(WindowText::SeparatorComma)))
        << separator->currentText().toStdString();

    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatementQif));
    EXPECT_FALSE(CsvPanelsShown());
    // Switching formats back and forth must produce no message.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

TEST_F(CsvPanelsTest, RoleBoxesShowWhatWasRecognisedAndTheRowsShowWhatIsNoTransaction)
{
    Window();
    TypeAndLoad(WriteScratch(QStringLiteral("export.csv"), kDebitCredit));

    // Recognition gives the description column the Memo role.
    EXPECT_EQ(Roles(), (QStringList{Role(TCsvRole::Date), Role(TCsvRole::Memo), Role(TCsvRole::Debit),
                                    Role(TCsvRole::Credit), Role(TCsvRole::Balance)}));
    // Every role is offered, in the order of the roles.
    QStringList all;
    for (TCsvRole role : CsvRoles())
        all << Role(role);
    EXPECT_EQ(Items("cbCsvRole1"), all);

    auto *preview = Find<QTableWidget>(QStringLiteral("sgCsvPreview"));
    // Five preview rows: the account line above the titles, the titles, and the three
    // transactions.
    ASSERT_EQ(preview->rowCount(), 5);
    ASSERT_EQ(preview->columnCount(), 5);
    EXPECT_EQ(preview->item(1, 1)->text(), QStringLiteral("Description"));
    EXPECT_EQ(preview->item(4, 1)->text(), QStringLiteral("BOOK STORE"));
    // The line above the titles and the titles are shown apart from the rows.
    const QColor rowColour = preview->item(2, 0)->foreground().color();
    for (int r : {0, 1}) {
        EXPECT_TRUE(preview->item(r, 0)->font().italic()) << r;
        EXPECT_NE(preview->item(r, 0)->foreground().color(), rowColour) << r;
    }
    for (int r : {2, 3, 4})
        EXPECT_FALSE(preview->item(r, 0)->font().italic()) << r;

    // The boxes sit above their columns, wide enough for their text.
    QHeaderView *header = preview->horizontalHeader();
    // Each role box must sit at the left edge of its column's header section, and the section must
    // be at least as wide as the box's text.
    for (int c = 0; c < 5; ++c) {
        QComboBox *box = RoleBox(c);
        EXPECT_TRUE(box->isVisibleTo(preview)) << c;
        EXPECT_EQ(box->geometry().left(), header->sectionViewportPosition(c)) << c;
        EXPECT_GE(header->sectionSize(c), box->fontMetrics().horizontalAdvance(box->currentText())) << c;
    }

    // The summary names the separator, the header line (2), the decimal mark and the date order.
    // The file is unedited, so the Edited fact must be missing.
    const QString summary = Summary();
    EXPECT_TRUE(summary.contains(
        TWindowTexts().Text(WindowText::SummarySeparator).arg(Role(WindowText::SeparatorComma))))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(TWindowTexts().Text(WindowText::SummaryHeader).arg(2)))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(TWindowTexts().Text(WindowText::SummaryDecimalMark).arg(QChar(u'.'))))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(TWindowTexts().Text(WindowText::SummaryDateOrder).arg("M/D/Y")))
        << summary.toStdString();
    EXPECT_FALSE(summary.contains(TWindowTexts().Text(WindowText::SummaryEdited))) << summary.toStdString();
}

TEST_F(CsvPanelsTest, SwappingDebitAndCreditByTheirRolesTurnsTheAmounts)
{
    TMainWindow &w = Window();
    TypeAndLoad(WriteScratch(QStringLiteral("export.csv"), kDebitCredit));
    // Debit amounts are shown negative and credit amounts positive.
    ASSERT_EQ(Column(vcAmount), (QStringList{"-3.50", "1,200.00", "-25.00"}));

    // Credit is one column's: the column that had it is ignored from now on.
    Pick(RoleBox(2), Role(TCsvRole::Credit));
    EXPECT_EQ(RoleBox(3)->currentText(), Role(TCsvRole::Ignore));
    EXPECT_EQ(RoleBox(2)->currentText(), Role(TCsvRole::Credit));

    Pick(RoleBox(3), Role(TCsvRole::Debit));
    EXPECT_EQ(Roles(), (QStringList{Role(TCsvRole::Date), Role(TCsvRole::Memo), Role(TCsvRole::Credit),
                                    Role(TCsvRole::Debit), Role(TCsvRole::Balance)}));
    // With the roles swapped every amount changes sign, while the payees stay in place.
    EXPECT_EQ(Column(vcAmount), (QStringList{"3.50", "-1,200.00", "25.00"}));
    EXPECT_EQ(Column(vcName), (QStringList{"COFFEE HOUSE", "EMPLOYER PAYROLL", "BOOK STORE"}));
    EXPECT_TRUE(Summary().contains(TWindowTexts().Text(WindowText::SummaryEdited)));
    // The status line still mentions the three transactions.
    EXPECT_TRUE(Find<QLabel>(QStringLiteral("laStatus"))->text().contains(u'3'));

    // Picking the profile again drops the changes.
    Pick(Find<QComboBox>(QStringLiteral("cbProfiles")), u'[' + w.Form().AutoProfileText + u']');
    EXPECT_EQ(Column(vcAmount), (QStringList{"-3.50", "1,200.00", "-25.00"}));
    EXPECT_EQ(RoleBox(2)->currentText(), Role(TCsvRole::Debit));
}

TEST_F(CsvPanelsTest, ParseAsIsReadsTheLineAboveTheTitlesAsARow)
{
    TMainWindow &w = Window();
    const QString file = WriteScratch(QStringLiteral("export.csv"), kDebitCredit);
    TypeAndLoad(file);
    ASSERT_EQ(Grid()->rowCount(), 3);

    auto *asIs = Find<QCheckBox>(QStringLiteral("ckNoBodyDetection"));
    EXPECT_FALSE(asIs->isChecked());
    // On the box itself: a check box as wide as the panel takes clicks on its
    // box and its text only.
    const QPoint box(asIs->height() / 2, asIs->height() / 2);
    QTest::mouseClick(asIs, Qt::LeftButton, {}, box);
    EXPECT_TRUE(w.Form().ckNoBodyDetection);
    // Read as is, the account line and the titles become rows, so more than three rows appear.
    EXPECT_GT(Grid()->rowCount(), 3);
    auto *preview = Find<QTableWidget>(QStringLiteral("sgCsvPreview"));
    // Row 0 is then no longer styled as a line apart from the rows.
    EXPECT_FALSE(preview->item(0, 0)->font().italic());

    QTest::mouseClick(asIs, Qt::LeftButton, {}, box);
    EXPECT_FALSE(w.Form().ckNoBodyDetection);
    EXPECT_EQ(Grid()->rowCount(), 3);
    EXPECT_TRUE(preview->item(0, 0)->font().italic());
}

TEST_F(CsvPanelsTest, SeparatorBoxReadsTheFileAgainWithTheSeparatorChosen)
{
    Window();
    TypeAndLoad(WriteScratch(QStringLiteral("umsaetze.csv"), kGerman));
    // Decimal commas and day-first dates are recognised, and the amounts are shown with a point.
    ASSERT_EQ(Column(vcAmount), (QStringList{"-3.50", "2,400.00", "-61.20"}));
    auto *separator = Find<QComboBox>(QStringLiteral("FieldSeparator"));
    EXPECT_TRUE(separator->currentText().contains(Role(WindowText::SeparatorSemicolon)));

    // Read with commas, the decimal commas split the amounts: the file is no
    // longer the statement it was.
    Pick(separator, Role(WindowText::SeparatorComma));
    EXPECT_NE(Column(vcAmount), (QStringList{"-3.50", "2,400.00", "-61.20"}));
    EXPECT_TRUE(Summary().contains(
        TWindowTexts().Text(WindowText::SummarySeparator).arg(Role(WindowText::SeparatorComma))));

    Pick(separator, Role(WindowText::SeparatorSemicolon));
    EXPECT_EQ(Column(vcAmount), (QStringList{"-3.50", "2,400.00", "-61.20"}));
    // Going back to semicolons gives the five columns again.
    EXPECT_EQ(Roles().size(), 5);

    // Item 0 is "auto", and it must give the original reading back.
    Pick(separator, separator->itemText(0));
    EXPECT_EQ(Column(vcAmount), (QStringList{"-3.50", "2,400.00", "-61.20"}));
    EXPECT_EQ(separator->currentIndex(), 0);
}

TEST_F(CsvPanelsTest, ProfileSavedFromTheWindowReadsTheFileAgainTheSameWay)
{
    const QString file = WriteScratch(QStringLiteral("umsaetze.csv"), kGerman);
    std::vector<TRow> saved;
    QString folder;
    {
        TMainWindow &w = Window();
        // The folder is kept so the saved file can be checked, and still found after the window is
        // closed.
        folder = w.Form().ProfilesFolder;
        TypeAndLoad(file);
        ASSERT_EQ(RoleBox(1)->currentText(), Role(TCsvRole::Payee));
        ASSERT_EQ(RoleBox(2)->currentText(), Role(TCsvRole::Memo));
        // This bank's payee column holds the card's merchant; the user wants the
        // purpose as payee. Payee is one column's: the old one is ignored.
        Pick(RoleBox(2), Role(TCsvRole::Payee));
        EXPECT_EQ(RoleBox(1)->currentText(), Role(TCsvRole::Ignore));
        // The rows shown after the edit are the reference the saved profile must reproduce once
        // the window is reopened.
        saved = Rows();
        ASSERT_EQ(saved.size(), 3u);
        // The date is taken from the grid itself, so only the amount and the new payee are fixed
        // by this check.
        EXPECT_EQ(saved[1],
                  (TRow{Grid()->index(1, vcDate).data().toString(), "2,400.00", "Gehalt M\u00e4rz"}));

        ProfileNames << QStringLiteral("Hausbank");
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("btSaveProfile")), Qt::LeftButton);
        // For an unsaved layout the proposed name is the file's base name without its extension.
        EXPECT_EQ(Proposed, QStringList{QStringLiteral("umsaetze")});
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("Hausbank.csvmap"))).isFile());
        EXPECT_EQ(Items("cbProfiles"), (QStringList{u'[' + w.Form().AutoProfileText + u']', "Hausbank"}));
        EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbProfiles"))->currentText(), QStringLiteral("Hausbank"));
        // Saving makes the layout the profile's own, so the summary no longer reports an edit.
        EXPECT_FALSE(Summary().contains(TWindowTexts().Text(WindowText::SummaryEdited)));
        EXPECT_EQ(Rows(), saved);

        // Saving again under the same name asks before replacing the profile.
        ProfileNames << QStringLiteral("Hausbank");
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("btSaveProfile")), Qt::LeftButton);
        EXPECT_EQ(Proposed.last(), QStringLiteral("Hausbank"));
        EXPECT_EQ(Messages, QStringList{TWindowTexts().Text(WindowText::ReplaceQuestion).arg("Hausbank")});
        CloseWindow();
    }
    Messages.clear();

    // A new window selects the last profile used before any file is loaded.
    TMainWindow &w = Window();
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbProfiles"))->currentText(), QStringLiteral("Hausbank"));
    TypeAndLoad(file);
    EXPECT_EQ(Rows(), saved);
    ASSERT_NE(w.Form().LastCsvLayout(), nullptr);
    // The layout of this read comes from the profile, not from recognition.
    EXPECT_TRUE(w.Form().LastCsvLayout()->FromProfile);
    EXPECT_EQ(RoleBox(1)->currentText(), Role(TCsvRole::Ignore));
    EXPECT_EQ(RoleBox(2)->currentText(), Role(TCsvRole::Payee));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();

    // "[auto]" recognises the columns again.
    Pick(Find<QComboBox>(QStringLiteral("cbProfiles")), u'[' + w.Form().AutoProfileText + u']');
    EXPECT_EQ(Column(vcName), (QStringList{"Kaffeehaus GmbH", "Arbeitgeber AG", "Stadtwerke"}));
}

TEST_F(CsvPanelsTest, DamagedProfileChosenStillReadsTheFileAndTheReportSaysWhy)
{
    // A window is opened only to learn the profiles folder, then closed, so the next window reads
    // the damaged file at start.
    QString folder = Window().Form().ProfilesFolder;
    CloseWindow();
    QFile broken(QDir(folder).filePath(QStringLiteral("Broken.csvmap")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("[file]\nseparator = ;\ndate_order = sometimes\n");
    broken.close();

    TMainWindow &w = Window();
    EXPECT_EQ(Items("cbProfiles"), (QStringList{u'[' + w.Form().AutoProfileText + u']', "Broken"}));
    const QString file = WriteScratch(QStringLiteral("umsaetze.csv"), kGerman);
    TypeAndLoad(file);
    Pick(Find<QComboBox>(QStringLiteral("cbProfiles")), QStringLiteral("Broken"));

    // The file is still read with the usable parts, and the amounts come out as with recognition.
    EXPECT_EQ(Column(vcAmount), (QStringList{"-3.50", "2,400.00", "-61.20"}));
    const QStringList report = w.Form().LoadReportLines();
    ASSERT_EQ(report.size(), 1) << report.join(u'\n').toStdString();
    EXPECT_TRUE(report[0].contains(QStringLiteral("Broken.csvmap"))) << report[0].toStdString();
    EXPECT_TRUE(report[0].contains(QStringLiteral("line 3"))) << report[0].toStdString();
    EXPECT_EQ(Find<QLabel>(QStringLiteral("laStatus"))->text(), w.Form().LoadReportSummary());
    EXPECT_TRUE(Find<QWidget>(QStringLiteral("btReport"))->isVisible());
    // The same report line also appears in the summary above the preview.
    EXPECT_TRUE(Summary().contains(report[0]));
}

TEST_F(CsvPanelsTest, HoveringTheCsvControlsShowsTheirHints)
{
    Window();
    TypeAndLoad(WriteScratch(QStringLiteral("export.csv"), kDebitCredit));
    // The CSV Columns page is brought to the front first, so the role boxes and preview there can
    // receive hover events.
    Find<QTabWidget>(QStringLiteral("pcPages"))
        ->setCurrentWidget(Find<QWidget>(QStringLiteral("tsCsvColumns")));
    Settle();
    // The hints of the separator box and the "Parse as is" box come from THintHelper by number;
    // the others come from the window texts.
    EXPECT_EQ(Hover(Find<QWidget>(QStringLiteral("FieldSeparator"))), THintHelper::HintText(10455));
    EXPECT_EQ(Hover(Find<QWidget>(QStringLiteral("ckNoBodyDetection"))), THintHelper::HintText(10458));
    EXPECT_EQ(Hover(Find<QWidget>(QStringLiteral("cbProfiles"))),
              TWindowTexts().Text(WindowText::HintProfiles));
    EXPECT_EQ(Hover(Find<QWidget>(QStringLiteral("btSaveProfile"))),
              TWindowTexts().Text(WindowText::HintSaveProfile));
    EXPECT_EQ(Hover(Find<QWidget>(QStringLiteral("cbCsvEncoding"))),
              TWindowTexts().Text(WindowText::HintCsvEncoding));
    // A role box and the preview's viewport show the same Columns hint.
    EXPECT_EQ(Hover(RoleBox(2)), TWindowTexts().Text(WindowText::HintColumns));
    EXPECT_EQ(Hover(Find<QTableWidget>(QStringLiteral("sgCsvPreview"))->viewport()),
              TWindowTexts().Text(WindowText::HintColumns));
}

TEST_F(CsvPanelsTest, RolesAndSeparatorsSpeakTheLanguagePicked)
{
    TMainWindow &w = Window();
    TypeAndLoad(WriteScratch(QStringLiteral("umsaetze.csv"), kGerman));
    // The language is switched while the file is loaded, so the texts already shown must change
    // without reloading.
    ASSERT_TRUE(GetTranslator().PickLanguage(QStringLiteral("de")));
    Settle();

    // Expected texts are read straight from the built-in German file, not through the translator
    // whose output is under test.
    const auto de = [](int key) { return BuiltInText("de", key); };
    ASSERT_FALSE(de(WindowText::RoleIgnore).isEmpty());
    EXPECT_EQ(RoleBox(0)->currentText(), de(WindowText::RoleIgnore + static_cast<int>(TCsvRole::Date)));
    EXPECT_EQ(RoleBox(3)->currentText(), de(WindowText::RoleIgnore + static_cast<int>(TCsvRole::Amount)));
    EXPECT_EQ(RoleBox(3)->itemText(0), de(WindowText::RoleIgnore));
    auto *pages = Find<QTabWidget>(QStringLiteral("pcPages"));
    EXPECT_EQ(pages->tabText(pages->indexOf(Find<QWidget>(QStringLiteral("tsCsvColumns")))),
              de(WindowText::CsvColumnsPage));
    EXPECT_EQ(Find<QCheckBox>(QStringLiteral("ckNoBodyDetection"))->text(), de(WindowText::ParseAsIs));
    // The profile list shows the text of key 10421, the same text AutoProfileText then holds.
    EXPECT_EQ(Items("cbProfiles"), QStringList{u'[' + de(10421) + u']'});
    EXPECT_EQ(w.Form().AutoProfileText, de(10421));
    EXPECT_TRUE(Summary().contains(de(WindowText::SummarySeparator).arg(de(WindowText::SeparatorSemicolon))));
    EXPECT_EQ(Find<QLabel>(QStringLiteral("laCsvEncoding"))->text(), de(WindowText::Encoding));
    const QStringList encodings = Items("cbCsvEncoding");
    // The auto encoding item names the encoding detected for this file, UTF-8.
    EXPECT_EQ(encodings.value(0), de(WindowText::SeparatorAuto).arg("UTF-8"));
    EXPECT_TRUE(encodings.contains(QStringLiteral("Windows-1251 (%1)").arg(de(WindowText::EncodingCyrillic))))
        << encodings.join(u'|').toStdString();
}

TEST_F(CsvPanelsTest, EncodingChosenReadsTheLettersRightAndTheProfileSavedKeepsIt)
{
    const QString file = WriteScratch(QStringLiteral("wyciag.csv"), kCentralEuropean);
    const QStringList payees{QStringLiteral(u"Zażółć gęślą jaźń"), QStringLiteral(u"Příliš žluťoučký kůň")};
    // The text of the code page's item in the encoding box, as the tests below pick it.
    const QString central =
        QStringLiteral("Windows-1250 (%1)").arg(Role(WindowText::EncodingCentralEuropean));
    QString folder;
    {
        TMainWindow &w = Window();
        folder = w.Form().ProfilesFolder;
        TypeAndLoad(file);
        ASSERT_EQ(Grid()->rowCount(), 2);
        auto *encoding = Find<QComboBox>(QStringLiteral("cbCsvEncoding"));
        // With no profile and no pick, the encoding box stands on "auto".
        EXPECT_EQ(encoding->currentIndex(), 0);
        // The letters show the code page: "auto" reads them right and names it.
        EXPECT_EQ(encoding->currentText(), Role(WindowText::SeparatorAuto).arg("Windows-1250"));
        EXPECT_EQ(Column(vcName), payees);

        // An encoding picked by hand counts as an edit, stored under its lower-case name.
        Pick(encoding, central);
        EXPECT_EQ(Column(vcName), payees);
        EXPECT_EQ(Column(vcAmount), (QStringList{"-3.50", "120.00"}));
        ASSERT_TRUE(w.Form().CsvEdited);
        EXPECT_EQ(w.Form().CsvEdited->Encoding, QStringLiteral("windows-1250"));
        EXPECT_EQ(Find<QTableWidget>(QStringLiteral("sgCsvPreview"))->item(2, 1)->text(), payees[1]);
        // The source view shows the file decoded with the chosen encoding.
        EXPECT_TRUE(w.Form().meFileSource.join(u'\n').contains(payees[0]));

        // A separator chosen after the encoding keeps it, "auto" too.
        auto *separator = Find<QComboBox>(QStringLiteral("FieldSeparator"));
        Pick(separator, Role(WindowText::SeparatorSemicolon));
        EXPECT_EQ(Column(vcName), payees);
        EXPECT_EQ(encoding->currentText(), central);
        Pick(separator, separator->itemText(0));
        EXPECT_EQ(Column(vcName), payees);
        EXPECT_EQ(encoding->currentText(), central);

        ProfileNames << QStringLiteral("Bank");
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("btSaveProfile")), Qt::LeftButton);
        // The profile must store the encoding as a line "encoding = windows-1250".
        QFile saved(QDir(folder).filePath(QStringLiteral("Bank.csvmap")));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(saved.readAll()).split(u'\n');
        EXPECT_TRUE(lines.contains(QStringLiteral("encoding = windows-1250")))
            << lines.join(u'\n').toStdString();
        EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbProfiles"))->currentText(), QStringLiteral("Bank"));
        // Saving clears the edit state, and the encoding picked stays shown.
        EXPECT_FALSE(w.Form().CsvEdited);
        EXPECT_EQ(encoding->currentText(), central);
        EXPECT_EQ(Column(vcName), payees);
        CloseWindow();
    }

    TMainWindow &w = Window();
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbProfiles"))->currentText(), QStringLiteral("Bank"));
    TypeAndLoad(file);
    EXPECT_EQ(Column(vcName), payees);
    auto *encoding = Find<QComboBox>(QStringLiteral("cbCsvEncoding"));
    // On reopening, the encoding comes from the profile, not from detection.
    EXPECT_EQ(encoding->currentText(), central);
    // Nothing was detected: "auto" names nothing.
    EXPECT_EQ(encoding->itemText(0), w.Form().AutoProfileText);

    // "auto" over the profile reads the file as detected again.
    Pick(encoding, encoding->itemText(0));
    EXPECT_EQ(Column(vcName), payees);
    // Choosing "auto" over a profile brings back the detected encoding without changing the
    // profile selected.
    EXPECT_EQ(encoding->currentText(), Role(WindowText::SeparatorAuto).arg("Windows-1250"));
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbProfiles"))->currentText(), QStringLiteral("Bank"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

TEST_F(CsvPanelsTest, EveryEncodingOfferedReadsTextWrittenInIt)
{
    // The encoding box item to pick, the payee as bytes in that encoding, and the text the grid
    // must show.
    struct TCase
    {
        const char *Item;
        QByteArray Payee;
        QString Text;
    };
    const TCase cases[] = {
        {"UTF-8", "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87", QStringLiteral(u"Zażółć")},
        // The whole file is UTF-16, little-endian and without a mark, as below.
        {"UTF-16", QByteArray(), QStringLiteral(u"Zażółć")},
        {"Windows-1250 (Central European)", "P\xf8\xedli\x9a", QStringLiteral(u"Příliš")},
        {"Windows-1251 (Cyrillic)", "\xcf\xf0\xe8\xe2\xe5\xf2", QStringLiteral(u"Привет")},
        {"Windows-1252 (Western)", "Caf\xe9 Cr\xe8me", QStringLiteral(u"Café Crème")},
        {"ISO-8859-2", "\xa6l\xb1sk", QStringLiteral(u"Śląsk")},
        {"KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4", QStringLiteral(u"Привет")},
        {"IBM 852", "P\xfd\xa1li\xe7", QStringLiteral(u"Příliš")},
    };
    Window();
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Item);
        // Each file has a header and two rows, with the case's payee bytes in the first row.
        QByteArray bytes =
            "Data;Kontrahent;Kwota\n03.03.2025;" + c.Payee + ";-3,50\n04.03.2025;Stadtwerke;-61,20\n";
        // An empty payee marks the UTF-16 case: the whole text is written as UTF-16 code units,
        // low byte first, with no byte-order mark.
        if (c.Payee.isEmpty()) {
            const QString text =
                QStringLiteral("Data;Kontrahent;Kwota\n03.03.2025;%1;-3,50\n04.03.2025;Stadtwerke;-61,20\n")
                    .arg(c.Text);
            bytes.clear();
            for (QChar ch : text)
                bytes.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
        }
        // Each case gets its own file name, so every load reads a new file.
        TypeAndLoad(WriteScratch(QStringLiteral("statement%1.csv").arg(++n), bytes));
        auto *encoding = Find<QComboBox>(QStringLiteral("cbCsvEncoding"));
        // "auto" plus one item per case, so every encoding offered is covered by a case.
        EXPECT_EQ(encoding->count(), 1 + static_cast<int>(std::size(cases)));
        Pick(encoding, QLatin1String(c.Item));
        // The second row, "Stadtwerke", and the amounts confirm that the rest of the file still
        // reads correctly.
        EXPECT_EQ(Column(vcName), (QStringList{c.Text, "Stadtwerke"}));
        EXPECT_EQ(Column(vcAmount), (QStringList{"-3.50", "-61.20"}));
    }
}

} // namespace
