/*
 * Tests the CSV import profile format. ParseCsvProfile reads an INI-like text with [file],
 * [columns] and [account] sections into a TCsvProfile, and CsvProfileText writes one back out.
 * ProfileOfLayout turns a TCsvLayout into a profile, while SaveCsvProfile and LoadCsvProfile keep
 * a profile as <name>.csvmap in a folder. Parsing replaces the whole profile except its Name; on
 * failure it leaves the target untouched and returns a message that starts with the line number.
 * Written text must parse back to an equal profile and write again to the same text. The file
 * tests cover size and encoding limits, names that could leave the folder, entries that are not
 * regular files, and failed saves.
 */
#include "formats/csv/CsvProfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <functional>

namespace {

// Builds a column reference by header title, where position 0 means no position.
TCsvColumnRef Title(const QString &header)
{
    return {header, 0};
}

// Builds a column reference by position, counted from 1, with an empty title.
TCsvColumnRef At(int position)
{
    return {QString(), position};
}

// Converts to std::string so gtest can print the text in failure messages.
std::string Show(const QString &text)
{
    return text.toStdString();
}

// Each case pairs a text with a function that sets, on a default profile, what the text should
// give, so any field the function leaves alone must still hold its default after parsing.
TEST(CsvProfileTest, GoodTexts)
{
    struct Case
    {
        const char *what;
        QString text;
        std::function<void(TCsvProfile &)> expect;
    };
    const Case cases[] = {
        {"the documented example",
         "[file]\n"
         "separator = ;\n"
         "quote = \"\n"
         "encoding = windows-1252\n"
         "skip_top = 0\n"
         "skip_bottom = 2\n"
         "header_row = 1\n"
         "date_order = d/m/y\n"
         "decimal_mark = ,\n"
         "sign = normal\n"
         "\n"
         "[columns]\n"
         "date = Buchungstag\n"
         "memo = Verwendungszweck\n"
         "memo = #5\n"
         "amount = Betrag\n"
         "only_named = yes\n"
         "\n"
         "[account]\n"
         "id = DE12345678901234567890\n"
         "type = CHECKING\n"
         "currency = EUR\n",
         [](TCsvProfile &p) {
             p.Separator = u';';
             p.Quote = u'"';
             p.Encoding = "windows-1252";
             p.SkipTop = 0;
             p.SkipBottom = 2;
             p.HeaderRow = 1;
             p.DateOrder = "d/m/y";
             p.DecimalMark = u',';
             p.Sign = TCsvSign::Normal;
             // Columns keep the order of their lines, and memo may appear twice with different
             // values, unlike date and amount in the damaged cases; the unquoted #5 becomes
             // position 5, not a title.
             p.Columns = {{TCsvRole::Date, Title("Buchungstag")},
                          {TCsvRole::Memo, Title("Verwendungszweck")},
                          {TCsvRole::Memo, At(5)},
                          {TCsvRole::Amount, Title("Betrag")}};
             p.OnlyNamedColumns = true;
             p.AccountId = "DE12345678901234567890";
             p.AccountType = "CHECKING";
             p.Currency = "EUR";
         }},
        {"a byte-order mark, CR LF, case of keys, sections and words, comments",
         QString(QChar(0xFEFF)) + "; made by hand\r\n"
                                  "  # indented comment = not a key\r\n"
                                  "[ FILE ]\r\n"
                                  "SEPARATOR = Tab\r\n"
                                  "Quote=NONE\r\n"
                                  "Date_Order = Y/M/D\r\n"
                                  "Sign = INVERTED\r\n"
                                  "[Columns]\r\n"
                                  "PAYEE = Empfänger\r\n"
                                  "Only_Named = TRUE\r\n",
         [](TCsvProfile &p) {
             // The word tab is read without regard to case and gives the tab character, while none
             // gives a null QChar, meaning no quote character.
             p.Separator = u'\t';
             p.Quote = QChar();
             // The date order is stored in lower case whatever case the text used.
             p.DateOrder = "y/m/d";
             p.Sign = TCsvSign::Inverted;
             // The byte-order mark, the CR LF endings and the comment lines leave no trace in the
             // values.
             p.Columns = {{TCsvRole::Payee, Title("Empfänger")}};
             p.OnlyNamedColumns = true;
         }},
        {"quoted values keep spaces, quotes and a leading #",
         "[columns]\n"
         "memo = \"  Details  \"\n"
         "payee = \"#5\"\n"
         "category = \"Say \"\"hi\"\"\"\n"
         "reference = # of check\n"
         "checknumber = #007\n"
         "balance = Saldo = EUR\n"
         "ignore = #3\n",
         [](TCsvProfile &p) {
             // Quoting keeps outer spaces, lets a title start with #, and turns doubled quotes
             // into one quote. Unquoted, # followed by digits is a position (#007 gives 7), #
             // followed by anything else stays a title, and only the first = splits the key from
             // its value.
             p.Columns = {{TCsvRole::Memo, Title("  Details  ")},
                          {TCsvRole::Payee, Title("#5")},
                          {TCsvRole::Category, Title("Say \"hi\"")},
                          {TCsvRole::Reference, Title("# of check")},
                          {TCsvRole::CheckNumber, At(7)},
                          {TCsvRole::Balance, Title("Saldo = EUR")},
                          {TCsvRole::Ignore, At(3)}};
         }},
        {"separator words and characters; the last value given counts; auto unsets",
         "[file]\n"
         "separator = pipe\n"
         "separator = \" \"\n"
         "quote = '\n"
         "date_order = m/d/y\n"
         "date_order = auto\n"
         "decimal_mark = auto\n"
         "encoding = auto\n"
         "header_row = 0\n"
         "skip_top = 100000\n"
         "[columns]\n"
         "only_named = 1\n"
         "only_named = no\n",
         [](TCsvProfile &p) {
             // For a repeated key the last value counts: pipe is replaced by a quoted space. auto
             // leaves date_order, decimal_mark and encoding unset, and the final no leaves
             // only_named false.
             p.Separator = u' ';
             p.Quote = u'\'';
             p.HeaderRow = 0;
             // 100000 is accepted as the top of the skip_top range.
             p.SkipTop = 100000;
         }},
        {"a quote given quoted, and a separator that is a quote",
         "[file]\nseparator = \"\nquote = \"\"\"\"\n",
         [](TCsvProfile &p) {
             // A lone quote character is taken as itself for the separator, while the quote value
             // is written quoted with the quote doubled inside.
             p.Separator = u'"';
             p.Quote = u'"';
         }},
        {"unknown keys, roles and sections are kept as written",
         "[file]\n"
         "Flavour = \"mild\"\n"
         "[Extras]\n"
         "colour = blue  \n"
         "[columns]\n"
         "Fee = #9\n"
         "amount = Betrag\n"
         "[account]\n"
         "bank = \n"
         "id = 123\n",
         [](TCsvProfile &p) {
             p.Columns = {{TCsvRole::Amount, Title("Betrag")}};
             p.AccountId = "123";
             // Unknown keys, unknown roles and unknown sections are kept as section/key=value with
             // their case as written. Trailing spaces are cut but quotes in the value stay, and an
             // empty value is kept too.
             p.Unknown = {"file/Flavour=\"mild\"", "Extras/colour=blue", "columns/Fee=#9", "account/bank="};
         }},
        {"an unknown key may hold what a known one may not", "[misc]\nseparator = \"broken\n",
         [](TCsvProfile &p) { p.Unknown = {"misc/separator=\"broken"}; }},
        {"nothing", "", [](TCsvProfile &) {}},
    };
    // Both sides start with the same Name, since parsing must leave it alone.
    for (const Case &c : cases) {
        TCsvProfile expected;
        expected.Name = "kept";
        c.expect(expected);
        TCsvProfile profile;
        profile.Name = "kept";
        profile.Separator = u'x'; // replaced: a profile is read whole
        QString error;
        ASSERT_TRUE(ParseCsvProfile(c.text, profile, &error)) << c.what << ": " << Show(error);
        // On a mismatch, the parsed profile is written back as text into the failure message.
        EXPECT_EQ(profile, expected) << c.what << "\n" << Show(CsvProfileText(profile));
    }
}

// Each damaged text must fail with a message that starts with its line number, contains the given
// part and stays under 200 characters, and it must leave the profile exactly as it was.
TEST(CsvProfileTest, DamagedTextsNameTheLine)
{
    struct Case
    {
        QString text;
        int line;
        const char *message;
    } cases[] = {
        {"[file]\n\n; separator\nseparator = ab\n", 4,
         "line 4: \"separator\" must be one character or comma, semicolon, tab, pipe, space"},
        {"separator = ;\n", 1, "before the first section"},
        {"; x\n[file\n", 2, "must end with \"]\""},
        {"[file]\njust words\n", 2, "neither a comment, a section nor"},
        {"[file]\n= ;\n", 2, "no key"},
        {"[file]\nquote = ab\n", 2, "\"quote\" must be one character or none"},
        {"[file]\nseparator =\n", 2, "\"separator\""},
        {"[file]\nencoding = utf 8\n", 2, "\"encoding\""},
        {"[file]\nencoding = klingon-42\n", 2, "\"encoding\""},
        {"[file]\nskip_top = -1\n", 2, "\"skip_top\" must be a whole number from 0 to 100000"},
        {"[file]\nskip_bottom = 100001\n", 2, "\"skip_bottom\""},
        {"[file]\nheader_row = 1.5\n", 2, "\"header_row\""},
        {"[file]\nheader_row = 99999999999999999999\n", 2, "\"header_row\""},
        {"[file]\ndate_order = d.m.y\n", 2, "\"date_order\" must be d/m/y, m/d/y, y/m/d or auto"},
        {"[file]\ndecimal_mark = ;\n", 2, "\"decimal_mark\""},
        {"[file]\nsign = reversed\n", 2, "\"sign\" must be normal or inverted"},
        {"[file]\nSeparator = \"ab\n", 2, "\"Separator\" must end with \""},
        {"[file]\nseparator = \"a\"b\"\n", 2, "double every"},
        // A character outside the 16-bit range is two halves, not one character.
        {"[file]\nseparator = \U0001F600\n", 2, "\"separator\""},
        {"[columns]\nonly_named = maybe\n", 2, "\"only_named\" must be yes or no"},
        {"[columns]\ndate = #0\n", 2, "\"date\" must be a column title or a position from #1 to #100000"},
        {"[columns]\nDate = #100001\n", 2, "\"Date\""},
        {"[columns]\namount =\n", 2, "\"amount\""},
        {"[columns]\namount = \"\"\n", 2, "\"amount\""},
        {"[account]\nid = \"\"\n", 2, "\"id\" is empty"},
        {"[file]\r\nsign = normal\r\n[account]\r\ncurrency =\r\n", 4, "\"currency\""},
        // A role of one column given to a second one: which would count?
        {"[columns]\ndate = #1\ndate = #2\n", 3, "\"date\" is given twice"},
        {"[columns]\nAmount = Betrag\nmemo = #3\namount = #4\n", 4, "\"amount\" is given twice"},
    };
    // The profile starts with non-default fields, including an Unknown entry, so any partial
    // change before the failure would show up.
    for (const Case &c : cases) {
        TCsvProfile profile;
        profile.Name = "mine";
        profile.SkipTop = 3;
        profile.Unknown = {"file/a=b"};
        const TCsvProfile before = profile;
        QString error;
        EXPECT_FALSE(ParseCsvProfile(c.text, profile, &error)) << Show(c.text);
        // Line numbers count every line, empty and comment lines included, and CR LF counts as one
        // line break.
        EXPECT_TRUE(error.startsWith(QStringLiteral("line %1: ").arg(c.line))) << Show(error);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << Show(error);
        // The cap keeps the message short whatever the damaged line holds.
        EXPECT_LT(error.size(), 200) << Show(error);
        EXPECT_EQ(profile, before) << Show(c.text);
        // Parsing must fail in the same way when no error text is requested.
        EXPECT_FALSE(ParseCsvProfile(c.text, profile)) << "without an error text: " << Show(c.text);
    }
    // A profile that is a link to some other file: the message must not show
    // what that file holds.
    for (const char *text : {"root:x:0:0:root:/root:/bin/bash\n", "secret=hunter2\n", "[secret\n",
                             "[file]\nhunter2\n"}) {
        TCsvProfile profile;
        QString error;
        EXPECT_FALSE(ParseCsvProfile(QString::fromUtf8(text), profile, &error)) << text;
        // The message may name the line, but must not repeat unknown text taken from it.
        EXPECT_FALSE(error.contains(QStringLiteral("root")) || error.contains(QStringLiteral("hunter2")) ||
                     error.contains(QStringLiteral("secret")))
            << Show(error);
    }
}

// Every profile the reader can give is written so that it reads back the same.
std::vector<TCsvProfile> RichProfiles()
{
    // The first profile sets every field, the next three each stress values that are hard to write
    // back, and the last keeps all defaults.
    std::vector<TCsvProfile> profiles(5);

    TCsvProfile &full = profiles[0];
    full.Separator = u';';
    full.Quote = u'"';
    full.Encoding = "windows-1250";
    full.SkipTop = 3;
    full.SkipBottom = 1;
    full.HeaderRow = 2;
    full.DateOrder = "m/d/y";
    full.DecimalMark = u',';
    full.Sign = TCsvSign::Inverted;
    // These titles start with # or spaces, or consist of a lone quote or hold = and ;. The writer
    // must protect them so they are not read back as positions, trimmed or split.
    full.Columns = {{TCsvRole::Date, Title("Buchungstag")},
                    {TCsvRole::Memo, Title("  Verwendungszweck ")},
                    {TCsvRole::Memo, At(5)},
                    {TCsvRole::Payee, Title("#2")},
                    {TCsvRole::Category, Title("# of \"kind\"")},
                    {TCsvRole::Amount, Title("\"")},
                    {TCsvRole::Reference, Title("a = b ; c")},
                    {TCsvRole::Ignore, At(100000)}};
    full.OnlyNamedColumns = true;
    // The outer spaces in the account id must survive a write and a read.
    full.AccountId = " DE12 3456 ";
    full.AccountType = "CREDITCARD";
    full.Currency = "EUR";
    // k==y has key k and value =y, and the section name contains a space.
    full.Unknown = {"file/Flavour=\"mild\"", "columns/fee=#9", "account/bank=", "Extra Things/x=1 ; 2",
                    "Extra Things/k==y"};

    // Unknown entries out of the order of the sections, and sections that reappear.
    TCsvProfile &scattered = profiles[1];
    scattered.Separator = u'\t';
    scattered.Quote = QChar();
    scattered.Columns = {{TCsvRole::Debit, At(1)}, {TCsvRole::Credit, Title("\"quoted\"")}};
    // With the split at the first /, a/b/c=d=e has section a, key b/c and value d=e, and x=y/k=v
    // has a section that contains =; all must survive the writer.
    scattered.Unknown = {"account/a=1", "file/b=2", "zeta/c=3", "file/d=\"", "Zeta/e=4", "columns/f=5",
                         "a/b/c=d=e", "x=y/k=v",
                         // Found by fuzzing: split at the first "/", the key became a
                         // section line or a comment.
                         "file]/[columns/k=v", "x/#y/k=v", "x/;y/k=v"};

    TCsvProfile &odd = profiles[2];
    // A quote is used as the separator alongside a different quote character, with a title of one
    // space and a title of a lone #.
    odd.Separator = u'"';
    odd.Quote = u'\'';
    odd.DecimalMark = u'.';
    odd.HeaderRow = 0;
    odd.Columns = {{TCsvRole::Indicator, Title(" ")}, {TCsvRole::Currency, Title("#")}};

    // A no-break space serves as the quote character, and the account type itself contains quotes
    // that the writer must keep.
    TCsvProfile &spaces = profiles[3];
    spaces.Separator = u' ';
    spaces.Quote = QChar(0x00A0);
    spaces.AccountType = "\"SAVINGS\"";

    // profiles[4] sets nothing.
    return profiles;
}

// Checks both directions: the written text parses to the same profile, and writing that profile
// again gives the identical text.
TEST(CsvProfileTest, TextReadsBackTheSameProfile)
{
    for (const TCsvProfile &profile : RichProfiles()) {
        const QString text = CsvProfileText(profile);
        // The text opens with a ; comment line, which the order test below skips.
        ASSERT_TRUE(text.startsWith(u';')) << Show(text);
        TCsvProfile read;
        QString error;
        ASSERT_TRUE(ParseCsvProfile(text, read, &error)) << Show(error) << "\n" << Show(text);
        EXPECT_EQ(read, profile) << Show(text);
        // The same text on a second write shows the output depends only on the profile's values.
        EXPECT_EQ(CsvProfileText(read), text);
    }
}

// Only fields that were set are written, with the known keys in a fixed order whatever order they
// were set in. Unknown keys follow within their own section, unknown sections come at the end, and
// Name is not written.
TEST(CsvProfileTest, TextWritesOnlyWhatIsSetInTheDocumentedOrder)
{
    TCsvProfile profile;
    profile.Name = "not written";
    profile.Sign = TCsvSign::Normal;
    profile.Separator = u'\t';
    profile.HeaderRow = 1;
    profile.Quote = QChar();
    // Columns keep the order given, not role order, and a title that looks like a position is
    // quoted, as memo = "#1" shows.
    profile.Columns = {
        {TCsvRole::Amount, Title("Betrag")}, {TCsvRole::Date, At(1)}, {TCsvRole::Memo, Title("#1")}};
    profile.Currency = "EUR";
    profile.Unknown = {"file/extra=1", "other/x=2"};
    const QString text = CsvProfileText(profile);
    // Everything after the first line is compared, so the heading comment is not pinned down.
    const QString body = text.sliced(text.indexOf(u'\n') + 1);
    EXPECT_EQ(body, "\n"
                    "[file]\n"
                    "separator = tab\n"
                    "quote = none\n"
                    "header_row = 1\n"
                    "sign = normal\n"
                    "extra = 1\n"
                    "\n"
                    "[columns]\n"
                    "amount = Betrag\n"
                    "date = #1\n"
                    "memo = \"#1\"\n"
                    "\n"
                    "[account]\n"
                    "currency = EUR\n"
                    "\n"
                    "[other]\n"
                    "x = 2\n")
        << Show(text);
}

// ProfileOfLayout keeps a column's title only when that title is present, unique and on one line.
// Other columns are named by position, Ignore columns are left out, and OnlyNamedColumns is set.
TEST(CsvProfileTest, ProfileOfLayout)
{
    TCsvLayout layout;
    layout.Separator = u';';
    layout.Quote = QChar();
    layout.SkipTop = 2;
    layout.SkipBottom = 1;
    layout.HeaderRecord = 2;
    layout.Headers = {"Datum", " Betrag ", "", "Text", "text ", "Kategorie", "Zeile\nzwei"};
    // Kategorie's column is Ignore and leaves no entry, while the eighth role has no header at
    // all.
    layout.Roles = {TCsvRole::Date, TCsvRole::Amount, TCsvRole::Payee,   TCsvRole::Memo,
                    TCsvRole::Memo, TCsvRole::Ignore, TCsvRole::Balance, TCsvRole::Currency};
    layout.DateOrder = "d/m/y";
    layout.DecimalMark = u',';
    layout.Sign = TCsvSign::Inverted;
    layout.AccountId = "DE99";
    layout.Currency = "EUR";

    TCsvProfile expected;
    expected.Separator = u';';
    expected.Quote = QChar();
    expected.SkipTop = 2;
    expected.SkipBottom = 1;
    // These numbers fit HeaderRow = HeaderRecord − SkipTop + 1: here 2 − 2 + 1 = 1, and below −1 −
    // 0 + 1 = 0.
    expected.HeaderRow = 1;
    expected.DateOrder = "d/m/y";
    expected.DecimalMark = u',';
    expected.Sign = TCsvSign::Inverted;
    // Empty, repeated ("Text" and "text ") and two-line titles, and columns
    // beyond the header, are named by position.
    expected.Columns = {{TCsvRole::Date, Title("Datum")}, {TCsvRole::Amount, Title("Betrag")},
                        {TCsvRole::Payee, At(3)},         {TCsvRole::Memo, At(4)},
                        {TCsvRole::Memo, At(5)},          {TCsvRole::Balance, At(7)},
                        {TCsvRole::Currency, At(8)}};
    expected.OnlyNamedColumns = true;
    expected.AccountId = "DE99";
    expected.Currency = "EUR";
    const TCsvProfile profile = ProfileOfLayout(layout);
    EXPECT_EQ(profile, expected) << Show(CsvProfileText(profile));

    // The built profile must also read back from its own text.
    TCsvProfile read;
    ASSERT_TRUE(ParseCsvProfile(CsvProfileText(profile), read));
    EXPECT_EQ(read, profile);

    // Without a header every column goes by position, and the date order stays
    // to be recognised.
    layout.HeaderRecord = -1;
    layout.SkipTop = 0;
    layout.DateOrder.clear();
    layout.Roles = {TCsvRole::Ignore, TCsvRole::Amount};
    const TCsvProfile plain = ProfileOfLayout(layout);
    EXPECT_EQ(plain.HeaderRow, 0);
    EXPECT_EQ(plain.SkipTop, 0);
    EXPECT_FALSE(plain.DateOrder.has_value());
    // Only amount remains: the Ignore column is dropped and the other column goes by position 2.
    EXPECT_EQ(plain.Columns, (decltype(plain.Columns){{TCsvRole::Amount, At(2)}}));
}

class CsvProfileFileTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    // "%1" in a path must not take the place of a message's own "%1".
    QString Folder;

    void SetUp() override
    {
        // The folder lies inside a QTemporaryDir, which removes it after each test.
        Folder = Dir.filePath("CSV %1 Mappings");
        ASSERT_TRUE(QDir().mkpath(Folder));
    }

    // A profile is the file <name>.csvmap placed directly in the folder.
    QString Path(const QString &name) const { return Folder + '/' + name + ".csvmap"; }

    // Writes raw bytes so that tests can place files the saver would never produce.
    void Write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
};

// Saves each rich profile under one name into a folder that does not exist yet, then loads it,
// expecting the profile back with its Name taken from the file name.
TEST_F(CsvProfileFileTest, SaveAndLoad)
{
    const QString folder = Dir.filePath("new/CSV Mappings");
    for (const TCsvProfile &profile : RichProfiles()) {
        QString error;
        // The folder is made at the first save; later saves replace the file.
        ASSERT_TRUE(SaveCsvProfile(folder, "Bank (Girokonto)", profile, &error)) << Show(error);
        TCsvProfile read;
        ASSERT_TRUE(LoadCsvProfile(folder, "Bank (Girokonto)", read, &error)) << Show(error);
        TCsvProfile expected = profile;
        expected.Name = "Bank (Girokonto)";
        EXPECT_EQ(read, expected);
    }
    // Only one file remains, so later saves replace it and leave nothing else behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Bank (Girokonto).csvmap"});
}

TEST_F(CsvProfileFileTest, LoadAcceptsUtf8WithOrWithoutMark)
{
    // The first file has a UTF-8 byte-order mark and CR LF, and the second has neither, nor a
    // final newline; both must give the same column.
    Write("marked", "\xEF\xBB\xBF[columns]\r\npayee = Empf\xC3\xA4nger\r\n");
    Write("plain", "[columns]\npayee = Empf\xC3\xA4nger");
    for (const char *name : {"marked", "plain"}) {
        TCsvProfile profile;
        QString error;
        ASSERT_TRUE(LoadCsvProfile(Folder, name, profile, &error)) << name << ": " << Show(error);
        // Name comes from the file name, not from the text.
        EXPECT_EQ(profile.Name, name);
        EXPECT_EQ(profile.Columns, (decltype(profile.Columns){{TCsvRole::Payee, Title("Empfänger")}}));
    }
}

TEST_F(CsvProfileFileTest, LoadFailsCleanly)
{
    // At the limit a file is read; one byte more is refused.
    QByteArray limit = "[file]\nsign = inverted\n";
    // The padding brings the file to exactly 256 * 1024 bytes, the largest accepted, and the ;
    // added for big makes it one byte over.
    limit += QByteArray(256 * 1024 - limit.size(), '\n');
    Write("limit", limit);
    Write("big", limit + ";");
    // A lone \xE4 byte is not valid UTF-8, so this file must be refused rather than read in some
    // other code.
    Write("cp1252", "[columns]\npayee = Empf\xE4nger\n");
    // The explicit length keeps the zero bytes, and UTF-16 is refused as not UTF-8 too.
    Write("utf16", QByteArray("\xFF\xFE[\0f\0i\0l\0e\0]\0", 14));
    Write("damaged", "[file]\nsign = inverted\nseparator = semicolons\n");
    // A folder named like a profile must be refused as not a file.
    ASSERT_TRUE(QDir(Folder).mkdir("folder.csvmap"));
    TCsvProfile profile;
    // The file at the limit loads, and its sign shows the padding did not disturb the parse.
    ASSERT_TRUE(LoadCsvProfile(Folder, "limit", profile));
    EXPECT_EQ(profile.Sign, TCsvSign::Inverted);

    struct Case
    {
        const char *name;
        const char *message;
    } cases[] = {
        {"big", "larger than 256 KiB"}, {"cp1252", "not UTF-8"},
        {"utf16", "not UTF-8"},         {"damaged", "damaged: line 3: \"separator\""},
        {"folder", "not a file"},       {"missing", "does not exist"},
    };
    for (const Case &c : cases) {
        // Each failure must leave the profile read from limit as it was.
        const TCsvProfile before = profile;
        QString error;
        EXPECT_FALSE(LoadCsvProfile(Folder, c.name, profile, &error)) << c.name;
        // The message names the full path in native separators.
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(Path(c.name)))) << Show(error);
        // A parse failure is reported after the word damaged, with the parser's own line message
        // following.
        EXPECT_TRUE(error.contains(QLatin1StringView(c.message))) << Show(error);
        EXPECT_EQ(profile, before) << c.name;
    }
}

#ifdef Q_OS_UNIX
TEST_F(CsvProfileFileTest, LoadDoesNotWaitForAFifo)
{
    // Opening a FIFO for reading blocks until a writer appears, so the loader must refuse it as
    // not a file, and within five seconds.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    TCsvProfile profile;
    QString error;
    EXPECT_FALSE(LoadCsvProfile(Folder, "pipe", profile, &error));
    EXPECT_TRUE(error.contains("not a file")) << Show(error);
    EXPECT_LT(timer.elapsed(), 5000);
}
#endif

// Empty names, hidden names, .., names containing a path separator or a colon, and names
// containing NUL are refused for both save and load.
TEST_F(CsvProfileFileTest, RefusedNames)
{
    TCsvProfile profile;
    profile.Separator = u';';
    const QString names[] = {"",      ".hidden", "..",  "a/b",
                             "../up", "a\\b",    "c:d", QString("a") + QChar(0) + "b"};
    for (const QString &name : names) {
        QString error;
        EXPECT_FALSE(SaveCsvProfile(Folder, name, profile, &error)) << Show(name);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(LoadCsvProfile(Folder, name, profile, &error)) << Show(name);
    }
    // Hidden entries are listed too, so a refused save may not leave even a dot file behind.
    EXPECT_TRUE(QDir(Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // A name with spaces, dots inside and letters of any script is fine.
    EXPECT_TRUE(SaveCsvProfile(Folder, "Sparkasse v2.1 Żabka", profile));
    EXPECT_TRUE(QFileInfo(Path("Sparkasse v2.1 Żabka")).isFile());
}

TEST_F(CsvProfileFileTest, SaveFailureKeepsTheOldFile)
{
    TCsvProfile profile;
    profile.Separator = u';';
    // The first save gives a file to compare against after the failed saves.
    ASSERT_TRUE(SaveCsvProfile(Folder, "bank", profile));
    const QByteArray before = [&] {
        QFile file(Path("bank"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());

    // A folder that cannot be made (a file is in its way).
    QString error;
    // The folder given is the existing file bank.csvmap, so the folder cannot be made, and the
    // error names the file that was to be saved.
    EXPECT_FALSE(SaveCsvProfile(Path("bank"), "other", profile, &error));
    EXPECT_TRUE(error.contains("other.csvmap")) << Show(error);

#ifdef Q_OS_UNIX
    // A folder that cannot be written: the file stays as it was.
    if (::geteuid() != 0) {
        // Removing write permission from the folder makes the next save fail.
        ASSERT_TRUE(QFile::setPermissions(Folder, QFile::ReadOwner | QFile::ExeOwner));
        profile.Separator = u'|';
        EXPECT_FALSE(SaveCsvProfile(Folder, "bank", profile, &error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(Path("bank")))) << Show(error);
        // Write permission is restored before reading back, so the check and the temporary
        // folder's removal can proceed.
        QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile file(Path("bank"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The old content must remain byte for byte.
        EXPECT_EQ(file.readAll(), before);
    }
#endif
}

} // namespace
