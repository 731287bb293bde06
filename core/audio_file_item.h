#pragma once
// The record of one file list entry. Owned by the file list; GUI thread.

#include <QString>
#include <cstdint>

#include "core/speed_values.h"
#include "core/tags.h"

namespace vt::core {

struct AudioFileItem {
  QString FilePath;  // full path, exactly as it was handed to the list
  QString FileName;  // the text after the last "/" of FilePath
  QString FileDir;   // FilePath up to and including its last "/"
  std::uint32_t Duration = 0;    // whole seconds, rounded half to even
  std::uint32_t Bitrate = 0;     // average bits per second over the whole file
  std::uint32_t SampleRate = 0;  // Hz
  std::uint32_t Channels = 0;
  double TempoScaling = 0;   // tempo change in percent; 0 = unchanged
  double PitchShifting = 0;  // pitch change in semitones; 0 = unchanged
  double PlaybackRate = 0;   // playback-rate change in percent; 0 = unchanged
  TTags Tags;
  int IconIndex = -1;  // index into the icon cache of the window; -1 = none

  [[nodiscard]] SpeedValues Speeds() const { return {TempoScaling, PitchShifting, PlaybackRate}; }
};

}  // namespace vt::core
