// The ten language files the program carries, against the texts the windows
// really have: a key a window does not know, a key missing from a file, a lost
// placeholder or a value that became a section header would show up as an
// English text, a stray text or a broken message in that language.

#include "app/HintHelper.h"
#include "app/QuietMainWindowUI.h"
#include "app/gui/WindowTexts.h"
#include "app/main_window.h"
#include "app/view/ParsedTransactionView.h"
#include "i18n/LanguageFile.h"
#include "i18n/Translator.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const char *const kCodes[] = {"de", "en", "en-ca", "es", "fr", "it", "pl", "pt", "ru", "uk"};

using TTexts = std::map<int, QString>;

// Every text of the main window's section with its English text, as the
// window and the workbench hold them before any language file is applied.
TTexts MainWindowTexts()
{
    TTexts texts;
    for (const TWindowTexts::TEntry &e : TWindowTexts::BuiltIn())
        texts[e.Key] = QString::fromUtf8(e.Text);
    TQuietMainWindowUI ui(stderr, false);
    TfmMain fm(ui);
    for (const TfmMain::TTextKey &k : TfmMain::LogicTextKeys())
        texts[k.Key] = fm.*k.Text;
    texts[10043] = fm.OpenDialogTitle;
    texts[10044] = fm.SaveDialogTitle;
    texts[10063] = fm.CannotSaveText;
    texts[10066] = fm.AllFilesText;
    texts[10630] = fm.AllSupportedText;
    texts[10211] = fm.PlaceholderText;
    texts[10421] = fm.AutoProfileText;
    for (const TParsedTransactionView::TTitleKey &t : TParsedTransactionView::TitleKeys())
        texts.emplace(t.Key, t.Title);
    for (int key = THintHelper::FirstHintKey; key <= THintHelper::LastHintKey; ++key) {
        const QString hint = THintHelper::BuiltInHintText(key);
        if (!hint.isEmpty())
            texts[key] = hint;
    }
    return texts;
}

TLanguageFileContent Load(const QString &code)
{
    const auto lines = ReadLanguageFile(GetTranslator().GetResourcePath(code));
    return lines ? ParseLanguageFile(*lines) : TLanguageFileContent();
}

TTexts Section(const TLanguageFileContent &content, const char *name)
{
    TTexts texts;
    if (const TLanguageSection *s = FindLanguageSection(content, QString::fromLatin1(name))) {
        for (const QString &line : s->Lines) {
            const TLanguageEntry e = ParseLanguageEntry(line);
            texts[e.Key] = e.Value;
        }
    }
    return texts;
}

std::multiset<QString> Placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("%[1-9sd]"));
    std::multiset<QString> found;
    for (const QRegularExpressionMatch &m : re.globalMatch(text))
        found.insert(m.captured());
    return found;
}

// What each section must hold: the main window's texts, and for the update
// offer and the translation editor the English file's keys.
std::map<std::string, TTexts> Expected()
{
    const TLanguageFileContent english = Load(QStringLiteral("en"));
    return {{"TfmMain", MainWindowTexts()},
            {"TfmSelfUpdate", Section(english, "TfmSelfUpdate")},
            {"TfmSelfTranslate", Section(english, "TfmSelfTranslate")}};
}

TEST(LanguageFiles, EveryFileHasEveryTextOfEveryWindowAndNoOther)
{
    const auto expected = Expected();
    ASSERT_EQ(expected.at("TfmSelfUpdate").size(), 8u);
    ASSERT_GE(expected.at("TfmSelfTranslate").size(), 12u);
    for (const char *code : kCodes) {
        SCOPED_TRACE(code);
        const TLanguageFileContent content = Load(QLatin1String(code));
        ASSERT_FALSE(content.empty()) << "not built in";
        // A value holding "[" would have made a section of its own.
        std::set<QString> sections;
        for (const TLanguageSection &s : content)
            sections.insert(s.Name.toLower());
        EXPECT_EQ(sections, (std::set<QString>{QStringLiteral("credits"), QStringLiteral("tfmmain"),
                                               QStringLiteral("tfmselfupdate"), QStringLiteral("tfmselftranslate")}));
        for (const auto &[section, english] : expected) {
            const TTexts file = Section(content, section.c_str());
            for (const auto &[key, text] : file) {
                EXPECT_TRUE(english.count(key)) << section << ": key " << key << " is no text of the window";
                EXPECT_FALSE(text.trimmed().isEmpty()) << section << ": key " << key << " is empty";
            }
            for (const auto &[key, text] : english) {
                const auto it = file.find(key);
                if (it == file.end()) {
                    ADD_FAILURE() << section << ": key " << key << " is missing";
                    continue;
                }
                EXPECT_EQ(Placeholders(it->second), Placeholders(text))
                    << section << ": key " << key << ": " << it->second.toStdString();
            }
        }
    }
}

TEST(LanguageFiles, TheEnglishFileHoldsTheBuiltInTexts)
{
    const TTexts english = Section(Load(QStringLiteral("en")), "TfmMain");
    for (const auto &[key, text] : MainWindowTexts())
        EXPECT_EQ(english.count(key) ? english.at(key) : QString(), text) << key;
}

TEST(LanguageFiles, TheAcceleratorOfSelectAllStaysSingle)
{
    for (const char *code : kCodes) {
        const QString text = Section(Load(QLatin1String(code)), "TfmMain")[WindowText::SelectAll];
        EXPECT_EQ(text.count(u'&'), 1) << code << ": " << text.toStdString();
    }
}

} // namespace
