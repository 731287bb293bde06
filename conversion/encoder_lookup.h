#pragma once
// Finds the outside encoder of an output format: the program's own folder first, then the
// search path. The presence check and the command line use the same found file. Any thread.

#include <QString>
#include <optional>

#include "core/conversion_options.h"
#include "core/message_table.h"

namespace vt::conversion {

// "lame", "oggenc" or "faac"; empty for the formats the program writes itself.
[[nodiscard]] QString EncoderProgramName(core::OutputFormatKind outputFormat);

// The message that names a missing encoder (65155, 65156); none for the formats the program
// can write itself.
[[nodiscard]] std::optional<core::MessageId> EncoderMissingMessage(core::OutputFormatKind outputFormat);

// True when the program writes the format itself: it has no outside encoder, or has a built-in
// one and encoderPath (what FindEncoder found) is empty.
[[nodiscard]] bool UsesBuiltInEncoder(core::OutputFormatKind outputFormat, const QString& encoderPath);

// The encoder an AAC output will be written with, as the setup dialog and --help show it:
// "AAC (faac)" when faacPath (what FindEncoder found) is given, else "AAC (built-in encoder)".
[[nodiscard]] QString AacEncoderShown(const QString& faacPath);

// The full path of the first executable regular file called name in programDir, then in each
// non-empty entry of searchPath (":"-separated, as $PATH); empty when there is none.
[[nodiscard]] QString FindEncoder(const QString& name, const QString& programDir,
                                  const QString& searchPath);

}  // namespace vt::conversion
