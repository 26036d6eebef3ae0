// The writer's whole output for each target profile, compared line by line with
// the reviewed documents in the test data. Set VANTOREL_UPDATE_GOLDEN=1 to write
// the documents afresh after an intended change, then review the diff.

#include "writer_golden_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QString GoldenPath(const char *name)
{
    return QStringLiteral(VANTOREL_TEST_DATA "/golden_%1.ofx").arg(QString::fromLatin1(name));
}

class WriterGoldenTest : public ::testing::TestWithParam<WriterGolden::Profile>
{
protected:
    void TearDown() override
    {
        TAccountRegistry::DestroyAll();
        TOFXParser::ResetWriterSettings();
        Clock::Reset();
    }
};

TEST_P(WriterGoldenTest, MatchesTheReviewedDocument)
{
    const WriterGolden::Profile &p = GetParam();
    const QStringList lines = WriterGolden::Document(p);
    QFile file(GoldenPath(p.file));

    if (qEnvironmentVariableIntValue("VANTOREL_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        file.close();
    }

    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GoldenPath(p.file).toStdString();
    QStringList golden = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!golden.isEmpty() && golden.last().isEmpty())
        golden.removeLast();
    for (qsizetype i = 0; i < std::min(lines.size(), golden.size()); ++i)
        EXPECT_EQ(lines.at(i), golden.at(i)) << p.file << " line " << i + 1;
    EXPECT_EQ(lines.size(), golden.size()) << p.file;
}

// The text a conversion encodes is the same document, each line ended by CR LF.
TEST_P(WriterGoldenTest, TheTextFormIsTheDocumentWithCRLF)
{
    const WriterGolden::Profile &p = GetParam();
    const TOFXParser::TOFXText text = WriterGolden::DocumentAs<TOFXParser::TOFXText>(p);
    QFile file(GoldenPath(p.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GoldenPath(p.file).toStdString();
    const QString golden = QString::fromUtf8(file.readAll());
    ASSERT_TRUE(golden.endsWith(u'\n'));
    EXPECT_EQ(text.Text, QString(golden).replace(QLatin1Char('\n'), QLatin1String("\r\n"))) << p.file;
}

INSTANTIATE_TEST_SUITE_P(Profiles, WriterGoldenTest, ::testing::ValuesIn(WriterGolden::kProfiles),
                         [](const auto &info) { return std::string(info.param.file); });

} // namespace
