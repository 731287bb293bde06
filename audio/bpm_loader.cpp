/*
 * Runs ReadBpm on the worker and emits Ready with the path that the estimate belongs to.
 */
#include "audio/bpm_loader.h"

#include "audio/bpm_reader.h"

namespace vt::audio {

BpmLoader::BpmLoader(QObject* parent) : QObject(parent) {}

BpmLoader::~BpmLoader() { m_worker.Stop(); }

void BpmLoader::Load(const QString& path) {
  // Comes before the empty-path return, so that path cancels too.
  m_worker.Stop();
  if (path.isEmpty()) return;
  m_worker.Start(
      this, [path](const std::atomic<bool>* cancel) { return ReadBpm(path, 90, cancel); },
      [this, path](core::BpmEstimate estimate) { Q_EMIT Ready(path, estimate); });
}

}  // namespace vt::audio
