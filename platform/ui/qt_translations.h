// Qt's own texts (the standard buttons, the edit fields' context menus, the
// standard dialogs) from Qt's translations (Debian's qt6-translations-l10n):
// in the system's language, German when the system names none or Qt has
// no translation for it. The program's start-up and the test main load
// them, so what Qt writes matches the program's German texts.
#pragma once

#include <QLocale>
#include <QString>

// Loads Qt's translation "qtbase" of the folder Qt names for translations
// and installs it in the application (which must exist), in place of one
// this routine installed before. Answers the language loaded ("de_DE" ...),
// or an empty text when no translation was found (Qt then writes English).
QString installQtTranslations(const QLocale &system = QLocale::system());
