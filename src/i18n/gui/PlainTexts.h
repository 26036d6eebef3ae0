#pragma once

#include <QMessageBox>
#include <QString>

class QLabel;
class QWidget;

// Showing the texts of language files. Users write those files, and the widgets
// that guess whether a text is markup (QLabel, QMessageBox, QInputDialog's
// prompt, tool tips) would render a value such as "<img src=file:///...>" or
// "<table>..." as rich text: load a local file, draw a table over the window.
// Every translated text is shown as the characters it holds; where the program
// builds rich text itself (a link), it escapes the translated parts.

// A label that shows its text as written, never as markup.
QLabel *PlainLabel(const QString &text = QString(), QWidget *parent = nullptr);

// A modal message box whose text is shown as written; title is the box's caption.
void ShowPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);
// A Yes/No question shown as written; true for Yes.
bool AskPlainQuestion(QWidget *parent, const QString &title, const QString &question);
// QInputDialog::getText with its prompt shown as written.
QString AskPlainText(QWidget *parent, const QString &title, const QString &prompt, const QString &text,
                     bool *ok);
