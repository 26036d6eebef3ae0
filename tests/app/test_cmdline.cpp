/*
 * Drives the main form through its command-line paths and checks the option parser and the
 * self-updater, all on top of the WorkbenchTest fixture. Tests either build a TCommandLine
 * directly or get one from ParseCommandLineOptions. They store it with TfmMain::SetCommandLine
 * before the form's FormCreate runs, and then read the form's state, the fake UI's records and the
 * files written. The self-updater tests replace its sleep, starter and elevation check with
 * recorders, so no process starts and nothing waits.
 */
#include "WorkbenchFixture.h"

#include "app/command_line.h"
#include "platform/AppIdentity.h"
#include "services/self_updater.h"

#include <QFileInfo>
#include <QTextStream>

class CommandLineTest : public WorkbenchTest
{
protected:
    // Creates an empty profile file in the maker store's mapping folder and returns the bare name,
    // which is what the command line passes.
    QString MakeProfile(const QString &name)
    {
        // The storages are started only to learn the folder and are reset at once, so the form
        // later starts them from the state SetUp left.
        TStorage::InitStorages(QStringLiteral("Vantorel"));
        const QString folder = TStorage::MakerStorage().StorageFolder() + QStringLiteral("CSV Mappings/");
        TStorage::ResetStorages();
        QDir().mkpath(folder);
        QFile f(folder + name + QStringLiteral(".csvmap"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return name;
    }
};

TEST_F(CommandLineTest, QuietWhenTheLastOfTwoOrMoreArgumentsIsAnOFXFile)
{
    struct Case
    {
        QStringList args;
        bool setup;
        bool quiet;
    };
    // A run is quiet only when it has two or more arguments, the last one ends in .ofx (in any
    // case) and setup mode is off. Neither "out.qfx" nor "out.ofx.bak" qualifies, and a lone
    // "out.ofx" has no input.
    const Case cases[] = {
        {{}, false, false},
        {{"in.qif"}, false, false},
        {{"out.ofx"}, false, false},
        {{"in.qif", "out.ofx"}, false, true},
        {{"in.qif", "OUT.OFX"}, false, true},
        {{"a.qif", "b.qif", "out.Ofx"}, false, true},
        {{"in.qif", "out.qfx"}, false, false},
        {{"in.qif", "out.ofx.bak"}, false, false},
        {{"in.qif", "out.ofx"}, true, false},
    };
    for (const Case &c : cases) {
        TCommandLine cl;
        cl.Arguments = c.args;
        cl.SetupMode = c.setup;
        TfmMain::SetCommandLine(cl);
        // The joined arguments name the failing case.
        EXPECT_EQ(TfmMain::isCommandLineQuiet(), c.quiet) << c.args.join(u' ').toStdString();
    }
}

// The missing input is skipped and gets a note. The two existing inputs are read in argument
// order, and the box keeps the last one read.
TEST_F(CommandLineTest, ConvertsTheExistingInputsInArgumentOrder)
{
    const QString out = Scratch(QStringLiteral("out.ofx"));
    const QString missing = Scratch(QStringLiteral("missing.qif"));
    TfmMain &fm = Form({Data("app_bank.ofx"), missing, Data("app_ccard.qif"), out});
    EXPECT_TRUE(fm.CommandLineResult().OutputWritten);
    EXPECT_EQ(fm.CommandLineResult().InputsRead, 2);
    EXPECT_EQ(fm.edFileName, Data("app_ccard.qif"));
    EXPECT_EQ(fm.transactions.size(), 4);
    EXPECT_TRUE(UI.Notes.join(u'\n').contains(missing));
    EXPECT_TRUE(UI.OpenShown.empty());
    EXPECT_TRUE(UI.SaveShown.empty());
    const QByteArray written = ReadAll(out);
    // FUEL STATION comes from app_ccard.qif, the later input, so it follows the bank file's
    // INTEREST in the output.
    EXPECT_LT(written.indexOf("<NAME>INTEREST"), written.indexOf("<NAME>FUEL STATION"));
    // No window, no raw view: the lines of the inputs are not kept.
    EXPECT_TRUE(fm.meFileSource.isEmpty());
}

// Without an .ofx output nothing is loaded: the form stays in its first-time state, the missing
// last argument is passed over, and no note is made.
TEST_F(CommandLineTest, WithoutAnOutputTheLastExistingInputOnlyFillsTheBox)
{
    TfmMain &fm = Form({Data("app_ccard.qif"), Data("app_bank.ofx"), Scratch(QStringLiteral("nope.qif"))});
    EXPECT_FALSE(TfmMain::isCommandLineQuiet());
    EXPECT_EQ(fm.edFileName, Data("app_bank.ofx"));
    EXPECT_TRUE(fm.transactions.isEmpty());
    EXPECT_TRUE(fm.FirstTime);
    EXPECT_TRUE(UI.Notes.isEmpty());
}

TEST_F(CommandLineTest, WithLoadEveryArgumentIsAnInputAndNothingIsWritten)
{
    // Files opened together from the desktop: an OFX file among them, last, is
    // an input to load, never the output of a conversion that replaces it.
    const QByteArray ofx = ReadAll(Data("app_bank.ofx"));
    const QString last = WriteScratch(QStringLiteral("bank.ofx"), ofx);
    // The file is first copied to scratch so that the check on its bytes below cannot touch the
    // test data.
    const TCommandLineOptions o = ParseCommandLineOptions({"--load", Data("app_ccard.qif"), last});
    ASSERT_TRUE(o.Error.isEmpty());
    TfmMain::SetCommandLine(o.CommandLine);
    EXPECT_FALSE(TfmMain::isCommandLineQuiet());

    TfmMain fm(UI);
    // FormCreate returns false here because nothing was converted; a converting run returns true,
    // as later tests assert.
    EXPECT_FALSE(fm.FormCreate());
    EXPECT_EQ(fm.CommandLineInputs, (QStringList{Data("app_ccard.qif"), last}));
    EXPECT_EQ(fm.edFileName, last);
    EXPECT_EQ(ReadAll(last), ofx);
}

// "out.qfx" is not an output, so the run is not quiet and the file is never created.
TEST_F(CommandLineTest, AnOutputWithAnotherExtensionIsAnInput)
{
    const QString qfx = Scratch(QStringLiteral("out.qfx"));
    TfmMain &fm = Form({Data("app_ccard.qif"), qfx});
    EXPECT_FALSE(fm.CommandLineResult().OutputWritten);
    EXPECT_FALSE(QFile::exists(qfx));
    EXPECT_EQ(fm.edFileName, Data("app_ccard.qif"));
}

// The profile name selects the profile in the combo box and is not reported as a missing input.
TEST_F(CommandLineTest, AProfileArgumentIsNoInput)
{
    const QString profile = MakeProfile(QStringLiteral("mybank"));
    const QString out = Scratch(QStringLiteral("out.ofx"));
    TfmMain &fm = Form({profile, Data("app_ccard.qif"), out});
    EXPECT_TRUE(fm.CommandLineResult().OutputWritten);
    EXPECT_EQ(fm.cbProfilesItems.value(fm.cbProfilesIndex), profile);
    EXPECT_TRUE(UI.Notes.isEmpty());
}

// A profile and an output with no input read leave nothing to write.
TEST_F(CommandLineTest, AProfileFollowedByAnOutputOnlyWritesNothing)
{
    const QString profile = MakeProfile(QStringLiteral("mybank"));
    const QString out = Scratch(QStringLiteral("out.ofx"));
    TfmMain &fm = Form({profile, out});
    EXPECT_FALSE(fm.CommandLineResult().OutputWritten);
    EXPECT_FALSE(QFile::exists(out));
}

// A missing file and a file of an unsupported kind each get a note, and with zero inputs read, the
// existing output keeps its old bytes.
TEST_F(CommandLineTest, NoReadableInputLeavesAnExistingOutputAlone)
{
    const QString out = WriteScratch(QStringLiteral("out.ofx"), "yesterday");
    const QString unsupported = WriteScratch(QStringLiteral("notes.txt"), "hello");
    TfmMain &fm = Form({Scratch(QStringLiteral("missing.qif")), unsupported, out});
    EXPECT_FALSE(fm.CommandLineResult().OutputWritten);
    EXPECT_EQ(fm.CommandLineResult().InputsRead, 0);
    EXPECT_EQ(ReadAll(out), QByteArray("yesterday"));
    const QString notes = UI.Notes.join(u'\n');
    EXPECT_TRUE(notes.contains(QStringLiteral("missing.qif")));
    EXPECT_TRUE(notes.contains(unsupported));
}

TEST_F(CommandLineTest, OverridesChangeTheOutputForThisRunOnly)
{
    TCommandLine cl;
    const QString out = Scratch(QStringLiteral("out.ofx"));
    cl.Arguments = QStringList{Data("app_ambiguous.qif"), out};
    cl.Overrides.Encoding = QStringLiteral("Unicode");
    cl.Overrides.AccountNumber = QStringLiteral("987");
    cl.Overrides.Currency = QStringLiteral("EUR");
    cl.Overrides.Balance = 10.25;
    cl.Overrides.DateOrder = QStringLiteral("D/M/Y");
    cl.Overrides.Target = QStringLiteral("PeachTree");
    TfmMain::SetCommandLine(cl);
    FForm = std::make_unique<TfmMain>(UI);
    ASSERT_TRUE(FForm->FormCreate());

    const QByteArray written = ReadAll(out);
    // "Unicode" is written as UTF-8 with its byte-order mark.
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(written.contains("<ACCTID>987\r\n"));
    EXPECT_TRUE(written.contains("<CURDEF>EUR\r\n"));
    EXPECT_TRUE(written.contains("<BALAMT>10.25\r\n"));
    // Under D/M/Y, the file's date is written as 1 February 2020.
    EXPECT_TRUE(written.contains("<DTPOSTED>20200201\r\n"));
    // Overrides apply to this run only, so the settings store's file is never created.
    EXPECT_FALSE(QFile::exists(SettingsFile()));
}

TEST_F(CommandLineTest, AnEndBalanceGivenIsWrittenAsGivenZeroIncluded)
{
    // The file's transactions sum to -30.00: that is the balance written when none is given.
    struct Case
    {
        // nullopt stands for no --balance given, which makes the writer use the transactions' own
        // sum.
        std::optional<double> given;
        const char *written;
    } cases[] = {{std::nullopt, "<BALAMT>-30.00\r\n"}, {0.0, "<BALAMT>0.00\r\n"}, {-7.5, "<BALAMT>-7.50\r\n"}};
    for (const Case &c : cases) {
        TCommandLine cl;
        const QString out = Scratch(QStringLiteral("out.ofx"));
        cl.Arguments = QStringList{Data("app_ambiguous.qif"), out};
        cl.Overrides.Balance = c.given;
        TfmMain::SetCommandLine(cl);
        FForm = std::make_unique<TfmMain>(UI);
        ASSERT_TRUE(FForm->FormCreate());
        EXPECT_TRUE(ReadAll(out).contains(c.written)) << c.written;
        // The form and the account registry are cleared between cases so that accounts from one
        // run do not add to the next. Each case overwrites the same out.ofx.
        FForm.reset();
        TAccountRegistry::DestroyAll();
    }
}

TEST_F(CommandLineTest, OptionsAreTakenOutOfTheArguments)
{
    // "--" ends the options, so "--odd.qif" after it stays an argument. Values are normalised: "ms
    // money 99" becomes MS Money 99, utf8 becomes Unicode, eur becomes EUR, dmy becomes D/M/Y, and
    // the account type is upper-cased.
    const TCommandLineOptions o = ParseCommandLineOptions(
        {"--target", "ms money 99", "in.qif", "--encoding=utf8", "--currency", "eur", "--balance", "-12.5",
         "--date-order", "dmy", "--account-type", "moneymrkt", "--deterministic-reference",
         "--no-payee-memo-duplicate", "--", "--odd.qif", "out.ofx"});
    ASSERT_TRUE(o.Error.isEmpty()) << o.Error.toStdString();
    EXPECT_EQ(o.CommandLine.Arguments, (QStringList{"in.qif", "--odd.qif", "out.ofx"}));
    EXPECT_EQ(o.CommandLine.Overrides.Target, QStringLiteral("MS Money 99"));
    EXPECT_EQ(o.CommandLine.Overrides.Encoding, QStringLiteral("Unicode"));
    EXPECT_EQ(o.CommandLine.Overrides.Currency, QStringLiteral("EUR"));
    EXPECT_EQ(o.CommandLine.Overrides.Balance, -12.5);
    EXPECT_EQ(o.CommandLine.Overrides.DateOrder, QStringLiteral("D/M/Y"));
    EXPECT_EQ(o.CommandLine.Overrides.AccountType, QStringLiteral("MONEYMRKT"));
    EXPECT_EQ(o.CommandLine.Overrides.DeterministicReference, true);
    EXPECT_EQ(o.CommandLine.Overrides.PayeeMemoDuplicate, false);
    // An option not given stays empty rather than holding a default.
    EXPECT_FALSE(o.CommandLine.Overrides.AccountNumber.has_value());
}

TEST_F(CommandLineTest, UnusableOptionsSayWhy)
{
    // Each list is expected to produce an error message: an unknown target, encoding or option, a
    // refused currency, a comma in a balance, an incomplete date order, an option without its
    // value, a value given to --list, and --list combined with --load.
    const QStringList bad[] = {
        {"--target", "Quicken 1999"},
        {"--encoding", "latin9"},
        {"--currency", "XXX"},
        {"--balance", "1,5"},
        {"--date-order", "M/Y"},
        {"--bank-id"},
        {"--frobnicate"},
        {"--list=yes"},
        {"--list", "--load", "a.qif"},
    };
    for (const QStringList &args : bad) {
        const TCommandLineOptions o = ParseCommandLineOptions(args);
        EXPECT_FALSE(o.Error.isEmpty()) << args.join(u' ').toStdString();
    }
    EXPECT_TRUE(ParseCommandLineOptions({"--help"}).Help);
    EXPECT_TRUE(ParseCommandLineOptions({"--version"}).Version);
    // --list keeps its file argument and only sets ListOnly.
    EXPECT_TRUE(ParseCommandLineOptions({"--list", "a.qif"}).CommandLine.ListOnly);
}

TEST_F(CommandLineTest, ListingShowsTheGridsNonEmptyColumns)
{
    TfmMain &fm = Form({Data("app_ccard.qif")}, true);
    EXPECT_TRUE(TfmMain::isCommandLineQuiet());
    EXPECT_EQ(fm.CommandLineResult().InputsRead, 1);
    QString text;
    QTextStream out(&text);
    fm.WriteListing(out);
    out.flush();
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    // There is a header plus one line per transaction of app_ccard.qif. Split columns that are
    // empty in every row are left out, so "Split 6" does not appear.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Row #")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Name")));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("Split 6")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("2021-Jan-15")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("FUEL STATION")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("-12.00")));
}

// A plain transaction beside a split one leaves the split columns blank: the
// listing holds them for the split row only.
TEST_F(CommandLineTest, ListingLeavesSplitColumnsBlankOnPlainRows)
{
    // Market is split into -60.00 and -40.00; Bakery has no split.
    const QString file = WriteScratch(QStringLiteral("mixed.qif"), "!Type:Bank\n"
                                                                     "D02/01/2021\nT-100.00\nPMarket\n"
                                                                     "SFood\n$-60.00\nSHousehold\n$-40.00\n^\n"
                                                                     "D02/02/2021\nT-12.34\nPBakery\n^\n");
    TfmMain &fm = Form({file}, true);
    ASSERT_EQ(fm.CommandLineResult().InputsRead, 1);
    QString text;
    QTextStream out(&text);
    fm.WriteListing(out);
    out.flush();
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    // The row order is not assumed; each row is found by its payee.
    const QString &split = lines[1].contains(QStringLiteral("Market")) ? lines[1] : lines[2];
    const QString &plain = lines[1].contains(QStringLiteral("Market")) ? lines[2] : lines[1];
    ASSERT_TRUE(plain.contains(QStringLiteral("Bakery"))) << text.toStdString();
    struct Column
    {
        const char *title;
        const char *splitText;
    };
    for (const Column &c : {Column{"Split 1", "-60.00"}, Column{"Split 2", "-40.00"}}) {
        // Each column's place is taken from the header, and the same span is read in both rows.
        const qsizetype at = lines[0].indexOf(QLatin1String(c.title));
        ASSERT_GE(at, 0) << c.title;
        // Amount columns are right-aligned to the width of their title here.
        const qsizetype width = QLatin1String(c.title).size();
        EXPECT_EQ(split.mid(at, width).trimmed(), QLatin1String(c.splitText)) << c.title;
        EXPECT_EQ(plain.mid(at, width).trimmed(), QString()) << c.title << "\n" << text.toStdString();
    }
}

class SelfUpdaterTest : public WorkbenchTest
{
protected:
    void SetUp() override
    {
        WorkbenchTest::SetUp();
        // Sleeps and program starts are recorded instead of done, so tests can check the waits and
        // never launch anything.
        TSelfUpdater::SetSleep([this](int ms) { Sleeps << ms; });
        TSelfUpdater::SetStarter([this](const QString &program) {
            Started << program;
            return true;
        });
    }
    void TearDown() override
    {
        TSelfUpdater::Reset();
        WorkbenchTest::TearDown();
    }
    // An executable file in the scratch folder.
    QString Program(const QString &name, const QByteArray &bytes) const
    {
        const QString path = WriteScratch(name, bytes);
        // The execute bits matter, because a non-executable file with the right name is not
        // accepted as the program.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return path;
    }
    // An installed copy of the program: it carries the program's marker.
    QString Installed(const QString &name) const { return Program(name, InstalledBytes()); }
    // The marker inside the bytes is what identifies an installed copy; the "old" prefix lets a
    // test see whether the file was replaced.
    static QByteArray InstalledBytes() { return "old" + AppIdentity::ProgramMarker().toByteArray(); }

    QList<int> Sleeps;
    QStringList Started;
};

TEST_F(SelfUpdaterTest, WithoutAdministratorRightsNothingIsCopied)
{
    // Without elevation CopyMe gives up before any attempt, so it never sleeps either.
    TSelfUpdater::SetElevatedCheck([] { return false; });
    const QString source = WriteScratch(QStringLiteral("new"), "new");
    const QString dest = Installed(QStringLiteral("vantorel"));
    EXPECT_FALSE(TSelfUpdater::CopyMe(source, dest));
    EXPECT_EQ(ReadAll(dest), InstalledBytes());
    EXPECT_TRUE(Sleeps.isEmpty());
}

TEST_F(SelfUpdaterTest, CopiesOverTheProgramAndKeepsABackup)
{
    TSelfUpdater::SetElevatedCheck([] { return true; });
    const QString source = WriteScratch(QStringLiteral("new"), "new");
    const QString dest = Installed(QStringLiteral("vantorel"));
    // An existing backup is overwritten with the replaced program's bytes.
    WriteScratch(QStringLiteral("vantorel_previous"), "older");
    ASSERT_TRUE(TSelfUpdater::CopyMe(source, dest));
    EXPECT_EQ(ReadAll(dest), QByteArray("new"));
    EXPECT_EQ(ReadAll(Scratch(QStringLiteral("vantorel_previous"))), InstalledBytes());
    // A successful copy waits 1000 ms once, before its first attempt.
    EXPECT_EQ(Sleeps, QList<int>{1000});
    EXPECT_EQ(TSelfUpdater::BackupName(QStringLiteral("/opt/v/vantorel")),
              QStringLiteral("/opt/v/vantorel_previous"));

    EXPECT_TRUE(TSelfUpdater::StartMe(dest));
    EXPECT_EQ(Started, QStringList{dest});
    // The starter is not called for a missing program: Started still holds only dest.
    EXPECT_FALSE(TSelfUpdater::StartMe(Scratch(QStringLiteral("none"))));
}

TEST_F(SelfUpdaterTest, OnlyAnInstalledCopyOfTheProgramIsReplaced)
{
    TSelfUpdater::SetElevatedCheck([] { return true; });
    const QString source = WriteScratch(QStringLiteral("new"), "new");
    // A folder named like the program is one of the refused destinations.
    const QString folder = Scratch(QStringLiteral("folder/vantorel"));
    QDir().mkpath(folder);
    struct Case
    {
        QString dest;
        bool replaced;
    } cases[] = {
        {Installed(QStringLiteral("Vantorel")), true},
        // Any other file, even an executable one, is no copy of the program.
        {Program(QStringLiteral("passwd"), "root:x:0:0"), false},
        {Program(QStringLiteral("vantorel.sh"), "#!/bin/sh"), false},
        {WriteScratch(QStringLiteral("vantorel"), "not executable"), false},
        {folder, false},
        {Scratch(QStringLiteral("missing/vantorel")), false},
    };
    for (const Case &c : cases) {
        const QByteArray before = ReadAll(c.dest);
        // The check and the copy must agree for each destination, and a refused one keeps its
        // bytes.
        EXPECT_EQ(TSelfUpdater::IsInstalledProgram(c.dest), c.replaced) << c.dest.toStdString();
        EXPECT_EQ(TSelfUpdater::CopyMe(source, c.dest), c.replaced) << c.dest.toStdString();
        EXPECT_EQ(ReadAll(c.dest), c.replaced ? QByteArray("new") : before) << c.dest.toStdString();
    }
    // No backup is made for a refused destination.
    EXPECT_FALSE(QFileInfo::exists(Scratch(QStringLiteral("passwd_previous"))));
}

TEST_F(SelfUpdaterTest, ADestinationThatCannotBeReplacedIsTriedFourTimes)
{
    TSelfUpdater::SetElevatedCheck([] { return true; });
    const QString source = WriteScratch(QStringLiteral("new"), "new");
    const QString dest = Installed(QStringLiteral("vantorel"));
    // The copy goes through a temporary name beside the program; a folder in its
    // way makes every attempt fail, also for the super-user.
    QDir().mkpath(dest + QStringLiteral(".partial/in-use"));
    EXPECT_FALSE(TSelfUpdater::CopyMe(source, dest));
    // Each of the four failed attempts is preceded by one 1000 ms wait.
    EXPECT_EQ(Sleeps, (QList<int>{1000, 1000, 1000, 1000}));
    EXPECT_EQ(ReadAll(dest), InstalledBytes());
}
