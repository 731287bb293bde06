#pragma once
// Reads a whole file's waveform overview fast: a plain decode (no time-stretch), the file split
// into parts decoded side by side on several threads, each part reduced to min/max per column.
// Blocks its caller; call it off the GUI thread (WaveformLoader does).

#include <QString>

#include <atomic>
#include <cstddef>
#include <vector>

#include "core/result.h"
#include "core/waveform_overview.h"

namespace vt::audio {

struct Waveform {
  std::vector<core::PeakRange> Columns;
  double LengthSeconds = 0;  // of the decoded audio
  int SampleRate = 0;        // Hz
};

// columns > 0; threadCount 0 = one per core. cancel (may be null) stops the work soon after it
// becomes true, and the read fails.
[[nodiscard]] core::Result<Waveform> ReadWaveform(const QString& path, std::size_t columns, int threadCount = 0,
                                                const std::atomic<bool>* cancel = nullptr);

}  // namespace vt::audio
