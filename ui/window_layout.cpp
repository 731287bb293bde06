/*
 * Saves the window's geometry, splitter, list columns and sort to QSettings and reads them back
 * under the same keys. The sort is a column number plus a direction flag, the columns a byte array
 * with a flag beside it. Both functions dereference the pointers in parts directly, so the ones
 * they use must be set.
 */
#include "ui/window_layout.h"

#include <QMainWindow>
#include <QSettings>
#include <QSplitter>

#include "core/file_list.h"
#include "ui/file_list_view.h"

namespace vt::ui {
namespace {

// Renaming a key orphans the value that earlier runs saved under it.
const QString kGeometry = QStringLiteral("window/geometry");
const QString kSplitter = QStringLiteral("splitter/state");
const QString kColumns = QStringLiteral("fileList/columns");
const QString kUserSized = QStringLiteral("fileList/userSizedColumns");
const QString kSortColumn = QStringLiteral("fileList/sortColumn");
const QString kSortDescending = QStringLiteral("fileList/sortDescending");

}  // namespace

void SaveWindowLayout(const WindowLayoutParts& parts, QSettings& settings) {
  settings.setValue(kGeometry, parts.Window->saveGeometry());
  settings.setValue(kSplitter, parts.Splitter->saveState());
  settings.setValue(kColumns, parts.List->ColumnState());
  settings.setValue(kUserSized, parts.List->UserSizedColumns());
  settings.setValue(kSortColumn, parts.Model->SortColumn());
  settings.setValue(kSortDescending, parts.Model->SortOrder() == Qt::DescendingOrder);
}

bool RestoreWindowLayout(const WindowLayoutParts& parts, QSettings& settings) {
  // With nothing saved the array is empty and restoreGeometry returns false, which becomes the
  // result.
  const bool placed = parts.Window->restoreGeometry(settings.value(kGeometry).toByteArray());
  (void)parts.Splitter->restoreState(settings.value(kSplitter).toByteArray());
  const QByteArray columns = settings.value(kColumns).toByteArray();
  if (!columns.isEmpty()) parts.List->RestoreColumnState(columns, settings.value(kUserSized).toBool());
  // A column number of another version of the list is left alone (sort ignores it).
  const int sortColumn = settings.value(kSortColumn, -1).toInt();
  // The default of -1 skips sorting when no column was saved.
  if (sortColumn >= 0)
    parts.Model->sort(sortColumn, settings.value(kSortDescending).toBool() ? Qt::DescendingOrder : Qt::AscendingOrder);
  return placed;
}

}  // namespace vt::ui
