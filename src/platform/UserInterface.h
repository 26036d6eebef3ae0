#pragma once

#include <QString>

// Message boxes, Yes/No questions and opening documents go through one interface.
// The window implements it and installs itself; without a window (the quiet
// command line, tests) messages go to standard error, questions are answered No
// and nothing is opened.

// Flags and results of AppMessageBox, with the values of the Windows message-box
// constants so that stored or translated flag values keep their meaning.
namespace AppMessage {
inline constexpr int Ok = 0x0;
inline constexpr int OkCancel = 0x1;
inline constexpr int YesNoCancel = 0x3;
inline constexpr int YesNo = 0x4;
inline constexpr int ButtonsMask = 0xF;
inline constexpr int IconError = 0x10;
inline constexpr int IconQuestion = 0x20;
inline constexpr int IconWarning = 0x30;
inline constexpr int IconInformation = 0x40;
inline constexpr int IconMask = 0xF0;

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
} // namespace AppMessage

class IUserInterface
{
public:
    virtual ~IUserInterface() = default;
    // Shows text with the buttons and icon of flags; returns the button pressed
    // (AppMessage::Id...).
    virtual int ShowMessage(const QString &text, const QString &title, int flags) = 0;
    // A Yes/No question with the question icon; true for Yes.
    virtual bool AskYesNo(const QString &text, const QString &title) = 0;
    // Opens a URL, document or program as the desktop's "open" does; true when
    // it was handed to the system.
    virtual bool ShellOpen(const QString &target) = 0;
};

class UserInterface
{
public:
    // Installs the interface everything below goes through; it is not owned and
    // must stay alive until replaced. nullptr returns to the window-less one.
    static void Install(IUserInterface *ui);
    static IUserInterface &Current();

    // The default title of message boxes; the program's name until set.
    static void SetMessageCaption(const QString &caption);
    static QString MessageCaption();

    // Back to the window-less interface and the default caption (tests).
    static void Reset();
};

// A message box titled with the caption unless a title is given.
int AppMessageBox(const QString &text, int flags = AppMessage::Ok, const QString &title = QString());
bool AskYesNo(const QString &text);
bool ShellOpen(const QString &target);
void SetAppMessageCaption(const QString &caption);
