/*
 * Checks that FillText fills every placeholder in one left-to-right pass, so text an argument
 * brings in is never scanned again, and that any filled result is cut at kMaxFilledTextLength. The
 * first test runs a table of formats through the one- and two-argument QStringView forms, then the
 * variadic form and FillPlaceholder with a named "%s". The second test builds worst-case inputs
 * from kMaxLanguageValueLength and checks each result's length against the bound. It also checks
 * that no result ends in half of a surrogate pair.
 */
#include "i18n/LanguageFile.h"
#include "i18n/TextFill.h"

#include <gtest/gtest.h>

#include <ostream>

// gtest prints QString values through this overload. Cutting at 200 units, with "..." appended,
// keeps a failing case on a text of kMaxFilledTextLength units from flooding the log.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.left(200).toStdString() << (s.size() > 200 ? "...\"" : "\"");
}

namespace {

TEST(TextFill, PlaceholdersAreFilledInOnePass)
{
    struct Case
    {
        const char16_t *format;
        const char16_t *first;
        const char16_t *second; // nullptr: one argument
        const char16_t *filled;
    };
    // In "%%1" the first "%" names no argument and stays, and "%1" then takes "x", giving "%x".
    // "%3", "%0", "%a" and the Arabic-Indic digit after "%" name none of the arguments given, so
    // they are kept as written.
    const Case cases[] = {
        {u"Written: %1", u"a.ofx", nullptr, u"Written: a.ofx"},
        {u"%1: %2 transactions", u"Reading", u"12", u"Reading: 12 transactions"},
        // A translation may put the arguments in another order.
        {u"%2 Buchungen: %1", u"Lesen", u"12", u"12 Buchungen: Lesen"},
        {u"%1 and %1", u"x", nullptr, u"x and x"},
        // An argument's own "%2" is no placeholder (chained QString::arg took it for one).
        {u"%1 (first on line %2)", u"100%2.csv", u"7", u"100%2.csv (first on line 7)"},
        // Whatever names no argument stays as written.
        {u"%3 %0 %a % %", u"x", u"y", u"%3 %0 %a % %"},
        {u"%%1", u"x", nullptr, u"%x"},
        {u"100%", u"x", nullptr, u"100%"},
        {u"%\u0661", u"x", nullptr, u"%\u0661"},
        {u"", u"x", nullptr, u""},
    };
    for (const Case &c : cases) {
        // A null second member selects the one-argument call, so in those rows any "%2" has no
        // argument to take.
        const QString filled =
            c.second ? FillText(QStringView(c.format), {QStringView(c.first), QStringView(c.second)})
                     : FillText(QStringView(c.format), {QStringView(c.first)});
        // The format is streamed on failure because the expected and actual texts alone may not
        // show which row failed.
        EXPECT_EQ(filled, QStringView(c.filled).toString()) << QStringView(c.format).toString().toStdString();
    }

    // The variadic form turns an int, a qint64 and a QString into text before filling, so 3, 5 and
    // "a" land in %1, %2 and %3.
    EXPECT_EQ(FillText(u"%1 of %2 from %3", 3, qint64(5), QStringLiteral("a")),
              QStringLiteral("3 of 5 from a"));
    // FillPlaceholder replaces every occurrence of the named token, here both "%s", and leaves
    // "%1" untouched because only "%s" was named.
    EXPECT_EQ(FillPlaceholder(u"New version %s is available! (%s, %1)", u"%s", u"3.1"),
              QStringLiteral("New version 3.1 is available! (3.1, %1)"));
}

TEST(TextFill, AFilledTextStaysWithinItsBound)
{
    const QString longest(kMaxLanguageValueLength, u'n');
    // Each "%1" takes two units, so kMaxLanguageValueLength / 2 copies are as many placeholders as
    // one language-file value can hold.
    const QString manyPlaceholders = QStringLiteral("%1").repeated(kMaxLanguageValueLength / 2);
    const QString manyNamed = QStringLiteral("%s").repeated(kMaxLanguageValueLength / 2);
    // Just short of the bound, then a character of two units that would cross it.
    const QString straddling =
        QString(kMaxFilledTextLength - 1, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case
    {
        const char *what;
        QString filled;
        qsizetype length;
    };
    // The first five cases would exceed the bound and end at exactly kMaxFilledTextLength. In the
    // straddling case the emoji's two units would start at kMaxFilledTextLength - 1 and end past
    // the bound, so the whole pair is dropped and the length is kMaxFilledTextLength - 1. "<%1>"
    // around the longest value gives kMaxLanguageValueLength + 2, which is expected whole and so
    // lies under the bound.
    const Case cases[] = {
        {"the most placeholders a language file holds, a long argument", FillText(manyPlaceholders, longest),
         kMaxFilledTextLength},
        {"the same with two arguments", FillText(QStringLiteral("%2") + manyPlaceholders, longest, longest),
         kMaxFilledTextLength},
        {"a format from elsewhere with 524,000 placeholders",
         FillText(QStringLiteral("%1").repeated(524000), QStringLiteral("x")), kMaxFilledTextLength},
        {"a long format without placeholders", FillText(QString(3 * kMaxFilledTextLength, u'f'), longest),
         kMaxFilledTextLength},
        {"named placeholders", FillPlaceholder(manyNamed, u"%s", longest), kMaxFilledTextLength},
        {"a surrogate pair is not cut in two", FillText(u"%1", straddling), kMaxFilledTextLength - 1},
        {"a text under the bound is whole", FillText(u"<%1>", longest), kMaxLanguageValueLength + 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.filled.size(), c.length);
        // A high surrogate as the last unit is how a pair cut in two would show.
        EXPECT_FALSE(c.filled.back().isHighSurrogate());
    }
    // Two whole copies of the argument at the start show that the cut falls at the end of the
    // output, not that placeholders were skipped early.
    EXPECT_TRUE(cases[0].filled.startsWith(longest + longest));
}

} // namespace
