#pragma once
// Probing: opens a file as a decoding stream and gathers what its list entry keeps (length,
// bit rate, sample rate, channels, tags). Runs on the caller's thread, one file at a time.

#include <QString>
#include <cstdint>
#include <optional>

#include "core/probe_result.h"

namespace vt::audio {

// No value when the file cannot be opened and decoded.
[[nodiscard]] std::optional<core::ProbeResult> ProbeAudioFile(const QString& path);

// Whole seconds of a decoded length, rounded half to even; 0 for a length of 0 or less.
[[nodiscard]] std::uint32_t DurationOf(double seconds);
// round(size * 8 / seconds + 0.5) bits per second, half to even; 0 when the length is 0 or less.
[[nodiscard]] std::uint32_t BitrateOf(std::int64_t fileSizeBytes, double seconds);

}  // namespace vt::audio
