/*
 * Turns speed values and time-stretch settings into stretcher parameters, and those into a time
 * map. StretchParametersFor limits the speeds, derives the playing frequency and leaves the
 * windows, engine and speech flag to ApplyTimeStretch, which can also run alone on existing
 * parameters. SpeedFactor then reduces the result to one number, by which StretchedMs divides
 * source times. The functions share no state.
 */
#include "audio/stretch_parameters.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace vt::audio {

namespace {

// NaN fails both comparisons, so the three checks below refuse it, while Limited turns it into 0.
bool Within(double value, double low, double high) { return value >= low && value <= high; }

// NaN cannot come from the parsers; should it come anyway, it means "unchanged".
double Limited(double value, double low, double high) {
  return std::isnan(value) ? 0.0 : std::clamp(value, low, high);
}

}  // namespace

bool IsAcceptedTempoScaling(double percent) { return Within(percent, kMinTempoScaling, kMaxTempoScaling); }
bool IsAcceptedPitchShifting(double semitones) { return Within(semitones, kMinPitchShifting, kMaxPitchShifting); }
bool IsAcceptedPlaybackRate(double percent) { return Within(percent, kMinPlaybackRate, kMaxPlaybackRate); }

AcceptedRange AcceptedRangeOf(core::SpeedKind kind) {
  switch (kind) {
    case core::SpeedKind::Tempo: return {kMinTempoScaling, kMaxTempoScaling};
    case core::SpeedKind::Pitch: return {kMinPitchShifting, kMaxPitchShifting};
    case core::SpeedKind::Rate: return {kMinPlaybackRate, kMaxPlaybackRate};
  }
  // Reached only by a value outside the enumerators; the range then holds nothing but 0.
  return {0, 0};
}

std::int64_t PlaybackFrequency(std::uint32_t sampleRate, double playbackRate) {
  return static_cast<std::int64_t>(sampleRate) +
         core::RoundHalfEven(static_cast<double>(sampleRate) * playbackRate / 100.0);
}

core::TimeStretchSettings LimitedTimeStretch(const core::TimeStretchSettings& settings) {
  return {std::clamp(settings.SequenceLength, 0, kMaxTimeStretchMs),
          std::clamp(settings.SeekWindow, 0, kMaxTimeStretchMs),
          std::clamp(settings.OverlapLength, 0, kMaxTimeStretchMs), settings.Engine, settings.Content};
}

StretchParameters StretchParametersFor(const core::SpeedValues& speeds, const core::TimeStretchSettings& settings,
                                       std::uint32_t sampleRate) {
  StretchParameters p;
  // Limited while still a double; both bounds are exact as floats, so narrowing cannot step past
  // them.
  p.TempoPercent = static_cast<float>(Limited(speeds.TempoScaling, kMinTempoScaling, kMaxTempoScaling));
  p.PitchSemitones = static_cast<float>(Limited(speeds.PitchShifting, kMinPitchShifting, kMaxPitchShifting));
  const double rate = Limited(speeds.PlaybackRate, kMinPlaybackRate, kMaxPlaybackRate);
  // Rounding may land a hair outside 1/20 .. 20 times the file's rate; the stretcher would
  // refuse that, so the frequency is kept inside.
  const double hz = std::clamp(static_cast<double>(PlaybackFrequency(sampleRate, rate)), sampleRate / 20.0,
                               sampleRate * 20.0);
  // At 11025 Hz and -95 % the rounded frequency is 551, below 11025 / 20, so 551.25 is stored.
  p.RateHz = static_cast<float>(hz);
  ApplyTimeStretch(p, settings);
  return p;
}

void ApplyTimeStretch(StretchParameters& parameters, const core::TimeStretchSettings& settings) {
  const core::TimeStretchSettings limited = LimitedTimeStretch(settings);
  parameters.SequenceMs = limited.SequenceLength;
  parameters.SeekWindowMs = limited.SeekWindow;
  parameters.OverlapMs = limited.OverlapLength;
  parameters.Engine = limited.Engine;
  parameters.Speech = limited.Content == core::StretchContent::Speech;
  // Tests the engine and speech flag just stored, so it must follow those assignments; the user's
  // windows are overwritten only for this pairing.
  if (parameters.Speech && parameters.Engine == core::TimeStretchEngine::Standard) {
    parameters.SequenceMs = kSpeechSequenceMs;
    parameters.SeekWindowMs = kSpeechSeekWindowMs;
    parameters.OverlapMs = kSpeechOverlapMs;
  }
}

double SpeedFactor(const StretchParameters& parameters, std::uint32_t sampleRate) {
  const double tempo = 1.0 + parameters.TempoPercent / 100.0;
  // +20 % tempo played at 48510 Hz from 44100 Hz gives 1.2 * 1.1 = 1.32.
  const double rate = parameters.RateHz > 0 && sampleRate > 0 ? parameters.RateHz / double(sampleRate) : 1.0;
  const double factor = tempo * rate;
  // A tempo of -100 % or less would give zero or a negative factor, which no time can be divided
  // by.
  return factor > 0 ? factor : 1.0;
}

std::int64_t StretchedMs(std::int64_t sourceMs, double speedFactor) {
  // At factor 1.32, 10000 ms lands at 7576 ms; halves round away from zero.
  return std::llround(double(sourceMs) / (speedFactor > 0 ? speedFactor : 1.0));
}

}  // namespace vt::audio
