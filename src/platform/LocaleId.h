#pragma once

#include <QLocale>

#include <optional>

// Windows locale identifiers (LCIDs, e.g. 1031 for German in Germany), as the
// installer records the language it was run in. Nothing when the number names
// no language: 0, the "user default" and "system default" pseudo-locales (1024,
// 2048) and unassigned numbers.
std::optional<QLocale> LocaleFromWindowsId(quint32 lcid);
