#pragma once
// The file list: the working set of files, in list order, each with its AudioFileItem, and the
// path index that keeps a file from being listed twice; a Qt table model with the list view's
// four columns. Lives on the GUI thread; files are probed on a thread pool of its own, and the
// folders named in an add are scanned on a thread of its own.

#include <QAbstractTableModel>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/audio_file_item.h"
#include "core/probe_result.h"
#include "core/sorted_file_path_list.h"

namespace vt::core {

class FrontEnd;

class FileList : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The small icon of a file, as an index into the view's icon cache; asked once per new
  // entry, on the GUI thread.
  using IconIndexFunction = std::function<int(const QString& path)>;
  // What the view shows as an entry's icon (a QIcon in a QVariant) for its IconIndex.
  using DecorationFunction = std::function<QVariant(int iconIndex)>;
  // The files of a folder named in an add, in the order they are added; called on the list's
  // scan thread. stop turns true when the list goes: the scan may end early then, as its
  // result is not used.
  using FolderScanFunction = std::function<QStringList(const QString& folder, const std::atomic<bool>& stop)>;
  // The paths of an add, found on the list's scan thread; stop as for a folder scan.
  using PathSearch = std::function<QStringList(const std::atomic<bool>& stop)>;

  // How AddWithFoldersAsync reads its paths.
  enum class FolderRule {
    FoldersOnly,   // each path is a folder; one that is not adds nothing
    FileOrFolder,  // a folder stands for its files, any other path is a file
  };

  struct AddResult {
    int AddedCount = 0;
    int FirstAddedRow = -1;  // its row when the add ended; -1 when nothing was added (or it left)
    QStringList NotRecognized;
    QStringList AlreadyListed;
  };

  // probe must be callable from several threads at once.
  FileList(ProbeFunction probe, FrontEnd& frontEnd, QObject* parent = nullptr);
  // Drops the adds not yet probed and waits for the probes that are running.
  ~FileList() override;

  // Without one every item gets IconIndex -1.
  void SetIconIndexFunction(IconIndexFunction iconIndex);
  // Without one no column has an icon.
  void SetDecorationFunction(DecorationFunction decoration);
  // For the pitch texts; the user's numeric locale by default.
  void SetDecimalSeparator(QChar separator);
  // How many probes run at once; one per core by default.
  void SetProbeThreadCount(int count);
  // Set before the first add that names a folder. Without one (or with an empty one) a folder's
  // supported audio files, WMA not among them, are found by the recursive walk.
  void SetFolderScanFunction(FolderScanFunction scan);

  // Adding: each path that is not listed yet is probed (on the pool, several at once) and the
  // files that decode are appended in the order of the paths, whatever order the probes end
  // in; a path named several times is probed and added once, and named once in a report. When the whole add is in: the count text is
  // refreshed, the sort column cleared if something was added, FirstItemAdded emitted, the
  // reports go to the front end (the warning about unrecognised files first, then the note
  // about files already listed), and AddFinished is emitted. Adds queue up: each one starts
  // only when the one before is in, so they behave as if made one after the other.
  //
  // Returns at once; entries appear as their probes and those before them are done.
  void AddItemsToFileListAsync(const QStringList& paths);
  // The same, with the folders among paths first scanned on the list's scan thread (one scan at
  // a time, in the order of the adds), so that a slow folder does not hold up the GUI thread: a
  // folder's files take its place. The add keeps its place in the queue meanwhile, and counts
  // as under way (IsAdding, AddProgress). An add whose folders hold no file at all ends without
  // a trace: no count refresh, no reports, no AddFinished, as if it had never been asked for.
  void AddWithFoldersAsync(const QStringList& paths, FolderRule rule);
  // The same with the paths that search finds on the scan thread. whenFound is called on the GUI
  // thread once they are found and the adds before are in, before this add's entries and
  // reports. Unlike a folder add, this one always ends with its count refresh and AddFinished,
  // also when nothing was found.
  void AddFoundAsync(PathSearch search, std::function<void()> whenFound = {});
  // The same, returning when the add is in (after any add still queued). For the start-up,
  // before the event loop runs; the calling thread waits, the probes still run on the pool.
  AddResult AddItemsToFileList(const QStringList& paths);
  [[nodiscard]] bool IsAdding() const { return !m_jobs.empty(); }

  // Removes the entries at these rows (any order, duplicates ignored); nothing at all
  // happens, not even a count refresh, when no valid row is given.
  void RemoveItems(QList<int> rows);
  // Removes every entry and refreshes the count text.
  void Clear();
  // The last RemoveItems or Clear that took entries out can be undone until an add brings
  // entries in or the list is sorted: UndoRemoval puts them back where they stood, with their
  // speeds and tags, and returns their rows (ascending); nothing when there is nothing to undo.
  [[nodiscard]] bool CanUndoRemoval() const { return !m_removed.empty(); }
  QList<int> UndoRemoval();

  [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
  [[nodiscard]] const AudioFileItem& Item(int row) const { return *m_items.at(static_cast<std::size_t>(row)); }
  [[nodiscard]] bool Contains(const QString& path) const { return m_paths.Contains(path); }
  // "Total files: %1" with Count().
  [[nodiscard]] QString ItemCountText() const;

  // The changeable parts of an item; each emits dataChanged for the row.
  void SetTempoScaling(int row, double percent);
  void SetPitchShifting(int row, double semitones);
  void SetPlaybackRate(int row, double percent);
  void SetSpeeds(int row, double tempoPercent, double pitchSemitones, double ratePercent);
  void SetSpeeds(int row, const SpeedValues& speeds);
  void SetTags(int row, const TTags& tags);

  // A click on a column header: the sort column's direction flips, another column becomes the
  // sort column, ascending.
  void SortByHeaderClick(int column);
  [[nodiscard]] int SortColumn() const { return m_sortColumn; }  // -1 = not sorted by a column
  [[nodiscard]] Qt::SortOrder SortOrder() const { return m_sortOrder; }

  // QAbstractItemModel. DisplayRole gives the column texts, DecorationRole of column 0 the
  // icon; headers give their texts and InitialSortOrderRole ascending, so that a QHeaderView
  // sorts a newly clicked column ascending as SortByHeaderClick does.
  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role = Qt::DisplayRole) const override;
  // Reorders the whole list by the column's texts, compared locale-aware and case-sensitive;
  // a descending sort is the reversal of the ascending order. The new order is kept.
  // Column -1 (a view without a sort column) changes nothing.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 Q_SIGNALS:
  // Emitted after every add, removal and clearing with the new item count text.
  void CountTextChanged(const QString& text);
  // The first entry added by one add, before its reports are shown; the view selects it
  // when nothing is selected.
  void FirstItemAdded(int row);
  // The sort column (-1 = none) and direction changed; the view sets its header's mark.
  void SortColumnChanged(int column, Qt::SortOrder order);
  // Probes done of all queued adds; (0, total) when an add is queued, (total, total) when the
  // last one is in.
  void AddProgress(int done, int total);
  // One add is in and its reports have been shown.
  void AddFinished(const vt::core::FileList::AddResult& result);
  // CanUndoRemoval changed.
  void UndoAvailableChanged(bool available);

 private:
  struct AddJob;
  // An entry taken out by the last removal, with the row it had before.
  struct RemovedEntry {
    int Row = 0;
    std::unique_ptr<AudioFileItem> Item;
  };

  std::shared_ptr<AddJob> QueueAdd(const QStringList& paths, bool notify);
  // Marks the paths already listed or named before in the add, and probes the others.
  void StartProbes(const std::shared_ptr<AddJob>& job);
  void QueueSearch(PathSearch search, std::function<void()> whenFound, bool tracelessWhenEmpty);
  void StartScan(const std::shared_ptr<AddJob>& job);
  // The adds whose scan is over get their paths and their probes; waitFor: the calling thread
  // waits for that add's scan.
  void TakeInScans(const AddJob* waitFor);
  void PostTakeIn();
  void StartProbe(const std::shared_ptr<AddJob>& job, qsizetype i);
  // Takes in the results that are ready, in order, and finishes the adds that are complete.
  // waitFor: the calling thread waits for that add's probes instead of returning.
  void TakeInResults(const AddJob* waitFor = nullptr);
  void InsertReady(AddJob& job);
  void FinishAdd(AddJob& job);
  // Probes done of the adds queued since the queue was last empty.
  [[nodiscard]] int ProbedPaths() const;
  // AddProgress now, also while a report box holds up the take-in.
  void EmitCurrentAddProgress();
  // Takes the entries out, appending them to removed (rows as before this call).
  void RemoveRange(int first, int last, std::vector<RemovedEntry>& removed);
  // A new removal, an add or a sort: the last removal can no longer be undone as it was.
  void SetRemoved(std::vector<RemovedEntry> removed);
  void ChangeItem(int row, const std::function<void(AudioFileItem&)>& change);
  [[nodiscard]] int RowOf(const AudioFileItem* item) const;

  ProbeFunction m_probe;
  FrontEnd& m_frontEnd;
  FolderScanFunction m_scanFolder;
  IconIndexFunction m_iconIndex;
  DecorationFunction m_decoration;
  QChar m_decimalSeparator;
  // Declared first so that it outlives every entry.
  SortedFilePathList m_paths;
  std::vector<std::unique_ptr<AudioFileItem>> m_items;
  std::vector<RemovedEntry> m_removed;  // ascending rows; empty: nothing to undo
  int m_sortColumn = -1;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

  std::deque<std::shared_ptr<AddJob>> m_jobs;  // front = the add being taken in
  int m_queuedTotal = 0;  // paths of the adds in m_jobs and of those finished since it was empty
  bool m_takingIn = false;  // a report box's event loop must not take in the next add meanwhile
  bool m_takeInAgain = false;
  std::atomic<bool> m_takeInPosted{false};  // a take-in is on its way to the GUI thread
  int m_finishedPaths = 0;  // paths of the adds finished since the queue was last empty
  QThreadPool m_scanPool;  // one thread: the folders are scanned in the order of their adds
  QThreadPool m_pool;  // last: destroyed (and waited for) before anything a probe reports to
};

}  // namespace vt::core
