// Real bank exports read as the workbench reads them, compared with what a
// bookkeeper finds in each file (data/csv_corpus_expected.tsv): how many
// transactions are converted, their sum, how many take money out, the first and
// the last; rows the bank has not booked yet are loaded unchecked and left out.
// Nothing in a bank's own export is a guess. The exports belong to other projects
// and are not kept here: the folder holding them is the environment's
// VANTOREL_CSV_CORPUS, else the corpus folder beside the source tree; without
// either every file is skipped.
#include "formats/csv/CSVParser.h"
#include "formats/csv/CsvProfile.h"
#include "platform/Clock.h"
#include "platform/FileLines.h"
#include "platform/Locale.h"
#include "recognition/DateHelper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace DateTimeUtil;

namespace {

const char *const kTable = VANTOREL_TEST_DATA "/csv_corpus_expected.tsv";
const char *const kProfiles = VANTOREL_TEST_DATA "/csv_profiles";

QString CorpusFolder()
{
    const QString named = qEnvironmentVariable("VANTOREL_CSV_CORPUS");
    if (!named.isEmpty())
        return named;
    const QString beside = QString::fromUtf8(VANTOREL_CSV_CORPUS_BESIDE);
    return QFileInfo(beside).isDir() ? beside : QString();
}

// What one file holds. Dates are yyyy-mm-dd, or "?" for a row whose date the bank
// left open (a pending card payment); amounts in cents, money out negative.
struct Summary
{
    qint64 Count = 0;
    qint64 SumCents = 0;
    qint64 Negatives = 0;
    QString FirstDate;
    qint64 FirstCents = 0;
    QString LastDate;
    qint64 LastCents = 0;

    bool operator==(const Summary &) const = default;

    QString Text() const
    {
        return QStringLiteral("%1 transactions, sum %2, %3 negative, first %4 %5, last %6 %7")
            .arg(Count)
            .arg(SumCents)
            .arg(Negatives)
            .arg(FirstDate)
            .arg(FirstCents)
            .arg(LastDate)
            .arg(LastCents);
    }
};

struct Expectation
{
    QString Path;    // relative to the corpus folder
    QString Profile; // a profile in data/csv_profiles, or empty: recognised
    Summary Expected;
    QString Note;
    QString Error; // why the table's line could not be read
    int Line = 0;
};

std::optional<qint64> Number(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool IsDateText(const QString &text)
{
    return text == u'?' || QDate::fromString(text, Qt::ISODate).isValid();
}

Expectation ParseLine(const QString &line, int lineNumber)
{
    Expectation e;
    e.Line = lineNumber;
    const QStringList f = line.split(u'\t');
    if (f.size() < 9) {
        e.Error = QStringLiteral("%1 columns, 9 or 10 expected").arg(f.size());
        return e;
    }
    e.Path = f[0];
    e.Profile = f[1];
    e.Note = f.value(9);
    const auto count = Number(f[2]), sum = Number(f[3]), negatives = Number(f[4]), first = Number(f[6]),
               last = Number(f[8]);
    if (e.Path.isEmpty() || !count || !sum || !negatives || !first || !last || !IsDateText(f[5]) ||
        !IsDateText(f[7])) {
        e.Error = QStringLiteral("a path, numbers and dates (yyyy-mm-dd or ?) expected");
        return e;
    }
    e.Expected = {*count, *sum, *negatives, f[5], *first, f[7], *last};
    return e;
}

// Every line of the table after its title line; an unreadable table gives one
// entry that says so.
std::vector<Expectation> ReadTable()
{
    QFile file(QString::fromUtf8(kTable));
    if (!file.open(QIODevice::ReadOnly)) {
        Expectation e;
        e.Path = QStringLiteral("csv_corpus_expected.tsv");
        e.Error = QStringLiteral("cannot be read");
        return {e};
    }
    std::vector<Expectation> rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].endsWith(u'\r') ? lines[i].chopped(1) : lines[i];
        if (!line.isEmpty())
            rows.push_back(ParseLine(line, i + 1));
    }
    return rows;
}

const std::vector<Expectation> &Table()
{
    static const std::vector<Expectation> rows = ReadTable();
    return rows;
}

// The file's name with every character gtest does not allow in a name replaced,
// and a number added should two files come out alike.
std::vector<std::string> MakeCaseNames()
{
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const Expectation &e : Table()) {
        std::string name;
        for (const QChar c : e.Path.section(u'/', -1))
            name += c.isLetterOrNumber() && c.unicode() < 0x80 ? char(c.unicode()) : '_';
        if (name.empty())
            name = "file";
        std::string unique = name;
        for (int n = 2; taken.count(unique); ++n)
            unique = name + "_" + std::to_string(n);
        taken.insert(unique);
        names.push_back(unique);
    }
    return names;
}

const std::vector<std::string> &CaseNames()
{
    static const std::vector<std::string> names = MakeCaseNames();
    return names;
}

// "?" when the file gave the row no date: the reader leaves it 0, or puts a date
// of its own there and marks it guessed.
QString DateText(const TParsedTransaction &t)
{
    if (t.Date() <= 0 || (t.Guessed() & TParsedTransaction::gsDate) != 0)
        return QStringLiteral("?");
    return ToQDate(t.Date()).toString(Qt::ISODate);
}

qint64 Cents(double amount)
{
    return std::llround(amount * 100);
}

Summary Summarise(const std::vector<TParsedTransaction *> &items)
{
    Summary s;
    s.Count = qint64(items.size());
    for (const TParsedTransaction *t : items) {
        const qint64 cents = Cents(t->Amount());
        s.SumCents += cents;
        if (cents < 0)
            ++s.Negatives;
    }
    if (!items.empty()) {
        s.FirstDate = DateText(*items.front());
        s.FirstCents = Cents(items.front()->Amount());
        s.LastDate = DateText(*items.back());
        s.LastCents = Cents(items.back()->Amount());
    }
    return s;
}

class CsvCorpusTest : public ::testing::TestWithParam<size_t>
{
protected:
    void SetUp() override
    {
        // An English (US) user: a file's own dates, not the user's habit, must
        // decide between day and month first. Two-digit years are read in 2026.
        LocaleInfo::SetOverride(QLocale(QLocale::English, QLocale::UnitedStates));
        Clock::SetNow(EncodeDate(2026, 6, 1) + EncodeTime(9, 0));
        TDateHelper::ResetState();
    }
    void TearDown() override
    {
        TAccountRegistry::DestroyAll();
        LocaleInfo::Reset();
        Clock::Reset();
        TDateHelper::ResetState();
    }
};

TEST(CsvCorpusTable, EveryLineNamesAFileAndItsFigures)
{
    ASSERT_FALSE(Table().empty());
    std::set<QString> paths;
    for (const Expectation &e : Table()) {
        EXPECT_TRUE(e.Error.isEmpty())
            << "line " << e.Line << " (" << e.Path.toStdString() << "): " << e.Error.toStdString();
        EXPECT_TRUE(paths.insert(e.Path).second) << "listed twice: " << e.Path.toStdString();
        if (!e.Error.isEmpty())
            continue;
        EXPECT_LE(e.Expected.Negatives, e.Expected.Count) << e.Path.toStdString();
        if (e.Expected.Count == 1) {
            EXPECT_TRUE(e.Expected.FirstCents == e.Expected.SumCents &&
                        e.Expected.LastCents == e.Expected.SumCents)
                << e.Path.toStdString();
        }
        if (!e.Profile.isEmpty()) {
            TCsvProfile profile;
            QString error;
            EXPECT_TRUE(LoadCsvProfile(QString::fromUtf8(kProfiles), e.Profile, profile, &error))
                << e.Profile.toStdString() << ": " << error.toStdString();
        }
    }
}

TEST_P(CsvCorpusTest, ReadsAsABookkeeperWould)
{
    const Expectation &e = Table()[GetParam()];
    ASSERT_TRUE(e.Error.isEmpty()) << "line " << e.Line << " of the table: " << e.Error.toStdString();
    const QString folder = CorpusFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "no folder of bank exports: VANTOREL_CSV_CORPUS names none, and there is none beside the "
                        "source tree";
    const QString path = QDir(folder).filePath(e.Path);

    TCsvProfile profile;
    TCsvOptions options;
    if (!e.Profile.isEmpty()) {
        QString error;
        ASSERT_TRUE(LoadCsvProfile(QString::fromUtf8(kProfiles), e.Profile, profile, &error))
            << e.Profile.toStdString() << ": " << error.toStdString();
        options.Profile = &profile;
    }
    const bool namedEncoding =
        profile.Encoding && profile.Encoding->compare(u"auto", Qt::CaseInsensitive) != 0;
    std::optional<EncodedLines> lines =
        namedEncoding ? TCSVParser::ReadFileLinesAs(path, *profile.Encoding) : ReadFileLines(path);
    ASSERT_TRUE(lines.has_value()) << "cannot read " << path.toStdString();

    std::vector<TParsedTransaction *> items;
    qint32 reported = 0;
    TCsvLayout layout;
    TReadNotes notes;
    const qint32 result = TCSVParser::ParseStrings(
        *lines, path, [](int, int) { return true; },
        [&](TParsedTransaction *t) {
            ++reported;
            if (!t->IsPending())
                items.push_back(t);
        },
        options, QString(), QString(), &notes, &layout);

    const Summary found = Summarise(items);
    EXPECT_EQ(result, reported) << e.Path.toStdString() << ": the count returned is not the count reported";
    EXPECT_EQ(notes.PendingRows, reported - found.Count) << e.Path.toStdString();
    EXPECT_EQ(notes.DatesGuessed, 0) << e.Path.toStdString() << ": first on line " << notes.FirstDateGuessedLine;
    EXPECT_EQ(notes.AmountsGuessed, 0) << e.Path.toStdString() << ": first on line "
                                       << notes.FirstAmountGuessedLine;
    EXPECT_TRUE(found == e.Expected) << e.Path.toStdString() << (e.Profile.isEmpty() ? "" : " with profile ")
                                     << e.Profile.toStdString()
                                     << "\n  expected: " << e.Expected.Text().toStdString()
                                     << "\n  came:     " << found.Text().toStdString()
                                     << "\n  layout:   " << layout.Describe().toStdString()
                                     << "\n  (file: " << e.Note.toStdString() << ")";
}

std::vector<size_t> Indexes()
{
    std::vector<size_t> indexes(Table().size());
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = i;
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Files, CsvCorpusTest, ::testing::ValuesIn(Indexes()),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             return CaseNames()[info.param];
                         });

} // namespace
