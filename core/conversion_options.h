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

// How many entries each option list has: a stored index runs from 0 to one less. The lists
// themselves are conversion's (conversion/option_tables.cpp holds its tables to these counts);
// the counts stand here so that the preferences file takes every index the lists know.
inline constexpr int kOverwriteModeCount = 4;
inline constexpr int kOutputFormatCount = 7;
inline constexpr int kMP3BitrateCount = 14;
inline constexpr int kMP3SampleRateCount = 5;   // with the automatic rate
inline constexpr int kMP3AlgoQualityCount = 10;  // the slider's positions
inline constexpr int kOGGBitrateCount = 13;
inline constexpr int kOGGSampleRateCount = 5;   // with the automatic rate
inline constexpr int kAACQualityCount = 19;      // of AAC and M4B alike
inline constexpr int kFLACCompressionLevelCount = 9;
inline constexpr int kOpusBitrateCount = 11;

// What the option values may be; the dialog, the INI file and the command line hold them here.
inline constexpr double kMinLongestPause = 0.1;
inline constexpr double kMaxLongestPause = 5;
inline constexpr double kMinPauseThreshold = -80;
inline constexpr double kMaxPauseThreshold = -10;
inline constexpr double kMinLoudnessTarget = -70;
inline constexpr double kMaxLoudnessTarget = -5;
inline constexpr double kMinTruePeakCeiling = -20;
inline constexpr double kMaxTruePeakCeiling = 0;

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
  // Pauses longer than LongestPause are cut to it before stretching; a pause is quieter than the
  // file's own loudness by PauseThreshold or more.
  bool ShortenPauses = false;
  double LongestPause = 0.5;        // seconds, 0.1 to 5
  double PauseThreshold = -40;      // dB below the file's loudness, -80 to -10
  // Sets the integrated loudness of the output (EBU R128) instead of its peak: it wins over
  // NormalizeVolume. The gain is lowered where it would take the true peak over the ceiling.
  bool NormalizeLoudness = false;
  double LoudnessTarget = -16;      // LUFS, -70 to -5
  double TruePeakCeiling = -1;      // dBTP, -20 to 0

  // Whether the stretched result is measured in a first pass before it is encoded.
  [[nodiscard]] bool MeasuresFirst() const { return NormalizeVolume || NormalizeLoudness; }

  friend bool operator==(const ConversionOptions&, const ConversionOptions&) = default;
};

}  // namespace vt::core
