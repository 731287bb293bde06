#pragma once
// An output that keeps what it would play instead of playing it: the real playback path runs
// against it without a sound card. Its own thread calls back period by period, at real-time
// pace or faster. Control from the owner thread; Recorded() from any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/audio_output.h"

namespace vt::audio {

class RecordingAudioOutput final : public AudioOutput {
 public:
  struct Options {
    int PeriodFrames = 1024;
    double Pace = 1.0;  // times real time; 0 = as fast as the callback delivers
    // Keep only the real audio of each period and ask again when there was none, so that
    // what is recorded does not depend on timing. Off: record every period whole, silence
    // included, like a device.
    bool SkipSilence = true;
    // Once this many frames are recorded, ask for nothing more until ReleaseHold() (0: never),
    // so that a test acts at a known place in the stream however busy the machine is.
    std::uint64_t HoldAfterFrames = 0;
  };

  RecordingAudioOutput();
  explicit RecordingAudioOutput(const Options& options);
  ~RecordingAudioOutput() override;

  core::Result<void> Open(const OutputFormat& format, RenderCallback render) override;
  void Start() override;
  void Stop() override;
  void Close() override;
  double BufferSeconds() const override;

  [[nodiscard]] std::vector<std::int16_t> Recorded() const;
  [[nodiscard]] std::uint64_t FramesRecorded() const { return m_framesRecorded.load(); }
  [[nodiscard]] const OutputFormat& Format() const { return m_format; }
  // Waiting at Options::HoldAfterFrames.
  [[nodiscard]] bool IsHeld() const { return m_held.load(); }
  // Lets the output go on past the hold, for good.
  void ReleaseHold();

 private:
  void Run();
  bool WaitWhileHeld();  // false: stopped meanwhile

  Options m_options;
  OutputFormat m_format;
  RenderCallback m_render;
  std::thread m_thread;
  std::atomic<bool> m_running{false};
  std::atomic<std::uint64_t> m_framesRecorded{0};
  mutable std::mutex m_lock;
  std::vector<std::int16_t> m_recorded;
  std::mutex m_holdLock;
  std::condition_variable m_holdWake;
  bool m_released = false;  // under m_holdLock
  std::atomic<bool> m_held{false};
};

}  // namespace vt::audio
