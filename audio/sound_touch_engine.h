#pragma once
// The standard engine: SoundTouch's waveform-similarity stretcher behind the StretchEngine seam,
// driven exactly as the tempo stream always drove it. One owner thread.

#include <memory>

#include "audio/stretch_engine.h"

namespace vt::audio {

// Null when the stretcher refuses the format.
[[nodiscard]] std::unique_ptr<StretchEngine> CreateSoundTouchEngine(int sampleRate, int channels);

}  // namespace vt::audio
