// Feeds each golden document to two real importers, libofx's ofxdump and the
// Python ofxparse library, and checks that both read it without an error and
// with the transactions that were written: count, FITID, amount, date and name.
// The documents are written to disk as a conversion writes them: CR LF line
// ends, code page 1252 for the single-byte encodings, UTF-8 with a byte-order
// mark for "Unicode".

#include "writer_golden_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Each writer golden profile becomes one test case. The case reads that profile's golden document,
// takes the expected transactions from the document's own tags, and rewrites the document into a
// temporary directory. It then runs both importers on the rewritten file and turns their outputs
// into the same Written shape. Both the expected and the imported lists use this record, and
// ExpectSame compares them by position, so the importers must report transactions in document
// order. RunTool fixes the child's locale and time zone, which keeps the ofxdump date lines in the
// UTC form that ParseOfxdump expects.
struct Written
{
    // All four fields are kept as text, so amounts compare character by character as written, not
    // as numbers.
    QString fitid, amount, date, name; // date as yyyy-MM-dd
};

// Only these three entities are reversed, and &amp; goes last so that a written "&amp;lt;" comes
// back as "&lt;" and not as "<".
QString Unescape(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// The file is decoded as UTF-8 and split on LF only. The empty piece after a final newline is
// dropped. A file that cannot be opened gives an empty list, which the test asserts against.
QStringList ReadGolden(const char *name)
{
    QFile file(QStringLiteral(VANTOREL_TEST_DATA "/golden_%1.ofx").arg(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The transactions as the document states them.
QList<Written> TransactionsOf(const QStringList &lines)
{
    QList<Written> out;
    Written current;
    for (const QString &line : lines) {
        // The value is everything after the tag. This relies on each element starting a line of
        // its own, with no end tag after the value.
        auto value = [&](const char *tag) { return Unescape(line.mid(static_cast<qsizetype>(strlen(tag)))); };
        // A new <STMTTRN> line clears the record, and the record is stored only on </STMTTRN>, so
        // a transaction without its end tag is not expected. The date keeps only the eight digits
        // after the 10-character "<DTPOSTED>", so "<DTPOSTED>20210105120000" becomes "2021-01-05".
        if (line == QLatin1String("<STMTTRN>"))
            current = Written();
        else if (line.startsWith(QLatin1String("<FITID>")))
            current.fitid = value("<FITID>");
        else if (line.startsWith(QLatin1String("<TRNAMT>")))
            current.amount = value("<TRNAMT>");
        else if (line.startsWith(QLatin1String("<DTPOSTED>")))
            current.date =
                QDate::fromString(line.mid(10, 8), QStringLiteral("yyyyMMdd")).toString(Qt::ISODate);
        else if (line.startsWith(QLatin1String("<NAME>")))
            current.name = value("<NAME>");
        else if (line == QLatin1String("</STMTTRN>"))
            out << current;
    }
    return out;
}

// Every line, including the last, is followed by CR LF. An empty return means the file could not
// be created, and the test asserts against it.
QString WriteAsConverted(const QTemporaryDir &dir, const char *name, const QStringList &lines, bool unicode)
{
    const QString path = dir.filePath(QString::fromLatin1(name) + QLatin1String(".ofx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    const QString text = lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    if (unicode) {
        // These are the UTF-8 byte-order mark bytes, written before the text.
        file.write("\xEF\xBB\xBF");
        file.write(text.toUtf8());
    } else {
        // The Western documents are reduced to ASCII, which code page 1252 keeps as is.
        file.write(text.toLatin1());
    }
    return path;
}

struct ToolRun
{
    bool started = false;
    int exitCode = -1;
    QByteArray out, err;
};

// started stays false if the program does not start within 30 seconds. A crash leaves exitCode at
// -1, so only a normal exit reports the tool's own code. TZ=UTC makes ofxdump print the "UTC"
// dates that ParseOfxdump matches.
ToolRun RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    ToolRun r;
    r.started = p.waitForStarted(30000);
    if (!r.started)
        return r;
    p.waitForFinished(120000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// ofxdump prints one block per transaction; dates are UTC in ctime form.
QList<Written> ParseOfxdump(const QString &output)
{
    // The pattern captures month name, day and year. It is matched against the untrimmed line, so
    // the leading \s* absorbs indentation.
    static const QRegularExpression dateRe(
        QStringLiteral(R"(^\s*Date posted: \w+ (\w+) +(\d+) \d\d:\d\d:\d\d (\d{4}) UTC)"));
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QList<Written> out;
    bool inTransaction = false;
    for (const QString &raw : output.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Each line starting with "ofx_proc_" begins a callback block. Only a transaction block
        // opens a new record, and any other block ends the current one.
        if (line.startsWith(QLatin1String("ofx_proc_"))) {
            inTransaction = line == QLatin1String("ofx_proc_transaction():");
            if (inTransaction)
                out << Written();
            continue;
        }
        if (!inTransaction)
            continue;
        // out.last() is valid here because inTransaction is true only after a record was appended.
        Written &w = out.last();
        auto after = [&](const char *label) { return line.mid(static_cast<qsizetype>(strlen(label))); };
        // "Jan 5 … 2021" gives index 0, so month 1 and "2021-01-05". An unknown month name gives
        // month 0, an invalid date and an empty string, which then fails the comparison.
        if (line.startsWith(QLatin1String("Financial institution's ID for this transaction: ")))
            w.fitid = after("Financial institution's ID for this transaction: ");
        else if (line.startsWith(QLatin1String("Total money amount: ")))
            w.amount = after("Total money amount: ");
        else if (line.startsWith(QLatin1String("Name of payee or transaction description: ")))
            w.name = after("Name of payee or transaction description: ");
        else if (const auto m = dateRe.match(raw); m.hasMatch())
            w.date = QDate(m.captured(3).toInt(), static_cast<int>(months.indexOf(m.captured(1))) + 1,
                           m.captured(2).toInt())
                         .toString(Qt::ISODate);
    }
    return out;
}

// The output must be a JSON object with an "accounts" array. Each account carries a "discarded"
// count and "transactions" with string fields id, amount, date and payee. Output that is not JSON
// yields no transactions, and the size assertion catches that. The date keeps its first 10
// characters, so "2021-01-05T00:00:00" gives "2021-01-05".
QList<Written> ParseOfxparse(const QByteArray &json, int *discarded)
{
    QList<Written> out;
    *discarded = 0;
    const QJsonArray accounts =
        QJsonDocument::fromJson(json).object().value(QLatin1String("accounts")).toArray();
    for (const auto &account : accounts) {
        *discarded += account.toObject().value(QLatin1String("discarded")).toInt();
        for (const auto &t : account.toObject().value(QLatin1String("transactions")).toArray()) {
            const QJsonObject o = t.toObject();
            out << Written{o.value(QLatin1String("id")).toString(),
                           o.value(QLatin1String("amount")).toString(),
                           o.value(QLatin1String("date")).toString().left(10),
                           o.value(QLatin1String("payee")).toString()};
        }
    }
    return out;
}

void ExpectSame(const QList<Written> &written, const QList<Written> &read, const char *importer,
                const char *doc)
{
    // ASSERT_EQ in a void helper returns only from the helper, so a count mismatch skips the field
    // checks for this importer while the test still runs the other importer.
    ASSERT_EQ(read.size(), written.size()) << importer << " on " << doc;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const auto where = [&] {
            return std::string(importer) + " on " + doc + ", transaction " + std::to_string(i + 1);
        };
        EXPECT_EQ(read[i].fitid, written[i].fitid) << where();
        EXPECT_EQ(read[i].amount, written[i].amount) << where();
        EXPECT_EQ(read[i].date, written[i].date) << where();
        EXPECT_EQ(read[i].name, written[i].name) << where();
    }
}

class InteropTest : public ::testing::TestWithParam<WriterGolden::Profile>
{
};

TEST_P(InteropTest, ImportersReadWhatWasWritten)
{
    const WriterGolden::Profile &p = GetParam();
    const QStringList lines = ReadGolden(p.file);
    ASSERT_FALSE(lines.isEmpty()) << p.file;
    // Non-Unicode documents are written with toLatin1, which matches code page 1252 only for
    // ASCII, so every character must be below 128.
    const bool unicode = QLatin1String(p.encoding) == QLatin1String("Unicode");
    if (!unicode) {
        for (const QString &line : lines) {
            for (QChar c : line)
                ASSERT_LT(c.unicode(), 128) << p.file << ": " << line.toStdString();
        }
    }
    const QList<Written> written = TransactionsOf(lines);
    ASSERT_FALSE(written.isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteAsConverted(dir, p.file, lines, unicode);
    ASSERT_FALSE(path.isEmpty());

    const ToolRun dump = RunTool(QStringLiteral("ofxdump"), {path});
    ASSERT_TRUE(dump.started) << "ofxdump is missing: install the Debian package 'ofx' (make deps)";
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QString dumpErr = QString::fromUtf8(dump.err);
    // A zero exit is not taken as enough. Any "LibOFX ERROR" line on stderr also fails the case.
    EXPECT_FALSE(dumpErr.contains(QLatin1String("LibOFX ERROR"))) << dumpErr.toStdString();
    ExpectSame(written, ParseOfxdump(QString::fromUtf8(dump.out)), "ofxdump", p.file);

    // The script is found relative to the test data directory, one level up in "ofx".
    const QString script =
        QDir(QStringLiteral(VANTOREL_TEST_DATA)).filePath(QStringLiteral("../ofx/ofxparse_dump.py"));
    const ToolRun parse = RunTool(QStringLiteral("/usr/bin/python3"), {script, path});
    ASSERT_TRUE(parse.started) << "/usr/bin/python3 is missing";
    ASSERT_EQ(parse.exitCode, 0) << "ofxparse failed (Debian package 'python3-ofxparse'): "
                                 << parse.err.toStdString();
    int discarded = 0;
    const QList<Written> read = ParseOfxparse(parse.out, &discarded);
    // Any transaction the script reports as discarded counts as a failure, even if the rest match.
    EXPECT_EQ(discarded, 0);
    ExpectSame(written, read, "ofxparse", p.file);
}

// Each case is named after its profile's golden file.
INSTANTIATE_TEST_SUITE_P(Golden, InteropTest, ::testing::ValuesIn(WriterGolden::kProfiles),
                         [](const auto &info) { return std::string(info.param.file); });

} // namespace
