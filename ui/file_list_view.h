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

  // Follows the model's added rows, for the width of the facts column.
  void setModel(QAbstractItemModel* model) override;
  // The widths of the four columns, fitted into the list's width: the facts column gets what the
  // longest facts of the files listed need, the speed column what its usual text needs, the
  // file name and the folder share the rest. Called once the model is set, and again at every
  // resize and addition until the user sizes a column.
  void ApplyColumnWidths();
  // Shows the sort mark on column (-1 = none) in that direction.
  void SetSortMark(int column, Qt::SortOrder order);
  // The columns' order and widths, for the next start; whether the widths are the user's.
  [[nodiscard]] QByteArray ColumnState() const;
  [[nodiscard]] bool UserSizedColumns() const { return m_userSized; }
  // The order as saved; the widths too when the user had sized them, else fitted afresh.
  void RestoreColumnState(const QByteArray& state, bool userSized);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void vstFileListHeaderClick(int column);
  // Widens the facts column for the rows first..last (added or all), as far as their texts need.
  void TakeFactsWidths(int first, int last);
  [[nodiscard]] int TextWidth(const QString& text) const;

  int m_factsWidth = 0;        // what the longest facts text measured so far needs, px

  bool m_fitting = false;      // the widths being set are ours, not the user's
  bool m_userSized = false;    // the user has sized a column: the widths are theirs from then on
};

}  // namespace vt::ui
