#pragma once
// The commands of the main window: the actions shared by the main menu, the tool bar and the
// list's pop-up menu, and the menu items without an action, each with its caption, hint and
// shortcut. Owned by the main window (the actions' parent); GUI thread.

class QAction;
class QWidget;

namespace vt::ui {

struct MainActions {
  explicit MainActions(QWidget* window);

  // alMain
  QAction* actAddFile = nullptr;
  QAction* actAddDirectory = nullptr;
  QAction* actRemoveFromList = nullptr;
  QAction* actClearList = nullptr;
  QAction* actUndo = nullptr;  // of the last Clear List or Remove from List
  QAction* actSelectAll = nullptr;
  QAction* actSelectNone = nullptr;
  QAction* actInvertSelection = nullptr;
  QAction* actRegUnregShlExt = nullptr;
  QAction* actNext = nullptr;
  QAction* actPrev = nullptr;
  QAction* actConvert = nullptr;
  // Menu items of their own.
  QAction* miExit = nullptr;
  QAction* miSettings = nullptr;
  QAction* miCompanyHomePage = nullptr;
  QAction* miProgramHomePage = nullptr;
  QAction* miAbout = nullptr;
};

}  // namespace vt::ui
