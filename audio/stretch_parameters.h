#pragma once
// The one mapping from an item's speed values and the time-stretch settings to the parameters
// of its tempo stream, shared by the preview and the conversion so that both sound the same.
// Pure functions; any thread.

#include <cstdint>

#include "core/speed_scale.h"
#include "core/speed_values.h"
#include "core/time_stretch_settings.h"

namespace vt::audio {

// What the time-stretcher can take of each speed value; the command line refuses the rest.
inline constexpr double kMinTempoScaling = -95;     // percent
inline constexpr double kMaxTempoScaling = 5000;    // percent
inline constexpr double kMinPitchShifting = -60;    // semitones
inline constexpr double kMaxPitchShifting = 60;     // semitones
inline constexpr double kMinPlaybackRate = -95;     // percent (1/20 of the file's rate)
inline constexpr double kMaxPlaybackRate = 1900;    // percent (20 times the file's rate)
// The standard engine's windows for speech, in ms, which replace the three settings for it.
// Chosen by measurement (bench/speech_setting_bench.sh --sweep, the mel-cepstral distortion
// against espeak-ng's own faster speech at +50 % and +80 %): a sequence of 20 ms was the
// closest of 10 to 40 ms and automatic (14.6 dB against 15.8 dB for the automatic windows);
// the seek window mattered little (15 ms and automatic within 0.02 dB).
inline constexpr int kSpeechSequenceMs = 20;
inline constexpr int kSpeechSeekWindowMs = 15;
inline constexpr int kSpeechOverlapMs = 8;

// The longest time-stretch setting handed over, in ms; longer ones are limited to it.
inline constexpr int kMaxTimeStretchMs = 10000;

[[nodiscard]] bool IsAcceptedTempoScaling(double percent);
[[nodiscard]] bool IsAcceptedPitchShifting(double semitones);
[[nodiscard]] bool IsAcceptedPlaybackRate(double percent);

struct AcceptedRange {
  double Min;
  double Max;
};
// The limits above of one kind of speed value.
[[nodiscard]] AcceptedRange AcceptedRangeOf(core::SpeedKind kind);

// The parameters of a tempo stream, in the stretcher's units.
struct StretchParameters {
  double TempoPercent = 0;    // tempo change in percent, -95 to +5000; 0 = unchanged
  double PitchSemitones = 0;  // pitch change in semitones, -60 to +60; 0 = unchanged
  double RateHz = 0;          // the frequency the file is played at (its own rate, or 0 = unchanged)
  int SequenceMs = 0;         // 0 = automatic, up to 10000
  int SeekWindowMs = 0;       // 0 = automatic, up to 10000
  int OverlapMs = core::kDefaultOverlapLength;  // 1 to 10000; 0 = the stretcher's default (8)
  // For live changes (the preview): where changing the running stretcher would glitch, it is
  // restarted at the point reached instead, cross-fading over 10 ms; never a mute.
  bool PreventClick = false;
  // Which engine stretches; the three windows above apply to the standard engine only.
  core::TimeStretchEngine Engine = core::TimeStretchEngine::Standard;
  // Tuned for voices: the standard engine gets the speech windows (StretchParametersFor sets
  // them), the high-quality engine its speech options.
  bool Speech = false;

  friend bool operator==(const StretchParameters&, const StretchParameters&) = default;
};

// The sample rate a playback-rate change plays at: sampleRate + round(sampleRate * rate / 100),
// halves to even. 44100 Hz at +10 % gives 48510; at +0.5 % 44320.
[[nodiscard]] std::int64_t PlaybackFrequency(std::uint32_t sampleRate, double playbackRate);

// The time-stretch settings limited to what the stretcher takes (0 to 10000 ms each).
[[nodiscard]] core::TimeStretchSettings LimitedTimeStretch(const core::TimeStretchSettings& settings);

// The parameters for a file of sampleRate Hz. The values pass through 32-bit floats, the
// precision the stretcher's attributes have always had; speed values beyond what the stretcher
// can take are limited to it, the time-stretch settings as LimitedTimeStretch. PreventClick
// stays off (the preview turns it on).
[[nodiscard]] StretchParameters StretchParametersFor(const core::SpeedValues& speeds,
                                                     const core::TimeStretchSettings& settings,
                                                     std::uint32_t sampleRate);

// Sets the time-stretch part of parameters from settings, as StretchParametersFor does: the
// three windows limited as LimitedTimeStretch (the speech windows instead for speech on the
// standard engine), the engine and Speech. The speed part and PreventClick are kept, so that a
// running preview takes new settings without touching its speeds.
void ApplyTimeStretch(StretchParameters& parameters, const core::TimeStretchSettings& settings);

// How many times faster than the source its output plays: the tempo factor (1 + tempo / 100)
// times the rate factor (the frequency played at over sampleRate, a RateHz of 0 being the
// file's own). The factor the stretch applies, from the same values; 1 when nothing changes.
[[nodiscard]] double SpeedFactor(const StretchParameters& parameters, std::uint32_t sampleRate);

// Where a moment of the source lands in the output, in ms: sourceMs / speedFactor, rounded to
// the ms. The one time map of the stretch, a pure function so that other steps that move time
// (a filter that shortens pauses) can compose theirs with it.
[[nodiscard]] std::int64_t StretchedMs(std::int64_t sourceMs, double speedFactor);

// Changes some parameters of a tempo stream or a playback and keeps the others:
//   Adjust(stream, [](StretchParameters& p) { p.TempoPercent = 20; });
template <typename Target, typename Edit>
void Adjust(Target& target, Edit&& edit) {
  StretchParameters parameters = target.Parameters();
  edit(parameters);
  target.SetParameters(parameters);
}

}  // namespace vt::audio
