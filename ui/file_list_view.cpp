#include "ui/file_list_view.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>

#include "core/list_column_texts.h"

namespace vt::ui {

namespace {

// What a column is given before the list knows its width (a small 8-point face's needs).
constexpr std::array<int, core::kListColumnCount> kColumnWidths = {200, 190, 205, 340};
// The file name and the folder are never squeezed below this, whatever the width.
constexpr int kNarrowest = 60;
// The share of the room left that goes to the file name; the folder takes the rest.
constexpr double kFileNameShare = 0.5;

// A folder's end tells it from its neighbours and its start says where it lies: both stay.
class MiddleElidingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideMiddle;
  }
};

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
  setItemDelegateForColumn(int(core::ListColumn::Directory), new MiddleElidingDelegate(this));

  QHeaderView* header = this->header();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  // The header has already flipped its mark when it reports the click (left button only).
  connect(header, &QHeaderView::sectionClicked, this, &FileListView::vstFileListHeaderClick);
  connect(header, &QHeaderView::sectionResized, this, [this] {
    if (!m_fitting) m_userSized = true;
  });
}

void FileListView::ApplyColumnWidths() {
  // Usual texts, not the longest possible ones: the facts of a song in 5.1, the speed values
  // as a file arrives. An hour-long file or all three values changed may be cut a little.
  const core::AudioFileItem usual = [] {
    core::AudioFileItem item;
    item.Duration = 225;
    item.Bitrate = 128000;
    item.SampleRate = 44100;
    item.Channels = 6;
    return item;
  }();
  // The cell's text margins either side, and a little air.
  const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
  std::array<int, core::kListColumnCount> widths = kColumnWidths;
  for (const core::ListColumn column : {core::ListColumn::Params, core::ListColumn::Speed}) {
    const QString text = core::ColumnText(usual, int(column), QLatin1Char('.'));
    widths[std::size_t(column)] = fontMetrics().horizontalAdvance(text) + padding;
  }
  // Until the list is laid out its width means nothing: the starting widths stand meanwhile.
  const int room = viewport()->width();
  if (isVisible() && room > 0) {
    const int rest = std::max(0, room - widths[1] - widths[2]);
    widths[0] = std::max(kNarrowest, int(rest * kFileNameShare));
    widths[3] = std::max(kNarrowest, rest - widths[0]);
  }
  m_fitting = true;
  for (std::size_t column = 0; column < widths.size(); ++column) header()->resizeSection(int(column), widths[column]);
  m_fitting = false;
}

void FileListView::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  if (!m_userSized) ApplyColumnWidths();
}

void FileListView::SetSortMark(int column, Qt::SortOrder order) { header()->setSortIndicator(column, order); }

void FileListView::vstFileListHeaderClick(int column) {
  if (model()) model()->sort(column, header()->sortIndicatorOrder());
}

}  // namespace vt::ui
