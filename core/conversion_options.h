#pragma once
// The one program-wide set of conversion settings, kept by the preferences store.
// Index fields select an entry of the option tables in conversion/option_tables.h.

#include <QStringList>

namespace vt::core {

struct ConversionOptions {
  QStringList DestFolders;          // newest first, at most 5; entry 0 is the destination
  int OverwritingOption = 0;        // 0 ask, 1 skip, 2 replace, 3 rename
  bool PreserveDirStruct = false;
  bool CreatePlaylist = true;
  bool OpenDestFolder = true;
  int OutputFormat = 0;             // 0 MP3, 1 Ogg Vorbis, 2 M4A (AAC), 3 WAV
  int MP3Bitrate = 8;               // index, 0 to 13 (8 = 128 kbps)
  int MP3SampleRate = 0;            // index, 0 to 4 (0 = automatic)
  int MP3AlgoQuality = 0;           // 0 (max. speed) to 9 (max. quality)
  int OGGBitrate = 7;               // index, 0 to 12 (7 = 128 kbps)
  int OGGSampleRate = 0;            // index, 0 to 4 (0 = automatic)
  int AACQuantizationQuality = 9;   // index, 0 to 18 (9 = 100 %)
  bool DownmixToMono = false;
  bool NormalizeVolume = false;

  friend bool operator==(const ConversionOptions&, const ConversionOptions&) = default;
};

}  // namespace vt::core
