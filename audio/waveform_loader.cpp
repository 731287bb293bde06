#include "audio/waveform_loader.h"

#include <QMetaObject>
#include <QPointer>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "audio/waveform_reader.h"

namespace vt::audio {

WaveformLoader::WaveformLoader(std::size_t columns, QObject* parent) : QObject(parent), m_columns(columns) {}

WaveformLoader::~WaveformLoader() { Join(); }

void WaveformLoader::Join() {
  if (m_cancel) m_cancel->store(true);
  if (m_thread.joinable()) m_thread.join();
  m_cancel.reset();
}

void WaveformLoader::Load(const QString& path) {
  // The old thread sees the flag between blocks, so this waits a few milliseconds at most.
  Join();
  ++m_generation;
  m_loading = false;
  if (path.isEmpty()) return;
  m_loading = true;
  m_cancel = std::make_shared<std::atomic<bool>>(false);
  const unsigned generation = m_generation;
  QPointer<WaveformLoader> self(this);
  m_thread = std::thread([self, path, generation, cancel = m_cancel, columns = m_columns] {
    // Below the window and the sound: a lower priority (the decoders it starts inherit it) and
    // one core left free.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
    const int threads = int(std::max(1u, std::thread::hardware_concurrency() - 1));
    WaveformResult result = ReadWaveform(path, columns, threads, cancel.get());
    if (cancel->load()) return;
    // Queued to the loader's thread; the generation drops a result that a newer Load outran.
    QMetaObject::invokeMethod(
        self.data(),
        [self, path, generation, result = std::move(result)] {
          if (!self || self->m_generation != generation) return;
          self->m_loading = false;
          Q_EMIT self->Ready(path, result.Columns, result.LengthSeconds);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace vt::audio
