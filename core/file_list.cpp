#include "core/file_list.h"

#include <QCollator>
#include <QMetaObject>
#include <QSet>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <utility>

#include "core/file_path.h"
#include "core/file_system.h"
#include "core/front_end.h"
#include "core/list_column_texts.h"
#include "core/message_table.h"
#include "core/number_text.h"
#include "core/scan_folder.h"

namespace vt::core {
namespace {

// Appends the path to the report unless it is there already.
void ReportOnce(QStringList& report, QSet<QString>& reported, const QString& path) {
  if (reported.contains(path)) return;
  reported.insert(path);
  report.append(path);
}

// Each path followed by CR LF, as the reports list them.
QString PathLines(const QStringList& paths) {
  QString text;
  for (const QString& p : paths) text += p + QLatin1String("\r\n");
  return text;
}

}  // namespace

// One add: its paths, the probe results as the pool delivers them, and what the GUI thread has
// taken in so far. A path that is listed already, or named earlier in the same add, is not
// probed: it is ready from the start, with no result, and settled when it is taken in.
// An add that names folders gets its paths when their scan is over; the scan counts as one
// step of its progress.
struct FileList::AddJob : std::enable_shared_from_this<FileList::AddJob> {
  AddJob(bool notify, bool scanned) : Notify(notify), HasScan(scanned), HasPaths(!scanned) {}

  // Before the probes start (GUI thread).
  void SetPaths(const QStringList& paths) {
    const auto n = static_cast<std::size_t>(paths.size());
    Paths = paths;
    const std::lock_guard lock(Lock);
    Results.assign(n, std::nullopt);
    Ready.assign(n, false);
    Unprobed.assign(n, false);
  }
  // Probes and the scan; DoneCount reaches it when all are done.
  [[nodiscard]] int Steps() const { return static_cast<int>(Paths.size()) + (HasScan ? 1 : 0); }

  // Set once, before its probes start; read with const access only, as the probes read it at
  // the same time (a non-const QList access detaches).
  QStringList Paths;
  const bool Notify;  // post a take-in to the GUI thread after each probe
  const bool HasScan;
  std::atomic<bool> Cancelled{false};

  // What the scan thread runs: set before it starts.
  PathSearch Search;
  bool TracelessWhenEmpty = false;  // found nothing: the add ends without a trace

  // Written by the probes and the scan, read by the GUI thread.
  std::mutex Lock;
  std::condition_variable Probed;
  std::vector<std::optional<ProbeResult>> Results;
  std::vector<bool> Ready;
  int DoneCount = 0;  // how many steps are done: Ready paths, and the scan
  bool Scanned = false;
  QStringList ScannedPaths;

  // GUI thread only.
  bool HasPaths;  // false while the scan has not been taken in
  std::function<void()> WhenFound;  // called once, when the add comes in after its scan
  std::vector<bool> Unprobed;  // ready without a probe
  // Each path goes into a report once, however often it is named.
  QSet<QString> NotRecognizedPaths;
  QSet<QString> AlreadyListedPaths;
  qsizetype Next = 0;  // the first path not taken in
  AddResult Result;
  const AudioFileItem* FirstAdded = nullptr;
};

FileList::FileList(ProbeFunction probe, FrontEnd& frontEnd, QObject* parent)
    : QAbstractTableModel(parent),
      m_probe(std::move(probe)),
      m_frontEnd(frontEnd),
      m_decimalSeparator(LocaleDecimalSeparator()) {
  SetFolderScanFunction({});
  m_scanPool.setMaxThreadCount(1);
}

FileList::~FileList() {
  // A scan under way sees the stop at its next folder entry.
  for (const auto& job : m_jobs) {
    job->Cancelled.store(true);
    job->Cancelled.notify_all();  // for a search that waits on it
  }
  m_scanPool.clear();
  m_pool.clear();
  m_scanPool.waitForDone();
  m_pool.waitForDone();
}

void FileList::SetIconIndexFunction(IconIndexFunction iconIndex) { m_iconIndex = std::move(iconIndex); }

void FileList::SetDecorationFunction(DecorationFunction decoration) { m_decoration = std::move(decoration); }

void FileList::SetDecimalSeparator(QChar separator) {
  m_decimalSeparator = separator;
  if (Count() > 0) Q_EMIT dataChanged(index(0, 0), index(Count() - 1, kListColumnCount - 1));
}

void FileList::SetProbeThreadCount(int count) { m_pool.setMaxThreadCount(std::max(count, 1)); }

void FileList::SetFolderScanFunction(FolderScanFunction scan) {
  m_scanFolder = scan ? std::move(scan) : [](const QString& folder, const std::atomic<bool>& stop) {
    return ScanForSupportedAudioFiles(folder, false, nullptr, &stop);
  };
}

// ---- adding ----

std::shared_ptr<FileList::AddJob> FileList::QueueAdd(const QStringList& paths, bool notify) {
  auto job = std::make_shared<AddJob>(notify, false);
  job->SetPaths(paths);
  m_jobs.push_back(job);
  m_queuedTotal += job->Steps();
  if (notify) Q_EMIT AddProgress(m_finishedPaths, m_queuedTotal);
  StartProbes(job);
  return job;
}

void FileList::StartProbes(const std::shared_ptr<AddJob>& job) {
  const QStringList& paths = job->Paths;
  // A list file of many equal lines would otherwise open the same file once per line.
  QSet<QString> named;
  named.reserve(paths.size());
  {
    const std::lock_guard lock(job->Lock);
    for (qsizetype i = 0; i < paths.size(); ++i) {
      const bool repeated = named.contains(paths[i]) || m_paths.Contains(paths[i]);
      named.insert(paths[i]);
      if (!repeated) continue;
      job->Unprobed[static_cast<std::size_t>(i)] = true;
      job->Ready[static_cast<std::size_t>(i)] = true;
      ++job->DoneCount;
    }
  }
  for (qsizetype i = 0; i < paths.size(); ++i) {
    if (!job->Unprobed[static_cast<std::size_t>(i)]) StartProbe(job, i);
  }
}

void FileList::AddWithFoldersAsync(const QStringList& paths, FolderRule rule) {
  QueueSearch(
      [this, paths, rule](const std::atomic<bool>& stop) {
        QStringList found;
        try {
          for (const QString& path : paths) {
            if (stop.load()) break;
            if (StatPath(path).IsDirectory) {
              found.append(m_scanFolder(path, stop));
            } else if (rule == FolderRule::FileOrFolder) {
              found.append(path);
            }
          }
        } catch (...) {
          // What was found before stays.
        }
        return found;
      },
      {}, true);
}

void FileList::AddFoundAsync(PathSearch search, std::function<void()> whenFound) {
  QueueSearch(std::move(search), std::move(whenFound), false);
}

void FileList::QueueSearch(PathSearch search, std::function<void()> whenFound, bool tracelessWhenEmpty) {
  auto job = std::make_shared<AddJob>(true, true);
  job->Search = std::move(search);
  job->TracelessWhenEmpty = tracelessWhenEmpty;
  job->WhenFound = std::move(whenFound);
  m_jobs.push_back(job);
  m_queuedTotal += job->Steps();
  Q_EMIT AddProgress(m_finishedPaths, m_queuedTotal);
  StartScan(job);
}

void FileList::StartScan(const std::shared_ptr<AddJob>& job) {
  m_scanPool.start([this, job] {
    QStringList found;
    try {
      if (!job->Cancelled.load()) found = job->Search(job->Cancelled);
    } catch (...) {
      // Nothing may leave a pool thread.
    }
    {
      const std::lock_guard lock(job->Lock);
      job->ScannedPaths = std::move(found);
      job->Scanned = true;
      ++job->DoneCount;
    }
    job->Probed.notify_all();
    PostTakeIn();
  });
}

void FileList::TakeInScans(const AddJob* waitFor) {
  for (const std::shared_ptr<AddJob>& job : m_jobs) {
    if (job->HasPaths) continue;
    QStringList paths;
    {
      std::unique_lock lock(job->Lock);
      if (job.get() == waitFor) job->Probed.wait(lock, [&job] { return job->Scanned; });
      if (!job->Scanned) continue;
      paths = std::move(job->ScannedPaths);
    }
    job->HasPaths = true;
    job->SetPaths(paths);
    m_queuedTotal += static_cast<int>(paths.size());
    StartProbes(job);
  }
}

void FileList::PostTakeIn() {
  // One take-in on its way is enough: it collects whatever is ready by then.
  if (!m_takeInPosted.exchange(true)) {
    QMetaObject::invokeMethod(this, [this] { TakeInResults(); }, Qt::QueuedConnection);
  }
}

void FileList::StartProbe(const std::shared_ptr<AddJob>& job, qsizetype i) {
  m_pool.start([this, job, i] {
    if (job->Cancelled.load()) return;
    std::optional<ProbeResult> result;
    try {
      result = m_probe(job->Paths.at(i));
    } catch (...) {
      // A probe that throws has not recognised the file; nothing may leave a pool thread.
    }
    {
      const std::lock_guard lock(job->Lock);
      job->Results[static_cast<std::size_t>(i)] = std::move(result);
      job->Ready[static_cast<std::size_t>(i)] = true;
      ++job->DoneCount;
    }
    job->Probed.notify_all();
    if (job->Notify) PostTakeIn();
  });
}

void FileList::AddItemsToFileListAsync(const QStringList& paths) {
  (void)QueueAdd(paths, true);
  // An empty add has no probe to report it; it still goes through the queue after the others.
  if (paths.isEmpty()) PostTakeIn();
}

FileList::AddResult FileList::AddItemsToFileList(const QStringList& paths) {
  const std::shared_ptr<AddJob> job = QueueAdd(paths, false);
  TakeInResults(job.get());
  return job->Result;
}

void FileList::TakeInResults(const AddJob* waitFor) {
  m_takeInPosted.store(false);
  // A report box runs an event loop; the next add's reports wait until this one's are shown.
  // A synchronous add cannot wait, so it goes on from inside.
  if (m_takingIn && waitFor == nullptr) {
    m_takeInAgain = true;
    // The probes of the adds queued behind it go on meanwhile; their progress stays current.
    if (m_queuedTotal > 0) EmitCurrentAddProgress();
    return;
  }
  const bool outer = !m_takingIn;
  m_takingIn = true;
  do {
    m_takeInAgain = false;
    while (!m_jobs.empty()) {
      const std::shared_ptr<AddJob> job = m_jobs.front();
      // The adds behind are probed while this one comes in.
      TakeInScans(waitFor != nullptr ? job.get() : nullptr);
      if (!job->HasPaths) break;  // still scanning
      // The caller's word on what was found comes before the add's entries and reports; a
      // report box it opens may take this add in meanwhile.
      if (job->WhenFound) {
        std::exchange(job->WhenFound, {})();
        if (m_jobs.empty() || m_jobs.front() != job) continue;
      }
      if (waitFor != nullptr) {
        std::unique_lock lock(job->Lock);
        job->Probed.wait(lock, [&job] { return job->DoneCount == job->Steps(); });
      }
      InsertReady(*job);
      // A slot on the new rows made an add that waits: it has taken this one in to the end.
      if (m_jobs.empty() || m_jobs.front() != job) continue;
      if (job->Next < job->Paths.size()) {
        if (waitFor != nullptr) continue;  // a probe started late: wait for it too
        break;  // the rest is still being probed
      }
      m_jobs.pop_front();
      m_finishedPaths += job->Steps();
      // Folders without a file: the add leaves no trace, as if none had been asked for.
      if (job->TracelessWhenEmpty && job->Paths.isEmpty()) continue;
      FinishAdd(*job);
      if (job.get() == waitFor) waitFor = nullptr;
    }
  } while (outer && m_takeInAgain);
  if (outer) m_takingIn = false;

  if (m_jobs.empty()) {
    if (m_queuedTotal > 0) Q_EMIT AddProgress(m_queuedTotal, m_queuedTotal);
    m_queuedTotal = 0;
    m_finishedPaths = 0;
  } else {
    Q_EMIT AddProgress(ProbedPaths(), m_queuedTotal);
  }
}

void FileList::EmitCurrentAddProgress() {
  // All probed is not all in: the end is said once the files of every queued add are in.
  const int done = m_jobs.empty() ? m_queuedTotal : std::min(ProbedPaths(), m_queuedTotal - 1);
  Q_EMIT AddProgress(done, m_queuedTotal);
}

int FileList::ProbedPaths() const {
  int done = m_finishedPaths;
  for (const auto& job : m_jobs) {
    const std::lock_guard lock(job->Lock);
    done += job->DoneCount;
  }
  return done;
}

void FileList::InsertReady(AddJob& job) {
  const auto from = static_cast<std::size_t>(job.Next);
  std::vector<std::optional<ProbeResult>> ready;
  {
    const std::lock_guard lock(job.Lock);
    for (std::size_t i = from; i < job.Ready.size() && job.Ready[i]; ++i) ready.push_back(std::move(job.Results[i]));
  }
  std::vector<std::unique_ptr<AudioFileItem>> added;
  for (std::optional<ProbeResult>& probed : ready) {
    const qsizetype at = job.Next;
    const QString& path = job.Paths.at(at);
    if (job.Unprobed[static_cast<std::size_t>(at)]) {
      if (m_paths.Contains(path)) {
        ReportOnce(job.Result.AlreadyListed, job.AlreadyListedPaths, path);
      } else if (!job.NotRecognizedPaths.contains(path)) {
        // Its entry left the list after the add was queued: it is probed after all, and the
        // results after it wait for their turn.
        job.Unprobed[static_cast<std::size_t>(at)] = false;
        {
          const std::lock_guard lock(job.Lock);
          job.Ready[static_cast<std::size_t>(at)] = false;
          --job.DoneCount;
          for (auto i = static_cast<std::size_t>(at) + 1; i < from + ready.size(); ++i) {
            job.Results[i] = std::move(ready[i - from]);
          }
        }
        StartProbe(job.shared_from_this(), at);
        break;
      }
      ++job.Next;
      continue;
    }
    ++job.Next;
    // A probed path was not listed when the add was queued; an undecodable file is reported
    // as such even when an earlier add has listed it since.
    if (!probed) {
      ReportOnce(job.Result.NotRecognized, job.NotRecognizedPaths, path);
      continue;
    }
    if (!m_paths.Insert(path)) {
      ReportOnce(job.Result.AlreadyListed, job.AlreadyListedPaths, path);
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
    added.push_back(std::move(item));
  }
  if (added.empty()) return;

  SetRemoved({});
  if (job.FirstAdded == nullptr) job.FirstAdded = added.front().get();
  job.Result.AddedCount += static_cast<int>(added.size());
  const int first = Count();
  beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
  for (auto& item : added) m_items.push_back(std::move(item));
  endInsertRows();
  // The new entries sit at the end, so no column's order holds any more.
  if (m_sortColumn != -1) {
    m_sortColumn = -1;
    Q_EMIT SortColumnChanged(m_sortColumn, m_sortOrder);
  }
  // While a long add comes in, the count follows it; the final refresh comes with the reports.
  if (job.Next < job.Paths.size()) Q_EMIT CountTextChanged(ItemCountText());
}

void FileList::FinishAdd(AddJob& job) {
  AddResult& result = job.Result;
  result.FirstAddedRow = job.FirstAdded != nullptr ? RowOf(job.FirstAdded) : -1;
  Q_EMIT CountTextChanged(ItemCountText());
  if (result.AddedCount > 0) {
    // Sorted again while the add came in: the entries after that are still out of order.
    if (m_sortColumn != -1) {
      m_sortColumn = -1;
      Q_EMIT SortColumnChanged(m_sortColumn, m_sortOrder);
    }
    if (result.FirstAddedRow >= 0) Q_EMIT FirstItemAdded(result.FirstAddedRow);
  }
  // Where the adds stand, while the reports are read.
  if (m_queuedTotal > 0 && (!result.NotRecognized.isEmpty() || !result.AlreadyListed.isEmpty()))
    EmitCurrentAddProgress();
  if (!result.NotRecognized.isEmpty()) {
    m_frontEnd.ShowMessage(MessageKind::Warning,
                           Message(MessageId::FilesNotRecognized).arg(PathLines(result.NotRecognized)));
  }
  if (!result.AlreadyListed.isEmpty()) {
    m_frontEnd.ShowMessage(MessageKind::Information,
                           Message(MessageId::FilesAlreadyListed).arg(PathLines(result.AlreadyListed)));
  }
  Q_EMIT AddFinished(result);
}

int FileList::RowOf(const AudioFileItem* item) const {
  for (int row = Count() - 1; row >= 0; --row) {
    if (m_items[static_cast<std::size_t>(row)].get() == item) return row;
  }
  return -1;
}

// ---- removing ----

void FileList::RemoveItems(QList<int> rows) {
  std::set<int> taken;
  for (const int row : rows) {
    if (row >= 0 && row < Count()) taken.insert(row);
  }
  if (taken.empty()) return;
  // From the last to the first, one run of neighbouring rows at a time: the rows before a run
  // keep their numbers, so each entry is kept with the row it had.
  std::vector<RemovedEntry> removed;
  auto it = taken.rbegin();
  while (it != taken.rend()) {
    const int last = *it;
    int first = last;
    ++it;
    while (it != taken.rend() && *it == first - 1) first = *it++;
    RemoveRange(first, last, removed);
  }
  std::sort(removed.begin(), removed.end(), [](const RemovedEntry& a, const RemovedEntry& b) { return a.Row < b.Row; });
  SetRemoved(std::move(removed));
  Q_EMIT CountTextChanged(ItemCountText());
}

void FileList::Clear() {
  if (!m_items.empty()) {
    std::vector<RemovedEntry> removed;
    RemoveRange(0, Count() - 1, removed);
    SetRemoved(std::move(removed));
  }
  Q_EMIT CountTextChanged(ItemCountText());
}

void FileList::RemoveRange(int first, int last, std::vector<RemovedEntry>& removed) {
  beginRemoveRows({}, first, last);
  const auto begin = m_items.begin() + first;
  const auto end = m_items.begin() + last + 1;
  // Every entry that leaves the list leaves the path index with it.
  int row = first;
  for (auto it = begin; it != end; ++it) {
    m_paths.Remove((*it)->FilePath);
    removed.push_back({row++, std::move(*it)});
  }
  m_items.erase(begin, end);
  endRemoveRows();
}

void FileList::SetRemoved(std::vector<RemovedEntry> removed) {
  const bool was = CanUndoRemoval();
  m_removed = std::move(removed);
  if (was != CanUndoRemoval()) Q_EMIT UndoAvailableChanged(CanUndoRemoval());
}

QList<int> FileList::UndoRemoval() {
  std::vector<RemovedEntry> removed = std::move(m_removed);
  m_removed.clear();
  if (removed.empty()) return {};
  Q_EMIT UndoAvailableChanged(false);
  // In ascending order each entry goes back to the row it had: those before it are back already.
  // Neighbours go back as one run.
  QList<int> rows;
  std::size_t i = 0;
  while (i < removed.size()) {
    const int first = std::min(removed[i].Row, Count());
    std::size_t end = i + 1;
    while (end < removed.size() && removed[end].Row == removed[end - 1].Row + 1) ++end;
    beginInsertRows({}, first, first + static_cast<int>(end - i) - 1);
    for (std::size_t k = i; k < end; ++k) {
      (void)m_paths.Insert(removed[k].Item->FilePath);
      m_items.insert(m_items.begin() + first + static_cast<std::ptrdiff_t>(k - i), std::move(removed[k].Item));
      rows.append(first + static_cast<int>(k - i));
    }
    endInsertRows();
    i = end;
  }
  Q_EMIT CountTextChanged(ItemCountText());
  return rows;
}

QString FileList::ItemCountText() const { return Message(MessageId::TotalFiles).arg(Count()); }

// ---- changing ----

void FileList::ChangeItem(int row, const std::function<void(AudioFileItem&)>& change) {
  change(*m_items.at(static_cast<std::size_t>(row)));
  Q_EMIT dataChanged(index(row, 0), index(row, kListColumnCount - 1));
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

void FileList::SetSpeeds(int row, const SpeedValues& speeds) {
  SetSpeeds(row, speeds.TempoScaling, speeds.PitchShifting, speeds.PlaybackRate);
}

void FileList::SetTags(int row, const TTags& tags) {
  ChangeItem(row, [&tags](AudioFileItem& item) { item.Tags = tags; });
}

// ---- the model ----

int FileList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int FileList::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kListColumnCount; }

QVariant FileList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count() || index.column() >= kListColumnCount) return {};
  const AudioFileItem& item = Item(index.row());
  if (role == Qt::DisplayRole) return ColumnText(item, index.column(), m_decimalSeparator);
  if (role == Qt::DecorationRole && index.column() == 0 && m_decoration) return m_decoration(item.IconIndex);
  return {};
}

QVariant FileList::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kListColumnCount) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole) return ColumnHeaderText(section);
  if (role == Qt::InitialSortOrderRole) return static_cast<int>(Qt::AscendingOrder);
  return {};
}

void FileList::SortByHeaderClick(int column) {
  const bool flip = column == m_sortColumn;
  const Qt::SortOrder order =
      flip ? (m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder) : Qt::AscendingOrder;
  sort(column, order);
}

void FileList::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kListColumnCount) return;
  SetRemoved({});
  const int n = Count();
  QCollator collator;  // the user's locale
  collator.setCaseSensitivity(Qt::CaseSensitive);
  std::vector<QString> keys;
  keys.reserve(static_cast<std::size_t>(n));
  for (const auto& item : m_items) keys.push_back(ColumnText(*item, column, m_decimalSeparator));

  std::vector<int> oldRowOfNewRow(static_cast<std::size_t>(n));
  std::iota(oldRowOfNewRow.begin(), oldRowOfNewRow.end(), 0);
  std::stable_sort(oldRowOfNewRow.begin(), oldRowOfNewRow.end(), [&](int a, int b) {
    return collator.compare(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]) < 0;
  });
  if (order == Qt::DescendingOrder) std::reverse(oldRowOfNewRow.begin(), oldRowOfNewRow.end());

  Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<std::unique_ptr<AudioFileItem>> sorted;
  sorted.reserve(m_items.size());
  std::vector<int> newRowOfOldRow(static_cast<std::size_t>(n));
  for (int newRow = 0; newRow < n; ++newRow) {
    const int oldRow = oldRowOfNewRow[static_cast<std::size_t>(newRow)];
    sorted.push_back(std::move(m_items[static_cast<std::size_t>(oldRow)]));
    newRowOfOldRow[static_cast<std::size_t>(oldRow)] = newRow;
  }
  m_items = std::move(sorted);
  // The selection and the current row follow their entries.
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& old : from) {
    to.append(index(newRowOfOldRow[static_cast<std::size_t>(old.row())], old.column()));
  }
  changePersistentIndexList(from, to);
  m_sortColumn = column;
  m_sortOrder = order;
  Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  Q_EMIT SortColumnChanged(m_sortColumn, m_sortOrder);
}

}  // namespace vt::core
