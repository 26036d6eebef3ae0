// The dialogs that show translated texts show them as written: a value holding
// markup is never rendered.

#include "gui/OffscreenApp.h"
#include "i18n/gui/PlainTexts.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kMarkup =
    QStringLiteral("<img src=\"file:///etc/hostname\"><table><tr><td>x</td></tr></table>");

struct Seen
{
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Runs show, and reads the modal dialog it opens before closing it: a question
// with No, anything else with its accepting button.
Seen Shown(const std::function<void()> &show)
{
    Seen seen;
    QTimer poll;
    // Each tick runs inside the event loop of the modal dialog that show() has opened, so the
    // dialog can be read and closed while show() is still blocked in it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // Ticks that come before the dialog is up do nothing and wait for the next one.
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen = {box->text(), box->textFormat()};
            // No is preferred so that a question returns false, which the test later checks
            // through answer; a plain message offers only Ok.
            QAbstractButton *no = box->button(QMessageBox::No);
            (no ? no : box->button(QMessageBox::Ok))->click();
        } else if (auto *dialog = qobject_cast<QInputDialog *>(modal)) {
            // The prompt of an input dialog is taken to be its only label; with any other number
            // of labels nothing is recorded, and seen keeps AutoText, which fails the format
            // check.
            const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
            if (labels.size() == 1)
                seen = {labels.front()->text(), labels.front()->textFormat()};
            // Accepting leaves the default text in place, so AskPlainText returns that text with
            // ok set.
            dialog->accept();
        }
        // Only the first dialog of each call is read; later ticks would otherwise answer a second
        // dialog.
        poll.stop();
    });
    // The timer has to start before show() because show() does not return until the dialog is
    // closed.
    poll.start(10);
    show();
    return seen;
}

TEST(PlainTexts, DialogsShowTranslatedTextsAsWritten)
{
    OffscreenApp();
    struct Case
    {
        const char *what;
        std::function<void()> show;
    };
    // Starts true, so a false value afterwards proves that the question really returned No.
    bool answer = true;
    QString typed;
    const Case cases[] = {
        {"a message",
         [] { ShowPlainMessage(nullptr, QMessageBox::Information, QStringLiteral("Vantorel"), kMarkup); }},
        {"a question", [&] { answer = AskPlainQuestion(nullptr, QStringLiteral("Vantorel"), kMarkup); }},
        {"a prompt for a name",
         [&] {
             bool ok = false;
             typed = AskPlainText(nullptr, QStringLiteral("Vantorel"), kMarkup, QStringLiteral("Bank"), &ok);
             EXPECT_TRUE(ok);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Seen seen = Shown(c.show);
        // The text alone cannot tell plain from rendered, since a dialog gives back the string it
        // was set to either way; the format shows whether the markup would be interpreted.
        EXPECT_EQ(seen.text, kMarkup);
        EXPECT_EQ(seen.format, Qt::PlainText);
    }
    EXPECT_FALSE(answer) << "the question was answered No";
    EXPECT_EQ(typed, QStringLiteral("Bank"));

    // The label has no parent, so the test deletes it itself.
    auto *label = PlainLabel(kMarkup);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), kMarkup);
    delete label;
}

} // namespace
