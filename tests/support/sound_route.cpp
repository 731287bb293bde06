/*
 * Gives a test a place where the sound it plays can be read back as samples with times, and
 * measures those samples. Open starts a PulseAudio server in a temporary folder or, failing that,
 * turns to SDL's disk driver; both set environment variables, so the route has to be open before
 * the program opens its audio device. A background thread reads the sound and passes blocks to
 * Append, which keeps them between StartCapture and StopCapture, under m_lock. The free functions
 * at the end need no route: they examine channel 0 of interleaved samples.
 */
#include "tests/support/sound_route.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/prctl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <csignal>
#include <cstdlib>

namespace vt::test {

namespace {

constexpr const char* kSinkName = "vt_null";
constexpr std::size_t kCaptureFrames = 256;  // ~6 ms a block: fine enough for latency figures

bool WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Records from the sink's monitor, which carries whatever is played into the sink. The fragment
// size is in bytes: 256 stereo frames of 16 bits make 1024. On failure the result is null and
// *error holds the reason; otherwise the caller frees the stream.
pa_simple* ConnectRecord(const QByteArray& server, int rate, int channels, int* error) {
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_S16LE;
  spec.rate = std::uint32_t(rate);
  spec.channels = std::uint8_t(channels);
  pa_buffer_attr attr{};
  attr.maxlength = std::uint32_t(-1);
  attr.fragsize = std::uint32_t(kCaptureFrames * std::size_t(channels) * 2);
  const QByteArray monitor = QByteArray(kSinkName) + ".monitor";
  return pa_simple_new(server.constData(), "velotune-test", PA_STREAM_RECORD, monitor.constData(), "monitor",
                       &spec, nullptr, &attr, error);
}

}  // namespace

SoundRoute::SoundRoute(Kind kind, int rate, int channels) : m_kind(kind), m_rate(rate), m_channels(channels) {}

// The reader is joined while the server still runs, so that a blocked read can get its block and
// the loop then sees the cleared flag. The server is asked to end first and killed if it has not
// done so within 5 seconds.
SoundRoute::~SoundRoute() {
  m_capturing = false;
  if (m_thread.joinable()) m_thread.join();
  if (m_server) {
    m_server->terminate();
    if (!m_server->waitForFinished(5000)) {
      m_server->kill();
      m_server->waitForFinished(5000);
    }
  }
}

QString SoundRoute::Name() const {
  return m_kind == Kind::PulseNullSink ? QStringLiteral("PulseAudio null sink") : QStringLiteral("SDL disk driver");
}

// Null means that there is no temporary folder. A route on the disk driver is a success too, and
// then *why tells why PulseAudio was not used, so a filled *why alone is no sign of failure.
std::unique_ptr<SoundRoute> SoundRoute::Open(QString* why, int rate, int channels) {
  std::unique_ptr<SoundRoute> route(new SoundRoute(Kind::PulseNullSink, rate, channels));
  if (!route->m_dir.isValid()) {
    if (why) *why = QStringLiteral("no temporary folder");
    return nullptr;
  }
  QString pulseWhy;
  // VT_TEST_SOUND_ROUTE=disk tries the fallback on a machine where the server would start.
  if (qEnvironmentVariable("VT_TEST_SOUND_ROUTE") == QStringLiteral("disk")) {
    pulseWhy = QStringLiteral("VT_TEST_SOUND_ROUTE=disk");
  } else if (route->StartPulse(&pulseWhy)) {
    return route;
  }
  route->m_capturing = false;
  // StartPulse can fail with its reader already running. UseDiskDriver assigns a new thread to
  // m_thread, and assigning over a joinable std::thread ends the program.
  if (route->m_thread.joinable()) route->m_thread.join();
  route->m_server.reset();
  route->UseDiskDriver();
  if (why) *why = pulseWhy;
  return route;
}

// Writes the configuration, starts the server, waits until it accepts a recording client, points
// this process at it and starts the reader. Each failure leaves its reason in *why, which must not
// be null here.
bool SoundRoute::StartPulse(QString* why) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
  if (program.isEmpty()) {
    *why = QStringLiteral("pulseaudio is not installed");
    return false;
  }
  const QDir dir(m_dir.path());
  for (const char* sub : {"run", "state", "xdg", "config"}) dir.mkpath(QString::fromLatin1(sub));
  QFile::setPermissions(dir.filePath(QStringLiteral("xdg")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString socket = dir.filePath(QStringLiteral("native"));
  // The sink gets the route's own rate and channel count, so that captured frames match the
  // figures the time and frame sums use. Clients need no cookie, as auth-anonymous is set.
  const QByteArray script = "load-module module-null-sink sink_name=" + QByteArray(kSinkName) +
                            " rate=" + QByteArray::number(m_rate) + " channels=" + QByteArray::number(m_channels) +
                            "\nload-module module-native-protocol-unix auth-anonymous=1 socket=" +
                            socket.toUtf8() + "\nset-default-sink " + kSinkName + "\n";
  const QString scriptPath = dir.filePath(QStringLiteral("default.pa"));
  const QString clientConf = dir.filePath(QStringLiteral("client.conf"));
  // No client of this test may start a server of its own when ours is not answering.
  if (!WriteText(scriptPath, script) || !WriteText(clientConf, "autospawn = no\n")) {
    *why = QStringLiteral("cannot write the server's configuration");
    return false;
  }

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Home, runtime, state and configuration all point into the temporary folder, and the session
  // bus address is removed, to keep the server apart from the user's own sound setup and desktop.
  env.insert(QStringLiteral("HOME"), dir.path());
  env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir.filePath(QStringLiteral("run")));
  env.insert(QStringLiteral("PULSE_STATE_PATH"), dir.filePath(QStringLiteral("state")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("xdg")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), clientConf);
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  m_server = std::make_unique<QProcess>();
  m_server->setProcessEnvironment(env);
  m_server->setStandardInputFile(QProcess::nullDevice());
  m_server->setStandardOutputFile(dir.filePath(QStringLiteral("server.log")));
  m_server->setStandardErrorFile(dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
  // The server goes with the test, also when the test dies.
  m_server->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  // With -n the default script is skipped and only ours runs. Without --daemonize=no the server
  // would detach and no longer be the child that m_server controls; the idle time of -1 keeps it
  // alive while no client is connected.
  m_server->start(program, {QStringLiteral("-n"), QStringLiteral("-F"), scriptPath, QStringLiteral("--daemonize=no"),
                            QStringLiteral("--system=no"), QStringLiteral("--exit-idle-time=-1"),
                            QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                            QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                            QStringLiteral("--log-target=stderr")});
  if (!m_server->waitForStarted(10000)) {
    *why = QStringLiteral("pulseaudio did not start: ") + m_server->errorString();
    return false;
  }
  m_serverAddress = QStringLiteral("unix:") + socket;
  // Generous: the machine may be busy; the server answers once its modules are loaded.
  const auto deadline = SoundClock::now() + std::chrono::seconds(20);
  for (;;) {
    if (m_server->state() != QProcess::Running) {
      QFile log(dir.filePath(QStringLiteral("server.log")));
      log.open(QIODevice::ReadOnly);
      *why = QStringLiteral("pulseaudio ended at start: ") + QString::fromUtf8(log.readAll().right(400));
      return false;
    }
    // A socket file alone does not prove that the server answers. Opening a recording on the
    // monitor does, and shows that the sink is loaded as well.
    if (QFileInfo::exists(socket)) {
      int error = 0;
      if (pa_simple* probe = ConnectRecord(m_serverAddress.toUtf8(), m_rate, m_channels, &error)) {
        pa_simple_free(probe);
        break;
      }
    }
    if (SoundClock::now() > deadline) {
      *why = QStringLiteral("pulseaudio did not answer on its socket");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // For the program under test, whose SDL and PulseAudio client read these when they connect. They
  // are set once the probe has succeeded; our own recordings name the server and monitor directly.
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  setenv("PULSE_SERVER", m_serverAddress.toUtf8().constData(), 1);
  setenv("PULSE_CLIENTCONFIG", clientConf.toUtf8().constData(), 1);
  setenv("PULSE_SINK", kSinkName, 1);
  m_kind = Kind::PulseNullSink;
  return StartPulseCapture(why);
}

// The reader may start before SDL has created the file: until then the size reads as 0 and the
// loop just polls on.
void SoundRoute::UseDiskDriver() {
  m_kind = Kind::SdlDiskDriver;
  m_diskFile = QDir(m_dir.path()).filePath(QStringLiteral("disk.raw"));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", m_diskFile.toUtf8().constData(), 1);
  m_capturing = true;
  m_thread = std::thread([this] { CaptureDisk(); });
}

void SoundRoute::KillServer() {
  if (!m_server) return;
  // Killed before the join, because the broken connection makes the blocked read fail and so ends
  // the reader. On the disk driver there is no server and nothing happens.
  m_server->kill();
  m_server->waitForFinished(5000);
  m_capturing = false;
  if (m_thread.joinable()) m_thread.join();
}

// The reader is already running; this only opens the gate in Append. Samples and stamps are
// cleared together, since stamps count frames from the start of m_samples. False means that the
// reader has ended, for instance after KillServer.
bool SoundRoute::StartCapture() {
  const std::lock_guard lock(m_lock);
  m_samples.clear();
  m_stamps.clear();
  m_recording = true;
  return m_capturing.load();
}

// The reader goes on and its blocks are dropped, so that the source keeps being drained. What was
// captured stays until the next StartCapture.
void SoundRoute::StopCapture() {
  const std::lock_guard lock(m_lock);
  m_recording = false;
}

bool SoundRoute::StartPulseCapture(QString* why) {
  int error = 0;
  pa_simple* stream = ConnectRecord(m_serverAddress.toUtf8(), m_rate, m_channels, &error);
  if (!stream) {
    *why = QStringLiteral("cannot record the monitor: ") + QString::fromUtf8(pa_strerror(error));
    return false;
  }
  m_capturing = true;
  m_thread = std::thread([this, stream] {
    std::vector<std::int16_t> block(kCaptureFrames * std::size_t(m_channels));
    while (m_capturing.load()) {
      int readError = 0;
      // Blocks until all 256 frames are there, about 5.8 ms at 44100 Hz.
      if (pa_simple_read(stream, block.data(), block.size() * 2, &readError) < 0) break;
      const pa_usec_t latency = pa_simple_get_latency(stream, &readError);
      // The last sample of the block left the sink one latency ago: with 4000 microseconds
      // reported, it was heard 4 ms before now.
      const auto heard = SoundClock::now() - std::chrono::microseconds(latency);
      m_blocksSeen.fetch_add(1);
      Append(block.data(), block.size(), heard);
    }
    // Also reached when a read fails, so that the wait below and StartCapture can tell that the
    // reader is gone.
    m_capturing = false;
    pa_simple_free(stream);
  });
  // An idle null sink renders in blocks of seconds until a low-latency client has been seen;
  // wait here, once, until the monitor delivers small blocks in real time.
  const auto deadline = SoundClock::now() + std::chrono::seconds(20);
  // Blocks are counted even while nothing is being recorded, which lets this wait run before
  // StartCapture. Twenty of them are 5120 frames, about 116 ms at 44100 Hz.
  while (m_blocksSeen.load() < 20) {
    if (!m_capturing.load() || SoundClock::now() > deadline) {
      *why = QStringLiteral("the null sink's monitor delivers nothing");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void SoundRoute::CaptureDisk() {
  // The driver writes each period when it would play it, so a block is heard as it appears.
  QFile file(m_diskFile);
  qint64 offset = 0;
  std::vector<std::int16_t> block;
  while (m_capturing.load()) {
    const qint64 size = QFileInfo(m_diskFile).size();
    if (size < offset) offset = 0;  // the device was opened again and the file begun anew
    const qint64 frameBytes = qint64(m_channels) * 2;
    // Rounded down to whole frames, so that the channels never swap places: 1030 new bytes of
    // stereo give 1028, and the other 2 wait for the next round.
    const qint64 available = (size - offset) / frameBytes * frameBytes;
    if (available > 0 && (file.isOpen() || file.open(QIODevice::ReadOnly)) && file.seek(offset)) {
      block.resize(std::size_t(available / 2));
      // A read error of -1 becomes 0 in the integer division and is skipped like an empty read.
      const qint64 got = file.read(reinterpret_cast<char*>(block.data()), available) / frameBytes * frameBytes;
      if (got > 0) {
        Append(block.data(), std::size_t(got / 2), SoundClock::now());
        offset += got;
      }
    }
    if (file.isOpen()) file.close();  // the driver may truncate it: do not hold a stale handle
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Each block leaves one stamp: the frame count after it and the time its last sample was heard.
// Two blocks of 256 frames give the ends 256 and 512, and both lookups below work back from such
// an end.
void SoundRoute::Append(const std::int16_t* samples, std::size_t count, SoundClock::time_point endHeard) {
  const std::lock_guard lock(m_lock);
  if (!m_recording) return;
  m_samples.insert(m_samples.end(), samples, samples + count);
  m_stamps.push_back({m_samples.size() / std::size_t(m_channels), endHeard});
}

std::vector<std::int16_t> SoundRoute::Captured() const {
  const std::lock_guard lock(m_lock);
  return m_samples;
}

std::uint64_t SoundRoute::FramesCaptured() const {
  const std::lock_guard lock(m_lock);
  return m_samples.size() / std::size_t(m_channels);
}

// Finds the first block that ends beyond the frame and counts back from its end. With ends at 256
// and 512, frame 300 lies 212 frames before the second, 4.8 ms at 44100 Hz. An end is exclusive,
// so frame 256 belongs to the second block. A frame not captured yet has no time.
std::optional<SoundClock::time_point> SoundRoute::TimeOfFrame(std::uint64_t frame) const {
  const std::lock_guard lock(m_lock);
  const auto it = std::upper_bound(m_stamps.begin(), m_stamps.end(), frame,
                                   [](std::uint64_t f, const Stamp& s) { return f < s.EndFrame; });
  if (it == m_stamps.end()) return std::nullopt;
  const double before = double(it->EndFrame - frame) / m_rate;
  return it->EndTime - std::chrono::duration_cast<SoundClock::duration>(std::chrono::duration<double>(before));
}

// The reverse of TimeOfFrame: the first frame heard at or after t, or the number of stamped frames
// when t is later than every block.
std::uint64_t SoundRoute::FrameAt(SoundClock::time_point t) const {
  const std::lock_guard lock(m_lock);
  std::uint64_t previousEnd = 0;
  for (const Stamp& s : m_stamps) {
    if (s.EndTime >= t) {
      const double back = std::chrono::duration<double>(s.EndTime - t).count() * m_rate;
      const double frame = double(s.EndFrame) - back;
      // At 48000 Hz, 1 ms before the end of a block at 512 is frame 464. After a pause in
      // delivery, 10 ms back would give 32, inside the block before; previousEnd holds it at 256.
      // The inner max keeps a negative number out of the unsigned conversion.
      return std::max<std::uint64_t>(previousEnd, std::uint64_t(std::max(0.0, std::ceil(frame))));
    }
    previousEnd = s.EndFrame;
  }
  return previousEnd;
}

namespace {

// Counts upward zero crossings and divides the periods between the first and the last by their
// distance. Crossings at 10, 110 and 210 are two periods in 200 frames, 441 Hz at a rate of 44100.
// Fewer than three give 0, meaning no pitch found.
double WindowFrequency(const std::vector<std::int16_t>& pcm, std::uint64_t channels, int rate, std::uint64_t from,
                       std::uint64_t end) {
  double first = -1;
  double last = -1;
  int crossings = 0;
  for (std::uint64_t f = from + 1; f < end; ++f) {
    const double a = pcm[(f - 1) * channels];
    const double b = pcm[f * channels];
    if (a < 0 && b >= 0) {
      // Places the crossing between two samples on a straight line: from -100 to 300 it lies a
      // quarter of a frame after the first. The divisor cannot be 0, as a is below zero and b is
      // not.
      const double t = double(f - 1) + (-a) / (b - a);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings >= 3 ? (crossings - 1) * double(rate) / (last - first) : 0;
}

}  // namespace

double ToneFrequency(const std::vector<std::int16_t>& pcm, int channels, int rate, std::uint64_t from,
                     std::uint64_t count) {
  const std::uint64_t frames = pcm.size() / std::size_t(channels);
  const std::uint64_t end = std::min(frames, from + count);
  // The median of short windows, so that one dropout of the machine does not bend the figure.
  constexpr std::uint64_t kWindow = 2048;
  std::vector<double> found;
  // A rest shorter than a window is left out. Ranges too short for even one window are measured
  // whole below.
  for (std::uint64_t w = from; w + kWindow <= end; w += kWindow) {
    found.push_back(WindowFrequency(pcm, std::uint64_t(channels), rate, w, w + kWindow));
  }
  if (found.empty()) return WindowFrequency(pcm, std::uint64_t(channels), rate, from, end);
  std::nth_element(found.begin(), found.begin() + std::ptrdiff_t(found.size() / 2), found.end());
  // For an even number of windows this is the upper of the two middle values.
  return found[found.size() / 2];
}

std::optional<std::uint64_t> FindToneChange(const std::vector<std::int16_t>& pcm, int channels, int rate,
                                           std::uint64_t from, double thresholdHz, bool rising) {
  const std::uint64_t frames = pcm.size() / std::size_t(channels);
  // Windows of 10 ms move on by about 1 ms: 441 and 44 frames at 44100 Hz. Three crossings have to
  // fit in a window, so tones much below 200 Hz read as 0.
  const std::uint64_t window = std::uint64_t(rate) / 100;
  const std::uint64_t hop = std::max<std::uint64_t>(1, std::uint64_t(rate) / 1000);
  const int needed = 30;  // hops of 1 ms in a row
  int run = 0;
  std::uint64_t runStart = 0;
  for (std::uint64_t w = from; w + window <= frames; w += hop) {
    const double hz = WindowFrequency(pcm, std::uint64_t(channels), rate, w, w + window);
    // A falling change needs a pitch above 0, or silence would pass for a low tone.
    const bool beyond = rising ? hz > thresholdHz : (hz > 0 && hz < thresholdHz);
    if (!beyond) {
      run = 0;
      continue;
    }
    if (run++ == 0) runStart = w;
    // One window on the wrong side starts the count afresh, so a short glitch is not taken for the
    // change. A run from frame 1000 at 44100 Hz returns 1220.
    if (run >= needed) return runStart + window / 2;  // the change sits about mid-window
  }
  return std::nullopt;
}

int CountDropouts(const std::vector<std::int16_t>& pcm, int channels, std::uint64_t from, std::uint64_t to,
                  std::uint64_t minFrames) {
  const std::uint64_t frames = std::min<std::uint64_t>(pcm.size() / std::size_t(channels), to);
  int count = 0;
  std::uint64_t quiet = 0;
  for (std::uint64_t f = from; f < frames; ++f) {
    if (std::abs(int(pcm[f * std::uint64_t(channels)])) <= 64) {
      // Equality counts a long gap once, at the moment it gets long enough: with minFrames 100, a
      // gap of 250 frames adds one and a gap of 99 none. Choose minFrames longer than the tone's
      // own quiet stretch around each zero crossing.
      if (++quiet == minFrames) ++count;
    } else {
      quiet = 0;
    }
  }
  return count;
}

// In raw sample units, not scaled to 1. A range that starts past the end gives 0.
double Rms(const std::vector<std::int16_t>& pcm, int channels, std::uint64_t from, std::uint64_t count) {
  const std::uint64_t frames = pcm.size() / std::size_t(channels);
  const std::uint64_t end = std::min(frames, from + count);
  if (end <= from) return 0;
  double sum = 0;
  for (std::uint64_t f = from; f < end; ++f) {
    const double v = pcm[f * std::uint64_t(channels)];
    sum += v * v;
  }
  return std::sqrt(sum / double(end - from));
}

// Takes the median of 10 ms levels, so that two silent windows out of ten hardly change the
// result. Keep the range inside the recording: windows past its end count as level 0.
double SteadyLevel(const std::vector<std::int16_t>& pcm, int channels, int rate, std::uint64_t from,
                   std::uint64_t count) {
  const std::uint64_t window = std::max<std::uint64_t>(1, std::uint64_t(rate) / 100);
  std::vector<double> levels;
  for (std::uint64_t w = from; w + window <= from + count; w += window) levels.push_back(Rms(pcm, channels, w, window));
  if (levels.empty()) return Rms(pcm, channels, from, count);
  std::nth_element(levels.begin(), levels.begin() + std::ptrdiff_t(levels.size() / 2), levels.end());
  return levels[levels.size() / 2];
}

namespace {

// The strength of hz in channel 0 over [from, from + n) frames, 0 to about the amplitude.
double ToneStrength(const std::vector<std::int16_t>& pcm, int channels, int rate, std::size_t from, std::size_t n,
                    double hz) {
  double re = 0, im = 0;
  const auto ch = std::size_t(channels);
  for (std::size_t i = 0; i < n && (from + i) * ch < pcm.size(); ++i) {
    const double phase = 2 * std::numbers::pi * hz * double(i) / rate;
    re += pcm[(from + i) * ch] * std::cos(phase);
    im += pcm[(from + i) * ch] * std::sin(phase);
  }
  // A sine of amplitude A that matches hz sums to about A * n / 2, hence the factor 2; dividing by
  // 32767 brings full scale to 1.
  return 2 * std::hypot(re, im) / double(n) / 32767;
}

}  // namespace

// Slides a 5 ms window in half-window steps and reports where the tone sets in, in seconds from
// the start of pcm. The time is that of the window's start, so at 44100 Hz it moves in steps of
// 110 frames, about 2.5 ms.
std::vector<double> ToneOnsets(const std::vector<std::int16_t>& pcm, int channels, int rate, double hz, double level,
                               double minGapSeconds) {
  std::vector<double> onsets;
  const auto window = std::size_t(0.005 * rate);
  const auto ch = std::size_t(channels);
  bool quiet = true;
  for (std::size_t at = 0; (at + window) * ch <= pcm.size(); at += window / 2) {
    const double s = ToneStrength(pcm, channels, rate, at, window, hz);
    // Two thresholds keep a wavering tone from counting twice: with level 0.8 it starts above 0.4
    // and must fall below 0.2 before another start can count.
    if (quiet && s > level / 2) {
      const double t = double(at) / rate;
      // A start too close to the last reported one is dropped, yet still ends the quiet state, so
      // it is not reported later in the same tone.
      if (onsets.empty() || t - onsets.back() > minGapSeconds) onsets.push_back(t);
      quiet = false;
    } else if (!quiet && s < level / 4) {
      quiet = true;
    }
  }
  return onsets;
}

}  // namespace vt::test
