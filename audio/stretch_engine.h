#pragma once
// The seam between a tempo stream and the engine that stretches its samples: put samples in,
// take what is ready out, change tempo, pitch and rate between calls. The tempo stream drives
// it (draining, length and position bookkeeping); nothing above the tempo stream sees it.
// Owned and used by one thread at a time.

#include <cstddef>
#include <memory>

#include "core/time_stretch_settings.h"

namespace vt::audio {

class StretchEngine {
 public:
  virtual ~StretchEngine() = default;
  StretchEngine() = default;
  StretchEngine(const StretchEngine&) = delete;
  StretchEngine& operator=(const StretchEngine&) = delete;

  [[nodiscard]] virtual core::TimeStretchEngine Kind() const = 0;
  // Tempo change in percent, pitch change in semitones, rate as played Hz / the file's Hz.
  // Takes effect for the samples put in from now on.
  virtual void SetSpeed(double tempoPercent, double pitchSemitones, double rate) = 0;
  // Whether going from the speed in force to this one live would glitch (the engine reorders
  // its inner stages and drops what they hold): the tempo stream then restarts it at the point
  // reached and cross-fades instead.
  [[nodiscard]] virtual bool BreaksLive(double /*tempoPercent*/, double /*pitchSemitones*/, double /*rate*/) const {
    return false;
  }
  // The standard engine's sequence, seek window and overlap in ms (0 = automatic for the first
  // two); an engine without such windows ignores them.
  virtual void SetWindows(int sequenceMs, int seekWindowMs, int overlapMs) = 0;
  // Whether the engine as made serves speech (or music): false means one is made anew for it.
  [[nodiscard]] virtual bool Serves(bool /*speech*/) const { return true; }
  // Input frames per output frame under the current speed: output = input / Speed().
  [[nodiscard]] virtual double Speed() const = 0;

  // Interleaved frames of the stream's channel count.
  virtual void Put(const float* interleaved, std::size_t frames) = 0;
  // Output frames ready to be received.
  [[nodiscard]] virtual std::size_t Available() const = 0;
  // Moves up to maxFrames ready frames out; returns how many.
  virtual std::size_t Receive(float* interleaved, std::size_t maxFrames) = 0;
  // Input frames put in that have not yet become output (the engine's own delay).
  [[nodiscard]] virtual double Unprocessed() const = 0;
  // Keeps only the first frames of the ready output: the end of a drain with silence.
  virtual void KeepAvailable(std::size_t frames) = 0;
  // Forgets everything put in and produced; the speed and windows stay.
  virtual void Clear() = 0;
};

// The engine of that kind for a stream's format, made for speech or for music; null when it
// cannot take that format.
[[nodiscard]] std::unique_ptr<StretchEngine> CreateStretchEngine(core::TimeStretchEngine kind, int sampleRate,
                                                                 int channels, bool speech = false);

}  // namespace vt::audio
