#include "core/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vt::core {
namespace {

constexpr const char* kBuiltInFolder = ":/i18n";

// The language of the translation installed, empty when none was found. Owned by the
// application, which removes it when it goes.
QString Install(QCoreApplication& application, const QLocale& locale, const QString& name, const QStringList& folders) {
  for (const QString& folder : folders) {
    auto* translator = new QTranslator(&application);
    if (translator->load(locale, name, QStringLiteral("_"), folder) && QCoreApplication::installTranslator(translator))
      return translator->language();
    delete translator;
  }
  return {};
}

// The folder the installed translations lie in, beside the program's share folder; the
// program's own resources hold them as well, for a program run from its build tree.
QString InstalledTranslationsFolder(const QString& programFolder) {
  return QDir::cleanPath(programFolder + QStringLiteral("/../share/velotune-pro/translations"));
}

}  // namespace

QStringList InstallTranslations(QCoreApplication& application, const QString& programFolder) {
  const QLocale locale;  // the desktop's: Qt reads LANGUAGE, then LC_ALL, LC_MESSAGES and LANG
  QStringList found;
  const QString language = Install(application, locale, QStringLiteral("velotool"),
                                   {InstalledTranslationsFolder(programFolder), QString::fromLatin1(kBuiltInFolder)});
  if (!language.isEmpty()) {
    found << language;
    // Qt's own texts (the buttons of its dialogs, the file dialog) only with ours: a window
    // half in one language and half in another helps nobody.
    (void)Install(application, locale, QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
  }
  return found;
}

}  // namespace vt::core
