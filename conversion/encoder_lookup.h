#pragma once
// Finds the outside encoder of an output format: the program's own folder first, then the
// search path. The presence check and the command line use the same found file. Any thread.

#include <QString>
#include <optional>

#include "core/message_table.h"

namespace vt::conversion {

// "lame", "oggenc" or "faac" for OutputFormat 0 to 2; empty for WAV, which needs no encoder.
[[nodiscard]] QString EncoderProgramName(int outputFormat);

// The message that names a missing encoder (65155 to 65157) for OutputFormat 0 to 2.
[[nodiscard]] std::optional<core::MessageId> EncoderMissingMessage(int outputFormat);

// The full path of the first executable regular file called name in programDir, then in each
// non-empty entry of searchPath (":"-separated, as $PATH); empty when there is none.
[[nodiscard]] QString FindEncoder(const QString& name, const QString& programDir,
                                  const QString& searchPath);

}  // namespace vt::conversion
