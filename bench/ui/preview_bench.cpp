// Measures the preview as a user meets it, through the main window's own controls and real
// sound (a private PulseAudio null sink recorded from its monitor, else SDL's disk driver):
//  1. the time from a pitch slider move to the changed sound in the recording, over 20 moves
//     (goal: under 100 ms mean, 150 ms worst);
//  2. dropouts in the recording while the window adds 2000 files during playback (goal: 0).
//   preview_bench [files]     (default 2000)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "audio/audio_engine.h"
#include "audio/probe_audio_file.h"
#include "core/file_list.h"
#include "core/preferences.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/sound_route.h"
#include "ui/main_window.h"
#include "ui/panel_state.h"
#include "ui/qt_front_end.h"

namespace {

using vt::test::SoundClock;

void Run(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

template <typename Pred>
bool RunUntil(Pred pred, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    if (timer.elapsed() > timeoutMs) return false;
    Run(5);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int fileCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  QString why;
  std::unique_ptr<vt::test::SoundRoute> route = vt::test::SoundRoute::Open(&why);
  if (!route) {
    std::fprintf(stderr, "no sound route: %s\n", qPrintable(why));
    return 1;
  }
  std::printf("sound route: %s%s\n", qPrintable(route->Name()),
              why.isEmpty() ? "" : qPrintable(QStringLiteral(" (null sink: ") + why + QStringLiteral(")")));
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const int rate = route->Rate();
  const QString tone = dir.filePath(QStringLiteral("tone.wav"));
  vt::audio::testing::WriteTestWav(tone, rate, 2, vt::audio::testing::Sine(440, 120, rate, 2));
  QStringList many;
  const auto blip = vt::audio::testing::Sine(1000, 0.05, 8000, 1);
  for (int i = 0; i < fileCount; ++i) {
    many << dir.filePath(QStringLiteral("file%1.wav").arg(i, 4, 10, QLatin1Char('0')));
    vt::audio::testing::WriteTestWav(many.back(), 8000, 1, blip);
  }

  vt::audio::AudioEngine engine;
  (void)engine.StartUp({.OutputRequired = false, .ProbeOutput = true});
  vt::test::ScriptedFrontEnd listMessages;
  vt::core::FileList list(vt::audio::ProbeAudioFile, listMessages);
  vt::core::Preferences prefs;
  prefs.IniPath = dir.filePath(QStringLiteral("Velotool.ini"));
  vt::ui::QtFrontEnd frontEnd;
  vt::ui::TfmMain window(list, prefs, frontEnd, engine.WmaSupported());
  window.show();
  window.AddItemsToFileList({tone});
  if (!RunUntil([&] { return list.Count() == 1; }, 30000)) return 1;
  window.State().SelectOnly(0);
  auto* play = window.findChild<QPushButton*>(QStringLiteral("btPlayPause"));
  auto* pitch = window.findChild<QSlider*>(QStringLiteral("trbPitchShifting"));
  if (!play || !pitch || !route->StartCapture()) return 1;
  play->click();
  std::printf("play button after the click: %s\n", qPrintable(play->text()));
  RunUntil([&] { return route->FramesCaptured() > std::uint64_t(rate); }, 20000);
  Run(500);

  // 1. Slider to sound.
  std::vector<double> delays;
  for (int i = 0; i < 20; ++i) {
    const bool up = i % 2 == 0;
    const SoundClock::time_point moved = SoundClock::now();
    pitch->setValue(up ? 40 : 20);  // +10 st and back: 784 Hz and 440 Hz
    Run(450);
    const auto pcm = route->Captured();
    const std::uint64_t from = route->FrameAt(moved);
    const auto changed = vt::test::FindToneChange(pcm, 2, rate, from > 256 ? from - 256 : 0, 612, up);
    const auto heard = changed ? route->TimeOfFrame(*changed) : std::nullopt;
    if (!heard) {
      std::printf("change %2d: not heard\n", i);
      continue;
    }
    delays.push_back(std::chrono::duration<double, std::milli>(*heard - moved).count());
    std::printf("change %2d: heard after %6.1f ms\n", i, delays.back());
  }
  if (!delays.empty()) {
    const double mean = std::accumulate(delays.begin(), delays.end(), 0.0) / double(delays.size());
    std::printf("slider to sound: mean %.1f ms, worst %.1f ms over %zu changes (goal: < 100 mean, < 150 worst)\n",
                mean, *std::max_element(delays.begin(), delays.end()), delays.size());
  }

  // 2. Dropouts while the window adds files, after as long a stretch of playback without any
  // other work, which shows what the busy machine alone causes.
  pitch->setValue(20);
  Run(300);
  const std::uint64_t quietStart = route->FramesCaptured();
  Run(8000);
  const int quietDropouts = vt::test::CountDropouts(route->Captured(), 2, quietStart, route->FramesCaptured(),
                                                    std::uint64_t(rate) / 2000);
  std::printf("8 s of playback with the window idle: %d dropouts\n", quietDropouts);
  const std::uint64_t start = route->FramesCaptured();
  QElapsedTimer adding;
  adding.start();
  window.AddItemsToFileList(many);
  const bool added = RunUntil([&] { return list.Count() == fileCount + 1; }, 300000);
  const qint64 addMs = adding.elapsed();
  Run(2500);
  const std::uint64_t end = route->FramesCaptured();
  const auto pcm = route->Captured();
  // A gap of 0.5 ms or more of silence inside the steady tone is a dropout.
  const int dropouts = vt::test::CountDropouts(pcm, 2, start, end, std::uint64_t(rate) / 2000);
  // Where each gap sits, for a look at what caused it.
  for (std::uint64_t f = start, quiet = 0; f < end && f * 2 < pcm.size(); ++f) {
    if (std::abs(int(pcm[f * 2])) <= 64) {
      ++quiet;
    } else {
      if (quiet >= std::uint64_t(rate) / 2000) {
        std::printf("  gap of %.1f ms at %.3f s after the add began\n", quiet * 1000.0 / rate,
                    double(f - quiet - start) / rate);
      }
      quiet = 0;
    }
  }
  std::printf("adding %d files took %lld ms (%s), %.1f s of playback: %d dropouts (goal: 0)\n", fileCount,
              static_cast<long long>(addMs), added ? "all listed" : "NOT all listed", double(end - start) / rate,
              dropouts);
  play->click();
  return 0;
}
