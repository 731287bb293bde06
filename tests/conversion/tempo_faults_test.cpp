// The time-stretch road of a batch run, through the real velotool: formats the stretcher cannot
// take, surround level readings, long settings, unchanged speeds, and the preview hearing
// exactly what the conversion writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

#include "audio/preview_controller.h"
#include "conversion_fixtures.h"
#include "core/message_table.h"
#include "support/run_program.h"
#include "tests/audio/preview_fixtures.h"

namespace vt::conversion {
namespace {

using testing::Decode;
using testing::ReadAll;

constexpr int kRate = 44100;

class TempoFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_out = m_dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("src")));
  }

  // WAV output into out/, with the given further preference keys.
  void WritePreferences(const QStringList& keys) {
    QFile f(m_dir.filePath("Velotool.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QStringList lines = QStringList{"[Preferences]", "OpenDestFolder=0", "OutputFormat=3", "DestFolders=" + m_out} + keys;
    f.write((lines.join("\r\n") + "\r\n").toUtf8());
  }

  test::ProgramResult Run(const QStringList& args) {
    return test::RunProgram("velotool", QStringList{"-run"} + args, m_dir.path(),
                            {"HOME=" + m_dir.path(), "XDG_CONFIG_HOME=" + m_dir.filePath("config"), "LC_ALL=C.UTF-8"},
                            180000);
  }

  QString Wav(const QString& name, int channels, const std::vector<std::int16_t>& samples) {
    const QString path = m_dir.filePath("src/" + name);
    EXPECT_TRUE(audio::testing::WriteTestWav(path, kRate, channels, samples));
    return path;
  }

  QString Sine(const QString& name, double seconds, int channels, double amplitude = 0.5) {
    return Wav(name, channels, audio::testing::Sine(440, seconds, kRate, channels, amplitude));
  }

  QByteArray Playlist() const { return ReadAll(m_out + "/Playlist.m3u"); }

  QTemporaryDir m_dir;
  QString m_out;
};

// The stretcher's filter asserts for 16 channels, which ended the whole run.
TEST_F(TempoFaultsTest, SixteenChannelsAreRefusedAndTheRunGoesOn) {
  WritePreferences({});
  const QString many = Sine("many.wav", 0.2, 16);
  const QString fine = Sine("fine.wav", 0.2, 2);
  const auto r = Run({"-tempo=10", many, fine});
  ASSERT_FALSE(r.Crashed) << r.StdErr.toStdString();
  EXPECT_EQ(r.ExitCode, 5) << r.StdErr.toStdString();
  EXPECT_TRUE(r.StdErr.contains("Warning: " + core::Message(core::MessageId::TooManyChannelsToConvert).arg(many).arg(16).arg(15)))
      << r.StdErr.toStdString();
  EXPECT_EQ(Playlist(), "fine.wav\r\n");
}

// 5.1 with quiet front channels and a loud centre: the gain must come from the centre.
TEST_F(TempoFaultsTest, NormalisingSurroundReadsTheLevelOfEveryChannel) {
  WritePreferences({"NormalizeVolume=1"});
  const auto quiet = audio::testing::Sine(440, 1.0, kRate, 1, 0.05);
  const auto loud = audio::testing::Sine(440, 1.0, kRate, 1, 0.8);
  std::vector<std::int16_t> surround(quiet.size() * 6);
  for (std::size_t f = 0; f < quiet.size(); ++f) {
    for (int c = 0; c < 6; ++c) surround[f * 6 + std::size_t(c)] = c == 2 ? loud[f] : quiet[f];
  }
  const QString source = Wav("surround.wav", 6, surround);
  const auto r = Run({"-tempo=10", source});
  ASSERT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  const auto out = Decode(m_out + "/surround.wav");
  ASSERT_EQ(out.Channels, 6);
  int atLimit = 0;
  for (std::int16_t s : out.Samples) atLimit += (s >= 32767 || s <= -32767) ? 1 : 0;
  // The tops of the centre reach full scale; clipped, most of each cycle would sit there.
  EXPECT_LT(atLimit, 200) << "the centre was clipped";
  const int frontPeak = audio::testing::PeakOf(audio::testing::Channel16(out.Samples, 0, 6));
  EXPECT_NEAR(frontPeak, 0.05 / 0.8 * 32767, 0.1 * 0.05 / 0.8 * 32767);
  EXPECT_GE(audio::testing::PeakOf(audio::testing::Channel16(out.Samples, 2, 6)), 32000);
}

struct LengthCase {
  const char* label;
  QStringList keys;
  bool limited;  // the settings had to be limited: one warning for the run
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.label; }

class LongSettingsTest : public TempoFaultsTest, public ::testing::WithParamInterface<LengthCase> {};

// Half the tempo makes 1.2 s into 2.4 s, 105,840 frames, whatever the settings: long ones hold
// more than the stretcher's own flush pushes out.
TEST_P(LongSettingsTest, GiveTheWholeLength) {
  const LengthCase& c = GetParam();
  WritePreferences(c.keys);
  const QString a = Sine("a.wav", 1.2, 2);
  const QString b = Sine("b.wav", 1.2, 2);
  const auto r = Run({"-tempo=-50", a, b});
  ASSERT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  for (const char* name : {"/a.wav", "/b.wav"}) {
    const auto out = Decode(m_out + name);
    EXPECT_NEAR(double(out.Samples.size()) / 2, 105840.0, 1.0) << name;
  }
  EXPECT_EQ(r.StdErr.count("The time-stretch settings were limited"), c.limited ? 1 : 0) << r.StdErr.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongSettingsTest,
    ::testing::Values(LengthCase{"defaults", {}, false},
                      LengthCase{"longest_before", {"SequenceLength=500", "SeekWindow=500", "OverlapLength=100"}, false},
                      LengthCase{"beyond_the_old_limits", {"SequenceLength=1000", "SeekWindow=600", "OverlapLength=120"}, false},
                      LengthCase{"beyond_what_is_handed_over", {"SequenceLength=20000", "SeekWindow=-4"}, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// With nothing to change, the file's own samples come out: also when normalising a file that
// is at full level already.
TEST_F(TempoFaultsTest, UnchangedSpeedsPassTheSamplesThroughBitExact) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<std::int16_t> noise(std::size_t(kRate) * 2);
  for (auto& s : noise) s = std::int16_t(sample(random));
  noise[1000] = 32767;
  const QString source = Wav("noise.wav", 2, noise);
  for (const char* normalise : {"0", "1"}) {
    SCOPED_TRACE(normalise);
    WritePreferences({QString("NormalizeVolume=") + normalise, "OverwritingOption=2"});
    const auto r = Run({source});
    ASSERT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(Decode(m_out + "/noise.wav").Samples, noise);
  }
}

// The preview and the conversion turn the same item into the same stretcher parameters: the
// samples the preview plays are those the conversion writes, bit for bit, from the end of the
// preview's 100 ms fade-in on.
TEST_F(TempoFaultsTest, ThePreviewPlaysWhatTheConversionWrites) {
  WritePreferences({"SequenceLength=60", "SeekWindow=20", "OverlapLength=10"});
  const QString source = Sine("item.wav", 2.0, 2);
  const auto r = Run({"-tempo=12", "-pitch=-2", "-frequency=7", source});
  ASSERT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  const auto converted = Decode(m_out + "/item.wav");

  audio::testing::EnsureCoreApplication();
  audio::testing::RecordingFactory factory({.PeriodFrames = 1024, .Pace = 0, .SkipSilence = true});
  audio::PreviewController preview(factory.Factory());
  bool ended = false;
  QObject::connect(&preview, &audio::PreviewController::Ended, [&] { ended = true; });
  preview.Load(source, kRate, 2);
  ASSERT_EQ(preview.Start({12, -2, 7}, {60, 20, 10}).Reason(), QString());
  ASSERT_TRUE(audio::testing::WaitWithEvents([&] { return ended; }));
  const auto played = factory.Recorded();

  ASSERT_EQ(played.size(), converted.Samples.size());
  const std::size_t afterFade = std::size_t(kRate) / 10 * 2 + 2;
  ASSERT_GT(played.size(), afterFade);
  EXPECT_TRUE(std::equal(played.begin() + std::ptrdiff_t(afterFade), played.end(),
                         converted.Samples.begin() + std::ptrdiff_t(afterFade)));
  // A different overlap alone would already change them.
  audio::testing::RecordingFactory other({.PeriodFrames = 1024, .Pace = 0, .SkipSilence = true});
  audio::PreviewController changed(other.Factory());
  ended = false;
  QObject::connect(&changed, &audio::PreviewController::Ended, [&] { ended = true; });
  changed.Load(source, kRate, 2);
  ASSERT_EQ(changed.Start({12, -2, 7}, {60, 20, 12}).Reason(), QString());
  ASSERT_TRUE(audio::testing::WaitWithEvents([&] { return ended; }));
  const auto differs = other.Recorded();
  EXPECT_FALSE(differs.size() == converted.Samples.size() &&
               std::equal(differs.begin() + std::ptrdiff_t(afterFade), differs.end(),
                          converted.Samples.begin() + std::ptrdiff_t(afterFade)));
}

// The high-quality engine, chosen by the preference or for one run by the switch, takes the
// same road: the preview plays what the conversion writes, and the length is the standard
// engine's to the frame.
TEST_F(TempoFaultsTest, TheHighQualityEngineIsChosenByPreferenceOrSwitchAndPreviewedAsConverted) {
  const QString source = Sine("item.wav", 2.0, 2);
  WritePreferences({});
  ASSERT_EQ(Run({"-tempo=12", "-pitch=-2", "-frequency=7", source}).ExitCode, 0);
  const auto standard = Decode(m_out + "/item.wav");
  ASSERT_TRUE(QFile::remove(m_out + "/item.wav"));
  WritePreferences({"TimeStretchEngine=1"});
  ASSERT_EQ(Run({"-tempo=12", "-pitch=-2", "-frequency=7", source}).ExitCode, 0);
  const auto byPreference = Decode(m_out + "/item.wav");
  ASSERT_TRUE(QFile::remove(m_out + "/item.wav"));
  WritePreferences({});
  const auto r = Run({"-engine=hq", "-tempo=12", "-pitch=-2", "-frequency=7", source});
  ASSERT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  const auto bySwitch = Decode(m_out + "/item.wav");
  EXPECT_FALSE(ReadAll(m_dir.filePath("Velotool.ini")).contains("TimeStretchEngine"));  // for this run only

  EXPECT_EQ(bySwitch.Samples, byPreference.Samples);
  EXPECT_EQ(bySwitch.Samples.size(), standard.Samples.size());
  EXPECT_NE(bySwitch.Samples, standard.Samples);

  audio::testing::EnsureCoreApplication();
  audio::testing::RecordingFactory factory({.PeriodFrames = 1024, .Pace = 0, .SkipSilence = true});
  audio::PreviewController preview(factory.Factory());
  bool ended = false;
  QObject::connect(&preview, &audio::PreviewController::Ended, [&] { ended = true; });
  preview.Load(source, kRate, 2);
  core::TimeStretchSettings settings;
  settings.Engine = core::TimeStretchEngine::HighQuality;
  ASSERT_EQ(preview.Start({12, -2, 7}, settings).Reason(), QString());
  ASSERT_TRUE(audio::testing::WaitWithEvents([&] { return ended; }));
  const auto played = factory.Recorded();
  ASSERT_EQ(played.size(), bySwitch.Samples.size());
  const std::size_t afterFade = std::size_t(kRate) / 10 * 2 + 2;
  EXPECT_TRUE(std::equal(played.begin() + std::ptrdiff_t(afterFade), played.end(),
                         bySwitch.Samples.begin() + std::ptrdiff_t(afterFade)));
}

}  // namespace
}  // namespace vt::conversion
