#pragma once
// The tempo trainer's schedule: over the passes of a loop the tempo steps from a start toward a
// target, one step after every N passes; at the target it stays, or with Repeat starts over.
// Pure functions of a settings record; any thread.

namespace vt::core {

struct TrainerSettings {
  bool On = false;
  double StartPercent = -30;   // tempo change of the first pass, percent (-95 to +5000)
  double StepPercent = 5;      // size of each step, percent, > 0 (the sign follows the target)
  double TargetPercent = 0;    // tempo change it stops at, percent
  int EveryPasses = 1;         // passes played at each tempo, >= 1
  bool Repeat = false;         // after the passes at the target, start over
  friend bool operator==(const TrainerSettings&, const TrainerSettings&) = default;
};

// How many tempos the schedule goes through, the start and the target included (1 when they
// are equal or the step is not positive).
[[nodiscard]] int TrainerLevelCount(const TrainerSettings& settings);

// The tempo change in percent of the pass that follows passesPlayed whole passes (0 = the first
// pass): the start, then a step toward the target after every EveryPasses passes, never beyond it.
[[nodiscard]] double TrainerTempoAt(const TrainerSettings& settings, long long passesPlayed);

}  // namespace vt::core
