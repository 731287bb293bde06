#pragma once
// Computes a file's waveform overview on a thread of its own and hands it to the GUI thread:
// Load() returns at once; Ready() comes later for the latest file asked for only. Owned and
// used on the GUI thread.

#include <QObject>
#include <QString>

#include <cstddef>
#include <vector>

#include "audio/latest_only_thread.h"
#include "core/waveform_overview.h"

namespace vt::audio {

class WaveformLoader : public QObject {
  Q_OBJECT

 public:
  // columns: how many min/max pairs an overview has (the view resamples them to its width).
  explicit WaveformLoader(std::size_t columns = 4096, QObject* parent = nullptr);
  ~WaveformLoader() override;  // cancels and waits for the thread

  // Starts on path, cancelling a load still running. An empty path only cancels.
  void Load(const QString& path);
  [[nodiscard]] bool IsLoading() const { return m_worker.IsRunning(); }

 Q_SIGNALS:
  // columns is empty when the file could not be decoded.
  void Ready(const QString& path, const std::vector<vt::core::PeakRange>& columns, double lengthSeconds);

 private:
  std::size_t m_columns;
  LatestOnlyThread m_worker;
};

}  // namespace vt::audio
