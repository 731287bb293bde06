#pragma once
// The program's texts in the user's language: its own translation and Qt's, chosen by the
// desktop's locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), English when there is none. Called
// once, on the main thread, right after the application object is made.
//
// A new text is marked where it is written (tr(), QT_TRANSLATE_NOOP, or the message table),
// "cmake --build build --target update_translations" takes it into translations/*.ts, and
// the translation is written there; a test fails while a text has none.

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace vt::core {

// Installs the translators that fit uiLanguages (QLocale's list, best first); returns the
// languages whose translation of the program was found ("de"), empty for English.
QStringList InstallTranslations(QCoreApplication& application, const QString& programFolder);

}  // namespace vt::core
