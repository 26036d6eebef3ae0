// Counted texts choose the form their number takes in the language.

#include "i18n/Plural.h"

#include <gtest/gtest.h>

namespace {

TEST(PluralTest, EachLanguageTakesTheFormOfItsCategory)
{
    const QString files = QStringLiteral("%1 {1:file|files}");
    const QString polish = QStringLiteral("{1:plik|pliki|plików|pliku}");
    const QString russian = QStringLiteral("{1:файл|файла|файлов|файла}");
    const struct
    {
        const char *language;
        QString text;
        double number;
        const char *expected;
    } cases[] = {
        {"en", files, 1, "%1 file"},
        {"en", files, 0, "%1 files"},
        {"en", files, 2, "%1 files"},
        {"en-ca", files, 1, "%1 file"},
        {"de", files, 21, "%1 files"},
        // French counts 0 as one; Portugal's Portuguese does not.
        {"fr", QStringLiteral("{1:opération lue|opérations lues}"), 0, "opération lue"},
        {"fr", QStringLiteral("{1:opération lue|opérations lues}"), 2, "opérations lues"},
        {"pt", QStringLiteral("{1:transação|transações}"), 0, "transações"},
        {"pt", QStringLiteral("{1:transação|transações}"), 1, "transação"},
        {"pl", polish, 1, "plik"},
        {"pl", polish, 3, "pliki"},
        {"pl", polish, 5, "plików"},
        {"pl", polish, 22, "pliki"},
        {"pl", polish, 1.5, "pliku"},
        {"ru", russian, 21, "файл"},
        {"ru", russian, 23, "файла"},
        {"ru", russian, 11, "файлов"},
        {"uk", QStringLiteral("{1:файл|файли|файлів|файлу}"), 14, "файлів"},
        // Fewer forms than categories: the last stands for the rest.
        {"ru", QStringLiteral("{1:файл|файлы}"), 5, "файлы"},
        // A language the rules do not know counts as English.
        {"xx", files, 1, "%1 file"},
        {"xx", files, 7, "%1 files"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.number));
        EXPECT_EQ(ChoosePlurals(c.text, QString::fromUtf8(c.language), {c.number}), QString::fromUtf8(c.expected));
    }
}

TEST(PluralTest, EveryBlockFollowsItsOwnNumberAndOtherBracesStay)
{
    const QString text = QStringLiteral("%1 {1:transaction|transactions} from %2 {2:file|files}; %3 {3:thing|things}");
    EXPECT_EQ(ChoosePlurals(text, QStringLiteral("en"), {1, 4, 1}),
              QStringLiteral("%1 transaction from %2 files; %3 thing"));
    // A block whose number was not given, braces of another kind, a block that
    // never closes: left as they are.
    EXPECT_EQ(ChoosePlurals(QStringLiteral("{2:a|b} {x} {1:c|d}"), QStringLiteral("en"), {2}),
              QStringLiteral("{2:a|b} {x} d"));
    EXPECT_EQ(ChoosePlurals(QStringLiteral("{1:a|b"), QStringLiteral("en"), {1}), QStringLiteral("{1:a|b"));
    EXPECT_EQ(ChoosePlurals(QStringLiteral("no block"), QStringLiteral("de"), {1}), QStringLiteral("no block"));
}

} // namespace
