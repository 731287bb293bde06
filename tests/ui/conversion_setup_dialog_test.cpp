// The Conversion Setup dialog: what it shows for stored options, what it stores back, and the
// format panels.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "core/file_name_bytes.h"
#include "tests/support/qt_printers.h"
#include "core/preferences.h"
#include "ui/conversion_setup_dialog.h"

namespace {

using namespace Qt::StringLiterals;
using vt::core::ConversionOptions;
using vt::ui::TfmConversionSetup;

// A widget of another type under the same name counts as missing too. The check is non-fatal: the
// failure names the control, and the null pointer still goes back to the caller.
template <typename W>
W* Child(const QWidget& dialog, const char* name) {
  auto* widget = dialog.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

TEST(ConversionSetupDialog, ShowsTheDefaultsWithoutAPreferencesFile) {
  QTemporaryDir dir;
  // The folder is new and empty, so there is no ini file to read and the values checked below are
  // the defaults of the preferences themselves.
  const vt::core::Preferences prefs = vt::core::LoadPreferences(dir.filePath(u"Velotool.ini"_s));
  TfmConversionSetup dialog(nullptr);
  dialog.ApplyPreferences(prefs.Conversion);
  EXPECT_EQ(dialog.windowTitle(), u"Conversion Setup"_s);
  auto* pcMain = Child<QTabWidget>(dialog, "pcMain");
  ASSERT_EQ(pcMain->count(), 3);
  EXPECT_EQ(pcMain->tabText(0), u"Output Options"_s);
  EXPECT_EQ(pcMain->tabText(1), u"Format"_s);
  EXPECT_EQ(pcMain->tabText(2), u"Extras"_s);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbDestinationFolder")->currentText(), QString());
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbOnOverwriting")->currentText(), u"Ask"_s);
  EXPECT_FALSE(Child<QCheckBox>(dialog, "cbPreserveDirStruct")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(dialog, "cbCreatePlaylist")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(dialog, "cbOpenDestFolder")->isChecked());
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbFormat")->currentText(), u"MPEG-1 Audio Layer 3 / MP3 (LAME)"_s);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbMP3Bitrate")->currentText(), u"128"_s);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbMP3SampleRate")->currentText(), u"<Auto>"_s);
  EXPECT_EQ(Child<QSlider>(dialog, "trbMP3AlgoQuality")->value(), 0);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbOGGBitrate")->currentText(), u"128"_s);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbOGGSampleRate")->currentText(), u"<Auto>"_s);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbAACQuantizationQuality")->currentText(), u"100"_s);
  EXPECT_FALSE(Child<QCheckBox>(dialog, "cbDownmixToMono")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(dialog, "cbNormalizeVolume")->isChecked());
  // Unchanged controls give the options back as they came.
  ConversionOptions back = prefs.Conversion;
  // The options going in already hold the defaults, so the comparison shows that the dialog alters
  // nothing. Whether a control's value is really written is tested next, starting from fresh
  // options.
  dialog.ChangePreferences(back);
  EXPECT_EQ(back, prefs.Conversion);
}

TEST(ConversionSetupDialog, EveryControlGoesBackIntoItsField) {
  ConversionOptions stored;
  stored.DestFolders = {u"/a"_s, u"/b"_s};
  stored.OverwritingOption = vt::core::OverwriteMode::Rename;
  stored.PreserveDirStruct = true;
  stored.CreatePlaylist = false;
  stored.OpenDestFolder = false;
  stored.OutputFormat = vt::core::OutputFormatKind::AAC;
  stored.MP3Bitrate = 13;
  stored.MP3SampleRate = 4;
  stored.MP3AlgoQuality = 9;
  stored.OGGBitrate = 0;
  stored.OGGSampleRate = 2;
  // The quality, bitrate and level numbers pick an entry of a list and are not the figures shown:
  // 18 here reads "500", 3 for M4B reads "40", and 0 for Opus reads "16". Inserting or reordering
  // entries would therefore change what stored preferences mean.
  stored.AACQuantizationQuality = 18;
  stored.M4BQuantizationQuality = 3;
  stored.FLACCompressionLevel = 8;
  stored.OpusBitrate = 0;
  stored.DownmixToMono = true;
  stored.NormalizeVolume = true;
  stored.ShortenPauses = true;
  stored.LongestPause = 1.25;
  stored.PauseThreshold = -35;
  stored.NormalizeLoudness = true;
  stored.LoudnessTarget = -19.5;
  stored.TruePeakCeiling = -2;
  TfmConversionSetup dialog(nullptr);
  dialog.ApplyPreferences(stored);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbDestinationFolder")->currentText(), u"/a"_s);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbDestinationFolder")->count(), 2);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbOnOverwriting")->currentText(), u"Rename"_s);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbAACQuantizationQuality")->currentText(), u"500"_s);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbM4BQuantizationQuality")->currentText(), u"40"_s);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbFLACCompressionLevel")->currentText(), u"8 (smallest)"_s);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbOpusBitrate")->currentText(), u"16"_s);
  // Starts from default options and not from a copy of the stored ones, so a stored value that
  // differs from its default can arrive here only through the dialog.
  ConversionOptions back;
  dialog.ChangePreferences(back);
  EXPECT_EQ(back, stored);
}

// The pause and loudness fields follow their boxes, a preset fills the target and the values
// typed go back into the options.
TEST(ConversionSetupDialog, PauseAndLoudnessFieldsFollowTheirBoxes) {
  TfmConversionSetup dialog(nullptr);
  dialog.ApplyPreferences(ConversionOptions{});
  auto* pauses = Child<QCheckBox>(dialog, "cbShortenPauses");
  auto* loudness = Child<QCheckBox>(dialog, "cbNormalizeLoudness");
  auto* longest = Child<QDoubleSpinBox>(dialog, "sedLongestPause");
  auto* target = Child<QDoubleSpinBox>(dialog, "sedLoudnessTarget");
  auto* presets = Child<QComboBox>(dialog, "cmbLoudnessPreset");
  EXPECT_FALSE(longest->isEnabled());
  EXPECT_FALSE(target->isEnabled());
  EXPECT_FALSE(Child<QDoubleSpinBox>(dialog, "sedTruePeakCeiling")->isEnabled());
  EXPECT_EQ(longest->value(), 0.5);
  EXPECT_EQ(target->value(), -16);
  EXPECT_EQ(presets->currentText(), u"-16"_s);  // the list names the preset the value is
  // A spin box or list has no caption of its own, so the accessible name is what a screen reader
  // has to announce it by.
  for (const char* name : {"sedLongestPause", "sedPauseThreshold", "sedLoudnessTarget", "sedTruePeakCeiling",
                           "cmbLoudnessPreset"}) {
    EXPECT_FALSE(dialog.findChild<QWidget*>(QString::fromLatin1(name))->accessibleName().isEmpty()) << name;
  }
  // A click sends the same signals as a user's click, while setChecked would leave out clicked().
  pauses->click();
  loudness->click();
  EXPECT_TRUE(longest->isEnabled());
  EXPECT_TRUE(target->isEnabled());
  // The spin box clamps the value to its maximum, so 9 becomes 5, which is the LongestPause
  // expected back below.
  longest->setValue(9);  // held inside its range
  target->setValue(-17.5);
  // No preset stands for -17.5, so the list must drop its selection and not go on naming -16.
  EXPECT_EQ(presets->currentIndex(), -1);
  presets->setCurrentIndex(3);
  // Qt sends activated() for a choice made by the user, not for setCurrentIndex, so the test sends
  // it itself. The target has now gone from -16 through -17.5 to the fourth preset, -23.
  Q_EMIT presets->activated(3);
  ConversionOptions back;
  dialog.ChangePreferences(back);
  EXPECT_TRUE(back.ShortenPauses);
  EXPECT_EQ(back.LongestPause, 5);
  EXPECT_TRUE(back.NormalizeLoudness);
  EXPECT_EQ(back.LoudnessTarget, -23);
  // Nothing above edits the ceiling, so its default comes back although its box has been enabled
  // by the click.
  EXPECT_EQ(back.TruePeakCeiling, -1);
}

// A lone 0xE9 at the end of a name is not valid UTF-8. The dialog has to show such a folder in
// readable form and still hand back this exact string.
const QString kLatin1 = vt::core::DecodeFileName("/m/Ziel-\xE9");

// One history list with the text entered over it and the whole list expected afterwards, newest
// first. Both destination suites below use it. The label also becomes the test's name, so it may
// hold letters, digits and underscores but no spaces or hyphens.
struct DestinationCase {
  const char* label;
  QStringList stored;
  QString typed;
  QStringList expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Failures then print the label and not the raw bytes of the struct.
void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.label; }
class ConversionSetupDestinationTest : public testing::TestWithParam<DestinationCase> {};

TEST_P(ConversionSetupDestinationTest, TypedFolderIsPromoted) {
  ConversionOptions options;
  options.DestFolders = GetParam().stored;
  TfmConversionSetup dialog(nullptr);
  dialog.ApplyPreferences(options);
  // Changes the text without choosing an entry of the list, so the dialog has to work from the
  // text and cannot rely on the current index.
  Child<QComboBox>(dialog, "cmbDestinationFolder")->setEditText(GetParam().typed);
  dialog.ChangePreferences(options);
  EXPECT_EQ(options.DestFolders, GetParam().expected);
}
// The typed folder is trimmed and put first. One already listed moves up and is not repeated, and
// a blank entry leaves the list alone. The list holds five at most: with /1 to /5 stored, typing
// /6 gives /6, /1, /2, /3, /4 and drops /5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionSetupDestinationTest,
    testing::Values(
        DestinationCase{"blanks_removed", {u"/old"_s}, u"  /music/out  "_s, {u"/music/out"_s, u"/old"_s}},
        DestinationCase{"empty_keeps_list", {u"/a"_s, u"/b"_s}, u"   "_s, {u"/a"_s, u"/b"_s}},
        DestinationCase{"second_to_head", {u"/a"_s, u"/b"_s, u"/c"_s}, u"/b"_s, {u"/b"_s, u"/a"_s, u"/c"_s}},
        DestinationCase{"sixth_pushes_oldest_out",
                        {u"/1"_s, u"/2"_s, u"/3"_s, u"/4"_s, u"/5"_s},
                        u"/6"_s,
                        {u"/6"_s, u"/1"_s, u"/2"_s, u"/3"_s, u"/4"_s}},
        // A folder that is not UTF-8 is shown with "\xNN"; that text, chosen from the list, is the folder.
        DestinationCase{"not_utf8_shown_item_kept", {kLatin1, u"/a"_s}, u"/m/Ziel-\\xE9"_s, {kLatin1, u"/a"_s}},
        DestinationCase{"not_utf8_second_to_head", {u"/a"_s, kLatin1}, u"/m/Ziel-\\xE9"_s, {kLatin1, u"/a"_s}},
        DestinationCase{"not_utf8_kept_below_a_typed_one", {kLatin1}, u"/typed"_s, {u"/typed"_s, kLatin1}}),
    [](const testing::TestParamInfo<DestinationCase>& param) { return std::string(param.param.label); });

// Typed as a user types, ended with Return (which converts): the text typed is the destination.
const QStringList kHistory{u"/out/d5"_s, u"/other"_s};
// A separate fixture is needed because the values instantiated for a fixture run through every
// TEST_P written for it, and these cases belong to real typing, not to setEditText.
class ConversionSetupTypedDestinationTest : public testing::TestWithParam<DestinationCase> {};

TEST_P(ConversionSetupTypedDestinationTest, ReturnConvertsIntoTheFolderAsTyped) {
  ConversionOptions options;
  options.DestFolders = GetParam().stored;
  TfmConversionSetup dialog(nullptr);
  dialog.ApplyPreferences(options);
  dialog.show();
  // The key events and the focus need a window that is really up, so the test stops here if it
  // does not appear.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* combo = Child<QComboBox>(dialog, "cmbDestinationFolder");
  combo->setFocus();
  // With the stored folder selected, the first key replaces it. Otherwise the typed text would be
  // mixed into "/out/d5".
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), GetParam().typed);
  // Inline completion would show up here: "/out/d" would grow into the stored "/out/d5" before
  // Return is even pressed.
  EXPECT_EQ(combo->currentText(), GetParam().typed) << "completed inline while typing";
  // Return goes where the keyboard is: the completion's popup when it is open.
  QWidget* keys = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : combo->lineEdit();
  QTest::keyClick(keys, Qt::Key_Return);
  // When a completion popup was open, the first Return may have done no more than close it. The
  // dialog is then still visible and needs a second one to be accepted.
  if (dialog.isVisible()) QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  dialog.ChangePreferences(options);
  EXPECT_EQ(options.DestFolders, GetParam().expected);
}
// Folder names differ by case, so /out/D5 joins the list beside /out/d5 and makes three entries,
// while /other is already listed and just moves up, leaving two.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionSetupTypedDestinationTest,
    testing::Values(
        DestinationCase{"other_case_is_a_new_folder", kHistory, u"/out/D5"_s, {u"/out/D5"_s, u"/out/d5"_s, u"/other"_s}},
        DestinationCase{"prefix_is_not_completed", kHistory, u"/out/d"_s, {u"/out/d"_s, u"/out/d5"_s, u"/other"_s}},
        DestinationCase{"listed_folder_moves_to_head", kHistory, u"/other"_s, {u"/other"_s, u"/out/d5"_s}}),
    [](const testing::TestParamInfo<DestinationCase>& param) { return std::string(param.param.label); });

TEST(ConversionSetupDialog, ShowsAFolderThatIsNotUtf8WithEscapes) {
  ConversionOptions options;
  options.DestFolders = {kLatin1, u"/b"_s};
  TfmConversionSetup dialog(nullptr);
  dialog.ApplyPreferences(options);
  auto* combo = Child<QComboBox>(dialog, "cmbDestinationFolder");
  // The doubled backslash makes this the four characters \xE9 as text, not the byte. The edit
  // field and the list entry must agree, since a chosen entry is matched by this text.
  EXPECT_EQ(combo->currentText(), u"/m/Ziel-\\xE9"_s);
  EXPECT_EQ(combo->itemText(0), u"/m/Ziel-\\xE9"_s);
  EXPECT_EQ(combo->itemText(1), u"/b"_s);
}

// The folder picker answers with Qt's reading of the name (U+FFFD for its bytes, as the widget
// and GTK dialogs do); the destination is the folder itself, shown with "\xNN".
TEST(ConversionSetupDialog, AFolderChosenWithBrowseKeepsItsBytes) {
  const QTemporaryDir dir;
  // Each hex escape ends after E9 because the letter t is no hex digit. Neither byte forms a valid
  // UTF-8 sequence, so reading the name as UTF-8 loses both.
  const QByteArray name = "Ziel-\xE9t\xE9";
  // The path is joined as bytes and handed to mkdir as bytes, because a detour through
  // QFile::decodeName would not bring back the original name.
  const QByteArray folder = QFile::encodeName(dir.path()) + "/" + name;
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  ConversionOptions options;
  options.DestFolders = {u"/a"_s};
  TfmConversionSetup dialog(nullptr);
  dialog.ApplyPreferences(options);
  bool answered = false;
  // The click on Browse does not return until the picker closes, so the answer has to be queued
  // beforehand. The timer fires inside the picker's own event loop, where the picker is the active
  // modal widget.
  QTimer::singleShot(0, [&] {
    auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (picker == nullptr) return;
    picker->setDirectory(dir.path());
    // This gives the picker the lossy reading of the name, with replacement characters for the two
    // bytes, from which the dialog has to find the real folder.
    picker->selectFile(QFile::decodeName(name));
    // The cast is needed because done() is protected in QFileDialog but public in QDialog. The
    // call is virtual, so the picker's own version still runs.
    static_cast<QDialog*>(picker)->done(QDialog::Accepted);  // past the widget dialog's own check
    answered = true;
  });
  Child<QPushButton>(dialog, "btBrowse")->click();
  ::rmdir(folder.constData());
  // The folder has already been removed, so returning early here leaves nothing behind.
  ASSERT_TRUE(answered);
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbDestinationFolder")->currentText(),
            vt::core::DisplayFileName(vt::core::DecodeFileName(folder)));
  dialog.ChangePreferences(options);
  ASSERT_EQ(options.DestFolders.size(), 2);
  // Compared as bytes, since the point is that the stored string leads back to the very folder
  // created above, whatever it looks like on screen.
  EXPECT_EQ(vt::core::EncodeFileName(options.DestFolders[0]), folder)
      << vt::core::DisplayFileName(options.DestFolders[0]).toStdString();
  EXPECT_EQ(options.DestFolders[1], u"/a"_s);
}

TEST(ConversionSetupDialog, TheFormatShowsOnlyItsOwnPanel) {
  TfmConversionSetup dialog(nullptr);
  dialog.ApplyPreferences({});
  dialog.show();
  auto* format = Child<QComboBox>(dialog, "cmbFormat");
  // A widget counts as visible only when its ancestors are shown too, so without show() and the
  // Format page in front, isVisible() would be false for every panel.
  Child<QTabWidget>(dialog, "pcMain")->setCurrentIndex(1);
  // In the order of the format list: the panel at position p belongs to the format at position p.
  // A new format needs its place in both, and the counts of 7 below have to follow.
  const char* panels[] = {"pnMP3", "pnOGG", "pnAAC", "pnWAV", "pnM4B", "pnFLAC", "pnOpus"};
  ASSERT_EQ(format->count(), 7);
  for (int selected = 0; selected < 7; ++selected) {
    format->setCurrentIndex(selected);
    for (int p = 0; p < 7; ++p) {
      EXPECT_EQ(Child<QWidget>(dialog, panels[p])->isVisible(), p == selected) << selected << " " << panels[p];
    }
  }
  EXPECT_EQ(Child<QLabel>(dialog, "laWAVNoSettings")->text(), u"There are no settings for this codec."_s);
  // With no format selected there is no panel to show, so the last one must be hidden as well.
  format->setCurrentIndex(-1);
  for (const char* panel : panels) EXPECT_FALSE(Child<QWidget>(dialog, panel)->isVisible()) << panel;
}

TEST(ConversionSetupDialog, EveryControlHasAnAccessibleName) {
  TfmConversionSetup dialog(nullptr);
  for (const char* name : {"cmbDestinationFolder", "cmbOnOverwriting", "cmbFormat", "cmbMP3Bitrate",
                           "cmbMP3SampleRate", "trbMP3AlgoQuality", "cmbOGGBitrate", "cmbOGGSampleRate",
                           "cmbAACQuantizationQuality", "cmbM4BQuantizationQuality", "cmbFLACCompressionLevel",
                           "cmbOpusBitrate", "cbPreserveDirStruct", "cbDownmixToMono"}) {
    EXPECT_FALSE(Child<QWidget>(dialog, name)->accessibleName().isEmpty()) << name;
  }
  EXPECT_EQ(Child<QWidget>(dialog, "cmbDestinationFolder")->accessibleName(), u"Destination Folder"_s);
}

// The format page tells which encoder a format will use, from the encoders found where the run
// looks: AAC names faac or the built-in encoder; a missing lame or oggenc shows as soon as its
// format is chosen; formats the program writes itself never show one missing.
struct EncoderNoteCase {
  const char* label;
  QStringList programs;  // made executable in the search folder
  // The value of the OutputFormatKind, used for the stored option. The cases below use 0 for MP3,
  // 1 for OGG, 2 for AAC, 4 for M4B, 5 for FLAC and 6 for Opus.
  int format;
  bool missingShown;
  // Checked in every case, whatever the chosen format, because the AAC texts depend on the
  // programs found and not on the selection.
  const char* aacEncoder;  // the AAC panel's text
  const char* aacItem;     // the format list's AAC item
};
void PrintTo(const EncoderNoteCase& c, std::ostream* os) { *os << c.label; }
class ConversionSetupEncoderTest : public testing::TestWithParam<EncoderNoteCase> {};

TEST_P(ConversionSetupEncoderTest, ShowsWhichEncoderAFormatUses) {
  const EncoderNoteCase& c = GetParam();
  QTemporaryDir dir;
  for (const QString& program : c.programs) {
    QFile f(dir.filePath(program));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  TfmConversionSetup dialog(nullptr);
  // Set before the preferences are applied, with one path that does not exist and the test's own
  // folder, so that encoders installed on the machine do not decide the result.
  dialog.SetEncoderSearch(dir.filePath(u"nowhere"_s), dir.path());
  ConversionOptions options;
  options.OutputFormat = static_cast<vt::core::OutputFormatKind>(c.format);
  dialog.ApplyPreferences(options);
  dialog.show();
  Child<QTabWidget>(dialog, "pcMain")->setCurrentIndex(1);
  auto* missing = Child<QLabel>(dialog, "laEncoderMissing");
  EXPECT_EQ(missing->isVisible(), c.missingShown);
  if (c.missingShown) {
    EXPECT_TRUE(missing->text().startsWith(u"Couldn't find an encoder's executable."_s));
  }
  EXPECT_EQ(Child<QLabel>(dialog, "laAACEncoder")->text(), QString::fromUtf8(c.aacEncoder));
  EXPECT_EQ(Child<QComboBox>(dialog, "cmbFormat")->itemText(2), QString::fromUtf8(c.aacItem));
  // Choosing another format with its encoder present takes the note away.
  Child<QComboBox>(dialog, "cmbFormat")->setCurrentIndex(3);
  // Position 3 is WAV, which needs no outside encoder. In the cases with a missing lame or oggenc
  // this is a real change from shown to hidden.
  EXPECT_FALSE(missing->isVisible());
}

constexpr const char* kBuiltIn = "Encoder: AAC (built-in encoder)";
constexpr const char* kFaac = "Encoder: AAC (faac)";
constexpr const char* kBuiltInItem = "Advanced Audio Coding / M4A (built-in encoder)";
constexpr const char* kFaacItem = "Advanced Audio Coding / M4A (FAAC)";
// The OGG case has lame present, which shows that just the chosen format's encoder counts. AAC
// without faac is not reported missing, since the built-in encoder takes over, and the last three
// find an empty folder and still show no note.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionSetupEncoderTest,
    testing::Values(EncoderNoteCase{"mp3_without_lame", {}, 0, true, kBuiltIn, kBuiltInItem},
                    EncoderNoteCase{"mp3_with_lame", {u"lame"_s}, 0, false, kBuiltIn, kBuiltInItem},
                    EncoderNoteCase{"ogg_without_oggenc", {u"lame"_s}, 1, true, kBuiltIn, kBuiltInItem},
                    EncoderNoteCase{"aac_without_faac", {}, 2, false, kBuiltIn, kBuiltInItem},
                    EncoderNoteCase{"aac_with_faac", {u"faac"_s}, 2, false, kFaac, kFaacItem},
                    EncoderNoteCase{"m4b", {}, 4, false, kBuiltIn, kBuiltInItem},
                    EncoderNoteCase{"flac", {}, 5, false, kBuiltIn, kBuiltInItem},
                    EncoderNoteCase{"opus", {}, 6, false, kBuiltIn, kBuiltInItem}),
    [](const testing::TestParamInfo<EncoderNoteCase>& param) { return std::string(param.param.label); });

}  // namespace
