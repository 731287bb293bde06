#pragma once
// A file's tempo in beats per minute: decodes a stretch from its middle (where intros and fades
// are not) to mono and estimates its tempo there. Any thread; blocks for the decoding.

#include <QString>

#include <atomic>

#include "core/bpm_estimate.h"

namespace vt::audio {

// seconds: how much of the middle is read (the whole file when shorter). An unreadable file,
// like one without a steady beat, gives no tempo.
[[nodiscard]] core::BpmEstimate ReadBpm(const QString& path, double seconds = 90,
                                        const std::atomic<bool>* cancel = nullptr);

}  // namespace vt::audio
