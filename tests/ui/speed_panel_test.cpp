// The speed sliders over a real list: what a move writes into which items, what the program's
// own moves leave alone, and what the tab shows for no, one and several selected files.
#include <QDoubleSpinBox>
#include <QTest>

#include <ostream>

#include "tests/support/beat_synth.h"
#include "tests/support/test_label.h"
#include "tests/ui/panel_fixture.h"
#include "ui/program_slider_move.h"

namespace vt::ui::testing {
namespace {

// Every test starts with three short tones in rows 0 to 2, none selected and all at zero speeds.
// Values are set through the list or the sliders and read back through Item, so a test sees what
// was stored and not just what is shown.
class SpeedPanelTest : public PanelFixture {
 protected:
  void SetUp() override {
    MakePanel();
    for (int i = 0; i < 3; ++i) AddTone(QStringLiteral("tone%1.wav").arg(i), 0.5);
    // The tests address the rows by number, so a file that was not added must stop them here.
    ASSERT_EQ(m_list.Count(), 3);
  }
  // Looks the row up in the list at each call, so it shows the values as they are at that moment.
  const core::AudioFileItem& Item(int row) const { return m_list.Item(row); }
};

TEST_F(SpeedPanelTest, NothingSelectedShowsOnlyThePrompt) {
  EXPECT_TRUE(m_panel->isHidden());
  Select({0});
  EXPECT_FALSE(m_panel->isHidden());
  for (const char* name : {"trbTempoScaling", "trbPitchShifting", "trbPlaybackRate", "trbTrackPos", "trbVolume"}) {
    EXPECT_FALSE(Slider(name)->isHidden()) << name;
  }
  // Without a selection the preview has to let go of its file too, not merely hide the controls.
  SelectNone();
  EXPECT_TRUE(m_panel->isHidden());
  EXPECT_TRUE(Preview().State().FileName.isEmpty());
  EXPECT_TRUE(m_state.CurrentFilePath().isEmpty());
}

TEST_F(SpeedPanelTest, PitchMoveWithThreeSelectedChangesOnlyTheirPitch) {
  // All nine values differ, so a value copied from one file or one slider to another would be
  // noticed.
  m_list.SetSpeeds(0, 10, 1, -7);
  m_list.SetSpeeds(1, 20, 2, 8);
  m_list.SetSpeeds(2, 30, 3, 12);
  Select({0, 1, 2});
  QSlider* pitch = Slider("trbPitchShifting");
  // The centre is 20 and a step is half a semitone: 20 + 1 / 0.5 = 22.
  ASSERT_EQ(pitch->value(), 22);  // the first selected file's +1 st
  pitch->setFocus();
  // One step right is 23, or +1.5. The files had +1, +2 and +3 and all get 1.5: a move stores the
  // slider's value and does not add a difference to each file.
  QTest::keyClick(pitch, Qt::Key_Right);
  EXPECT_EQ(Text("laPitchShifting"), QStringLiteral("Pitch (key) Shifting: +1.5 semitones (st)"));
  const double tempos[] = {10, 20, 30};
  const double rates[] = {-7, 8, 12};
  for (int row = 0; row < 3; ++row) {
    EXPECT_DOUBLE_EQ(Item(row).PitchShifting, 1.5) << row;
    EXPECT_DOUBLE_EQ(Item(row).TempoScaling, tempos[row]) << row;
    EXPECT_DOUBLE_EQ(Item(row).PlaybackRate, rates[row]) << row;
  }
}

TEST_F(SpeedPanelTest, AMoveWritesOnlyTheSelectedItems) {
  Select({1});
  // Ten steps above the centre of 50, at 2 % each.
  Slider("trbTempoScaling")->setValue(60);  // +20 %
  EXPECT_DOUBLE_EQ(Item(1).TempoScaling, 20);
  EXPECT_DOUBLE_EQ(Item(0).TempoScaling, 0);
  EXPECT_DOUBLE_EQ(Item(2).TempoScaling, 0);
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: +20%"));
}

TEST_F(SpeedPanelTest, ResetAtTheCentreStillWritesZerosAndTheNextMoveCounts) {
  // Off the grid but shown at the centres: the sliders do not move on Reset.
  m_list.SetSpeeds(0, 1, 0.25, 2);
  // A tempo of 1 % lies at 50.5, a pitch of 0.25 at 20.5 and a rate of 2 % at 50.5. Each is
  // halfway and is shown at the even neighbour, which is the centre.
  m_list.SetSpeeds(1, 1, 0.25, 2);
  Select({0, 1});
  ASSERT_EQ(Slider("trbTempoScaling")->value(), 50);
  ASSERT_EQ(Slider("trbPitchShifting")->value(), 20);
  ASSERT_EQ(Slider("trbPlaybackRate")->value(), 50);
  // QSlider reports no change when it is set to the position it already has, so Reset has to write
  // the zeros itself and not leave that to the sliders' handlers.
  Child<QPushButton>("btReset")->click();
  for (int row : {0, 1}) {
    EXPECT_EQ(Item(row).TempoScaling, 0) << row;
    EXPECT_EQ(Item(row).PitchShifting, 0) << row;
    EXPECT_EQ(Item(row).PlaybackRate, 0) << row;
  }
  EXPECT_FALSE(m_state.ValueInitOnly);
  // Had Reset left the flag for program moves set, this move would be taken for one and store
  // nothing.
  Slider("trbPlaybackRate")->setValue(49);
  EXPECT_DOUBLE_EQ(Item(0).PlaybackRate, -1.4);
  EXPECT_DOUBLE_EQ(Item(1).PlaybackRate, -1.4);
}

TEST_F(SpeedPanelTest, ResetTouchesOnlyTheSelectedFiles) {
  m_list.SetSpeeds(0, 40, 2, 8);
  // Row 2 gets the same values as row 0 but is not selected, so it shows whether Reset reaches too
  // far.
  m_list.SetSpeeds(2, 40, 2, 8);
  Select({0});
  Child<QPushButton>("btReset")->click();
  EXPECT_EQ(Item(0).Speeds(), core::SpeedValues{});
  EXPECT_EQ(Item(2).Speeds(), (core::SpeedValues{40, 2, 8}));
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: original"));
  EXPECT_EQ(Text("laPitchShifting"), QStringLiteral("Pitch (key) Shifting: original"));
  EXPECT_EQ(Text("laPlaybackRate"), QStringLiteral("Playback Rate: original"));
}

// Within the slider's span a value shows at its nearest position; beyond it, at the end with the
// value itself in the caption.
TEST_F(SpeedPanelTest, StoredValuesOffTheGridAreShownNearestAndKept) {
  // Row 0 holds a value between two positions (50.5), row 1 one beyond the slider's end at +100 %.
  m_list.SetSpeeds(0, 1, 0, 0);
  m_list.SetSpeeds(1, 150, 0, 0);
  SelectOnly(0);
  EXPECT_EQ(Slider("trbTempoScaling")->value(), 50);
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: original"));
  EXPECT_DOUBLE_EQ(Item(0).TempoScaling, 1);
  SelectOnly(1);
  EXPECT_EQ(Slider("trbTempoScaling")->value(), 100);
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: +150%"));
  // The panel keeps the exact value beside the slider, whose end position alone would mean 100.
  EXPECT_DOUBLE_EQ(m_panel->GetTempoScalingValue(), 150);
  EXPECT_DOUBLE_EQ(Item(1).TempoScaling, 150);
  // Loading moved the slider as the program: no flag is left for the user's next move.
  EXPECT_FALSE(m_state.ValueInitOnly);
  // Moving the pitch must not store the tempo again from its slider, or the 150 would shrink to
  // 100.
  Slider("trbPitchShifting")->setValue(21);
  EXPECT_DOUBLE_EQ(Item(1).PitchShifting, 0.5);
  EXPECT_DOUBLE_EQ(Item(1).TempoScaling, 150);
}

TEST_F(SpeedPanelTest, ProgramMoveToTheSamePositionLeavesNoFlag) {
  Select({0});
  // 0.5 % lies at 50.25, so the slider stays at 50 and its handler does not run. A flag set for
  // this move would wait for the user's next one and swallow it.
  m_panel->SetTempoScalingValue(0.5);  // rounds to the centre, where the slider is
  EXPECT_FALSE(m_state.ValueInitOnly);
  // This one does move the slider, to 70, so the handler runs and clears the flag.
  m_panel->SetTempoScalingValue(40);
  EXPECT_FALSE(m_state.ValueInitOnly);  // the handler took it
  EXPECT_EQ(Item(0).TempoScaling, 0);   // and wrote nothing
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: +40%"));
}

TEST_F(SpeedPanelTest, AProgramMoveStraightOnTheSliderShowsItsPosition) {
  Select({0});
  // Goes round the panel's own setter: caption and value must follow from the position alone, 60
  // being +20 %.
  MoveSliderAsProgram(m_state.ValueInitOnly, Slider("trbTempoScaling"), 60);
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: +20%"));
  EXPECT_DOUBLE_EQ(m_panel->GetTempoScalingValue(), 20);
  EXPECT_EQ(Item(0).TempoScaling, 0);
  EXPECT_FALSE(m_state.ValueInitOnly);
}

TEST_F(SpeedPanelTest, SeveralAfterNoneLoadsTheFirstSelectedAndKeepsIt) {
  m_list.SetSpeeds(0, 10, 0, 0);
  m_list.SetSpeeds(1, 20, 0, 0);
  m_list.SetSpeeds(2, 30, 0, 0);
  // Coming from no selection, the first selected row becomes the current file, here row 1 with its
  // +20 %.
  Select({1, 2});
  EXPECT_EQ(Preview().State().FileName, Item(1).FilePath);
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: +20%"));
  // Row 0 stands higher in the list, yet the file already loaded stays current, so the preview is
  // not switched.
  Select({0});
  EXPECT_EQ(Preview().State().FileName, Item(1).FilePath);
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: +20%"));
  EXPECT_EQ(m_state.CurrentFilePath(), Item(1).FilePath);
}

TEST_F(SpeedPanelTest, ValuesThatReachTheCurrentFileOtherwiseAreShownAndNotWrittenBack) {
  // Row 0 is the current file, and row 1 is selected with it to catch values that are written on.
  Select({0, 1});
  ASSERT_EQ(Preview().State().FileName, Item(0).FilePath);
  // As the start-up does with the command line's values, after the first file was selected.
  m_list.SetSpeeds(0, -20, 2.5, 8);
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: -20%"));
  EXPECT_EQ(Text("laPitchShifting"), QStringLiteral("Pitch (key) Shifting: +2.5 semitones (st)"));
  EXPECT_EQ(Text("laPlaybackRate"), QStringLiteral("Playback Rate: +8%"));
  EXPECT_FALSE(m_state.ValueInitOnly);
  EXPECT_EQ(Item(1).Speeds(), core::SpeedValues{});  // the other selected file is untouched
  // Row 1 is selected but not current, so its new values do not reach the sliders.
  m_list.SetSpeeds(1, 40, 0, 0);                      // not the current file: the sliders stay
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: -20%"));
}

TEST_F(SpeedPanelTest, ApplyToAllWritesTheShownValuesIntoEveryFile) {
  // Row 2 gets values of its own in all three fields, to prove that each of them is replaced.
  m_list.SetSpeeds(2, 1, 2, 3);
  SelectOnly(0);
  Slider("trbTempoScaling")->setValue(40);   // -10 %
  Slider("trbPitchShifting")->setValue(24);  // +2 st
  Slider("trbPlaybackRate")->setValue(51);   // +4 %
  // One file is selected, yet all three rows must end with the same three values.
  Child<QPushButton>("btApplyToAll")->click();
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Item(row).Speeds(), (core::SpeedValues{-10, 2, 4})) << row;
}

TEST_F(SpeedPanelTest, SelectFirstAndSelectAllSelect) {
  m_panel->btSelectFirst1Click();
  EXPECT_EQ(m_state.SelectedRows(), QList<int>{0});
  m_panel->btSelectAllClick();
  EXPECT_EQ(m_state.SelectedRows(), (QList<int>{0, 1, 2}));
}

TEST_F(SpeedPanelTest, EveryControlHasAnAccessibleName) {
  Select({0});
  // The name read out has to follow the value: one step above the centre is +2 %.
  Slider("trbTempoScaling")->setValue(51);
  EXPECT_EQ(Slider("trbTempoScaling")->accessibleName(), QStringLiteral("Tempo Scaling: +2%"));
  for (QWidget* w : m_panel->findChildren<QWidget*>()) {
    if (qobject_cast<QSlider*>(w) || qobject_cast<QPushButton*>(w)) {
      EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
  }
}


// A click track at that tempo (noise for 0), added to the list; returns its row.
int AddClicks(QTemporaryDir& dir, core::FileList& list, const QString& name, double bpm) {
  const test::Samples clicks = bpm > 0 ? test::ClickTrack(bpm, 20, 44100) : test::WhiteNoise(20, 44100);
  std::vector<std::int16_t> pcm(clicks.size());
  // Scaling by 30000 leaves some room in 16 bits: a sample of 1.0 becomes 30000, and the limit of
  // 32767 is reached at about 1.09.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(clicks[i] * 30000);
  const QString path = dir.filePath(name);
  EXPECT_TRUE(audio::testing::WriteTestWav(path, 44100, 1, pcm));
  list.AddItemsToFileList({path});
  // Takes the new file to be the last row of the list.
  return list.Count() - 1;
}

TEST_F(SpeedPanelTest, TheTempoInBpmIsShownAndTakenByTheTempoField) {
  // Both files come after the three tones, so their rows are taken from AddClicks and not written
  // as numbers.
  const int clicks = AddClicks(m_dir, m_list, QStringLiteral("clicks.wav"), 120);
  const int noise = AddClicks(m_dir, m_list, QStringLiteral("noise.wav"), 0);
  // The newest selection wins: the noise's estimate never shows for the clicks.
  SelectOnly(noise);
  SelectOnly(clicks);
  // The estimate arrives later through the event loop, so right after the selection the label can
  // only announce it.
  EXPECT_EQ(Text("laTempoBpm"), QStringLiteral("Tempo: detecting…"));
  ASSERT_TRUE(WaitFor([&] { return m_panel->DetectedBpm().has_value(); })) << Text("laTempoBpm").toStdString();
  EXPECT_NEAR(*m_panel->DetectedBpm(), 120, 0.5);
  EXPECT_EQ(Text("laTempoBpm"), QStringLiteral("120 BPM"));
  // Position 40 is -10 %, and 120 * 0.9 = 108.
  Slider("trbTempoScaling")->setValue(40);  // -10 %
  EXPECT_EQ(Text("laTempoBpm"), QStringLiteral("120 BPM → 108 BPM"));
  EXPECT_NEAR(*m_panel->CurrentBpm(), 108, 0.5);
  // Typed as a tempo, it becomes the change that plays at that tempo.
  QTest::keyClick(Slider("trbTempoScaling"), Qt::Key_F2);
  auto* edit = Child<QDoubleSpinBox>("seTempoScaling");
  edit->selectAll();
  // The unit makes it a tempo instead of a percentage: 96 / 120 = 0.8, stored as -20 %.
  QTest::keyClicks(edit, QStringLiteral("96 bpm"));
  QTest::keyClick(edit, Qt::Key_Return);
  // The estimate may be off by 0.5 BPM, so the percentage worked out from it needs a tolerance
  // too.
  EXPECT_NEAR(Item(clicks).TempoScaling, -20, 0.5);
  EXPECT_EQ(Text("laTempoBpm"), QStringLiteral("120 BPM → 96 BPM"));
  // The rate plays faster too: the heard tempo follows it, and a typed tempo counts it in.
  Slider("trbPlaybackRate")->setValue(55);  // +20 %
  // 120 * 0.8 * 1.2 = 115.2.
  EXPECT_EQ(Text("laTempoBpm"), QStringLiteral("120 BPM → 115.2 BPM"));
  QTest::keyClick(Slider("trbTempoScaling"), Qt::Key_F2);
  edit->selectAll();
  // With the rate at +20 % the file already plays at 120 * 1.2 = 144, so the tempo change has to
  // come out as 0.
  QTest::keyClicks(edit, QStringLiteral("144 BPM"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_NEAR(Item(clicks).TempoScaling, 0, 0.5);
  // Sound without a beat says so instead of a guess.
  SelectOnly(noise);
  // Waits for the label, because DetectedBpm stays empty for noise and could not tell "not yet"
  // from "none".
  ASSERT_TRUE(WaitFor([&] { return Text("laTempoBpm") != QStringLiteral("Tempo: detecting…"); }));
  EXPECT_EQ(Text("laTempoBpm"), QStringLiteral("Tempo: no steady beat"));
  EXPECT_FALSE(m_panel->CurrentBpm());
  SelectNone();
  EXPECT_FALSE(m_panel->DetectedBpm());
}

// A typed value: what the field takes, what it stores, where the slider goes, what the caption says.
struct ExactCase {
  const char* label;
  const char* caption;  // the caption clicked
  const char* edit;
  const char* typed;
  // Tempo, pitch and rate as both selected files must hold them afterwards.
  core::SpeedValues stored;
  // Values beyond the slider end at 0 or 100, although the stored value is kept exactly.
  int position;
  const char16_t* shown;
};
// GoogleTest finds this through the namespace of ExactCase and prints the label in its messages
// instead of the raw bytes.
void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.label; }
// Takes over the three tones of SpeedPanelTest and adds the table row.
class ExactValueTest : public SpeedPanelTest, public ::testing::WithParamInterface<ExactCase> {};
TEST_P(ExactValueTest, EnterAppliesTheTypedValue) {
  const ExactCase& c = GetParam();
  Select({0, 1});
  QLabel* caption = Child<QLabel>(c.caption);
  // A click swaps the caption for the field, and Return swaps them back, so exactly one of the two
  // is hidden at either time.
  QTest::mouseClick(caption, Qt::LeftButton);
  auto* edit = Child<QDoubleSpinBox>(c.edit);
  ASSERT_FALSE(edit->isHidden());
  EXPECT_TRUE(caption->isHidden());
  // The field opens with the current value, which the typed text has to replace and not extend.
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromLatin1(c.typed));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(edit->isHidden());
  EXPECT_FALSE(caption->isHidden());
  for (int row : {0, 1}) EXPECT_EQ(Item(row).Speeds(), c.stored) << row;
  EXPECT_EQ(Item(2).Speeds(), core::SpeedValues{});
  // Caption and slider share a name after the prefix: skipping the two letters of "laTempoScaling"
  // and putting "trb" before the rest gives "trbTempoScaling".
  const QString slider = QStringLiteral("trb") + QString::fromLatin1(c.caption + 2);
  EXPECT_EQ(Slider(slider.toLatin1().constData())->value(), c.position);
  EXPECT_EQ(Text(c.caption), QString::fromUtf16(c.shown));
  EXPECT_FALSE(m_state.ValueInitOnly);
}
// A unit may be typed along, and a comma works as the decimal point. 5 % lies at 52.5 and is shown
// at the even 52; 0.3 semitones lie at 20.6 and are shown at 21. 6000 is cut to 5000 before it is
// stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExactValueTest,
    ::testing::Values(
        ExactCase{"tempo_beyond_the_slider", "laTempoScaling", "seTempoScaling", "+150", {150, 0, 0}, 100,
                  u"Tempo Scaling: +150%"},
        ExactCase{"tempo_between_positions", "laTempoScaling", "seTempoScaling", "5 %", {5, 0, 0}, 52,
                  u"Tempo Scaling: +5%"},
        ExactCase{"tempo_to_the_stretcher_limit", "laTempoScaling", "seTempoScaling", "6000", {5000, 0, 0}, 100,
                  u"Tempo Scaling: +5000%"},
        ExactCase{"tempo_slowest", "laTempoScaling", "seTempoScaling", "-95", {-95, 0, 0}, 0, u"Tempo Scaling: -95%"},
        ExactCase{"pitch_an_octave_and_a_half_down", "laPitchShifting", "sePitchShifting", "-18.5 st", {0, -18.5, 0}, 0,
                  u"Pitch (key) Shifting: -18.5 semitones (st)"},
        ExactCase{"pitch_with_a_comma", "laPitchShifting", "sePitchShifting", "0,3", {0, 0.3, 0}, 21,
                  u"Pitch (key) Shifting: +0.3 semitones (st)"},
        ExactCase{"rate_beyond_the_slider", "laPlaybackRate", "sePlaybackRate", "1900", {0, 0, 1900}, 100,
                  u"Playback Rate: +1900%"},
        ExactCase{"rate_below_the_slider", "laPlaybackRate", "sePlaybackRate", "-90%", {0, 0, -90}, 0,
                  u"Playback Rate: -90%"}),
    vt::test::LabelOf{});

TEST_F(SpeedPanelTest, EscapeAndF2) {
  m_list.SetSpeeds(0, 10, 0, 0);
  Select({0});
  QSlider* tempo = Slider("trbTempoScaling");
  auto* edit = Child<QDoubleSpinBox>("seTempoScaling");
  QTest::keyClick(tempo, Qt::Key_F2);
  ASSERT_FALSE(edit->isHidden());
  // The field opens with the stored value of the file.
  EXPECT_DOUBLE_EQ(edit->value(), 10);
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("300"));
  // Escape closes the field and drops the 300, so the file keeps its 10.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(edit->isHidden());
  EXPECT_EQ(Item(0).TempoScaling, 10);
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: +10%"));
  // Text that is no value changes nothing either.
  QTest::keyClick(tempo, Qt::Key_F2);
  edit->selectAll();
  // A lone minus is a permitted start of a number but not a value, so Return closes the field
  // without storing.
  QTest::keyClicks(edit, QStringLiteral("-"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(edit->isHidden());
  EXPECT_EQ(Item(0).TempoScaling, 10);
  // A value beyond the slider survives the next file and coming back, and a slider move replaces it.
  QTest::keyClick(tempo, Qt::Key_F2);
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("400"));
  // Key_Enter is the key of the number pad, which must work as Return does.
  QTest::keyClick(edit, Qt::Key_Enter);
  SelectOnly(1);
  SelectOnly(0);
  EXPECT_EQ(Text("laTempoScaling"), QStringLiteral("Tempo Scaling: +400%"));
  EXPECT_EQ(Item(0).TempoScaling, 400);
  // The slider stood at its end, 100, so 99 is a real move: 49 steps of 2 % make 98, and the 400
  // is gone.
  tempo->setValue(99);
  EXPECT_EQ(Item(0).TempoScaling, 98);
}

}  // namespace
}  // namespace vt::ui::testing
