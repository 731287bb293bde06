#include "audio/bpm_loader.h"

#include <QMetaObject>
#include <QPointer>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "audio/bpm_reader.h"

namespace vt::audio {

BpmLoader::BpmLoader(QObject* parent) : QObject(parent) {}

BpmLoader::~BpmLoader() { Join(); }

void BpmLoader::Join() {
  if (m_cancel) m_cancel->store(true);
  if (m_thread.joinable()) m_thread.join();
  m_cancel.reset();
}

void BpmLoader::Load(const QString& path) {
  // The old thread sees the flag between blocks and frames, so this waits milliseconds at most.
  Join();
  ++m_generation;
  m_loading = false;
  if (path.isEmpty()) return;
  m_loading = true;
  m_cancel = std::make_shared<std::atomic<bool>>(false);
  const unsigned generation = m_generation;
  QPointer<BpmLoader> self(this);
  m_thread = std::thread([self, path, generation, cancel = m_cancel] {
    // Below the window and the sound, as the waveform's loader.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
    const core::BpmEstimate estimate = ReadBpm(path, 90, cancel.get());
    if (cancel->load()) return;
    // The generation drops a result that a newer Load outran.
    QMetaObject::invokeMethod(
        self.data(),
        [self, path, generation, estimate] {
          if (!self || self->m_generation != generation) return;
          self->m_loading = false;
          Q_EMIT self->Ready(path, estimate);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace vt::audio
