#include "ui/file_list_view.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include "core/file_list.h"
#include "ui/file_icon_cache.h"

namespace vt::ui {

namespace {

constexpr int kColumnWidths[] = {200, 190, 205, 340};

// Draws the item's file-type icon in the first column; the model itself holds no pictures.
class FileIconDelegate : public QStyledItemDelegate {
 public:
  FileIconDelegate(core::FileList& list, FileIconCache& icons, QObject* parent)
      : QStyledItemDelegate(parent), m_list(list), m_icons(icons) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != 0 || index.row() >= m_list.Count()) return;
    const QIcon icon = m_icons.Icon(m_list.Item(index.row()).IconIndex);
    if (icon.isNull()) return;
    option->icon = icon;
    option->features |= QStyleOptionViewItem::HasDecoration;
  }

 private:
  core::FileList& m_list;
  FileIconCache& m_icons;
};

}  // namespace

FileListView::FileListView(core::FileList& list, FileIconCache& icons, QWidget* parent) : QTreeView(parent) {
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
  setItemDelegate(new FileIconDelegate(list, icons, this));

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
