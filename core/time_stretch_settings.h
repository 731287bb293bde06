#pragma once
// The time-stretch settings of the preferences: the engine and the standard engine's three
// windows in milliseconds. A plain value; any thread.

namespace vt::core {

// Which engine stretches the samples; the numbers are the preference's stored values.
enum class TimeStretchEngine {
  Standard = 0,     // waveform-similarity stretcher; its three windows below apply
  HighQuality = 1,  // phase-vocoder stretcher with transient handling; slower, ignores the windows
};

// What the stretcher is tuned for; the numbers are the preference's stored values.
enum class StretchContent {
  Music = 0,   // the engines' general settings
  Speech = 1,  // voices: the standard engine's windows and the high-quality engine's options for speech
};

// How many values each of the two enums has, for the stored value's range.
inline constexpr int kTimeStretchEngineCount = 2;
inline constexpr int kStretchContentCount = 2;

// The overlap the program starts with when the preferences file names none.
inline constexpr int kDefaultOverlapLength = 8;

struct TimeStretchSettings {
  int SequenceLength = 0;                      // sequence length in ms; 0 = automatic
  int SeekWindow = 0;                          // seek window in ms; 0 = automatic
  int OverlapLength = kDefaultOverlapLength;   // overlap in ms
  TimeStretchEngine Engine = TimeStretchEngine::Standard;
  StretchContent Content = StretchContent::Music;

  friend bool operator==(const TimeStretchSettings&, const TimeStretchSettings&) = default;
};

}  // namespace vt::core
