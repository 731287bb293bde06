#include "ui/file_list_view.h"

#include <QHeaderView>

namespace vt::ui {

namespace {

constexpr int kColumnWidths[] = {200, 190, 205, 340};

}  // namespace

FileListView::FileListView(QWidget* parent) : QTreeView(parent) {
  setObjectName(QStringLiteral("vstFileList"));
  setAccessibleName(QStringLiteral("File List"));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setSortingEnabled(false);  // sorting is ours: only a left click, and the order is kept

  QHeaderView* header = this->header();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  // The header has already flipped its mark when it reports the click (left button only).
  connect(header, &QHeaderView::sectionClicked, this, &FileListView::vstFileListHeaderClick);
}

void FileListView::ApplyColumnWidths() {
  for (int column = 0; column < 4; ++column) header()->resizeSection(column, kColumnWidths[column]);
}

void FileListView::SetSortMark(int column, Qt::SortOrder order) { header()->setSortIndicator(column, order); }

void FileListView::vstFileListHeaderClick(int column) {
  if (model()) model()->sort(column, header()->sortIndicatorOrder());
}

}  // namespace vt::ui
