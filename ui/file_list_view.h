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

  // The starting widths of the four columns, fitted into the list's width: the facts and speed
  // columns get what their usual texts need, the file name and the folder share the rest.
  // Called once the model is set, and again at every resize until the user sizes a column.
  void ApplyColumnWidths();
  // Shows the sort mark on column (-1 = none) in that direction.
  void SetSortMark(int column, Qt::SortOrder order);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void vstFileListHeaderClick(int column);

  bool m_fitting = false;      // the widths being set are ours, not the user's
  bool m_userSized = false;    // the user has sized a column: the widths are theirs from then on
};

}  // namespace vt::ui
