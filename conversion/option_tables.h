#pragma once
// The option-index tables: a stored option index in, the exact text an encoder's command line
// takes out (an index outside a table yields an empty text); and the table of the output
// formats, one row each. Pure functions, any thread.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/conversion_options.h"
#include "core/message_table.h"

namespace vt::conversion {

// Everything that differs between the output formats.
struct OutputFormatRow {
  core::OutputFormatKind Format;
  const char16_t* Extension;  // of the output file, with its dot
  const char16_t* Encoder;    // the outside encoder's program name; empty: written by the program
  std::optional<core::MessageId> EncoderMissing;  // shown when the encoder cannot be found
  std::array<const char16_t*, 3> CommandLineNames;  // "-output_format=" values; nullptr pads
  // The program encodes it itself: always when Encoder is empty, else when Encoder is not found.
  bool BuiltIn = false;
};

// The row of format; a value outside the enum gets a row of empty texts.
[[nodiscard]] const OutputFormatRow& OutputFormatTable(core::OutputFormatKind format);
// The format a "-output_format=" value names, in any case: MP3, OGG, AAC, MP4, M4A, WAV, PCM, M4B,
// FLAC or OPUS.
[[nodiscard]] std::optional<core::OutputFormatKind> OutputFormatNamed(const QString& name);

// LAME constant bitrate in kbps, indexes 0 to 13 ("32" to "320").
[[nodiscard]] QString MP3BitrateText(int index);
// LAME resampling rate in kHz, indexes 1 to 4 ("22.05" to "48"); index 0 (automatic) is empty.
[[nodiscard]] QString MP3SampleRateText(int index);
// OggEnc average bitrate in kbps, indexes 0 to 12 ("32" to "320", no 40).
[[nodiscard]] QString OGGBitrateText(int index);
// OggEnc resampling rate in Hz, indexes 1 to 4 ("22050" to "48000"); index 0 is empty.
[[nodiscard]] QString OGGSampleRateText(int index);
// FAAC quantizer quality in percent, indexes 0 to 18 ("10" to "500").
[[nodiscard]] QString AACQualityText(int index);

// The built-in AAC encoder's bit rate in bits per second for a FAAC quality index and a number of
// channels.
[[nodiscard]] int AACBitRate(int qualityIndex, int channels);
// Opus bit rate in kbps, indexes 0 to 10 ("16" to "256").
[[nodiscard]] QString OpusBitrateText(int index);
// The rate the Opus encoder always writes.
inline constexpr int kOpusSampleRate = 48000;

// The item texts of the setup dialog's drop-down lists, in item order. They equal the tables'
// texts except for the two sample-rate lists, which start with "<Auto>" and show Hz.
[[nodiscard]] QStringList MP3BitrateItems();
[[nodiscard]] QStringList MP3SampleRateItems();
[[nodiscard]] QStringList OGGBitrateItems();
[[nodiscard]] QStringList OGGSampleRateItems();
[[nodiscard]] QStringList AACQualityItems();
[[nodiscard]] QStringList FLACCompressionItems();  // "0 (fastest)" to "8 (smallest)"
[[nodiscard]] QStringList OpusBitrateItems();

// LAME's -q value for the "Algorithm Quality" slider position 0 ("Max. Speed") to 9.
[[nodiscard]] int LameQuality(int sliderPosition);

}  // namespace vt::conversion
