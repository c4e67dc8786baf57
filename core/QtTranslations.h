#pragma once
// Qt's own texts in Russian: the buttons and labels of the standard dialogs
// ("Отмена", "Имя файла"), the texts of the print dialog, and Qt's error
// strings. The program is Russian whatever the system language, so the
// translations are loaded unconditionally.
//
// Call once on the GUI thread after the application object exists; the
// translator is owned by the application and lives as long as it.

class QCoreApplication;
class QString;

namespace quillon {

// Installs qtbase_ru from Qt's translations folder (QLibraryInfo). Returns
// false when it is not there (Debian: package qt6-translations-l10n); the
// program then runs with Qt's English texts.
bool installQtTranslations(QCoreApplication& app);

// The folder the translations are loaded from.
QString qtTranslationsDir();

}  // namespace quillon
