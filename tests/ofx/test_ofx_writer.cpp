/*
 * Checks the OFX/QFX writer side of TOFXParser by comparing the exact text lines each static call
 * appends to a QStringList. The fixture resets the writer's shared static settings, pins the clock
 * to a fixed moment with a UTC offset of -300 minutes, and fills the OFX and QFX profile lists so
 * that profile indices resolve; TearDown undoes all of it so no setting carries into the next
 * test. Tests build accounts and transactions, then call the writer pieces in document order:
 * header, account-type header, account header, transactions, account footer, account-type footer,
 * footer. AddOFXHeader and AddOFXFooter bound a document: the time-zone offset and the stamp
 * behind generated references are taken when a header is written, so tests that depend on them
 * write a header first.
 */
#include "formats/ofx/OFXParser.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cmath>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

using namespace DateTimeUtil;

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Fixed instants used throughout. kNow is what the pinned clock returns, and with the -300 minute
// offset it is written as 20210310120000.000[-5]. kMar2 and kMar5 are transaction dates, the
// earlier and the later end of a two-transaction statement.
const TDateTime kNow = EncodeDate(2021, 3, 10) + EncodeTime(12, 0, 0);
const TDateTime kMar2 = EncodeDate(2021, 3, 2) + EncodeTime(13, 0, 0);
const TDateTime kMar5 = EncodeDate(2021, 3, 5) + EncodeTime(13, 0, 0);

class WriterTest : public ::testing::Test
{
protected:
    // Writer settings are static and shared by every test, so each test starts from the reset
    // state. The offset of -300 minutes is why the expected dates end in [-5]. Filling the OFX and
    // QFX version lists is what makes the indices passed to SetOFXVersion and SetQFXVersion select
    // a profile (see OnlyRegularOFXIsKnownBeforeTheProfilesAreListed); the filled list itself is
    // thrown away.
    void SetUp() override
    {
        TOFXParser::ResetWriterSettings();
        Clock::SetNow(kNow);
        Clock::SetUtcOffsetMinutes(-300);
        QStringList list;
        TOFXParser::FillOFXVersions(list);
        TOFXParser::FillQFXVersions(list);
    }
    void TearDown() override
    {
        // Undoes what SetUp and the test changed: the account registry, the writer settings, the
        // pinned clock and any locale override.
        TAccountRegistry::DestroyAll();
        TOFXParser::ResetWriterSettings();
        Clock::Reset();
        LocaleInfo::Reset();
    }

    // Builds a bare account of the given type. The default ID contains dashes, which the account
    // header writes as 123456.
    static TParsedAccount *Account(std::uint8_t type, const QString &id = QStringLiteral("12-34-56"))
    {
        auto *a = new TParsedAccount(QStringLiteral("test.qif"));
        a->AccountType = type;
        a->AccountID = id;
        return a;
    }

    // An empty payee or memo leaves its setter uncalled, so the transaction keeps its default,
    // which the writer treats as no payee or no memo. The default date kMar2 is written as
    // 20210302130000.000[-5] under the regular profile.
    static TParsedTransaction *Transaction(TParsedAccount *a, double amount, const QString &payee,
                                           const QString &memo = QString(), TDateTime date = kMar2)
    {
        auto *t = new TParsedTransaction(a);
        t->SetDate(date);
        t->SetAmount(amount);
        if (!payee.isEmpty())
            t->SetPayee(payee);
        if (!memo.isEmpty())
            t->SetMemo(memo);
        return t;
    }

    // Writes one transaction into a fresh list. A split transaction or an investment wrapper can
    // add several STMTTRN blocks to that one list.
    static QStringList Write(TParsedTransaction *t)
    {
        QStringList lines;
        TOFXParser::AddTransaction(lines, t);
        return lines;
    }

    // The value of the first element line with this tag; null when there is none.
    static QString Value(const QStringList &lines, const QString &tag)
    {
        // The match is by prefix, so when closing tags are on, the returned value includes them,
        // e.g. 0</CODE> for <CODE>0</CODE>. The first match wins, so for a split transaction this
        // is the value of the first written part.
        for (const QString &line : lines) {
            if (line.startsWith(tag))
                return line.mid(tag.size());
        }
        // A null QString, not an empty one, marks absence; the tests use isNull() to assert that a
        // line was not written at all.
        return QString();
    }

    static int CountOf(const QStringList &lines, const QString &line)
    {
        // Counts exact whole-line matches, not prefixes.
        return static_cast<int>(lines.count(line));
    }
};

TEST_F(WriterTest, ProfileAndEncodingListsRecordTheirOrder)
{
    // The stale entry checks that filling replaces the list's contents instead of appending to
    // them.
    QStringList list{QStringLiteral("stale")};
    TOFXParser::FillOFXVersions(list);
    EXPECT_EQ(list,
              QStringList({"Regular OFX", "QB Online", "YNAB", "iBank", "Ariett", "MS Money 99",
                           "GoDaddy Outright", "PeachTree", QString::fromUtf8("Dom\u00ednio Cont\u00e1bil"),
                           "Xero", "Simply Accounting"}));
    // FillQFXVersions and FillOFXEncoding reuse the same list, and each replaces it whole.
    TOFXParser::FillQFXVersions(list);
    EXPECT_EQ(list, QStringList({"Quicken 2018", "Quicken 2017", "Quicken 2016", "Quicken 2015", "YNAB",
                                 "As regular QFX"}));
    TOFXParser::FillOFXEncoding(list);
    EXPECT_EQ(list, QStringList({"Western", "UTF8", "Polish", "Hebrew", "Japanese"}));

    // Profile numbers are positions in the OFX list. 8 is the Domínio entry. 11 is one past the
    // last of the eleven entries and resolves to -1, no profile.
    TOFXParser::SetOFXVersion(8);
    EXPECT_EQ(TOFXParser::CurrentProfile(), TOFXParser::ofxDominioContabil);
    TOFXParser::SetOFXVersion(11);
    EXPECT_EQ(TOFXParser::CurrentProfile(), -1);
}

// ResetWriterSettings also forgets the listed profiles, so index 7 maps to no profile and the date
// comes out in the regular form with its offset suffix. Once FillOFXVersions has run, 7 is
// PeachTree, its position in the list, and the same call writes the date alone.
TEST_F(WriterTest, OnlyRegularOFXIsKnownBeforeTheProfilesAreListed)
{
    TOFXParser::ResetWriterSettings();
    TOFXParser::SetOFXVersion(7);
    EXPECT_EQ(TOFXParser::CurrentProfile(), -1);
    EXPECT_EQ(TOFXParser::OFXDateToStr(kMar2, QString()), "20210302130000.000[-5]");
    QStringList list;
    TOFXParser::FillOFXVersions(list);
    EXPECT_EQ(TOFXParser::OFXDateToStr(kMar2, QString()), "20210302");
}

TEST_F(WriterTest, SettingsStartAtTheirInitialValuesAndAreCleaned)
{
    // Initial values right after ResetWriterSettings.
    EXPECT_EQ(TOFXParser::GetEncoding(), "Western");
    EXPECT_EQ(TOFXParser::GetDefaultCurrency(), "USD");
    EXPECT_EQ(TOFXParser::GetDefaultBankID(), "122000661");
    EXPECT_EQ(TOFXParser::GetDefaultAccountID(), "10000001");
    EXPECT_EQ(TOFXParser::GetDefaultAccountType(), "CHECKING");
    EXPECT_EQ(TOFXParser::GetLimitMemo(), 255);
    EXPECT_TRUE(TOFXParser::GetSplitTransactionsSeparate());
    EXPECT_TRUE(TOFXParser::GetNonNumericChecks());
    EXPECT_TRUE(TOFXParser::GetPayeeMemoDuplicate());
    EXPECT_FALSE(TOFXParser::GetBalanceSet());
    EXPECT_FALSE(TOFXParser::GetBalanceGiven());

    // ID setters trim their argument. A value that is blank after trimming is ignored and the
    // previous default stays.
    TOFXParser::SetDefaultBankID(QStringLiteral("   "));
    EXPECT_EQ(TOFXParser::GetDefaultBankID(), "122000661");
    TOFXParser::SetDefaultBankID(QStringLiteral(" 021000021 "));
    EXPECT_EQ(TOFXParser::GetDefaultBankID(), "021000021");
    TOFXParser::SetDefaultAccountID(QString());
    EXPECT_EQ(TOFXParser::GetDefaultAccountID(), "10000001");
    TOFXParser::SetDefaultAccountID(QStringLiteral(" 42 "));
    EXPECT_EQ(TOFXParser::GetDefaultAccountID(), "42");
    TOFXParser::SetBranchID(QStringLiteral(" 7 "));
    EXPECT_EQ(TOFXParser::GetBranchID(), "7");
    // Unlike the IDs, the default currency is stored as given, untrimmed and in lower case.
    // Forcing a currency also replaces the default currency with the forced one.
    TOFXParser::SetDefaultCurrency(QStringLiteral(" eur"));
    EXPECT_EQ(TOFXParser::GetDefaultCurrency(), " eur");
    TOFXParser::SetForceCurrency(true, QStringLiteral("gbp"));
    EXPECT_TRUE(TOFXParser::GetForceCurrency());
    EXPECT_EQ(TOFXParser::GetDefaultCurrency(), "gbp");
    // The limit given as the second argument is what GetLimitMemo returns, whatever the first
    // argument.
    TOFXParser::SetLimitMemo(false, 40);
    EXPECT_EQ(TOFXParser::GetLimitMemo(), 40);
}

// Regular, YNAB and Xero write seconds, milliseconds and the offset suffix. MS Money 99 ignores
// the format and writes no suffix. PeachTree writes the date only, and Domínio drops the
// milliseconds. A non-empty format replaces the regular pattern but the suffix is still appended,
// e.g. YYYYMMDD gives 20210302[-5]. In the last pattern nn stands for minutes, as 23:59:59 shows.
TEST_F(WriterTest, DatesFollowTheProfile)
{
    struct Case
    {
        int profile;
        TDateTime d;
        const char *format;
        const char *expected;
    } cases[] = {
        {TOFXParser::ofxRegular, kMar2, "", "20210302130000.000[-5]"},
        {TOFXParser::ofxRegular, kMar2, "YYYYMMDD", "20210302[-5]"},
        {TOFXParser::ofxYNAB, kMar2 + EncodeTime(0, 4, 9), "", "20210302130409.000[-5]"},
        {TOFXParser::ofxXero, kMar2, "", "20210302130000.000[-5]"},
        {TOFXParser::ofxMSMoney99, kMar2, "", "20210302130000"},
        {TOFXParser::ofxMSMoney99, kMar2, "YYYYMMDD", "20210302130000"},
        {TOFXParser::ofxPeachTree, kMar2, "", "20210302"},
        {TOFXParser::ofxDominioContabil, kMar2, "", "20210302130000[-5]"},
        // No date: now, whatever the profile.
        {TOFXParser::ofxRegular, 0, "", "20210310120000.000[-5]"},
        {TOFXParser::ofxPeachTree, 0, "", "20210310"},
        // A date no calendar holds falls back to now in the default format.
        {TOFXParser::ofxRegular, 1e9, "", "20210310120000.000[-5]"},
        {TOFXParser::ofxRegular, std::numeric_limits<double>::quiet_NaN(), "", "20210310120000.000[-5]"},
        {TOFXParser::ofxRegular, EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59), "yyyy-mm-dd hh:nn:ss",
         "1999-12-31 23:59:59[-5]"},
    };
    // The profile is a global setting, so each row sets it before formatting its date.
    for (const auto &c : cases) {
        TOFXParser::SetOFXVersion(c.profile);
        EXPECT_EQ(TOFXParser::OFXDateToStr(c.d, QString::fromLatin1(c.format)), c.expected)
            << "profile " << c.profile << " format " << c.format;
    }
    // OFXDateToStrShort drops the time but keeps the offset suffix under the regular profile:
    // kMar5 gives 20210305[-5].
    TOFXParser::SetOFXVersion(TOFXParser::ofxRegular);
    EXPECT_EQ(TOFXParser::OFXDateToStrShort(kMar5), "20210305[-5]");
}

// The suffix is the offset in minutes divided by 60, truncated toward zero, then held within
// -12..12. -570 (-9.5 h) gives [-9], 345 gives [5], -30 gives [0], 840 (14 h) gives [12] and -780
// (-13 h) gives [-12]. Outside a document the current clock offset is read on every call.
TEST_F(WriterTest, TimeZoneSuffixIsTheWholeHourOfTheCurrentOffset)
{
    struct Case
    {
        int minutes;
        const char *suffix;
    } cases[] = {
        {-300, "[-5]"}, {60, "[1]"},   {0, "[0]"},      {330, "[5]"},    {-570, "[-9]"},
        {-30, "[0]"},   {840, "[12]"}, {-720, "[-12]"}, {-780, "[-12]"}, {345, "[5]"},
    };
    for (const auto &c : cases) {
        Clock::SetUtcOffsetMinutes(c.minutes);
        EXPECT_EQ(TOFXParser::OFXDateToStr(kMar2, QString()), QStringLiteral("20210302130000.000") + c.suffix)
            << c.minutes;
    }
}

// AddOFXHeader captures the offset in force, here -300, so moving the clock to -240 inside the
// document leaves the suffix at [-5]. After AddOFXFooter the live offset applies again, and the
// next header captures -240, as its DTSERVER line shows.
TEST_F(WriterTest, OneDocumentKeepsTheOffsetItBeganWith)
{
    QStringList lines;
    TOFXParser::AddOFXHeader(lines, QString());
    Clock::SetUtcOffsetMinutes(-240);
    EXPECT_EQ(TOFXParser::OFXDateToStr(kMar2, QString()), "20210302130000.000[-5]");
    TOFXParser::AddOFXFooter(lines);
    EXPECT_EQ(TOFXParser::OFXDateToStr(kMar2, QString()), "20210302130000.000[-4]");
    TOFXParser::AddOFXHeader(lines, QString());
    EXPECT_TRUE(lines.contains("<DTSERVER>20210310120000.000[-4]"));
}

// FormatAmount rounds half away from zero on the shortest decimal text of the double, not on its
// binary value. 2.675 is stored slightly below 2.675 yet gives 2.68, and 1.005 gives 1.01. A
// result that rounds to zero never carries a minus sign (-0.004, -0.0). No thousands separator or
// exponent is written, even for 1e20. NaN and infinity both write 0.00.
TEST_F(WriterTest, AmountsRoundAsTheirDecimalTextReads)
{
    struct Case
    {
        double value;
        const char *expected;
    } cases[] = {
        {2.675, "2.68"},
        {1.005, "1.01"},
        {-1.005, "-1.01"},
        {-0.004, "0.00"},
        {-0.005, "-0.01"},
        {-0.0, "0.00"},
        {0, "0.00"},
        {-12.5, "-12.50"},
        {9.995, "10.00"},
        {-99.999, "-100.00"},
        {0.1 + 0.2, "0.30"},
        {1234567.891, "1234567.89"},
        {999999999999.99, "999999999999.99"},
        {1e-9, "0.00"},
        {1e20, "100000000000000000000.00"},
        {std::numeric_limits<double>::quiet_NaN(), "0.00"},
        {std::numeric_limits<double>::infinity(), "0.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TOFXParser::FormatAmount(c.value), c.expected) << c.value;
}

TEST_F(WriterTest, AmountsIgnoreTheProcessLocale)
{
    // A German process locale writes "," as the decimal mark in printf and
    // friends; the amounts must not follow it. Without the locale the test
    // would prove nothing (scripts/install-deps.sh generates it).
    const QByteArray savedC = std::setlocale(LC_ALL, nullptr);
    // This asserts rather than skips, so a machine without the locale fails here instead of
    // passing without proving anything.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
    // The C locale, Qt's default locale and the writer's LocaleInfo override are all switched to
    // German, covering each place a decimal comma could come from. The C and Qt settings are put
    // back by hand; TearDown resets LocaleInfo.
    const QLocale savedDefault;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LocaleInfo::SetOverride(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TOFXParser::FormatAmount(-1234.5), "-1234.50");
    EXPECT_EQ(TOFXParser::FormatAmount(2.675), "2.68");
    QLocale::setDefault(savedDefault);
    std::setlocale(LC_ALL, savedC.constData());
}

// Under the Western encoding, NormalizeASCII transliterates to ASCII. Accented letters lose their
// marks, ß and the ligatures expand (Straße gives Strasse), currency signs become codes,
// typographic quotes, dashes and spaces map to plain forms, and invisible characters vanish. A
// control character becomes a space, and anything with no ASCII form becomes one '?'; an emoji,
// two UTF-16 units, still yields a single '?'. ASCII text, markup characters included, passes
// through unchanged.
TEST_F(WriterTest, NormalizeASCIIReducesWesternTextToSevenBits)
{
    struct Case
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"Caf\u00e9 M\u00fcller", "Cafe Muller"},
        {"Stra\u00dfe", "Strasse"},
        {"\u0141\u00f3d\u017a", "Lodz"},
        {"\u00c5ngstr\u00f6m \u00d8re", "Angstrom Ore"},
        {"S\u00e3o Jo\u00e3o \u00e7", "Sao Joao c"},
        {"a\tb\nc\x01", "a b c "},
        {"\u65e5\u672c", "??"},
        {"\xf0\x9f\x98\x80!", "?!"},
        {"\ufb01ne \uff21\uff22", "fine AB"},
        {"plain & <ascii>", "plain & <ascii>"},
        // Signs, punctuation and spaces that have an ASCII form.
        {"\u20ac5 \u00a31 \u00a5100", "EUR5 GBP1 JPY100"},
        {"\u2018q\u2019 \u201ad\u201b \u2032", "'q' 'd' '"},
        {"\u201cq\u201d \u201ed\u201f \u2033", "\"q\" \"d\" \""},
        {"\u00abChez L\u00e9a\u00bb \u2039x\u203a", "\"Chez Lea\" 'x'"},
        {"Don\u00b4t", "Don't"},
        {"a\u2010b\u2011c\u2012d\u2013e\u2014f\u2015g\u2212h", "a-b-c-d-e-f-g-h"},
        {"wait\u2026", "wait..."},
        {"1\u00a0000\u202f000\u2009\u2003\u3000\u205f\u1680x", "1 000 000     x"},
        {"soft\u00adhy\u200bphen\u200c\u200d\u2060\ufeff!", "softhyphen!"},
        {"2\u00d73 6\u00f72 \u00b11", "2x3 6/2 +/-1"},
        {"\u00bd \u00bc \u00be \u2153 1\u20442", "1/2 1/4 3/4 1/3 1/2"},
        {"\u00a9 \u00ae Acme\u2122", "(C) (R) AcmeTM"},
        {"\u2022 item", "* item"},
        {"\u0153uf \u00e6ther \u0152 \u00c6 \u1e9e", "oeuf aether OE AE SS"},
        // No ASCII form.
        {"\u00a7 \u00b0 \u00a4 \u2030", "? ? ? ?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TOFXParser::NormalizeASCII(QString::fromUtf8(c.in)), QString::fromLatin1(c.out)) << c.in;

    // Only the exact name Western normalizes. UTF8 keeps the text as it is, and so does lowercase
    // western, since the names compare case-sensitively here. The newline also survives, so
    // replacing control characters belongs to this step under Western.
    const QString accented = QString::fromUtf8("Caf\u00e9\n");
    TOFXParser::SetEncoding(QStringLiteral("UTF8"));
    EXPECT_EQ(TOFXParser::NormalizeASCII(accented), accented);
    TOFXParser::SetEncoding(QStringLiteral("western"));
    EXPECT_EQ(TOFXParser::NormalizeASCII(accented), accented);
}

// AddOFXTag drops a value that is blank after trimming, even with the closing flag set. Otherwise
// it trims the value, escapes &, < and >, turns each CR, LF and tab into one space (so CRLF gives
// two spaces), and appends the closing tag when its last argument is true.
TEST_F(WriterTest, ElementLines)
{
    QStringList lines;
    TOFXParser::AddOFXTag(lines, QStringLiteral("<CODE>"), QStringLiteral("   "), false);
    TOFXParser::AddOFXTag(lines, QStringLiteral("<CODE>"), QString(), true);
    EXPECT_TRUE(lines.isEmpty());

    TOFXParser::AddOFXTag(lines, QStringLiteral("<CODE>"), QStringLiteral(" 0 "), false);
    TOFXParser::AddOFXTag(lines, QStringLiteral("<CODE>"), QStringLiteral("0"), true);
    TOFXParser::AddOFXTag(lines, QStringLiteral("<NAME>"), QStringLiteral("A & B <C> D"), false);
    TOFXParser::AddOFXTag(lines, QStringLiteral("<MEMO>"), QStringLiteral("one\r\ntwo\tthree"), false);
    EXPECT_EQ(lines, QStringList({"<CODE>0", "<CODE>0</CODE>", "<NAME>A &amp; B &lt;C&gt; D",
                                  "<MEMO>one  two three"}));

    lines.clear();
    // SetCloseAllTags(true) closes element lines even when the caller passes false. It stays on
    // for the TransactionItemToOFX calls below, which is why their line is closed.
    TOFXParser::SetCloseAllTags(true);
    TOFXParser::AddOFXTag(lines, QStringLiteral("<CODE>"), QStringLiteral("0"), false);
    EXPECT_EQ(lines, QStringList({"<CODE>0</CODE>"}));

    lines.clear();
    // TransactionItemToOFX removes the angle brackets from the value and trims it, so ' <>x>y< '
    // becomes xy. '<>' ends up empty and writes nothing.
    TOFXParser::TransactionItemToOFX(lines, QStringLiteral("<NAME>"), QStringLiteral(" <>x>y< "));
    TOFXParser::TransactionItemToOFX(lines, QStringLiteral("<MEMO>"), QStringLiteral("<>"));
    EXPECT_EQ(lines, QStringList({"<NAME>xy</NAME>"}));
}

TEST_F(WriterTest, HeaderAndSignOn)
{
    QStringList lines;
    // The regular header is nine SGML header lines and a blank line, followed by a sign-on
    // response whose DTSERVER is the pinned now with the captured offset. The 3000 argument
    // appears in none of these lines.
    TOFXParser::AddOFXHeader(lines, QStringLiteral("3000"));
    EXPECT_EQ(lines, QStringList({"OFXHEADER:100",
                                  "DATA:OFXSGML",
                                  "VERSION:102",
                                  "SECURITY:NONE",
                                  "ENCODING:USASCII",
                                  "CHARSET:1252",
                                  "COMPRESSION:NONE",
                                  "OLDFILEUID:NONE",
                                  "NEWFILEUID:NONE",
                                  "",
                                  "<OFX>",
                                  "<SIGNONMSGSRSV1>",
                                  "<SONRS>",
                                  "<STATUS>",
                                  "<CODE>0",
                                  "<SEVERITY>INFO",
                                  "<MESSAGE>OK",
                                  "</STATUS>",
                                  "<DTSERVER>20210310120000.000[-5]",
                                  "<LANGUAGE>ENG",
                                  "</SONRS>",
                                  "</SIGNONMSGSRSV1>"}));

    // Only the exact names UTF8 and Unicode switch to UTF-8 with CSUNICODE. Japanese and Hebrew
    // keep USASCII but change the code page. Polish, and lowercase utf8, which matches no name,
    // get the Western 1252 lines. The fifth and sixth header lines are the ones that vary.
    struct Case
    {
        const char *encoding, *line1, *line2;
    } cases[] = {
        {"Japanese", "ENCODING:USASCII", "CHARSET:932"}, {"Hebrew", "ENCODING:USASCII", "CHARSET:1255"},
        {"UTF8", "ENCODING:UTF-8", "CHARSET:CSUNICODE"}, {"Unicode", "ENCODING:UTF-8", "CHARSET:CSUNICODE"},
        {"Polish", "ENCODING:USASCII", "CHARSET:1252"},  {"utf8", "ENCODING:USASCII", "CHARSET:1252"},
    };
    for (const auto &c : cases) {
        TOFXParser::SetEncoding(QString::fromLatin1(c.encoding));
        QStringList h;
        TOFXParser::AddOFXHeader(h, QString());
        EXPECT_EQ(h.at(4), c.line1) << c.encoding;
        EXPECT_EQ(h.at(5), c.line2) << c.encoding;
    }

    // Domínio Contábil leaves out the MESSAGE line, names Portuguese as the language and drops the
    // milliseconds from DTSERVER. PeachTree writes DTSERVER as a date alone.
    TOFXParser::SetOFXVersion(TOFXParser::ofxDominioContabil);
    QStringList dominio;
    TOFXParser::AddOFXHeader(dominio, QString());
    EXPECT_FALSE(dominio.contains("<MESSAGE>OK"));
    EXPECT_TRUE(dominio.contains("<LANGUAGE>POR"));
    EXPECT_TRUE(dominio.contains("<DTSERVER>20210310120000[-5]"));

    TOFXParser::SetOFXVersion(TOFXParser::ofxPeachTree);
    QStringList peach;
    TOFXParser::AddOFXHeader(peach, QString());
    EXPECT_TRUE(peach.contains("<DTSERVER>20210310"));
}

TEST_F(WriterTest, CheckingStatementWithInitialSettings)
{
    // The account's transactions drive the statement dates. DTSTART and DTEND match the earliest
    // and latest of them (kMar2, kMar5), and DTASOF matches the latest. BALAMT is the account's
    // own Balance, and ACCTID loses the dashes of 12-34-56.
    TParsedAccount *a = Account(atBank);
    Transaction(a, -1, QStringLiteral("A"), QString(), kMar2);
    Transaction(a, -1, QStringLiteral("B"), QString(), kMar5);
    a->Balance = -2;
    // The four account calls nest: the type header and account header open, and the account footer
    // and type footer close in reverse order, with no transaction lines in between here.
    QStringList lines;
    TOFXParser::AddAccountTypeHeader(lines, a);
    TOFXParser::AddAccountHeader(lines, a);
    TOFXParser::AddAccountFooter(lines, a);
    TOFXParser::AddAccountTypeFooter(lines, a);
    EXPECT_EQ(lines, QStringList({"<BANKMSGSRSV1>",
                                  "<STMTTRNRS>",
                                  "<TRNUID>0",
                                  "<STATUS>",
                                  "<CODE>0",
                                  "<SEVERITY>INFO",
                                  "<MESSAGE>OK",
                                  "</STATUS>",
                                  "<STMTRS>",
                                  "<CURDEF>USD",
                                  "<BANKACCTFROM>",
                                  "<BANKID>122000661",
                                  "<ACCTID>123456",
                                  "<ACCTTYPE>CHECKING",
                                  "</BANKACCTFROM>",
                                  "<BANKTRANLIST>",
                                  "<DTSTART>20210302130000.000[-5]",
                                  "<DTEND>20210305130000.000[-5]",
                                  "</BANKTRANLIST>",
                                  "<LEDGERBAL>",
                                  "<BALAMT>-2.00",
                                  "<DTASOF>20210305130000.000[-5]",
                                  "</LEDGERBAL>",
                                  "</STMTRS>",
                                  "</STMTTRNRS>",
                                  "</BANKMSGSRSV1>"}));
}

TEST_F(WriterTest, CreditCardAndInvestmentStatements)
{
    // A credit-card statement uses the CC aggregates and carries no BANKID, no BRANCHID (even
    // though one is set here) and no ACCTTYPE.
    TOFXParser::SetBranchID(QStringLiteral("001"));
    TParsedAccount *card = Account(atCreditCard, QStringLiteral("4111"));
    Transaction(card, -5, QStringLiteral("X"));
    QStringList cc;
    TOFXParser::AddAccountTypeHeader(cc, card);
    TOFXParser::AddAccountHeader(cc, card);
    TOFXParser::AddAccountFooter(cc, card);
    TOFXParser::AddAccountTypeFooter(cc, card);
    EXPECT_EQ(cc.first(), "<CREDITCARDMSGSRSV1>");
    EXPECT_EQ(cc.last(), "</CREDITCARDMSGSRSV1>");
    for (const char *tag : {"<CCSTMTTRNRS>", "<CCSTMTRS>", "<CCACCTFROM>", "<BANKTRANLIST>", "<LEDGERBAL>"})
        EXPECT_EQ(CountOf(cc, QString::fromLatin1(tag)), 1) << tag;
    EXPECT_TRUE(Value(cc, "<BANKID>").isNull());
    EXPECT_TRUE(Value(cc, "<BRANCHID>").isNull());
    EXPECT_TRUE(Value(cc, "<ACCTTYPE>").isNull());
    EXPECT_EQ(Value(cc, "<ACCTID>"), "4111");

    // An investment statement puts DTASOF, the latest transaction date, right after INVSTMTRS,
    // writes BROKERID 1, strips the dash from the ID (INV-1 gives INV1), and ends with no ledger
    // balance.
    TParsedAccount *inv = Account(atInvestment, QStringLiteral("INV-1"));
    Transaction(inv, -5, QStringLiteral("X"), QString(), kMar5);
    QStringList iv;
    TOFXParser::AddAccountTypeHeader(iv, inv);
    TOFXParser::AddAccountHeader(iv, inv);
    TOFXParser::AddAccountFooter(iv, inv);
    TOFXParser::AddAccountTypeFooter(iv, inv);
    const qsizetype statement = iv.indexOf("<INVSTMTRS>");
    ASSERT_GE(statement, 0);
    EXPECT_EQ(iv.at(statement + 1), "<DTASOF>20210305130000.000[-5]");
    EXPECT_EQ(iv.at(statement + 2), "<CURDEF>USD");
    EXPECT_EQ(iv.at(statement + 3), "<INVACCTFROM>");
    EXPECT_EQ(iv.at(statement + 4), "<BROKERID>1");
    EXPECT_EQ(iv.at(statement + 5), "<ACCTID>INV1");
    EXPECT_EQ(iv.at(statement + 6), "</INVACCTFROM>");
    EXPECT_EQ(iv.at(statement + 7), "<INVTRANLIST>");
    EXPECT_TRUE(Value(iv, "<ACCTTYPE>").isNull());
    EXPECT_FALSE(iv.contains("<LEDGERBAL>"));
    EXPECT_EQ(iv.mid(iv.size() - 4),
              QStringList({"</INVTRANLIST>", "</INVSTMTRS>", "</INVSTMTTRNRS>", "</INVSTMTMSGSRSV1>"}));
}

// For atUndetermined, the default account type picks both the message set and ACCTTYPE. CREDIT
// CARD and INVESTMENT choose their own message sets and write no ACCTTYPE. A determined type keeps
// its own form: atBank stays CHECKING with CREDIT CARD as the default, atCreditLine writes
// CREDITLINE and atSavings writes SAVINGS. atCash, atOtherAsset and atOtherLiability write
// CHECKING, with CHECKING also as the default.
TEST_F(WriterTest, AccountTypeComesFromTheDefaultWhenUndetermined)
{
    struct Case
    {
        std::uint8_t type;
        const char *defaultType;
        const char *messageSet;
        const char *accttype; // null: no ACCTTYPE line
    } cases[] = {
        {atUndetermined, "CREDIT CARD", "<CREDITCARDMSGSRSV1>", nullptr},
        {atUndetermined, "MONEYMRKT", "<BANKMSGSRSV1>", "MONEYMRKT"},
        {atUndetermined, "INVESTMENT", "<INVSTMTMSGSRSV1>", nullptr},
        {atUndetermined, "SAVINGS", "<BANKMSGSRSV1>", "SAVINGS"},
        {atCash, "CHECKING", "<BANKMSGSRSV1>", "CHECKING"},
        {atOtherAsset, "CHECKING", "<BANKMSGSRSV1>", "CHECKING"},
        {atOtherLiability, "CHECKING", "<BANKMSGSRSV1>", "CHECKING"},
        {atCreditLine, "CHECKING", "<BANKMSGSRSV1>", "CREDITLINE"},
        {atSavings, "CHECKING", "<BANKMSGSRSV1>", "SAVINGS"},
        {atBank, "CREDIT CARD", "<BANKMSGSRSV1>", "CHECKING"},
    };
    for (const auto &c : cases) {
        TOFXParser::SetDefaultAccountType(QString::fromLatin1(c.defaultType));
        TParsedAccount *a = Account(c.type);
        QStringList lines;
        TOFXParser::AddAccountTypeHeader(lines, a);
        TOFXParser::AddAccountHeader(lines, a);
        EXPECT_EQ(lines.first(), c.messageSet) << int(c.type) << c.defaultType;
        if (c.accttype)
            EXPECT_EQ(Value(lines, "<ACCTTYPE>"), c.accttype) << int(c.type) << c.defaultType;
        else
            EXPECT_TRUE(Value(lines, "<ACCTTYPE>").isNull()) << int(c.type) << c.defaultType;
    }
}

// CURDEF is upper-cased. A forced currency beats the account's, an account currency beats the
// default, and an empty default leaves USD. The account's BankID is used only with
// keep-as-in-source and when it is not blank. A trimmed TargetAccountID beats AccountID. Without
// keep, dashes are removed and an ID left empty falls back to 10000001; with keep, the ID is
// written as it is, only escaped.
TEST_F(WriterTest, AccountIdentification)
{
    struct Case
    {
        const char *currency;
        bool force;
        const char *defaultCurrency;
        const char *bankID;
        bool keep;
        const char *accountID;
        const char *targetID;
        const char *curdef, *bankid, *acctid;
    } cases[] = {
        {"eur", false, "USD", "", false, "1-2", "", "EUR", "122000661", "12"},
        {"eur", true, "gbp", "", false, "1", "", "GBP", "122000661", "1"},
        {"", false, "cad", "021000021", false, "1", "", "CAD", "122000661", "1"},
        {"", false, "", "021000021", true, "1", "", "USD", "021000021", "1"},
        {"", false, "USD", "  ", true, "", "", "USD", "122000661", "10000001"},
        {"", false, "USD", "", false, "1-2", " 9-8 ", "USD", "122000661", "98"},
        {"", false, "USD", "", false, "---", "", "USD", "122000661", "10000001"},
        {"", false, "USD", "A&B", true, "X<1>&2", "", "USD", "A&amp;B", "X&lt;1&gt;&amp;2"},
    };
    for (const auto &c : cases) {
        // Every row resets all settings first, because force-currency and keep-as-in-source would
        // otherwise carry into the next row.
        TOFXParser::ResetWriterSettings();
        TOFXParser::SetForceCurrency(c.force, QString::fromLatin1(c.defaultCurrency));
        TOFXParser::SetKeepAsInSource(c.keep);
        TParsedAccount *a = Account(atBank, QString::fromLatin1(c.accountID));
        a->Currency = QString::fromLatin1(c.currency);
        a->BankID = QString::fromLatin1(c.bankID);
        a->TargetAccountID = QString::fromLatin1(c.targetID);
        QStringList lines;
        TOFXParser::AddAccountHeader(lines, a);
        EXPECT_EQ(Value(lines, "<CURDEF>"), c.curdef) << c.currency << c.defaultCurrency;
        EXPECT_EQ(Value(lines, "<BANKID>"), c.bankid) << c.bankID;
        EXPECT_EQ(Value(lines, "<ACCTID>"), c.acctid) << c.accountID << "/" << c.targetID;
        EXPECT_TRUE(Value(lines, "<BRANCHID>").isNull());
    }

    // A branch ID is written only once it is set. It is trimmed, keeps its leading zeros, and goes
    // on the line right after BANKID.
    TOFXParser::SetBranchID(QStringLiteral(" 0042 "));
    QStringList lines;
    TOFXParser::AddAccountHeader(lines, Account(atSavings));
    EXPECT_EQ(lines.at(lines.indexOf("<BANKID>122000661") + 1), "<BRANCHID>0042");
}

TEST_F(WriterTest, LedgerBalanceUsesTheSetBalanceUnlessZero)
{
    TParsedAccount *a = Account(atBank);
    // 10.005 rounds as its decimal text, giving 10.01.
    a->Balance = 10.005;
    QStringList lines;
    TOFXParser::AddAccountFooter(lines, a);
    EXPECT_EQ(Value(lines, "<BALAMT>"), "10.01");

    // SetBalance(0) counts as no balance, so the account's own Balance is still written.
    TOFXParser::SetBalance(0);
    lines.clear();
    TOFXParser::AddAccountFooter(lines, a);
    EXPECT_EQ(Value(lines, "<BALAMT>"), "10.01");

    // A non-zero set balance replaces every account's balance, so both footers show -2500.50.
    TOFXParser::SetBalance(-2500.5);
    lines.clear();
    TOFXParser::AddAccountFooter(lines, a);
    TOFXParser::AddAccountFooter(lines, Account(atSavings));
    EXPECT_EQ(lines.count("<BALAMT>-2500.50"), 2);
}

// SetBalanceGiven lets a set balance win even when it is zero: only given and set together write
// 0.00. Given without a set balance, or set to zero without given, falls back to the account's
// 10.01. When the set balance applies, it applies to both footers, the credit card's included.
// Value reads the first BALAMT, the bank account's.
TEST_F(WriterTest, AGivenBalanceIsWrittenAsGivenZeroIncluded)
{
    struct Case
    {
        bool given;
        bool set;
        double balance;
        const char *balamt;
    } cases[] = {
        {false, false, 0, "10.01"},  {false, true, 0, "10.01"},         {false, true, -2500.5, "-2500.50"},
        {true, false, 0, "10.01"},   {true, true, 0, "0.00"},           {true, true, -0.0, "0.00"},
        {true, true, 12.5, "12.50"}, {true, true, -2500.5, "-2500.50"},
    };
    for (const auto &c : cases) {
        TOFXParser::ResetWriterSettings();
        TOFXParser::SetBalanceGiven(c.given);
        if (c.set)
            TOFXParser::SetBalance(c.balance);
        TParsedAccount *a = Account(atBank);
        a->Balance = 10.005;
        QStringList lines;
        TOFXParser::AddAccountFooter(lines, a);
        TOFXParser::AddAccountFooter(lines, Account(atCreditCard));
        EXPECT_EQ(Value(lines, "<BALAMT>"), c.balamt) << c.given << c.set << c.balance;
        if (c.given && c.set) {
            EXPECT_EQ(lines.count("<BALAMT>" + QString::fromLatin1(c.balamt)), 2) << c.balance;
        }
    }

    // The reset the tests use forgets the choice with the balance.
    TOFXParser::ResetWriterSettings();
    // ResetWriterSettings clears both the given flag and the set balance, so neither leaks between
    // tests.
    EXPECT_FALSE(TOFXParser::GetBalanceGiven());
    EXPECT_FALSE(TOFXParser::GetBalanceSet());
    TOFXParser::SetBalanceGiven(true);
    EXPECT_TRUE(TOFXParser::GetBalanceGiven());
    TOFXParser::ResetWriterSettings();
    EXPECT_FALSE(TOFXParser::GetBalanceGiven());
}

TEST_F(WriterTest, CloseAllTagsLeavesAggregatesAlone)
{
    // Closing is added to element lines that carry a value, never to aggregate openers such as
    // STATUS or BANKACCTFROM.
    TOFXParser::SetCloseAllTags(true);
    QStringList lines;
    TOFXParser::AddAccountHeader(lines, Account(atBank));
    EXPECT_TRUE(lines.contains("<CODE>0</CODE>"));
    EXPECT_TRUE(lines.contains("<ACCTID>123456</ACCTID>"));
    EXPECT_TRUE(lines.contains("<STATUS>"));
    EXPECT_TRUE(lines.contains("<BANKACCTFROM>"));
}

// <br> is removed from the payee in any letter case, not replaced by a space. The cleaned payee is
// also copied into MEMO, because payee-to-memo duplication is on by default. A negative amount
// gives DEBIT, and FITID is the source's reference.
TEST_F(WriterTest, DebitWithMarkupInThePayee)
{
    TParsedTransaction *t = Transaction(Account(atBank), -12.5, QStringLiteral("ACME<br>STORE"));
    t->SetReference(QStringLiteral("F1"));
    EXPECT_EQ(Write(t), QStringList({"<STMTTRN>", "<TRNTYPE>DEBIT", "<DTPOSTED>20210302130000.000[-5]",
                                     "<TRNAMT>-12.50", "<FITID>F1", "<NAME>ACMESTORE", "<MEMO>ACMESTORE",
                                     "</STMTTRN>"}));

    // A positive amount gives CREDIT. <BR> and <Br> are removed like <br>.
    TParsedTransaction *upper = Transaction(Account(atBank), 3, QStringLiteral("A<BR>B<Br>C"));
    const QStringList lines = Write(upper);
    EXPECT_EQ(Value(lines, "<TRNTYPE>"), "CREDIT");
    EXPECT_EQ(Value(lines, "<NAME>"), "ABC");
}

// A credit card writes DEBIT and no CHECKNUM. On bank and savings accounts, a check number makes a
// non-positive amount CHECK (zero included) and a positive one CREDIT, with CHECKNUM still
// written. Xero writes DEBIT but keeps CHECKNUM. With non-numeric checks off, ABC and 0 are not
// taken as check numbers at all. Numbers are cleaned of <br> and angle brackets and cut to 12
// characters.
TEST_F(WriterTest, ChecksAndTransactionTypes)
{
    struct Case
    {
        std::uint8_t accountType;
        const char *checkNum;
        double amount;
        int profile;
        bool nonNumeric;
        const char *trntype;
        const char *checknum; // null: no CHECKNUM line
    } cases[] = {
        {atCreditCard, "101", -20, TOFXParser::ofxRegular, true, "DEBIT", nullptr},
        {atBank, "101", -20, TOFXParser::ofxRegular, true, "CHECK", "101"},
        {atBank, "101", -20, TOFXParser::ofxXero, true, "DEBIT", "101"},
        {atBank, "101", 20, TOFXParser::ofxRegular, true, "CREDIT", "101"},
        {atBank, "101", 0, TOFXParser::ofxRegular, true, "CHECK", "101"},
        {atBank, "ABC", -20, TOFXParser::ofxRegular, true, "CHECK", "ABC"},
        {atBank, "ABC", -20, TOFXParser::ofxRegular, false, "DEBIT", nullptr},
        {atBank, "0", -20, TOFXParser::ofxRegular, false, "DEBIT", nullptr},
        {atBank, "17", -20, TOFXParser::ofxRegular, false, "CHECK", "17"},
        {atBank, "", -20, TOFXParser::ofxRegular, true, "DEBIT", nullptr},
        {atBank, "1234567890123456", -20, TOFXParser::ofxRegular, true, "CHECK", "123456789012"},
        {atBank, "<br>5<6>", -20, TOFXParser::ofxRegular, true, "CHECK", "56"},
        {atSavings, "9", -20, TOFXParser::ofxRegular, true, "CHECK", "9"},
    };
    for (const auto &c : cases) {
        TOFXParser::SetOFXVersion(c.profile);
        // The profile and the non-numeric flag are global, so every row sets both.
        TOFXParser::SetNonNumericChecks(c.nonNumeric);
        TParsedTransaction *t = Transaction(Account(c.accountType), c.amount, QStringLiteral("P"));
        t->SetCheckNum(QString::fromLatin1(c.checkNum));
        const QStringList lines = Write(t);
        EXPECT_EQ(Value(lines, "<TRNTYPE>"), c.trntype) << c.checkNum << " " << c.amount << " " << c.profile;
        if (c.checknum)
            EXPECT_EQ(Value(lines, "<CHECKNUM>"), c.checknum) << c.checkNum;
        else
            EXPECT_TRUE(Value(lines, "<CHECKNUM>").isNull()) << c.checkNum;
    }

    // An account of undetermined type is written as the default type says.
    TOFXParser::SetOFXVersion(TOFXParser::ofxRegular);
    TOFXParser::SetNonNumericChecks(true);
    TOFXParser::SetDefaultAccountType(QStringLiteral("CREDIT CARD"));
    // Check number 3 would give CHECK on a bank account; the CREDIT CARD default turns it into
    // DEBIT.
    TParsedTransaction *t = Transaction(Account(atUndetermined), -5, QStringLiteral("P"));
    t->SetCheckNum(QStringLiteral("3"));
    EXPECT_EQ(Value(Write(t), "<TRNTYPE>"), "DEBIT");

    // Without an account nothing makes it a credit-card transaction.
    TParsedTransaction loose;
    // Stack-allocated with no account and no payee; only its TRNTYPE is checked.
    loose.SetAmount(-5);
    loose.SetCheckNum(QStringLiteral("4"));
    EXPECT_EQ(Value(Write(&loose), "<TRNTYPE>"), "CHECK");
}

TEST_F(WriterTest, InvestmentTransactionsAreBankTransactionsOfTheCashSubAccount)
{
    // An investment transaction wraps the ordinary STMTTRN block in INVBANKTRAN and marks the cash
    // sub-account after it.
    TParsedTransaction *t = Transaction(Account(atInvestment), 50, QStringLiteral("DIVIDEND"));
    t->SetReference(QStringLiteral("D1"));
    EXPECT_EQ(Write(t),
              QStringList({"<INVBANKTRAN>", "<STMTTRN>", "<TRNTYPE>CREDIT",
                           "<DTPOSTED>20210302130000.000[-5]", "<TRNAMT>50.00", "<FITID>D1", "<NAME>DIVIDEND",
                           "<MEMO>DIVIDEND", "</STMTTRN>", "<SUBACCTFUND>CASH", "</INVBANKTRAN>"}));
    // An undetermined account with INVESTMENT as the default gets the same wrapper.
    TOFXParser::SetDefaultAccountType(QStringLiteral("INVESTMENT"));
    EXPECT_EQ(Write(Transaction(Account(atUndetermined), 1, QStringLiteral("X"))).first(), "<INVBANKTRAN>");
}

TEST_F(WriterTest, CheckNumberIsStoredBackCleaned)
{
    // Writing stores the cleaned check number back into the transaction. Only <br> is removed as a
    // whole tag; other brackets are dropped and their letters stay, so <b>12 becomes b12.
    TParsedTransaction *t = Transaction(Account(atBank), -1, QStringLiteral("P"));
    t->SetCheckNum(QStringLiteral("<b>12"));
    Write(t);
    EXPECT_EQ(t->CheckNum(), "b12");
}

// A check number with no payee and no memo names the line CHECK <number>, while a memo with a
// check number leaves NAME out. No payee and no check number gives No Payee only when duplication
// is on. Duplication copies the payee into an empty memo, but not when a check number is present.
// With no payee it draws the name from this memo's text after PAYMENT TO (ACME LTD). Values are
// trimmed and escaped.
TEST_F(WriterTest, NameAndMemoFilling)
{
    struct Case
    {
        const char *payee, *memo, *checkNum;
        bool duplicate;
        const char *name, *outMemo; // null: no line
    } cases[] = {
        {"", "", "55", true, "CHECK 55", nullptr},
        {"", "", "", true, "No Payee", nullptr},
        {"", "", "", false, nullptr, nullptr},
        {"Shop", "", "", true, "Shop", "Shop"},
        {"Shop", "", "", false, "Shop", nullptr},
        {"Shop", "", "7", true, "Shop", nullptr},
        {"", "Groceries", "7", true, nullptr, "Groceries"},
        {"", "DIRECT DEBIT PAYMENT TO ACME LTD", "", true, "ACME LTD", "DIRECT DEBIT PAYMENT TO ACME LTD"},
        {"", "DIRECT DEBIT PAYMENT TO ACME LTD", "", false, nullptr, "DIRECT DEBIT PAYMENT TO ACME LTD"},
        {"Smith & Sons", "Tools & more", "", true, "Smith &amp; Sons", "Tools &amp; more"},
        {"  Padded  ", "  memo  ", "", true, "Padded", "memo"},
    };
    for (const auto &c : cases) {
        // Duplication is a global setting, set for each row.
        TOFXParser::SetPayeeMemoDuplicate(c.duplicate);
        TParsedTransaction *t =
            Transaction(Account(atBank), -1, QString::fromLatin1(c.payee), QString::fromLatin1(c.memo));
        t->SetCheckNum(QString::fromLatin1(c.checkNum));
        const QStringList lines = Write(t);
        const QString context = QStringLiteral("%1|%2|%3").arg(c.payee, c.memo, c.checkNum);
        if (c.name)
            EXPECT_EQ(Value(lines, "<NAME>"), c.name) << context.toStdString();
        else
            EXPECT_TRUE(Value(lines, "<NAME>").isNull()) << context.toStdString();
        if (c.outMemo)
            EXPECT_EQ(Value(lines, "<MEMO>"), c.outMemo) << context.toStdString();
        else
            EXPECT_TRUE(Value(lines, "<MEMO>").isNull()) << context.toStdString();
    }
}

TEST_F(WriterTest, SwitchAndAddDescription)
{
    // Switching swaps payee and memo as they are. It is turned off before the next part because
    // both options are global.
    TOFXParser::SetSwitchPayeeDescription(true);
    QStringList lines =
        Write(Transaction(Account(atBank), -1, QStringLiteral("Payee"), QStringLiteral("Memo")));
    EXPECT_EQ(Value(lines, "<NAME>"), "Memo");
    EXPECT_EQ(Value(lines, "<MEMO>"), "Payee");

    TOFXParser::SetSwitchPayeeDescription(false);
    // Adding the description appends the memo to the name after one space and leaves the memo as
    // it was.
    TOFXParser::SetAddDescriptionToPayee(true);
    lines = Write(Transaction(Account(atBank), -1, QStringLiteral("Payee"), QStringLiteral("Memo")));
    EXPECT_EQ(Value(lines, "<NAME>"), "Payee Memo");
    EXPECT_EQ(Value(lines, "<MEMO>"), "Memo");
}

TEST_F(WriterTest, LengthLimitsCountCharactersAsTheImporterReadsThem)
{
    // The regular profile cuts NAME to 32 characters.
    const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ");
    QStringList lines = Write(Transaction(Account(atBank), -1, forty, QStringLiteral("m")));
    EXPECT_EQ(Value(lines, "<NAME>"), forty.left(32));

    TOFXParser::SetOFXVersion(TOFXParser::ofxYNAB);
    // YNAB raises the NAME limit to 255: 280 characters give 255.
    lines = Write(Transaction(Account(atBank), -1, forty + forty + forty + forty + forty + forty + forty,
                              QStringLiteral("m")));
    EXPECT_EQ(Value(lines, "<NAME>").size(), 255);

    TOFXParser::SetOFXVersion(TOFXParser::ofxRegular);
    // QFX entry 4, YNAB in that list, writes all 40 characters with no cut at 32.
    TOFXParser::SetQFXVersion(4);
    lines = Write(Transaction(Account(atBank), -1, forty, QStringLiteral("m")));
    EXPECT_EQ(Value(lines, "<NAME>"), forty);
    // Back to entry 5, after which the 32-character cut applies again, as the cases below expect.
    TOFXParser::SetQFXVersion(5);

    // An ampersand counts as one character and is escaped after the cut; the
    // cut never leaves a half entity.
    const QString ampersands = QStringLiteral("A&B&C&D&E&F&G&H&I&J&K&L&M&N&O&P&Q&R");
    lines = Write(Transaction(Account(atBank), -1, ampersands, QStringLiteral("m")));
    QString name = Value(lines, "<NAME>");
    // The first 32 characters hold 16 ampersands. Each becomes &amp; only after the cut, so the
    // line is longer than 32 but reads back as exactly 32.
    EXPECT_EQ(name, QString(ampersands.left(32)).replace(QStringLiteral("&"), QStringLiteral("&amp;")));

    // Transliteration may lengthen a name; the limit still holds.
    lines = Write(Transaction(Account(atBank), -1, QString(32, QChar(0x00DF)), QStringLiteral("m")));
    // 32 ß expand to 64 s, and the cut keeps 32.
    EXPECT_EQ(Value(lines, "<NAME>"), QString(32, QLatin1Char('s')));
    // 20 € become 60 characters of EUR. The cut at 32 ends inside a code, on EU.
    lines = Write(Transaction(Account(atBank), -1, QString(20, QChar(0x20AC)), QStringLiteral("m")));
    EXPECT_EQ(Value(lines, "<NAME>"), QStringLiteral("EUR").repeated(11).left(32));

    // A memo never grows past 255 characters, whatever the memo limit.
    TOFXParser::SetLimitMemo(false, 1000);
    // 200 ellipses transliterate to 600 dots, and the memo stops at 255 although the limit asks
    // for 1000.
    lines = Write(Transaction(Account(atBank), -1, QStringLiteral("P"), QString(200, QChar(0x2026))));
    EXPECT_EQ(Value(lines, "<MEMO>"), QString(255, QLatin1Char('.')));
    TOFXParser::SetOFXVersion(TOFXParser::ofxYNAB);
    // Under YNAB, 100 © become 300 characters and the name keeps 255, exactly 85 (C).
    lines = Write(Transaction(Account(atBank), -1, QString(100, QChar(0x00A9)), QStringLiteral("m")));
    EXPECT_EQ(Value(lines, "<NAME>"), QStringLiteral("(C)").repeated(85));
    TOFXParser::SetOFXVersion(TOFXParser::ofxRegular);

    // With a memo limit of 5, the memo is cut to 12345 first and Reference2 is appended after one
    // space, so the written memo is longer than the limit.
    TOFXParser::SetLimitMemo(false, 5);
    TParsedTransaction *t =
        Transaction(Account(atBank), -1, QStringLiteral("P"), QStringLiteral("123456789"));
    t->SetReference2(QStringLiteral("REF2"));
    lines = Write(t);
    EXPECT_EQ(Value(lines, "<MEMO>"), "12345 REF2");
}

// A cut that ends on a blank leaves no blank behind, whether the text was plain
// ASCII to begin with or became it.
TEST_F(WriterTest, ACutNeverEndsInABlank)
{
    // Each payee is 36 characters once cleaned, with a blank in position 32. The cut keeps 32 and
    // then drops that trailing blank, leaving 31. Surrounding blanks are trimmed, <br> is removed
    // and Á becomes A before the cut, so every payee yields the same text.
    const QString cut = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    const QString payees[] = {
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234 6789"),
        QStringLiteral("  ABCDEFGHIJKLMNOPQRSTUVWXYZ01234 6789  "),
        QStringLiteral("A<br>BCDEFGHIJKLMNOPQRSTUVWXYZ01234 6789"),
        QString::fromUtf8("\u00c1BCDEFGHIJKLMNOPQRSTUVWXYZ01234 6789"),
    };
    for (const QString &payee : payees) {
        const QStringList lines = Write(Transaction(Account(atBank), -1, payee, QStringLiteral("m")));
        EXPECT_EQ(Value(lines, "<NAME>"), cut) << payee.toStdString();
    }
    // A memo limit of 0 writes no MEMO line at all, even where duplication would copy the payee,
    // and leaves NAME uncut.
    TOFXParser::SetLimitMemo(false, 0);
    const QStringList lines = Write(Transaction(Account(atBank), -1, QStringLiteral("Shop")));
    EXPECT_EQ(Value(lines, "<NAME>"), "Shop");
    EXPECT_TRUE(Value(lines, "<MEMO>").isNull());
}

TEST_F(WriterTest, NonWesternEncodingsKeepTheirCharacters)
{
    // Under UTF8 nothing is transliterated, yet the memo's tab still becomes a space, so replacing
    // control characters does not depend on the encoding.
    TOFXParser::SetEncoding(QStringLiteral("UTF8"));
    const QStringList lines = Write(Transaction(
        Account(atBank), -1, QString::fromUtf8("Caf\u00e9 \u65e5\u672c"), QStringLiteral("a\tb")));
    EXPECT_EQ(Value(lines, "<NAME>"), QString::fromUtf8("Caf\u00e9 \u65e5\u672c"));
    EXPECT_EQ(Value(lines, "<MEMO>"), "a b");
}

TEST_F(WriterTest, DeterministicReferences)
{
    // With deterministic references, FITID is R followed by the decimal 32-bit FNV-1a hash of the
    // formatted date, the formatted amount and the upper-cased name, joined. Names that are equal
    // ignoring case share a hash, so later ones in the same document get -2 and -3. A different
    // amount gives a different hash.
    TOFXParser::SetDeterministicReference(true);
    TParsedAccount *a = Account(atBank);
    TParsedTransaction *first = Transaction(a, -3.5, QStringLiteral("Coffee shop"));
    TParsedTransaction *same = Transaction(a, -3.5, QStringLiteral("COFFEE SHOP"));
    TParsedTransaction *third = Transaction(a, -3.5, QStringLiteral("Coffee Shop"));
    TParsedTransaction *other = Transaction(a, -3.51, QStringLiteral("Coffee shop"));

    // FNV-1a of "20210302130000.000[-5]-3.50COFFEE SHOP".
    QByteArray key("20210302130000.000[-5]-3.50COFFEE SHOP");
    // 2166136261 and 16777619 are the 32-bit FNV offset basis and FNV prime. Each byte is XORed in
    // before the multiply, which is the 1a order.
    quint32 h = 2166136261u;
    for (char c : key) {
        h ^= static_cast<quint8>(c);
        h *= 16777619u;
    }
    const QString expected = QLatin1Char('R') + QString::number(h);

    QStringList doc;
    // The header starts a document, and with it the duplicate counting.
    TOFXParser::AddOFXHeader(doc, QString());
    EXPECT_EQ(Value(Write(first), "<FITID>"), expected);
    EXPECT_EQ(Value(Write(same), "<FITID>"), expected + "-2");
    EXPECT_EQ(Value(Write(third), "<FITID>"), expected + "-3");
    const QString otherID = Value(Write(other), "<FITID>");
    EXPECT_TRUE(otherID.startsWith('R'));
    EXPECT_NE(otherID, expected);

    // Converting again gives the same references.
    TOFXParser::AddOFXHeader(doc, QString());
    EXPECT_EQ(Value(Write(first), "<FITID>"), expected);
    EXPECT_EQ(Value(Write(same), "<FITID>"), expected + "-2");
    EXPECT_EQ(TOFXParser::GetReferenceCounter(), 0u);

    // The source's reference wins unless a generated one is asked for.
    first->SetReference(QStringLiteral("BANK-1"));
    EXPECT_EQ(Value(Write(first), "<FITID>"), "BANK-1");
    // A generated reference overrides BANK-1. A header is written first so that first is again the
    // first of its hash and gets no suffix.
    TOFXParser::SetGenerateUniqueReference(true);
    TOFXParser::AddOFXHeader(doc, QString());
    EXPECT_EQ(Value(Write(first), "<FITID>"), expected);

    // The name that enters the hash is the text before escaping.
    TParsedTransaction *amp = Transaction(a, -1, QStringLiteral("A&B"));
    // Amount -1 formats as -1.00, and the key keeps '&' raw rather than &amp;.
    QByteArray ampKey("20210302130000.000[-5]-1.00A&B");
    h = 2166136261u;
    for (char c : ampKey) {
        h ^= static_cast<quint8>(c);
        h *= 16777619u;
    }
    EXPECT_EQ(Value(Write(amp), "<FITID>"), QLatin1Char('R') + QString::number(h));
}

TEST_F(WriterTest, TimeStampedReferencesCountUpAcrossDocuments)
{
    // Without deterministic references, FITID is R, then the moment the header was written as
    // yyyyMMddhhmmss plus three millisecond digits, then the reference counter. With the clock at
    // 12:00:01.234, the first reference ends in 2341.
    Clock::SetNow(kNow + EncodeTime(0, 0, 1, 234));
    TParsedAccount *a = Account(atBank);
    QStringList doc;
    TOFXParser::AddOFXHeader(doc, QString());
    EXPECT_EQ(Value(Write(Transaction(a, -1, QStringLiteral("A"))), "<FITID>"), "R202103101200012341");
    // Moving the clock inside a document changes nothing, because the stamp was fixed by
    // AddOFXHeader. Only the counter moves, to 2.
    Clock::SetNow(kNow + EncodeTime(0, 5, 0));
    EXPECT_EQ(Value(Write(Transaction(a, -1, QStringLiteral("A"))), "<FITID>"), "R202103101200012342");
    // A new header takes a new stamp, 12:05:00.000, while the counter keeps counting across
    // documents instead of restarting.
    TOFXParser::AddOFXHeader(doc, QString());
    EXPECT_EQ(Value(Write(Transaction(a, -1, QStringLiteral("A"))), "<FITID>"), "R202103101205000003");
    // The footer neither clears the stamp nor resets the counter, so four references end at count
    // 4.
    TOFXParser::AddOFXFooter(doc);
    EXPECT_EQ(Value(Write(Transaction(a, -1, QStringLiteral("A"))), "<FITID>"), "R202103101205000004");
    EXPECT_EQ(TOFXParser::GetReferenceCounter(), 4u);
}

// Transactions of one day are written one after the other: a date written once
// must not come back in the form or the offset of another profile or document.
TEST_F(WriterTest, TheSameDateFollowsTheProfileAndTheDocument)
{
    // An identical date is written three ways here: twice under the regular profile, then under
    // PeachTree, then in a document opened at +120 minutes. Each time it follows the current
    // profile and the offset of its document.
    TParsedAccount *a = Account(atBank);
    QStringList doc;
    TOFXParser::AddOFXHeader(doc, QString());
    EXPECT_EQ(Value(Write(Transaction(a, -1, QStringLiteral("A"))), "<DTPOSTED>"), "20210302130000.000[-5]");
    EXPECT_EQ(Value(Write(Transaction(a, -1, QStringLiteral("A"))), "<DTPOSTED>"), "20210302130000.000[-5]");
    TOFXParser::SetOFXVersion(TOFXParser::ofxPeachTree);
    EXPECT_EQ(Value(Write(Transaction(a, -1, QStringLiteral("A"))), "<DTPOSTED>"), "20210302");
    TOFXParser::SetOFXVersion(TOFXParser::ofxRegular);
    TOFXParser::AddOFXFooter(doc);
    Clock::SetUtcOffsetMinutes(120);
    TOFXParser::AddOFXHeader(doc, QString());
    EXPECT_EQ(Value(Write(Transaction(a, -1, QStringLiteral("A"))), "<DTPOSTED>"), "20210302130000.000[2]");
    // No date is the moment of writing, whenever that is.
    Clock::SetNow(kNow + EncodeTime(0, 0, 7));
    // A zero date is read as the pinned now at each write, with the document's [2] offset.
    EXPECT_EQ(Value(Write(Transaction(a, -1, QStringLiteral("A"), QString(), 0)), "<DTPOSTED>"),
              "20210310120007.000[2]");
    Clock::SetNow(kNow + EncodeTime(0, 0, 9));
    EXPECT_EQ(Value(Write(Transaction(a, -1, QStringLiteral("A"), QString(), 0)), "<DTPOSTED>"),
              "20210310120009.000[2]");
}

TEST_F(WriterTest, DominioContabilNumbersByDateAndRow)
{
    // Under Domínio Contábil, CHECKNUM is the transaction date as yyyyMMdd followed by its row,
    // and it replaces any source check number (99 here). In the first case, whose memo begins with
    // the payee, no NAME is written; in the second, the payee Mercado stays. Dates drop the
    // milliseconds.
    TOFXParser::SetOFXVersion(TOFXParser::ofxDominioContabil);
    TParsedTransaction *t =
        Transaction(Account(atBank), -10, QStringLiteral("Padaria"), QStringLiteral("Padaria Central"),
                    EncodeDate(2021, 5, 5) + EncodeTime(13, 0));
    t->SetRow(7);
    QStringList lines = Write(t);
    EXPECT_EQ(Value(lines, "<CHECKNUM>"), "202105057");
    EXPECT_TRUE(Value(lines, "<NAME>").isNull());
    EXPECT_EQ(Value(lines, "<MEMO>"), "Padaria Central");
    EXPECT_EQ(Value(lines, "<DTPOSTED>"), "20210505130000[-5]");

    TParsedTransaction *u =
        Transaction(Account(atBank), -10, QStringLiteral("Mercado"), QStringLiteral("Compra"));
    u->SetRow(12);
    // The parent's date is kMar2 by default, so CHECKNUM is 20210302 followed by row 12.
    u->SetCheckNum(QStringLiteral("99"));
    lines = Write(u);
    EXPECT_EQ(Value(lines, "<CHECKNUM>"), "2021030212");
    EXPECT_EQ(Value(lines, "<NAME>"), "Mercado");
}

TEST_F(WriterTest, SplitTransactionsAreWrittenAsTheirParts)
{
    // Parts take their amounts from SetSplitAmount and their date from the parent, and the zero
    // part writes no block. Each part's NAME is its category, '- ', then the parent payee. MEMO is
    // 'category - parent memo', the parent memo alone when there is no category, or the part's own
    // memo. The parts sum to the total, 10 + 0 - 30 - 5 = -25, so no rest block is added.
    TParsedAccount *a = Account(atBank);
    TParsedTransaction *parent =
        Transaction(a, -25, QStringLiteral("Market"), QStringLiteral("Weekly"), kMar5);
    parent->SetReference(QStringLiteral("P1"));
    struct Part
    {
        const char *category;
        double amount;
        const char *memo;
    } parts[] = {{"Food", 10, ""}, {"Zero", 0, ""}, {"", -30, ""}, {"Home", -5, "own memo"}};
    for (const auto &p : parts) {
        auto *part = new TParsedTransaction(a);
        part->SetRawCategory(QString::fromLatin1(p.category));
        part->SetSplitAmount(p.amount);
        if (*p.memo)
            part->SetMemo(QString::fromLatin1(p.memo));
        parent->AddSplitTransaction(part);
    }

    const QStringList lines = Write(parent);
    EXPECT_EQ(lines.count("<STMTTRN>"), 3);
    QStringList names, memos, amounts, dates;
    for (const QString &line : lines) {
        if (line.startsWith("<NAME>"))
            names << line.mid(6);
        if (line.startsWith("<MEMO>"))
            memos << line.mid(6);
        if (line.startsWith("<TRNAMT>"))
            amounts << line.mid(8);
        if (line.startsWith("<DTPOSTED>"))
            dates << line.mid(10);
    }
    EXPECT_EQ(names, QStringList({"Food- Market", "- Market", "Home- Market"}));
    EXPECT_EQ(memos, QStringList({"Food - Weekly", "Weekly", "own memo"}));
    EXPECT_EQ(amounts, QStringList({"10.00", "-30.00", "-5.00"}));
    EXPECT_EQ(dates, QStringList(3, "20210305130000.000[-5]"));
    // Writing also stores the parent's date into the parts themselves, as the first part shows.
    EXPECT_EQ(parent->Split().at(0)->Date(), kMar5);

    // With separate parts turned off, the parent is written once with its own amount and
    // reference.
    TOFXParser::MakeSplitTransactionsSeparate(false);
    const QStringList whole = Write(parent);
    EXPECT_EQ(whole.count("<STMTTRN>"), 1);
    EXPECT_EQ(Value(whole, "<TRNAMT>"), "-25.00");
    EXPECT_EQ(Value(whole, "<FITID>"), "P1");
}

// The statement transactions of a written list, in order.
struct Written
{
    // One STMTTRN block's element values as written, left empty where the tag did not appear.
    QString type, date, amount, fitid, name, memo;
};

// Opens a new entry at each STMTTRN line and fills the fields from matching lines after it; lines
// before the first block are ignored. The member pointers let one loop serve all six tags. Closing
// STMTTRN lines are not tracked, so a matching tag after a block would still fill the last entry.
QList<Written> Transactions(const QStringList &lines)
{
    static const std::pair<QLatin1String, QString Written::*> kFields[] = {
        {QLatin1String("<TRNTYPE>"), &Written::type},  {QLatin1String("<DTPOSTED>"), &Written::date},
        {QLatin1String("<TRNAMT>"), &Written::amount}, {QLatin1String("<FITID>"), &Written::fitid},
        {QLatin1String("<NAME>"), &Written::name},     {QLatin1String("<MEMO>"), &Written::memo},
    };
    QList<Written> out;
    for (const QString &line : lines) {
        if (line == "<STMTTRN>")
            out << Written();
        for (const auto &[tag, field] : kFields) {
            if (!out.isEmpty() && line.startsWith(tag))
                out.last().*field = line.mid(tag.size());
        }
    }
    return out;
}

// An amount text of the file in cents, as an importer adds it up.
qint64 Cents(const QString &amount)
{
    // Works only because FormatAmount always writes exactly two decimals: -10.00 becomes -1000 and
    // 0.00 becomes 0.
    return QString(amount).remove(QLatin1Char('.')).toLongLong();
}

// The ledger balance counts a split transaction's whole amount: parts that do
// not add up to it get one more part with the rest, so that the statement adds
// up to the same total.
TEST_F(WriterTest, SplitPartsThatDoNotAddUpGetTheRestAsOneMorePart)
{
    // Where the rounded parts already equal the rounded total, float noise and sub-cent totals
    // included, no rest is added. Otherwise one more part carries the difference between the
    // written total and the written parts, e.g. -100 against -60 and -30 gives -10.00. A part of
    // zero writes no block and does not count toward withAmount.
    struct Case
    {
        const char *what;
        std::uint8_t accountType;
        double total;
        std::vector<double> parts;
        const char *rest; // null: no rest part
    } cases[] = {
        {"parts that add up", atBank, -100, {-60, -40}, nullptr},
        {"parts short by 10", atBank, -100, {-60, -30}, "-10.00"},
        {"parts beyond the total", atBank, -100, {-60, -50}, "10.00"},
        {"a deposit", atBank, 250, {200, 25}, "25.00"},
        {"float noise", atBank, 0.3, {0.1, 0.2}, nullptr},
        {"float noise of debits", atBank, -0.3, {-0.1, -0.2}, nullptr},
        {"a total below a cent of the parts", atBank, -100.004, {-100}, nullptr},
        // Each part is written rounded as its decimal text reads (-1.005 as
        // -1.01, where 100 times the double is -100.4999...): the rest
        // completes what the file states.
        {"parts rounded as written", atBank, -2, {-1.005, -1.005}, "0.02"},
        {"a part of zero is no part", atBank, -50, {-20, 0}, "-30.00"},
        {"no part with an amount", atBank, -50, {0}, "-50.00"},
        {"an investment account", atInvestment, -100, {-60, -30}, "-10.00"},
        {"a credit card", atCreditCard, -100, {-60, -30}, "-10.00"},
    };
    for (const auto &c : cases) {
        TParsedTransaction *parent = Transaction(Account(c.accountType), c.total, QStringLiteral("Market"),
                                                 QStringLiteral("Weekly"), kMar5);
        // The parent's category names the rest part, Shopping- Market; the parts' own Part
        // category never reaches it.
        parent->SetRawCategory(QStringLiteral("Shopping"));
        int withAmount = 0;
        for (double amount : c.parts) {
            auto *part = new TParsedTransaction(parent->Account());
            part->SetRawCategory(QStringLiteral("Part"));
            part->SetSplitAmount(amount);
            parent->AddSplitTransaction(part);
            // Counts the parts that should produce a block, since a zero part writes none.
            withAmount += amount != 0;
        }

        const QStringList lines = Write(parent);
        const QList<Written> written = Transactions(lines);
        // One block for each non-zero part, plus one for the rest where a rest is expected.
        ASSERT_EQ(written.size(), withAmount + (c.rest ? 1 : 0)) << c.what;
        qint64 cents = 0;
        for (const Written &w : written)
            cents += Cents(w.amount);
        // The sum is taken in whole cents from the written text, so the check matches what an
        // importer reads rather than the doubles.
        EXPECT_EQ(cents, Cents(TOFXParser::FormatAmount(c.total))) << c.what;
        if (c.accountType == atInvestment) {
            // On an investment account, every part and the rest each get their own INVBANKTRAN
            // wrapper.
            EXPECT_EQ(lines.count("<INVBANKTRAN>"), written.size()) << c.what;
        }

        if (!c.rest)
            continue;
        // The rest is written last. It is typed by its sign, dated like the parent, named from the
        // parent's category and payee, and given a memo that states the unsplit total. Its FITID
        // differs from every part's.
        const Written &rest = written.last();
        EXPECT_EQ(rest.amount, c.rest) << c.what;
        EXPECT_EQ(rest.type, QString::fromLatin1(c.rest).startsWith('-') ? "DEBIT" : "CREDIT") << c.what;
        EXPECT_EQ(rest.date, "20210305130000.000[-5]") << c.what;
        EXPECT_EQ(rest.name, "Shopping- Market") << c.what;
        EXPECT_EQ(rest.memo, "Unsplit rest of " + TOFXParser::FormatAmount(c.total)) << c.what;
        QStringList fitids;
        for (const Written &w : written)
            fitids << w.fitid;
        fitids.removeDuplicates();
        EXPECT_EQ(fitids.size(), written.size()) << c.what;
    }
}

TEST_F(WriterTest, TheRestOfASplitIsNotKeptAndGetsItsOwnReference)
{
    // With deterministic references, the two identical parts and the rest still get three distinct
    // FITIDs, the rest's being an R hash. The parent has no category, so the rest's name is -
    // Market.
    TOFXParser::SetDeterministicReference(true);
    TParsedTransaction *parent =
        Transaction(Account(atBank), -100, QStringLiteral("Market"), QStringLiteral("Weekly"), kMar5);
    for (double amount : {-45.0, -45.0}) {
        auto *part = new TParsedTransaction(parent->Account());
        part->SetSplitAmount(amount);
        parent->AddSplitTransaction(part);
    }

    QStringList doc;
    TOFXParser::AddOFXHeader(doc, QString());
    const QList<Written> first = Transactions(Write(parent));
    ASSERT_EQ(first.size(), 3);
    QStringList fitids{first[0].fitid, first[1].fitid, first[2].fitid};
    fitids.removeDuplicates();
    EXPECT_EQ(fitids.size(), 3);
    EXPECT_TRUE(first[2].fitid.startsWith('R'));
    EXPECT_EQ(first[2].name, "- Market");

    // The rest is made anew each time: the parent keeps its two parts, and the
    // next document gives the same references.
    EXPECT_EQ(parent->Split().size(), 2);
    EXPECT_EQ(parent->Memo(), "Weekly");
    TOFXParser::AddOFXHeader(doc, QString());
    const QList<Written> again = Transactions(Write(parent));
    ASSERT_EQ(again.size(), 3);
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(again[i].fitid, first[i].fitid) << i;

    // Written whole, a split transaction needs no rest.
    TOFXParser::MakeSplitTransactionsSeparate(false);
    EXPECT_EQ(Transactions(Write(parent)).size(), 1);
}

TEST_F(WriterTest, SecurityList)
{
    QStringList lines;
    // An empty list still writes the two enclosing aggregates.
    TOFXParser::OFXSecurities(lines, {});
    EXPECT_EQ(lines, QStringList({"<SECLISTMSGSRSV1>", "<SECLIST>", "</SECLIST>", "</SECLISTMSGSRSV1>"}));

    // A TSecurity is initialised as unique ID, ID type, name and ticker, as the expected lines
    // show.
    TSecurity fund{QStringLiteral("922908363"), QStringLiteral("CUSIP"), QStringLiteral("Smith & <Co> Fund"),
                   QStringLiteral("VTI")};
    TSecurity plain{QStringLiteral("1"), QStringLiteral("INTERNAL"), QString(400, QLatin1Char('x')),
                    QString()};
    lines.clear();
    TOFXParser::SetCloseAllTags(true);
    // Null entries are skipped. Each security becomes an MFINFO with MFTYPE OTHER, its name
    // escaped and cut to 255, and a TICKER only when the ticker is non-empty. These element lines
    // stay unclosed even though closing of all tags is on.
    TOFXParser::OFXSecurities(lines, {&fund, nullptr, &plain});
    EXPECT_EQ(lines, QStringList({"<SECLISTMSGSRSV1>",
                                  "<SECLIST>",
                                  "<MFINFO>",
                                  "<SECINFO>",
                                  "<SECID>",
                                  "<UNIQUEID>922908363",
                                  "<UNIQUEIDTYPE>CUSIP",
                                  "</SECID>",
                                  "<SECNAME>Smith &amp; &lt;Co&gt; Fund",
                                  "<TICKER>VTI",
                                  "</SECINFO>",
                                  "<MFTYPE>OTHER",
                                  "</MFINFO>",
                                  "<MFINFO>",
                                  "<SECINFO>",
                                  "<SECID>",
                                  "<UNIQUEID>1",
                                  "<UNIQUEIDTYPE>INTERNAL",
                                  "</SECID>",
                                  "<SECNAME>" + QString(255, QLatin1Char('x')),
                                  "</SECINFO>",
                                  "<MFTYPE>OTHER",
                                  "</MFINFO>",
                                  "</SECLIST>",
                                  "</SECLISTMSGSRSV1>"}));
}

// GetInvestmentAction trims, ignores case and maps variants onto a base action. A trailing x is
// dropped (buyx gives BUY), sellShort gives SELL and reinvDiv gives REINVDIV. An empty text gives
// an empty action.
TEST_F(WriterTest, InvestmentActions)
{
    struct Case
    {
        const char *raw, *action;
    } cases[] = {
        {" buyx ", "BUY"}, {"Buy", "BUY"}, {"sellShort", "SELL"},
        {"div", "DIV"},    {"", ""},       {" reinvDiv ", "REINVDIV"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TOFXParser::GetInvestmentAction(QString::fromLatin1(c.raw)), c.action) << c.raw;
}

} // namespace
