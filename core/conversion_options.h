#pragma once
// The one program-wide set of conversion settings, kept by the preferences store.
// Index fields select an entry of the option tables in conversion/option_tables.h.

#include <QStringList>

namespace vt::core {

// The output format; its value is the stored index and the setup dialog's item. What differs
// between the formats stands in one table (conversion/option_tables.h).
// New formats are appended, so that a stored value keeps its meaning.
enum class OutputFormatKind { MP3 = 0, OGG = 1, AAC = 2, WAV = 3, M4B = 4, FLAC = 5, OPUS = 6 };
// What a run does with an output file that exists already; the value is the stored index.
enum class OverwriteMode { Ask = 0, Skip = 1, Replace = 2, Rename = 3 };

struct ConversionOptions {
  QStringList DestFolders;          // newest first, at most 5; entry 0 is the destination
  OverwriteMode OverwritingOption = OverwriteMode::Ask;
  bool PreserveDirStruct = false;
  bool CreatePlaylist = true;
  bool OpenDestFolder = true;
  OutputFormatKind OutputFormat = OutputFormatKind::MP3;
  int MP3Bitrate = 8;               // index, 0 to 13 (8 = 128 kbps)
  int MP3SampleRate = 0;            // index, 0 to 4 (0 = automatic)
  int MP3AlgoQuality = 0;           // 0 (max. speed) to 9 (max. quality)
  int OGGBitrate = 7;               // index, 0 to 12 (7 = 128 kbps)
  int OGGSampleRate = 0;            // index, 0 to 4 (0 = automatic)
  int AACQuantizationQuality = 9;   // index, 0 to 18 (9 = 100 %)
  int M4BQuantizationQuality = 9;   // index, 0 to 18, as AACQuantizationQuality
  int FLACCompressionLevel = 5;     // 0 (fastest) to 8 (smallest)
  int OpusBitrate = 5;              // index, 0 to 10 (5 = 64 kbps)
  bool DownmixToMono = false;
  bool NormalizeVolume = false;

  friend bool operator==(const ConversionOptions&, const ConversionOptions&) = default;
};

}  // namespace vt::core
