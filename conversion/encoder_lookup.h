#pragma once
// Finds the outside encoder of an output format: the program's own folder first, then the
// search path. The presence check and the command line use the same found file. Any thread.

#include <QString>
#include <optional>

#include "core/conversion_options.h"
#include "core/message_table.h"

namespace vt::conversion {

// "lame", "oggenc" or "faac"; empty for WAV, which needs no encoder.
[[nodiscard]] QString EncoderProgramName(core::OutputFormatKind outputFormat);

// The message that names a missing encoder (65155 to 65157); none for WAV.
[[nodiscard]] std::optional<core::MessageId> EncoderMissingMessage(core::OutputFormatKind outputFormat);

// The full path of the first executable regular file called name in programDir, then in each
// non-empty entry of searchPath (":"-separated, as $PATH); empty when there is none.
[[nodiscard]] QString FindEncoder(const QString& name, const QString& programDir,
                                  const QString& searchPath);

}  // namespace vt::conversion
