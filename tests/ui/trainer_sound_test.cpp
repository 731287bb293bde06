// The tempo trainer and the count-in heard for real: the speed tab's preview over a tone with a
// mark where the loop begins, played into the sound route and recorded from it. Every figure
// comes from the recording: where each pass begins (the mark), so how long each pass lasts as
// the trainer steps the tempo at the wraps, and where the count-in's clicks fall before it.
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/speed_scale.h"
#include "tests/ui/sound_panel_fixture.h"
#include "ui/practice_panel.h"

namespace vt::ui::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr double kA = 1.0;  // the loop, seconds of the file
constexpr double kB = 2.0;
constexpr double kToneHz = 300;
constexpr double kMarkHz = 2500;  // the first 40 ms of the loop
constexpr double kMarkSeconds = 0.04;
// A second stretch, [kC, kD), with a mark of its own.
constexpr double kC = 2.5;
constexpr double kD = 3.0;
constexpr double kSecondMarkHz = 3500;
constexpr double kFirstClickHz = 1600;  // the count-in's first click of a bar
constexpr double kClickHz = 1000;       // its others

std::vector<std::int16_t> Fixture() {
  const auto frames = std::size_t(4.0 * kRate);
  std::vector<std::int16_t> out(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    const double t = double(f) / kRate;
    const bool mark = t >= kA && t < kA + kMarkSeconds;
    const bool second = t >= kC && t < kC + kMarkSeconds;
    const double hz = mark ? kMarkHz : second ? kSecondMarkHz : kToneHz;
    out[f * 2] = out[f * 2 + 1] = std::int16_t(std::lrint(0.4 * 32767 * std::sin(2 * std::numbers::pi * hz * t)));
  }
  return out;
}

std::vector<double> Onsets(const std::vector<std::int16_t>& pcm, double hz, double level) {
  return test::ToneOnsets(pcm, 2, kRate, hz, level);
}

class TrainerSoundTest : public SoundPanelFixture {
 protected:
  void SetUp() override {
    SoundPanelFixture::SetUp();
    if (HasFatalFailure()) return;
    m_practice = new PracticePanel(m_state, Preview(), &Preview(), m_paths, {});
    const QString path = m_dir.filePath(QStringLiteral("mark.wav"));
    ASSERT_TRUE(audio::testing::WriteTestWav(path, kRate, 2, Fixture()));
    m_list.AddItemsToFileList({path});
    SelectOnly(m_list.Count() - 1);
    ASSERT_TRUE(WaitFor([&] { return m_practice->OverviewFile() == path; }));
    m_practice->SelectLoop(kA, kB);
  }
  // Plays from a second of the file and records until enough(recording) or a minute of a
  // stalled machine.
  std::vector<std::int16_t> PlayFrom(double seconds, const std::function<bool(const std::vector<std::int16_t>&)>& enough) {
    Preview().MoveStartPosition(seconds);
    EXPECT_TRUE(m_route->StartCapture());
    Child<QPushButton>("btPlayPause")->click();
    EXPECT_EQ(Preview().PlayButtonState(), PreviewPanel::ButtonState::Playing);
    std::vector<std::int16_t> pcm;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      QTest::qWait(200);
      pcm = m_route->Captured();
      if (enough(pcm)) break;
    }
    m_route->StopCapture();
    return pcm;
  }

  core::LoopStorePaths m_paths{m_dir.filePath(QStringLiteral("data/Loops.json")),
                               m_dir.filePath(QStringLiteral("config/Practice.ini"))};
  PracticePanel* m_practice = nullptr;
};

TEST_F(TrainerSoundTest, ThePassesGetShorterByTheStepUntilTheTarget) {
  const core::TrainerSettings trainer{true, -30, 10, 0, 1, false};
  m_practice->SetTrainer(trainer);
  EXPECT_EQ(Slider("trbTempoScaling")->value(), core::ValueToPosition(core::kTempoScale, -30));
  // From before A, so that the first pass's mark is not under the start's fade-in.
  const std::vector<std::int16_t> pcm =
      PlayFrom(kA - 0.5, [](const std::vector<std::int16_t>& p) { return Onsets(p, kMarkHz, 0.4).size() >= 6; });
  const std::vector<double> passes = Onsets(pcm, kMarkHz, 0.4);
  ASSERT_GE(passes.size(), 6u) << "five passes were not heard";
  // A busy machine's late block shows as a silent gap that lengthens a pass; such passes are
  // left out, and most must be there to measure.
  const auto gapIn = [&](double from, double to) {
    return test::CountDropouts(pcm, 2, std::uint64_t(from * kRate), std::uint64_t(to * kRate), 4) > 0;
  };
  std::string figures;
  int measured = 0;
  for (std::size_t i = 0; i + 1 < passes.size() && i < 5; ++i) {
    const double tempo = core::TrainerTempoAt(trainer, (long long)i);
    const double expected = (kB - kA) / (1 + tempo / 100);
    const double length = passes[i + 1] - passes[i];
    char text[64];
    std::snprintf(text, sizeof text, " %.4f (%.4f at %+.0f %%)", length, expected, tempo);
    figures += text;
    if (gapIn(passes[i], passes[i + 1])) continue;
    ++measured;
    // The first pass starts the stretcher, which trims its start-up; its place is less exact.
    EXPECT_NEAR(length, expected, i == 0 ? 0.04 : 0.025) << "pass " << i;
  }
  EXPECT_GE(measured, 3) << "too few passes without a gap";
  std::printf("[ figures  ] pass lengths:%s s\n", figures.c_str());
  // The slider followed the trainer to the target.
  EXPECT_EQ(Slider("trbTempoScaling")->value(), core::ValueToPosition(core::kTempoScale, 0));
  EXPECT_GE(m_practice->TrainerPasses(), 4);
}

TEST_F(TrainerSoundTest, ACountInBarOfFourClicksASecondApartPrecedesEveryPass) {
  m_practice->SetCountIn(true);
  // Play from A: counted in as well, its first click heard in full.
  const std::vector<std::int16_t> pcm =
      PlayFrom(kA, [](const std::vector<std::int16_t>& p) { return Onsets(p, kMarkHz, 0.4).size() >= 3; });
  const std::vector<double> bars = Onsets(pcm, kFirstClickHz, 0.5);
  const std::vector<double> clicks = Onsets(pcm, kClickHz, 0.5);
  const std::vector<double> passes = Onsets(pcm, kMarkHz, 0.4);
  ASSERT_GE(passes.size(), 3u);
  ASSERT_GE(bars.size(), 3u);
  // Each bar: its first click, three more a second apart, the pass a second after the last.
  // A busy machine's late block delays what follows it; most bars must come out exact.
  std::string figures;
  int exact = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    std::vector<double> inBar;
    for (double c : clicks) {
      if (c > bars[k] && c < passes[k]) inBar.push_back(c - bars[k]);
    }
    bool ok = inBar.size() == 3 && std::abs(passes[k] - bars[k] - 4.0) < 0.02;
    for (std::size_t i = 0; i < inBar.size(); ++i) ok = ok && std::abs(inBar[i] - double(i + 1)) < 0.02;
    exact += ok;
    char text[96];
    std::snprintf(text, sizeof text, " [bar at %.3f: %zu clicks after it, pass %.4f s after it]", bars[k], inBar.size(),
                  passes[k] - bars[k]);
    figures += text;
  }
  std::printf("[ figures  ] count-in:%s\n", figures.c_str());
  EXPECT_GE(exact, 2) << figures;
  // The first pass is counted in too: no mark before the first bar.
  EXPECT_GT(passes[0], bars[0]);
}

TEST_F(TrainerSoundTest, ANamedLoopRecalledWhilePlayingPlaysItsOwnStretch) {
  m_practice->SaveLoop(QStringLiteral("First"));
  m_practice->SelectLoop(kC, kD);
  m_practice->SaveLoop(QStringLiteral("Second"));
  m_practice->RecallNamedLoop(0);
  ASSERT_EQ(m_practice->Loop(), (LoopPoints{kA, kB, true}));
  bool recalled = false;
  double recalledAt = 0;
  const std::vector<std::int16_t> pcm = PlayFrom(kA - 0.5, [&](const std::vector<std::int16_t>& p) {
    if (!recalled && Onsets(p, kMarkHz, 0.4).size() >= 2) {
      // What the 2 key does: recall the second named loop.
      QWidget* list = Child<QWidget>("lstNamedLoops");
      list->setFocus();
      m_practice->HandleKey(TransportKeys::Key::NamedLoop2);
      recalled = true;
      recalledAt = double(p.size() / 2) / kRate;
    }
    return recalled && Onsets(p, kSecondMarkHz, 0.4).size() >= 4;
  });
  EXPECT_EQ(m_practice->Loop(), (LoopPoints{kC, kD, true}));
  const std::vector<double> first = Onsets(pcm, kMarkHz, 0.4);
  const std::vector<double> second = Onsets(pcm, kSecondMarkHz, 0.4);
  ASSERT_GE(first.size(), 2u);
  ASSERT_GE(second.size(), 4u);
  // Before the recall the first stretch's passes, a second long; after it only the second's,
  // half a second long, and never the first's mark again.
  EXPECT_NEAR(first[1] - first[0], kB - kA, 0.02);
  for (double f : first) EXPECT_LT(f, second.front()) << "the first stretch played after the recall";
  std::string figures;
  int exact = 0;
  for (std::size_t i = 1; i < second.size(); ++i) {
    const double length = second[i] - second[i - 1];
    exact += std::abs(length - (kD - kC)) < 0.02;
    figures += " " + std::to_string(length).substr(0, 6);
  }
  EXPECT_GE(exact * 4, int(second.size() - 1) * 3) << figures;
  std::printf("[ figures  ] recalled at %.3f s of the recording; passes of the second loop:%s s\n", recalledAt,
              figures.c_str());
}

}  // namespace
}  // namespace vt::ui::testing
