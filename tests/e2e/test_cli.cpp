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

namespace {

struct RunResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString Data(const char *name)
{
    return QStringLiteral(VANTOREL_TEST_DATA "/") + QLatin1String(name);
}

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
    if (!dump.waitForFinished(60000))
        return -1;
    const QString err = QString::fromUtf8(dump.readAllStandardError());
    if (err.contains(QStringLiteral("LibOFX ERROR")))
        return -1;
    return static_cast<int>(
        QString::fromUtf8(dump.readAllStandardOutput()).count(QStringLiteral("\nofx_proc_transaction")));
}

} // namespace

class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FConfig.isValid());
        ASSERT_TRUE(FWork.isValid());
    }

    RunResult Vantorel(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FConfig.path());
        // The quiet path must not need a display.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(FWork.path());
        p.start(QStringLiteral(VANTOREL_BINARY), args);
        RunResult r;
        if (!p.waitForFinished(120000))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QString Work(const QString &name) const { return FWork.filePath(name); }
    QString Config(const QString &name) const { return FConfig.filePath(name); }

    void WriteSettings(const QByteArray &ini)
    {
        QDir().mkpath(Config(QStringLiteral("Tamberlyn")));
        QFile f(Config(QStringLiteral("Tamberlyn/Vantorel.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }

private:
    QTemporaryDir FConfig;
    QTemporaryDir FWork;
};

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

TEST_F(CliTest, AnOutputThatIsNoOFXFileMeansTheWindow)
{
    const RunResult r = Vantorel({Data("app_ccard.qif"), Work(QStringLiteral("out.qfx"))});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("window is not built yet")));
    EXPECT_TRUE(QDir(Work(QString())).entryList(QDir::Files).isEmpty());
}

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
    const RunResult r = Vantorel({Data("app_ccard.qif"), Work(QStringLiteral("no/such/folder/out.ofx"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot save to this file")));
}

TEST_F(CliTest, StoredSettingsShapeTheOutputAndTheRunStoresNothing)
{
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
    EXPECT_TRUE(written.contains("<DTPOSTED>20210115130000\r\n"));
    EXPECT_EQ(ReadAll(Config(QStringLiteral("Tamberlyn/Vantorel.ini"))), ini);
    EXPECT_FALSE(QFile::exists(Config(QStringLiteral("Tamberlyn/tamberlyn.ini"))));
}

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
    EXPECT_TRUE(ReadAll(out).contains("<DTPOSTED>20200201\r\n"));
}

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
    EXPECT_NE(Vantorel({"mybank", other}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(other));
}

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
    // Three arguments: an ordinary conversion whose first input does not exist.
    const QString out = Work(QStringLiteral("out.ofx"));
    const RunResult r = Vantorel({"setup", Data("app_ccard.qif"), out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("setup")));
    EXPECT_TRUE(QFile::exists(out));
}
