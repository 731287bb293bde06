#pragma once
// The three speed values of one list item, as the list, the command line and the sliders hold
// them. A plain value; any thread.

namespace vt::core {

struct SpeedValues {
  double TempoScaling = 0;   // tempo change in percent; 0 = unchanged
  double PitchShifting = 0;  // pitch change in semitones; 0 = unchanged
  double PlaybackRate = 0;   // playback-rate change in percent (tempo and pitch together); 0 = unchanged

  [[nodiscard]] bool IsUnchanged() const { return TempoScaling == 0 && PitchShifting == 0 && PlaybackRate == 0; }
  friend bool operator==(const SpeedValues&, const SpeedValues&) = default;
};

}  // namespace vt::core
