#pragma once
// The tempo of a piece in beats per minute, estimated from its sound: an onset-strength
// envelope (spectral flux), its autocorrelation, and a comb over many beat periods that finds the
// period to a small fraction of a frame. Pure computation; any thread.

#include <atomic>
#include <optional>
#include <vector>

namespace vt::core {

struct BpmEstimate {
  // Beats per minute, 40 to 240; none when the sound has no steady beat.
  std::optional<double> Bpm;
  // Twice Bpm when the beat could as well be counted that fast (eighths as strong as the
  // quarters): said rather than chosen silently.
  std::optional<double> DoubleBpm;
  // How periodic the onsets are at that tempo, 0 (not at all) to 1 (a click track).
  double Clarity = 0;
};

// mono: the samples, -1..1, at sampleRate Hz (8000 to 192000); a minute or two suffice and
// more costs time without adding much. cancel, when set, stops the work early (an empty result).
[[nodiscard]] BpmEstimate EstimateBpm(const std::vector<float>& mono, int sampleRate,
                                      const std::atomic<bool>* cancel = nullptr);

// How much faster a file's beat is heard with these tempo and playback-rate changes (percent):
// a detected BPM times this is the BPM the listener hears.
[[nodiscard]] double HeardFactor(double tempoPercent, double ratePercent);

}  // namespace vt::core
