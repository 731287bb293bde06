/*
 * Open takes the format and callback, Start launches a thread that pulls one period after another
 * into a growing vector, and Stop wakes and joins that thread. The samples have their own lock, so
 * that they can be copied during the run; a second lock and a condition variable serve the hold.
 * Samples and frame count carry over when the output is stopped or opened again.
 */
#include "tests/support/recording_audio_output.h"

#include <chrono>

namespace vt::audio {

RecordingAudioOutput::RecordingAudioOutput() : RecordingAudioOutput(Options{}) {}
RecordingAudioOutput::RecordingAudioOutput(const Options& options) : m_options(options) {}
RecordingAudioOutput::~RecordingAudioOutput() { Close(); }

core::Result<void> RecordingAudioOutput::Open(const OutputFormat& format, RenderCallback render) {
  // The old thread is joined before the format and callback it uses are replaced.
  Close();
  if (format.SampleRate <= 0 || format.Channels <= 0) return core::Failure{QStringLiteral("bad format")};
  m_format = format;
  m_render = std::move(render);
  return {};
}

void RecordingAudioOutput::Start() {
  if (m_running.exchange(true) || !m_render) return;
  m_thread = std::thread([this] { Run(); });
}

void RecordingAudioOutput::Stop() {
  {
    // Under the hold's lock, so that a thread waiting at the hold cannot miss it.
    const std::lock_guard lock(m_holdLock);
    m_running = false;
  }
  m_holdWake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void RecordingAudioOutput::Close() {
  Stop();
  m_render = nullptr;
}

double RecordingAudioOutput::BufferSeconds() const {
  return double(m_options.PeriodFrames) / double(m_format.SampleRate);
}

void RecordingAudioOutput::ReleaseHold() {
  {
    const std::lock_guard lock(m_holdLock);
    m_released = true;
  }
  m_holdWake.notify_all();
}

// A release given before the hold is reached still counts: m_released stays set and the wait ends
// at once.
bool RecordingAudioOutput::WaitWhileHeld() {
  std::unique_lock lock(m_holdLock);
  m_held = true;
  m_holdWake.wait(lock, [this] { return m_released || !m_running.load(); });
  m_held = false;
  return m_running.load();
}

std::vector<std::int16_t> RecordingAudioOutput::Recorded() const {
  const std::lock_guard lock(m_lock);
  return m_recorded;
}

void RecordingAudioOutput::Run() {
  using Clock = std::chrono::steady_clock;
  const std::size_t channels = std::size_t(m_format.Channels);
  std::vector<std::int16_t> period(std::size_t(m_options.PeriodFrames) * channels);
  auto start = Clock::now();
  std::uint64_t framesAsked = 0;
  bool pastHold = m_options.HoldAfterFrames == 0;
  while (m_running.load()) {
    // Tested between periods, so full periods of 1024 frames with a hold at 1500 stop at 2048.
    if (!pastHold && m_framesRecorded.load() >= m_options.HoldAfterFrames) {
      if (!WaitWhileHeld()) break;
      pastHold = true;
      // The pace counts from here: the wait is no lag to catch up.
      start = Clock::now();
      framesAsked = 0;
    }
    const std::size_t real = m_render(period.data(), std::size_t(m_options.PeriodFrames));
    const std::size_t keep = m_options.SkipSilence ? real : std::size_t(m_options.PeriodFrames);
    {
      const std::lock_guard lock(m_lock);
      m_recorded.insert(m_recorded.end(), period.begin(), period.begin() + std::ptrdiff_t(keep * channels));
    }
    // Raised after the samples are stored, so the count does not run ahead of Recorded().
    m_framesRecorded += keep;
    if (m_options.SkipSilence && real == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    framesAsked += keep;
    if (m_options.Pace > 0) {
      // Due times count from start, so late wake-ups do not add up: at 48000 Hz and Pace 2, 1024
      // frames are due after 10.7 ms.
      const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                   double(framesAsked) / m_format.SampleRate / m_options.Pace));
      std::this_thread::sleep_until(due);
    }
  }
}

}  // namespace vt::audio
