// The practice tools over the preview panel: the waveform overview appears for the selected
// file without holding up the event loop, follows selection changes, and a click on it seeks.
#include <QApplication>
#include <QCheckBox>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "support/stall_bound.h"
#include "tests/support/loop_stall_meter.h"
#include "tests/ui/assistive_tool.h"
#include "tests/ui/panel_fixture.h"
#include "ui/practice_panel.h"
#include "ui/waveform_view.h"

namespace vt::ui::testing {
namespace {

class PracticePanelTest : public PanelFixture {
 protected:
  void SetUp() override {
    MakePanel();
    m_practice = new PracticePanel(m_state, Preview(), &Preview());
  }
  WaveformView* Waveform() const { return m_practice->Waveform(); }
  bool WaitForOverview(const QString& name) {
    return WaitFor([&] { return m_practice->OverviewFile().endsWith(name) && Waveform()->HasColumns(); }, 30000);
  }
  PracticePanel* m_practice = nullptr;
};

TEST_F(PracticePanelTest, TheOverviewSitsAboveThePositionSlider) {
  auto* layout = qobject_cast<QBoxLayout*>(Preview().layout());
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->indexOf(m_practice) + 1, layout->indexOf(Slider("trbTrackPos")));
  EXPECT_EQ(Waveform()->accessibleName(), QStringLiteral("Waveform overview"));
}

TEST_F(PracticePanelTest, TheEventLoopNeverStallsWhileALongOverviewIsComputed) {
  const int row = AddTone(QStringLiteral("long.wav"), 240.0);
  // A 2 ms timer: the longest gap between its ticks, less the interval and the time the thread
  // spent runnable but waiting for a processor (a loaded machine's, not the program's), is the
  // longest stall of the loop. A virtual machine's host can take the processor away unseen as
  // well, so a stall must show in each of up to three computations to count (a stall of the
  // design shows in every one).
  double longestStallMs = 0;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SelectNone();
    ASSERT_TRUE(WaitFor([&] { return !Waveform()->HasColumns(); }));
    test::LoopStallMeter meter(2);
    meter.Start();
    SelectOnly(row);
    ASSERT_TRUE(WaitForOverview(QStringLiteral("long.wav")));
    meter.Stop();
    longestStallMs = meter.LongestStallMs();
    std::printf("[ figures  ] overview %d: %.0f ms, longest gap %.1f ms, longest stall %.1f ms\n", attempt,
                meter.ElapsedMs(), meter.LongestGapMs(), longestStallMs);
    EXPECT_NEAR(Waveform()->LengthSeconds(), 240.0, 1e-6);
    if (longestStallMs < test::kLoopStallBoundMs) break;
  }
  EXPECT_LT(longestStallMs, test::kLoopStallBoundMs) << "ms";
}

TEST_F(PracticePanelTest, TheOverviewFollowsTheSelection) {
  const int quiet = AddTone(QStringLiteral("a.wav"), 3.0);
  const int other = AddTone(QStringLiteral("b.wav"), 5.0);
  SelectOnly(quiet);
  ASSERT_TRUE(WaitForOverview(QStringLiteral("a.wav")));
  EXPECT_NEAR(Waveform()->LengthSeconds(), 3.0, 1e-6);
  SelectOnly(other);
  ASSERT_TRUE(WaitForOverview(QStringLiteral("b.wav")));
  EXPECT_NEAR(Waveform()->LengthSeconds(), 5.0, 1e-6);
  SelectNone();
  EXPECT_TRUE(WaitFor([&] { return !Waveform()->HasColumns(); }));
}

TEST_F(PracticePanelTest, AClickOnTheOverviewSeeksThePlayingPreview) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 20.0));
  ASSERT_TRUE(WaitForOverview(QStringLiteral("a.wav")));
  Waveform()->resize(400, Waveform()->height());
  // Nothing plays: a click does nothing, as the disabled slider does.
  QTest::mouseClick(Waveform(), Qt::LeftButton, {}, QPoint(300, 10));
  EXPECT_EQ(Slider("trbTrackPos")->value(), 0);
  Child<QPushButton>("btPlayPause")->click();
  ASSERT_TRUE(WaitFor([&] { return Preview().IsActive(); }));
  QTest::mouseClick(Waveform(), Qt::LeftButton, {}, QPoint(300, 10));  // 3/4 of 20 s
  EXPECT_EQ(Slider("trbTrackPos")->value(), 15);
  EXPECT_TRUE(WaitFor([&] { return Preview().PositionSeconds() >= 15.0; }));
  EXPECT_LT(Preview().PositionSeconds(), 17.0);
}

TEST_F(PracticePanelTest, HomeAndTheSkipKeysSeekToTheExactPointNotTheWholeSecond) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 20.0));
  ASSERT_TRUE(WaitForOverview(QStringLiteral("a.wav")));
  Child<QPushButton>("btPlayPause")->click();
  ASSERT_TRUE(WaitFor([&] { return Preview().IsActive(); }));
  m_practice->SelectLoop(2.3, 6.0);
  // Each key jumps ahead of where it is heard now; the first position past the jump tells
  // where it landed (a seek to the whole second lands up to a second early).
  struct Case {
    TransportKeys::Key Key;
    double From;    // the position heard when the key is pressed is past this
    double Target;  // relative to that position, or absolute for Home
    bool Relative;
  };
  const Case cases[] = {{TransportKeys::Key::ToStart, 0.0, 2.3, false},
                        {TransportKeys::Key::SkipForward, 2.3, 5.0, true},
                        {TransportKeys::Key::SkipBack, 7.3, -5.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Key));
    if (c.Key == TransportKeys::Key::SkipForward) m_practice->ClearLoop();
    ASSERT_TRUE(WaitFor([&] { return Preview().PositionSeconds() > c.From; }));
    const double before = Preview().PositionSeconds();
    const double target = c.Relative ? before + c.Target : c.Target;
    m_practice->HandleKey(c.Key);
    double landed = before;
    ASSERT_TRUE(WaitFor([&] {
      landed = Preview().PositionSeconds();
      return std::abs(landed - before) > 0.9;
    }));
    EXPECT_GE(landed, target - 0.05);
    EXPECT_LT(landed, target + 0.5);
  }
}

TEST_F(PracticePanelTest, SetAAndBAtThePositionHeardLoopAndComeBackAfterAnotherFile) {
  const int first = AddTone(QStringLiteral("a.wav"), 20.0);
  const int second = AddTone(QStringLiteral("b.wav"), 10.0);
  SelectOnly(first);
  ASSERT_TRUE(WaitForOverview(QStringLiteral("a.wav")));
  Child<QPushButton>("btPlayPause")->click();
  ASSERT_TRUE(WaitFor([&] { return Preview().PositionSeconds() > 0.3; }));
  Child<QPushButton>("btSetA")->click();
  const double a = m_practice->Loop().A;
  EXPECT_GT(a, 0.25);
  ASSERT_TRUE(WaitFor([&] { return Preview().PositionSeconds() > a + 1.0; }));
  Child<QPushButton>("btSetB")->click();
  const LoopPoints loop = m_practice->Loop();
  EXPECT_GT(loop.B, a + 0.95);
  EXPECT_TRUE(loop.On);
  EXPECT_TRUE(Child<QPushButton>("btLoop")->isChecked());
  // Played on for more than two loop lengths, the position stays inside A..B.
  QElapsedTimer played;
  played.start();
  while (played.elapsed() < 3000) {
    QTest::qWait(20);
    const double heard = Preview().PositionSeconds();
    ASSERT_GE(heard, a - 0.35) << played.elapsed();
    ASSERT_LE(heard, loop.B + 0.35) << played.elapsed();
  }
  EXPECT_TRUE(Text("laLoop").startsWith(QStringLiteral("A 0:00.")));
  SelectOnly(second);
  ASSERT_TRUE(WaitFor([&] { return m_practice->OverviewFile().endsWith(QStringLiteral("b.wav")); }));
  EXPECT_FALSE(m_practice->Loop().IsComplete());
  EXPECT_EQ(Text("laLoop"), QStringLiteral("A -  B -"));
  SelectOnly(first);
  ASSERT_TRUE(WaitFor([&] { return m_practice->OverviewFile().endsWith(QStringLiteral("a.wav")); }));
  EXPECT_EQ(m_practice->Loop().A, loop.A);
  EXPECT_EQ(m_practice->Loop().B, loop.B);
  EXPECT_TRUE(m_practice->Loop().On);
  Child<QPushButton>("btClearLoop")->click();
  EXPECT_FALSE(m_practice->Loop().IsComplete());
  EXPECT_FALSE(Child<QPushButton>("btLoop")->isEnabled());
}

TEST_F(PracticePanelTest, ADragOnTheOverviewSelectsTheLoop) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 20.0));
  ASSERT_TRUE(WaitForOverview(QStringLiteral("a.wav")));
  Waveform()->resize(400, Waveform()->height());
  QTest::mousePress(Waveform(), Qt::LeftButton, {}, QPoint(100, 10));
  QMouseEvent move(QEvent::MouseMove, QPointF(200, 10), Waveform()->mapToGlobal(QPointF(200, 10)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Waveform(), &move);
  QTest::mouseRelease(Waveform(), Qt::LeftButton, {}, QPoint(200, 10));
  EXPECT_DOUBLE_EQ(m_practice->Loop().A, 5.0);
  EXPECT_DOUBLE_EQ(m_practice->Loop().B, 10.0);
  EXPECT_TRUE(m_practice->Loop().On);
  EXPECT_EQ(Text("laLoop"), QStringLiteral("A 0:05.0  B 0:10.0"));
}

TEST_F(PracticePanelTest, LoopToggledByAnAssistiveToolTurnsTheLoopOffAndOn) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 10.0));
  ASSERT_TRUE(WaitForOverview(QStringLiteral("a.wav")));
  m_practice->SelectLoop(2.0, 4.0);
  auto* loop = Child<QPushButton>("btLoop");
  ASSERT_TRUE(loop->isChecked());
  ToggleAsAssistiveToolDoes(loop);
  EXPECT_FALSE(loop->isChecked());
  EXPECT_FALSE(m_practice->Loop().On);
  ToggleAsAssistiveToolDoes(loop);
  EXPECT_TRUE(loop->isChecked());
  EXPECT_TRUE(m_practice->Loop().On);
  EXPECT_EQ(m_practice->Loop(), (LoopPoints{2.0, 4.0, true}));
}

TEST_F(PracticePanelTest, ALoopComesBackInTheNextRunUnlessRememberLoopsIsOff) {
  const core::LoopStorePaths paths{m_dir.filePath(QStringLiteral("data/Loops.json")),
                                   m_dir.filePath(QStringLiteral("config/Practice.ini"))};
  const int row = AddTone(QStringLiteral("a.wav"), 20.0);
  // A new panel over the same store is what the next start of the program sees.
  const auto run = [&] {
    SelectNone();
    MakePanel();
    m_practice = new PracticePanel(m_state, Preview(), &Preview(), paths);
    SelectOnly(row);
    return WaitForOverview(QStringLiteral("a.wav"));
  };
  const auto remember = [&] { return Child<QCheckBox>("chbRememberLoops"); };
  ASSERT_TRUE(run());
  EXPECT_TRUE(remember()->isChecked());
  EXPECT_FALSE(m_practice->Loop().IsComplete());
  m_practice->SelectLoop(2.5, 4.0);

  ASSERT_TRUE(run());
  EXPECT_EQ(m_practice->Loop(), (LoopPoints{2.5, 4.0, true}));
  EXPECT_EQ(Text("laLoop"), QStringLiteral("A 0:02.5  B 0:04.0"));
  EXPECT_TRUE(Child<QPushButton>("btLoop")->isChecked());
  remember()->click();
  m_practice->SelectLoop(6.0, 8.0);

  ASSERT_TRUE(run());
  EXPECT_FALSE(remember()->isChecked());
  EXPECT_FALSE(m_practice->Loop().IsComplete()) << "a loop came back from a store that is off";
  // Turned on again with no loop set, the one kept before comes back next time.
  remember()->click();
  ASSERT_TRUE(run());
  EXPECT_TRUE(remember()->isChecked());
  EXPECT_EQ(m_practice->Loop(), (LoopPoints{2.5, 4.0, true}));
}

}  // namespace
}  // namespace vt::ui::testing
