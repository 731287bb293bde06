#pragma once
// The progress of a run that converts several items at once: the overall bar is the share of
// the whole run done (items done plus the fractions of the running ones); the file bar and its
// step text follow the first unfinished item in list order; the value carries how many items
// are being converted. Owned by the run; any thread (one lock around the reporter).

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <QString>

#include "conversion/item_progress.h"
#include "conversion/progress_reporter.h"

namespace vt::conversion {

class ParallelProgress {
 public:
  ParallelProgress(ProgressReporter& reporter, std::vector<QString> fileNames, bool normalizing);

  // The item's turn has come (its output is being decided): the file bar may follow it.
  void Begin(int index);
  // Its encoding runs: it counts as in progress until End.
  void Started(int index);
  // Converted, skipped or interrupted: its share counts as done.
  void End(int index);
  // What the encoding of the item reports through; valid while this object lives.
  [[nodiscard]] std::unique_ptr<ItemProgress> For(int index);

 private:
  class ItemView;
  enum class Stage { Waiting, Begun, Running, Done };
  struct Slot {
    Stage State = Stage::Waiting;
    ItemPhase Phase = ItemPhase::Encoding;
    double Percent = 0;
  };

  void SetPhase(int index, ItemPhase phase);
  void SetPercent(int index, double percent);
  // Under m_mutex.
  [[nodiscard]] double Fraction(const Slot& slot) const;
  void Publish();

  ProgressReporter& m_reporter;
  const std::vector<QString> m_fileNames;
  const bool m_normalizing;
  std::mutex m_mutex;
  std::vector<Slot> m_slots;  // guarded by m_mutex
  int m_running = 0;
  // Kept as they change, so that a value costs the same at the 50 000th item as at the first.
  std::set<int> m_runningIndices;
  std::size_t m_doneCount = 0;
  std::size_t m_firstUnfinished = 0;
  int m_shownIndex = -1;  // the item and phase of the step on show
  ItemPhase m_shownPhase = ItemPhase::Encoding;
};

}  // namespace vt::conversion
