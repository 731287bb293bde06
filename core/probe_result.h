#pragma once
// What probing a file yields for its list entry; produced by the audio layer.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/tags.h"

namespace vt::core {

struct ProbeResult {
  std::uint32_t Duration = 0;    // whole seconds, rounded half to even
  std::uint32_t Bitrate = 0;     // average bits per second over the whole file
  std::uint32_t SampleRate = 0;  // Hz
  std::uint32_t Channels = 0;
  TTags Tags;

  friend bool operator==(const ProbeResult&, const ProbeResult&) = default;
};

// Opens and measures one file; no value when the file cannot be decoded.
using ProbeFunction = std::function<std::optional<ProbeResult>(const QString& path)>;

}  // namespace vt::core
