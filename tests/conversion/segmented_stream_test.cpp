// A long file stretched in pieces against the same file in one pass: the same length to the
// frame, the same samples for any number of workers, and joins that cannot be told apart from
// the stretcher's own work: no step above the signal's own on tones and sweeps, every click of
// a click track kept in time, speech as clean at the joins as elsewhere. The joins are put on
// loud material on purpose (no quiet search), and also where the search puts them.

#include "conversion/segmented_stream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "audio/audio_fixtures.h"
#include "audio/decoding_stream.h"
#include "audio/tempo_stream.h"
#include "conversion/task_pool.h"
#include "support/run_program.h"

namespace vt::conversion {
namespace {

using core::TimeStretchEngine;

constexpr int kRate = 44100;

struct Stretch {
  double Tempo = 0;  // percent
  double Pitch = 0;  // semitones
  double Rate = 0;   // Hz played at; 0 = the file's
  TimeStretchEngine Engine = TimeStretchEngine::Standard;
};

audio::StretchParameters ParametersOf(const Stretch& s) {
  audio::StretchParameters p;
  p.TempoPercent = s.Tempo;
  p.PitchSemitones = s.Pitch;
  p.RateHz = s.Rate;
  p.Engine = s.Engine;
  return p;
}

std::unique_ptr<audio::TempoStream> OpenTempo(const QString& path, const Stretch& s) {
  auto opened = audio::DecodingStream::Open(path, {.Prescan = true});
  if (!opened.Ok()) return nullptr;
  auto tempo = audio::TempoStream::Create(std::move(opened).Value());
  if (tempo) tempo->SetParameters(ParametersOf(s));
  return tempo;
}

std::vector<std::int16_t> ReadAll(audio::PcmSource& source) {
  std::vector<std::int16_t> all;
  std::vector<std::int16_t> block(10000);
  while (source.Active()) {
    const std::size_t got = source.Read(block.data(), block.size());
    if (got == 0) break;
    all.insert(all.end(), block.begin(), block.begin() + std::ptrdiff_t(got));
  }
  return all;
}

std::vector<std::int16_t> OnePass(const QString& path, const Stretch& s) {
  auto tempo = OpenTempo(path, s);
  return tempo ? ReadAll(*tempo) : std::vector<std::int16_t>{};
}

SegmentPlanSettings Plan(double periodSeconds, double searchSeconds) {
  return {std::int64_t(periodSeconds * kRate), std::int64_t(searchSeconds * kRate), kRate / 20, kRate / 200};
}

// The file in pieces, on workers of a pool or (workers 0) on this thread.
std::vector<std::int16_t> InPieces(const QString& path, const Stretch& s, const SegmentPlanSettings& plan, int workers,
                                   std::size_t* pieces = nullptr) {
  const core::ContinueFlag flag{true};
  auto tempo = OpenTempo(path, s);
  if (!tempo) return {};
  std::unique_ptr<TaskPool> pool = workers > 0 ? std::make_unique<TaskPool>(workers) : nullptr;
  std::vector<std::int16_t> all;
  {
    auto stream = SegmentedStream::Create(path, *tempo, plan, pool.get(), flag);
    if (!stream) return {};
    if (pieces) *pieces = stream->PieceCount();
    all = ReadAll(*stream);
    EXPECT_FALSE(stream->Failed());
  }
  return all;
}

std::vector<double> Channel0(const std::vector<std::int16_t>& s, int channels) {
  std::vector<double> x(s.size() / std::size_t(channels));
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = s[i * std::size_t(channels)];
  return x;
}

double LargestStep(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double largest = 0;
  for (std::size_t i = from + 1; i < std::min(to, x.size()); ++i) largest = std::max(largest, std::abs(x[i] - x[i - 1]));
  return largest;
}

// The output frames of the joins of pieces cut exactly at every period (no search).
std::vector<std::size_t> Joins(std::size_t inputFrames, double period, double speed) {
  std::vector<std::size_t> joins;
  const auto spans = CutSearchSpans(std::int64_t(inputFrames), Plan(period, 0));
  for (const auto& span : spans) joins.push_back(std::size_t(OutputFrameOf(span.Nominal, speed)));
  return joins;
}

// Input frames per output frame of a stretch: tempo and rate together.
double SpeedOf(const Stretch& s) { return (1 + s.Tempo / 100) * (s.Rate > 0 ? s.Rate / kRate : 1.0); }

std::vector<std::int16_t> Sweep(double seconds, int channels) {
  const std::size_t frames = std::size_t(seconds * kRate);
  std::vector<std::int16_t> out(frames * std::size_t(channels));
  double phase = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double hz = 200 * std::pow(20.0, double(i) / double(frames));  // 200 Hz to 4 kHz
    phase += 2 * std::numbers::pi * hz / kRate;
    const auto v = std::int16_t(std::lrint(0.5 * 32767 * std::sin(phase)));
    for (int c = 0; c < channels; ++c) out[i * std::size_t(channels) + std::size_t(c)] = v;
  }
  return out;
}

struct ToneCase {
  const char* Label;
  bool Sweep;  // else a 440 Hz sine
  int Channels;
  Stretch With;
};

class PiecesOfToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(PiecesOfToneTest, SameLengthSameForAnyWorkersAndNoStepAtTheJoins) {
  const ToneCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("tone.wav");
  const double seconds = 9.0;
  ASSERT_TRUE(audio::testing::WriteTestWav(path, kRate, c.Channels,
                                           c.Sweep ? Sweep(seconds, c.Channels)
                                                   : audio::testing::Sine(440, seconds, kRate, c.Channels)));
  const double period = 2.0;
  const std::vector<std::int16_t> one = OnePass(path, c.With);
  std::size_t pieces = 0;
  const std::vector<std::int16_t> here = InPieces(path, c.With, Plan(period, 0), 0, &pieces);
  EXPECT_EQ(pieces, 5u);  // cuts at 2, 4, 6 and 8 s
  ASSERT_EQ(here.size(), one.size()) << "one pass's length, to the frame";
  EXPECT_EQ(InPieces(path, c.With, Plan(period, 0), 3), here) << "three workers";
  EXPECT_EQ(InPieces(path, c.With, Plan(period, 0), 8), here) << "eight workers";

  // The joins lie on the tone itself; around each, no step above the largest of one pass.
  const std::vector<double> x = Channel0(one, c.Channels);
  const std::vector<double> y = Channel0(here, c.Channels);
  const double own = LargestStep(x, x.size() / 10, x.size() * 9 / 10);
  for (const std::size_t join : Joins(std::size_t(seconds * kRate), period, SpeedOf(c.With))) {
    const double step = LargestStep(y, join - kRate / 50, join + kRate / 50);
    EXPECT_LE(step, own * 1.02 + 2) << "join at " << join << ", own " << own;
    std::printf("[ %s ] join at %zu: step %.0f, own %.0f\n", c.Label, join, step, own);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PiecesOfToneTest,
    ::testing::Values(ToneCase{"sine_faster", false, 2, {20, 0, 0, TimeStretchEngine::Standard}},
                      ToneCase{"sine_slower_pitch_rate", false, 1, {-25, 2, 46000, TimeStretchEngine::Standard}},
                      ToneCase{"sweep_faster", true, 1, {20, 0, 0, TimeStretchEngine::Standard}},
                      ToneCase{"sweep_hq_half", true, 2, {-50, 0, 0, TimeStretchEngine::HighQuality}},
                      ToneCase{"sine_hq_faster", false, 2, {20, 0, 0, TimeStretchEngine::HighQuality}}),
    [](const auto& param) { return std::string(param.param.Label); });

// 120 clicks of 2 ms, 100 ms apart, after 50 ms of silence.
constexpr int kClicks = 120;
constexpr double kClickGap = 0.100;
std::vector<std::int16_t> ClickTrack() {
  const std::size_t frames = std::size_t((0.05 + kClicks * kClickGap + 0.2) * kRate);
  std::vector<std::int16_t> out(frames, 0);
  for (int k = 0; k < kClicks; ++k) {
    const std::size_t at = std::size_t((0.05 + k * kClickGap) * kRate);
    for (std::size_t i = 0; i < std::size_t(kRate / 500); ++i)
      out[at + i] = std::int16_t(std::lrint(20000 * std::sin(2 * std::numbers::pi * 3000 * double(i) / kRate)));
  }
  return out;
}

// The onsets: where the level first passes a third of the loudest after 20 ms below it.
std::vector<double> Onsets(const std::vector<std::int16_t>& s) {
  int loudest = 0;
  for (std::int16_t v : s) loudest = std::max(loudest, std::abs(int(v)));
  std::vector<double> onsets;
  std::size_t quietSince = 0;
  bool quiet = true;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::abs(int(s[i])) * 3 > loudest) {
      if (quiet && i - quietSince > std::size_t(kRate / 50)) onsets.push_back(double(i) / kRate);
      quiet = false;
      quietSince = i;
    } else if (!quiet && i - quietSince > std::size_t(kRate / 200)) {
      quiet = true;
    }
  }
  return onsets;
}

// The largest deviation of the clicks' spacing from the stretched gap, in seconds.
double Jitter(const std::vector<double>& onsets, double gap) {
  double worst = 0;
  for (std::size_t k = 1; k < onsets.size(); ++k) worst = std::max(worst, std::abs(onsets[k] - onsets[k - 1] - gap));
  return worst;
}

struct ClickCase {
  const char* Label;
  double Tempo;
  double Search;  // seconds; 0 = joins on the clicks themselves
};

class PiecesOfClicksTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(PiecesOfClicksTest, EveryClickKeptInTime) {
  const ClickCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("clicks.wav");
  ASSERT_TRUE(audio::testing::WriteTestWav(path, kRate, 1, ClickTrack()));
  const Stretch with{c.Tempo, 0, 0, TimeStretchEngine::HighQuality};
  // Joins every 1.5 s: on a click's onset when they are not searched for.
  const std::vector<std::int16_t> one = OnePass(path, with);
  const std::vector<std::int16_t> here = InPieces(path, with, Plan(1.5, c.Search), 4);
  ASSERT_EQ(here.size(), one.size());
  const double gap = kClickGap / (1 + c.Tempo / 100);
  const std::vector<double> alone = Onsets(one);
  const std::vector<double> pieces = Onsets(here);
  EXPECT_EQ(alone.size(), std::size_t(kClicks));
  EXPECT_EQ(pieces.size(), std::size_t(kClicks));
  EXPECT_LE(Jitter(pieces, gap), 0.005) << "one pass: " << Jitter(alone, gap);
  std::printf("[ %s ] clicks %zu / %zu, jitter %.2f ms (one pass %.2f ms)\n", c.Label, pieces.size(), alone.size(),
              1000 * Jitter(pieces, gap), 1000 * Jitter(alone, gap));
}

INSTANTIATE_TEST_SUITE_P(Cases, PiecesOfClicksTest,
                         ::testing::Values(ClickCase{"faster_on_clicks", 20, 0}, ClickCase{"half_on_clicks", -50, 0},
                                           ClickCase{"faster_searched", 20, 0.3},
                                           ClickCase{"half_searched", -50, 0.3}),
                         [](const auto& param) { return std::string(param.param.Label); });

// Log-magnitude spectra of 20 ms frames, compared frame by frame: the mean absolute difference
// in dB over 100 Hz to 6 kHz.
std::vector<double> FrameDistances(const std::vector<double>& a, const std::vector<double>& b, int rate) {
  const std::size_t n = std::size_t(rate / 50);
  const std::size_t first = std::size_t(100.0 * double(n) / rate) + 1;
  const std::size_t last = std::size_t(6000.0 * double(n) / rate);
  std::vector<double> window(n);
  for (std::size_t i = 0; i < n; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
  const auto spectrum = [&](const std::vector<double>& x, std::size_t at) {
    std::vector<double> db;
    for (std::size_t k = first; k <= last; ++k) {
      double re = 0;
      double im = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double v = x[at + i] * window[i];
        re += v * std::cos(2 * std::numbers::pi * double(k * i) / double(n));
        im -= v * std::sin(2 * std::numbers::pi * double(k * i) / double(n));
      }
      db.push_back(10 * std::log10(re * re + im * im + 1e3));
    }
    return db;
  };
  std::vector<double> distances;
  for (std::size_t at = 0; at + n <= std::min(a.size(), b.size()); at += n) {
    const auto sa = spectrum(a, at);
    const auto sb = spectrum(b, at);
    double sum = 0;
    for (std::size_t k = 0; k < sa.size(); ++k) sum += std::abs(sa[k] - sb[k]);
    distances.push_back(sum / double(sa.size()));
  }
  return distances;
}

TEST(PiecesOfSpeech, JoinsAreNoWorseThanTheRest) {
  QTemporaryDir dir;
  const QString path = dir.filePath("speech.wav");
  const auto spoken = audio::testing::RunTool(
      "espeak-ng", {"-w", path, "-s", "150",
                    "Seven silver swans swam silently seaward. The quick brown fox jumps over the lazy dog, "
                    "while a gentle breeze carries the smell of rain across the valley."});
  ASSERT_EQ(spoken.ExitCode, 0) << spoken.Output.toStdString();
  const int rate = audio::DecodingStream::Open(path).Value()->SampleRate();
  const Stretch with{20, 0, 0, TimeStretchEngine::Standard};
  const std::vector<std::int16_t> one = OnePass(path, with);
  // Joins every second, on whatever is being said there.
  SegmentPlanSettings plan{rate, 0, rate / 20, rate / 200};
  std::size_t pieces = 0;
  const std::vector<std::int16_t> here = InPieces(path, with, plan, 3, &pieces);
  ASSERT_EQ(here.size(), one.size());
  ASSERT_GE(pieces, 5u);
  const std::vector<double> distances = FrameDistances(Channel0(one, 1), Channel0(here, 1), rate);
  // The frames that hold a join, and the others past the first piece (before it both are one stretch).
  const std::size_t frame = std::size_t(rate / 50);
  std::vector<bool> atJoin(distances.size(), false);
  for (const auto& span : CutSearchSpans(std::int64_t(Channel0(one, 1).size() * 1.2), plan)) {
    const std::size_t join = std::size_t(OutputFrameOf(span.Nominal, 1.2));
    for (std::size_t f = (join - frame / 2) / frame; f <= (join + frame / 2) / frame && f < atJoin.size(); ++f)
      atJoin[f] = true;
  }
  double joinSum = 0;
  int joinCount = 0;
  std::vector<double> elsewhere;
  const std::size_t firstJoinFrame = std::size_t(OutputFrameOf(rate, 1.2)) / frame;
  for (std::size_t f = firstJoinFrame; f < distances.size(); ++f) {
    if (atJoin[f]) {
      joinSum += distances[f];
      ++joinCount;
    } else {
      elsewhere.push_back(distances[f]);
    }
  }
  ASSERT_GT(joinCount, 0);
  std::sort(elsewhere.begin(), elsewhere.end());
  double elsewhereMean = 0;
  for (double d : elsewhere) elsewhereMean += d;
  elsewhereMean /= double(elsewhere.size());
  const double joinMean = joinSum / joinCount;
  const double upper = elsewhere[elsewhere.size() * 9 / 10];
  EXPECT_LE(joinMean, upper) << "elsewhere: mean " << elsewhereMean;
  std::printf("[ speech ] spectral difference at %d join frames %.2f dB, elsewhere mean %.2f, 90th %.2f dB\n", joinCount,
              joinMean, elsewhereMean, upper);
}

// A cancel ends the stream soon, marked as broken off, whether its pieces run on workers or
// here; a piece that cannot be read (the file has gone) ends it the same way. The stream asks
// for at most the workers and two pieces ahead, and on a fast worker all of those may be made
// before the cancel: the file is long enough that even they are far from the whole.
TEST(PiecesStop, OnCancelAndWhenTheFileGoes) {
  constexpr double kSeconds = 30;
  constexpr double kPieceSeconds = 1.5;
  QTemporaryDir dir;
  const QString path = dir.filePath("tone.wav");
  ASSERT_TRUE(audio::testing::WriteTestWav(path, kRate, 2, audio::testing::Sine(440, kSeconds, kRate, 2)));
  const Stretch with{20, 0, 0, TimeStretchEngine::Standard};
  for (const int workers : {0, 3}) {
    core::ContinueFlag flag{true};
    auto tempo = OpenTempo(path, with);
    ASSERT_TRUE(tempo);
    std::unique_ptr<TaskPool> pool = workers > 0 ? std::make_unique<TaskPool>(workers) : nullptr;
    auto stream = SegmentedStream::Create(path, *tempo, Plan(kPieceSeconds, 0), pool.get(), flag);
    ASSERT_TRUE(stream);
    std::vector<std::int16_t> block(8192);
    ASSERT_GT(stream->Read(block.data(), block.size()), 0u);
    flag.store(false);
    std::size_t after = 0;
    while (const std::size_t got = stream->Read(block.data(), block.size())) after += got;
    EXPECT_TRUE(stream->Failed()) << workers << " workers";
    // At most the pieces asked for before the cancel are delivered.
    const double asked = kPieceSeconds * (workers > 0 ? workers + 2 : 1);
    EXPECT_LE(after, std::size_t(kRate * 2 * asked / 1.2)) << workers << " workers";
    EXPECT_LT(after, std::size_t(kRate * 2 * kSeconds / 1.2 / 2)) << workers << " workers";
  }
  {
    const core::ContinueFlag flag{true};
    auto tempo = OpenTempo(path, with);
    ASSERT_TRUE(tempo);
    auto stream = SegmentedStream::Create(path, *tempo, Plan(kPieceSeconds, 0), nullptr, flag);
    ASSERT_TRUE(stream);
    std::vector<std::int16_t> block(8192);
    ASSERT_GT(stream->Read(block.data(), block.size()), 0u);
    ASSERT_TRUE(QFile::remove(path));
    while (stream->Read(block.data(), block.size()) > 0) {
    }
    EXPECT_TRUE(stream->Failed());
  }
}

// The program itself, pieces forced on: the same bytes for one job, three and one per core,
// with normalising and mono too, and one pass's length.
struct RunCase {
  const char* Label;
  QStringList Switches;
  QStringList Keys;  // preference lines
  const char* Output;
};

class VelotoolPiecesTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(VelotoolPiecesTest, SameBytesForAnyJobs) {
  const RunCase& c = GetParam();
  QTemporaryDir dir;
  const QString source = dir.filePath("src/long.wav");
  QDir().mkpath(dir.filePath("src"));
  // A sweep with a tone over it: loud everywhere, so that the joins are heard if they can be.
  std::vector<std::int16_t> samples = Sweep(7.0, 2);
  const auto tone = audio::testing::Sine(330, 7.0, kRate, 2, 0.25);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t((samples[i] + tone[i]) / 2);
  ASSERT_TRUE(audio::testing::WriteTestWav(source, kRate, 2, samples));
  const auto run = [&](const QString& label, const QString& jobs, bool pieces) {
    const QString work = dir.filePath(label);
    QDir().mkpath(work + "/out");
    QFile ini(work + "/Velotool.ini");
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    const QStringList lines = QStringList{"[Preferences]", "OpenDestFolder=0", "DestFolders=" + work + "/out"} + c.Keys;
    ini.write((lines.join("\r\n") + "\r\n").toUtf8());
    ini.close();
    QStringList env{"HOME=" + work, "XDG_CONFIG_HOME=" + work + "/config", "LC_ALL=C.UTF-8"};
    if (pieces) env << "VT_SEGMENT_SECONDS=1.5" << "VT_SEGMENT_SEARCH_SECONDS=0";
    const auto result = test::RunProgram("velotool", QStringList{"-run", "-jobs=" + jobs} + c.Switches + QStringList{source},
                                         work, env);
    EXPECT_EQ(result.ExitCode, 0) << result.StdErr.toStdString();
    QFile out(work + "/out/" + c.Output);
    EXPECT_TRUE(out.open(QIODevice::ReadOnly)) << label.toStdString();
    return out.readAll();
  };
  const QByteArray one = run("one", "1", true);
  ASSERT_FALSE(one.isEmpty());
  EXPECT_EQ(run("three", "3", true), one) << "-jobs=3";
  EXPECT_EQ(run("all", "0", true), one) << "-jobs=0";
  const QByteArray whole = run("whole", "1", false);
  EXPECT_EQ(whole.size(), one.size()) << "one pass's length";
  EXPECT_NE(whole, one) << "the pieces were used";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VelotoolPiecesTest,
    ::testing::Values(RunCase{"wav_tempo", {"-output_format=WAV", "-tempo=20"}, {}, "long.wav"},
                      RunCase{"wav_normalise_mono", {"-output_format=WAV", "-tempo=-15", "-pitch=2"},
                              {"NormalizeVolume=1", "DownmixToMono=1"}, "long.wav"},
                      RunCase{"mp3_rate", {"-output_format=MP3", "-frequency=-12"}, {}, "long.mp3"},
                      RunCase{"wav_hq", {"-output_format=WAV", "-tempo=30", "-engine=hq"}, {}, "long.wav"}),
    [](const auto& param) { return std::string(param.param.Label); });

}  // namespace
}  // namespace vt::conversion
