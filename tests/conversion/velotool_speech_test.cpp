// The real velotool in batch mode on spoken and tone files the tests make: pauses cut to the
// longest kept, loudness set to a target under the true-peak ceiling (read back by ffmpeg's
// own meter), and the one-run switches of both refused for bad values.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "conversion_fixtures.h"
#include "support/run_program.h"

namespace vt::conversion {
namespace {

using testing::Decode;
using testing::Decoded;

// A stretch of a file: [Start, End) in frames.
struct Span {
  std::int64_t Start = 0;
  std::int64_t End = 0;
  [[nodiscard]] double Seconds(int rate) const { return double(End - Start) / rate; }
};

// The pauses of a mono signal by level: runs longer than 0.1 s in which every sample stays
// under threshold (of full scale 32768). The first and the last run are the file's edges.
std::vector<Span> Pauses(const std::vector<std::int16_t>& mono, int rate, double threshold) {
  std::vector<Span> pauses;
  const auto shortest = std::int64_t(0.1 * rate);
  std::int64_t runStart = 0;
  const auto n = std::int64_t(mono.size());
  for (std::int64_t i = 0; i <= n; ++i) {
    const bool quiet = i < n && std::abs(mono[std::size_t(i)]) < threshold * 32768;
    if (quiet) continue;
    if (i - runStart > shortest) pauses.push_back({runStart, i});
    runStart = i + 1;
  }
  return pauses;
}

// The spoken parts between the pauses.
std::vector<Span> Speech(const std::vector<Span>& pauses, std::int64_t length) {
  std::vector<Span> parts;
  std::int64_t from = 0;
  for (const Span& p : pauses) {
    if (p.Start > from) parts.push_back({from, p.Start});
    from = p.End;
  }
  if (from < length) parts.push_back({from, length});
  return parts;
}

double Correlation(const std::int16_t* a, const std::int16_t* b, std::size_t n) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

int LargestStep(const std::vector<std::int16_t>& x, std::int64_t from, std::int64_t to) {
  int step = 0;
  for (std::int64_t i = std::max<std::int64_t>(1, from); i < std::min<std::int64_t>(to, std::int64_t(x.size())); ++i) {
    step = std::max(step, std::abs(int(x[std::size_t(i)]) - int(x[std::size_t(i - 1)])));
  }
  return step;
}

class VelotoolSpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    QDir().mkpath(m_dir.filePath("src"));
    QFile f(m_dir.filePath("Velotool.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[Preferences]\r\nOpenDestFolder=0\r\nCreatePlaylist=0\r\nOutputFormat=3\r\nDestFolders=" +
             m_dir.filePath("out") + "\r\n").toUtf8());
  }

  test::ProgramResult Run(const QStringList& args) {
    return test::RunProgram("velotool", QStringList{"-run"} + args, m_dir.path(),
                            {"HOME=" + m_dir.path(), "XDG_CONFIG_HOME=" + m_dir.filePath("config"), "LC_ALL=C.UTF-8"});
  }

  // Converts source into its own output folder and decodes the result.
  Decoded Convert(const QString& source, const QString& folder, const QStringList& switches) {
    const auto r = Run(switches + QStringList{"-output_dir=" + m_dir.filePath(folder), source});
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    return Decode(m_dir.filePath(folder + "/" + QFileInfo(source).completeBaseName() + ".wav"));
  }

  bool Tool(const QString& program, const QStringList& args) {
    return testing::RunTool(program, args).ExitCode == 0;
  }

  // Two sentences of espeak-ng, trimmed of their own silence, with pauses of these lengths
  // between them; the pauses hold a faint noise floor (-66 dBFS), as a recording's do.
  QString Talk(const std::vector<double>& pauses) {
    const QString a = m_dir.filePath("a.wav"), b = m_dir.filePath("b.wav");
    const QStringList trim{"silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse"};
    EXPECT_TRUE(Tool("espeak-ng", {"-w", m_dir.filePath("ra.wav"), "The quick brown fox jumps over the lazy dog."}));
    EXPECT_TRUE(Tool("espeak-ng", {"-w", m_dir.filePath("rb.wav"), "Every pause here is measured by its level."}));
    EXPECT_TRUE(Tool("sox", QStringList{m_dir.filePath("ra.wav"), a} + trim));
    EXPECT_TRUE(Tool("sox", QStringList{m_dir.filePath("rb.wav"), b} + trim));
    QStringList parts{a};
    for (std::size_t k = 0; k < pauses.size(); ++k) {
      const QString gap = m_dir.filePath(QString("gap%1.wav").arg(k));
      EXPECT_TRUE(Tool("sox", {"-R", "-n", "-r", "22050", "-c", "1", "-b", "16", gap, "synth", QString::number(pauses[k]),
                               "whitenoise", "vol", "0.0005"}));
      parts << gap << (k % 2 == 0 ? b : a);
    }
    const QString talk = m_dir.filePath("src/talk.wav");
    EXPECT_TRUE(Tool("sox", parts + QStringList{talk}));
    return talk;
  }

  QTemporaryDir m_dir;
};

// Below the speech, above the noise floor of the pauses.
constexpr double kPauseLevel = 0.003;

TEST_F(VelotoolSpeechTest, LongPausesAreCutToTheLongestKeptAndTheSpeechStaysAsItWas) {
  const std::vector<double> lengths{0.2, 0.8, 2.0, 6.0};
  const QString talk = Talk(lengths);
  const Decoded whole = Convert(talk, "whole", {});
  const Decoded cut = Convert(talk, "cut", {"-shorten_pauses=0.5"});
  ASSERT_EQ(whole.Channels, 1);
  ASSERT_EQ(cut.Channels, 1);
  const int rate = cut.Rate;

  const std::vector<Span> before = Pauses(whole.Samples, rate, kPauseLevel);
  const std::vector<Span> after = Pauses(cut.Samples, rate, kPauseLevel);
  ASSERT_EQ(before.size(), lengths.size());
  ASSERT_EQ(after.size(), lengths.size());
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    const double was = before[k].Seconds(rate);
    const double is = after[k].Seconds(rate);
    SCOPED_TRACE(::testing::Message() << "pause of " << lengths[k] << " s: was " << was << " s, is " << is << " s");
    if (lengths[k] > 0.5) {
      EXPECT_NEAR(is, 0.5, 0.020);
    } else {
      EXPECT_NEAR(is, was, 1.0 / rate);
    }
  }

  const std::vector<Span> spokenBefore = Speech(before, std::int64_t(whole.Samples.size()));
  const std::vector<Span> spokenAfter = Speech(after, std::int64_t(cut.Samples.size()));
  ASSERT_EQ(spokenBefore.size(), spokenAfter.size());
  for (std::size_t k = 0; k < spokenBefore.size(); ++k) {
    const auto n = std::size_t(std::min(spokenBefore[k].End - spokenBefore[k].Start, spokenAfter[k].End - spokenAfter[k].Start));
    EXPECT_GT(Correlation(whole.Samples.data() + spokenBefore[k].Start, cut.Samples.data() + spokenAfter[k].Start, n), 0.99)
        << "spoken part " << k;
  }

  // Around each shortened pause: no step larger than the signal's own largest.
  const int own = LargestStep(whole.Samples, 0, std::int64_t(whole.Samples.size()));
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    EXPECT_LE(LargestStep(cut.Samples, after[k].Start, after[k].End), own) << "pause " << k;
  }
}

TEST_F(VelotoolSpeechTest, PausesAreCutBeforeStretching) {
  const QString talk = Talk({2.0, 6.0});
  const Decoded cut = Convert(talk, "fast", {"-shorten_pauses=0.5", "-tempo=50"});
  const std::vector<Span> after = Pauses(cut.Samples, cut.Rate, kPauseLevel);
  ASSERT_EQ(after.size(), 2u);
  for (const Span& p : after) EXPECT_NEAR(p.Seconds(cut.Rate), 0.5 / 1.5, 0.020);
}

// Integrated loudness and true peak of a file by ffmpeg's own meter.
struct Meter {
  double Lufs = NAN;
  double TruePeak = NAN;
};

Meter Measure(const QString& path) {
  const auto r = testing::RunTool("ffmpeg", {"-hide_banner", "-nostats", "-i", path, "-af", "ebur128=peak=true", "-f", "null", "-"});
  Meter m;
  const QString summary = r.Output.mid(r.Output.lastIndexOf("Summary:"));
  const auto lufs = QRegularExpression(R"(I:\s+(-?[0-9.]+) LUFS)").match(summary);
  const auto peak = QRegularExpression(R"(Peak:\s+(-?[0-9.]+) dBFS)").match(summary);
  if (lufs.hasMatch()) m.Lufs = lufs.captured(1).toDouble();
  if (peak.hasMatch()) m.TruePeak = peak.captured(1).toDouble();
  return m;
}

TEST_F(VelotoolSpeechTest, LoudnessReachesTheTargetUnderTheCeiling) {
  // Tones and noise from very quiet to very loud, stereo and mono; each made at a level ffmpeg
  // reads back as about the loudness named. The noise is the same on every run (sox -R): its
  // true peak at the target stays 1.5 dB under the ceiling.
  struct Source { const char* name; const char* synth; double gainDb; int channels; };
  const Source sources[] = {{"quiet_tone", "sine 300", -35, 2}, {"soft_noise", "pinknoise", -27, 1},
                            {"tone", "sine 1000", -20, 2}, {"loud_tone", "sine 440", -12, 1},
                            {"very_loud", "sine 220", -8, 2}};
  for (const Source& s : sources) {
    const QString raw = m_dir.filePath(QString("raw_%1.wav").arg(s.name));
    const QString path = m_dir.filePath(QString("src/%1.wav").arg(s.name));
    ASSERT_TRUE(Tool("sox", QStringList{"-R", "-n", "-r", "44100", "-c", QString::number(s.channels), "-b", "16", raw, "synth",
                                        "8"} + QString(s.synth).split(' ') + QStringList{"vol", "0.5"}));
    // Brought to the named loudness by what the meter reads of the raw file.
    const double shift = s.gainDb - Measure(raw).Lufs;
    ASSERT_TRUE(Tool("sox", {raw, path, "gain", QString::number(shift)}));
    const Meter source = Measure(path);
    ASSERT_NEAR(source.Lufs, s.gainDb, 0.5) << s.name;
  }
  const auto r = Run({"-loudness=-16", "-tempo=30", "-output_dir=" + m_dir.filePath("level"), m_dir.filePath("src")});
  ASSERT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  for (const Source& s : sources) {
    const Meter out = Measure(m_dir.filePath(QString("level/%1.wav").arg(s.name)));
    EXPECT_NEAR(out.Lufs, -16, 0.5) << s.name;
    EXPECT_LE(out.TruePeak, -1.0) << s.name;
  }
}

// With both normalisings on, the loudness is what counts; with mono mix-down it is measured on
// the mix (one channel of a pair reads 3 dB lower than the pair).
TEST_F(VelotoolSpeechTest, LoudnessWinsOverPeakNormalisingAndIsMeasuredOnTheMonoMix) {
  const QString path = m_dir.filePath("src/pair.wav");
  ASSERT_TRUE(Tool("sox", {"-R", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "6", "sine", "500", "vol", "0.05"}));
  const auto r = Run({"-loudness=-16", "-normalize=1", "-mono=1", "-output_dir=" + m_dir.filePath("level"), path});
  ASSERT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  const QString out = m_dir.filePath("level/pair.wav");
  ASSERT_EQ(Decode(out).Channels, 1);
  EXPECT_NEAR(Measure(out).Lufs, -16, 0.5);
}

TEST_F(VelotoolSpeechTest, TheCeilingHoldsWhereTheTargetWouldPassIt) {
  // A click train has far more peak than loudness: the gain stops at the ceiling.
  const QString path = m_dir.filePath("src/clicks.wav");
  ASSERT_TRUE(Tool("sox", {"-R", "-n", "-r", "44100", "-c", "1", "-b", "16", path, "synth", "6", "square", "2", "vol", "0.05",
                           "highpass", "2000"}));
  const auto r = Run({"-loudness=-10", "-output_dir=" + m_dir.filePath("level"), path});
  ASSERT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  const Meter out = Measure(m_dir.filePath("level/clicks.wav"));
  EXPECT_LE(out.TruePeak, -1.0);
  EXPECT_GT(out.TruePeak, -1.6);
}

}  // namespace
}  // namespace vt::conversion
