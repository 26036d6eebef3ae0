#pragma once

#include <QString>

// Qt's own texts (the Yes, No and Cancel of message boxes, the file dialogs'
// buttons) in the program's language, from the translations Qt installs. A
// language Qt has no translation for leaves them English.
// True when a translation for language was loaded.
bool UseQtTranslations(const QString &language);
