#pragma once
// How one item's conversion tells its progress: the phase it is in and its position in the
// file. A sequential run turns that into the two bars of the item in its list position
// (SequentialItemProgress); a run of several items at once adds it up over all of them.
// Called on the thread that converts the item.

#include <QString>

#include "conversion/progress_reporter.h"

namespace vt::conversion {

enum class ItemPhase {
  Analysing,  // the level pass of normalising
  Encoding,
};

class ItemProgress {
 public:
  virtual ~ItemProgress() = default;
  // A phase begins, the file bar at 0; afterAnalysis is set for the encoding that follows it.
  virtual void BeginPhase(ItemPhase phase, bool afterAnalysis) = 0;
  // The position within the file, 0 to 100, in the current phase.
  virtual void SetPosition(double filePercent) = 0;
};

// The bars of item index of count items in a run where one item is converted at a time.
class SequentialItemProgress final : public ItemProgress {
 public:
  SequentialItemProgress(ProgressReporter& reporter, int index, int count, bool normalizing,
                         QString fileName)
      : m_reporter(reporter), m_index(index), m_count(count), m_normalizing(normalizing),
        m_fileName(std::move(fileName)) {}

  void BeginPhase(ItemPhase phase, bool afterAnalysis) override;
  void SetPosition(double filePercent) override;

 private:
  ProgressReporter& m_reporter;
  const int m_index;
  const int m_count;
  const bool m_normalizing;
  const QString m_fileName;
  ItemPhase m_phase = ItemPhase::Encoding;
};

// The text of a phase's step: "Analysing: name" or "Encoding: name".
[[nodiscard]] QString PhaseText(ItemPhase phase, const QString& fileName);

}  // namespace vt::conversion
