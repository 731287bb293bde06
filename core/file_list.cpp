#include "core/file_list.h"

#include <QCollator>
#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

#include "core/file_path.h"
#include "core/front_end.h"
#include "core/message_table.h"

namespace vt::core {
namespace {

// Each path followed by CR LF, as the reports list them.
QString PathLines(const QStringList& paths) {
  QString text;
  for (const QString& p : paths) text += p + QLatin1String("\r\n");
  return text;
}

}  // namespace

FileList::FileList(ProbeFunction probe, FrontEnd& frontEnd, QObject* parent)
    : QObject(parent), m_probe(std::move(probe)), m_frontEnd(frontEnd) {}

FileList::~FileList() = default;

void FileList::SetIconIndexFunction(IconIndexFunction iconIndex) { m_iconIndex = std::move(iconIndex); }

FileList::AddResult FileList::AddItemsToFileList(const QStringList& paths) {
  AddResult result;
  for (const QString& path : paths) {
    // Probing comes first, so an undecodable file is reported as such even when a
    // same-named entry exists.
    std::optional<ProbeResult> probed = m_probe(path);
    if (!probed) {
      result.NotRecognized.append(path);
      continue;
    }
    if (!m_paths.Insert(path)) {
      result.AlreadyListed.append(path);
      continue;
    }
    auto item = std::make_unique<AudioFileItem>();
    item->FilePath = path;
    item->FileName = FileNameOfPath(path);
    item->FileDir = FolderOfPath(path);
    item->Duration = probed->Duration;
    item->Bitrate = probed->Bitrate;
    item->SampleRate = probed->SampleRate;
    item->Channels = probed->Channels;
    item->Tags = std::move(probed->Tags);
    item->IconIndex = m_iconIndex ? m_iconIndex(path) : -1;

    const int row = Count();
    Q_EMIT RowsAboutToBeInserted(row, row);
    m_items.push_back(std::move(item));
    Q_EMIT RowsInserted(row, row);
    if (result.AddedCount++ == 0) result.FirstAddedRow = row;
  }

  Q_EMIT CountTextChanged(ItemCountText());
  if (result.AddedCount > 0) {
    if (m_sortColumn != -1) {
      m_sortColumn = -1;
      Q_EMIT SortColumnChanged(m_sortColumn, m_sortOrder);
    }
    Q_EMIT FirstItemAdded(result.FirstAddedRow);
  }
  if (!result.NotRecognized.isEmpty()) {
    m_frontEnd.ShowMessage(MessageKind::Warning,
                           Message(MessageId::FilesNotRecognized).arg(PathLines(result.NotRecognized)));
  }
  if (!result.AlreadyListed.isEmpty()) {
    m_frontEnd.ShowMessage(MessageKind::Information,
                           Message(MessageId::FilesAlreadyListed).arg(PathLines(result.AlreadyListed)));
  }
  return result;
}

void FileList::RemoveItems(QList<int> rows) {
  std::set<int> taken;
  for (const int row : rows) {
    if (row >= 0 && row < Count()) taken.insert(row);
  }
  if (taken.empty()) return;
  // From the last to the first, one run of neighbouring rows at a time.
  auto it = taken.rbegin();
  while (it != taken.rend()) {
    const int last = *it;
    int first = last;
    ++it;
    while (it != taken.rend() && *it == first - 1) first = *it++;
    RemoveRange(first, last);
  }
  Q_EMIT CountTextChanged(ItemCountText());
}

void FileList::Clear() {
  if (!m_items.empty()) RemoveRange(0, Count() - 1);
  Q_EMIT CountTextChanged(ItemCountText());
}

void FileList::RemoveRange(int first, int last) {
  Q_EMIT RowsAboutToBeRemoved(first, last);
  const auto begin = m_items.begin() + first;
  const auto end = m_items.begin() + last + 1;
  // Every entry that leaves the list leaves the path index with it.
  for (auto it = begin; it != end; ++it) m_paths.Remove((*it)->FilePath);
  m_items.erase(begin, end);
  Q_EMIT RowsRemoved(first, last);
}

QString FileList::ItemCountText() const { return Message(MessageId::TotalFiles).arg(Count()); }

void FileList::ChangeItem(int row, const std::function<void(AudioFileItem&)>& change) {
  change(*m_items.at(static_cast<std::size_t>(row)));
  Q_EMIT ItemChanged(row);
}

void FileList::SetTempoScaling(int row, double percent) {
  ChangeItem(row, [percent](AudioFileItem& item) { item.TempoScaling = percent; });
}

void FileList::SetPitchShifting(int row, double semitones) {
  ChangeItem(row, [semitones](AudioFileItem& item) { item.PitchShifting = semitones; });
}

void FileList::SetPlaybackRate(int row, double percent) {
  ChangeItem(row, [percent](AudioFileItem& item) { item.PlaybackRate = percent; });
}

void FileList::SetSpeeds(int row, double tempoPercent, double pitchSemitones, double ratePercent) {
  ChangeItem(row, [&](AudioFileItem& item) {
    item.TempoScaling = tempoPercent;
    item.PitchShifting = pitchSemitones;
    item.PlaybackRate = ratePercent;
  });
}

void FileList::SetTags(int row, const TTags& tags) {
  ChangeItem(row, [&tags](AudioFileItem& item) { item.Tags = tags; });
}

void FileList::Sort(int column, Qt::SortOrder order, const ColumnText& text) {
  const int n = Count();
  QCollator collator;  // the user's locale
  collator.setCaseSensitivity(Qt::CaseSensitive);
  std::vector<QString> keys;
  keys.reserve(static_cast<std::size_t>(n));
  for (const auto& item : m_items) keys.push_back(text(*item));

  std::vector<int> oldRowOfNewRow(static_cast<std::size_t>(n));
  std::iota(oldRowOfNewRow.begin(), oldRowOfNewRow.end(), 0);
  std::stable_sort(oldRowOfNewRow.begin(), oldRowOfNewRow.end(), [&](int a, int b) {
    return collator.compare(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]) < 0;
  });
  if (order == Qt::DescendingOrder) std::reverse(oldRowOfNewRow.begin(), oldRowOfNewRow.end());

  Q_EMIT LayoutAboutToBeChanged();
  std::vector<std::unique_ptr<AudioFileItem>> sorted;
  sorted.reserve(m_items.size());
  QList<int> newRowOfOldRow(n);
  for (int newRow = 0; newRow < n; ++newRow) {
    const int oldRow = oldRowOfNewRow[static_cast<std::size_t>(newRow)];
    sorted.push_back(std::move(m_items[static_cast<std::size_t>(oldRow)]));
    newRowOfOldRow[oldRow] = newRow;
  }
  m_items = std::move(sorted);
  m_sortColumn = column;
  m_sortOrder = order;
  Q_EMIT LayoutChanged(newRowOfOldRow);
  Q_EMIT SortColumnChanged(m_sortColumn, m_sortOrder);
}

}  // namespace vt::core
