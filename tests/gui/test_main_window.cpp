// The main window driven through its widgets, under the offscreen platform: the
// wiring between the widgets and the workbench, not the workbench's own rules.

#include "gui/OffscreenApp.h"
#include "app/WorkbenchFixture.h"
#include "app/gui/MainWindow.h"
#include "app/gui/TransactionModel.h"
#include "i18n/LanguageFile.h"
#include "i18n/Translator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

namespace {

// Clicks a check box on its box: one as wide as its panel takes no click on
// the empty part right of its text.
void ClickBox(QCheckBox *box)
{
    // Half the box height from the top-left corner lands on the indicator at the box's left end; a
    // box 20 pixels high is clicked at (10, 10).
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

QApplication &App()
{
    // Every test in the file shares the one offscreen application.
    return OffscreenApp();
}

// A statement whose equal amounts show whether sorting keeps their order.
const QByteArray kStatement = "!Type:Bank\r\n"
                              "D01/03/2025\r\nT-10.00\r\nPCOFFEE HOUSE 12\r\n^\r\n"
                              "D01/04/2025\r\nT250.00\r\nPEMPLOYER\r\n^\r\n"
                              "D01/05/2025\r\nT-10.00\r\nPBOOK STORE\r\n^\r\n"
                              "D01/06/2025\r\nT-42.50\r\nPCOFFEE HOUSE 7\r\n^\r\n"
                              "D01/07/2025\r\nT-10.00\r\nPGROCER\r\n^\r\n";

// Builds one TMainWindow per test with its message box and file dialogs replaced by hooks:
// Messages, OpenShown and SaveShown record what would have been shown, while OpenAnswers and
// SaveAnswer script the user's answers.
class MainWindowTest : public WorkbenchTest
{
protected:
    static void SetUpTestSuite() { App(); }

    void TearDown() override
    {
        // The window goes before the base fixture's teardown.
        FWindow.reset();
        WorkbenchTest::TearDown();
    }

    // A window started as the program starts it with these arguments; the first
    // idle moment (notice, Browse) runs only when asked for.
    TMainWindow &Window(const QStringList &arguments = QStringList(), bool firstIdle = false,
                        bool loadInputs = false)
    {
        TCommandLine cl;
        cl.Arguments = arguments;
        cl.LoadInputs = loadInputs;
        // The command line is static and is set before the window is made and started, so Start
        // sees these arguments.
        TfmMain::SetCommandLine(cl);
        FWindow = std::make_unique<TMainWindow>();
        FWindow->RunFirstIdle = firstIdle;
        FWindow->MessageShown = [this](const QString &text) { Messages << text; };
        // Each open dialog is recorded, and the queued answers are handed out first to last; once
        // the queue is empty every further dialog gets an empty list.
        FWindow->OpenDialogAnswer = [this](const TFileDialogState &dialog) {
            OpenShown.push_back(dialog);
            return OpenAnswers.empty() ? QStringList() : OpenAnswers.takeFirst();
        };
        // Every save dialog gets the same answer, an empty string unless the test set SaveAnswer.
        FWindow->SaveDialogAnswer = [this](const TFileDialogState &dialog) {
            SaveShown.push_back(dialog);
            return SaveAnswer;
        };
        FWindow->Start();
        // Under the offscreen platform the window is made active by hand, so keyboard focus and
        // shortcuts reach it.
        QApplication::setActiveWindow(FWindow.get());
        Settle();
        return *FWindow;
    }

    // Closes the window as the user does, so that it stores its settings.
    void CloseWindow()
    {
        // close() delivers a close event, unlike destruction alone, so the window stores its
        // settings; the in-memory storages and account registry are then dropped, so a window made
        // afterwards has to build them anew.
        FWindow->close();
        FWindow.reset();
        TStorage::ResetStorages();
        TAccountRegistry::DestroyAll();
    }

    static void Settle()
    {
        // Three rounds of event processing let work queued by the previous step, and the events it
        // posts in turn, run before the test checks anything.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Types text into a cell of the payee rule editor as a user does: F2 opens
    // the cell's editor, which then has the focus.
    void TypeIntoRule(int row, int column, const QString &text)
    {
        auto *editor = Find<QTableWidget>("PayeeMapping");
        editor->setFocus();
        // F2 opens the editor of the current cell, which then takes the focus, so the text is
        // typed into whatever widget has the focus.
        editor->setCurrentCell(row, column);
        QTest::keyClick(editor, Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    template <typename W> W *Find(const char *name) const
    {
        // EXPECT rather than ASSERT, since ASSERT cannot return a value; a missing widget is
        // reported by name, and the caller gets null.
        W *w = FWindow->findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QTableView *Grid() const { return Find<QTableView>("lvImport"); }

    QString CellText(int row, int column) const
    {
        // Reads the display text of the grid's model, the text a user sees in the cell.
        return Grid()->model()->index(row, column).data().toString();
    }

    QStringList ColumnTexts(int column) const
    {
        QStringList texts;
        for (int r = 0; r < Grid()->model()->rowCount(); ++r)
            texts << CellText(r, column);
        return texts;
    }

    int Checked() const
    {
        int n = 0;
        for (int r = 0; r < Grid()->model()->rowCount(); ++r)
            n += Grid()->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return n;
    }

    // Loads a file by typing its name into the file-name box and pressing Enter.
    void TypeAndLoad(const QString &path)
    {
        auto *box = Find<QLineEdit>("edFileName");
        box->setFocus();
        // The box is cleared first so the new path is not appended to the name left by an earlier
        // load.
        box->clear();
        QTest::keyClicks(box, path);
        QTest::keyClick(box, Qt::Key_Return);
        Settle();
    }

    void ClickColumn(int column)
    {
        QHeaderView *header = Grid()->horizontalHeader();
        // The column is scrolled into view first, because a section right of the visible area has
        // a viewport position outside the header; the click then lands mid-section, half the
        // header high.
        Grid()->scrollTo(Grid()->model()->index(0, column));
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<TMainWindow> FWindow;
    QStringList Messages;
    // Each entry is the file list returned by one open dialog, consumed in order.
    QList<QStringList> OpenAnswers;
    std::vector<TFileDialogState> OpenShown;
    std::vector<TFileDialogState> SaveShown;
    QString SaveAnswer;
};

TEST_F(MainWindowTest, TypingANameAndEnterLoadsTheFile)
{
    Window();
    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatement));

    ASSERT_EQ(Grid()->model()->rowCount(), 5);
    // Every loaded row starts checked.
    EXPECT_EQ(Checked(), 5);
    EXPECT_EQ(CellText(1, vcName), QStringLiteral("EMPLOYER"));
    // Only the right-alignment bit of the amount cell's alignment flags is compared.
    EXPECT_EQ(Grid()->model()->index(0, vcAmount).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight,
              Qt::AlignRight);
    EXPECT_TRUE(Find<QLabel>("laStatus")->text().contains(u'5')) << Find<QLabel>("laStatus")->text().toStdString();
    // Typing a name and pressing Enter loads the file without any open dialog.
    EXPECT_TRUE(OpenShown.empty());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

TEST_F(MainWindowTest, SortingByAmountTwiceIsStableBothWays)
{
    Window();
    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatement));

    ClickColumn(vcAmount);
    // The amounts by row are -10, 250, -10, -42.50 and -10, so ascending gives row 4 (-42.50),
    // then rows 1, 3 and 5 (-10) in their loaded order, then row 2 (250).
    EXPECT_EQ(ColumnTexts(vcRow), (QStringList{"4", "1", "3", "5", "2"}));
    EXPECT_EQ(Grid()->horizontalHeader()->sortIndicatorSection(), static_cast<int>(vcAmount));
    EXPECT_EQ(Grid()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    ClickColumn(vcAmount);
    // The three equal amounts keep the order they had before this click.
    EXPECT_EQ(ColumnTexts(vcRow), (QStringList{"2", "1", "3", "5", "4"}));
    EXPECT_EQ(Grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    ClickColumn(vcRow);
    // Sorting by the row column brings back the order the rows were read in.
    EXPECT_EQ(ColumnTexts(vcRow), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(MainWindowTest, DoubleClickFlipsTheSignOfThatRowOnly)
{
    TMainWindow &w = Window();
    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatement));
    QTableView *grid = Grid();

    // Row 3 holds the -42.50 amount; the double click targets the centre of that cell.
    const QPoint at = grid->visualRect(grid->model()->index(3, vcAmount)).center();
    // The press and the double click of a double click, as the window system
    // delivers them to the grid.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    // The double click itself is built by hand and sent straight to the viewport, right after the
    // press and release.
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &twice);

    // Only row 3 changes sign, -42.50 becoming 42.50, and no row's mark is touched.
    EXPECT_EQ(w.Form().lvImport.Items[3].Data->Amount(), 42.5);
    EXPECT_EQ(CellText(3, vcAmount), QStringLiteral("42.50"));
    EXPECT_EQ(CellText(0, vcAmount), QStringLiteral("-10.00"));
    EXPECT_EQ(Checked(), 5);
}

TEST_F(MainWindowTest, ChangeSignAndSpaceAndSelectAllReachTheGrid)
{
    TMainWindow &w = Window();
    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatement));

    // The button flips every row: -10.00 becomes 10.00 and 250.00 becomes -250.00.
    QTest::mouseClick(Find<QPushButton>("btChangeAmountSign"), Qt::LeftButton);
    EXPECT_EQ(CellText(0, vcAmount), QStringLiteral("10.00"));
    EXPECT_EQ(CellText(1, vcAmount), QStringLiteral("-250.00"));

    // Space toggles the marks of the selected rows.
    QTableView *grid = Grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, vcName));
    // Rows 1 and 2 are selected as whole rows; Space unchecks both, so 5 checked rows drop to 3.
    grid->selectionModel()->select(QItemSelection(grid->model()->index(1, 0), grid->model()->index(2, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(Checked(), 3);
    EXPECT_FALSE(w.Form().lvImport.Items[2].Checked);

    // The first click leaves no row checked and the second checks all five.
    ClickBox(Find<QCheckBox>("ckSelectAll"));
    EXPECT_EQ(Checked(), 0);
    ClickBox(Find<QCheckBox>("ckSelectAll"));
    EXPECT_EQ(Checked(), 5);
}

TEST_F(MainWindowTest, ConvertWithNothingCheckedWritesNothingAndSaysSo)
{
    TMainWindow &w = Window();
    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatement));
    // A save answer is ready, yet no save dialog may appear: with nothing checked, no dialog is
    // shown, no file is written and only the message is given.
    SaveAnswer = Scratch(QStringLiteral("out.ofx"));

    ClickBox(Find<QCheckBox>("ckSelectAll"));
    QTest::mouseClick(Find<QPushButton>("btSave"), Qt::LeftButton);

    EXPECT_TRUE(SaveShown.empty());
    EXPECT_FALSE(QFileInfo::exists(SaveAnswer));
    EXPECT_EQ(Messages, QStringList{w.Form().NothingCheckedText});
}

TEST_F(MainWindowTest, PayeeRuleTypedInTheEditorAppliesWhenLeftAndIsWritten)
{
    TMainWindow &w = Window();
    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatement));

    // The payee mapping page is brought to the front before its editor is used.
    Find<QTabWidget>("pcPages")->setCurrentWidget(Find<QWidget>("tsPayeeMapping"));
    auto *editor = Find<QTableWidget>("PayeeMapping");
    // A fresh editor holds a single empty row for the first rule.
    ASSERT_EQ(editor->rowCount(), 1);
    // The pattern matches "COFFEE HOUSE 12" in row 0 and "COFFEE HOUSE 7" in row 3.
    TypeIntoRule(0, 0, QStringLiteral("COFFEE HOUSE*"));
    TypeIntoRule(0, 1, QStringLiteral("Cafe"));
    // Not applied while the editor has the focus.
    EXPECT_EQ(CellText(0, vcName), QStringLiteral("COFFEE HOUSE 12"));

    // Moving the focus out of the editor is what applies the rule; the rows are read after the
    // events have been processed.
    Find<QLineEdit>("edFileName")->setFocus();
    Settle();
    // The rule is kept as "pattern=name".
    EXPECT_EQ(w.Form().PayeeMapping, QStringList{QStringLiteral("COFFEE HOUSE*=Cafe")});
    EXPECT_EQ(CellText(0, vcName), QStringLiteral("Cafe"));
    EXPECT_EQ(CellText(3, vcName), QStringLiteral("Cafe"));
    EXPECT_EQ(CellText(1, vcName), QStringLiteral("EMPLOYER"));
    // A new empty row waits for the next rule.
    EXPECT_EQ(editor->rowCount(), 2);

    // The answer has no extension, yet the file is read back as out.ofx, and both renamed coffee
    // rows must appear in it.
    SaveAnswer = Scratch(QStringLiteral("out"));
    QTest::mouseClick(Find<QPushButton>("btSave"), Qt::LeftButton);
    const QByteArray written = ReadAll(Scratch(QStringLiteral("out.ofx")));
    EXPECT_EQ(written.count("<NAME>Cafe"), 2) << written.constData();
    EXPECT_TRUE(Find<QLabel>("laStatus")->text().contains(QStringLiteral("out.ofx")));
}

TEST_F(MainWindowTest, RuleBeingTypedCountsWhenConvertIsPressedByKey)
{
    TMainWindow &w = Window();
    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatement));
    Find<QTabWidget>("pcPages")->setCurrentWidget(Find<QWidget>("tsPayeeMapping"));
    auto *editor = Find<QTableWidget>("PayeeMapping");
    // The name is typed before the pattern, so the pattern's cell editor is still open when the
    // save is pressed.
    TypeIntoRule(0, 1, QStringLiteral("Shop"));
    TypeIntoRule(0, 0, QStringLiteral("*BOOK*"));
    ASSERT_NE(QApplication::focusWidget(), editor) << "a cell editor is open";

    SaveAnswer = Scratch(QStringLiteral("out.ofx"));
    // Ctrl+S goes to the open cell editor; the half-edited rule must be taken up before the file
    // is written.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(w.Form().PayeeMapping, QStringList{QStringLiteral("*BOOK*=Shop")});
    EXPECT_TRUE(ReadAll(SaveAnswer).contains("<NAME>Shop"));
}

TEST_F(MainWindowTest, DeletingARuleRestoresThePayeesAsRead)
{
    TStorage::InitStorages(AppIdentity::InternalName());
    // The rule is stored before the window is made, so the window starts with it and applies it to
    // row 4 (GROCER) on load.
    TStorage::AppStorage().WriteStringList(QStringLiteral("payeemapping"), {QStringLiteral("*GROCER*=Food")});
    TMainWindow &w = Window();
    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatement));
    EXPECT_EQ(CellText(4, vcName), QStringLiteral("Food"));

    auto *editor = Find<QTableWidget>("PayeeMapping");
    // The stored rule plus the empty row waiting for the next rule.
    ASSERT_EQ(editor->rowCount(), 2);
    editor->setFocus();
    editor->selectRow(0);
    // Deleting the selected rule row removes the rule, puts GROCER back as read and leaves only
    // the empty row.
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_TRUE(w.Form().PayeeMapping.isEmpty());
    EXPECT_EQ(CellText(4, vcName), QStringLiteral("GROCER"));
    EXPECT_EQ(editor->rowCount(), 1);
}

TEST_F(MainWindowTest, SettingsGeometryAndRulesSurviveClosingAndReopening)
{
    {
        // The first window changes each setting, then closes like a user; the second window must
        // read everything back.
        TMainWindow &w = Window();
        Find<QLineEdit>("edOFXAccountNumber")->setText(QStringLiteral("55-1234"));
        Find<QComboBox>("cbTarget")->setCurrentIndex(2);
        auto *currency = Find<QComboBox>("edOFXCurrency");
        currency->setCurrentIndex(currency->findData(QStringLiteral("CHF")));
        Find<QCheckBox>("ckOpenAfterSave")->click();
        auto *editor = Find<QTableWidget>("PayeeMapping");
        // The rule cells are set directly, without the typing used in the other tests.
        editor->setItem(0, 0, new QTableWidgetItem(QStringLiteral("AMZN*")));
        editor->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Amazon")));
        // Inside the offscreen screen: a larger place would be fitted into it.
        w.resize(700, 500);
        w.move(30, 20);
        Settle();
        CloseWindow();
    }
    TMainWindow &w = Window();
    EXPECT_EQ(Find<QLineEdit>("edOFXAccountNumber")->text(), QStringLiteral("55-1234"));
    EXPECT_EQ(Find<QComboBox>("cbTarget")->currentIndex(), 2);
    EXPECT_EQ(Find<QComboBox>("edOFXCurrency")->currentData().toString(), QStringLiteral("CHF"));
    EXPECT_TRUE(Find<QCheckBox>("ckOpenAfterSave")->isChecked());
    auto *editor = Find<QTableWidget>("PayeeMapping");
    ASSERT_GE(editor->rowCount(), 1);
    EXPECT_EQ(editor->item(0, 0)->text(), QStringLiteral("AMZN*"));
    EXPECT_EQ(editor->item(0, 1)->text(), QStringLiteral("Amazon"));
    EXPECT_EQ(w.size(), QSize(700, 500));
    EXPECT_EQ(w.pos(), QPoint(30, 20));
}

TEST_F(MainWindowTest, HoveringAControlShowsItsHintInThePane)
{
    Window();
    // Sends the tooltip help event that hovering produces, at (2, 2) inside the widget, and
    // returns what the hint pane then shows.
    auto hover = [this](const char *name) {
        auto *widget = Find<QWidget>(name);
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(widget, &event);
        return Find<QLabel>("laHelpHint")->text();
    };
    // Before anything is hovered, the pane shows the general hint.
    EXPECT_EQ(Find<QLabel>("laHelpHint")->text(), THintHelper::HintText(THintHelper::GeneralHintKey));
    EXPECT_EQ(hover("edOFXAccountNumber"), THintHelper::HintText(10441));
    EXPECT_EQ(hover("cbOFXAccountType"), THintHelper::HintText(10440));
    // A control without a hint of its own, such as the year box, shows the general hint.
    EXPECT_EQ(hover("edYear"), THintHelper::HintText(THintHelper::GeneralHintKey));
    EXPECT_EQ(hover("ckDeterministicReferenceCaption"), THintHelper::HintText(10451));
    EXPECT_EQ(hover("laTarget1"), THintHelper::HintText(10460));
    // A part of a control (the line edit of a spin box) has its control's hint.
    auto *balanceText = Find<QWidget>("edOFXBalance")->findChild<QLineEdit *>();
    ASSERT_NE(balanceText, nullptr);
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), balanceText->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(balanceText, &event);
    EXPECT_EQ(Find<QLabel>("laHelpHint")->text(), THintHelper::HintText(10443));
}

TEST_F(MainWindowTest, CurrencyBoxShowsCodesWithDescriptionsAndDropsDownWide)
{
    Window();
    auto *box = Find<QComboBox>("edOFXCurrency");
    // 173 entries, each shown as "code - description", with the code kept as item data.
    ASSERT_EQ(box->count(), 173);
    EXPECT_EQ(box->itemText(0), QStringLiteral("USD - United States Dollar"));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("USD"));
    // The most used codes come again at their alphabetical place.
    EXPECT_EQ(box->itemText(box->count() - 1), QStringLiteral("ZWD - Zimbabwe Dollar"));
    // EUR is found at index 2, among the entries at the head of the list.
    EXPECT_EQ(box->findText(QStringLiteral("EUR - Euro Member Countries")), 2);
    box->showPopup();
    // The open list must be at least three times as wide as the closed box.
    EXPECT_GE(box->view()->width(), box->width() * 3);
    box->hidePopup();
}

TEST_F(MainWindowTest, YearBoxIgnoresTheWheelAndAChangedYearDatesOnlyRowsWithoutAYear)
{
    TMainWindow &w = Window();
    // A sixth record dated "12/24" has no year; it becomes row 5.
    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatement + "D12/24\r\nT-5.00\r\nPNO YEAR\r\n^\r\n"));
    auto *year = Find<QSpinBox>("edYear");
    const int before = year->value();
    // One wheel notch up, an angle delta of 120, is sent to the year box; its value must not
    // change.
    QWheelEvent wheel(QPointF(5, 5), year->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(year, &wheel);
    EXPECT_EQ(year->value(), before);

    // With every row unchecked, the check at the end can tell whether the year change touched the
    // marks.
    ClickBox(Find<QCheckBox>("ckSelectAll"));
    const int checked = Checked();
    ASSERT_EQ(checked, 0);
    year->setValue(2019);
    EXPECT_EQ(DateTimeUtil::YearOf(w.Form().lvImport.Items[0].Data->Date()), 2025);
    // Only the row read without a year takes the new year; row 0 keeps 2025.
    EXPECT_EQ(DateTimeUtil::YearOf(w.Form().lvImport.Items[5].Data->Date()), 2019);
    EXPECT_TRUE(CellText(5, vcDate).contains(QStringLiteral("2019"))) << CellText(5, vcDate).toStdString();
    EXPECT_TRUE(CellText(0, vcDate).contains(QStringLiteral("2025"))) << CellText(0, vcDate).toStdString();
    // The review survives the year change.
    EXPECT_EQ(Checked(), checked);
}

TEST_F(MainWindowTest, FilesDroppedOnTheWindowAreLoaded)
{
    TMainWindow &w = Window();
    // A drag enters the window, then drops, as the desktop delivers it.
    auto drop = [&w](const QStringList &files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(file);
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        Settle();
        return enter.isAccepted() && drop.isAccepted();
    };
    const QString second = Data("app_ccard.qif");
    // The statement's 5 rows plus the second file give 7 rows, and the name box shows the file
    // dropped last.
    EXPECT_TRUE(drop({WriteScratch(QStringLiteral("a.qif"), kStatement), second}));
    EXPECT_EQ(Grid()->model()->rowCount(), 7);
    EXPECT_EQ(Find<QLineEdit>("edFileName")->text(), second);
    EXPECT_TRUE(Messages.isEmpty());

    // A file no reader takes is named, not silently dropped.
    EXPECT_TRUE(drop({WriteScratch(QStringLiteral("notes.doc"), "a,b\n")}));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("notes.doc")));
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
}

TEST_F(MainWindowTest, FirstStartShowsTheNoticeThenBrowse)
{
    bool noticeShown = false;
    // The notice is modal and would block Window(), so this timer checks every 20 ms for it and
    // clicks its OK button.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (modal->objectName() == u"TConverterFirstNotice") {
                noticeShown = true;
                EXPECT_TRUE(modal->findChild<QLabel *>(QStringLiteral("laNotice"))
                                ->text()
                                .startsWith(QStringLiteral("IMPORTANT! Please read below.")));
                QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("btOk")), Qt::LeftButton);
            }
        }
    });
    closer.start(20);
    // With firstIdle set, the first start shows the notice and then Browse, which is the one open
    // dialog expected.
    Window(QStringList(), true);
    Settle();
    EXPECT_TRUE(noticeShown);
    ASSERT_EQ(OpenShown.size(), 1u);
    CloseWindow();

    // A later start: no notice, Browse again.
    noticeShown = false;
    OpenShown.clear();
    // The second window starts from what the first one stored when it was closed.
    Window(QStringList(), true);
    Settle();
    EXPECT_FALSE(noticeShown);
    EXPECT_EQ(OpenShown.size(), 1u);
}

TEST_F(MainWindowTest, StartWithAFileShowsItsNameAndOpensNoDialog)
{
    TStorage::InitStorages(AppIdentity::InternalName());
    // An "installed" value is written to storage before the window is made.
    TStorage::AppStorage().WriteString(QStringLiteral("installed"), QStringLiteral("46000"));
    const QString file = WriteScratch(QStringLiteral("statement.qif"), kStatement);
    Window({file}, true);
    Settle();
    EXPECT_EQ(Find<QLineEdit>("edFileName")->text(), file);
    // The file is named in the box but not loaded: no rows are shown and no dialog is opened.
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    EXPECT_TRUE(OpenShown.empty());
}

TEST_F(MainWindowTest, LoadOptionLoadsEveryInputAndTakesNoOutput)
{
    TStorage::InitStorages(AppIdentity::InternalName());
    TStorage::AppStorage().WriteString(QStringLiteral("installed"), QStringLiteral("46000"));
    const QString qif = WriteScratch(QStringLiteral("statement.qif"), kStatement);
    const QByteArray ofx = ReadAll(Data("app_bank.ofx"));
    const QString last = WriteScratch(QStringLiteral("bank.ofx"), ofx);
    // With loadInputs set, every argument is read as an input, so more than the QIF's 5 rows
    // appear.
    Window({qif, last}, true, true);
    Settle();
    EXPECT_GT(Grid()->model()->rowCount(), 5);
    EXPECT_TRUE(OpenShown.empty());
    // The OFX file named last was read, not overwritten.
    EXPECT_EQ(ReadAll(last), ofx);
}

TEST_F(MainWindowTest, GuessedDatesAndAmountsAreMarkedAndFoundFromTheReport)
{
    TMainWindow &w = Window();
    // Three records: a valid one, one whose date is "sometime" and one whose amount is "ten".
    TypeAndLoad(WriteScratch(QStringLiteral("guessed.qif"), "!Type:Bank\r\n"
                                                             "D01/03/2025\r\nT-10.00\r\nPSHOP\r\n^\r\n"
                                                             "Dsometime\r\nT-5.00\r\nPKIOSK\r\n^\r\n"
                                                             "D01/05/2025\r\nTten\r\nPBANK\r\n^\r\n"));
    ASSERT_EQ(Grid()->model()->rowCount(), 3);
    auto marked = [this](int row, int column) {
        // A cell counts as marked when its model gives it a decoration.
        return !Grid()->model()->index(row, column).data(Qt::DecorationRole).isNull();
    };
    EXPECT_FALSE(marked(0, vcDate));
    EXPECT_FALSE(marked(0, vcAmount));
    EXPECT_TRUE(marked(1, vcDate));
    EXPECT_FALSE(marked(1, vcAmount));
    EXPECT_TRUE(marked(2, vcAmount));
    EXPECT_FALSE(marked(2, vcDate));
    EXPECT_TRUE(Find<QWidget>("btReport")->isVisibleTo(&w));

    // The report's button selects exactly those rows, also after sorting.
    ClickColumn(vcName);
    bool selected = false;
    // The report is modal, so the click on its button is queued to run inside the report's own
    // event loop.
    QTimer::singleShot(0, [&] {
        QWidget *report = QApplication::activeModalWidget();
        ASSERT_NE(report, nullptr);
        QTest::mouseClick(report->findChild<QPushButton *>(QStringLiteral("btSelectGuessed")), Qt::LeftButton);
        selected = true;
    });
    QTest::mouseClick(Find<QWidget>("btReport"), Qt::LeftButton);
    EXPECT_TRUE(selected);
    QStringList names;
    // Only the two guessed rows, KIOSK by its date and BANK by its amount, end up selected.
    for (const QModelIndex &row : Grid()->selectionModel()->selectedRows(vcName))
        names << row.data().toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"BANK", "KIOSK"}));
}

TEST_F(MainWindowTest, RowsNotBookedYetAreLoadedUncheckedAndGreyed)
{
    Window();
    // The middle CSV row is dated "Pending".
    TypeAndLoad(WriteScratch(QStringLiteral("card.csv"), "Date,Description,Amount\n2025-03-01,Shop,-10.00\n"
                                                         "Pending,Hotel,-29.70\n2025-03-02,Fuel,-5.00\n"));
    ASSERT_EQ(Grid()->model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The pending row is the one named Hotel.
        const bool pending = Grid()->model()->index(row, vcName).data().toString() == u"Hotel";
        EXPECT_EQ(Grid()->model()->index(row, 0).data(Qt::CheckStateRole).toInt(),
                  pending ? Qt::Unchecked : Qt::Checked);
        // Only the pending row has a foreground colour on its name and amount; the booked rows
        // have none.
        EXPECT_EQ(Grid()->model()->index(row, vcName).data(Qt::ForegroundRole).isNull(), !pending);
        EXPECT_EQ(Grid()->model()->index(row, vcAmount).data(Qt::ForegroundRole).isNull(), !pending);
        if (pending) {
            EXPECT_EQ(Grid()->model()->index(row, vcDate).data().toString(), u"Pending");
        }
    }
}

// The value of a key in a section of a built-in language file.
QString BuiltInText(const char *code, const char *section, int key)
{
    // Returns an empty string when the file cannot be read, the section is missing or the key is
    // absent; for a key listed twice the first value wins.
    const auto lines = ReadLanguageFile(GetTranslator().GetResourcePath(QLatin1String(code)));
    if (!lines)
        return QString();
    const TLanguageFileContent content = ParseLanguageFile(*lines);
    const TLanguageSection *s = FindLanguageSection(content, QString::fromLatin1(section));
    for (const QString &line : s ? s->Lines : QStringList()) {
        const TLanguageEntry e = ParseLanguageEntry(line);
        if (e.Key == key)
            return e.Value;
    }
    return QString();
}

TEST_F(MainWindowTest, PickingALanguageTranslatesEveryTextAtOnceAndIsStored)
{
    TMainWindow &w = Window();
    TypeAndLoad(WriteScratch(QStringLiteral("statement.qif"), kStatement));
    auto *menu = Find<QMenu>("miLanguage");
    // Emitting aboutToShow fills the menu the way opening it would, without showing a popup.
    emit menu->aboutToShow();
    QAction *german = nullptr;
    for (QAction *a : menu->actions()) {
        // Each language item carries its code as data.
        if (a->data().toString() == u"de")
            german = a;
    }
    ASSERT_NE(german, nullptr) << "no German item in the Language menu";
    EXPECT_EQ(german->text(), QStringLiteral("de - Deutsch"));
    german->trigger();

    const auto de = [](int key) { return BuiltInText("de", "TfmMain", key); };
    // Without this guard a missing key would compare empty with empty and pass.
    ASSERT_FALSE(de(10003).isEmpty());
    EXPECT_EQ(Find<QPushButton>("btReadFile")->text(), de(10003));
    auto *pages = Find<QTabWidget>("pcPages");
    EXPECT_EQ(pages->tabText(pages->indexOf(Find<QWidget>("tsTransactions"))), de(10015));
    // 10070 is a label's text, with its colon, and a column's title at once.
    EXPECT_EQ(Find<QLabel>("laOFXDefaultAccountType")->text(), de(10070) + u':');
    EXPECT_EQ(Grid()->model()->headerData(vcAccountType, Qt::Horizontal).toString(), de(10070));
    EXPECT_EQ(Grid()->model()->headerData(vcName, Qt::Horizontal).toString(), de(10426));
    EXPECT_EQ(Grid()->model()->rowCount(), 5);
    EXPECT_EQ(Find<QLineEdit>("edFileName")->placeholderText(), de(10211));
    auto *account = Find<QWidget>("edOFXAccountNumber");
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), account->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(account, &event);
    EXPECT_EQ(Find<QLabel>("laHelpHint")->text(), de(10441));
    EXPECT_EQ(w.Form().NothingCheckedText, de(10543));
    EXPECT_EQ(TStorage::AppStorage().ReadString(QStringLiteral("language")), QStringLiteral("de"));

    // The item of the language in force is checked; picking it again stores nothing.
    TStorage::AppStorage().DeleteValue(QStringLiteral("language"));
    emit menu->aboutToShow();
    for (QAction *a : menu->actions()) {
        if (a->data().toString() == u"de") {
            EXPECT_TRUE(a->isChecked());
            a->trigger();
        }
    }
    EXPECT_TRUE(TStorage::AppStorage().ReadString(QStringLiteral("language")).isEmpty());

    // The next start speaks German from the first moment.
    TStorage::AppStorage().WriteString(QStringLiteral("language"), QStringLiteral("de"));
    CloseWindow();
    // The window is closed and the translator reset, so the next window can only get German from
    // storage.
    ResetTranslator();
    Window();
    EXPECT_EQ(Find<QPushButton>("btReadFile")->text(), de(10003));
    EXPECT_EQ(Grid()->model()->headerData(vcName, Qt::Horizontal).toString(), de(10426));
}

TEST_F(MainWindowTest, OnlyALanguageFileOfOnesOwnCanBeSubmitted)
{
    TMainWindow &w = Window();
    auto *menu = Find<QMenu>("miLanguage");
    // The menu is refilled before each lookup, so the item's state reflects the language in force
    // at that moment.
    auto submit = [&] {
        emit menu->aboutToShow();
        return menu->findChild<QAction *>(QStringLiteral("miSubmitTranslation"));
    };
    GetTranslator().SetLanguage(QStringLiteral("fr"));
    ASSERT_NE(submit(), nullptr);
    // With only the built-in French file, submitting is disabled.
    EXPECT_FALSE(submit()->isEnabled()) << "the built-in copy is the maker's";

    // A French file in the user's language folder counts as one's own: once the language is set
    // again, submitting is enabled and its text replaces the built-in one.
    QFile file(w.Form().LanguageFolder + QStringLiteral("fr.lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[TfmMain]\n10003=Parcourir...\n");
    file.close();
    GetTranslator().SetLanguage(QStringLiteral("fr"));
    EXPECT_TRUE(submit()->isEnabled());
    EXPECT_EQ(Find<QPushButton>("btReadFile")->text(), QStringLiteral("Parcourir..."));
}

TEST_F(MainWindowTest, QtsOwnButtonsSpeakTheProgramsLanguage)
{
    Window();
    const auto yes = [] {
        // The Yes and Cancel texts come from Qt's standard buttons; each case expects Yes with its
        // "&" accelerator.
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Yes)->text() + u' ' + box.button(QDialogButtonBox::Cancel)->text();
    };
    const struct
    {
        const char *code;
        const char *texts;
    } cases[] = {
        {"de", "&Ja Abbrechen"}, {"fr", "&Oui Annuler"}, {"pl", "&Tak Anuluj"}, {"pt", "&Sim Cancelar"},
        {"ru", "&Да Отмена"},    {"en", "&Yes Cancel"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        GetTranslator().SetLanguage(QString::fromUtf8(c.code));
        EXPECT_EQ(yes(), QString::fromUtf8(c.texts));
    }
}

TEST(MainWindowFilters, ClassicFiltersBecomeQtFilters)
{
    // Each "description|patterns" pair becomes one Qt filter: ";" between patterns becomes a space
    // and "*.*" becomes "*".
    EXPECT_EQ(TMainWindow::QtFilters(QStringLiteral("(Quicken, MSMoney QIF)|*.QIF;*.QMTF|All Files (*.*)|*.*")),
              (QStringList{QStringLiteral("(Quicken, MSMoney QIF) (*.QIF *.QMTF)"),
                           QStringLiteral("All Files (*)")}));
    // A description that is only a pattern in parentheses is shown as that pattern:
    // "(*.ofx)|*.ofx" gives "*.ofx (*.ofx)".
    EXPECT_EQ(TMainWindow::QtFilters(QStringLiteral("(*.ofx)|*.ofx")), QStringList{QStringLiteral("*.ofx (*.ofx)")});
    // An empty filter string yields no filters.
    EXPECT_TRUE(TMainWindow::QtFilters(QString()).isEmpty());
}

} // namespace
