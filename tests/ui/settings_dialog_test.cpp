// The time-stretch settings dialog, driven by keys as a user drives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/preferences.h"
#include "ui/settings_dialog.h"

namespace {

using namespace Qt::StringLiterals;

// A file that can't be opened reads as empty bytes, so a missing file and an empty one look the
// same to the caller.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failed open ends only this helper, while the test
// that called it goes on. The file is closed when f goes out of scope, so the bytes are on disk
// before the caller loads them.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Searches the dialog's descendants at any depth by object name; the result is null when no spin
// box has that name.
QSpinBox* Field(QWidget* dialog, const char* name) { return dialog->findChild<QSpinBox*>(QString::fromUtf8(name)); }

// Replaces the field's text by typing, as after selecting it all.
void TypeInto(QSpinBox* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  // Typing an empty text sends no keys, so this separate Delete is what leaves the field blank in
  // the "empty" clamp case.
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

// Runs ShowSettingsDialog and calls drive with the shown dialog.
int RunDialog(vt::core::Preferences& prefs, const std::function<void(QWidget*)>& drive) {
  // Queued before the dialog opens and run by the dialog's own event loop, since the call below
  // returns only once the dialog has closed. For the same reason the captured references stay
  // valid, and drive has to end by closing the dialog.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    // Focus checks and accelerators depend on an active window: QApplication::focusWidget() is
    // null until the application has one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    drive(dialog);
  });
  return vt::ui::ShowSettingsDialog(prefs, nullptr);
}

// Each test gets a fresh fixture, hence its own directory, removed afterwards. m_dir must stay
// declared before m_ini, whose initializer uses it. Only the path is made here; the file doesn't
// exist until a test or the dialog writes it.
class SettingsDialogTest : public testing::Test {
 protected:
  QTemporaryDir m_dir;
  QString m_ini = m_dir.filePath(u"Velotool.ini"_s);
};

TEST_F(SettingsDialogTest, WithoutPreferencesFileShowsDefaultsAndOkWritesThemUnchanged) {
  vt::core::Preferences prefs = vt::core::LoadPreferences(m_ini);
  // The path OK writes to.
  prefs.IniPath = m_ini;
  // -1 lies outside the fields' range, so if the lambda never runs, the checks for 0 and 8 fail
  // instead of passing by accident.
  int shown[3] = {-1, -1, -1};
  QString title;
  const int result = RunDialog(prefs, [&](QWidget* dialog) {
    title = dialog->windowTitle();
    shown[0] = Field(dialog, "sedSequenceLength")->value();
    shown[1] = Field(dialog, "sedSeekWindow")->value();
    shown[2] = Field(dialog, "sedOverlapLength")->value();
    dialog->findChild<QPushButton*>(u"btOk"_s)->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(title, u"Settings"_s);
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(shown[1], 0);
  EXPECT_EQ(shown[2], 8);
  // OK writes the keys even though nothing was changed.
  const QString written = QString::fromUtf16(reinterpret_cast<const char16_t*>(ReadAll(m_ini).constData() + 2),
                                             (ReadAll(m_ini).size() - 2) / 2);
  // The decoding above skips the first two bytes, where the byte order mark stands, and halves the
  // rest into UTF-16 units: 102 bytes would give (102 - 2) / 2 = 50.
  EXPECT_TRUE(written.contains(u"SequenceLength=0"_s)) << written.toStdString();
  EXPECT_TRUE(written.contains(u"SeekWindow=0"_s)) << written.toStdString();
  EXPECT_TRUE(written.contains(u"OverlapLength=8"_s)) << written.toStdString();
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores. The expected number is checked against both the field's text and its value.
struct ClampCase {
  const char* label;
  const char* typed;
  int expected;
};
class SettingsClampTest : public testing::TestWithParam<ClampCase> {};

// Works on the dialog class directly, without preferences or a file. Typing 20000 and pressing Tab
// must leave 10000 in the field.
TEST_P(SettingsClampTest, LeavingTheFieldBringsTheValueIntoRange) {
  vt::ui::TfmSettings dialog(nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QSpinBox* sequence = Field(&dialog, "sedSequenceLength");
  TypeInto(sequence, QString::fromUtf8(GetParam().typed));
  QTest::keyClick(sequence, Qt::Key_Tab);
  // Proves that focus really left the field, and that Tab goes from the first field to the second.
  EXPECT_TRUE(Field(&dialog, "sedSeekWindow")->hasFocus());
  // Text and value are checked apart because a spin box's text can differ from its value while it
  // is being edited.
  EXPECT_EQ(sequence->text(), QString::number(GetParam().expected));
  EXPECT_EQ(sequence->value(), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, SettingsClampTest,
                         testing::Values(ClampCase{"above_maximum", "20000", 10000},
                                         ClampCase{"at_maximum", "10000", 10000},
                                         ClampCase{"negative", "-5", 0},
                                         ClampCase{"empty", "", 0},
                                         ClampCase{"in_range", "123", 123}),
                         [](const testing::TestParamInfo<ClampCase>& param) { return std::string(param.param.label); });

TEST_F(SettingsDialogTest, EnterInAFieldStoresTheBoundedValue) {
  WriteAll(m_ini, "[Preferences]\nSequenceLength=40\n");
  vt::core::Preferences prefs = vt::core::LoadPreferences(m_ini);
  prefs.IniPath = m_ini;
  const int result = RunDialog(prefs, [](QWidget* dialog) {
    QSpinBox* overlap = Field(dialog, "sedOverlapLength");
    TypeInto(overlap, u"99999"_s);
    // Enter is pressed with focus still in the field, so 99999 has to be brought down to 10000
    // without the help of a Tab.
    QTest::keyClick(overlap, Qt::Key_Return);  // OK is the default button
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(prefs.SequenceLength, 40);
  EXPECT_EQ(prefs.OverlapLength, 10000);
  // Loading again shows that the values reached the file and not only prefs.
  const vt::core::Preferences reread = vt::core::LoadPreferences(m_ini);
  EXPECT_EQ(reread.SequenceLength, 40);
  EXPECT_EQ(reread.OverlapLength, 10000);
  // A UTF-8 file stays UTF-8 and keeps its other lines.
  EXPECT_TRUE(ReadAll(m_ini).startsWith("[Preferences]\nSequenceLength=40"));
}

TEST_F(SettingsDialogTest, CancelOrEscapeAfterChangingEverythingKeepsSettingsAndFile) {
  // The comment line, the CRLF endings and the unrelated key make any rewrite of the file show up
  // in the byte comparison below.
  const QByteArray original = "; mine\r\n[Preferences]\r\nSeekWindow=15\r\nOther=x\r\n";
  for (const bool escape : {false, true}) {
    // Written anew for each pass, so the Escape pass doesn't depend on what the Cancel pass left.
    WriteAll(m_ini, original);
    vt::core::Preferences prefs = vt::core::LoadPreferences(m_ini);
    prefs.IniPath = m_ini;
    const vt::core::Preferences before = prefs;
    const int result = RunDialog(prefs, [escape](QWidget* dialog) {
      EXPECT_EQ(Field(dialog, "sedSeekWindow")->value(), 15);
      for (const char* name : {"sedSequenceLength", "sedSeekWindow", "sedOverlapLength"}) {
        // 77 is in range and differs from the 15 loaded, so a value that leaked into prefs or the
        // file would be noticed.
        TypeInto(Field(dialog, name), u"77"_s);
        // Leaving each field completes its edit, so the dialog is dismissed with finished changes,
        // not with a half-typed one.
        QTest::keyClick(Field(dialog, name), Qt::Key_Tab);
      }
      if (escape) {
        // Sent to whichever widget the last Tab reached, as a real key press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      } else {
        dialog->findChild<QPushButton*>(u"btCancel"_s)->click();
      }
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(prefs, before);
    EXPECT_EQ(ReadAll(m_ini), original);
  }
}

// The three fields tune the standard engine only: chosen by keys, the high-quality engine
// disables them (their values kept) and OK stores the engine with them.
TEST_F(SettingsDialogTest, EngineChoiceEnablesTheThreeFieldsForTheStandardEngineOnly) {
  vt::core::Preferences prefs;
  prefs.IniPath = m_ini;
  // Differs from the default of 8, so the check after OK can tell a kept value from a reset one.
  prefs.OverlapLength = 12;
  const int result = RunDialog(prefs, [](QWidget* dialog) {
    auto* engine = dialog->findChild<QComboBox*>(u"cmbTimeStretchEngine"_s);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->accessibleName(), u"Engine:"_s);
    // The buddy link is what lets the label's accelerator move focus to the combo box.
    EXPECT_EQ(dialog->findChild<QLabel*>(u"laTimeStretchEngine"_s)->buddy(), engine);
    EXPECT_EQ(engine->currentIndex(), 0);
    const char* fields[] = {"sedSequenceLength", "sedSeekWindow", "sedOverlapLength"};
    for (const char* name : fields) EXPECT_TRUE(Field(dialog, name)->isEnabled()) << name;
    QTest::keyClick(dialog, Qt::Key_E, Qt::AltModifier);  // the label's accelerator
    ASSERT_EQ(QApplication::focusWidget(), engine);
    QTest::keyClick(engine, Qt::Key_Down);
    EXPECT_EQ(engine->currentIndex(), 1);
    for (const char* name : fields) EXPECT_FALSE(Field(dialog, name)->isEnabled()) << name;
    EXPECT_FALSE(dialog->findChild<QLabel*>(u"laHint1"_s)->isEnabled());
    dialog->findChild<QPushButton*>(u"btOk"_s)->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(prefs.TimeStretchEngine, vt::core::TimeStretchEngine::HighQuality);
  // The field was disabled when OK was pressed, yet its value is still stored.
  EXPECT_EQ(prefs.OverlapLength, 12);
  // Written at once with the three others.
  EXPECT_EQ(vt::core::LoadPreferences(m_ini).TimeStretchEngine, vt::core::TimeStretchEngine::HighQuality);

  // A second dialog gets the engine from ApplyPreferences instead of from keys; the fields must be
  // disabled on that path too.
  vt::ui::TfmSettings shown(nullptr);
  shown.ApplyPreferences(prefs);
  EXPECT_EQ(shown.findChild<QComboBox*>(u"cmbTimeStretchEngine"_s)->currentIndex(), 1);
  EXPECT_FALSE(Field(&shown, "sedSeekWindow")->isEnabled());
}

// Speech brings its own windows for the standard engine: the three fields are disabled for it,
// and OK stores the content with the engine.
TEST_F(SettingsDialogTest, SpeechContentIsStoredAndDisablesTheThreeFields) {
  vt::core::Preferences prefs;
  prefs.IniPath = m_ini;
  const int result = RunDialog(prefs, [](QWidget* dialog) {
    auto* content = dialog->findChild<QComboBox*>(u"cmbStretchContent"_s);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->accessibleName(), u"Content:"_s);
    EXPECT_EQ(content->currentIndex(), 0);
    // Enabled at first, so the check after choosing Speech shows that the content alone disables
    // the field; the engine isn't touched in this test.
    EXPECT_TRUE(Field(dialog, "sedSequenceLength")->isEnabled());
    QTest::keyClick(dialog, Qt::Key_T, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), content);
    QTest::keyClick(content, Qt::Key_Down);
    EXPECT_EQ(content->currentText(), u"Speech"_s);
    EXPECT_FALSE(Field(dialog, "sedSequenceLength")->isEnabled());
    dialog->findChild<QPushButton*>(u"btOk"_s)->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(prefs.StretchContent, vt::core::StretchContent::Speech);
  EXPECT_EQ(vt::core::LoadPreferences(m_ini).StretchContent, vt::core::StretchContent::Speech);
}

// The dialog is never shown: applying, reading back and the label links are checked on the bare
// widget. 20000 becomes 10000, -3 becomes 0, and 12 is in range and stays.
TEST(SettingsDialog, ShowsOutOfRangeSettingsBoundedAndLabelsFocusTheirFields) {
  vt::ui::TfmSettings dialog(nullptr);
  vt::core::Preferences prefs;
  prefs.SequenceLength = 20000;
  prefs.SeekWindow = -3;
  prefs.OverlapLength = 12;
  dialog.ApplyPreferences(prefs);
  EXPECT_EQ(Field(&dialog, "sedSequenceLength")->value(), 10000);
  EXPECT_EQ(Field(&dialog, "sedSeekWindow")->value(), 0);
  EXPECT_EQ(Field(&dialog, "sedOverlapLength")->value(), 12);
  const struct {
    const char* label;
    const char* field;
    const char16_t* accessible;
  } rows[] = {{"laSequenceLength", "sedSequenceLength", u"Sequence Length (ms):"},
              {"laSeekWindow", "sedSeekWindow", u"Seek Window (ms):"},
              {"laOverlapLength", "sedOverlapLength", u"Overlap Length (ms):"}};
  for (const auto& row : rows) {
    auto* label = dialog.findChild<QLabel*>(QString::fromUtf8(row.label));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), Field(&dialog, row.field));
    EXPECT_EQ(Field(&dialog, row.field)->accessibleName(), QString::fromUtf16(row.accessible));
  }
  // Starts from defaults, so the three numbers below can only match if ChangePreferences copies
  // the bounded field values, not the 20000 and -3 first applied.
  vt::core::Preferences back;
  dialog.ChangePreferences(back);
  EXPECT_EQ(back.SequenceLength, 10000);
  EXPECT_EQ(back.SeekWindow, 0);
  EXPECT_EQ(back.OverlapLength, 12);
}

}  // namespace

namespace {

TEST(SettingsDialog, EscapeInAFieldCancels) {
  vt::core::Preferences prefs;
  // Cancelling needs no file, so the path may point into a directory that doesn't exist.
  prefs.IniPath = u"/nonexistent/Velotool.ini"_s;
  const int result = RunDialog(prefs, [](QWidget* dialog) {
    // Typed into, the field still passes Esc on to the dialog.
    QSpinBox* field = Field(dialog, "sedSeekWindow");
    TypeInto(field, u"5"_s);
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Escape);
    // keyClick delivers the key before it returns, so the dialog is already hidden here.
    EXPECT_FALSE(dialog->isVisible());
  });
  EXPECT_EQ(result, QDialog::Rejected);
  // Still the default: the typed 5 was dropped with the dialog.
  EXPECT_EQ(prefs.SeekWindow, 0);
}

}  // namespace
