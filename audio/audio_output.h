#pragma once
// The playback seam: something that plays PCM by calling back for it on its own thread. The
// real one is SDL's audio output; the recording one stores what it would play, for tests and
// measurements. Opened, started and stopped from the owner's thread.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/result.h"

namespace vt::audio {

// Fills frames interleaved frames into dst and returns how many of them are real audio (the
// rest it sets to silence). Runs on the output's thread: must not lock, allocate or block.
using RenderCallback = std::function<std::size_t(std::int16_t* dst, std::size_t frames)>;

struct OutputFormat {
  int SampleRate = 44100;  // Hz
  int Channels = 2;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Opens the device for this format, stopped; the reason tells why the device could not be
  // opened. The callback is kept until Close().
  [[nodiscard]] virtual core::Result<void> Open(const OutputFormat& format, RenderCallback render) = 0;
  virtual void Start() = 0;  // callbacks begin
  virtual void Stop() = 0;   // no callback runs any more once this returns
  virtual void Close() = 0;  // stops and releases the device; safe to call twice
  // How long a rendered frame takes to be heard: the device's buffer, in seconds.
  [[nodiscard]] virtual double BufferSeconds() const = 0;
  // The device went away while open (the sound server ended, the card was unplugged): it
  // will not call back again.
  [[nodiscard]] virtual bool Lost() const { return false; }
};

// The default output device through SDL2 (PipeWire, PulseAudio, ALSA... whatever SDL finds;
// SDL_AUDIODRIVER may pick one, e.g. "dummy" or "disk" for tests).
[[nodiscard]] std::unique_ptr<AudioOutput> CreateSdlAudioOutput();

}  // namespace vt::audio
