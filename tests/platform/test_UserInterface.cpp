/*
 * Tests the message, question and open calls, which go to an installed IUserInterface when there
 * is one and otherwise fall back to standard error. With no interface, messages are printed with
 * the program-name prefix and return a default button, questions answer no, and opening fails.
 * SetAppMessageCaption sets the title used when a call gives none. UserInterface::Reset, which
 * TearDown calls, restores the default caption.
 */
#include "platform/UserInterface.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Records each call as a pipe-separated string, so a test can compare the whole sequence of calls;
// answer and yes set what ShowMessage and AskYesNo return.
class RecordingUserInterface : public IUserInterface
{
public:
    int ShowMessage(const QString &text, const QString &title, int flags) override
    {
        calls << QStringLiteral("message|%1|%2|%3").arg(title, text).arg(flags);
        return answer;
    }
    bool AskYesNo(const QString &text, const QString &title) override
    {
        calls << QStringLiteral("ask|%1|%2").arg(title, text);
        return yes;
    }
    bool ShellOpen(const QString &target) override
    {
        calls << QStringLiteral("open|%1").arg(target);
        return true;
    }
    QStringList calls;
    int answer = AppMessage::IdOk;
    bool yes = true;
};

class UserInterfaceTest : public ::testing::Test
{
protected:
    void TearDown() override { UserInterface::Reset(); }
};

TEST_F(UserInterfaceTest, WithoutAWindowMessagesGoToStandardErrorAndQuestionsAnswerNo)
{
    struct Case
    {
        int flags;
        int result;
    };
    // OK alone answers IdOk, OK with Cancel answers IdCancel, and any set with Yes and No answers
    // IdNo; the icon flags do not change the answer.
    const Case cases[] = {
        {AppMessage::Ok | AppMessage::IconError, AppMessage::IdOk},
        {AppMessage::OkCancel, AppMessage::IdCancel},
        {AppMessage::YesNo | AppMessage::IconQuestion, AppMessage::IdNo},
        {AppMessage::YesNoCancel, AppMessage::IdNo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        testing::internal::CaptureStderr();
        EXPECT_EQ(AppMessageBox(QString::fromUtf8("Cannot save to this file ✗"), c.flags), c.result);
        // The text is printed after the prefix with one newline, and the non-ASCII mark is kept as
        // written.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vantorel: Cannot save to this file ✗\n");
    }

    testing::internal::CaptureStderr();
    EXPECT_FALSE(AskYesNo("Overwrite?"));
    // Opening fails and prints nothing; the captured output holds only the question.
    EXPECT_FALSE(ShellOpen("https://example.com/"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vantorel: Overwrite?\n");
}

TEST_F(UserInterfaceTest, InstalledInterfaceReceivesEverythingWithTheCaption)
{
    RecordingUserInterface ui;
    UserInterface::Install(&ui);
    SetAppMessageCaption("Vantorel (3.0.9.0)");
    ui.answer = AppMessage::IdYes;
    // The recorder writes the flags as a number, 4 for YesNo, and the title falls back to the
    // caption set above.
    EXPECT_EQ(AppMessageBox("Saved", AppMessage::YesNo), AppMessage::IdYes);
    // The installed interface's answer is passed through unchanged, so IdYes comes back even for
    // an OK-only message.
    EXPECT_EQ(AppMessageBox("Saved", AppMessage::Ok, "Own title"), AppMessage::IdYes);
    EXPECT_TRUE(AskYesNo("Continue?"));
    ui.yes = false;
    EXPECT_FALSE(AskYesNo("Again?"));
    EXPECT_TRUE(ShellOpen("statement.ofx"));
    EXPECT_EQ(ui.calls, QStringList({"message|Vantorel (3.0.9.0)|Saved|4", "message|Own title|Saved|0",
                                     "ask|Vantorel (3.0.9.0)|Continue?", "ask|Vantorel (3.0.9.0)|Again?",
                                     "open|statement.ofx"}));

    // Installing nullptr brings back the no-window behaviour: ShellOpen fails, and the recorder
    // gets no sixth call.
    UserInterface::Install(nullptr);
    EXPECT_FALSE(ShellOpen("statement.ofx"));
    EXPECT_EQ(ui.calls.size(), 5);

    UserInterface::Reset();
    EXPECT_EQ(UserInterface::MessageCaption(), "Vantorel");
}

} // namespace
