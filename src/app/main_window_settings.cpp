// The window's life cycle: start-up restores every setting into its control,
// closing stores them again.

#include "app/main_window.h"

#include "app/HintHelper.h"
#include "app/currencies.h"
#include "app/settings/settings_helper.h"
#include "app/view/ParsedTransactionView.h"
#include "formats/ofx/OFXParser.h"
#include "i18n/Translator.h"
#include "platform/AppIdentity.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Locale.h"
#include "services/InstallReport.h"
#include "recognition/DateHelper.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Every setting in this file goes to the application's store. The store is created on first use
// and has no file until InitStorages runs, so reads made before that return their defaults and
// writes are dropped.
TStorage &Store()
{
    return TStorage::AppStorage();
}

// The stored text is matched exactly and case-sensitively. A missing key yields defaultText, and
// any text not in the list selects entry 0, including a default that is itself not in the list.
// For example, a stored "Hebrew" gives 2 in EncodingItems, while "hebrew" gives 0.
int SelectStored(const QStringList &items, const QString &key, const QString &defaultText)
{
    const int index = TfmMain::IndexOfItem(items, Store().ReadString(key, defaultText));
    return index < 0 ? 0 : index;
}

// An out-of-range index, such as -1 for an empty list, gives an empty string, and that empty text
// is what FormCloseQuery then stores.
QString ItemText(const QStringList &items, int index)
{
    return index >= 0 && index < items.size() ? items[index] : QString();
}

// The result of mkpath is not checked, so the path is returned even when it could not be created;
// FillProfiles then finds no profiles there.
QString CreateFolder(const QString &folder)
{
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// The preferred date order is read once, here at construction.
TfmMain::TfmMain(IMainWindowUI &ui) : FUI(ui), FDefaultDateOrder(TDateHelper::PreferredDateFormat()) {}

// The form is removed from a translator only when ExistingTranslator returns one; FormDestroy
// repeats the same two steps.
TfmMain::~TfmMain()
{
    if (TMorvaneTranslator *translator = ExistingTranslator())
        translator->RemoveForm(this);
    ClearListView();
}

// Settings store the text of an entry, not its position, but RestoreInputDateFormat also uses
// GetDateFormatIndex's result as a position in this list.
const QStringList &TfmMain::InputDateFormatItems()
{
    static const QStringList items{QStringLiteral("M/D/Y"), QStringLiteral("D/M/Y"), QStringLiteral("Y/M/D")};
    return items;
}

const QStringList &TfmMain::EncodingItems()
{
    static const QStringList items{QStringLiteral("Western"), QStringLiteral("Unicode"),
                                   QStringLiteral("Hebrew"), QStringLiteral("Japanese")};
    return items;
}

const QStringList &TfmMain::AccountTypeItems()
{
    static const QStringList items{QStringLiteral("CHECKING"), QStringLiteral("SAVINGS"),
                                   QStringLiteral("CREDIT CARD"), QStringLiteral("CREDITLINE"),
                                   QStringLiteral("INVESTMENT")};
    return items;
}

const QStringList &TfmMain::CurrencyItems()
{
    return TCurrencyList::BoxCodes();
}

// Builds a new list on each call, unlike the static lists above.
QStringList TfmMain::TargetItems()
{
    QStringList items;
    TOFXParser::FillOFXVersions(items);
    return items;
}

int TfmMain::IndexOfItem(const QStringList &items, const QString &text)
{
    return static_cast<int>(items.indexOf(text));
}

QString TfmMain::cbInputDateFormatText() const
{
    return ItemText(InputDateFormatItems(), cbInputDateFormatIndex);
}

QString TfmMain::cbOFXEncodingText() const
{
    return ItemText(EncodingItems(), cbOFXEncodingIndex);
}

QString TfmMain::edOFXCurrencyText() const
{
    return ItemText(CurrencyItems(), edOFXCurrencyIndex);
}

QString TfmMain::cbTargetText() const
{
    return ItemText(cbTargetItems, cbTargetIndex);
}

// The numbered steps depend on their order. The store must be assigned in step 6 before anything
// is read, and translation in step 12 runs before FillProfiles so the automatic profile entry gets
// translated text. Returns true when LoadFromCommandLine handled the start, which skips restoring
// the geometry and setting FirstTime.
bool TfmMain::FormCreate()
{
    // 1
    FirstTime = false;
    FirstTimeRun = false;
    // 2, 3
    Caption = AppIdentity::Caption();
    SystemDecimalSeparator = LocaleInfo::DecimalSeparator();
    // 4
    edOFXCurrencyIndex = 0;
    SetTranslatorAppName(AppIdentity::InternalName());
    // 5
    BuildOpenDialogFilter();
    SaveDialog1.Filter = QStringLiteral("(*.OFX,*.ASO)|*.OFX;*.ASO");
    SaveDialog1.Title = SaveDialogTitle;
    ClearListView();

    // 6. A quiet conversion is not the program's first start: the first-run
    // notice belongs to the first start with a window, and a quiet run writes
    // no setting.
    TStorage::InitStorages(AppIdentity::InternalName());
    // An absent or empty "installed" value marks a first run. Quiet runs set FirstTimeRun but
    // write nothing, so every quiet run before the first windowed start counts as a first run
    // again.
    if (Store().ReadString(QStringLiteral("installed")).isEmpty()) {
        FirstTimeRun = true;
        if (!isCommandLineQuiet()) {
            // Only the whole-day part of today's value is stored; for example, 45000.75 is written
            // as "45000".
            const auto days = static_cast<qint64>(std::floor(Clock::Today()));
            Store().WriteString(QStringLiteral("installed"), QString::number(days));
        }
        FUI.ProcessEvents();
        // Only the first start with a window is a new installation; the report
        // waits a few seconds at most and its failures are ignored.
        if (!isCommandLineQuiet())
            SendInstallationReport(AppIdentity::InternalName(), AppIdentity::VersionText());
    }

    // 7
    const QString language = Store().ReadString(QStringLiteral("language"), GetTranslator().Language());
    // The stored language defaults to the translator's current one, so SetLanguage runs only when
    // another language was stored.
    if (language != GetTranslator().Language())
        GetTranslator().SetLanguage(language);

    // 8
    const QString loadPath = Store().ReadString(QStringLiteral("loadpath"));
    // A remembered path is used only while it is still an existing file, and it is split into the
    // dialog's start folder and file name.
    if (!loadPath.isEmpty() && QFileInfo(loadPath).isFile()) {
        OpenDialog1.InitialDir = QFileInfo(loadPath).path();
        OpenDialog1.FileName = QFileInfo(loadPath).fileName();
    }
    const QString savePath = Store().ReadString(QStringLiteral("savepath"));
    if (!savePath.isEmpty() && QFileInfo(savePath).isFile()) {
        SaveDialog1.InitialDir = QFileInfo(savePath).path();
        SaveDialog1.FileName = QFileInfo(savePath).fileName();
    }

    // 9, 10
    RestoreSettings();

    // 11
    const int year = DateTimeUtil::YearOf(Clock::Today());
    // The year box spans 1900 to a century past the current year, and the current year also
    // becomes the date reader's default year.
    edYearMin = 1900;
    edYearMax = year + 100;
    edYear = year;
    TDateHelper::DefaultYear = year;

    // 12
    QString makerFolder = TStorage::MakerStorage().StorageFolder();
    // StorageFolder is the maker file's folder including its trailing separator, and it is empty
    // when InitStorages assigned no file. The Documents fallback also ends in a separator, so
    // appending "CSV Mappings/" below forms a valid path.
    if (makerFolder.isEmpty())
        makerFolder = Folders::WithTrailingSeparator(Folders::Documents());
    LanguageFolder = PrepareUserLanguageFolder(makerFolder, AppIdentity::InternalName());
    // Column headers are built after translation, so they use the titles that Translate handed to
    // TParsedTransactionView.
    GetTranslatorWithPath(LanguageFolder).Translate(this);
    PopulateColumnHeader();

    // 13
    ckOpenAfterSave = Store().ReadBoolean(QStringLiteral("OpenAfterSave"), false);

    // 14
    ProfilesFolder = CreateFolder(makerFolder + QStringLiteral("CSV Mappings/"));
    FillProfiles();

    // 15
    edFileNameExit();

    // 16
    if (LoadFromCommandLine())
        return true;

    // 17
    if (!isCommandLineQuiet()) {
        // For each missing or unparsable value, the current geometry is kept as the default; a
        // quiet command-line run leaves the geometry untouched and FirstTime false.
        FormTop = Store().ReadInteger(QStringLiteral("formtop"), FormTop);
        FormLeft = Store().ReadInteger(QStringLiteral("formleft"), FormLeft);
        FormWidth = Store().ReadInteger(QStringLiteral("formwidth"), FormWidth);
        FormHeight = Store().ReadInteger(QStringLiteral("formheight"), FormHeight);
        SetHint(QString(), false);
        FUI.ProcessEvents();
        FirstTime = true;
    }
    return false;
}

void TfmMain::RestoreSettings()
{
    // ReadStringList clears PayeeMapping before reading; the list is left as it was only when the
    // store has no file.
    Store().ReadStringList(QStringLiteral("payeemapping"), PayeeMapping);
    ckNoBodyDetection = Store().ReadBoolean(QStringLiteral("nobodydetection"), ckNoBodyDetection);
    rgCreditCardSwitch = Store().ReadInteger(QStringLiteral("creditcardswitch"), 0);
    RestoreInputDateFormat();
    cbOFXEncodingIndex = SelectStored(EncodingItems(), QStringLiteral("encoding"), QStringLiteral("Western"));
    // Switching payee and description is reset to off at every start rather than read from the
    // store.
    TOFXParser::SetSwitchPayeeDescription(false);
    cbOFXAccountType = Store().ReadString(QStringLiteral("DefaultAccountType"), cbOFXAccountType);
    edOFXBankID = Store().ReadString(QStringLiteral("DefaultBankID"), edOFXBankID);
    edOFXAccountNumber = Store().ReadString(QStringLiteral("DefaultAccountNumber"), edOFXAccountNumber);
    cbBranchID = Store().ReadString(QStringLiteral("BranchNumber"), cbBranchID);
    ckPayeeMemoDuplicate = Store().ReadBoolean(QStringLiteral("payeememoduplicate"), ckPayeeMemoDuplicate);
    // The default is the currency currently shown, which is entry 0 because FormCreate set the
    // index earlier, so an unknown stored code also lands on the first code.
    edOFXCurrencyIndex =
        SelectStored(CurrencyItems(), QStringLiteral("DefaultCurrency"), edOFXCurrencyText());
    ckDeterministicReference =
        Store().ReadBoolean(QStringLiteral("deterministicreference"), ckDeterministicReference);

    TOFXParser::FillOFXVersions(cbTargetItems);
    // The drop-down shows at most ten rows: 4 versions give 4, and 14 give 10.
    cbTargetDropDownCount = cbTargetItems.size() < 10 ? static_cast<int>(cbTargetItems.size()) : 10;
    cbTargetIndex = SelectStored(cbTargetItems, QStringLiteral("ofxversion"), QString());
    RestoreInputDateFormat();
}

void TfmMain::RestoreInputDateFormat()
{
    const QString key = QStringLiteral("inputdateformat");
    // This is true as soon as the key exists, even when its text matches no entry; such text then
    // selects "M/D/Y" at index 0.
    FDateOrderChosen = Store().ValueStored(key);
    if (FDateOrderChosen) {
        cbInputDateFormatIndex = SelectStored(InputDateFormatItems(), key, QString());
        return;
    }
    // Nothing stored yet: show the order the date reader prefers anyway, so that
    // storing the box on closing does not turn a default into a choice.
    const int preferred = TDateHelper::GetDateFormatIndex(TDateHelper::PreferredDateFormat());
    // If GetDateFormatIndex does not find the preferred order, the first entry is used.
    cbInputDateFormatIndex = preferred < 0 ? 0 : preferred;
}

// Lists the profile files sorted by name, with the bracketed automatic entry at index 0; with no
// files the list stays empty and the index stays -1. For example, a.csvmap and b.csvmap give
// "[AutoProfileText]", "a", "b". A later translation of key 10421 changes that first entry only
// after the next call here.
void TfmMain::FillProfiles()
{
    cbProfilesItems.clear();
    cbProfilesIndex = -1;
    const QStringList profiles =
        QDir(ProfilesFolder).entryList({QStringLiteral("*.csvmap")}, QDir::Files, QDir::Name);
    if (profiles.isEmpty())
        return;
    cbProfilesItems << u'[' + AutoProfileText + u']';
    for (const QString &profile : profiles)
        cbProfilesItems << QFileInfo(profile).completeBaseName();
    cbProfilesIndex = 0;
    const QString stored = Store().ReadString(QStringLiteral("CurrentProfile"));
    // The stored profile is restored only while its file still exists and its name is found after
    // the automatic entry; otherwise the automatic entry at index 0 stays selected.
    if (!stored.isEmpty() && QFileInfo(ProfilesFolder + stored + QStringLiteral(".csvmap")).isFile()) {
        const int index = IndexOfItem(cbProfilesItems, stored);
        if (index > 0)
            cbProfilesIndex = index;
    }
}

// Stores each setting and always allows the window to close. Every write goes through Modify,
// which saves the file at once, so each line here is a separate save. Before each change, Modify
// reloads the file if it changed on disk while no change of ours was pending.
bool TfmMain::FormCloseQuery()
{
    TStorage &s = Store();
    s.WriteString(QStringLiteral("inputdateformat"), cbInputDateFormatText());
    // When the field is empty or shows the placeholder, the last stored load path is kept.
    if (!edFileName.isEmpty() && !FileNameShowsPlaceholder())
        s.WriteString(QStringLiteral("loadpath"), edFileName);
    if (!SaveDialog1.FileName.isEmpty())
        s.WriteString(QStringLiteral("savepath"), SaveDialog1.FileName);
    s.WriteBoolean(QStringLiteral("OpenAfterSave"), ckOpenAfterSave);
    s.WriteBoolean(QStringLiteral("deterministicreference"), ckDeterministicReference);
    s.WriteString(QStringLiteral("DefaultCurrency"), edOFXCurrencyText());
    s.WriteString(QStringLiteral("DefaultBankID"), edOFXBankID);
    s.WriteString(QStringLiteral("DefaultAccountNumber"), edOFXAccountNumber);
    // An empty list removes both its count and its section, so nothing stale is read back at the
    // next start.
    s.WriteStringList(QStringLiteral("BankIDList"), edOFXBankIDItems);
    s.WriteStringList(QStringLiteral("AccountNumberList"), edOFXAccountNumberItems);
    s.WriteBoolean(QStringLiteral("payeememoduplicate"), ckPayeeMemoDuplicate);
    s.WriteString(QStringLiteral("DefaultAccountType"), cbOFXAccountType);
    s.WriteString(QStringLiteral("BranchNumber"), cbBranchID);
    s.WriteString(QStringLiteral("encoding"), cbOFXEncodingText());
    s.WriteString(QStringLiteral("ofxversion"), cbTargetText());
    s.WriteString(QStringLiteral("inputdateformat"), cbInputDateFormatText());
    s.WriteInteger(QStringLiteral("formtop"), FormTop);
    s.WriteInteger(QStringLiteral("formleft"), FormLeft);
    s.WriteInteger(QStringLiteral("formwidth"), FormWidth);
    s.WriteInteger(QStringLiteral("formheight"), FormHeight);
    s.WriteBoolean(QStringLiteral("Maximized"), Maximized);
    // Both the automatic entry (index 0) and an empty list (index -1) remove the stored profile,
    // so the next start selects the automatic entry.
    if (cbProfilesIndex > 0)
        s.WriteString(QStringLiteral("CurrentProfile"), ItemText(cbProfilesItems, cbProfilesIndex));
    else
        s.DeleteValue(QStringLiteral("CurrentProfile"));
    s.WriteBoolean(QStringLiteral("nobodydetection"), ckNoBodyDetection);
    s.WriteInteger(QStringLiteral("creditcardswitch"), rgCreditCardSwitch);
    s.WriteStringList(QStringLiteral("payeemapping"), PayeeMapping);
    return true;
}

void TfmMain::FormDestroy()
{
    if (TMorvaneTranslator *translator = ExistingTranslator())
        translator->RemoveForm(this);
    ClearListView();
}

// Rebuilds the column headers after a language change so they show the new titles.
void TfmMain::PostTranslate()
{
    PopulateColumnHeader();
}

// Maps translation keys to the QString members they fill; Translate assigns through these member
// pointers and checks the entries in table order.
std::span<const TfmMain::TTextKey> TfmMain::LogicTextKeys()
{
    static const TTextKey keys[] = {
        {10540, &TfmMain::RenameFileText},
        {10541, &TfmMain::ReadFailedText},
        {10542, &TfmMain::NothingToConvertText},
        {10543, &TfmMain::NothingCheckedText},
        {10544, &TfmMain::ReportDatesText},
        {10545, &TfmMain::ReportAmountsText},
        {10546, &TfmMain::ReportUnfinishedText},
        {10547, &TfmMain::ReportNotTextText},
        {10548, &TfmMain::ReportNoTransactionText},
        {10549, &TfmMain::ReportWesternText},
        {10550, &TfmMain::ReportRedatedText},
        {10551, &TfmMain::ReportSummaryText},
        {10552, &TfmMain::ReportSummaryNotesText},
        {10553, &TfmMain::ReadingText},
        {10554, &TfmMain::WritingText},
        {10555, &TfmMain::ReportProfileText},
        {10556, &TfmMain::ProfileSaveFailedText},
        {10557, &TfmMain::ForeignLinkText},
        {10558, &TfmMain::DanglingLinkText},
        {10559, &TfmMain::OutputIsInputText},
        {10604, &TfmMain::ReportPendingText},
        {10605, &TfmMain::ReportNotReadText},
        {10620, &TfmMain::ReportReadAsText},
    };
    return keys;
}

void TfmMain::Translate(int iKey, const QString &value)
{
    // A key taken by the hint helper stops here, so it never reaches the table or the switch
    // below.
    if (THintHelper::SetHintText(iKey, value))
        return;
    for (const TTextKey &k : LogicTextKeys()) {
        if (k.Key == iKey) {
            this->*k.Text = value;
            return;
        }
    }
    switch (iKey) {
    case 10211: {
        // The check runs before PlaceholderText changes, so a field still showing the old
        // placeholder gets the new text, while a real file name stays as it is.
        const bool shown = FileNameShowsPlaceholder();
        PlaceholderText = value;
        if (shown)
            edFileName = value;
        break;
    }
    case 10063:
        CannotSaveText = value;
        break;
    // The open filter is rebuilt whenever one of the texts it is built from changes, here and for
    // key 10630.
    case 10066:
        AllFilesText = value;
        BuildOpenDialogFilter();
        break;
    case 10630:
        AllSupportedText = value;
        BuildOpenDialogFilter();
        break;
    case 10043:
        OpenDialogTitle = value;
        OpenDialog1.Title = value;
        break;
    // FormCreate already copied the untranslated SaveDialogTitle into the dialog in step 5, before
    // translation ran, so the dialog's title is set directly here as well.
    case 10044:
        SaveDialogTitle = value;
        SaveDialog1.Title = value;
        break;
    case 10421:
        AutoProfileText = value;
        break;
    // Any key not matched above is passed on as a column title.
    default:
        // Column titles; any other key is no text of the logic.
        TParsedTransactionView::SetTitle(iKey, value);
        break;
    }
}
