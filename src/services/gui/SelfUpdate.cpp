/*
 * Presents an update offer and runs the download from it, and drives the whole update command. The
 * dialog's texts arrive through the translator by numeric key. The update button calls the proceed
 * function synchronously with three callbacks. Each callback pumps the event loop, so a "Later"
 * click is handled in the middle of the download and reaches the download through the shared
 * FResult. RunUpdateCheck hands the dialog to the updater as its offer callback. For some results
 * it then shows a message, through a hook that tests can replace.
 */
#include "services/gui/SelfUpdate.h"

#include "i18n/TextFill.h"
#include "i18n/Translator.h"
#include "i18n/gui/PlainTexts.h"
#include "platform/AppIdentity.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A function-local static, so the hook exists on first use; it is empty until SetUpdateMessageHook
// sets it.
std::function<void(QWidget *, const QString &)> &MessageHook()
{
    static std::function<void(QWidget *, const QString &)> hook;
    return hook;
}

// A set hook replaces the message box entirely; otherwise an information box titled with the
// internal name is shown.
void ShowMessage(QWidget *owner, const QString &text)
{
    if (MessageHook())
        MessageHook()(owner, text);
    else
        ShowPlainMessage(owner, QMessageBox::Information, AppIdentity::InternalName(), text);
}

} // namespace

TfmSelfUpdate::TfmSelfUpdate(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TfmSelfUpdate"));
    setWindowTitle(QStringLiteral("Auto Update"));
    setModal(true);

    laVersion = PlainLabel();
    laVersion->setObjectName(QStringLiteral("laVersion"));
    QFont large = laVersion->font();
    large.setPixelSize(15);
    laVersion->setFont(large);
    laDescription = PlainLabel(QStringLiteral("Additional details:"));
    laDescription->setObjectName(QStringLiteral("laDescription"));
    meDescription = new QPlainTextEdit;
    meDescription->setObjectName(QStringLiteral("meDescription"));
    meDescription->setReadOnly(true);
    meDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meDescription->setFixedHeight(80);
    www = PlainLabel();
    www->setObjectName(QStringLiteral("www"));
    www->setCursor(Qt::PointingHandCursor);
    QPalette link = www->palette();
    link.setColor(QPalette::WindowText, link.color(QPalette::Link));
    www->setPalette(link);
    // The filter is what makes this plain label behave as a link: hover bolds it, and a click
    // opens the target.
    www->installEventFilter(this);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // Hidden until the first progress report shows it.
    ProgressBar1->hide();
    btUpdate = new QPushButton(QStringLiteral("Update Now"));
    btUpdate->setObjectName(QStringLiteral("btUpdate"));
    btUpdate->setDefault(true);
    // The mark of actions that ask for administrator rights, where they will be asked.
    if (!TSelfUpdater::CanReplaceWithoutRights(TSelfUpdater::RunningExecutable()))
        btUpdate->setIcon(style()->standardIcon(QStyle::SP_VistaShield));
    btLater = new QPushButton(QStringLiteral("Later"));
    btLater->setObjectName(QStringLiteral("btLater"));
    connect(btUpdate, &QPushButton::clicked, this, &TfmSelfUpdate::btUpdateClick);
    connect(btLater, &QPushButton::clicked, this, &TfmSelfUpdate::btLaterClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btUpdate);
    buttons->addWidget(btLater);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laVersion);
    layout->addWidget(laDescription);
    layout->addWidget(meDescription);
    layout->addWidget(www);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    setFixedSize(420, 240);

    // Runs last because Translate writes into laDescription, btUpdate and btLater, which must
    // already exist; the destructor's RemoveForm undoes the registration.
    GetTranslator().Translate(this);
}

TfmSelfUpdate::~TfmSelfUpdate()
{
    if (TMorvaneTranslator *translator = ExistingTranslator())
        translator->RemoveForm(this);
}

// Keys outside 31001–31008 are ignored. 31002 is a format, used by PostTranslate, not shown
// directly. 31006–31008 are only stored, for RunUpdateCheck's messages.
void TfmSelfUpdate::Translate(int iKey, const QString &value)
{
    switch (iKey) {
    case 31001:
        setWindowTitle(value);
        break;
    case 31002:
        FVersionFormat = value;
        break;
    case 31003:
        laDescription->setText(value);
        break;
    case 31004:
        btUpdate->setText(value);
        break;
    case 31005:
        btLater->setText(value);
        break;
    case 31006:
        FUpToDateText = value;
        break;
    case 31007:
        FFailedText = value;
        break;
    case 31008:
        FUnverifiedText = value;
        break;
    default:
        break;
    }
}

void TfmSelfUpdate::PostTranslate()
{
    // With the default format and version "2.1" this gives "New version 2.1 is available!". Both
    // translation and Prepare call it, so their order does not matter.
    laVersion->setText(FillPlaceholder(FVersionFormat, u"%s", FVersion));
}

void TfmSelfUpdate::Prepare(const QString &aVersion, const QString &Description,
                            const TUpdateProceedProc &aProceedProc, const QString &ProductURLLabel,
                            const QString &ProductURL)
{
    www->setText(ProductURLLabel);
    FProductURL = ProductURL;
    FVersion = aVersion;
    // FVersion is set before this call, which needs it.
    PostTranslate();
    // The server's words are shown as they are, never as markup.
    meDescription->setPlainText(Description);
    FProceedProc = aProceedProc;
}

int TfmSelfUpdate::ShowUpdate(QWidget *owner, const QString &aVersion, const QString &Description,
                              const TUpdateProceedProc &aProceedProc, const QString &ProductURLLabel,
                              const QString &ProductURL)
{
    TfmSelfUpdate window(owner);
    window.Prepare(aVersion, Description, aProceedProc, ProductURLLabel, ProductURL);
    // The size is fixed in the constructor, so rect() is already final here.
    if (owner)
        window.move(owner->frameGeometry().center() - window.rect().center());
    return window.exec();
}

QString TfmSelfUpdate::LinkTarget() const
{
    // Without a URL, the label's own text is taken as the address.
    return FProductURL.isEmpty() ? www->text() : FProductURL;
}

bool TfmSelfUpdate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == www) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QFont font = www->font();
            font.setBold(event->type() == QEvent::Enter);
            www->setFont(font);
        } else if (event->type() == QEvent::MouseButtonRelease && !LinkTarget().isEmpty()) {
            QDesktopServices::openUrl(QUrl(LinkTarget()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmSelfUpdate::ProgressStatus(int aPosition)
{
    if (ProgressBar1->isHidden())
        ProgressBar1->show();
    // processEvents keeps the window painted and lets a "Later" click run btLaterClick during the
    // synchronous download.
    if (ProgressBar1->value() != aPosition)
        ProgressBar1->setValue(aPosition);
    QApplication::processEvents();
}

bool TfmSelfUpdate::CheckForCancel()
{
    QApplication::processEvents();
    // The pump above is where btLaterClick can set mrCancel, so a click between polls is seen
    // here.
    return FResult == mrCancel;
}

void TfmSelfUpdate::Failure()
{
    QApplication::processEvents();
    // Set after the pump, so it overwrites a cancel that the pump delivered.
    FResult = mrAbort;
}

void TfmSelfUpdate::btUpdateClick()
{
    // The callbacks pump events, so a second click could arrive mid-download; FDownloading stops a
    // nested proceed call.
    if (FDownloading || !FProceedProc)
        return;
    btUpdate->setEnabled(false);
    FDownloading = true;
    const bool started = FProceedProc([this](int position) { ProgressStatus(position); },
                                      [this] { return CheckForCancel(); }, [this] { Failure(); });
    FDownloading = false;
    // Starting the new program overrides any cancel or failure recorded meanwhile. When the
    // proceed function returns false and no callback set a result, FResult stays 0, and the window
    // remains open with the button disabled.
    if (started)
        FResult = mrOk;
    if (FResult != 0)
        done(FResult);
}

void TfmSelfUpdate::btLaterClick()
{
    // Set before pumping so a running CheckForCancel sees it.
    FResult = mrCancel;
    QApplication::processEvents();
    // During a download the next cancel poll stops it and the window ends then.
    if (!FDownloading)
        done(mrCancel);
}

void TfmSelfUpdate::reject()
{
    // Routing the close box and Escape here means closing mid-download does not end exec while the
    // proceed function is still running.
    btLaterClick();
}

quint16 RunUpdateCheck(QWidget *owner)
{
    const QString version = AppIdentity::VersionText();
    TSelfUpdater updater;
    // DoUpdate calls the lambda to offer a version; the same URL serves as both the link's label
    // and its target.
    const quint16 result = updater.DoUpdate(
        version, TSelfUpdater::VersionFileURL(version), TSelfUpdater::PackageURL(version),
        TSelfUpdater::SetupParameters(), TSelfUpdater::PackageFileName(), TSelfUpdater::DownloadPageURL(),
        [owner](const QString &aVersion, const QString &description, const TUpdateProceedProc &proceed,
                const QString &productURL) {
            return TfmSelfUpdate::ShowUpdate(owner, aVersion, description, proceed, productURL, productURL);
        });
    if (result == urUpToDate || result == urFailed || result == urUnverified) {
        // The texts of the window's section, in the language in force.
        const TfmSelfUpdate texts(nullptr);
        ShowMessage(owner, result == urUpToDate ? texts.UpToDateText()
                           : result == urFailed ? texts.FailedText()
                                                : texts.UnverifiedText());
    }
    return result;
}

void SetUpdateMessageHook(std::function<void(QWidget *, const QString &)> hook)
{
    // Moving in an empty function restores the message box.
    MessageHook() = std::move(hook);
}
