// Language files are written by users: a value that holds markup is shown as the
// characters it holds, in every window, never rendered (an "<img src=file:///...>"
// would load a local file, a "<table>" would draw over the window).

#include "app/WorkbenchFixture.h"
#include "app/gui/FirstNotice.h"
#include "app/gui/MainWindow.h"
#include "app/gui/WindowTexts.h"
#include "gui/OffscreenApp.h"
#include "i18n/Translator.h"
#include "i18n/gui/SelfTranslate.h"
#include "services/gui/AboutBox.h"
#include "services/gui/SelfUpdate.h"

#include <QEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QSet>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

const char *const kImage = "<img src=\"file:///etc/hostname\">";
const char *const kTable = "<table border=1><tr><td>cell</td></tr></table>";

// The labels that show a language file's value as it is, with their keys.
struct LabelCase
{
    const char *label;
    int key;
    const char *value;
};
const LabelCase kLabels[] = {
    {"laYear", WindowText::SetYear, "<b>Set year</b>"},
    {"laBalance", WindowText::EndBalance, kImage},
    {"laOFXDefaultCurrency", WindowText::Currency, "<i>Currency:</i>"},
    {"laPayeeMappingNote", WindowText::SupportedForms, kTable},
    // A check box's caption is a label of its own beside the box.
    {"ckPayeeMemoDuplicateCaption", WindowText::PayeeMemoDuplicate, "<u>Duplicate</u> &amp; more"},
    // The help pane shows the hint of the control under the mouse (key 10441).
    {"laHelpHint", 10441, "<a href=\"file:///etc\">Account</a><hr>"},
};

// Every label under root shows plain text, but for those that show rich text the
// program builds itself (with the translated parts escaped).
void ExpectEveryLabelPlain(const QWidget &root, const QSet<QString> &builtRichText = {})
{
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (builtRichText.contains(label->objectName()))
            continue;
        EXPECT_EQ(label->textFormat(), Qt::PlainText)
            << root.objectName().toStdString() << ": " << label->objectName().toStdString() << " \""
            << label->text().toStdString() << '"';
    }
}

class TranslatedMarkupTest : public WorkbenchTest
{
protected:
    static void SetUpTestSuite() { OffscreenApp(); }

    void TearDown() override
    {
        FWindow.reset();
        WorkbenchTest::TearDown();
    }

    TMainWindow &Window()
    {
        TfmMain::SetCommandLine(TCommandLine());
        FWindow = std::make_unique<TMainWindow>();
        FWindow->MessageShown = [](const QString &) {};
        FWindow->Start();
        return *FWindow;
    }

    // A French language file of the user's with these sections' texts, in force.
    void UseLanguageFile(const QByteArray &text)
    {
        QFile file(FWindow->Form().LanguageFolder + QStringLiteral("fr.lng"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        GetTranslator().SetLanguage(QStringLiteral("fr"));
    }

    std::unique_ptr<TMainWindow> FWindow;
};

TEST_F(TranslatedMarkupTest, TheMainWindowShowsMarkupAsWritten)
{
    TMainWindow &w = Window();
    QByteArray file = "[TfmMain]\n";
    for (const LabelCase &c : kLabels)
        file += QByteArray::number(c.key) + '=' + c.value + '\n';
    UseLanguageFile(file);

    // The hint pane shows a hint when the mouse rests on its control.
    auto *account = w.findChild<QWidget *>(QStringLiteral("edOFXAccountNumber"));
    ASSERT_NE(account, nullptr);
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), account->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(account, &event);

    for (const LabelCase &c : kLabels) {
        SCOPED_TRACE(c.label);
        auto *label = w.findChild<QLabel *>(QLatin1String(c.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // A label's caption may get its colon.
        EXPECT_TRUE(label->text().startsWith(QString::fromUtf8(c.value))) << label->text().toStdString();
    }
    ExpectEveryLabelPlain(w);
}

TEST_F(TranslatedMarkupTest, TheFirstNoticeEscapesAllButItsLineBreaks)
{
    struct Case
    {
        const char *line;
        const char *html;
    };
    const Case cases[] = {
        {"IMPORTANT! Please read below.", "IMPORTANT! Please read below."},
        // The two tags the notice's own texts carry.
        {"<br>Before converting:", "<br>Before converting:"},
        {"<BR />Before converting:", "<br>Before converting:"},
        {"- Bank ID - Leave empty</li>", "- Bank ID - Leave empty"},
        {"a & b < c", "a &amp; b &lt; c"},
        {kImage, "&lt;img src=&quot;file:///etc/hostname&quot;&gt;"},
        {"<a href=\"https://example.org\">guide</a>",
         "&lt;a href=&quot;https://example.org&quot;&gt;guide&lt;/a&gt;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TConverterFirstNotice::NoticeLine(QString::fromUtf8(c.line)), QString::fromUtf8(c.html))
            << c.line;

    // Rendered, a file's markup is the characters the user reads.
    TWindowTexts texts;
    texts.Set(WindowText::NoticeLine1, QString::fromUtf8(kImage));
    texts.Set(WindowText::NoticeLine1 + 2, QString::fromUtf8(kTable));
    TConverterFirstNotice notice(nullptr, QStringLiteral("Vantorel"), QString(), texts);
    auto *label = notice.findChild<QLabel *>(QStringLiteral("laNotice"));
    ASSERT_NE(label, nullptr);
    QTextDocument shown;
    shown.setHtml(label->text());
    EXPECT_TRUE(shown.toPlainText().startsWith(QString::fromUtf8(kImage)));
    EXPECT_TRUE(shown.toPlainText().contains(QString::fromUtf8(kTable)));
    EXPECT_TRUE(shown.toPlainText().contains(QStringLiteral("Before converting")));
    ExpectEveryLabelPlain(notice, {QStringLiteral("laNotice")});
}

TEST_F(TranslatedMarkupTest, TheServiceWindowsAndTheEditorShowMarkupAsWritten)
{
    Window();
    UseLanguageFile(QByteArray("[TfmSelfUpdate]\n31002=<h1>New %s</h1>\n31003=") + kImage +
                    "\n[TfmSelfTranslate]\n32005=" + kTable + "\n32020=<b>Based on</b>\n");

    TfmSelfUpdate update(nullptr);
    update.Prepare(QStringLiteral("<b>9.9</b>"), QString(), {}, QStringLiteral("<i>site</i>"), QString());
    struct Case
    {
        const QWidget *window;
        const char *label;
        const char *text;
    };
    TfmSelfTranslate editor(nullptr);
    GetTranslator().Translate(&editor);
    const Case cases[] = {
        {&update, "laVersion", "<h1>New <b>9.9</b></h1>"},
        {&update, "laDescription", kImage},
        {&update, "www", "<i>site</i>"},
        {&editor, "laStep3", kTable},
        {&editor, "laBasedOn", "<b>Based on</b>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto *label = c.window->findChild<QLabel *>(QLatin1String(c.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    ExpectEveryLabelPlain(update);
    ExpectEveryLabelPlain(editor);

    // The About box's links are built by the program, their address escaped.
    TfmAbout about(nullptr, QStringLiteral("<b>Vantorel</b>"), QStringLiteral("3.0.9.0-<i>tag</i>"),
                   QStringLiteral("https://example.org/a?b=<c>"), 2010);
    // Its image is a picture, no text.
    ExpectEveryLabelPlain(about,
                          {QStringLiteral("www"), QStringLiteral("laMakerSite"), QStringLiteral("Image1")});
    auto *link = about.findChild<QLabel *>(QStringLiteral("www"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().contains(QStringLiteral("a?b=&lt;c&gt;"))) << link->text().toStdString();
}

} // namespace
