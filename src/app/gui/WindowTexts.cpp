/*
 * Holds the English texts of the window's keys in a fixed table. An instance overlays translated
 * replacements in a hash. Set accepts only keys present in the table. Text returns the replacement
 * if there is one, else the English text, else an empty string.
 */
#include "app/gui/WindowTexts.h"

#include <algorithm>

namespace {

using namespace WindowText;

// Entries written as NoticeLine1 + n and RoleIgnore + n fill the keys between the named ones. The
// & before a letter is Qt's mnemonic marker and stays in the text. The placeholders such as %1 are
// kept as written for the code that fills them.
const TWindowTexts::TEntry kTexts[] = {
    {Browse, "&Browse"},
    {SelectAll, "Select &All"},
    {TransactionsPage, "Transactions"},
    {SourcePage, "Source"},
    {FileMenu, "&File"},
    {LoadItem, "Load..."},
    {SaveItem, "Save..."},
    {ExitItem, "Exit"},
    {EditMenu, "&Edit"},
    {LanguageMenu, "&Language"},
    {AddEditTranslationItem, "Add/Edit translation..."},
    {HelpMenu, "&Help"},
    {AboutItem, "About"},
    {OnlineHelpItem, "Online Help"},
    {CheckForUpdatesItem, "Check For Updates..."},
    {SubmitTranslationItem, "Submit selected translation"},
    {AccountType, "Account Type"},
    {BankID, "Bank ID"},
    {OpenAfterSave, "Open After Save"},
    {TableViewPage, "Table View"},
    {RawViewPage, "Raw View"},
    {ChangeAmountSign, "Chan&ge + / -"},
    {Paste, "&Paste"},
    {AccountNumber, "Account #:"},
    {PayeeMappingPage, "Payee Mapping"},
    {Target, "Target:"},
    {BranchID, "Branch ID:"},
    {Dates, "Dates:"},
    {SetYear, "Set year if missing:"},
    {EndBalance, "End balance:"},
    {Currency, "Currency:"},
    {PayeeMemoDuplicate, "Duplicate Payee as Memo when missing"},
    {DeterministicReference, "Generate the reference from date, amount, payee, check"},
    {Convert, "&Convert"},
    {OpenMappingFolderItem, "Open Mapping Folder"},
    {Encoding, "Encoding:"},
    {DateOrder, "Order:"},
    {LogPage, "Log"},
    {OriginalColumn, "Original"},
    {NewValueColumn, "New value"},
    {SupportedForms, "Supported forms for \"original\": Payee, Payee*, *Payee, *Payee*"},
    {DeleteRule, "&Delete Rule"},
    {ToggleChecksItem, "Check or Uncheck Selected Rows"},
    {ReportItem, "What to Check..."},
    {ReportButton, "Show what to check..."},
    {OpenFolder, "Open folder"},
    {Written, "Written: %1"},
    {Progress, "%1: %2 {2:transaction|transactions}"},
    {NotLoaded, "Not loaded (missing, unreadable, or not a QIF, OFX or CSV file): %1"},
    {ReportTitle, "What to check before converting"},
    {ReportNothing, "Nothing: every date and amount was read as written."},
    {SelectGuessed, "Select the Rows to Check"},
    {NotAvailable, "%1 is not available in this version of the program."},
    {OnlineHelpFeature, "The online help"},
    {ReplaceQuestion, "%1 already exists. Do you want to replace it?"},
    {OpenGuide, "Open guide"},
    {Ok, "Ok"},
    {GuideNotAvailable, "The guide is not available in this version of the program."},
    {NoticeLine1, "IMPORTANT! Please read below."},
    {NoticeLine1 + 1, "<br>Before converting, make sure to set the following:"},
    {NoticeLine1 + 2, "- Account Type - Checking or Credit Card, make sure to select it before converting"},
    {NoticeLine1 + 3, "- Account # - Enter actual account number, change for different accounts"},
    {NoticeLine1 + 4, "- Bank ID - Leave empty unless you know you need to set it</li>"},
    {NoticeLine6, "- Backup your accounting software data file before importing"},
    {SeparatorAuto, "auto (%1)"},
    {CsvGroup, "CSV file"},
    {Profile, "Profile:"},
    {SaveProfile, "Sa&ve as Profile..."},
    {Separator, "Separator:"},
    {ParseAsIs, "Parse as is"},
    {CsvColumnsPage, "CSV Columns"},
    {ProfileNameTitle, "Save as Profile"},
    {ProfileNamePrompt, "Name of the profile:"},
    {SeparatorComma, "comma"},
    {SeparatorSemicolon, "semicolon"},
    {SeparatorTab, "tab"},
    {SeparatorPipe, "pipe"},
    {SeparatorSpace, "space"},
    {SummarySeparator, "Separator: %1"},
    {SummaryHeader, "Column titles in row %1"},
    {SummaryNoHeader, "No row of column titles"},
    {SummarySkipped, "Rows skipped: %1 at the top, %2 at the end"},
    {SummaryDateOrder, "Date order: %1"},
    {SummaryDecimalMark, "Decimal mark: %1"},
    {SummaryInverted, "Signs inverted"},
    {SummaryCreditCard, "Credit card statement"},
    {SummaryEdited, "Columns changed here, not saved as a profile"},
    {HintProfiles,
     "A profile remembers how the CSV files of one bank are read: the separator, the row of column "
     "titles and what each column holds. With \"auto\" all of it is recognised from the file."},
    {HintSaveProfile,
     "Saves how this file is read, with the roles chosen on the CSV Columns page, as a profile "
     "for the next files of the same bank."},
    {HintColumns,
     "Choose above each column what it holds; the file is read again at once. Grey rows are column "
     "titles or rows that are skipped."},
    {RoleIgnore, "Ignore"},
    {RoleIgnore + 1, "Date"},
    {RoleIgnore + 2, "Second date"},
    {RoleIgnore + 3, "Payee"},
    {RoleIgnore + 4, "Memo"},
    {RoleIgnore + 5, "Amount"},
    {RoleIgnore + 6, "Debit (money out)"},
    {RoleIgnore + 7, "Credit (money in)"},
    {RoleIgnore + 8, "Debit/credit mark"},
    {RoleIgnore + 9, "Check number"},
    {RoleIgnore + 10, "Reference"},
    {RoleIgnore + 11, "Balance"},
    {RoleIgnore + 12, "Currency"},
    {RoleIgnore + 13, "Category"},
    {RoleAccount, "Account"},
    {EncodingCentralEuropean, "Central European"},
    {EncodingCyrillic, "Cyrillic"},
    {EncodingWestern, "Western"},
    {HintCsvEncoding,
     "The encoding the CSV file is read in: \"auto\" reads UTF-8, else Windows-1252. When accented or "
     "Cyrillic "
     "letters come out wrong, choose the encoding of your bank; \"Save as Profile\" keeps it."},
};

// A linear scan of the whole table on every call; it returns null for a key that is not listed,
// and the first entry if a key were listed twice.
const TWindowTexts::TEntry *Find(int key)
{
    const auto *it = std::find_if(std::begin(kTexts), std::end(kTexts),
                                  [key](const TWindowTexts::TEntry &e) { return e.Key == key; });
    return it == std::end(kTexts) ? nullptr : it;
}

} // namespace

// The span views the static array and stays valid for the life of the program.
std::span<const TWindowTexts::TEntry> TWindowTexts::BuiltIn()
{
    return kTexts;
}

// Membership depends only on the built-in table, never on the replacements an instance holds.
bool TWindowTexts::Owns(int key)
{
    return Find(key) != nullptr;
}

QString TWindowTexts::Text(int key) const
{
    // The replacement is looked up first, so a key set to an empty string returns that empty
    // string rather than the English text.
    const auto replaced = FReplaced.constFind(key);
    if (replaced != FReplaced.constEnd())
        return *replaced;
    const TEntry *e = Find(key);
    // The UTF-8 literal is converted anew on each call; an unknown key gives a null QString.
    return e ? QString::fromUtf8(e->Text) : QString();
}

bool TWindowTexts::Set(int key, const QString &value)
{
    // Keys outside the table are refused. For example, 10540, a workbench text of the same
    // section, returns false and is not stored, so FReplaced only ever holds table keys.
    if (!Owns(key))
        return false;
    // Inserting overwrites any earlier replacement of the same key, so the last Set wins.
    FReplaced.insert(key, value);
    return true;
}
