/*
 * Computes each pass's tempo from the pass count alone, so no progress is stored between calls.
 */
#include "core/tempo_trainer.h"

#include <algorithm>
#include <cmath>

namespace vt::core {

int TrainerLevelCount(const TrainerSettings& settings) {
  const double span = std::abs(settings.TargetPercent - settings.StartPercent);
  // The negated comparisons also catch NaN, leaving a single level.
  if (!(settings.StepPercent > 0) || !(span > 0) || !std::isfinite(span)) return 1;
  // A last, shorter step lands on the target exactly; a tiny remainder from rounding is none.
  const double steps = std::ceil(span / settings.StepPercent - 1e-9);
  return int(std::min(steps, 1e6)) + 1;
}

double TrainerTempoAt(const TrainerSettings& settings, long long passesPlayed) {
  const long long every = std::max(1, settings.EveryPasses);
  const long long levels = TrainerLevelCount(settings);
  long long level = std::max(0LL, passesPlayed) / every;
  level = settings.Repeat ? level % levels : std::min(level, levels - 1);
  // The last level returns the target itself: from -30 to 0 in steps of 7, level 5 gives 0, not
  // the +5 that stepping would reach.
  if (level == levels - 1) return levels == 1 ? settings.StartPercent : settings.TargetPercent;
  const double direction = settings.TargetPercent >= settings.StartPercent ? 1.0 : -1.0;
  return settings.StartPercent + direction * settings.StepPercent * double(level);
}

}  // namespace vt::core
