#pragma once
// The command lines handed to the outside encoders, built character for character, the same
// settings and tags for the built-in encoder, and the rule that splits such a line back into
// arguments. Pure functions, any thread.

#include <QString>
#include <QStringList>

#include "audio/ffmpeg_encoder.h"
#include "core/conversion_options.h"
#include "core/tags.h"

namespace vt::conversion {

// Doubles every double quote, then encloses the whole text in double quotes.
[[nodiscard]] QString QuoteCmdArg(const QString& text);
// Removes every double quote.
[[nodiscard]] QString StripDoubleQuotes(const QString& text);

struct EncoderCommandInput {
  QString EncoderPath;   // the encoder's file as found by FindEncoder; unused for WAV
  QString OutputName;    // the output file name without folder
  core::TTags Tags;
  bool Autonumerate = false;  // the tag editor's check box when the line is built
  int ListPosition = 1;       // the item's place in the list, from 1
};

// The five fields as every output carries them: the list position for the track when
// Autonumerate is on; a negative track or year is none (-1).
[[nodiscard]] core::TTags OutputTags(const EncoderCommandInput& input);

struct EncoderCommand {
  // The whole command line; for WAV the bare output file name.
  QString CommandLine;
  // True for WAV: the program writes the PCM itself and starts no encoder.
  bool Pcm = false;
};

[[nodiscard]] EncoderCommand BuildEncoderCommandLine(const core::ConversionOptions& options,
                                                     const EncoderCommandInput& input);

// The built-in encoder's settings for an output of the options' format (AAC, M4B, FLAC or Opus)
// from sampleRate/channels PCM: codec, rate, bit rate or compression level, and the tags of
// the command lines as the container's metadata. Path and ShownAs are left to the caller.
[[nodiscard]] audio::FfmpegEncoderStart BuiltInEncoderStart(const core::ConversionOptions& options,
                                                            const EncoderCommandInput& input, int sampleRate,
                                                            int channels);

// Inverse of joining QuoteCmdArg'ed texts with blanks: blanks separate arguments outside double
// quotes; inside them a doubled double quote is one literal double quote; quoted and unquoted
// pieces that touch form one argument. Nothing else is special, backslashes included.
[[nodiscard]] QStringList SplitCommandLine(const QString& line);

}  // namespace vt::conversion
