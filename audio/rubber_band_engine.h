#pragma once
// The high-quality engine: Rubber Band's R3 ("finer") stretcher in its real-time mode, all
// channels processed together so that a stereo image stays where it was, behind the
// StretchEngine seam. Its start delay is compensated inside: the first output frame belongs to
// the first input frame. One owner thread.

#include <memory>

#include "audio/stretch_engine.h"

namespace vt::audio {

// Null when the library cannot be set up for that format. For speech: preserved formants.
[[nodiscard]] std::unique_ptr<StretchEngine> CreateRubberBandEngine(int sampleRate, int channels, bool speech = false);

}  // namespace vt::audio
