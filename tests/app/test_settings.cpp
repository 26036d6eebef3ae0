/*
 * Checks how the main window reads its settings at start and writes them at close, using the
 * WorkbenchTest fixture's Form() to build a window and TStorage as the store behind it. Store
 * seeds the application storage before any window exists and then resets the storages, so the next
 * Form() reads those values as a later run would. Close runs the window's close query and destroy
 * handlers before dropping the window, and the closing test shows that settings reach the file by
 * then. Tests then check either the window's fields or the settings file itself, read as INI
 * through QSettings, to see which keys were left behind.
 */
#include "WorkbenchFixture.h"

#include <QFileInfo>
#include <QSettings>

// Adds two helpers that frame a window's life: Store is called before Form() to fake an earlier
// run, and Close is called after it to end one.
class SettingsTest : public WorkbenchTest
{
protected:
    // Writes settings as an earlier run would have stored them.
    void Store(const std::function<void(TStorage &)> &write)
    {
        // The storages must be set up before AppStorage can be written, and the same name is used
        // wherever these tests reach the stores directly.
        TStorage::InitStorages(QStringLiteral("Vantorel"));
        write(TStorage::AppStorage());
        // Resetting leaves no storage open, so the window built next sets up its own storages and
        // reads what was just written.
        TStorage::ResetStorages();
    }

    // Closes the window as the user does, and forgets the stores.
    void Close()
    {
        // The close query runs before destroy, in the order a user's close gives, and by the end
        // of this pair the settings are in the file.
        FForm->FormCloseQuery();
        FForm->FormDestroy();
        // Dropping the form lets the next Form() build a fresh window, as a second run would.
        FForm.reset();
        // Resets the stores just as Store does, so the next start reads from the settings file
        // again.
        TStorage::ResetStorages();
    }
};

// With nothing stored, the window shows the defaults checked here, and both first-run flags are
// set.
TEST_F(SettingsTest, FirstStartHasTheDesignValues)
{
    TfmMain &fm = Form();
    EXPECT_TRUE(fm.FirstTimeRun);
    EXPECT_TRUE(fm.FirstTime);
    EXPECT_EQ(fm.Caption, AppIdentity::Caption());
    EXPECT_EQ(fm.cbOFXEncodingText(), QStringLiteral("Western"));
    EXPECT_EQ(fm.edOFXCurrencyText(), QStringLiteral("USD"));
    EXPECT_EQ(fm.cbTargetText(), QStringLiteral("Regular OFX"));
    // There are eleven targets but the drop-down shows ten at a time.
    EXPECT_EQ(fm.cbTargetItems.size(), 11);
    EXPECT_EQ(fm.cbTargetDropDownCount, 10);
    EXPECT_EQ(fm.cbOFXAccountType, QStringLiteral("CHECKING"));
    EXPECT_EQ(fm.edOFXAccountNumber, QStringLiteral("10000001"));
    EXPECT_TRUE(fm.edOFXBankID.isEmpty());
    EXPECT_TRUE(fm.ckPayeeMemoDuplicate);
    EXPECT_FALSE(fm.ckDeterministicReference);
    EXPECT_FALSE(fm.ckOpenAfterSave);
    EXPECT_EQ(fm.cbInputDateFormatText(), QStringLiteral("M/D/Y"));
    EXPECT_EQ(fm.edYear, kThisYear);
    EXPECT_EQ(fm.edYearMax, kThisYear + 100);
    // The date helper's default year comes from the same current year as the year field, so the
    // two agree at start.
    EXPECT_EQ(TDateHelper::DefaultYear, kThisYear);
    EXPECT_TRUE(fm.FileNameShowsPlaceholder());
    // The profiles folder exists after the first start even though it holds no profile yet.
    EXPECT_TRUE(QFileInfo(fm.ProfilesFolder).isDir());
    EXPECT_TRUE(fm.cbProfilesItems.isEmpty());
    // This is the number of entries in the currency list, so a change to that list must change
    // this count.
    EXPECT_EQ(fm.CurrencyItems().size(), 173);

    // The first start with a window marks the installation at once.
    TStorage::AppStorage().Reload();
    // The mark is today's date as a whole day number from DateOf, written as text.
    EXPECT_EQ(TStorage::AppStorage().ReadString(QStringLiteral("installed")),
              QString::number(static_cast<qint64>(DateTimeUtil::DateOf(Clock::Today()))));
}

// Seeds one value for each stored key and checks that each one reaches its control; the key names
// are written in mixed case, as the window reads them.
TEST_F(SettingsTest, ALaterStartRestoresEveryStoredValue)
{
    Store([](TStorage &s) {
        // With an installation mark stored, the window no longer treats this start as its first.
        s.WriteString(QStringLiteral("installed"), QStringLiteral("45000"));
        // Payee rules are stored as a list and come back in the stored order, not sorted.
        s.WriteStringList(QStringLiteral("payeemapping"),
                          {QStringLiteral("B*=Bee"), QStringLiteral("*A=Ay")});
        s.WriteBoolean(QStringLiteral("nobodydetection"), true);
        // The credit card switch is stored as the radio group's index.
        s.WriteInteger(QStringLiteral("creditcardswitch"), 2);
        s.WriteString(QStringLiteral("inputdateformat"), QStringLiteral("Y/M/D"));
        s.WriteString(QStringLiteral("encoding"), QStringLiteral("Hebrew"));
        s.WriteString(QStringLiteral("DefaultAccountType"), QStringLiteral("SAVINGS"));
        s.WriteString(QStringLiteral("DefaultBankID"), QStringLiteral("021000021"));
        s.WriteString(QStringLiteral("DefaultAccountNumber"), QStringLiteral("42"));
        s.WriteString(QStringLiteral("BranchNumber"), QStringLiteral("7"));
        s.WriteBoolean(QStringLiteral("payeememoduplicate"), false);
        s.WriteString(QStringLiteral("DefaultCurrency"), QStringLiteral("EUR"));
        s.WriteBoolean(QStringLiteral("deterministicreference"), true);
        s.WriteString(QStringLiteral("ofxversion"), QStringLiteral("Xero"));
        s.WriteBoolean(QStringLiteral("OpenAfterSave"), true);
        // Only the width is seeded here, but the closing test shows that the height is written
        // too.
        s.WriteInteger(QStringLiteral("formwidth"), 1000);
    });
    TfmMain &fm = Form();
    EXPECT_FALSE(fm.FirstTimeRun);
    EXPECT_EQ(fm.PayeeMapping, (QStringList{"B*=Bee", "*A=Ay"}));
    EXPECT_TRUE(fm.ckNoBodyDetection);
    EXPECT_EQ(fm.rgCreditCardSwitch, 2);
    EXPECT_EQ(fm.cbInputDateFormatText(), QStringLiteral("Y/M/D"));
    EXPECT_EQ(fm.cbOFXEncodingText(), QStringLiteral("Hebrew"));
    EXPECT_EQ(fm.cbOFXAccountType, QStringLiteral("SAVINGS"));
    EXPECT_EQ(fm.edOFXBankID, QStringLiteral("021000021"));
    EXPECT_EQ(fm.edOFXAccountNumber, QStringLiteral("42"));
    EXPECT_EQ(fm.cbBranchID, QStringLiteral("7"));
    EXPECT_FALSE(fm.ckPayeeMemoDuplicate);
    EXPECT_EQ(fm.edOFXCurrencyText(), QStringLiteral("EUR"));
    EXPECT_TRUE(fm.ckDeterministicReference);
    EXPECT_EQ(fm.cbTargetText(), QStringLiteral("Xero"));
    EXPECT_TRUE(fm.ckOpenAfterSave);
    EXPECT_EQ(fm.FormWidth, 1000);
}

// A stored text that is missing from its list does not stop the start: the combo falls back to its
// first item, which for these four lists is also the default.
TEST_F(SettingsTest, StoredItemTextsThatNoLongerExistSelectTheFirstItem)
{
    Store([](TStorage &s) {
        s.WriteString(QStringLiteral("ofxversion"), QStringLiteral("Gone Target"));
        s.WriteString(QStringLiteral("DefaultCurrency"), QStringLiteral("XYZ"));
        s.WriteString(QStringLiteral("encoding"), QStringLiteral("EBCDIC"));
        s.WriteString(QStringLiteral("inputdateformat"), QStringLiteral("D.M.Y"));
    });
    TfmMain &fm = Form();
    EXPECT_EQ(fm.cbTargetText(), QStringLiteral("Regular OFX"));
    EXPECT_EQ(fm.edOFXCurrencyText(), QStringLiteral("USD"));
    EXPECT_EQ(fm.cbOFXEncodingText(), QStringLiteral("Western"));
    EXPECT_EQ(fm.cbInputDateFormatText(), QStringLiteral("M/D/Y"));
}

// A stored load or save path only sets its dialog when the file still exists, and the save path
// here points at a file that was never written.
TEST_F(SettingsTest, StoredDialogPathsCountOnlyWhenTheFileStillExists)
{
    // WriteScratch makes a real file, so the load path passes the existence check.
    const QString kept = WriteScratch(QStringLiteral("in.qif"), "!Type:Bank\n");
    Store([&](TStorage &s) {
        s.WriteString(QStringLiteral("loadpath"), kept);
        s.WriteString(QStringLiteral("savepath"), Scratch(QStringLiteral("gone.ofx")));
    });
    TfmMain &fm = Form();
    // The stored path is split: its folder becomes InitialDir and its file name becomes FileName.
    EXPECT_EQ(fm.OpenDialog1.InitialDir, QFileInfo(kept).path());
    EXPECT_EQ(fm.OpenDialog1.FileName, QStringLiteral("in.qif"));
    // The missing save file leaves InitialDir empty rather than pointing at the file's folder.
    EXPECT_TRUE(fm.SaveDialog1.InitialDir.isEmpty());
}

// A full round trip: changes made on the window are written by Close and read back by the next
// Form().
TEST_F(SettingsTest, ClosingStoresEverySettingAndTheNextStartRestoresIt)
{
    TfmMain &fm = Form();
    // An entry with an empty left side, and Z placed before A, show that the list is kept as
    // given, neither sorted nor filtered.
    fm.PayeeMapping = QStringList{QStringLiteral("Z=1"), QStringLiteral("A=2"), QStringLiteral("=3")};
    // The combos hold a selection as an index, and IndexOfItem finds that index from the visible
    // text.
    fm.cbOFXEncodingIndex = TfmMain::IndexOfItem(TfmMain::EncodingItems(), QStringLiteral("Japanese"));
    fm.edOFXCurrencyIndex = TfmMain::IndexOfItem(TfmMain::CurrencyItems(), QStringLiteral("CAD"));
    fm.cbTargetIndex = TfmMain::IndexOfItem(fm.cbTargetItems, QStringLiteral("YNAB"));
    fm.cbOFXAccountType = QStringLiteral("MONEYMRKT");
    fm.edOFXAccountNumber = QStringLiteral("123-45");
    fm.ckDeterministicReference = true;
    // Index 1 of the date format list is D/M/Y, as the check after the restart shows.
    fm.cbInputDateFormatIndex = 1;
    // A chosen file name is stored, and the next start fills the open dialog's file name from it.
    fm.edFileName = Data("app_ccard.qif");
    Close();

    TfmMain &again = Form();
    EXPECT_FALSE(again.FirstTimeRun);
    EXPECT_EQ(again.PayeeMapping, (QStringList{"Z=1", "A=2", "=3"}));
    EXPECT_EQ(again.cbOFXEncodingText(), QStringLiteral("Japanese"));
    EXPECT_EQ(again.edOFXCurrencyText(), QStringLiteral("CAD"));
    EXPECT_EQ(again.cbTargetText(), QStringLiteral("YNAB"));
    EXPECT_EQ(again.cbOFXAccountType, QStringLiteral("MONEYMRKT"));
    EXPECT_EQ(again.edOFXAccountNumber, QStringLiteral("123-45"));
    EXPECT_TRUE(again.ckDeterministicReference);
    EXPECT_EQ(again.cbInputDateFormatText(), QStringLiteral("D/M/Y"));
    EXPECT_EQ(again.OpenDialog1.FileName, QStringLiteral("app_ccard.qif"));

    // The empty item lists leave neither a count nor a section behind, and the
    // profile key is gone while no profile after the first is selected.
    QSettings ini(SettingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(ini.contains(QStringLiteral("main/BankIDList")));
    EXPECT_FALSE(ini.childGroups().contains(QStringLiteral("main_BankIDList")));
    EXPECT_FALSE(ini.contains(QStringLiteral("main/CurrentProfile")));
    // formheight is present although no test set it, so the absence checks above are not passing
    // merely because the file is empty.
    EXPECT_TRUE(ini.contains(QStringLiteral("main/formheight")));
}

// Profiles are the .csvmap files in the maker storage's CSV Mappings folder, listed by name
// without the extension, sorted, after the [auto] entry.
TEST_F(SettingsTest, ProfilesAreListedAfterTheAutoEntryAndTheStoredOneIsSelected)
{
    Store([](TStorage &s) { s.WriteString(QStringLiteral("CurrentProfile"), QStringLiteral("mybank")); });
    // The stores are opened only to learn the folder path and are reset before the window starts,
    // so Form() sets them up fresh.
    TStorage::InitStorages(QStringLiteral("Vantorel"));
    const QString folder = TStorage::MakerStorage().StorageFolder() + QStringLiteral("CSV Mappings/");
    TStorage::ResetStorages();
    QDir().mkpath(folder);
    // Empty files are enough, because only the file names are listed.
    for (const char *name : {"mybank.csvmap", "another.csvmap"}) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TfmMain &fm = Form();
    EXPECT_EQ(fm.cbProfilesItems, (QStringList{"[auto]", "another", "mybank"}));
    // Index 2 is mybank: [auto] is at 0, then another and mybank in sorted order.
    EXPECT_EQ(fm.cbProfilesIndex, 2);
    Close();
    QSettings ini(SettingsFile(), QSettings::IniFormat);
    // Because a profile past the first item is selected, CurrentProfile is kept in the file.
    EXPECT_EQ(ini.value(QStringLiteral("main/CurrentProfile")).toString(), QStringLiteral("mybank"));
}

// Giving input and output paths on the command line makes a quiet run, which has no first-start
// state and writes no settings, even though the input file does not exist.
TEST_F(SettingsTest, AQuietRunWritesNoSetting)
{
    TfmMain &fm = Form({Scratch(QStringLiteral("missing.qif")), Scratch(QStringLiteral("out.ofx"))});
    EXPECT_TRUE(TfmMain::isCommandLineQuiet());
    EXPECT_FALSE(fm.FirstTime);
    // Only FormDestroy is called here, without a close query, and it still must not create the
    // settings file.
    fm.FormDestroy();
    EXPECT_FALSE(QFile::exists(SettingsFile()));
}

// Translate replaces a text by its number, and the new text must reach the logic that uses it, not
// only what is displayed.
TEST_F(SettingsTest, TranslatedTextsReachTheLogic)
{
    TfmMain &fm = Form();
    fm.Translate(10211, QStringLiteral("Dateiname eingeben..."));
    EXPECT_EQ(fm.edFileName, QStringLiteral("Dateiname eingeben..."));
    // The placeholder check compares against the translated text, so a translated placeholder
    // still counts as no file chosen.
    EXPECT_TRUE(fm.FileNameShowsPlaceholder());
    fm.Translate(10066, QStringLiteral("Alle Dateien"));
    // The translated text lands in the open dialog's last filter pair, in the form name (*.*)|*.*.
    EXPECT_TRUE(fm.OpenDialog1.Filter.endsWith(QStringLiteral("|Alle Dateien (*.*)|*.*")));
    fm.Translate(10022, QStringLiteral("Betrag"));
    // Column captions are taken from the texts when the header is populated, so the caption needs
    // PopulateColumnHeader after Translate.
    fm.PopulateColumnHeader();
    EXPECT_EQ(fm.lvImport.Columns[vcAmount].Caption, QStringLiteral("Betrag"));
}
