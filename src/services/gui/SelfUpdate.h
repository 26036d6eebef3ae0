#pragma once

#include "i18n/Translatable.h"
#include "services/self_updater.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The offer of a newer version: the version line, the details as plain text, the
// download page, "Update Now" (downloads and installs, with a progress bar) and
// "Later" (closes the window, or stops a running download). exec() returns mrOk
// when the new program was started, mrAbort when the download failed or was
// stopped, mrCancel when the window was closed before any download.
class TfmSelfUpdate : public QDialog, public ITranslatable
{
    Q_OBJECT

public:
    explicit TfmSelfUpdate(QWidget *owner);
    ~TfmSelfUpdate() override;

    // Shows the window modally, centred on owner, and returns its result.
    static int ShowUpdate(QWidget *owner, const QString &aVersion, const QString &Description,
                          const TUpdateProceedProc &aProceedProc, const QString &ProductURLLabel,
                          const QString &ProductURL);
    // Fills the window as ShowUpdate does, without showing it.
    void Prepare(const QString &aVersion, const QString &Description, const TUpdateProceedProc &aProceedProc,
                 const QString &ProductURLLabel, const QString &ProductURL);

    // The callbacks handed to the proceed function.
    void ProgressStatus(int aPosition);
    bool CheckForCancel();
    void Failure();

    void btUpdateClick();
    void btLaterClick();
    // The close box: "Later".
    void reject() override;

    // The messages of the update command, in the language in force.
    QString UpToDateText() const { return FUpToDateText; }
    QString FailedText() const { return FFailedText; }
    QString UnverifiedText() const { return FUnverifiedText; }
    // Where a click on the link leads.
    QString LinkTarget() const;

    void Translate(int iKey, const QString &value) override;
    QString GetTranslateSectionName() const override { return QStringLiteral("TfmSelfUpdate"); }
    void PostTranslate() override;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QLabel *laVersion;
    QLabel *laDescription;
    QPlainTextEdit *meDescription;
    QLabel *www;
    QProgressBar *ProgressBar1;
    QPushButton *btUpdate;
    QPushButton *btLater;

    TUpdateProceedProc FProceedProc;
    QString FVersion;
    QString FProductURL;
    QString FVersionFormat = QStringLiteral("New version %s is available!");
    QString FUpToDateText = QStringLiteral("The application is up to date");
    QString FFailedText = QStringLiteral("Updates are not available at this moment");
    QString FUnverifiedText =
        QStringLiteral("The update package could not be verified; nothing was installed");
    // The result the window ends with once control returns to it; 0 while none.
    int FResult = 0;
    bool FDownloading = false;
};

// The Help menu's "Check For Updates...": asks the update server for a newer
// version, offers it in TfmSelfUpdate centred on owner, and tells the user when
// the program is up to date (result urUpToDate), the update failed (urFailed) or
// its package did not verify (urUnverified).
// Returns the TUpdateResult. After urStarted the application is ending.
quint16 RunUpdateCheck(QWidget *owner);

// Tests: replaces the information message box of RunUpdateCheck; null restores it.
void SetUpdateMessageHook(std::function<void(QWidget *owner, const QString &text)> hook);
