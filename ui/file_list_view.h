#pragma once
// The file list as the window shows it: a flat, multi-select tree view over the list's model,
// one row per file, four columns with the file-type icon in the first. A left click on a
// header sorts by that column (a second click reverses); a right click does not. Columns can
// be dragged, resized and fitted by a double click on their divider. GUI thread.

#include <QTreeView>

namespace vt::ui {

class FileListView : public QTreeView {
  Q_OBJECT

 public:
  explicit FileListView(QWidget* parent);

  // The starting widths of the four columns; called once the model is set.
  void ApplyColumnWidths();
  // Shows the sort mark on column (-1 = none) in that direction.
  void SetSortMark(int column, Qt::SortOrder order);

 private:
  void vstFileListHeaderClick(int column);
};

}  // namespace vt::ui
