// The practice tools beyond the A-B loop, on the speed tab over a real preview: markers dropped
// where the play head stands, renamed, removed and jumped between; named loops kept and
// recalled; the trainer's settings kept per file and its start tempo put on the slider; what a
// file had (markers, named loops, trainer, speeds) back in the next run and when it is added
// again; the exchange file; the overview zoomed around the pointer and made taller, its height
// back in the next run.
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <optional>
#include <tuple>

#include "core/file_list.h"
#include "core/list_column_texts.h"
#include "core/speed_scale.h"
#include "tests/ui/panel_fixture.h"
#include "ui/overview_grip.h"
#include "ui/practice_panel.h"
#include "ui/transport_keys.h"
#include "ui/waveform_view.h"

namespace vt::ui::testing {
namespace {

class PracticeToolsTest : public PanelFixture {
 protected:
  void SetUp() override { Run(); }
  // A panel over the test's own store and layout file: a new one is what the next run sees.
  void Run() {
    SelectNone();
    MakePanel();
    m_practice = new PracticePanel(m_state, Preview(), &Preview(), m_paths, m_dir.filePath(QStringLiteral("Layout.ini")));
  }
  bool Show(int row, const QString& name) {
    SelectOnly(row);
    return WaitFor([&] { return m_practice->OverviewFile().endsWith(name) && m_practice->Waveform()->HasColumns(); },
                   30000);
  }
  std::vector<double> MarkerSeconds() const {
    std::vector<double> at;
    for (const core::Marker& m : m_practice->Markers()) at.push_back(m.Seconds);
    return at;
  }
  QString SpeedColumn(int row) const {
    return m_list.data(m_list.index(row, int(core::ListColumn::Speed)), Qt::DisplayRole).toString();
  }

  core::LoopStorePaths m_paths{m_dir.filePath(QStringLiteral("data/Loops.json")),
                               m_dir.filePath(QStringLiteral("config/Practice.ini"))};
  PracticePanel* m_practice = nullptr;
};

TEST_F(PracticeToolsTest, MarkersAreDroppedWhereThePlayHeadStandsRenamedRemovedAndJumpedBetween) {
  ASSERT_TRUE(Show(AddTone(QStringLiteral("a.wav"), 20.0), QStringLiteral("a.wav")));
  for (double at : {12.0, 3.0, 5.0}) {
    Preview().MoveStartPosition(at);
    Child<QPushButton>("btAddMarker")->click();
  }
  EXPECT_EQ(MarkerSeconds(), (std::vector<double>{3, 5, 12}));
  EXPECT_EQ(m_practice->Markers()[2].Name, QStringLiteral("Marker 1"));
  m_practice->RenameMarker(1, QStringLiteral("  Bridge "));
  EXPECT_EQ(m_practice->Markers()[1].Name, QStringLiteral("Bridge"));
  // Delete on the overview removes the marker selected there.
  WaveformView* overview = m_practice->Waveform();
  overview->SelectMarker(0);
  overview->setFocus();
  QTest::keyClick(overview, Qt::Key_Delete);
  EXPECT_EQ(MarkerSeconds(), (std::vector<double>{5, 12}));

  // Stopped, a jump moves where Play starts; from 0: next, next, next (none), previous.
  Preview().MoveStartPosition(0);
  struct Jump {
    bool Next;
    double Start;
  };
  for (const Jump& jump : {Jump{true, 5}, Jump{true, 12}, Jump{true, 12}, Jump{false, 5}, Jump{false, 5}}) {
    m_practice->JumpToMarker(jump.Next);
    EXPECT_DOUBLE_EQ(Preview().StartSeconds(), jump.Start) << (jump.Next ? "next" : "previous");
  }
}

TEST_F(PracticeToolsTest, NamedLoopsAreKeptAndRecalledByAClick) {
  ASSERT_TRUE(Show(AddTone(QStringLiteral("a.wav"), 20.0), QStringLiteral("a.wav")));
  m_practice->ShowTools(true);
  auto* list = Child<QListWidget>("lstNamedLoops");
  m_practice->SelectLoop(2, 4);
  m_practice->SaveLoop(QStringLiteral("Solo"));
  m_practice->SelectLoop(6, 9.5);
  m_practice->SaveLoop({});
  ASSERT_EQ(m_practice->NamedLoops().size(), 2u);
  EXPECT_EQ(m_practice->NamedLoops()[1].Name, QStringLiteral("Loop 2"));
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("Solo")));
  struct Recall {
    int Row;
    LoopPoints Loop;
  };
  for (const Recall& r : {Recall{0, {2, 4, true}}, Recall{1, {6, 9.5, true}}, Recall{0, {2, 4, true}}}) {
    const QRect at = list->visualItemRect(list->item(r.Row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_EQ(m_practice->Loop(), r.Loop) << r.Row;
    EXPECT_DOUBLE_EQ(Preview().StartSeconds(), r.Loop.A) << "plays from the named loop's start";
  }
  m_practice->RemoveNamedLoop(0);
  ASSERT_EQ(m_practice->NamedLoops().size(), 1u);
  EXPECT_EQ(list->count(), 1);
}

TEST_F(PracticeToolsTest, TheTrainerPutsItsStartOnTheSliderAndItsSettingsStayWithTheFile) {
  const int a = AddTone(QStringLiteral("a.wav"), 10.0);
  const int b = AddTone(QStringLiteral("b.wav"), 10.0);
  ASSERT_TRUE(Show(a, QStringLiteral("a.wav")));
  m_practice->ShowTools(true);
  Child<QDoubleSpinBox>("spnTrainerStart")->setValue(-20);
  Child<QDoubleSpinBox>("spnTrainerStep")->setValue(4);
  Child<QDoubleSpinBox>("spnTrainerTarget")->setValue(10);
  Child<QSpinBox>("spnTrainerEvery")->setValue(2);
  Child<QCheckBox>("chbTrainer")->click();
  const core::TrainerSettings set{true, -20, 4, 10, 2, false};
  EXPECT_EQ(m_practice->Trainer(), set);
  EXPECT_EQ(Slider("trbTempoScaling")->value(), core::ValueToPosition(core::kTempoScale, -20));
  EXPECT_DOUBLE_EQ(m_list.Item(a).TempoScaling, -20);
  // Off, the tempo stays where the trainer left it.
  Child<QCheckBox>("chbTrainer")->click();
  EXPECT_FALSE(m_practice->Trainer().On);
  EXPECT_DOUBLE_EQ(m_list.Item(a).TempoScaling, -20);
  Child<QCheckBox>("chbTrainer")->click();

  ASSERT_TRUE(Show(b, QStringLiteral("b.wav")));
  EXPECT_EQ(m_practice->Trainer(), core::TrainerSettings{});
  EXPECT_FALSE(Child<QCheckBox>("chbTrainer")->isChecked());
  ASSERT_TRUE(Show(a, QStringLiteral("a.wav")));
  EXPECT_EQ(m_practice->Trainer(), set);
  EXPECT_TRUE(Child<QCheckBox>("chbTrainer")->isChecked());
  EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>("spnTrainerTarget")->value(), 10);
}

// A tempo between two slider positions stays itself in the tab as in the file: the next speed
// key and the BPM line start from what plays.
TEST_F(PracticeToolsTest, ATrainerTempoBetweenTheSliderPositionsIsTheTabsTempoToo) {
  const int a = AddTone(QStringLiteral("a.wav"), 10.0);
  ASSERT_TRUE(Show(a, QStringLiteral("a.wav")));
  m_practice->ShowTools(true);
  Child<QDoubleSpinBox>("spnTrainerStart")->setValue(-17.5);
  Child<QCheckBox>("chbTrainer")->click();
  EXPECT_DOUBLE_EQ(m_list.Item(a).TempoScaling, -17.5);
  EXPECT_DOUBLE_EQ(Preview().Speeds().GetTempoScalingValue(), -17.5);
}

TEST_F(PracticeToolsTest, WhatAFileHadComesBackInTheNextRunAndWhenItIsAddedAgain) {
  int row = AddTone(QStringLiteral("a.wav"), 20.0);
  const QString path = m_list.Item(row).FilePath;
  ASSERT_TRUE(Show(row, QStringLiteral("a.wav")));
  Preview().MoveStartPosition(7);
  m_practice->AddMarker();
  m_practice->SelectLoop(2, 4);
  m_practice->SaveLoop(QStringLiteral("Solo"));
  m_practice->SetTrainer({false, -25, 5, -5, 1, true});
  Slider("trbTempoScaling")->setValue(core::ValueToPosition(core::kTempoScale, -30));
  Slider("trbPitchShifting")->setValue(core::ValueToPosition(core::kPitchScale, 2));

  // Removed and added again in the same run: back at its speeds, shown in the list at once.
  m_list.RemoveItems({row});
  m_list.AddItemsToFileList({path});
  row = m_list.Count() - 1;
  EXPECT_EQ(m_list.Item(row).Speeds(), (core::SpeedValues{-30, 2, 0}));
  EXPECT_EQ(SpeedColumn(row), QStringLiteral("T: -30%, P(K): +2.0 st, PR: orig"));

  // The next run: a new list, a new panel.
  m_list.Clear();
  Run();
  m_list.AddItemsToFileList({path});
  row = m_list.Count() - 1;
  EXPECT_EQ(m_list.Item(row).Speeds(), (core::SpeedValues{-30, 2, 0}));
  ASSERT_TRUE(Show(row, QStringLiteral("a.wav")));
  EXPECT_EQ(MarkerSeconds(), (std::vector<double>{7}));
  ASSERT_EQ(m_practice->NamedLoops().size(), 1u);
  EXPECT_EQ(m_practice->NamedLoops()[0], (core::NamedLoop{QStringLiteral("Solo"), 2, 4}));
  EXPECT_EQ(m_practice->Trainer(), (core::TrainerSettings{false, -25, 5, -5, 1, true}));
  EXPECT_EQ(m_practice->Loop(), (LoopPoints{2, 4, true}));

  // A file given with speeds of its own (the command line) keeps them.
  m_list.Clear();
  Run();
  m_list.AddItemsToFileList({path});
  m_list.SetSpeeds(0, {5, 0, 0});
  EXPECT_EQ(m_list.Item(0).Speeds(), (core::SpeedValues{5, 0, 0}));
}

TEST_F(PracticeToolsTest, MarkersAndNamedLoopsGoToTheExchangeFileAndComeBackFromIt) {
  ASSERT_TRUE(Show(AddTone(QStringLiteral("a.wav"), 20.0), QStringLiteral("a.wav")));
  QString said;
  QObject::connect(m_practice, &PracticePanel::StatusMessage, [&](const QString& text) { said = text; });
  EXPECT_FALSE(m_practice->ImportMarks()) << "nothing beside the file yet";
  EXPECT_TRUE(said.contains(QStringLiteral("a.wav.practice.json"))) << said.toStdString();
  Preview().MoveStartPosition(3);
  m_practice->AddMarker();
  m_practice->SelectLoop(5, 8);
  m_practice->SaveLoop(QStringLiteral("Bridge"));
  ASSERT_TRUE(m_practice->ExportMarks());
  m_practice->RemoveMarker(0);
  m_practice->RemoveNamedLoop(0);
  ASSERT_TRUE(m_practice->Markers().empty());
  ASSERT_TRUE(m_practice->ImportMarks());
  EXPECT_EQ(MarkerSeconds(), (std::vector<double>{3}));
  ASSERT_EQ(m_practice->NamedLoops().size(), 1u);
  EXPECT_EQ(m_practice->NamedLoops()[0], (core::NamedLoop{QStringLiteral("Bridge"), 5, 8}));
  EXPECT_TRUE(said.startsWith(QStringLiteral("1 markers and 1 named loops"))) << said.toStdString();
}

TEST_F(PracticeToolsTest, TheOverviewZoomsAroundThePointerScrollsAndKeepsItsHeight) {
  ASSERT_TRUE(Show(AddTone(QStringLiteral("a.wav"), 100.0), QStringLiteral("a.wav")));
  WaveformView* overview = m_practice->Waveform();
  overview->resize(400, 80);
  const int x = 100;
  const double under = overview->SecondsAt(x);
  // Ctrl+wheel: four notches in.
  const QPointF at(x, 40);
  QWheelEvent wheel(at, overview->mapToGlobal(at), {}, {0, 4 * 120}, Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(overview, &wheel);
  EXPECT_GT(overview->Zoom(), 2.0);
  EXPECT_NEAR(overview->SecondsAt(x), under, 100.0 / 400 / overview->Zoom() + 1e-9) << "the second under the pointer moved";
  EXPECT_NEAR(overview->ViewSeconds(), 100.0 / overview->Zoom(), 1e-9);
  // The wheel alone scrolls toward the end.
  const double start = overview->ViewStart();
  QWheelEvent scroll(at, overview->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(overview, &scroll);
  EXPECT_GT(overview->ViewStart(), start);
  // The play head out of view is brought into it.
  overview->KeepInView(90);
  EXPECT_LE(overview->ViewStart(), 90);
  EXPECT_GE(overview->ViewStart() + overview->ViewSeconds(), 90);

  // Taller by the grip, from the keyboard too; the height is back in the next run.
  OverviewGrip* grip = m_practice->Grip();
  grip->SetTargetHeight(180);
  grip->setFocus();
  QTest::keyClick(grip, Qt::Key_Down);
  EXPECT_EQ(overview->height(), 188);
  Run();
  EXPECT_EQ(m_practice->Waveform()->minimumHeight(), 188);
}

// With the file's tempo known, the trainer's start and target read and show beats per minute.
TEST_F(PracticeToolsTest, TheTrainerTakesItsStartAndTargetInBpm) {
  ASSERT_TRUE(Show(AddTone(QStringLiteral("a.wav"), 10.0), QStringLiteral("a.wav")));
  m_practice->ShowTools(true);
  auto* start = Child<QDoubleSpinBox>("spnTrainerStart");
  auto* target = Child<QDoubleSpinBox>("spnTrainerTarget");
  std::optional<double> bpm;
  m_practice->SetBpmSource([&bpm] { return bpm; });
  EXPECT_FALSE(start->text().contains(QStringLiteral("BPM"))) << start->text().toStdString();
  bpm = 120;
  m_practice->RetimeCountIn();
  for (auto [box, typed, percent] : {std::tuple{start, "96 BPM", -20.0}, std::tuple{target, "132 bpm", 10.0}}) {
    box->selectAll();
    QTest::keyClicks(box, QString::fromLatin1(typed));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_NEAR(box->value(), percent, 1e-9) << typed;
    EXPECT_TRUE(box->text().contains(QStringLiteral("BPM"))) << box->text().toStdString();
  }
  EXPECT_NEAR(m_practice->Trainer().StartPercent, -20, 1e-9);
  EXPECT_NEAR(m_practice->Trainer().TargetPercent, 10, 1e-9);
}

TEST_F(PracticeToolsTest, TheCountInCountsOneBarAtTheBpmHeardOrFourClicksASecondApart) {
  ASSERT_TRUE(Show(AddTone(QStringLiteral("a.wav"), 10.0), QStringLiteral("a.wav")));
  struct Case {
    std::optional<double> Bpm;  // of the file
    double Tempo;               // percent
    audio::CountInBeat Beat;
  };
  const Case cases[] = {
      {std::nullopt, -20, {4, 1.0}},
      {0.0, 0, {4, 1.0}},
      {120.0, 0, {4, 0.5}},
      {120.0, -20, {4, 0.625}},  // 96 BPM heard
      {90.0, 100, {4, 60.0 / 180}},
  };
  for (const Case& c : cases) {
    m_practice->SetBpmSource([&] { return c.Bpm; });
    const std::optional<audio::CountInBeat> beat = m_practice->CountInBeatFor(c.Tempo);
    ASSERT_TRUE(beat.has_value());
    EXPECT_EQ(beat->Clicks, c.Beat.Clicks);
    EXPECT_NEAR(beat->IntervalSeconds, c.Beat.IntervalSeconds, 1e-9) << c.Bpm.value_or(-1) << " BPM at " << c.Tempo;
  }
  // The box hands the beat to the preview, and takes it away again.
  m_practice->SetBpmSource({});
  m_practice->SetCountIn(true);
  EXPECT_EQ(Preview().Controller().CountIn(), (audio::CountInBeat{4, 1.0}));
  m_practice->SetCountIn(false);
  EXPECT_EQ(Preview().Controller().CountIn(), std::nullopt);
}

TEST(PracticeKeysTest, MarkerAndNamedLoopKeysInScopeAndNeverInATextField) {
  QWidget scope;
  auto* button = new QPushButton(&scope);
  auto* field = new QLineEdit(&scope);
  TransportKeys keys([](TransportKeys::Key) {});
  keys.AddScope(&scope);
  using Key = TransportKeys::Key;
  struct Case {
    Qt::Key Pressed;
    Qt::KeyboardModifiers Mods;
    std::optional<Key> Means;
  };
  const Case cases[] = {
      {Qt::Key_M, Qt::NoModifier, Key::AddMarker},
      {Qt::Key_M, Qt::ShiftModifier, std::nullopt},
      {Qt::Key_Left, Qt::ControlModifier, Key::PreviousMarker},
      {Qt::Key_Right, Qt::ControlModifier, Key::NextMarker},
      {Qt::Key_1, Qt::NoModifier, Key::NamedLoop1},
      {Qt::Key_5, Qt::NoModifier, Key::NamedLoop5},
      {Qt::Key_9, Qt::NoModifier, Key::NamedLoop9},
      {Qt::Key_0, Qt::NoModifier, std::nullopt},
      {Qt::Key_1, Qt::AltModifier, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(int(c.Pressed) | int(c.Mods)).toString().toStdString());
    const QKeyEvent press(QEvent::KeyPress, c.Pressed, c.Mods);
    Key key{};
    ASSERT_EQ(keys.KeyFor(press, button, &key), c.Means.has_value());
    if (c.Means) {
      EXPECT_EQ(key, *c.Means);
    }
    EXPECT_FALSE(keys.KeyFor(press, field, &key)) << "a text field types it";
  }
}

}  // namespace
}  // namespace vt::ui::testing
