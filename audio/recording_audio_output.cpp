/*
 * A worker thread asks the render callback for one period at a time and appends the result to a
 * recording that Recorded() copies out under the same lock. Open() has to come before Start(),
 * which makes no thread without a callback. Format and callback change only after Stop() has
 * joined the thread, so Run() reads both without locking. Reopening keeps what was recorded
 * before.
 */
#include "audio/recording_audio_output.h"

#include <chrono>

namespace vt::audio {

RecordingAudioOutput::RecordingAudioOutput() : RecordingAudioOutput(Options{}) {}
RecordingAudioOutput::RecordingAudioOutput(const Options& options) : m_options(options) {}
RecordingAudioOutput::~RecordingAudioOutput() { Close(); }

OutputOpenResult RecordingAudioOutput::Open(const OutputFormat& format, RenderCallback render) {
  Close();
  if (format.SampleRate <= 0 || format.Channels <= 0) return {false, QStringLiteral("bad format")};
  m_format = format;
  m_render = std::move(render);
  return {true, {}};
}

void RecordingAudioOutput::Start() {
  if (m_running.exchange(true) || !m_render) return;
  m_thread = std::thread([this] { Run(); });
}

// The flag is seen only between periods, so the join waits out a callback or pacing sleep in
// progress.
void RecordingAudioOutput::Stop() {
  m_running = false;
  if (m_thread.joinable()) m_thread.join();
}

void RecordingAudioOutput::Close() {
  Stop();
  m_render = nullptr;
}

double RecordingAudioOutput::BufferSeconds() const {
  return double(m_options.PeriodFrames) / double(m_format.SampleRate);
}

std::vector<std::int16_t> RecordingAudioOutput::Recorded() const {
  const std::lock_guard lock(m_lock);
  return m_recorded;
}

void RecordingAudioOutput::Run() {
  using Clock = std::chrono::steady_clock;
  const std::size_t channels = std::size_t(m_format.Channels);
  std::vector<std::int16_t> period(std::size_t(m_options.PeriodFrames) * channels);
  const auto start = Clock::now();
  std::uint64_t framesAsked = 0;
  while (m_running.load()) {
    const std::size_t real = m_render(period.data(), std::size_t(m_options.PeriodFrames));
    // With 300 real frames in a 1024-frame stereo period, SkipSilence keeps 300 frames, or 600
    // samples.
    const std::size_t keep = m_options.SkipSilence ? real : std::size_t(m_options.PeriodFrames);
    {
      const std::lock_guard lock(m_lock);
      m_recorded.insert(m_recorded.end(), period.begin(), period.begin() + std::ptrdiff_t(keep * channels));
    }
    m_framesRecorded += keep;
    if (m_options.SkipSilence && real == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    framesAsked += keep;
    if (m_options.Pace > 0) {
      // Due times count from the start, so late wake-ups do not add up: 1024 frames at 48000 Hz
      // and Pace 2 are due after about 10.7 ms.
      const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                   double(framesAsked) / m_format.SampleRate / m_options.Pace));
      std::this_thread::sleep_until(due);
    }
  }
}

}  // namespace vt::audio
