#include "ui/file_list_view.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>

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
  // The widths were chosen for a small 8-point face; with the desktop's larger font the facts
  // and speed columns get what their usual longest texts need, so that they are not cut.
  const QString typical[] = {QString(), QStringLiteral("0:00:00, 1411 kbps, 44100 Hz, Stereo"),
                             QStringLiteral("T: +100%, P(K): -10.0 st, PR: +200%"), QString()};
  const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 12;
  for (int column = 0; column < 4; ++column) {
    const int needed = typical[column].isEmpty() ? 0 : fontMetrics().horizontalAdvance(typical[column]) + padding;
    header()->resizeSection(column, std::max(kColumnWidths[column], needed));
  }
}

void FileListView::SetSortMark(int column, Qt::SortOrder order) { header()->setSortIndicator(column, order); }

void FileListView::vstFileListHeaderClick(int column) {
  if (model()) model()->sort(column, header()->sortIndicatorOrder());
}

}  // namespace vt::ui
