/*
 * The worker opens and scans without holding the lock, which guards just the hand-over of the
 * finished map to the polling thread.
 */
#include "audio/pause_scan.h"

#include "audio/decoding_stream.h"
#include "audio/pause_shortener.h"

namespace vt::audio {

PauseScan::PauseScan(const QString& path, const PauseSettings& settings) {
  m_thread = std::thread([this, path, settings] {
    PauseMap map;
    if (auto opened = DecodingStream::Open(path); opened) {
      map = ScanPauses(*opened.Value(), settings, [this] { return m_cancel.load(); });
    }
    const std::lock_guard lock(m_lock);
    m_result = std::move(map);
  });
}

PauseScan::~PauseScan() {
  m_cancel.store(true);
  m_thread.join();
}

std::optional<PauseMap> PauseScan::Take() {
  const std::lock_guard lock(m_lock);
  std::optional<PauseMap> result = std::move(m_result);
  // Moving from an optional leaves it engaged; without the reset the next call would return a
  // moved-from map.
  m_result.reset();
  return result;
}

}  // namespace vt::audio
