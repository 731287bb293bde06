#pragma once
// The three time-stretch settings of the preferences, in milliseconds. A plain value; any thread.

namespace vt::core {

// The overlap the program starts with when the preferences file names none.
inline constexpr int kDefaultOverlapLength = 8;

struct TimeStretchSettings {
  int SequenceLength = 0;                      // sequence length in ms; 0 = automatic
  int SeekWindow = 0;                          // seek window in ms; 0 = automatic
  int OverlapLength = kDefaultOverlapLength;   // overlap in ms

  friend bool operator==(const TimeStretchSettings&, const TimeStretchSettings&) = default;
};

}  // namespace vt::core
