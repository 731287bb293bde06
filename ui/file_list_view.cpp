#include "ui/file_list_view.h"

#include <QCoreApplication>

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
// What the file name and the folder get before the speed column grows beyond its usual text.
constexpr int kComfortable = 120;
// Rows measured for the facts column's width in one batch of added files.
constexpr int kMeasuredRows = 2000;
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
  setAccessibleName(QCoreApplication::translate("vt::ui", "File List"));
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

void FileListView::setModel(QAbstractItemModel* model) {
  if (QAbstractItemModel* old = this->model()) disconnect(old, nullptr, this, nullptr);
  QTreeView::setModel(model);
  m_factsWidth = 0;
  if (!model) return;
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { TakeFactsWidths(first, last); });
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    m_factsWidth = 0;
    TakeFactsWidths(0, this->model()->rowCount() - 1);
  });
  TakeFactsWidths(0, model->rowCount() - 1);
}

int FileListView::TextWidth(const QString& text) const {
  // The cell's text margins either side, and a little air.
  const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
  return fontMetrics().horizontalAdvance(text) + padding;
}

void FileListView::TakeFactsWidths(int first, int last) {
  if (m_userSized) return;
  // A bounded look per batch: a list of a hundred thousand files is not measured row by row.
  last = std::min(last, first + kMeasuredRows - 1);
  int widest = m_factsWidth;
  for (int row = std::max(0, first); row <= last; ++row) {
    widest = std::max(widest, TextWidth(model()->index(row, int(core::ListColumn::Params)).data().toString()));
  }
  if (widest == m_factsWidth) return;
  m_factsWidth = widest;
  ApplyColumnWidths();
}

void FileListView::ApplyColumnWidths() {
  // The facts column fits the longest facts of the files listed, at least those of a usual
  // song; the speed column the values as a file arrives. Both as text of the program's own.
  core::AudioFileItem usual;
  usual.Duration = 225;
  usual.Bitrate = 128000;
  usual.SampleRate = 44100;
  usual.Channels = 2;
  const auto needed = [&](const core::AudioFileItem& item, core::ListColumn column) {
    return TextWidth(core::ColumnText(item, int(column), QLatin1Char('.')));
  };
  std::array<int, core::kListColumnCount> widths = kColumnWidths;
  widths[1] = std::max(m_factsWidth, needed(usual, core::ListColumn::Params));
  widths[2] = needed(usual, core::ListColumn::Speed);
  // Until the list is laid out its width means nothing: the starting widths stand meanwhile.
  const int room = viewport()->width();
  if (isVisible() && room > 0) {
    int rest = std::max(0, room - widths[1] - widths[2]);
    // Where there is room to spare, the speed column also fits three changed values.
    core::AudioFileItem changed = usual;
    changed.TempoScaling = -20;
    changed.PitchShifting = -2.5;
    changed.PlaybackRate = 10;
    const int more = std::clamp(rest - 2 * kComfortable, 0, std::max(0, needed(changed, core::ListColumn::Speed) - widths[2]));
    widths[2] += more;
    rest -= more;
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

QByteArray FileListView::ColumnState() const { return header()->saveState(); }

void FileListView::RestoreColumnState(const QByteArray& state, bool userSized) {
  m_fitting = true;
  const bool restored = header()->restoreState(state);
  m_fitting = false;
  m_userSized = restored && userSized;
  // The sort mark is the list's, which may have changed since.
  if (model()) header()->setSortIndicator(-1, Qt::AscendingOrder);
  if (!m_userSized) ApplyColumnWidths();
}

void FileListView::vstFileListHeaderClick(int column) {
  if (model()) model()->sort(column, header()->sortIndicatorOrder());
}

}  // namespace vt::ui
