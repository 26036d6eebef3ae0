// The main window from the keyboard, under the offscreen platform: Tab leaves
// the grids, and every menu and button has an Alt letter of its own in every
// language the program carries.

#include "gui/OffscreenApp.h"
#include "app/WorkbenchFixture.h"
#include "app/gui/Keyboard.h"
#include "app/gui/MainWindow.h"
#include "i18n/Translator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <map>

namespace {

// The letter a text's single "&" marks; empty when it marks none.
QString Mnemonic(const QString &text)
{
    // Stopping at size minus one keeps text[i + 1] in range, so a trailing "&" marks nothing:
    // "end&" gives an empty result.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        // A doubled "&&" is a literal ampersand: both characters are skipped, so "Q&&A" marks no
        // letter while "&Q&&A" marks "q".
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        // Lowercasing makes "F" and "f" one key in the map, since Alt+F and Alt+f are the same
        // keystroke.
        return text.mid(i + 1, 1).toLower();
    }
    return QString();
}

// Two transactions with CRLF line ends; the Tab test asserts exactly these two rows are loaded.
const QByteArray kStatement = "!Type:Bank\r\n"
                              "D01/03/2025\r\nT-10.00\r\nPCOFFEE HOUSE\r\n^\r\n"
                              "D01/04/2025\r\nT250.00\r\nPEMPLOYER\r\n^\r\n";

class KeyboardTest : public WorkbenchTest
{
protected:
    // Runs once before the suite, so the offscreen application exists before any window is built.
    static void SetUpTestSuite() { OffscreenApp(); }

    void TearDown() override
    {
        // The window is destroyed before the base fixture's own teardown runs.
        FWindow.reset();
        WorkbenchTest::TearDown();
    }

    TMainWindow &Window()
    {
        // The command line is static, shared by every window, so each window is given an empty one
        // and does not see arguments set by an earlier test.
        TfmMain::SetCommandLine(TCommandLine());
        FWindow = std::make_unique<TMainWindow>();
        FWindow->RunFirstIdle = false;
        // These hooks replace the modal message box and the open dialog, so nothing waits for a
        // user; the open answer is always an empty file list.
        FWindow->MessageShown = [](const QString &) {};
        FWindow->OpenDialogAnswer = [](const TFileDialogState &) { return QStringList(); };
        FWindow->Start();
        QApplication::setActiveWindow(FWindow.get());
        // Three rounds of event processing let the events queued by Start and by activation run
        // before the test presses keys.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return *FWindow;
    }

    template <typename W> W *Find(const char *name) const
    {
        W *w = FWindow->findChild<W *>(QLatin1String(name));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; the caller then receives null.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    std::unique_ptr<TMainWindow> FWindow;
};

TEST_F(KeyboardTest, TabLeavesTheGridInBothDirections)
{
    Window();
    // Loaded from the keyboard: the name typed into the box, then Enter.
    auto *box = Find<QLineEdit>("edFileName");
    box->setFocus();
    // The path is typed key by key, as a user would, rather than set with setText.
    QTest::keyClicks(box, WriteScratch(QStringLiteral("a.qif"), kStatement));
    QTest::keyClick(box, Qt::Key_Return);
    auto *grid = Find<QTableView>("lvImport");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Every item view in the window must have Tab navigation off; that is what lets Tab and
    // Shift+Tab leave the grid below.
    for (QAbstractItemView *view : FWindow->findChildren<QAbstractItemView *>())
        EXPECT_FALSE(view->tabKeyNavigation()) << view->objectName().toStdString();
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        grid->setFocus();
        // Column 1 is made current so the check after the key can see whether the key moved the
        // cell instead of the focus.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        ASSERT_EQ(QApplication::focusWidget(), grid);
        // Backtab is sent with Shift held, as the keyboard delivers Shift+Tab.
        QTest::keyClick(grid, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_NE(QApplication::focusWidget(), grid) << "key " << key;
        // Within the grid Tab would have moved the current cell to the right.
        EXPECT_EQ(grid->currentIndex().column(), 1) << "key " << key;
    }
}

TEST_F(KeyboardTest, AltFOpensTheFileMenuAndTypesNothing)
{
    Window();
    auto *box = Find<QLineEdit>("edFileName");
    box->setFocus();
    const QString before = box->text();
    QMenu *file = Find<QMenu>("miFile");
    // Alt+F goes to the line edit that has the focus, so the test shows the shortcut is not
    // swallowed as typed text.
    QTest::keyClick(box, Qt::Key_F, Qt::AltModifier);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), file);
    EXPECT_EQ(box->text(), before);
    // The open menu popup is closed so it does not outlive the test.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// Alt letters are per window: the menus and the buttons share them.
TEST_F(KeyboardTest, EveryMenuAndButtonHasItsOwnAltLetterInEveryLanguage)
{
    TMainWindow &w = Window();
    // One window serves every language: each SetLanguage retranslates the texts already on screen.
    for (const char *code : {"de", "en", "en-ca", "es", "fr", "it", "pl", "pt", "ru", "uk"}) {
        GetTranslator().SetLanguage(QLatin1String(code));
        // Maps each Alt letter to the first control that claimed it; it starts empty for every
        // language.
        std::map<QString, QString> owner;
        auto claim = [&](const QString &name, const QString &text) {
            const QString letter = Mnemonic(text);
            EXPECT_FALSE(letter.isEmpty()) << code << ": " << name.toStdString() << " \"" << text.toStdString()
                                           << "\" has no Alt letter";
            if (letter.isEmpty())
                return;
            // emplace leaves an existing entry in place and returns false, so the message can name
            // both the new claimant and the first owner.
            const auto [it, added] = owner.emplace(letter, name);
            EXPECT_TRUE(added) << code << ": " << name.toStdString() << " and " << it->second.toStdString()
                               << " share Alt+" << letter.toStdString();
        };
        for (QAction *menu : w.menuBar()->actions())
            claim(menu->menu() ? menu->menu()->objectName() : menu->text(), menu->text());
        for (QPushButton *button : w.findChildren<QPushButton *>()) {
            // The help pane's button repeats the Help menu's text without its letter.
            if (button->objectName() == u"btHint")
                EXPECT_TRUE(Mnemonic(button->text()).isEmpty()) << code;
            else
                claim(button->objectName(), button->text());
        }
        // At least ten distinct letters must have been claimed, so an empty menu bar or button
        // list cannot pass.
        EXPECT_GE(owner.size(), 10u) << code;
    }
    // The translator is global, so English is restored for the tests that follow.
    GetTranslator().SetLanguage(QStringLiteral("en"));
}

TEST(Mnemonics, WithoutMnemonicKeepsLiteralAmpersands)
{
    const struct
    {
        const char *text;
        const char *without;
    } cases[] = {
        {"&Help", "Help"}, {"Aid&e", "Aide"}, {"Help", "Help"}, {"Q&&A", "Q&&A"}, {"&Q&&A", "Q&&A"}, {"end&", "end"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithoutMnemonic(QString::fromUtf8(c.text)).toStdString(), c.without) << c.text;
}

} // namespace
