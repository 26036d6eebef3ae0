/*
 * Installs Qt's own translations for a language, removing the ones installed before first; returns
 * whether a translator is now in force.
 */
#include "app/gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

bool UseQtTranslations(const QString &language)
{
    // Outlives each call, so the next call can remove it.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // The program's codes are "de", "en-ca", "pt"; Qt ships Portugal's
    // Portuguese only as Brazil's.
    QString code = language.section(u'-', 0, 0).toLower();
    // With English or an empty code, Qt's built-in texts stay and no translator is left installed.
    if (code.isEmpty() || code == u"en")
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    // For example, "de-at" gives code "de" and loads qtbase_de from Qt's translations folder.
    bool loaded = translator->load(QStringLiteral("qtbase_") + code, folder);
    if (!loaded && code == u"pt")
        loaded = translator->load(QStringLiteral("qtbase_pt_BR"), folder);
    if (!loaded)
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}
