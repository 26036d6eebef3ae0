#pragma once

#include "app/main_window.h"

#include <QString>
#include <QStringList>

#include <functional>

// The program's arguments: options first taken out, the rest is the grammar of
// the window's start-up ("setup" DESTINATION, or [PROFILE] INPUT... [OUTPUT.ofx]).
struct TCommandLineOptions
{
    bool Help = false;
    bool Version = false;
    // Set when the arguments cannot be used; the text says why.
    QString Error;
    TCommandLine CommandLine;
};

TCommandLineOptions ParseCommandLineOptions(const QStringList &arguments);

// The usage text of --help.
QString CommandLineUsage();

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // nothing written: no input read, or the output not writable
inline constexpr int kExitUsage = 2;  // unusable arguments, or nothing this build can do with them

// The start with a window: runs it until it closes and returns the exit code.
using TWindowStart = std::function<int(int &argc, char **argv)>;

// The whole program after the runtime is up: the self-update step, the quiet
// conversion or listing, or the start with a window (window; without one, or on a
// machine without a display, the user is told how to convert without it).
// arguments exclude the program's own name; argc and argv are handed to the
// application object.
int RunVantorel(int &argc, char **argv, const QStringList &arguments, const TWindowStart &window = {});

// Whether a window can be shown: a display is named, or a Qt platform is chosen.
bool DisplayAvailable();
