// Measures how long after a live pitch change it is heard during playback: a 440 Hz tone is
// played in real time into a recording output with a device-sized buffer, the pitch jumps
// an octave and back every second, and the output is searched for where the new tone starts.
// The delay counts from the call to the moment the first changed frame leaves the buffer.
//   playback_latency_bench [period_frames]   recording output (default 1024, the SDL period)
//   playback_latency_bench --sdl-disk        the SDL output itself, on SDL's disk driver,
//                                            which plays in real time into a file

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <numbers>
#include <thread>
#include <string_view>
#include <vector>

#include <QFile>

#include "audio/playback.h"
#include "tests/support/recording_audio_output.h"
#include "audio/wav_file_writer.h"

using namespace vt::audio;

namespace {

constexpr int kRate = 44100;

// Tone frequency in a short window from rising zero crossings; 0 if too few.
double WindowFrequency(const std::vector<std::int16_t>& pcm, std::size_t fromFrame, std::size_t frames) {
  double first = -1;
  double last = -1;
  int n = 0;
  for (std::size_t f = fromFrame + 1; f < fromFrame + frames && f * 2 < pcm.size(); ++f) {
    const double a = pcm[(f - 1) * 2];
    const double b = pcm[f * 2];
    if (a < 0 && b >= 0) {
      const double t = double(f - 1) + (-a) / (b - a);
      if (first < 0) first = t;
      last = t;
      ++n;
    }
  }
  return n >= 3 ? (n - 1) * kRate / (last - first) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool sdlDisk = argc > 1 && std::string_view(argv[1]) == "--sdl-disk";
  const int period = argc > 1 && !sdlDisk ? std::max(64, std::atoi(argv[1])) : 1024;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tone.wav"));
  {
    auto out = WavFileWriter::Open(path, kRate, 2);
    if (!out.Ok()) return 1;
    std::vector<std::int16_t> pcm(std::size_t(kRate) * 12 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
      pcm[2 * i] = pcm[2 * i + 1] = std::int16_t(12000 * std::sin(2 * std::numbers::pi * 440 * double(i) / kRate));
    }
    out.Value()->Write(pcm.data(), pcm.size());
    if (!out.Value()->Finish().Ok()) return 1;
  }
  auto opened = DecodingStream::Open(path);
  if (!opened.Ok()) return 1;
  auto stream = TempoStream::Create(std::move(opened).Value());
  const QString diskFile = dir.filePath(QStringLiteral("played.raw"));
  std::unique_ptr<AudioOutput> output;
  RecordingAudioOutput* recorder = nullptr;
  if (sdlDisk) {
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(diskFile));
    output = CreateSdlAudioOutput();
  } else {
    auto recording = std::make_unique<RecordingAudioOutput>(
        RecordingAudioOutput::Options{.PeriodFrames = period, .Pace = 1.0, .SkipSilence = false});
    recorder = recording.get();
    output = std::move(recording);
  }
  auto created = Playback::Create(std::move(stream), std::move(output));
  if (!created.Ok()) {
    std::fprintf(stderr, "no output: %s\n", qPrintable(created.Reason()));
    return 1;
  }
  Playback& player = *created.Value();
  // Frames handed to the device so far; on the disk driver the file holds exactly those.
  auto handedOver = [&] { return recorder != nullptr ? recorder->FramesRecorded() : player.FramesRendered(); };
  Adjust(player, [&](StretchParameters& p) { p.PreventClick = true; });
  player.Play();

  struct Change {
    std::uint64_t FramesAtCall;
    double NewHz;
  };
  std::vector<Change> changes;
  for (int i = 0; i < 9; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 + 37 * i));  // not in step with the blocks
    const bool up = i % 2 == 0;
    changes.push_back({handedOver(), up ? 880.0 : 440.0});
    Adjust(player, [&](StretchParameters& p) { p.PitchSemitones = up ? 12 : 0; });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  player.Stop();
  const double buffer = double(period) / kRate;  // the SDL output asks for 1024-frame periods too
  std::vector<std::int16_t> pcm;
  if (recorder != nullptr) {
    pcm = recorder->Recorded();
  } else {
    created.Value().reset();  // closes the device, which completes the file
    QFile f(diskFile);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    const QByteArray bytes = f.readAll();
    pcm.resize(std::size_t(bytes.size()) / 2);
    std::memcpy(pcm.data(), bytes.constData(), pcm.size() * 2);
  }

  std::printf("%s, period %d frames (%.1f ms buffer), ring and blocks as built\n",
              sdlDisk ? "SDL output on the disk driver" : "recording output", period, buffer * 1000);
  double worst = 0;
  double sum = 0;
  int found = 0;
  constexpr std::size_t kWindow = 256;
  for (const Change& c : changes) {
    const double oldHz = c.NewHz == 880.0 ? 440.0 : 880.0;
    double latency = -1;
    for (std::size_t f = std::size_t(c.FramesAtCall); f + kWindow < pcm.size() / 2; f += 32) {
      const double hz = WindowFrequency(pcm, f, kWindow);
      if (hz > 0 && std::abs(hz - c.NewHz) < std::abs(hz - oldHz)) {
        latency = double(f - c.FramesAtCall) / kRate + buffer;
        break;
      }
    }
    if (latency < 0) {
      std::printf("change to %.0f Hz: not found\n", c.NewHz);
      continue;
    }
    std::printf("change to %.0f Hz: heard after %.1f ms\n", c.NewHz, latency * 1000);
    worst = std::max(worst, latency);
    sum += latency;
    ++found;
  }
  if (found > 0) std::printf("live-change latency: mean %.1f ms, worst %.1f ms (goal < 150 ms)\n", sum / found * 1000, worst * 1000);
  return found == int(changes.size()) ? 0 : 1;
}
