#pragma once

#include "app/IMainWindowUI.h"
#include "app/gui/WindowTexts.h"
#include "app/main_window.h"
#include "i18n/TextFill.h"
#include "i18n/Translatable.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <unordered_set>

class QAbstractScrollArea;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class TCsvRoleHeader;
class TCurrencyBox;
class TTransactionModel;

// The main window: draws the workbench's state (TfmMain's control fields) in Qt
// widgets named after those controls, and forwards every event to the workbench.
// Dialogs, message boxes and event processing of the workbench come back here
// through IMainWindowUI.
class TMainWindow : public QMainWindow, public IMainWindowUI, public ITranslatable
{
    Q_OBJECT

public:
    explicit TMainWindow(QWidget *parent = nullptr);
    ~TMainWindow() override;

    // Start-up: restores the settings, shows the window where it was, and at the
    // first idle moment shows the first-run notice and the Browse dialog (or
    // loads the inputs of the command line when asked to).
    void Start();

    TfmMain &Form() { return FForm; }
    TTransactionModel &Model() { return *FModel; }

    // The window's own texts of the language file's section "TfmMain" (the
    // workbench takes the others: it is translated as a window of its own).
    void Translate(int iKey, const QString &value) override;
    QString GetTranslateSectionName() const override { return QStringLiteral("TfmMain"); }
    void PostTranslate() override;

    // Loads files as Browse does after its dialog (drag and drop, --load).
    void LoadFiles(const QStringList &files);

    // IMainWindowUI
    void ShowMessage(const QString &text) override;
    QStringList ExecuteOpenDialog(const TFileDialogState &dialog) override;
    QString ExecuteSaveDialog(const TFileDialogState &dialog) override;
    void ProcessEvents() override;
    void OpenDocument(const QString &fileName) override;
    void ShowProgress(const QString &step, qint64 count) override;
    void EndProgress() override;
    void CommandLineNote(const QString &text) override;

    // Answer the dialogs and message boxes in place of the user (window tests);
    // unset, the real dialogs show.
    std::function<QStringList(const TFileDialogState &)> OpenDialogAnswer;
    std::function<QString(const TFileDialogState &)> SaveDialogAnswer;
    std::function<void(const QString &)> MessageShown;
    // The name "Save as Profile" asks for, given the name it proposes; empty
    // cancels.
    std::function<QString(const QString &)> ProfileNameAnswer;
    // Whether the first idle moment runs its steps (tests that drive a start
    // without the Browse dialog turn it off).
    bool RunFirstIdle = true;

    // The Qt form of a "description|pattern;pattern|..." dialog filter.
    static QStringList QtFilters(const QString &filter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildWidgets();
    QWidget *BuildTopBar();
    QWidget *BuildInputPanel();
    QWidget *BuildCsvPanel();
    QWidget *BuildCsvColumnsPage();
    // The input panel as wide as its widest group, the CSV group included
    // while it is hidden.
    void FitInputPanel();
    void FitPages();
    QWidget *BuildPages();
    QWidget *BuildOutputPanel();
    void BuildMenus();
    // Puts the current texts of the window's keys on its widgets and menus.
    void ApplyTexts();
    QString Text(int key) const;
    // The text of a key with its placeholders filled in, within the bounds of FillText.
    template <typename... A> QString Text(int key, const A &...args) const
    {
        return FillText(Text(key), args...);
    }
    void ConnectControls();
    // Control fields of the workbench into the widgets.
    void ShowControls();
    void ShowFileName();
    void ShowPayeeMapping();
    void ShowHint();
    // The CSV panels: shown when the last file read is a CSV file, filled from
    // the layout it was read with.
    void ShowCsvPanels();
    void ShowCsvProfiles();
    void ShowCsvSeparator(const TCsvLayout &layout);
    void ShowCsvEncoding();
    void ShowCsvPreview(const TCsvLayout &layout);
    QString CsvSummary(const TCsvLayout &layout) const;
    QString RoleText(TCsvRole role) const;
    QString SeparatorText(QChar separator) const;
    // The name the encoding box gives an encoding (an ICU name): with what its
    // code page is for when withScript, else the bare name ("Windows-1250").
    QString EncodingText(const QString &encoding, bool withScript) const;
    // The text of a hint the window itself has for the control named name;
    // empty for the controls whose hints the workbench knows.
    QString OwnHint(const QString &name) const;
    void RestoreGeometry();
    void GrowToShowOutputSettings();

    // Runs a workbench action that rebuilds or reorders the rows.
    void ChangeRows(const std::function<void()> &action, bool fitColumns);
    // After rows were loaded: columns fitted, raw view, status line.
    void AfterLoading(const QStringList &skipped = QStringList());
    void FitColumns();
    std::unordered_set<const TParsedTransaction *> SelectedTransactions() const;
    void SelectTransactions(const std::unordered_set<const TParsedTransaction *> &selected);
    QList<int> SelectedRows() const;

    void OnFirstIdle();
    void OnBrowse();
    void OnFileNameEnter();
    void OnConvert();
    void OnColumnClicked(int column);
    void OnRowDoubleClicked(const QModelIndex &index);
    void OnSelectAll(bool checked);
    void OnChangeAmountSign();
    void OnYearChanged(int year);
    void OnDateFormatChanged(int index);
    // Reads the CSV file again after a change of the CSV panels.
    void ReadCsvAgain(const std::function<void()> &action);
    void OnProfileChanged(int index);
    void OnSeparatorChanged(int index);
    void OnCsvEncodingChanged(int index);
    void OnParseAsIs(bool checked);
    void OnSaveProfile();
    void OnRoleChanged(int column, int index);
    void ToggleSelectedChecks();
    void ApplyPayeeMapping();
    bool EditingPayeeRule() const;
    void PayeeMappingEdited();
    void DeletePayeeRules();
    void ShowReport();
    // Selects the rows whose date or amount was guessed; returns how many.
    int SelectGuessedRows();
    void ShowRawView();
    void OpenHelpPage();
    void NotAvailable(const QString &what);
    void RebuildLanguageMenu();
    // A language picked in the menu: every window speaks it at once, and it is
    // stored; picking the language in force does nothing.
    void PickLanguage(const QString &code);
    void UpdateStatus();
    void ShowWritten(const QString &fileName);
    void FocusChanged(QWidget *old, QWidget *now);
    bool ScrollByWheel(QAbstractScrollArea *area, QWheelEvent *event);

    TfmMain FForm;
    TWindowTexts FTexts;
    TTransactionModel *FModel = nullptr;

    QLineEdit *edFileName = nullptr;
    QPushButton *btReadFile = nullptr;
    QPushButton *btPasteFromClipboard = nullptr;
    QComboBox *cbInputDateFormat = nullptr;
    QLabel *laInputDateFormat = nullptr;
    QLabel *laYear = nullptr;
    QSpinBox *edYear = nullptr;
    QPushButton *btChangeAmountSign = nullptr;
    QCheckBox *ckSelectAll = nullptr;
    QWidget *gbDates = nullptr;
    QWidget *gbReview = nullptr;
    QWidget *gbCsv = nullptr;
    QLabel *laProfiles = nullptr;
    QComboBox *cbProfiles = nullptr;
    QPushButton *btSaveProfile = nullptr;
    QLabel *laFieldSeparator = nullptr;
    QComboBox *FieldSeparator = nullptr;
    QLabel *laCsvEncoding = nullptr;
    QComboBox *cbCsvEncoding = nullptr;
    QCheckBox *ckNoBodyDetection = nullptr;

    QTabWidget *pcPages = nullptr;
    QWidget *tsTransactions = nullptr;
    QWidget *tsCsvColumns = nullptr;
    QLabel *laCsvSummary = nullptr;
    QTableWidget *sgCsvPreview = nullptr;
    TCsvRoleHeader *FRoleHeader = nullptr;
    QWidget *tsSource = nullptr;
    QWidget *tsLog = nullptr;
    QWidget *tsPayeeMapping = nullptr;
    QTabWidget *pcSource = nullptr;
    QTableView *lvImport = nullptr;
    QPushButton *btSave = nullptr;
    QTableWidget *sgTableView = nullptr;
    QPlainTextEdit *meFileSource = nullptr;
    QPlainTextEdit *meLog = nullptr;
    QLineEdit *edLogSearch = nullptr;
    QTableWidget *PayeeMapping = nullptr;
    QLabel *laPayeeMappingNote = nullptr;
    QPushButton *btDeletePayeeRule = nullptr;

    QWidget *paTarget = nullptr;
    QLabel *laTarget1 = nullptr;
    QComboBox *cbTarget = nullptr;
    QWidget *paOutputOFX = nullptr;
    QLabel *laOFXDefaultAccountType = nullptr;
    QComboBox *cbOFXAccountType = nullptr;
    QLabel *laDefaultAccountNumber = nullptr;
    QLineEdit *edOFXAccountNumber = nullptr;
    QLabel *laOFXBankID = nullptr;
    QLineEdit *edOFXBankID = nullptr;
    QLabel *laOFXBranchID = nullptr;
    QLineEdit *cbBranchID = nullptr;
    QLabel *laBalance = nullptr;
    QDoubleSpinBox *edOFXBalance = nullptr;
    QLabel *laOFXDefaultCurrency = nullptr;
    TCurrencyBox *edOFXCurrency = nullptr;
    QLabel *laOFXEncoding = nullptr;
    QComboBox *cbOFXEncoding = nullptr;
    QCheckBox *ckPayeeMemoDuplicate = nullptr;
    QCheckBox *ckDeterministicReference = nullptr;
    QCheckBox *ckOpenAfterSave = nullptr;
    QLabel *laHelpHint = nullptr;
    QPushButton *btHint = nullptr;
    QAbstractScrollArea *FOutputScroll = nullptr;

    QLabel *FStatusText = nullptr;
    QToolButton *FReportButton = nullptr;
    QToolButton *FOpenFolderButton = nullptr;
    QLabel *FProgressText = nullptr;
    QMenu *FLanguageMenu = nullptr;

    QString FWrittenFile;
    // The raw view is filled when first looked at after a load: a large file's
    // text costs seconds to lay out.
    bool FRawViewStale = true;
    bool FPayeeMappingShown = false;
    bool FClosing = false;
    // The window was placed by the first-start rule, not where it was left.
    bool FFirstPlacement = false;
    QElapsedTimer FProgressShown;
};

// The start with a window: the application object, the main window, the event
// loop. Returns the exit code.
int RunMainWindow(int &argc, char **argv);
