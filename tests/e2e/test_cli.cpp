// The real program, run as a user runs it, in a private configuration folder and
// without a display.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The outcome of one run. exitCode stays -1 when the program did not finish in time and becomes -2
// when it did not exit normally, so neither can match an exit code a test expects.
struct RunResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Path of a fixture file in the folder named by VANTOREL_TEST_DATA at build time.
QString Data(const char *name)
{
    return QStringLiteral(VANTOREL_TEST_DATA "/") + QLatin1String(name);
}

// A file that cannot be opened reads as empty bytes, so an output that was never written compares
// equal to an empty one.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number of transactions libofx's ofxdump reads from a file, or -1 when it
// reports an error.
int OfxdumpTransactions(const QString &path)
{
    QProcess dump;
    dump.start(QStringLiteral("ofxdump"), {path});
    // Not finishing within 60 seconds counts as -1, like a reported error.
    if (!dump.waitForFinished(60000))
        return -1;
    const QString err = QString::fromUtf8(dump.readAllStandardError());
    // An error on standard error gives -1 even when transactions were printed.
    if (err.contains(QStringLiteral("LibOFX ERROR")))
        return -1;
    // Matching the preceding newline counts lines that begin with ofx_proc_transaction; a match on
    // the very first output line would not be counted.
    return static_cast<int>(
        QString::fromUtf8(dump.readAllStandardOutput()).count(QStringLiteral("\nofx_proc_transaction")));
}

} // namespace

// Each test gets two fresh temporary folders: FConfig serves as the configuration home, and FWork
// is the working folder that holds the inputs and outputs a test writes. Vantorel starts FProgram
// in that setting. A test may change FAddressSpaceLimit or FProgram before calling it, and the
// change holds for every later call in that test.
class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both folders are made when the fixture is built; if either failed, every path built from
        // it would be meaningless, so the test stops here.
        ASSERT_TRUE(FConfig.isValid());
        ASSERT_TRUE(FWork.isValid());
    }

    // Runs FProgram with args in the work folder, waits up to 120 seconds, and collects the exit
    // code and both output streams as UTF-8 text.
    RunResult Vantorel(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The configuration home becomes FConfig, so Tamberlyn/Vantorel.ini from WriteSettings is
        // the file the run reads, and the user's own settings stay out of it.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FConfig.path());
        // The quiet path must not need a display.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // QT_QPA_PLATFORM goes too, so a platform chosen in the caller's environment cannot stand
        // in for a display.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(FWork.path());
        // setChildProcessModifier runs in the child before the program starts, so only the child's
        // address space is capped; the result of setrlimit is not checked.
        if (FAddressSpaceLimit > 0) {
            const rlim_t limit = static_cast<rlim_t>(FAddressSpaceLimit);
            p.setChildProcessModifier([limit] {
                const rlimit rl{limit, limit};
                ::setrlimit(RLIMIT_AS, &rl);
            });
        }
        p.start(FProgram, args);
        RunResult r;
        // On timeout the result keeps exitCode -1 and empty text.
        if (!p.waitForFinished(120000))
            return r;
        // An abnormal end reports -2, whatever exitCode() would return for it.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Work(QString()) gives the work folder itself, which tests list to prove no file was written.
    QString Work(const QString &name) const { return FWork.filePath(name); }

    // A file of the work folder with bytes as its content.
    QString WriteWork(const QString &name, const QByteArray &bytes) const
    {
        // WriteOnly truncates an existing file. A failed open is recorded by EXPECT, but the path
        // is still returned and the test goes on.
        const QString path = Work(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return path;
    }
    // Path of a file under the configuration home the program is given.
    QString Config(const QString &name) const { return FConfig.filePath(name); }

    // Creates the Tamberlyn folder when needed and writes ini exactly as given; the ASSERT returns
    // from this helper only, not from the test.
    void WriteSettings(const QByteArray &ini)
    {
        QDir().mkpath(Config(QStringLiteral("Tamberlyn")));
        QFile f(Config(QStringLiteral("Tamberlyn/Vantorel.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }

    // The address space the program gets, in bytes; 0 leaves it unlimited.
    qint64 FAddressSpaceLimit = 0;
    // The program that Vantorel runs.
    QString FProgram = QStringLiteral(VANTOREL_BINARY);

private:
    // QTemporaryDir removes itself and its contents by default when the fixture is destroyed.
    QTemporaryDir FConfig;
    QTemporaryDir FWork;
};

// A credit-card QIF converts with exit 0 and nothing on standard error. The output begins with the
// OFX header line and holds a credit-card section. The ofxdump check comes last, so the checks
// above still run where ofxdump is not installed; it must read both transactions.
TEST_F(CliTest, ConvertsAQIFFileThatOfxdumpReads)
{
    const QString out = Work(QStringLiteral("out.ofx"));
    const RunResult r = Vantorel({Data("app_ccard.qif"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QByteArray written = ReadAll(out);
    EXPECT_TRUE(written.startsWith("OFXHEADER:100\r\n"));
    EXPECT_TRUE(written.contains("<CREDITCARDMSGSRSV1>"));
    if (QStandardPaths::findExecutable(QStringLiteral("ofxdump")).isEmpty())
        GTEST_SKIP() << "ofxdump is not installed";
    EXPECT_EQ(OfxdumpTransactions(out), 2);
}

// A bank OFX and a card QIF go into one file holding both statement sections. The upper-case
// extension still counts as OFX output, and ofxdump's 4 is the 2 transactions of each input.
TEST_F(CliTest, SeveralInputsOfBothFamiliesMakeOneFile)
{
    const QString out = Work(QStringLiteral("OUT.OFX"));
    const RunResult r = Vantorel({Data("app_bank.ofx"), Data("app_ccard.qif"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray written = ReadAll(out);
    EXPECT_TRUE(written.contains("<BANKMSGSRSV1>"));
    EXPECT_TRUE(written.contains("<ACCTTYPE>SAVINGS"));
    EXPECT_TRUE(written.contains("<CREDITCARDMSGSRSV1>"));
    if (QStandardPaths::findExecutable(QStringLiteral("ofxdump")).isEmpty())
        GTEST_SKIP() << "ofxdump is not installed";
    EXPECT_EQ(OfxdumpTransactions(out), 4);
}

// A .qfx output means the window. With every display variable removed, the run exits 2 with that
// message and writes nothing into the work folder.
TEST_F(CliTest, AnOutputThatIsNoOFXFileMeansTheWindowWhichNeedsADisplay)
{
    const RunResult r = Vantorel({Data("app_ccard.qif"), Work(QStringLiteral("out.qfx"))});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no display was found")));
    EXPECT_TRUE(QDir(Work(QString())).entryList(QDir::Files).isEmpty());
}

// A missing input and a text file of no supported kind are both named on standard error, but the
// readable QIF still gives an output and exit 0.
TEST_F(CliTest, MissingAndUnsupportedInputsAreNamed)
{
    const QString out = Work(QStringLiteral("out.ofx"));
    const QString missing = Work(QStringLiteral("missing.qif"));
    const RunResult r = Vantorel({missing, Data("lines_mixed_breaks.txt"), Data("app_ccard.qif"), out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(missing));
    EXPECT_TRUE(r.err.contains(QStringLiteral("lines_mixed_breaks.txt")));
    EXPECT_TRUE(QFile::exists(out));
}

// Neither input exists: exit 1, both are named, and no output file appears.
TEST_F(CliTest, NoReadableInputWritesNothingAndFails)
{
    const QString out = Work(QStringLiteral("out.ofx"));
    const RunResult r = Vantorel({Work(QStringLiteral("a.qif")), Work(QStringLiteral("b.qif")), out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("a.qif")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("b.qif")));
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliTest, AnUnwritableOutputFails)
{
    // The output's folder does not exist, so saving fails with exit 1.
    const RunResult r = Vantorel({Data("app_ccard.qif"), Work(QStringLiteral("no/such/folder/out.ofx"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot save to this file")));
}

TEST_F(CliTest, StoredSettingsShapeTheOutputAndTheRunStoresNothing)
{
    // The stored settings ask for Unicode, default account 555, currency CAD, the MS Money 99
    // format and the payee mapping *FUEL*=Gas. The ini uses \r\n line ends, and after the run it
    // must be unchanged byte for byte, with no tamberlyn.ini created beside it.
    const QByteArray ini =
        "[main]\r\nencoding=Unicode\r\nDefaultAccountNumber=555\r\nDefaultCurrency=CAD\r\n"
        "ofxversion=MS Money 99\r\npayeemapping=1\r\n[main_payeemapping]\r\n0=*FUEL*=Gas\r\n";
    WriteSettings(ini);
    const QString out = Work(QStringLiteral("out.ofx"));
    const RunResult r = Vantorel({Data("app_ccard.qif"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray written = ReadAll(out);
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(written.contains("<ACCTID>555\r\n"));
    EXPECT_TRUE(written.contains("<CURDEF>CAD\r\n"));
    EXPECT_TRUE(written.contains("<NAME>Gas\r\n"));
    // Here DTPOSTED carries a time of day; the PeachTree runs below expect a date alone.
    EXPECT_TRUE(written.contains("<DTPOSTED>20210115130000\r\n"));
    EXPECT_EQ(ReadAll(Config(QStringLiteral("Tamberlyn/Vantorel.ini"))), ini);
    EXPECT_FALSE(QFile::exists(Config(QStringLiteral("Tamberlyn/tamberlyn.ini"))));
}

// Options hold for one run only. "12-34" becomes ACCTID 1234, "gbp" becomes GBP, balance 12.5 is
// written as 12.50, and Japanese shows as CHARSET:932. No settings file is created.
TEST_F(CliTest, OptionsChangeTheOutputForOneRun)
{
    const QString out = Work(QStringLiteral("out.ofx"));
    const RunResult r =
        Vantorel({"--encoding", "Japanese", "--target=PeachTree", "--account", "12-34", "--bank-id",
                  "021000021", "--branch-id", "9", "--currency", "gbp", "--balance", "12.5",
                  "--deterministic-reference", Data("app_ambiguous.qif"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray written = ReadAll(out);
    EXPECT_TRUE(written.contains("CHARSET:932\r\n"));
    EXPECT_TRUE(written.contains("<ACCTID>1234\r\n"));
    EXPECT_TRUE(written.contains("<BANKID>021000021\r\n"));
    EXPECT_TRUE(written.contains("<BRANCHID>9\r\n"));
    EXPECT_TRUE(written.contains("<CURDEF>GBP\r\n"));
    EXPECT_TRUE(written.contains("<BALAMT>12.50\r\n"));
    EXPECT_TRUE(written.contains("<DTPOSTED>20200102\r\n"));
    EXPECT_FALSE(QFile::exists(Config(QStringLiteral("Tamberlyn/Vantorel.ini"))));

    // The same input again, day first: ambiguous dates follow the chosen order.
    const RunResult dayFirst =
        Vantorel({"--target", "PeachTree", "--date-order", "D/M/Y", Data("app_ambiguous.qif"), out});
    ASSERT_EQ(dayFirst.exitCode, 0);
    // The same ambiguous date that came out as 20200102 above now reads 20200201.
    EXPECT_TRUE(ReadAll(out).contains("<DTPOSTED>20200201\r\n"));
}

// Two separate runs on one input with --deterministic-reference must give the same FITIDs in the
// same order, two of them. trimmed() drops the \r of each OFX line before comparing.
TEST_F(CliTest, DeterministicReferencesRepeatBetweenRuns)
{
    const QString a = Work(QStringLiteral("a.ofx"));
    const QString b = Work(QStringLiteral("b.ofx"));
    ASSERT_EQ(Vantorel({"--deterministic-reference", Data("app_ccard.qif"), a}).exitCode, 0);
    ASSERT_EQ(Vantorel({"--deterministic-reference", Data("app_ccard.qif"), b}).exitCode, 0);
    auto fitids = [](const QByteArray &bytes) {
        QList<QByteArray> ids;
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.startsWith("<FITID>"))
                ids << line.trimmed();
        }
        return ids;
    };
    EXPECT_EQ(fitids(ReadAll(a)).size(), 2);
    EXPECT_EQ(fitids(ReadAll(a)), fitids(ReadAll(b)));
}

// Read on its own, app_ambiguous gave 20200102. With app_dayfirst (which gives 3 April) read after
// it, the same date comes out as 1 February, and the statement's start is that date.
TEST_F(CliTest, ARescanAcrossTwoInputsRedatesTheFirst)
{
    const QString out = Work(QStringLiteral("out.ofx"));
    const RunResult r =
        Vantorel({"--target", "PeachTree", Data("app_ambiguous.qif"), Data("app_dayfirst.qif"), out});
    ASSERT_EQ(r.exitCode, 0);
    const QByteArray written = ReadAll(out);
    EXPECT_TRUE(written.contains("<DTPOSTED>20200201\r\n"));
    EXPECT_TRUE(written.contains("<DTPOSTED>20200403\r\n"));
    EXPECT_TRUE(written.contains("<DTSTART>20200201\r\n"));
}

// An empty mybank.csvmap is enough for "mybank" to count as a profile, and the QIF converts with
// nothing on standard error.
TEST_F(CliTest, AProfileArgumentSelectsAProfileAndIsNoInput)
{
    QDir().mkpath(Config(QStringLiteral("Tamberlyn/CSV Mappings")));
    QFile profile(Config(QStringLiteral("Tamberlyn/CSV Mappings/mybank.csvmap")));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.close();

    const QString out = Work(QStringLiteral("out.ofx"));
    const RunResult r = Vantorel({"mybank", Data("app_ccard.qif"), out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    // A profile and an output only: the output is read as an input.
    const QString other = Work(QStringLiteral("other.ofx"));
    // With only a profile and other.ofx, other.ofx is read as an input that does not exist and no
    // output remains, so the run fails and creates nothing.
    EXPECT_NE(Vantorel({"mybank", other}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(other));
}

// --list prints a heading line and then one line per transaction, 2 from each input, so 5 lines.
// The last holds TRANSFER OUT and 5550001, and no file is written.
TEST_F(CliTest, ListPrintsTheTransactionsInsteadOfConverting)
{
    const RunResult r = Vantorel({"--list", Data("app_ccard.qif"), Data("app_bank.ofx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Name")));
    EXPECT_TRUE(lines[4].contains(QStringLiteral("TRANSFER OUT")));
    EXPECT_TRUE(lines[4].contains(QStringLiteral("5550001")));
    EXPECT_TRUE(QDir(Work(QString())).entryList(QDir::Files).isEmpty());
}

// --help and --version exit 0 and print on standard output. An unknown currency is an argument
// error (exit 2) that names the value and writes nothing, and a run with no arguments is exit 2 as
// well.
TEST_F(CliTest, HelpVersionAndUnusableArguments)
{
    const RunResult help = Vantorel({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--encoding")));
    const RunResult version = Vantorel({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("Vantorel 3.0.9.0")));
    const RunResult bad =
        Vantorel({"--currency", "ZZZ", Data("app_ccard.qif"), Work(QStringLiteral("x.ofx"))});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("ZZZ")));
    EXPECT_FALSE(QFile::exists(Work(QStringLiteral("x.ofx"))));
    EXPECT_EQ(Vantorel({}).exitCode, 2);
}

TEST_F(CliTest, SetupNeedsExactlyTwoArguments)
{
    // Three arguments: an ordinary conversion, whose first argument is neither
    // a profile nor a file.
    const QString out = Work(QStringLiteral("out.ofx"));
    const RunResult r = Vantorel({"setup", Data("app_ccard.qif"), out});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("setup is no file, nor a profile")));
    // An argument error ends the run before any output file is made.
    EXPECT_FALSE(QFile::exists(out));
}

// A good output is made first and kept as yesterday. Each case then fails with exit 1, its own
// message and the note that out.ofx was not written, and out.ofx must still hold yesterday's
// bytes.
TEST_F(CliTest, InputsWithoutATransactionLeaveAnExistingOutputAlone)
{
    const QString out = Work(QStringLiteral("out.ofx"));
    ASSERT_EQ(Vantorel({Data("app_ccard.qif"), out}).exitCode, 0);
    const QByteArray yesterday = ReadAll(out);
    // The two binary inputs are given an explicit length because they contain zero bytes, which
    // would cut a plain string literal short.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *said;
    } cases[] = {
        {"empty.qif", "", "no transaction found"},
        {"mark.qif", "\xEF\xBB\xBF", "no transaction found"},
        {"garbage.qif", QByteArray("\x00\x01\x02\x03\x1F\x80\xFF\xFE\r\n\x7F\xC3", 11),
         "does not look like a text file"},
        // An image named as a QIF file once became a "No Payee 0.00" transaction.
        {"image.qif",
         QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x06", 26),
         "does not look like a text file"},
        {"cut.ofx",
         "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<STMTRS>"
         "\r\n<BANKTR",
         "no transaction found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own input file, named by the case.
        const QString input = WriteWork(QString::fromLatin1(c.name), c.bytes);
        const RunResult r = Vantorel({input, out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("out.ofx was not written"))) << r.err.toStdString();
        EXPECT_EQ(ReadAll(out), yesterday);
    }
}

// In this QIF the sixth line "Dsomeday" is the unreadable date and the eleventh line "Tfive" is
// the unreadable amount, so standard error must hold exactly those two reports with those first
// lines. --list run on the same file must report the same text.
TEST_F(CliTest, WhatWasGuessedIsToldOnStandardError)
{
    const QString input = WriteWork(
        QStringLiteral("stmt.qif"),
        "!Type:Bank\nD01/05/2024\nT-1.00\nPA\n^\nDsomeday\nT-2.00\nPB\n^\nD01/07/2024\nTfive\nPC\n^\n");
    const QString out = Work(QStringLiteral("out.ofx"));
    const RunResult r = Vantorel({input, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("vantorel: stmt.qif: dates that could not be read: 1 (first on line 6)\n"
                                    "vantorel: stmt.qif: amounts that could not be read and became 0.00: 1 "
                                    "(first on line 11)\n"));
    // The output is what it was before the report existed: all three transactions.
    EXPECT_EQ(ReadAll(out).count("<STMTTRN>"), 3);

    const RunResult listed = Vantorel({"--list", input});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.err, r.err);
}

// A card's CSV list with a row the bank has not booked yet: that row comes again,
// booked, in the next download, so the conversion leaves it out and says so.
TEST_F(CliTest, RowsNotYetBookedAreLeftOutOfTheConversion)
{
    const QString input = WriteWork(QStringLiteral("card.csv"), "Date,Description,Amount\n2024-01-05,Shop,-10.00\n"
                                                                "Pending,Hotel,-29.70\n2024-01-06,Fuel,-5.00\n");
    const QString out = Work(QStringLiteral("out.ofx"));
    const RunResult r = Vantorel({input, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The Pending row is the file's third line, header included. Its row is reported as loaded and
    // then as left out, so 2 transactions remain and no Hotel appears.
    EXPECT_EQ(r.err, QStringLiteral("vantorel: card.csv: rows not yet booked, loaded unchecked: 1 (first on line 3)\n"
                                    "vantorel: card.csv: rows not yet booked, left out of the conversion: 1\n"));
    const QByteArray written = ReadAll(out);
    EXPECT_EQ(written.count("<STMTTRN>"), 2);
    EXPECT_FALSE(written.contains("Hotel"));

    // The listing shows every row read, a pending one with what the bank wrote for its date.
    const RunResult listed = Vantorel({"--list", input});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_TRUE(listed.out.contains(QStringLiteral("Pending")) && listed.out.contains(QStringLiteral("Hotel")))
        << listed.out.toStdString();
    EXPECT_TRUE(listed.err.startsWith(
        QStringLiteral("vantorel: card.csv: rows not yet booked, loaded unchecked: 1 (first on line 3)\n")))
        << listed.err.toStdString();
    // --list converts nothing, so the left-out report does not appear.
    EXPECT_FALSE(listed.err.contains(QStringLiteral("left out"))) << listed.err.toStdString();
}

// The kind of input is judged by its content. OFX bytes named .xml, .sgml or .txt (the .txt copy
// with leading bytes added) and QIF named .dat convert as usual. Prose that only mentions <OFX> is
// refused. A one-row .csv and a semicolon table named .txt are read as CSV.
TEST_F(CliTest, OFXFilesNamedAsXMLOrTextAreRecognisedByTheirContent)
{
    const QByteArray ofx = ReadAll(Data("app_bank.ofx"));
    const QByteArray qif = ReadAll(Data("app_ccard.qif"));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int transactions;
    } cases[] = {
        {"statement.xml", ofx, 2},
        {"statement.sgml", ofx, 2},
        {"statement.txt", "\xEF\xBB\xBF" + ofx, 2},
        {"export.dat", qif, 2},
        {"notes.txt", "Dear customer,\nyour bank also speaks <OFX>.\n", -1},
        {"notes.csv", "Date,Amount\n2024-01-01,5\n", 1},
        {"table.txt", "Date;Payee;Amount\n01.02.2024;A;-1,00\n02.02.2024;B;2,00\n", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = WriteWork(QString::fromLatin1(c.name), c.bytes);
        const QString out = Work(QStringLiteral("out.ofx"));
        // The output is removed before each case, so a refused case cannot pass on the file a
        // previous case left.
        QFile::remove(out);
        const RunResult r = Vantorel({input, out});
        if (c.transactions < 0) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(QStringLiteral("not a supported input"))) << r.err.toStdString();
            EXPECT_FALSE(QFile::exists(out));
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(ReadAll(out).count("<STMTTRN>"), c.transactions);
        }
    }
}

// Outputs that are not regular files are written into where they stand: standard output, links to
// devices, and a link to a regular file.
TEST_F(CliTest, OutputsThatAreNoRegularFileAreWrittenIntoNotReplaced)
{
    const QString input = Data("app_ccard.qif");

    // "-": standard output.
    const RunResult piped = Vantorel({input, "-"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_TRUE(piped.out.startsWith(QStringLiteral("OFXHEADER:100\r\n")));
    EXPECT_EQ(piped.out.count(QStringLiteral("<STMTTRN>")), 2);

    // A link to a device stays that link, and the device stays a device.
    const QString null = Work(QStringLiteral("null.ofx"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), null));
    // Writing through the link into /dev/null succeeds; the link must still point there, and
    // /dev/null must still be no regular file.
    EXPECT_EQ(Vantorel({input, null}).exitCode, 0);
    EXPECT_EQ(QFileInfo(null).symLinkTarget(), QStringLiteral("/dev/null"));
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile());

    // A device that takes nothing is a failed conversion.
    const QString full = Work(QStringLiteral("full.ofx"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), full));
    // /dev/full fails every write, so the run ends with exit 1 and the save message, and the link
    // is kept.
    const RunResult failed = Vantorel({input, full});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("Cannot save to this file")));
    EXPECT_EQ(QFileInfo(full).symLinkTarget(), QStringLiteral("/dev/full"));

    // A link to a regular file: the file gets the new content, the link stays.
    const QString real = WriteWork(QStringLiteral("real.ofx"), "old");
    const QString link = Work(QStringLiteral("link.ofx"));
    ASSERT_TRUE(QFile::link(real, link));
    // The link's target, not the link, receives the two transactions.
    EXPECT_EQ(Vantorel({input, link}).exitCode, 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(real).count("<STMTTRN>"), 2);
}

// The program writes into a named pipe that cat reads. cat must receive both transactions, and the
// pipe must still be a pipe afterwards, not swapped for a regular file.
TEST_F(CliTest, AFifoOutputIsWrittenInto)
{
    const QString fifo = Work(QStringLiteral("pipe.ofx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reader opens the pipe before the program writes into it.
    QProcess reader;
    reader.start(QStringLiteral("cat"), {fifo});
    ASSERT_TRUE(reader.waitForStarted());
    const RunResult r = Vantorel({Data("app_ccard.qif"), fifo});
    // cat ends once the program closes its end of the pipe.
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(reader.readAllStandardOutput().count("<STMTTRN>"), 2);
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

// setup given an executable file that is not the program exits 2. The file keeps its content, and
// no _previous backup appears beside it.
TEST_F(CliTest, SetupReplacesNothingButAnInstalledCopyOfTheProgram)
{
    const QString victim = WriteWork(QStringLiteral("passwd"), "root:x:0:0");
    QFile::setPermissions(victim, QFile::permissions(victim) | QFileDevice::ExeOwner);
    const RunResult r = Vantorel({"setup", victim});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("not an installed copy"))) << r.err.toStdString();
    EXPECT_EQ(ReadAll(victim), QByteArray("root:x:0:0"));
    EXPECT_FALSE(QFile::exists(Work(QStringLiteral("passwd_previous"))));
}

// Each case puts a copy of the test binary in a download folder and an installed copy with extra
// bytes elsewhere. setup started from the download must give the installed file the downloaded
// bytes and keep the old bytes as vantorel_previous, still executable. It removes the download
// folder in the first case and keeps Downloads.
TEST_F(CliTest, TheDownloadedProgramStartedWithSetupReplacesTheInstalledOneAndKeepsABackup)
{
    // The program as the update left it in its download folder, and an older
    // installed copy (the same program with a few bytes more, still runnable).
    const QByteArray program = ReadAll(QStringLiteral(VANTOREL_BINARY));
    ASSERT_FALSE(program.isEmpty());
    struct Case
    {
        const char *folder;
        bool folderRemoved; // the setup run removes the update's download folder, and only that
    } cases[] = {{"vantorel-update-Ab12Cd", true}, {"Downloads", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = Work(QString::fromLatin1(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString fresh = WriteWork(QString::fromLatin1(c.folder) + QStringLiteral("/Vantorel"), program);
        ASSERT_TRUE(QDir().mkpath(Work(QStringLiteral("installed"))));
        const QString installed = WriteWork(QStringLiteral("installed/vantorel"), program + "older build");
        for (const QString &file : {fresh, installed})
            QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);

        // FProgram is switched so this run starts from the downloaded copy.
        FProgram = fresh;
        const RunResult r = Vantorel({"setup", installed});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(ReadAll(installed), program);
        EXPECT_EQ(ReadAll(Work(QStringLiteral("installed/vantorel_previous"))), program + "older build");
        EXPECT_TRUE(QFileInfo(installed).isExecutable());
        EXPECT_EQ(QFileInfo::exists(folder), !c.folderRemoved);
        EXPECT_EQ(QFileInfo::exists(fresh), !c.folderRemoved);
    }
}

// Both a script whose name differs from the program's only in case and a link named vantorel
// pointing to /usr/bin/env are refused with exit 2. The script keeps its text, the link keeps its
// target, and neither gets a backup.
TEST_F(CliTest, SetupReplacesNoFileThatOnlyCarriesTheProgramsName)
{
    const QByteArray program = ReadAll(QStringLiteral(VANTOREL_BINARY));
    const QString fresh = WriteWork(QStringLiteral("Vantorel"), program);
    QFile::setPermissions(fresh, QFile::permissions(fresh) | QFileDevice::ExeOwner);
    FProgram = fresh;
    const QString script = WriteWork(QStringLiteral("VanToReL"), "#!/bin/sh\necho a script\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    const QString link = Work(QStringLiteral("vantorel"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/env"), link));
    for (const QString &dest : {script, link}) {
        const RunResult r = Vantorel({"setup", dest});
        EXPECT_EQ(r.exitCode, 2) << dest.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("not an installed copy"))) << r.err.toStdString();
    }
    EXPECT_EQ(ReadAll(script), QByteArray("#!/bin/sh\necho a script\n"));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QStringLiteral("/usr/bin/env"));
    EXPECT_FALSE(QFile::exists(Work(QStringLiteral("VanToReL_previous"))));
    EXPECT_FALSE(QFile::exists(Work(QStringLiteral("vantorel_previous"))));
}

// Under the address sanitizer the test is skipped. Otherwise the program runs with 128 << 20 bytes
// (128 MiB) of address space. It must stop with exit 1 and the memory message, leave yesterday's
// output as it was, and leave only big.qif and out.ofx in the folder.
TEST_F(CliTest, RunningOutOfMemoryEndsWithAMessageAndKeepsTheOldOutput)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
    const QString out = Work(QStringLiteral("out.ofx"));
    ASSERT_EQ(Vantorel({Data("app_ccard.qif"), out}).exitCode, 0);
    const QByteArray yesterday = ReadAll(out);

    // About 22 MB of QIF: its transactions need more memory than the limit leaves.
    const QString input = Work(QStringLiteral("big.qif"));
    {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray chunk;
        f.write("!Type:Bank\n");
        // There are 300000 records. The month i % 12 + 1 runs from 1 to 12 and the day i % 28 + 1
        // from 1 to 28, so every date exists; the amount's whole part cycles through 0 to 999.
        for (int i = 0; i < 300000; ++i) {
            chunk += QStringLiteral("D%1/%2/2024\nT-%3.25\nPPayee number %4 with a long name\nMmemo %4\n^\n")
                         .arg(i % 12 + 1)
                         .arg(i % 28 + 1)
                         .arg(i % 1000)
                         .arg(i)
                         .toLatin1();
            // The chunk is written once it passes 1 << 20 bytes, so the whole file is never held
            // in memory.
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
    }
    FAddressSpaceLimit = 128LL << 20;
    const RunResult r = Vantorel({input, out});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("too large for the memory available"))) << r.err.toStdString();
    EXPECT_EQ(ReadAll(out), yesterday);
    // No temporary file is left beside the output.
    EXPECT_EQ(QDir(Work(QString())).entryList(QDir::Files),
              (QStringList{QStringLiteral("big.qif"), QStringLiteral("out.ofx")}));
#endif
}

// A bank's CSV file with two money columns and no titles: which one is money in
// only its profile knows.
TEST_F(CliTest, AProfileArgumentReadsCsvInputsItsWay)
{
    // Two tab-separated rows without headings: SPAR has 33,87 in the fifth column and SALARY has
    // 1000,00 in the fourth. Without a profile the run gives 33.87, with no minus sign.
    const QString input = WriteWork(QStringLiteral("elba.csv"), "18.09.2017\tSPAR\t18.09.2017\t\t33,87\n"
                                                                "19.09.2017\tSALARY\t19.09.2017\t1000,00\t\n");
    const QString out = Work(QStringLiteral("out.ofx"));
    RunResult r = Vantorel({input, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(ReadAll(out).contains("<TRNAMT>33.87"));

    QDir().mkpath(Config(QStringLiteral("Tamberlyn/CSV Mappings")));
    QFile profile(Config(QStringLiteral("Tamberlyn/CSV Mappings/elba.csvmap")));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    // The profile takes column 4 as credit and column 5 as debit, so SPAR becomes -33.87 and
    // SALARY 1000.00; only_named is set as well.
    profile.write("[file]\nseparator = tab\nheader_row = 0\n[columns]\ndate = #1\npayee = #2\ncredit = #4\n"
                  "debit = #5\nonly_named = yes\n");
    profile.close();
    r = Vantorel({QStringLiteral("elba"), input, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray written = ReadAll(out);
    EXPECT_TRUE(written.contains("<TRNAMT>-33.87")) << written.toStdString();
    EXPECT_TRUE(written.contains("<TRNAMT>1000.00")) << written.toStdString();

    // --list tells what the columns were taken for.
    r = Vantorel({QStringLiteral("--list"), QStringLiteral("elba"), input});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("elba.csv: read as CSV: separator tab; no header; columns date=#1, "
                                              "payee=#2, credit=#4, debit=#5")))
        << r.err.toStdString();

    // A damaged profile named on the command line is an unusable argument: the
    // output keeps what it had.
    const QByteArray before = ReadAll(out);
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A separator value the profile cannot use, on its second line, which the message must name.
    profile.write("[file]\nseparator = semicolon and comma\n");
    profile.close();
    r = Vantorel({QStringLiteral("elba"), input, out});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("the profile elba cannot be used"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("line 2"))) << r.err.toStdString();
    EXPECT_EQ(ReadAll(out), before);
}

// Each bad first argument, followed by a readable input and an output, must end with exit 2 and
// its own message, and write no output; the same argument with --list must also exit 2. The text
// of the file behind linked.csvmap must never appear in a message. A named pipe as first argument
// is refused as no regular file. Last, a good profile, and a missing input path given like any
// input, both run normally.
TEST_F(CliTest, AFirstArgumentThatIsNeitherAProfileNorAFileIsAnArgumentError)
{
    const QString folder = Config(QStringLiteral("Tamberlyn/CSV Mappings"));
    QDir().mkpath(folder);
    // The ASSERT inside the lambda returns from the lambda only.
    const auto writeProfile = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    writeProfile(folder + QStringLiteral("/good.csvmap"), "[columns]\ndate = #1\n");
    // Names that reach out of the folder, or hide in it.
    writeProfile(folder + QStringLiteral("/../outside.csvmap"), "[columns]\ndate = #1\n");
    writeProfile(folder + QStringLiteral("/.hidden.csvmap"), "[columns]\ndate = #1\n");
    writeProfile(folder + QStringLiteral("/twice.csvmap"), "[columns]\ndate = #1\ndate = #2\n");
    const QString secret = WriteWork(QStringLiteral("secret.txt"), "password=hunter2\n");
    // linked.csvmap is a symbolic link to a file in the work folder, outside the profile folder.
    ASSERT_TRUE(QFile::link(secret, folder + QStringLiteral("/linked.csvmap")));
    const QString fifo = Work(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const QString input = Data("app_ccard.qif");
    const QString out = Work(QStringLiteral("out.ofx"));
    struct Case
    {
        const char *first;
        const char *said;
    } cases[] = {
        {"godo", "godo is no file, nor a profile of"},
        {"../outside", "../outside is no profile name"},
        {".hidden", ".hidden is no profile name"},
        {"twice", "\"date\" is given twice"},
        {"linked", "the profile linked cannot be used"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        const RunResult r = Vantorel({QString::fromUtf8(c.first), input, out});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("hunter2"))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(Vantorel({QStringLiteral("--list"), QString::fromUtf8(c.first), input}).exitCode, 2);
    }
    const RunResult r = Vantorel({fifo, input, out});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("is not a regular file, nor a profile"))) << r.err.toStdString();

    // A good profile, and a missing input named as inputs are, are no such error.
    EXPECT_EQ(Vantorel({QStringLiteral("good"), input, out}).exitCode, 0);
    // march.qif does not exist; like any missing input it is named, and the QIF after it still
    // converts.
    EXPECT_EQ(Vantorel({Work(QStringLiteral("march.qif")), input, out}).exitCode, 0);
}

// Four names for the one input s.ofx: the path itself, a path through sub/.., a symbolic link, and
// a hard link made by ::link. Each must be refused with exit 2 as also an input, and s.ofx keeps
// its bytes.
TEST_F(CliTest, AnOutputThatIsOneOfTheInputsIsRefused)
{
    const QByteArray bank = ReadAll(Data("app_bank.ofx"));
    QDir(Work(QString())).mkpath(QStringLiteral("sub"));
    const QString original = WriteWork(QStringLiteral("s.ofx"), bank);
    ASSERT_TRUE(QFile::link(original, Work(QStringLiteral("link.ofx"))));
    ASSERT_EQ(::link(QFile::encodeName(original).constData(),
                     QFile::encodeName(Work(QStringLiteral("hard.ofx"))).constData()),
              0);
    const QString outputs[] = {original, Work(QStringLiteral("sub/../s.ofx")), Work(QStringLiteral("link.ofx")),
                               Work(QStringLiteral("hard.ofx"))};
    for (const QString &output : outputs) {
        SCOPED_TRACE(output.toStdString());
        const RunResult r = Vantorel({Data("app_ccard.qif"), original, output});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("is also an input"))) << r.err.toStdString();
        EXPECT_EQ(ReadAll(original), bank);
    }
}

// Inside a folder with mode 01777, a link to nothing is refused with exit 1 and its target is not
// created, while the user's own link is followed. Only when running as root can the test give a
// link to uid and gid 65534; that link must be refused, victim.txt must keep its text, and the
// link must stay.
TEST_F(CliTest, LinksThatTheKernelWouldNotFollowAreRefused)
{
    const QString input = Data("app_ccard.qif");
    // A folder like /tmp: every user may write, only owners may remove.
    const QString shared = Work(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = WriteWork(QStringLiteral("victim.txt"), "mine");

    // A link to nothing: following it would create a file somewhere else.
    const QString dangling = shared + QStringLiteral("/dangling.ofx");
    ASSERT_TRUE(QFile::link(Work(QStringLiteral("elsewhere.ofx")), dangling));
    RunResult r = Vantorel({input, dangling});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("link to a file that does not exist"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(Work(QStringLiteral("elsewhere.ofx"))));

    // The user's own link in the shared folder is followed.
    const QString own = shared + QStringLiteral("/own.ofx");
    const QString target = WriteWork(QStringLiteral("target.ofx"), "old");
    ASSERT_TRUE(QFile::link(target, own));
    EXPECT_EQ(Vantorel({input, own}).exitCode, 0);
    EXPECT_EQ(ReadAll(target).count("<STMTTRN>"), 2);

    // Another user's link there is a trap.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs the super-user";
    const QString foreign = shared + QStringLiteral("/foreign.ofx");
    ASSERT_TRUE(QFile::link(victim, foreign));
    // lchown changes the owner of the link itself, not of the file it points to.
    ASSERT_EQ(::lchown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    r = Vantorel({input, foreign});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("another user made"))) << r.err.toStdString();
    EXPECT_EQ(ReadAll(victim), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo(foreign).isSymLink());
}

TEST_F(CliTest, AnInputCutShortWritesNothingUnlessPartialIsGiven)
{
    const QString out = Work(QStringLiteral("out.ofx"));
    ASSERT_EQ(Vantorel({Data("app_ccard.qif"), out}).exitCode, 0);
    const QByteArray complete = ReadAll(out);
    const QByteArray qif = "!Type:Bank\nD01/05/2024\nT-1.00\nPCoffee\n^\nD01/06/2024\nT-2.00\nPBakery\n"
                           "^\nD01/07/2024\nT-3.00\nPGrocer\nMweekly\n^\nD01/08/2024\nT-4.00\nPBook shop\n^\n";
    // The QIF is cut four bytes after "PGrocer" begins, inside the third record's payee; the OFX
    // keeps its first 700 bytes.
    struct Case
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut.ofx", ReadAll(Data("app_bank.ofx")).first(700)},
        {"cut.qif", qif.first(qif.indexOf("PGrocer") + 4)},
    };
    // Without --partial, each cut input gives exit 1, a message naming the cut and the --partial
    // option, and an untouched output. With --partial the run exits 0, still warns, and replaces
    // the output, which is then written back for the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = WriteWork(QString::fromLatin1(c.name), c.bytes);
        RunResult r = Vantorel({input, out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("seems cut short"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("--partial"))) << r.err.toStdString();
        EXPECT_EQ(ReadAll(out), complete);
        r = Vantorel({QStringLiteral("--partial"), input, out});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("cut short"))) << r.err.toStdString();
        EXPECT_NE(ReadAll(out), complete);
        WriteWork(QStringLiteral("out.ofx"), complete);
    }
}

// The escapes in the payee and in a file name reach the listing and the messages as visible \x1b
// text. The final loop checks only the last run, refused for an unusable --target: neither stream
// may hold a character below space other than newline, or one from 0x7f to 0x9f.
TEST_F(CliTest, ControlCharactersNeverReachTheTerminalRaw)
{
    // A payee that would retitle the terminal and clear the screen, and a file
    // name that holds an escape.
    const QString input = WriteWork(QStringLiteral("evil.qif"),
                                    "!Type:Bank\nD01/05/2024\nT-1.00\nP\x1b]0;owned\x07Shop\x1b[2J\x9b\n^\n");
    RunResult r = Vantorel({QStringLiteral("--list"), input});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\\x1b]0;owned\\x07Shop\\x1b[2J"))) << r.out.toStdString();
    const QString missing = Work(QStringLiteral("a\x1b[2Jb.qif"));
    r = Vantorel({missing, input, Work(QStringLiteral("out.ofx"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("a\\x1b[2Jb.qif"))) << r.err.toStdString();
    r = Vantorel({QStringLiteral("--target=\x1b]0;x\x07"), input, Work(QStringLiteral("out.ofx"))});
    EXPECT_EQ(r.exitCode, 2);
    for (const QString &text : {r.out, r.err}) {
        for (QChar c : text)
            EXPECT_FALSE((c < u' ' && c != u'\n') || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
                << "raw control " << int(c.unicode());
    }
}

// The same German CSV text goes in two encodings. One is Latin-1 bytes, in which ä and ü have the
// same bytes as in cp1252. The other is UTF-16 built by hand: two lead bytes, then each
// character's low byte before its high byte. --list must show the decoded payee, and -3,50 as
// -3.50.
TEST_F(CliTest, CsvFilesInWindowsCodePagesAndUtf16AreDecoded)
{
    const QString text = QStringLiteral("Buchungstag;Empfänger;Betrag\n01.02.2024;Bäckerei Müller;-3,50\n");
    QByteArray utf16 = "\xFF\xFE";
    for (QChar c : text)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } files[] = {{"cp1252.csv", text.toLatin1()}, {"utf16.csv", utf16}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.Name);
        const QString input = WriteWork(QString::fromLatin1(f.Name), f.Bytes);
        const RunResult r = Vantorel({QStringLiteral("--list"), input});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Bäckerei Müller"))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("-3.50"))) << r.out.toStdString();
    }
}
