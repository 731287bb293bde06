/*
 * Checks how the settings of a conversion run are put together from the stored preferences, the
 * environment and what the front end passes in, and how the items of a file list are copied out
 * for a run. The settings tests start from preferences changed away from their defaults, so that a
 * dropped value shows up. The encoder search test swaps PATH for its own length, and the list test
 * feeds a real FileList from a scripted probe instead of audio files.
 */
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QByteArray>
#include <cstdlib>
#include <map>
#include <optional>

#include "conversion/run_from_preferences.h"
#include "core/file_list.h"
#include "core/file_name_bytes.h"
#include "core/file_system.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/test_label.h"

using namespace vt;

namespace {

// Preferences with every value a run reads away from its default, so that a value taken from
// the wrong place or left at the default shows.
core::Preferences ChangedPreferences() {
  // When a run starts to read another preference, give it a value here that differs from its
  // default and from its neighbours'; 41, 17 and 3 are distinct so that swapped fields are
  // noticed.
  core::Preferences prefs;
  prefs.SequenceLength = 41;
  prefs.SeekWindow = 17;
  prefs.OverlapLength = 3;
  prefs.TimeStretchEngine = core::TimeStretchEngine::HighQuality;
  prefs.StretchContent = core::StretchContent::Speech;
  prefs.ConversionJobs = 3;
  core::ConversionOptions& c = prefs.Conversion;
  c.DestFolders = {"/out/a", "/out/b"};
  c.OverwritingOption = core::OverwriteMode::Rename;
  c.PreserveDirStruct = true;
  c.CreatePlaylist = false;
  c.OpenDestFolder = false;
  c.OutputFormat = core::OutputFormatKind::OGG;
  c.MP3Bitrate = 2;
  c.OGGBitrate = 3;
  c.DownmixToMono = true;
  c.ShortenPauses = true;
  c.LongestPause = 1.5;
  c.NormalizeLoudness = true;
  c.LoudnessTarget = -20;
  return prefs;
}

// Sets an environment variable for the test's length and puts back what it was.
class ScopedEnvironment {
 public:
  // The name is kept as a pointer, so it must outlive the object, as a literal does.
  ScopedEnvironment(const char* name, const char* value) : m_name(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. A
    // variable that was not set leaves m_old empty, which is different from one set to an empty
    // text.
    if (const char* old = std::getenv(name)) m_old = QByteArray(old);
    ::setenv(name, value, 1);
  }
  // A variable that did not exist before is removed again rather than left empty, since programs
  // can tell the two apart.
  ~ScopedEnvironment() {
    if (m_old) ::setenv(m_name, m_old->constData(), 1);
    else ::unsetenv(m_name);
  }
  // A copy would put the old value back a second time, perhaps after something else had changed
  // the variable.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* m_name;
  std::optional<QByteArray> m_old;
};

TEST(RunSettingsFrom, TakesEveryValueOfThePreferences) {
  const core::Preferences prefs = ChangedPreferences();
  // Without this difference the comparison of Options below would also pass for settings left at
  // their defaults.
  ASSERT_NE(prefs.Conversion, core::ConversionOptions{});
  const conversion::RunSettings settings = conversion::RunSettingsFrom(prefs, {});
  EXPECT_EQ(settings.Options, prefs.Conversion);
  EXPECT_EQ(settings.TimeStretch.SequenceLength, 41);
  EXPECT_EQ(settings.TimeStretch.SeekWindow, 17);
  EXPECT_EQ(settings.TimeStretch.OverlapLength, 3);
  EXPECT_EQ(settings.TimeStretch.Engine, core::TimeStretchEngine::HighQuality);
  EXPECT_EQ(settings.TimeStretch.Content, core::StretchContent::Speech);
  EXPECT_EQ(settings.Jobs, 3);
}

TEST(RunSettingsFrom, LooksForTheEncodersBesideTheProgramThenOnThePathWithTheirBytes) {
  // A folder whose name is Latin-1, not UTF-8: its byte must come through as it is.
  const ScopedEnvironment path("PATH", "/opt/caf\xe9/bin:/usr/bin");
  // PATH is read during this call, so it has to come while the replacement above is in force.
  const conversion::RunSettings settings = conversion::RunSettingsFrom(core::Preferences{}, {});
  // Compared as bytes, because the aim is that the name given to the system is the same one, with
  // 0xE9 neither replaced nor turned into UTF-8.
  EXPECT_EQ(core::EncodeFileName(settings.SearchPath), QByteArray("/opt/caf\xe9/bin:/usr/bin"));
  const QString program = core::ProgramFilePath();
  // An empty path would make the next comparison one of two empty texts, which proves nothing.
  ASSERT_FALSE(program.isEmpty());
  // The folder goes without its closing slash: "/opt/x/prog" gives "/opt/x".
  EXPECT_EQ(settings.ProgramDir, program.left(program.lastIndexOf(u'/')));
}

struct FrontEndCase {
  const char* label;
  conversion::FrontEndRun frontEnd;
};
void PrintTo(const FrontEndCase& c, std::ostream* os) { *os << c.label; }

class RunSettingsFromFrontEnd : public testing::TestWithParam<FrontEndCase> {};

TEST_P(RunSettingsFromFrontEnd, TakesWhatOnlyTheFrontEndKnows) {
  const conversion::FrontEndRun& frontEnd = GetParam().frontEnd;
  const conversion::RunSettings settings = conversion::RunSettingsFrom(ChangedPreferences(), frontEnd);
  EXPECT_EQ(settings.CommandLineRun, frontEnd.CommandLineRun);
  EXPECT_EQ(settings.Autonumerate, frontEnd.Autonumerate);
}

// The second and third cases set the two flags opposite ways, so settings that mixed them up would
// fail.
INSTANTIATE_TEST_SUITE_P(Cases, RunSettingsFromFrontEnd,
                         testing::Values(FrontEndCase{"window", {.CommandLineRun = false, .Autonumerate = false}},
                                         FrontEndCase{"windowNumbering", {.CommandLineRun = false, .Autonumerate = true}},
                                         FrontEndCase{"batch", {.CommandLineRun = true, .Autonumerate = false}}),
                         vt::test::LabelOf());

TEST(ListItems, CopiesEveryItemInListOrder) {
  test::ScriptedFrontEnd frontEnd;
  // The durations differ for each path, so a row copied to the wrong place shows in its duration
  // as well as its path. The map is declared before the list because the probe refers to it.
  std::map<QString, std::uint32_t> durations = {{"/m/b.mp3", 20}, {"/m/a.mp3", 10}, {"/m/c.mp3", 30}};
  core::FileList list(
      [&durations](const QString& path) -> std::optional<core::ProbeResult> {
        core::ProbeResult r;
        r.Duration = durations.at(path);
        r.SampleRate = 44100;
        r.Channels = 2;
        return r;
      },
      frontEnd);
  (void)list.AddItemsToFileList({"/m/b.mp3", "/m/a.mp3", "/m/c.mp3"});
  // The count is asserted first, as a path the list had turned away would leave the loop below
  // reading past the end.
  ASSERT_EQ(list.Count(), 3);
  const std::vector<core::AudioFileItem> items = conversion::ListItems(list);
  ASSERT_EQ(items.size(), 3u);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(items[static_cast<std::size_t>(row)].FilePath, list.Item(row).FilePath);
    EXPECT_EQ(items[static_cast<std::size_t>(row)].Duration, list.Item(row).Duration);
  }
}

}  // namespace
