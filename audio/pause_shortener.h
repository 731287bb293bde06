#pragma once
// Leaves the cuts of a pause map out of a decoding stream's float samples, fading out before
// each cut and in after it. Sits between the decoding stream and the time-stretcher, with the
// decoding stream's own peek/consume contract; owned by the tempo stream's thread.

#include <cstddef>
#include <functional>
#include <vector>

#include "audio/decoding_stream.h"
#include "audio/pause_map.h"

namespace vt::audio {

class PauseShortener {
 public:
  explicit PauseShortener(DecodingStream& source) : m_source(source) {}

  // An empty map passes every sample through untouched. Positions come from the decoding
  // stream on every call, so a seek or a loop's wrap needs nothing here.
  void SetMap(PauseMap map) { m_map = std::move(map); }
  [[nodiscard]] const PauseMap& Map() const { return m_map; }

  // As DecodingStream::PeekFloat(): the next samples that are not left out, up to the next
  // cut; 0 at the end.
  std::size_t Peek(const float** samples);
  // As DecodingStream::ConsumeFloat(): takes count of the samples Peek() showed.
  void Consume(std::size_t count) { m_source.ConsumeFloat(count); }

 private:
  DecodingStream& m_source;
  PauseMap m_map;
  std::vector<float> m_faded;  // the samples shown when a fade runs through them
};

// Reads the whole stream for its level windows and finds its cuts; leaves the stream at its
// start again (Seek(0)). An empty map when the stream cannot be read back to its start, or
// when cancelled() says so meanwhile (asked between decoded blocks).
[[nodiscard]] PauseMap ScanPauses(DecodingStream& stream, const PauseSettings& settings,
                                  const std::function<bool()>& cancelled = {});

}  // namespace vt::audio
