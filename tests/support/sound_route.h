#pragma once
// Real sound for the preview's tests: a private PulseAudio server with a null sink, started by
// the test in its own runtime folder (so it also runs as root and beside any desktop server),
// whose monitor is recorded with a time stamp on every block. Where that server cannot start,
// SDL's disk driver stands in: it plays in real time into a file that is read as it grows.
// Either way SDL is pointed at the route through its environment before playback opens.
// Owned by one test; the capture runs on its own thread, everything else on the test's.

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QProcess;

namespace vt::test {

using SoundClock = std::chrono::steady_clock;

class SoundRoute {
 public:
  enum class Kind { PulseNullSink, SdlDiskDriver };

  // A route, preferably the null sink; nullptr only when neither can be set up (why says so).
  // rate and channels: the format recorded, in Hz and channels.
  [[nodiscard]] static std::unique_ptr<SoundRoute> Open(QString* why, int rate = 44100, int channels = 2);
  ~SoundRoute();
  SoundRoute(const SoundRoute&) = delete;
  SoundRoute& operator=(const SoundRoute&) = delete;

  [[nodiscard]] Kind Which() const { return m_kind; }
  // "PulseAudio null sink" or "SDL disk driver", for the test's report.
  [[nodiscard]] QString Name() const;

  // Begins keeping what is played, from now; what was kept before is dropped. False when the
  // capture has ended (the server went away).
  [[nodiscard]] bool StartCapture();
  // Stops keeping; what was kept stays readable.
  void StopCapture();

  // Interleaved samples captured so far (copy).
  [[nodiscard]] std::vector<std::int16_t> Captured() const;
  [[nodiscard]] std::uint64_t FramesCaptured() const;
  // When the captured frame was played (heard), on the steady clock; nullopt before it arrived.
  [[nodiscard]] std::optional<SoundClock::time_point> TimeOfFrame(std::uint64_t frame) const;
  // The first captured frame played at or after t (the frame count when none was yet).
  [[nodiscard]] std::uint64_t FrameAt(SoundClock::time_point t) const;

  // Ends the null sink's server at once, as when the desktop's sound server goes away.
  // Nothing with the disk driver.
  void KillServer();

  [[nodiscard]] int Rate() const { return m_rate; }
  [[nodiscard]] int ChannelCount() const { return m_channels; }

 private:
  SoundRoute(Kind kind, int rate, int channels);
  bool StartPulse(QString* why);
  bool StartPulseCapture(QString* why);
  void UseDiskDriver();
  void CaptureDisk();
  void Append(const std::int16_t* samples, std::size_t count, SoundClock::time_point endHeard);

  struct Stamp {
    std::uint64_t EndFrame;          // frames captured when this block ended
    SoundClock::time_point EndTime;  // when its last frame was played
  };

  Kind m_kind;
  int m_rate;
  int m_channels;
  QTemporaryDir m_dir;
  std::unique_ptr<QProcess> m_server;
  QString m_serverAddress;
  QString m_diskFile;
  std::thread m_thread;
  std::atomic<bool> m_capturing{false};  // the capture thread runs
  std::atomic<int> m_blocksSeen{0};
  bool m_recording = false;  // under m_lock
  mutable std::mutex m_lock;
  std::vector<std::int16_t> m_samples;
  std::vector<Stamp> m_stamps;
};

// Frequency of the dominant tone of channel 0 in frames [from, from + count): the median over
// windows of 2048 frames of the rising zero crossings, interpolated; 0 when there are too few.
[[nodiscard]] double ToneFrequency(const std::vector<std::int16_t>& pcm, int channels, int rate,
                                   std::uint64_t from, std::uint64_t count);
// The first frame at or after from where the tone of channel 0 has gone above (rising) or
// below (!rising) thresholdHz and stays there for 30 ms: windows of 10 ms, hopping 1 ms.
// nullopt when that never happens.
[[nodiscard]] std::optional<std::uint64_t> FindToneChange(const std::vector<std::int16_t>& pcm, int channels, int rate,
                                                          std::uint64_t from, double thresholdHz, bool rising);
// Gaps in a steady tone: runs of at least minFrames frames of channel 0 within +-64 of silence
// in frames [from, to).
[[nodiscard]] int CountDropouts(const std::vector<std::int16_t>& pcm, int channels, std::uint64_t from,
                                std::uint64_t to, std::uint64_t minFrames);
// Root mean square of channel 0 over the frames, 0..32767.
[[nodiscard]] double Rms(const std::vector<std::int16_t>& pcm, int channels, std::uint64_t from,
                         std::uint64_t count);
// Level of a steady tone in channel 0 over the frames: the median of the root mean squares of
// 10 ms windows, so that a dropout of a busy machine (a short gap of silence) does not lower it.
[[nodiscard]] double SteadyLevel(const std::vector<std::int16_t>& pcm, int channels, int rate, std::uint64_t from,
                                 std::uint64_t count);
// Seconds from the start of pcm where a tone of hz in channel 0 sets in: windows of 5 ms
// hopping 2.5 ms, each rise of its strength (0 to about the amplitude, of full scale) above
// half of level after a stretch below a quarter of it, at least minGapSeconds after the one
// before (a stretcher's overlaps may dip inside one stretched burst).
[[nodiscard]] std::vector<double> ToneOnsets(const std::vector<std::int16_t>& pcm, int channels, int rate, double hz,
                                             double level, double minGapSeconds = 0.2);

}  // namespace vt::test
