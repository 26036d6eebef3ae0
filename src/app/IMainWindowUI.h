#pragma once

#include <QString>
#include <QStringList>

// What an open or save dialog shows when it opens, and what it remembers between
// two uses (the folder it opens in and the file name it proposes).
struct TFileDialogState
{
    QString Title;
    // "description|pattern;pattern|description|pattern", the classic filter form.
    QString Filter;
    QString InitialDir;
    QString FileName;
    bool MultiSelect = false;
};

// Everything the workbench logic needs from a user interface: message boxes, the
// open and save dialogs, letting pending window events run, opening a document,
// and the progress of long steps. The window implements it; the quiet command
// line has a window-less implementation (TQuietMainWindowUI) and the tests a
// scriptable one.
class IMainWindowUI
{
public:
    virtual ~IMainWindowUI() = default;

    // A message box with an OK button.
    virtual void ShowMessage(const QString &text) = 0;
    // The files the user picked, in the dialog's order; empty when cancelled.
    virtual QStringList ExecuteOpenDialog(const TFileDialogState &dialog) = 0;
    // The file name the user chose; empty when cancelled.
    virtual QString ExecuteSaveDialog(const TFileDialogState &dialog) = 0;
    // Lets pending paint and input events run between the pieces of a long step.
    virtual void ProcessEvents() = 0;
    // Opens a written file with the application the system associates with it.
    virtual void OpenDocument(const QString &fileName) = 0;

    // A long step has reached count (transactions read or written); called often,
    // so an implementation decides itself when it is worth showing.
    virtual void ShowProgress(const QString &step, qint64 count) = 0;
    virtual void EndProgress() = 0;

    // Something only a command-line user is told (an input that was skipped);
    // the window shows nothing for it.
    virtual void CommandLineNote(const QString &text) = 0;
};
