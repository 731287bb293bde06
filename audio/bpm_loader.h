#pragma once
// Estimates a file's tempo on a thread of its own and hands it to the GUI thread: Load() returns
// at once; Ready() comes later for the latest file asked for only. Owned and used on the GUI
// thread.

#include <QObject>
#include <QString>

#include "audio/latest_only_thread.h"
#include "core/bpm_estimate.h"

namespace vt::audio {

class BpmLoader : public QObject {
  Q_OBJECT

 public:
  explicit BpmLoader(QObject* parent = nullptr);
  ~BpmLoader() override;  // cancels and waits for the thread

  // Starts on path, cancelling an estimate still running. An empty path only cancels.
  void Load(const QString& path);
  [[nodiscard]] bool IsLoading() const { return m_worker.IsRunning(); }

 Q_SIGNALS:
  void Ready(const QString& path, const vt::core::BpmEstimate& estimate);

 private:
  LatestOnlyThread m_worker;
};

}  // namespace vt::audio
