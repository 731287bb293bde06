/*
 * Merges the progress of items converted at the same time into the one step text and two bars of a
 * ProgressReporter. Each item reports through its own view, which passes phase and percent to the
 * shared owner; the owner updates that item's slot under one mutex and publishes again before
 * letting go. The step on show belongs to the first unfinished item in list order, while the
 * overall bar sums the shares of the whole list. An item goes through Begin, Started and End, or
 * straight from Begin to End when it is skipped or cannot start.
 */
#include "conversion/parallel_progress.h"

#include <algorithm>

#include "conversion/progress_math.h"

namespace vt::conversion {

class ParallelProgress::ItemView final : public ItemProgress {
 public:
  ItemView(ParallelProgress& owner, int index) : m_owner(owner), m_index(index) {}
  void BeginPhase(ItemPhase phase, bool /*afterAnalysis*/) override { m_owner.SetPhase(m_index, phase); }
  void SetPosition(double filePercent) override { m_owner.SetPercent(m_index, filePercent); }

 private:
  ParallelProgress& m_owner;
  const int m_index;
};

// m_slots takes its size from m_fileNames, so the class must declare m_fileNames first.
ParallelProgress::ParallelProgress(ProgressReporter& reporter, std::vector<QString> fileNames, bool normalizing)
    : m_reporter(reporter),
      m_fileNames(std::move(fileNames)),
      m_normalizing(normalizing),
      m_slots(m_fileNames.size()) {}

void ParallelProgress::Begin(int index) {
  const std::lock_guard lock(m_mutex);
  Slot& slot = m_slots[static_cast<std::size_t>(index)];
  slot.State = Stage::Begun;
  slot.Phase = m_normalizing ? ItemPhase::Analysing : ItemPhase::Encoding;
  slot.Percent = 0;
  Publish();
}

void ParallelProgress::Started(int index) {
  const std::lock_guard lock(m_mutex);
  m_slots[static_cast<std::size_t>(index)].State = Stage::Running;
  ++m_running;
  m_runningIndices.insert(index);
  Publish();
}

// An item that never reached Running leaves m_running alone, and a repeated call does not count it
// twice. If item 1 ends while item 0 runs, m_firstUnfinished stays 0; when item 0 ends it moves to
// 2.
void ParallelProgress::End(int index) {
  const std::lock_guard lock(m_mutex);
  Slot& slot = m_slots[static_cast<std::size_t>(index)];
  if (slot.State == Stage::Running) --m_running;
  m_runningIndices.erase(index);
  if (slot.State != Stage::Done) ++m_doneCount;
  slot.State = Stage::Done;
  while (m_firstUnfinished < m_slots.size() && m_slots[m_firstUnfinished].State == Stage::Done) ++m_firstUnfinished;
  Publish();
}

std::unique_ptr<ItemProgress> ParallelProgress::For(int index) { return std::make_unique<ItemView>(*this, index); }

void ParallelProgress::SetPhase(int index, ItemPhase phase) {
  const std::lock_guard lock(m_mutex);
  Slot& slot = m_slots[static_cast<std::size_t>(index)];
  slot.Phase = phase;
  slot.Percent = 0;
  Publish();
}

void ParallelProgress::SetPercent(int index, double percent) {
  const std::lock_guard lock(m_mutex);
  m_slots[static_cast<std::size_t>(index)].Percent = std::clamp(percent, 0.0, 100.0);
  Publish();
}

double ParallelProgress::Fraction(const Slot& slot) const {
  switch (slot.State) {
    case Stage::Waiting:
    case Stage::Begun: return 0;
    case Stage::Done: return 1;
    case Stage::Running: break;
  }
  if (!m_normalizing) return slot.Percent / 100.0;
  // Analysis fills the first half of an item's share and encoding the second: 50 percent gives
  // 0.25 while analysing and 0.75 while encoding.
  return (slot.Phase == ItemPhase::Analysing ? 0.0 : 0.5) + slot.Percent / 200.0;
}

// Needs m_mutex held by the caller, which also keeps the reporter's calls in order.
void ParallelProgress::Publish() {
  // Only running items have a share between none and all.
  double done = static_cast<double>(m_doneCount);
  for (const int running : m_runningIndices) done += Fraction(m_slots[static_cast<std::size_t>(running)]);
  // With four items, one done and one half way, 1.5 * 100 / 4 = 37.5 is shown as 38. The callers
  // index a slot first, so the list is not empty here.
  const int overall = static_cast<int>(RoundHalfEven(done * 100.0 / static_cast<double>(m_slots.size())));

  const auto first = m_slots.begin() + static_cast<std::ptrdiff_t>(m_firstUnfinished);
  const int index = static_cast<int>(m_firstUnfinished);
  // Read before the new count is set, so that a change of the count alone still refreshes the bars
  // below.
  const int countBefore = m_reporter.Current().FilesInProgress;
  m_reporter.SetFilesInProgress(m_running);
  // Files that ended while an earlier one was still running get their step all the same, so
  // that a log written once per step names every file.
  for (int passed = m_shownIndex + 1; passed < index; ++passed) {
    m_shownIndex = passed;
    m_shownPhase = ItemPhase::Encoding;
    m_reporter.StartStep(PhaseText(ItemPhase::Encoding, m_fileNames[static_cast<std::size_t>(passed)]), 100, overall);
  }
  const core::RunProgress before = m_reporter.Current();
  if (first == m_slots.end() || first->State == Stage::Waiting) {
    // Between two turns: the step on show stays.
    if (before.OverallValue != overall || countBefore != m_running)
      m_reporter.SetBars(before.FileValue, overall);
    return;
  }
  const int fileValue = static_cast<int>(RoundHalfEven(first->Percent));
  // The same item moving from analysis to encoding also starts a new step.
  if (index != m_shownIndex || first->Phase != m_shownPhase) {
    m_shownIndex = index;
    m_shownPhase = first->Phase;
    m_reporter.StartStep(PhaseText(first->Phase, m_fileNames[static_cast<std::size_t>(index)]), fileValue, overall);
    return;
  }
  if (before.FileValue != fileValue || before.OverallValue != overall || countBefore != m_running)
    m_reporter.SetBars(fileValue, overall);
}

}  // namespace vt::conversion
