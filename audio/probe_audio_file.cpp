#include "audio/probe_audio_file.h"

#include <algorithm>
#include <limits>

#include "audio/decoding_stream.h"
#include "audio/tag_import.h"
#include "core/number_text.h"

namespace vt::audio {
namespace {

// Half to even, clamped to the field's range; NaN and negatives give 0.
std::uint32_t RoundToField(double value) {
  if (!(value > 0)) return 0;
  const std::int64_t rounded = core::RoundHalfEven(value);
  constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min(rounded, kMax));
}

}  // namespace

std::uint32_t DurationOf(double seconds) { return RoundToField(seconds); }

std::uint32_t BitrateOf(std::int64_t fileSizeBytes, double seconds) {
  // A stream without a known length has no bit rate; never divide by it.
  if (!(seconds > 0) || fileSizeBytes <= 0) return 0;
  return RoundToField(static_cast<double>(fileSizeBytes) * 8.0 / seconds + 0.5);
}

std::optional<core::ProbeResult> ProbeAudioFile(const QString& path) {
  const auto opened = DecodingStream::Open(path, {.ReadTags = true});
  if (!opened) return std::nullopt;
  const DecodingStream& stream = *opened.Value();
  core::ProbeResult result;
  result.SampleRate = static_cast<std::uint32_t>(std::max(stream.SampleRate(), 0));
  result.Channels = static_cast<std::uint32_t>(std::max(stream.Channels(), 0));
  const double seconds = stream.LengthSeconds();
  result.Duration = DurationOf(seconds);
  result.Bitrate = BitrateOf(stream.FileSize(), seconds);
  result.Tags = ImportTags(stream.Type(), stream.Tags());
  return result;
}

}  // namespace vt::audio
