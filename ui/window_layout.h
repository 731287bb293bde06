#pragma once
// The main window's layout as the user left it: size and position, the splitter, the list's
// column order, widths and sort, kept in the window's own settings file (a group per part)
// between runs. GUI thread.

class QMainWindow;
class QSettings;
class QSplitter;

namespace vt::core {
class FileList;
}

namespace vt::ui {

class FileListView;

struct WindowLayoutParts {
  QMainWindow* Window = nullptr;
  QSplitter* Splitter = nullptr;
  FileListView* List = nullptr;
  core::FileList* Model = nullptr;
};

void SaveWindowLayout(const WindowLayoutParts& parts, QSettings& settings);
// True when a size and position were restored (the window then keeps them as they are).
bool RestoreWindowLayout(const WindowLayoutParts& parts, QSettings& settings);

}  // namespace vt::ui
