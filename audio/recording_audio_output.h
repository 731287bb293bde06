#pragma once
// An output that keeps what it would play instead of playing it: the real playback path runs
// against it without a sound card. Its own thread calls back period by period, at real-time
// pace or faster. Control from the owner thread; Recorded() from any thread.

#include <atomic>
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
  };

  RecordingAudioOutput();
  explicit RecordingAudioOutput(const Options& options);
  ~RecordingAudioOutput() override;

  OutputOpenResult Open(const OutputFormat& format, RenderCallback render) override;
  void Start() override;
  void Stop() override;
  void Close() override;
  double BufferSeconds() const override;

  [[nodiscard]] std::vector<std::int16_t> Recorded() const;
  [[nodiscard]] std::uint64_t FramesRecorded() const { return m_framesRecorded.load(); }
  [[nodiscard]] const OutputFormat& Format() const { return m_format; }

 private:
  void Run();

  Options m_options;
  OutputFormat m_format;
  RenderCallback m_render;
  std::thread m_thread;
  std::atomic<bool> m_running{false};
  std::atomic<std::uint64_t> m_framesRecorded{0};
  mutable std::mutex m_lock;
  std::vector<std::int16_t> m_recorded;
};

}  // namespace vt::audio
