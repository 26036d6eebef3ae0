/*
 * Wraps Qt's label, message box and input dialog so that each shows its text as plain characters
 * and never as markup. Each helper sets Qt::PlainText on the widget that shows the text. The
 * message, question and input helpers run their dialogs modally and return only once the dialog is
 * closed.
 */
#include "i18n/gui/PlainTexts.h"

#include <QInputDialog>
#include <QLabel>

QLabel *PlainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void ShowPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool AskPlainQuestion(QWidget *parent, const QString &title, const QString &question)
{
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    // Any close other than Yes, including Escape, gives false.
    return box.exec() == QMessageBox::Yes;
}

QString AskPlainText(QWidget *parent, const QString &title, const QString &prompt, const QString &text,
                     bool *ok)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    // The dialog has no setting for its prompt's format; the prompt is its one label.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // ok may be null; it is only written when given.
    if (ok)
        *ok = accepted;
    // A cancelled dialog returns a null string, whatever was typed.
    return accepted ? dialog.textValue() : QString();
}
