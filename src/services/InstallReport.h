#pragma once

#include <QString>

// Long enough for a server that answers, short enough not to delay the window.
inline constexpr int kInstallReportTimeoutMs = 3000;

// The installation report of the very first start: a form POST of "app",
// "version", "installed" = "1" and "os" (the system's name) to the report
// address. It waits at most timeoutMs, so the window is never held up for long,
// and every failure is ignored: true only tells the tests that the server
// answered with success.
bool SendInstallationReport(const QString &appName, const QString &version,
                            int timeoutMs = kInstallReportTimeoutMs);

// The settings key "ReportURL" of the program store, else the build's address;
// empty when there is none, and then nothing is sent.
QString InstallationReportURL();
