#pragma once

#include <QHash>
#include <QString>

#include <span>

// The main window's own texts by their language-file key (section "TfmMain"):
// captions, menus, labels and the messages the window itself shows. The
// workbench's texts, the column titles and the hints have keys of the same
// section but live with the workbench.
namespace WindowText {
enum : int
{
    Browse = 10003,
    SelectAll = 10011,
    TransactionsPage = 10015,
    SourcePage = 10016,
    FileMenu = 10029,
    LoadItem = 10030,
    SaveItem = 10031,
    ExitItem = 10032,
    EditMenu = 10033,
    LanguageMenu = 10036,
    AddEditTranslationItem = 10037,
    HelpMenu = 10038,
    AboutItem = 10039,
    OnlineHelpItem = 10040,
    CheckForUpdatesItem = 10046,
    SubmitTranslationItem = 10048,
    AccountType = 10070,
    BankID = 10071,
    OpenAfterSave = 10084,
    TableViewPage = 10100,
    RawViewPage = 10101,
    ChangeAmountSign = 10205,
    Paste = 10208,
    AccountNumber = 10210,
    PayeeMappingPage = 10411,
    Target = 10412,
    BranchID = 10420,
    Dates = 10422,
    SetYear = 10423,
    EndBalance = 10432,
    Currency = 10433,
    PayeeMemoDuplicate = 10434,
    DeterministicReference = 10435,
    Convert = 10436,
    OpenMappingFolderItem = 10437,
    Encoding = 10438,
    // Texts of this window that the classic window had no key for.
    DateOrder = 10500,
    LogPage = 10501,
    OriginalColumn = 10502,
    NewValueColumn = 10503,
    SupportedForms = 10504,
    DeleteRule = 10505,
    ToggleChecksItem = 10506,
    ReportItem = 10507,
    ReportButton = 10508,
    OpenFolder = 10509,
    Written = 10510,
    Progress = 10511,
    NotLoaded = 10512,
    ReportTitle = 10513,
    ReportNothing = 10514,
    SelectGuessed = 10515,
    NotAvailable = 10516,
    OnlineHelpFeature = 10520,
    ReplaceQuestion = 10521,
    OpenGuide = 10522,
    Ok = 10523,
    GuideNotAvailable = 10524,
    // The six lines of the first-run notice.
    NoticeLine1 = 10525,
    NoticeLine6 = 10530,
    // The separator box's "auto" item, naming the separator recognised.
    SeparatorAuto = 10531,
    // The CSV panels (10540 to 10559 are the workbench's texts).
    CsvGroup = 10560,
    Profile = 10561,
    SaveProfile = 10562,
    Separator = 10563,
    ParseAsIs = 10564,
    CsvColumnsPage = 10565,
    ProfileNameTitle = 10566,
    ProfileNamePrompt = 10567,
    SeparatorComma = 10568,
    SeparatorSemicolon = 10569,
    SeparatorTab = 10570,
    SeparatorPipe = 10571,
    SeparatorSpace = 10572,
    SummarySeparator = 10573,
    SummaryHeader = 10574,
    SummaryNoHeader = 10575,
    SummarySkipped = 10576,
    SummaryDateOrder = 10577,
    SummaryDecimalMark = 10578,
    SummaryInverted = 10579,
    SummaryCreditCard = 10580,
    SummaryEdited = 10581,
    HintProfiles = 10582,
    HintSaveProfile = 10583,
    HintColumns = 10584,
    // The names of the column roles, in the order of CsvRoles().
    RoleIgnore = 10585,
    RoleAccount = 10599,
    // The encoding box of the CSV panel: the names of the code pages' scripts,
    // and its hint.
    EncodingCentralEuropean = 10600,
    EncodingCyrillic = 10601,
    EncodingWestern = 10602,
    HintCsvEncoding = 10603,
    // 10604 and 10605 are the workbench's texts again.
};
} // namespace WindowText

class TWindowTexts
{
public:
    struct TEntry
    {
        int Key;
        const char *Text;
    };
    // Every key of the table with its English text, in key order.
    static std::span<const TEntry> BuiltIn();
    static bool Owns(int key);

    // The current text of a key of the table (the English one until replaced).
    QString Text(int key) const;
    // Replaces the text of a key of the table; false for any other key.
    bool Set(int key, const QString &value);

private:
    QHash<int, QString> FReplaced;
};
