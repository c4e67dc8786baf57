/*
 * Loads Qt's Russian base translations from Qt's own translations folder and installs them on the
 * application.
 */
#include "core/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace quillon {

QString qtTranslationsDir() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installQtTranslations(QCoreApplication& app) {
    // Parented to the application, so an installed translator is deleted with it. After a failed
    // load it is deleted at once and nothing is installed.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"), qtTranslationsDir())) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace quillon
