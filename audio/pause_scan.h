#pragma once
// The pauses of a file found on a thread of its own, so that the preview can start at once and
// take the cuts when they are known. Made and polled on one thread (the GUI's); the scan runs
// on its own thread, which the destructor cancels and joins.

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "audio/pause_map.h"

namespace vt::audio {

class PauseScan {
 public:
  PauseScan(const QString& path, const PauseSettings& settings);
  ~PauseScan();
  PauseScan(const PauseScan&) = delete;
  PauseScan& operator=(const PauseScan&) = delete;

  // The cuts once the scan has finished (an empty map for a file that cannot be read), then
  // nullopt again; nullopt while it runs.
  [[nodiscard]] std::optional<PauseMap> Take();

 private:
  std::atomic<bool> m_cancel{false};
  std::mutex m_lock;
  std::optional<PauseMap> m_result;  // under m_lock
  std::thread m_thread;
};

}  // namespace vt::audio
