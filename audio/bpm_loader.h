#pragma once
// Estimates a file's tempo on a thread of its own and hands it to the GUI thread: Load() returns
// at once; Ready() comes later for the latest file asked for only. Owned and used on the GUI
// thread.

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

#include "core/bpm_estimate.h"

namespace vt::audio {

class BpmLoader : public QObject {
  Q_OBJECT

 public:
  explicit BpmLoader(QObject* parent = nullptr);
  ~BpmLoader() override;  // cancels and waits for the thread

  // Starts on path, cancelling an estimate still running. An empty path only cancels.
  void Load(const QString& path);
  [[nodiscard]] bool IsLoading() const { return m_loading; }

 Q_SIGNALS:
  void Ready(const QString& path, const vt::core::BpmEstimate& estimate);

 private:
  void Join();

  std::thread m_thread;
  std::shared_ptr<std::atomic<bool>> m_cancel;
  unsigned m_generation = 0;
  bool m_loading = false;
};

}  // namespace vt::audio
