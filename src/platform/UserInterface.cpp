/*
 * Sends message boxes, Yes/No questions and shell opens to the installed IUserInterface, or to a
 * console one that prints to standard error when none is installed. The installed pointer and the
 * caption are function-local statics. Reset clears both. The free functions at the end pass the
 * stored caption as the title.
 */
#include "platform/UserInterface.h"

#include "platform/AppIdentity.h"

#include <cstdio>
#include <optional>

namespace {

// Without a window there is nobody to ask: messages are logged, and every
// question gets the answer that changes nothing.
class ConsoleUserInterface : public IUserInterface
{
public:
    int ShowMessage(const QString &text, const QString &title, int flags) override
    {
        Print(title, text);
        // Only the button bits choose the answer: flags 0x34 (YesNo with IconWarning) mask to 0x4
        // and give IdNo.
        switch (flags & AppMessage::ButtonsMask) {
        case AppMessage::YesNo:
        case AppMessage::YesNoCancel:
            return AppMessage::IdNo;
        case AppMessage::OkCancel:
            return AppMessage::IdCancel;
        default:
            return AppMessage::IdOk;
        }
    }

    bool AskYesNo(const QString &text, const QString &title) override
    {
        Print(title, text);
        return false;
    }

    bool ShellOpen(const QString &) override { return false; }

private:
    static void Print(const QString &title, const QString &text)
    {
        // An empty title prints the text alone; otherwise the line reads "title: text", written as
        // UTF-8.
        const QByteArray line =
            (title.isEmpty() ? text : title + QStringLiteral(": ") + text).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
    }
};

ConsoleUserInterface &Console()
{
    // A function-local static is built on first call, so it does not depend on the order in which
    // other statics are initialised.
    static ConsoleUserInterface console;
    return console;
}

IUserInterface *&Installed()
{
    static IUserInterface *installed = nullptr;
    return installed;
}

std::optional<QString> &Caption()
{
    static std::optional<QString> caption;
    return caption;
}

} // namespace

void UserInterface::Install(IUserInterface *ui)
{
    Installed() = ui;
}

IUserInterface &UserInterface::Current()
{
    IUserInterface *ui = Installed();
    return ui ? *ui : Console();
}

void UserInterface::SetMessageCaption(const QString &caption)
{
    Caption() = caption;
}

QString UserInterface::MessageCaption()
{
    // value_or keeps a caption set to an empty string empty; only a caption never set, or cleared
    // by Reset, falls back to the program's name.
    return Caption().value_or(AppIdentity::InternalName());
}

void UserInterface::Reset()
{
    Installed() = nullptr;
    Caption().reset();
}

int AppMessageBox(const QString &text, int flags, const QString &title)
{
    return UserInterface::Current().ShowMessage(
        text, title.isEmpty() ? UserInterface::MessageCaption() : title, flags);
}

bool AskYesNo(const QString &text)
{
    return UserInterface::Current().AskYesNo(text, UserInterface::MessageCaption());
}

bool ShellOpen(const QString &target)
{
    return UserInterface::Current().ShellOpen(target);
}

void SetAppMessageCaption(const QString &caption)
{
    UserInterface::SetMessageCaption(caption);
}
