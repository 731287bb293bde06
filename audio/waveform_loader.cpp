#include "audio/waveform_loader.h"

#include <algorithm>
#include <thread>

#include "audio/waveform_reader.h"

namespace vt::audio {

WaveformLoader::WaveformLoader(std::size_t columns, QObject* parent) : QObject(parent), m_columns(columns) {}

WaveformLoader::~WaveformLoader() { m_worker.Stop(); }

void WaveformLoader::Load(const QString& path) {
  // The old thread sees the flag between blocks, so this waits a few milliseconds at most.
  m_worker.Stop();
  if (path.isEmpty()) return;
  m_worker.Start(
      this,
      [path, columns = m_columns](const std::atomic<bool>* cancel) {
        // One core left free for the window and the sound.
        const int threads = int(std::max(1u, std::thread::hardware_concurrency() - 1));
        return ReadWaveform(path, columns, threads, cancel);
      },
      [this, path](const core::Result<Waveform>& read) {
        // A file that cannot be read gets an empty overview.
        const Waveform none;
        const Waveform& waveform = read.Ok() ? read.Value() : none;
        Q_EMIT Ready(path, waveform.Columns, waveform.LengthSeconds);
      });
}

}  // namespace vt::audio
