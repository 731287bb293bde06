#pragma once
// The file list: the working set of files, in list order, each with its AudioFileItem, and the
// path index that keeps a file from being listed twice. A model without widgets: a view shows
// it through the row accessors and follows it through the signals. GUI thread only.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/audio_file_item.h"
#include "core/probe_result.h"
#include "core/sorted_file_path_list.h"

namespace vt::core {

class FrontEnd;

class FileList : public QObject {
  Q_OBJECT

 public:
  // The small icon of a file, as an index into the view's icon cache.
  using IconIndexFunction = std::function<int(const QString& path)>;
  // The text of one column for an item, as the view shows it; sorting compares these.
  using ColumnText = std::function<QString(const AudioFileItem& item)>;

  struct AddResult {
    int AddedCount = 0;
    int FirstAddedRow = -1;  // -1 when nothing was added
    QStringList NotRecognized;
    QStringList AlreadyListed;
  };

  FileList(ProbeFunction probe, FrontEnd& frontEnd, QObject* parent = nullptr);
  ~FileList() override;

  // Without one every item gets IconIndex -1.
  void SetIconIndexFunction(IconIndexFunction iconIndex);

  // Probes each path in order and appends the files that decode and are not listed yet.
  // Then: the count text is refreshed, the sort column cleared when something was added,
  // FirstItemAdded is emitted, and the reports go to the front end, the warning about
  // unrecognised files first, then the note about files already listed.
  AddResult AddItemsToFileList(const QStringList& paths);
  // Removes the entries at these rows (any order, duplicates ignored); nothing at all
  // happens, not even a count refresh, when no valid row is given.
  void RemoveItems(QList<int> rows);
  // Removes every entry and refreshes the count text.
  void Clear();

  [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
  [[nodiscard]] const AudioFileItem& Item(int row) const { return *m_items.at(static_cast<std::size_t>(row)); }
  [[nodiscard]] bool Contains(const QString& path) const { return m_paths.Contains(path); }
  // "Total files: %1" with Count().
  [[nodiscard]] QString ItemCountText() const;

  // The changeable parts of an item; each emits ItemChanged(row).
  void SetTempoScaling(int row, double percent);
  void SetPitchShifting(int row, double semitones);
  void SetPlaybackRate(int row, double percent);
  void SetSpeeds(int row, double tempoPercent, double pitchSemitones, double ratePercent);
  void SetTags(int row, const TTags& tags);

  // Reorders the whole list by the column's texts, compared locale-aware and case-sensitive;
  // a descending sort is the reversal of the ascending order. The new order is kept.
  void Sort(int column, Qt::SortOrder order, const ColumnText& text);
  [[nodiscard]] int SortColumn() const { return m_sortColumn; }  // -1 = not sorted by a column
  [[nodiscard]] Qt::SortOrder SortOrder() const { return m_sortOrder; }

 Q_SIGNALS:
  void RowsAboutToBeInserted(int first, int last);
  void RowsInserted(int first, int last);
  void RowsAboutToBeRemoved(int first, int last);
  void RowsRemoved(int first, int last);
  void LayoutAboutToBeChanged();
  // newRowOfOldRow[old] is the row that entry has now.
  void LayoutChanged(const QList<int>& newRowOfOldRow);
  void ItemChanged(int row);
  void SortColumnChanged(int column, Qt::SortOrder order);
  // Emitted after every add, removal and clearing with the new item count text.
  void CountTextChanged(const QString& text);
  // The first entry added by one AddItemsToFileList call, before its reports are shown; the
  // view selects it when nothing is selected.
  void FirstItemAdded(int row);

 private:
  void RemoveRange(int first, int last);
  void ChangeItem(int row, const std::function<void(AudioFileItem&)>& change);

  ProbeFunction m_probe;
  FrontEnd& m_frontEnd;
  IconIndexFunction m_iconIndex;
  // Declared first so that it outlives every entry.
  SortedFilePathList m_paths;
  std::vector<std::unique_ptr<AudioFileItem>> m_items;
  int m_sortColumn = -1;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

}  // namespace vt::core
