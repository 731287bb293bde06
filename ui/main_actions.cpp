/*
 * Creates the main window's commands as QAction objects, with caption, hint, shortcut and, for
 * some, an icon. Each goes through MakeAction, which translates its texts and registers it with
 * the window, and the pointer is kept in MainActions. Nothing is carried out here: TfmMain
 * connects the triggered signals, puts the actions into its menus and tool bar, and switches them
 * on and off. The window must therefore create this set before it builds either of those.
 */
#include "ui/main_actions.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

#include "ui/palette_colours.h"
#include "ui/widget_texts.h"

namespace vt::ui {

namespace {

struct ActionText {
  // The name must be plain Latin-1, and the category may be empty but not null, since MakeAction
  // reads its first character.
  const char* Name;
  const char* Category;  // "" for the menu items of their own
  const char* Caption;  // English, the source text of its translation
  const char* Hint;
  QKeySequence Shortcut;
};

// The window becomes the parent and deletes the action, so the caller keeps a plain pointer. The
// translation context must be the same "vt::ui" that the QT_TRANSLATE_NOOP marks below use; with
// another one the lookup would fail and the English source text would appear.
QAction* MakeAction(QWidget* window, const ActionText& text) {
  auto* action = new QAction(QCoreApplication::translate("vt::ui", text.Caption), window);
  action->setObjectName(QString::fromLatin1(text.Name));
  if (*text.Category) action->setProperty("category", QString::fromLatin1(text.Category));
  SetHint(action, QCoreApplication::translate("vt::ui", text.Hint));
  // An action given {} has an empty sequence and is reached through menus or buttons alone.
  if (!text.Shortcut.isEmpty()) {
    action->setShortcut(text.Shortcut);
    // The actions live on the main window, so that their keys work wherever the focus is in it.
    action->setShortcutContext(Qt::WindowShortcut);
  }
  // A shortcut works only while its action is attached to a widget, so this keeps the keys working
  // even for an action that is in no menu, such as Next and Prev.
  window->addAction(action);
  return action;
}

}  // namespace

MainActions::MainActions(QWidget* window) {
  // The letters after & are the keys that pick an entry in an open menu. Those of the Edit menu
  // are all different (U, A, D, M, C, S, N, I, R, T), so a new or changed caption there needs a
  // letter that is still free.
  actAddFile = MakeAction(window, {"actAddFile", "Edit",
      QT_TRANSLATE_NOOP("vt::ui", "&Add File(s)…"),
      QT_TRANSLATE_NOOP("vt::ui", "Add one or more sound files to the list"),
      QKeySequence(Qt::Key_Insert)});
  actAddFile->setIcon(ThemeIcon(QStringLiteral("list-add"), QStringLiteral("add-file.svg")));
  actAddDirectory = MakeAction(window, {"actAddDirectory", "Edit",
      QT_TRANSLATE_NOOP("vt::ui", "Add &Directory…"),
      QT_TRANSLATE_NOOP("vt::ui", "Select a directory from which supported files will be added to the list"),
      {}});
  actRemoveFromList = MakeAction(window, {"actRemoveFromList", "Edit",
      QT_TRANSLATE_NOOP("vt::ui", "Re&move from List"),
      QT_TRANSLATE_NOOP("vt::ui", "Remove the selected file entries from the list"),
      QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
  actRemoveFromList->setIcon(ThemeIcon(QStringLiteral("list-remove"), QStringLiteral("remove.svg")));
  actClearList = MakeAction(window, {"actClearList", "Edit",
      QT_TRANSLATE_NOOP("vt::ui", "&Clear List"),
      QT_TRANSLATE_NOOP("vt::ui", "Clear the entries list"),
      QKeySequence(Qt::CTRL | Qt::Key_N)});
  actClearList->setIcon(ThemeIcon(QStringLiteral("edit-clear"), QStringLiteral("clear.svg")));
  // An editable text field claims Ctrl+Z for its own undo before window shortcuts are tried, so
  // the key restores list entries only when the focus is elsewhere.
  actUndo = MakeAction(window, {"actUndo", "Edit",
      QT_TRANSLATE_NOOP("vt::ui", "&Undo"),
      QT_TRANSLATE_NOOP("vt::ui", "Undo|Put back the entries that the last Clear List or Remove from List took out"),
      QKeySequence(Qt::CTRL | Qt::Key_Z)});
  actSelectAll = MakeAction(window, {"actSelectAll", "Edit",
      QT_TRANSLATE_NOOP("vt::ui", "&Select All"),
      QT_TRANSLATE_NOOP("vt::ui", "Select all files in the list"),
      QKeySequence(Qt::CTRL | Qt::Key_A)});
  actSelectNone = MakeAction(window, {"actSelectNone", "Edit",
      QT_TRANSLATE_NOOP("vt::ui", "Select &None"),
      QT_TRANSLATE_NOOP("vt::ui", "Remove the selection from files in the list"),
      {}});
  actInvertSelection = MakeAction(window, {"actInvertSelection", "Edit",
      QT_TRANSLATE_NOOP("vt::ui", "&Invert Selection"),
      QT_TRANSLATE_NOOP("vt::ui", "Invert the selection in the file list "),
      QKeySequence(Qt::CTRL | Qt::Key_I)});
  // TfmMain disables this action while building the tool bar, and it stays so until the shell
  // extension toggle takes it over.
  actRegUnregShlExt = MakeAction(window, {"actRegUnregShlExt", "Edit",
      QT_TRANSLATE_NOOP("vt::ui", "&Register Shell Extension"),
      QT_TRANSLATE_NOOP("vt::ui", "Register or unregister the shell extension for quick access to the program's "
          "functionality via the file manager"),
      {}});
  // While Next or Prev is disabled, TfmMain's event filter swallows its key in the file list. The
  // filter compares with the action's own shortcut, so a key changed here is followed there.
  actNext = MakeAction(window, {"actNext", "Navigation",
      QT_TRANSLATE_NOOP("vt::ui", "Next"),
      QT_TRANSLATE_NOOP("vt::ui", "Next Entry|Move to the next audio file in the list"),
      QKeySequence(Qt::ALT | Qt::Key_Down)});
  actPrev = MakeAction(window, {"actPrev", "Navigation",
      QT_TRANSLATE_NOOP("vt::ui", "Prev"),
      QT_TRANSLATE_NOOP("vt::ui", "Previous Entry|Move to the previous audio file in the list"),
      QKeySequence(Qt::ALT | Qt::Key_Up)});
  // Enabled only while no files are being added and no run is on; a disabled action's shortcut
  // does nothing either.
  actConvert = MakeAction(window, {"actConvert", "Run",
      QT_TRANSLATE_NOOP("vt::ui", "&Convert…"),
      QT_TRANSLATE_NOOP("vt::ui", "Define options and convert all files in the list"),
      QKeySequence(Qt::CTRL | Qt::Key_R)});
  // Our own: the desktop's "record" icon is a red dot, which says recording, not converting.
  actConvert->setIcon(GlyphIcon(QStringLiteral("convert.svg")));

  miExit = MakeAction(window, {"miExit", "",
      QT_TRANSLATE_NOOP("vt::ui", "E&xit"),
      QT_TRANSLATE_NOOP("vt::ui", "Quit the application"),
      QKeySequence(Qt::ALT | Qt::Key_X)});
  // On macOS the role moves the entry into the application menu. Without it Qt would guess the
  // role from the caption, which may be translated.
  miExit->setMenuRole(QAction::QuitRole);
  miSettings = MakeAction(window, {"miSettings", "",
      QT_TRANSLATE_NOOP("vt::ui", "Se&ttings…"),
      QT_TRANSLATE_NOOP("vt::ui", "Settings|Define the program settings"),
      {}});
  miCompanyHomePage = MakeAction(window, {"miCompanyHomePage", "",
      QT_TRANSLATE_NOOP("vt::ui", "&Brenvik Software Home Page"),
      QT_TRANSLATE_NOOP("vt::ui", "Visit the company's home page"),
      {}});
  miProgramHomePage = MakeAction(window, {"miProgramHomePage", "",
      QT_TRANSLATE_NOOP("vt::ui", "V&elotune Pro Home Page"),
      QT_TRANSLATE_NOOP("vt::ui", "Visit the program home page"),
      {}});
  miAbout = MakeAction(window, {"miAbout", "",
      QT_TRANSLATE_NOOP("vt::ui", "&About Velotune Pro"),
      QT_TRANSLATE_NOOP("vt::ui", "Display the program information, version number, and copyright"),
      {}});
  // Given outright for the same reason as the quit role above.
  miAbout->setMenuRole(QAction::AboutRole);
}

}  // namespace vt::ui
