/*
 * Picks the factory for the requested kind and hands back its result, null included.
 */
#include "audio/stretch_engine.h"

#include "audio/rubber_band_engine.h"
#include "audio/sound_touch_engine.h"

namespace vt::audio {

std::unique_ptr<StretchEngine> CreateStretchEngine(core::TimeStretchEngine kind, int sampleRate, int channels,
                                                   bool speech) {
  switch (kind) {
    case core::TimeStretchEngine::HighQuality:
      return CreateRubberBandEngine(sampleRate, channels, speech);
    case core::TimeStretchEngine::Standard:
      break;
  }
  // Speech is not passed on: for this engine ApplyTimeStretch expresses it through the three
  // windows.
  return CreateSoundTouchEngine(sampleRate, channels);
}

}  // namespace vt::audio
