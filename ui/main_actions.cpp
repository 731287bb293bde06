#include "ui/main_actions.h"

#include <QAction>
#include <QWidget>

#include "ui/palette_colours.h"
#include "ui/widget_texts.h"

namespace vt::ui {

namespace {

struct ActionText {
  const char* Name;
  const char* Category;  // "" for the menu items of their own
  const char* Caption;
  const char* Hint;
  QKeySequence Shortcut;
};

QAction* MakeAction(QWidget* window, const ActionText& text) {
  auto* action = new QAction(QString::fromUtf8(text.Caption), window);
  action->setObjectName(QString::fromLatin1(text.Name));
  if (*text.Category) action->setProperty("category", QString::fromLatin1(text.Category));
  SetHint(action, QString::fromUtf8(text.Hint));
  if (!text.Shortcut.isEmpty()) {
    action->setShortcut(text.Shortcut);
    // The actions live on the main window, so that their keys work wherever the focus is in it.
    action->setShortcutContext(Qt::WindowShortcut);
  }
  window->addAction(action);
  return action;
}

}  // namespace

MainActions::MainActions(QWidget* window) {
  actAddFile = MakeAction(window, {"actAddFile", "Edit", "&Add File(s)…",
                                   "Add one or more sound files to the list", QKeySequence(Qt::Key_Insert)});
  actAddFile->setIcon(ThemeIcon(QStringLiteral("list-add"), QStringLiteral("add-file.svg")));
  actAddDirectory = MakeAction(window, {"actAddDirectory", "Edit", "Add &Directory…",
                                        "Select a directory from which supported files will be added to the list", {}});
  actRemoveFromList = MakeAction(window, {"actRemoveFromList", "Edit", "Re&move from List",
                                          "Remove the selected file entries from the list",
                                          QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
  actRemoveFromList->setIcon(ThemeIcon(QStringLiteral("list-remove"), QStringLiteral("remove.svg")));
  actClearList = MakeAction(window, {"actClearList", "Edit", "&Clear List", "Clear the entries list",
                                     QKeySequence(Qt::CTRL | Qt::Key_N)});
  actClearList->setIcon(ThemeIcon(QStringLiteral("edit-clear"), QStringLiteral("clear.svg")));
  actUndo = MakeAction(window, {"actUndo", "Edit", "&Undo",
                                "Undo|Put back the entries that the last Clear List or Remove from List took out",
                                QKeySequence(Qt::CTRL | Qt::Key_Z)});
  actSelectAll = MakeAction(window, {"actSelectAll", "Edit", "&Select All", "Select all files in the list",
                                     QKeySequence(Qt::CTRL | Qt::Key_A)});
  actSelectNone = MakeAction(window, {"actSelectNone", "Edit", "Select &None",
                                      "Remove the selection from files in the list", {}});
  actInvertSelection = MakeAction(window, {"actInvertSelection", "Edit", "&Invert Selection",
                                           "Invert the selection in the file list ", QKeySequence(Qt::CTRL | Qt::Key_I)});
  actRegUnregShlExt =
      MakeAction(window, {"actRegUnregShlExt", "Edit", "&Register Shell Extension",
                          "Register or unregister the shell extension for quick access to the program's "
                          "functionality via the file manager",
                          {}});
  actNext = MakeAction(window, {"actNext", "Navigation", "Next", "Next Entry|Move to the next audio file in the list",
                                QKeySequence(Qt::ALT | Qt::Key_Down)});
  actPrev = MakeAction(window, {"actPrev", "Navigation", "Prev",
                                "Previous Entry|Move to the previous audio file in the list",
                                QKeySequence(Qt::ALT | Qt::Key_Up)});
  actConvert = MakeAction(window, {"actConvert", "Run", "&Convert…", "Define options and convert all files in the list",
                                   QKeySequence(Qt::CTRL | Qt::Key_R)});
  // Our own: the desktop's "record" icon is a red dot, which says recording, not converting.
  actConvert->setIcon(GlyphIcon(QStringLiteral("convert.svg")));

  miExit = MakeAction(window, {"miExit", "", "E&xit", "Quit the application", QKeySequence(Qt::ALT | Qt::Key_X)});
  miExit->setMenuRole(QAction::QuitRole);
  miSettings = MakeAction(window, {"miSettings", "", "Se&ttings…", "Settings|Define the program settings", {}});
  miCompanyHomePage =
      MakeAction(window, {"miCompanyHomePage", "", "&Brenvik Software Home Page", "Visit the company's home page", {}});
  miProgramHomePage =
      MakeAction(window, {"miProgramHomePage", "", "V&elotune Pro Home Page", "Visit the program home page", {}});
  miAbout = MakeAction(window, {"miAbout", "", "&About Velotune Pro",
                                "Display the program information, version number, and copyright", {}});
  miAbout->setMenuRole(QAction::AboutRole);
}

}  // namespace vt::ui
