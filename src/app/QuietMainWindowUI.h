#pragma once

#include "app/IMainWindowUI.h"

#include <QElapsedTimer>

#include <cstdio>

// The workbench's user interface when no window exists (the quiet command line):
// messages and notes go to standard error, dialogs are cancelled, nothing is
// opened. Progress of long steps is shown on standard error when it is a
// terminal and the step takes more than a moment.
class TQuietMainWindowUI : public IMainWindowUI
{
public:
    // stream receives messages, notes and progress; progress only when
    // showProgress (by default: when the stream is a terminal).
    explicit TQuietMainWindowUI(std::FILE *stream = stderr);
    TQuietMainWindowUI(std::FILE *stream, bool showProgress);

    void ShowMessage(const QString &text) override;
    QStringList ExecuteOpenDialog(const TFileDialogState &dialog) override;
    QString ExecuteSaveDialog(const TFileDialogState &dialog) override;
    void ProcessEvents() override;
    void OpenDocument(const QString &fileName) override;
    void ShowProgress(const QString &step, qint64 count) override;
    void EndProgress() override;
    void CommandLineNote(const QString &text) override;

private:
    void WriteLine(const QString &text);

    std::FILE *FStream;
    bool FShowProgress;
    QElapsedTimer FSince;
    qint64 FLastShown = -1;
    bool FProgressOnScreen = false;
};
