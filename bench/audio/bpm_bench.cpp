// How well the tempo estimator finds the tempo of generated material (click tracks and a drum
// kit at 60 to 180 BPM, with and without a bass line and speech on top, at 44.1 and 48 kHz),
// beside the aubio command line tool on the same files. Goal: within 1 BPM on at least 95 %
// of the files with a beat, never half or double without saying so, none for sound without
// a beat. Usage: bpm_bench [SECONDS]  (each file's length, 40 by default). Prints one line a
// file and the totals.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "audio/bpm_reader.h"
#include "audio/decoding_stream.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/beat_synth.h"

namespace {

using vt::test::Samples;

// Speech read by espeak-ng, at rate Hz, repeated to fill the length; empty without espeak-ng.
Samples Speech(double seconds, int rate, const QString& dir) {
  const QString wav = dir + QStringLiteral("/speech.wav");
  const QString text = QStringLiteral(
      "Practice slowly at first, then a little faster each time, until the passage sounds even and "
      "relaxed. Listen to the bass and the drums, and count the bars out loud before you begin.");
  // QProcess::execute() blocks until the program ends and gives a negative value when it cannot be
  // started, so a missing program and a failed run both end in an empty result, on which main()
  // leaves the speech mixes out.
  if (QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), wav, QStringLiteral("-s"),
                                                      QStringLiteral("165"), text}) != 0) {
    return {};
  }
  auto opened = vt::audio::DecodingStream::Open(wav);
  if (!opened.Ok()) return {};
  const int from = opened.Value()->SampleRate();
  const int channels = opened.Value()->Channels();
  std::vector<float> raw;
  std::vector<float> block(4096 * std::size_t(channels));
  for (std::size_t n; (n = opened.Value()->ReadFloat(block.data(), block.size())) > 0;) {
    // Keeps channel 0 of each interleaved frame, so raw is mono whatever the file's channel count.
    for (std::size_t i = 0; i < n; i += std::size_t(channels)) raw.push_back(block[i]);
  }
  if (raw.empty()) return {};
  Samples out(std::size_t(seconds * rate));
  // Source samples per output sample: a 22050 Hz source at a rate of 44100 gives 0.5, so output
  // sample 3 lies at 1.5, halfway between raw[1] and raw[2].
  const double step = double(from) / rate;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Wrapping at size - 1 rather than size repeats the speech and keeps k + 1 inside raw for the
    // interpolation below.
    const double at = std::fmod(double(i) * step, double(raw.size() - 1));
    const auto k = std::size_t(at);
    out[i] = float(raw[k] + (raw[k + 1] - raw[k]) * (at - double(k)));
  }
  return out;
}

// Samples beyond ±1 are clipped before scaling, since a mix can add up to more than full scale;
// 1.0 becomes 32000, which leaves a little room below the 16-bit limit.
bool WriteWav(const QString& path, const Samples& mono, int rate) {
  std::vector<std::int16_t> pcm(mono.size());
  for (std::size_t i = 0; i < mono.size(); ++i) {
    pcm[i] = std::int16_t(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32000));
  }
  return vt::audio::testing::WriteTestWav(path, rate, 1, pcm);
}

// Runs the tool on the file and takes the first number followed by "bpm" from its standard output.
// A tool that does not start, takes over two minutes, exits with an error or prints no positive
// tempo gives nullopt, which Judge() counts as no tempo found.
std::optional<double> Aubio(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("aubio"), {QStringLiteral("tempo"), path});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return std::nullopt;
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral(R"(([0-9.]+)\s*bpm)")).match(QString::fromLocal8Bit(p.readAllStandardOutput()));
  if (!m.hasMatch()) return std::nullopt;
  const double bpm = m.captured(1).toDouble();
  return bpm > 0 ? std::optional<double>(bpm) : std::nullopt;
}

// FalseBeat and RightNone are for sound without a beat; the other five are for files whose tempo
// is known.
enum class Verdict { Right, OctaveSaid, OctaveSilent, Wrong, None, FalseBeat, RightNone };

// The order decides the verdict. With a truth of 120, an estimate of 60 is OctaveSaid if doubleBpm
// is within 1 of 120, and OctaveSilent otherwise, because 60 matches half the truth. Factors of
// three count as octave errors too. The tolerance is 1 BPM either way, inclusive, also around the
// multiples.
Verdict Judge(std::optional<double> truth, std::optional<double> bpm, std::optional<double> doubleBpm) {
  if (!truth) return bpm ? Verdict::FalseBeat : Verdict::RightNone;
  if (!bpm) return Verdict::None;
  const auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
  if (near(*bpm, *truth)) return Verdict::Right;
  if (doubleBpm && near(*doubleBpm, *truth)) return Verdict::OctaveSaid;
  if (near(*bpm, *truth * 2) || near(*bpm, *truth / 2) || near(*bpm, *truth * 3) || near(*bpm, *truth / 3)) {
    return Verdict::OctaveSilent;
  }
  return Verdict::Wrong;
}

const char* Name(Verdict v) {
  switch (v) {
    case Verdict::Right: return "ok";
    case Verdict::OctaveSaid: return "octave(said)";
    case Verdict::OctaveSilent: return "OCTAVE";
    case Verdict::Wrong: return "WRONG";
    case Verdict::None: return "NONE";
    case Verdict::FalseBeat: return "FALSE-BEAT";
    case Verdict::RightNone: return "ok(none)";
  }
  return "";
}

// Each verdict raises either Beat or NoBeat, so these two are the denominators in Print(). A
// correct "none" has no counter of its own: it is NoBeat less FalseBeat. Seconds is added up by
// main(), not by Add().
struct Tally {
  int Beat = 0, Right = 0, OctaveSaid = 0, OctaveSilent = 0, Wrong = 0, None = 0;
  int NoBeat = 0, FalseBeat = 0;
  double Seconds = 0;
  void Add(Verdict v) {
    switch (v) {
      case Verdict::Right: ++Beat, ++Right; break;
      case Verdict::OctaveSaid: ++Beat, ++OctaveSaid; break;
      case Verdict::OctaveSilent: ++Beat, ++OctaveSilent; break;
      case Verdict::Wrong: ++Beat, ++Wrong; break;
      case Verdict::None: ++Beat, ++None; break;
      case Verdict::FalseBeat: ++NoBeat, ++FalseBeat; break;
      case Verdict::RightNone: ++NoBeat; break;
    }
  }
  // The percentage counts Right alone; an octave error that was named is listed separately. Both
  // divisions are guarded, so an empty tally prints zeros.
  void Print(const char* who) const {
    std::printf("%-6s within 1 BPM: %d/%d (%.1f %%); octave named: %d; octave silent: %d; other wrong: %d; "
                "none: %d; beat in beatless sound: %d/%d; %.2f s a file\n",
                who, Right, Beat, Beat ? 100.0 * Right / Beat : 0.0, OctaveSaid, OctaveSilent, Wrong, None,
                FalseBeat, NoBeat, Seconds / std::max(1, Beat + NoBeat));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The arguments go by position: to pass "ours", the length has to be given first.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 40;
  // Holds every generated WAV until main() returns, then removes them with the directory.
  QTemporaryDir dir;
  // "ours" as the second argument leaves aubio out (faster, for tuning).
  const bool haveAubio = !(argc > 2 && std::string(argv[2]) == "ours") &&
                         !QStandardPaths::findExecutable(QStringLiteral("aubio")).isEmpty();
  Tally ours, theirs;
  std::printf("%-28s %8s  %-22s  %-18s\n", "file", "truth", "ours", "aubio");
  for (int rate : {44100, 48000}) {
    const Samples speech = Speech(seconds, rate, dir.path());
    if (speech.empty()) std::printf("(no espeak-ng: the speech files are left out)\n");
    const Samples noise = vt::test::WhiteNoise(seconds, rate);
    std::vector<std::pair<std::string, std::optional<double>>> names;
    struct Item {
      std::string Name;
      std::optional<double> Truth;
      Samples Sound;
    };
    std::vector<Item> items;
    items.push_back({"noise", std::nullopt, noise});
    if (!speech.empty()) items.push_back({"speech", std::nullopt, speech});
    // Steps of 7.5 give 17 tempos from 60 to 180, both ends included.
    for (double bpm = 60; bpm <= 180.01; bpm += 7.5) {
      // Multiples of 15 stay whole, the others move up by 0.3: 75 stays 75, while 67.5 becomes
      // 67.8.
      const double t = bpm + (std::fmod(bpm, 15.0) == 0 ? 0.0 : 0.3);  // some off the whole numbers
      const Samples clicks = vt::test::ClickTrack(t, seconds, rate);
      const Samples drums = vt::test::DrumPattern(t, seconds, rate, std::uint32_t(bpm));
      const Samples bass = vt::test::BassLine(t, seconds, rate);
      items.push_back({"clicks", t, clicks});
      items.push_back({"drums", t, drums});
      items.push_back({"drums+bass", t, vt::test::Mix({{&drums, 1.0f}, {&bass, 1.0f}})});
      if (!speech.empty()) {
        items.push_back({"clicks+speech", t, vt::test::Mix({{&clicks, 1.0f}, {&speech, 0.8f}})});
        items.push_back({"drums+speech", t, vt::test::Mix({{&drums, 1.0f}, {&speech, 0.8f}})});
        items.push_back({"drums+bass+speech", t, vt::test::Mix({{&drums, 1.0f}, {&bass, 1.0f}, {&speech, 0.8f}})});
      }
    }
    // With speech there are 104 files at each rate (noise, speech and six mixes at 17 tempos),
    // without it 52.
    for (const Item& item : items) {
      // Name, tempo and rate together keep the paths apart, as in drums_67.8_44100.wav; sound
      // without a beat has 0 as its tempo.
      const QString path = dir.filePath(QStringLiteral("%1_%2_%3.wav")
                                            .arg(QString::fromStdString(item.Name))
                                            .arg(item.Truth.value_or(0))
                                            .arg(rate));
      // A file that cannot be written ends the whole run, without totals.
      if (!WriteWav(path, item.Sound, rate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
      }
      QElapsedTimer clock;
      clock.start();
      // The clock starts after the WAV is written, so the time covers reading the file and
      // estimating, not generating the sound.
      const vt::core::BpmEstimate estimate = vt::audio::ReadBpm(path);
      ours.Seconds += double(clock.nsecsElapsed()) / 1e9;
      const Verdict ourVerdict = Judge(item.Truth, estimate.Bpm, estimate.DoubleBpm);
      ours.Add(ourVerdict);
      std::optional<double> aubio;
      Verdict aubioVerdict = Verdict::None;
      if (haveAubio) {
        // This time includes starting the external process, which the in-process estimate does not
        // have to pay for.
        clock.restart();
        aubio = Aubio(path);
        theirs.Seconds += double(clock.nsecsElapsed()) / 1e9;
        // No second tempo is passed for the tool, so its octave errors can only be counted as
        // silent ones.
        aubioVerdict = Judge(item.Truth, aubio, std::nullopt);
        theirs.Add(aubioVerdict);
      }
      char oursText[64], aubioText[64];
      // A tempo of 0.00 in the table means that none was found; "(x2?)" marks an estimate that
      // came with a double tempo.
      std::snprintf(oursText, sizeof oursText, "%.2f%s %s", estimate.Bpm.value_or(0),
                    estimate.DoubleBpm ? "(x2?)" : "", Name(ourVerdict));
      std::snprintf(aubioText, sizeof aubioText, "%.2f %s", aubio.value_or(0), haveAubio ? Name(aubioVerdict) : "-");
      std::printf("%-22s %5d %8.2f  %-22s  %-18s\n", item.Name.c_str(), rate, item.Truth.value_or(0), oursText,
                  aubioText);
      // Shows each line as soon as its file is done, even when the output goes to a pipe or a
      // file.
      std::fflush(stdout);
    }
  }
  std::printf("\n");
  ours.Print("ours");
  if (haveAubio) theirs.Print("aubio");
  // The exit code does not depend on the scores; whether the goal is met has to be read from the
  // totals.
  return 0;
}
