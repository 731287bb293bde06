/*
 * Turns the phase and position of one item into the reporter's two values, the item's own and the
 * whole list's; the phase stored by BeginPhase decides how SetPosition weighs a percentage.
 */
#include "conversion/item_progress.h"

#include "conversion/progress_math.h"
#include "core/message_table.h"

namespace vt::conversion {

QString PhaseText(ItemPhase phase, const QString& fileName) {
  return core::Message(phase == ItemPhase::Analysing ? core::MessageId::Analysing : core::MessageId::Encoding)
      .arg(fileName);
}

void SequentialItemProgress::BeginPhase(ItemPhase phase, bool afterAnalysis) {
  m_phase = phase;
  // The item's own bar restarts at 0 with each phase, while the overall value carries on from the
  // analysis.
  const int overall = afterAnalysis ? OverallAfterAnalysis(m_index, m_count) : OverallAtItemStart(m_index, m_count);
  m_reporter.StartStep(PhaseText(phase, m_fileName), 0, overall);
}

void SequentialItemProgress::SetPosition(double filePercent) {
  const int overall = m_phase == ItemPhase::Analysing
                          ? OverallDuringAnalysis(m_index, m_count, filePercent)
                          : OverallDuringEncoding(m_index, m_count, filePercent, m_normalizing);
  // Rounding affects the item's bar only; the overall value was computed from the unrounded
  // percentage.
  m_reporter.SetBars(static_cast<int>(RoundHalfEven(filePercent)), overall);
}

}  // namespace vt::conversion
