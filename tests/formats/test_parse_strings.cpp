/*
 * Checks how statement text is sent to a reader: by the extension of the file name, or by what the
 * first lines of the content show. ParseStringsByExtension and ParseStringsAs both take the lines,
 * a name, an (int, int) callback that here always answers true, and callbacks for transactions,
 * categories and memorized transactions. They return how many items were read. Each case checks
 * that number against what the callbacks saw. TAccountRegistry::DestroyAll runs after every parse
 * and in TearDown, so accounts made by one parse never reach the next.
 */
#include "formats/ParseStrings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ParseStringsTest : public ::testing::Test
{
protected:
    // Runs even when a test fails partway, so a test that stops early still leaves the registry
    // empty for the next one.
    void TearDown() override { TAccountRegistry::DestroyAll(); }
};

// The same mixed lines are read under many names, so the transaction count alone shows which
// reader, if any, the name picked.
TEST_F(ParseStringsTest, ReaderChosenByExtension)
{
    // The QIF reader finds one transaction in these lines, the OFX reader two.
    const QStringList lines = {QStringLiteral("T5"), QStringLiteral("^"),
                               QStringLiteral("<OFX><STMTRS><STMTTRN><TRNAMT>1<STMTTRN><TRNAMT>2</STMTRS>")};
    // One file name and the count it must produce: 2 means the OFX reader, 1 the QIF reader, 0
    // that no reader took the name.
    struct Case
    {
        const char *name;
        int expected;
    } cases[] = {
        {"a.ofx", 2},
        {"a.QFX", 2},
        {"a.ofc", 2},
        {"a.qbo", 2},
        {"a.Aso", 2},
        {"a.qif", 1},
        {"a.QMTF", 1},
        {"C:\\x\\b.qif", 1},
        // No extension, or a tail of one of the OFX family, goes to the OFX reader.
        {"a", 2},
        {"a.", 2},
        {"d.ofx/statement", 2},
        {"a.fx", 2},
        {"a.bo", 2},
        {"a.so", 2},
        {"a.c", 2},
        {"a.qifx", 0},
        {"a.csv", 0},
        {"a.ofxx", 0},
        {"a.qi", 0},
    };
    // The registry is emptied inside the loop too, because one test runs many parses.
    for (const Case &c : cases) {
        int reported = 0;
        // Only the transaction callback is given. Categories, memorized transactions and the next
        // argument are null, and both trailing strings are empty.
        const int result = ParseStringsByExtension(
            lines, QString::fromLatin1(c.name), [](int, int) { return true; },
            [&reported](TParsedTransaction *) { ++reported; }, nullptr, nullptr, nullptr, QString(),
            QString());
        // The return value and the number of callback calls must agree, so a reader cannot count
        // items it never handed out.
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(reported, c.expected) << c.name;
        // Without this, accounts created for one name could change how the next name's parse turns
        // out.
        TAccountRegistry::DestroyAll();
    }
}

// A .qmtf name goes to the QIF reader, which must pass categories and memorized transactions to
// their own callbacks and apply the last string argument.
TEST_F(ParseStringsTest, QifReaderGetsEveryArgument)
{
    const QStringList lines = {QStringLiteral("!Type:Cat"), QStringLiteral("NFood"),
                               QStringLiteral("^"),         QStringLiteral("!Type:Memorized"),
                               QStringLiteral("PRent"),     QStringLiteral("T-500"),
                               QStringLiteral("^")};
    // The category callback's objects are taken over by unique_ptr here, so they are deleted when
    // the test ends.
    std::vector<std::unique_ptr<TParsedCategory>> categories;
    std::vector<TParsedTransaction *> memorized;
    const int result = ParseStringsByExtension(
        lines, QStringLiteral("list.qmtf"), [](int, int) { return true; }, [](TParsedTransaction *) {},
        [&categories](TParsedCategory *c) { categories.emplace_back(c); },
        [&memorized](TParsedTransaction *t) { memorized.push_back(t); }, nullptr, QString(),
        QStringLiteral("CHF"));
    EXPECT_EQ(result, 1);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0]->Name, QStringLiteral("Food"));
    ASSERT_EQ(memorized.size(), 1u);
    EXPECT_EQ(memorized[0]->Currency(), QStringLiteral("CHF"));
}

// InputFormatOfContent judges only the head of a file. Leading blank lines and a byte-order mark
// are passed over, and a marker counts only at the start of a line, not inside prose.
TEST_F(ParseStringsTest, FormatOfAFileNamedOtherwiseComesFromItsFirstLines)
{
    // Builds UTF-16 little-endian bytes for ASCII text: the FF FE byte-order mark, then each
    // character followed by a zero byte.
    const auto utf16le = [](const char *text) {
        QByteArray bytes("\xFF\xFE");
        for (const char *c = text; *c; ++c)
            bytes.append(*c).append('\0');
        return bytes;
    };
    struct Case
    {
        const char *name;
        QByteArray head;
        TInputFormat format;
    } cases[] = {
        {"sgml header", "OFXHEADER:100\r\nDATA:OFXSGML\r\n", TInputFormat::OFX},
        {"xml header", "<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n<OFX>", TInputFormat::OFX},
        {"root after blank lines", "\r\n\r\n  <OFX>\r\n<SIGNONMSGSRSV1>", TInputFormat::OFX},
        {"old form", "<OFC>\n<DTCLIENT>20200101", TInputFormat::OFX},
        {"utf-8 mark", "\xEF\xBB\xBFOFXHEADER:100", TInputFormat::OFX},
        {"utf-16 mark", utf16le("OFXHEADER:100\r\n"), TInputFormat::OFX},
        {"qif type", "!Type:Bank\nD01/02/2024\n", TInputFormat::QIF},
        {"qif account", "  !account\nNChecking\n", TInputFormat::QIF},
        {"qif option", "!Option:AutoSwitch\n", TInputFormat::QIF},
        {"ofx named in prose", "Your statement in <OFX> form follows.", TInputFormat::Unknown},
        {"csv", "Date,Amount,Payee\n", TInputFormat::Unknown},
        {"qif header not first", "Statement\n!Type:Bank\n", TInputFormat::Unknown},
        {"empty", "", TInputFormat::Unknown},
    };
    // The case name goes into the failure message, so a failing row can be found in the table.
    for (const Case &c : cases)
        EXPECT_EQ(InputFormatOfContent(c.head), c.format) << c.name;

    // A format nobody recognised leaves the choice to the name, as before recognition existed.
    const EncodedLines ofx(QStringList{QStringLiteral("x <OFX><STMTRS><STMTTRN><TRNAMT>1</STMTRS>")});
    int reported = 0;
    // With the format Unknown the name decides. "statement" has no extension, and the extension
    // table above sends such a name to the OFX reader, so one transaction is read.
    EXPECT_EQ(ParseStringsAs(
                  TInputFormat::Unknown, ofx, QStringLiteral("statement"), [](int, int) { return true; },
                  [&reported](TParsedTransaction *) { ++reported; }, nullptr, nullptr, nullptr, QString(),
                  QString()),
              1);
    EXPECT_EQ(reported, 1);
    TAccountRegistry::DestroyAll();

    // A name of the family decides without a look inside; any other name does not.
    EXPECT_EQ(InputFormatOfName(QStringLiteral("a.QMTF")), TInputFormat::QIF);
    EXPECT_EQ(InputFormatOfName(QStringLiteral("a.qbo")), TInputFormat::OFX);
    EXPECT_EQ(InputFormatOfName(QStringLiteral("a.xml")), TInputFormat::Unknown);
    EXPECT_EQ(InputFormatOfName(QStringLiteral("statement")), TInputFormat::Unknown);
}

} // namespace
