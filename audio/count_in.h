#pragma once
// One bar of count-in clicks for the preview: short decaying tone bursts, the first of the
// bar higher, so the player hears where the pass begins. Pure; any thread.

#include <vector>

namespace vt::audio {

struct CountInBeat {
  int Clicks = 4;                // clicks in the bar, 1 to 16
  double IntervalSeconds = 1.0;  // from one click to the next, 0.1 to 4 s
  friend bool operator==(const CountInBeat&, const CountInBeat&) = default;
};

// The bar as interleaved samples (-1 to 1) at rate Hz: a click at the start of each interval,
// silence after the last one up to the bar's end, where the pass begins.
[[nodiscard]] std::vector<float> CountInBar(const CountInBeat& beat, int rate, int channels);

}  // namespace vt::audio
