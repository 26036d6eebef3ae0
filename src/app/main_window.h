#pragma once

#include "app/IMainWindowUI.h"
#include "formats/csv/CsvLayout.h"
#include "formats/ofx/OFXParser.h"
#include "i18n/Translatable.h"
#include "model/ParsedTransaction.h"
#include "model/ReadNotes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <bitset>
#include <span>
#include <memory>
#include <optional>
#include <vector>

class QTextStream;

enum class TSortDirection
{
    None,
    Ascending,
    Descending,
};

// One column of the transaction grid.
struct TListColumn
{
    QString Caption;
    bool RightAligned = false;
    TSortDirection SortDirection = TSortDirection::None;
};

// One row of the transaction grid: the transaction it shows and its check mark.
// The cell texts are made when first asked for after the row was filled, so that
// a conversion of a million transactions formats no cell nobody looks at.
class TListRow
{
public:
    TListRow() = default;
    explicit TListRow(TParsedTransaction *T) : Data(T) {}

    TParsedTransaction *Data = nullptr;
    bool Checked = false;
    // Whether the row's cell texts were made since it was last filled.
    bool CellsMade() const { return FCells != nullptr; }

private:
    friend class TfmMain;
    // Null until asked for; a row is refilled by dropping them, never by
    // changing them, so copies of a row may share them.
    mutable std::shared_ptr<const QStringList> FCells;
};

struct TListView
{
    std::vector<TListColumn> Columns;
    std::vector<TListRow> Items;
};

// Account type codes taken by one pass of the conversion.
using TAccountTypeSet = std::bitset<256>;

// Output settings given on the command line for one run; they are never stored.
struct TOutputOverrides
{
    std::optional<QString> Target;
    std::optional<QString> Encoding;
    std::optional<QString> AccountType;
    std::optional<QString> AccountNumber;
    std::optional<QString> BankID;
    std::optional<QString> BranchID;
    std::optional<QString> Currency;
    std::optional<double> Balance;
    std::optional<QString> DateOrder;
    std::optional<bool> DeterministicReference;
    std::optional<bool> PayeeMemoDuplicate;
};

// The program's arguments as the window's start-up sees them.
struct TCommandLine
{
    // The arguments that are no option, in order.
    QStringList Arguments;
    // Set when a self-update step could not finish: every argument is ignored.
    bool SetupMode = false;
    // Print the transactions of the inputs instead of converting them.
    bool ListOnly = false;
    // In a start with a window: load the inputs at once (as when opened from the
    // desktop), instead of only putting the last one into the file-name box.
    bool LoadInputs = false;
    // Convert what could be read of an input that ends in the middle of a
    // record; without it such an input is taken for a failed download and
    // nothing is written.
    bool Partial = false;
    TOutputOverrides Overrides;
};

// What loading one file found that the user should check: the readers never
// reject input, so this is where their guesses are told.
struct TFileReport
{
    QString FileName;
    qsizetype Transactions = 0;
    TReadNotes Notes;
    // The bytes do not look like text (NUL bytes, mostly control characters).
    bool LooksBinary = false;
    // Lines of a UTF-8 file that were not valid UTF-8 and were read as Windows-1252.
    qsizetype WesternLines = 0;
    qsizetype FirstWesternLine = 0;
    // The encoding guessed for a file without a byte-order mark when it is not the
    // UTF-8 or Windows-1252 read by default (EncodedLines::GuessedCodePage); 0 otherwise.
    int GuessedCodePage = 0;
    // Where the file's transactions begin in the workbench's list.
    qsizetype First = 0;
    // The day/month order the file's own dates prove ("d/m/y"; a CSV file's
    // recognised or profile order counts as proved), empty when they prove
    // none; and the order its dates are read in now.
    QString ProvedOrder;
    QString ReadOrder;
    // This file proved the order that files proving none were read again in:
    // those files' names, and the order ("D/M/Y").
    QStringList Redated;
    QString RedatedOrder;
    // A CSV file: how it was read, and why the chosen profile could not be used.
    std::optional<TCsvLayout> Csv;
    QString ProfileError;
    // A CSV file whose encoding was detected, in a workbench with a window: what
    // the detection read it as ("UTF-8", "UTF-16LE", "UTF-16BE", "windows-1252",
    // "windows-1250", "windows-1251").
    QString DetectedEncoding;
};

// What a command-line conversion did, for the exit code.
struct TCommandLineResult
{
    int InputsRead = 0;
    bool OutputWritten = false;
    // The arguments cannot be used (a profile that is none, the output among
    // the inputs); the text says why and nothing was read.
    QString ArgumentError;
};

// The workbench: the transactions loaded, the rows of the grid, and the values of
// every control of the main window as plain fields. The window draws these fields
// and forwards its events to the operations below; dialogs, message boxes and
// event processing go through IMainWindowUI, so all of it runs without a window.
class TfmMain : public ITranslatable
{
public:
    // ui is not owned and must outlive the object.
    explicit TfmMain(IMainWindowUI &ui);
    virtual ~TfmMain();
    TfmMain(const TfmMain &) = delete;
    TfmMain &operator=(const TfmMain &) = delete;

    // --- life cycle (main_window_settings.cpp) ---
    // Start-up: restores every setting into its control and looks at the command
    // line. True when that wrote an output file.
    bool FormCreate();
    // Stores every setting; never refuses to close.
    bool FormCloseQuery();
    void FormDestroy();
    // Applies one text of the window's section of a language file (section
    // "TfmMain"); after all of them the column titles are rebuilt.
    void Translate(int iKey, const QString &value) override;
    QString GetTranslateSectionName() const override { return QStringLiteral("TfmMain"); }
    void PostTranslate() override;

    // --- loading (main_window_loading.cpp) ---
    // Reads one file and appends its transactions; the rows are not touched.
    // True when the file could be read and was handed to a reader.
    bool LoadFile(const QString &aFileName);
    void ReloadFile();
    // Reads every file loaded since the workbench was last cleared again (the
    // CSV panels' changes, "Parse as is").
    void ReloadFiles();
    // True when the file exists and has an extension the workbench loads.
    bool LoadFileIfSupported(const QString &aFileName);
    static bool IsSupportedInput(const QString &aFileName);
    // Clears the workbench, destroying the transactions it holds.
    void ClearListView();
    void AddTransactionCallback(TParsedTransaction *T);
    bool LoadingProgress(int mode, int progress);
    void ChangeDateFormat();
    // Browse: the open dialog, then every chosen file.
    void btReadFileClick();
    // Clears the workbench and loads the files in order, as Browse does after its
    // dialog. Returns the files that were not loaded: missing, of a kind no reader
    // takes, or unreadable.
    QStringList LoadFiles(const QStringList &files);
    void edFileNameEnter();
    void edFileNameExit();
    void edFileNameKeyPressEnter();
    void ckNoBodyDetectionClick(bool checked);
    void cbInputDateFormatChange(int index);
    bool FileNameShowsPlaceholder() const;
    // What the files loaded since the workbench was last cleared gave cause to
    // check, one line each (empty when nothing), and the one-line summary of the
    // status bar.
    QStringList LoadReportLines() const;
    QString LoadReportSummary() const;

    // --- review (main_window_review.cpp) ---
    void PopulateColumnHeader();
    void UpdateTransactionsView();
    void RepopulateItems();
    void FillTransactionListItem(TListRow &row);
    QStringList PrepareTransactionView(const TParsedTransaction *T, bool IncludeRowNumber) const;
    // The cell texts of a row, in column order.
    const QStringList &Cells(const TListRow &row) const;
    // The text of one cell of a row: the made cell when the row has its cells,
    // else that column alone, so that sorting formats no other column.
    QString CellText(const TListRow &row, int column) const;
    void lvImportColumnClick(int column);
    // Negative when row1 sorts before row2 under the column's direction.
    int lvImportItemCompare(int column, const TListRow &row1, const TListRow &row2) const;
    // Flips the sign of the row's transaction.
    void lvImportDblClick(qsizetype rowIndex);
    void ckSelectAllClick(bool checked);
    void btChangeAmountSignClick();
    void edYearChange(int newyear);
    void AdjustYear(int newyear);
    void PayeeMappingExit();

    // --- saving (main_window_saving.cpp) ---
    // True when the file was written.
    bool btSaveClick();
    bool SaveOFXFile(const QString &aFileName);
    void PrepareOFXAccountType(TOFXParser::TOFXText &OFXText, const TAccountTypeSet &ATypes);
    QList<TParsedTransaction *> PrepareTransactionList() const;
    bool NeedsReverse() const;
    // btSaveClick's hand-over of the output settings to the writer.
    void HandSettingsToWriter();
    // The name Convert proposes, and the name forced to end in ".ofx".
    QString ProposedOutputName() const;
    static QString ForceOFXExtension(const QString &aFileName);
    // Whether fileName is one of the files loaded since the workbench was last
    // cleared (also under another path or through a link).
    bool IsLoadedInput(const QString &fileName) const;

    // --- command line (main_window_cmdline.cpp) ---
    static void SetCommandLine(const TCommandLine &commandLine);
    static const TCommandLine &CommandLine();
    static void ResetCommandLine();
    static bool isCommandLineQuiet();
    bool LoadFromCommandLine();
    // The existing inputs named on the command line of a start with a window.
    QStringList CommandLineInputs;
    const TCommandLineResult &CommandLineResult() const { return FCommandLineResult; }
    // The rows as a table of the grid's columns, one line per row; columns that
    // are empty in every row are left out.
    void WriteListing(QTextStream &out) const;

    // --- help pane (main_window_hints.cpp) ---
    // Shows s in the pane as it is (AsIs), or the hint for the control named s.
    void SetHint(const QString &s, bool AsIs);

    // --- item lists of the drop-down boxes ---
    static const QStringList &InputDateFormatItems();
    static const QStringList &EncodingItems();
    static const QStringList &AccountTypeItems();
    // The currency codes of edOFXCurrency, duplicates included.
    static const QStringList &CurrencyItems();
    static QStringList TargetItems();

    // --- CSV files (main_window_loading.cpp) ---
    // The profile CSV files are read with: the panel's changes when there are
    // any, else the profile chosen in cbProfiles; false for "[auto]" and for a
    // profile that cannot be read (error says why).
    bool CurrentCsvProfile(TCsvProfile &profile, QString *error = nullptr) const;
    // Chooses a profile (0: "[auto]"), drops the panel's changes and reads the
    // file again.
    void cbProfilesChange(int index);
    // Reads the file again with these roles and settings (the panel's changes).
    void ApplyCsvLayout(const TCsvLayout &layout);
    // Saves the layout of the last CSV file read as profile name, lists it and
    // chooses it. False with the reason shown when it could not be saved.
    bool SaveCsvProfileAs(const QString &name);
    // The layout the last CSV file was read with, if the last file read was one.
    const TCsvLayout *LastCsvLayout() const;
    // The first records of the last CSV file read, for the preview: all of them
    // when the file has fewer than CsvPreviewRecords.
    static constexpr qsizetype CsvPreviewRecords = 50;
    std::vector<QStringList> CsvPreview;
    // The panel's changes to the layout, applied until another profile is chosen.
    std::optional<TCsvProfile> CsvEdited;

    QString cbInputDateFormatText() const;
    QString cbOFXEncodingText() const;
    QString edOFXCurrencyText() const;
    QString cbTargetText() const;
    // Index of text among items, or -1.
    static int IndexOfItem(const QStringList &items, const QString &text);

    // --- controls ---
    QString Caption;
    QString edFileName;
    QStringList meFileSource;
    int cbInputDateFormatIndex = 0;
    int edYear = 0;
    int edYearMin = 1900;
    int edYearMax = 9999;
    bool ckSelectAll = true;
    bool ckNoBodyDetection = false;
    int rgCreditCardSwitch = 0;
    // Rules "original=new value", in order.
    QStringList PayeeMapping;
    TListView lvImport;

    int cbOFXEncodingIndex = 0;
    double edOFXBalance = 0;
    bool ckPayeeMemoDuplicate = true;
    int edOFXCurrencyIndex = 0;
    QString edOFXBankID;
    QStringList edOFXBankIDItems;
    QString edOFXAccountNumber = QStringLiteral("10000001");
    QStringList edOFXAccountNumberItems;
    QString cbOFXAccountType = QStringLiteral("CHECKING");
    QStringList cbTargetItems;
    int cbTargetIndex = 0;
    int cbTargetDropDownCount = 10;
    QString cbBranchID;
    bool ckDeterministicReference = false;
    bool ckOpenAfterSave = false;
    // The help pane: its text, whether its "Help" button shows, and the address
    // the button opens.
    QString laHelpHint;
    bool btHintVisible = false;
    QString HintButtonURL;
    // The INTU.BID box of a panel that is never shown.
    QString edINTUBID = QStringLiteral("3000");
    QStringList cbProfilesItems;
    int cbProfilesIndex = -1;

    TFileDialogState OpenDialog1;
    TFileDialogState SaveDialog1;

    int FormTop = 0;
    int FormLeft = 0;
    int FormWidth = 756;
    int FormHeight = 475;
    bool Maximized = false;

    bool FirstTime = false;
    bool FirstTimeRun = false;
    QString SystemDecimalSeparator;
    QString ProfilesFolder;
    QString LanguageFolder;

    // The workbench: every transaction reported since it was last cleared, in the
    // order reported. Owned.
    QList<TParsedTransaction *> transactions;
    // One entry per file loaded since the workbench was last cleared.
    std::vector<TFileReport> LoadReport;

    // Translatable texts the logic shows.
    QString PlaceholderText = QStringLiteral("Type a file name here or browse and load...");
    QString CannotSaveText = QStringLiteral("Cannot save to this file");
    QString RenameFileText =
        QStringLiteral("Please rename the file, so it does not have accented characters.");
    QString ReadFailedText =
        QStringLiteral("%1 changed or could not be read to its end while loading; nothing of it was loaded.");
    QString AllFilesText = QStringLiteral("All Files");
    QString AllSupportedText = QStringLiteral("All supported files");
    QString OpenDialogTitle = QStringLiteral("Open");
    QString SaveDialogTitle = QStringLiteral("Save As");
    QString AutoProfileText = QStringLiteral("auto");
    QString NothingToConvertText = QStringLiteral("There is no transaction to convert; %1 was not written.");
    QString NothingCheckedText = QStringLiteral("No transaction is checked: there is nothing to convert.");
    QString ReportDatesText = QStringLiteral("%1: dates that could not be read: %2 (first on line %3)");
    QString ReportAmountsText =
        QStringLiteral("%1: amounts that could not be read and became 0.00: %2 (first on line %3)");
    QString ReportUnfinishedText = QStringLiteral(
        "%1 ends in the middle of the record that begins on line %2: the file may be cut short");
    QString ReportNotTextText = QStringLiteral("%1 does not look like a text file");
    QString ReportNoTransactionText = QStringLiteral("%1: no transaction found");
    QString ReportWesternText =
        QStringLiteral("%1: lines that were not valid UTF-8, read as Windows-1252: %2 (first on line %3)");
    QString ReportReadAsText = QStringLiteral("%1: read as %2");
    QString ReportRedatedText =
        QStringLiteral("%1 proved the date order %2: the dates of %3 were read again in that order");
    QString ReportSummaryText = QStringLiteral("%1 {1:transaction|transactions} read from %2 {2:file|files}");
    QString ReportSummaryNotesText = QStringLiteral(
        "%1 {1:transaction|transactions} read from %2 {2:file|files}; %3 {3:thing|things} to check");
    QString ReadingText = QStringLiteral("Reading %1");
    QString ReportProfileText =
        QStringLiteral("%1: the profile could not be used (%2); the columns were recognised instead");
    QString ReportPendingText = QStringLiteral("%1: rows not yet booked, loaded unchecked: %2 (first on line %3)");
    QString ReportNotReadText = QStringLiteral("%1: rows read as no transaction: %2 (first on line %3)");
    QString ProfileSaveFailedText = QStringLiteral("The profile was not saved: %1");
    QString WritingText = QStringLiteral("Writing %1");
    QString ForeignLinkText = QStringLiteral(
        "%1 is a link that another user made in a folder every user can write to: it was not followed, "
        "and nothing was written.");
    QString DanglingLinkText =
        QStringLiteral("%1 is a link to a file that does not exist: it was not followed, and nothing was written.");
    QString OutputIsInputText = QStringLiteral(
        "%1 is one of the files loaded: converting into it would replace it. Choose another name.");

    // The language-file keys of the texts above that have no key of the
    // classic window (from 10540 on), with their English texts; Translate
    // applies them.
    struct TTextKey
    {
        int Key;
        QString TfmMain::*Text;
    };
    static std::span<const TTextKey> LogicTextKeys();

private:
    void RestoreSettings();
    void RestoreInputDateFormat();
    void FillProfiles();
    void ApplyOverrides(const TOutputOverrides &overrides);
    // Whether the first argument is a profile, which it then chooses; nothing
    // with the argument error set when the quiet run cannot go on.
    std::optional<bool> TakeCommandLineProfile(const QStringList &args);
    // Makes the order of the "Dates:" box the preferred date order, when the user
    // chose one; called before every load.
    void ApplyChosenDateOrder();
    // After transactions were re-dated: split parts follow their transaction and
    // accounts learn their new date range.
    void DatesChanged();
    // The order dates are read in when nothing proves one: the box's when the
    // user chose it, else the date reader's own default.
    QString BaseDateOrder() const;
    // Reads the dates of a loaded file again in order; with mark, a date that
    // this changes gets the warning mark. True when any date changed.
    bool RedateFile(TFileReport &report, const QString &order, bool mark);
    // After a file was loaded: files whose dates prove no order are read in the
    // order the other files of the load prove (the most of them), each file
    // that proves one keeps its own, and the box shows the order used.
    void SettleDateOrders();
    // The check marks of the rows of each loaded file, by position in the file,
    // and putting them back after the same files were read again.
    std::vector<std::vector<bool>> CheckMarksByFile() const;
    void RestoreCheckMarks(const QStringList &files, const std::vector<std::vector<bool>> &marks);
    void BuildOpenDialogFilter();
    void SortRows(int column);

    IMainWindowUI &FUI;
    int FSortColumn = -1;
    bool FDateOrderChosen = false;
    // The date reader's order at start, before any file taught it another.
    QString FDefaultDateOrder;
    // The end balance was given for this run (on the command line).
    bool FBalanceGiven = false;
    // Whether LoadFile keeps the lines of the file for the raw view.
    bool FKeepFileSource = true;
    int FProgressTicks = 0;
    QString FProgressStep;
    class TOFXOutput;
    TOFXOutput *FOutput = nullptr;
    TCommandLineResult FCommandLineResult;
};
