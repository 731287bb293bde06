/*
 * Checks the two places finished audio can go, an external encoder fed through a pipe and the WAV
 * writer. Each test starts or opens a sink, writes samples block by block and calls Finish, whose
 * result has to name the right kind of failure and its reason. Real encoders run where they are
 * installed; the rest are small shell scripts that record what they receive or misbehave in a
 * chosen way. What ends up on disk is compared byte by byte or measured with ffprobe. Each test
 * has a temporary folder of its own, which serves as the encoder's working folder in most of them.
 */
#include "audio/encoder_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <tuple>

#include <sys/resource.h>
#include <cstring>

#include "audio/tempo_stream.h"
#include "audio/wav_file_writer.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/test_label.h"

namespace vt::audio {
namespace {

using namespace vt::audio::testing;

class EncoderFixtures : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  // Writes an executable shell script and returns its full path. The explicit close matters: Linux
  // refuses to execute a file that is still open for writing. A failed open is recorded but does
  // not stop the test.
  QString Script(const QString& name, const QByteArray& body) const {
    const QString path = Path(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  // Pulls the whole tempo stream into the sink; the number of frames pulled.
  static std::size_t Feed(TempoStream& stream, PcmSink& sink) {
    std::vector<std::int16_t> block(10000);
    std::size_t frames = 0;
    while (stream.Active()) {
      const std::size_t n = stream.Read(block.data(), block.size());
      // Ends the loop also when a stream that still calls itself active has nothing more to give.
      if (n == 0) break;
      sink.Write(block.data(), n);
      // Read counts samples over all channels, so a full block of 10000 is 5000 frames in stereo.
      frames += n / std::size_t(stream.Channels());
    }
    return frames;
  }
  // Writes the tone to a WAV, opens it and wraps it in a tempo stream. Returns null if the file
  // cannot be opened, so callers check the pointer before use. The tempo is a change in percent: 0
  // leaves the length alone, 20 plays 3 s in 2.5 s.
  std::unique_ptr<TempoStream> ToneStream(double seconds, int channels, double tempo) {
    const QString wav = Path(QStringLiteral("src_%1_%2.wav").arg(seconds).arg(channels));
    EXPECT_TRUE(WriteTestWav(wav, 44100, channels, Sine(440, seconds, 44100, channels)));
    auto opened = DecodingStream::Open(wav);
    if (!opened.Ok()) return nullptr;
    auto stream = TempoStream::Create(std::move(opened).Value());
    Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = tempo; });
    return stream;
  }

  // A member, not a static, so each test starts with an empty folder and scripts or outputs of
  // different tests cannot collide.
  QTemporaryDir m_dir;
};

// One command line of a real encoder. The arguments contain a lone "-" for reading the standard
// input, and the output name appears twice: within args for the encoder and in output for the
// check afterwards.
struct EncoderCase {
  const char* label;
  const char* program;
  QStringList args;  // output name relative to the working folder
  const char* output;
  int channels;
};

class RealEncoderTest : public EncoderFixtures, public ::testing::WithParamInterface<EncoderCase> {};

TEST_P(RealEncoderTest, EncodesTheWholeStreamWithoutWarnings) {
  const EncoderCase& c = GetParam();
  // A missing encoder skips the case with its name instead of failing it, so the suite also runs
  // on machines without these tools.
  if (QStandardPaths::findExecutable(QString::fromLatin1(c.program)).isEmpty()) GTEST_SKIP() << c.program;
  auto stream = ToneStream(3.0, c.channels, 20);
  ASSERT_TRUE(stream);
  auto started = EncoderProcess::Start(
      {.Program = QString::fromLatin1(c.program), .Arguments = c.args, .WorkingDirectory = m_dir.path(),
       .SampleRate = stream->SampleRate(), .Channels = stream->Channels()});
  ASSERT_TRUE(started.Ok()) << started.Reason().toStdString();
  const std::size_t frames = Feed(*stream, *started.Value());
  const EncodeResult result = started.Value()->Finish();
  EXPECT_TRUE(result.Ok()) << result.Reason().toStdString();
  const QString output = started.Value()->CapturedOutput();
  // Looks through everything the encoder printed. A WAV header the encoder finds odd typically
  // shows up as a warning while the exit status stays 0, so the status alone would not reveal it.
  EXPECT_FALSE(output.contains(u"warn", Qt::CaseInsensitive)) << output.toStdString();
  const double pulled = double(frames) / 44100;
  // 3 s played 20 percent faster last 3 / 1.2 = 2.5 s.
  EXPECT_NEAR(pulled, 2.5, 0.01);
  // The file is compared with what was really pulled, not with the nominal 2.5 s, so an error of
  // the tempo stream is not blamed on the encoder. The 0.1 s allow for codec padding.
  EXPECT_NEAR(ProbeDuration(Path(QString::fromLatin1(c.output))), pulled, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, RealEncoderTest,
    ::testing::Values(
        EncoderCase{"lame_stereo", "lame",
                    {QStringLiteral("-b"), QStringLiteral("128"), QStringLiteral("--cbr"), QStringLiteral("-q"),
                     QStringLiteral("2"), QStringLiteral("--add-id3v2"), QStringLiteral("-"), QStringLiteral("o.mp3")},
                    "o.mp3", 2},
        EncoderCase{"lame_mono", "lame", {QStringLiteral("-"), QStringLiteral("m.mp3")}, "m.mp3", 1},
        EncoderCase{"oggenc_stereo", "oggenc",
                    {QStringLiteral("-b"), QStringLiteral("128"), QStringLiteral("-o"), QStringLiteral("o.ogg"),
                     QStringLiteral("-")},
                    "o.ogg", 2}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(EncoderFixtures, ArgumentsWorkingFolderAndInputArriveExactly) {
  // The script stores its arguments, ignored signals, character set and input in files of its
  // working folder, where the test reads them back. Each argument is ended by a zero byte because
  // an argument may itself contain line breaks.
  const QString program = Script(QStringLiteral("record"),
                                 "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > args.bin\n"
                                 "grep SigIgn /proc/$$/status > sigign.txt\n"
                                 "locale charmap > charmap.txt 2>/dev/null\n"
                                 "cat > input.bin");
  const QString work = Path(QStringLiteral("out dir"));
  ASSERT_TRUE(QDir().mkpath(work));
  // Arguments that a shell or a joined command line would alter: quotes, a backslash, a line
  // break, an empty string, non-ASCII letters, a command substitution and a wildcard. Each must
  // arrive as one argument, unchanged.
  const QStringList args = {QStringLiteral("--tt"), QStringLiteral("say \"hi\" \\ now"), QStringLiteral("-x"),
                            QStringLiteral("two\nlines"), QString(), QStringLiteral("Björk – Jóga"),
                            QStringLiteral("$(touch pwned)"), QStringLiteral("*")};
  const QByteArray oldLocale = qgetenv("LC_ALL");
  qputenv("LC_ALL", "C");  // a non-UTF-8 locale of ours must not reach the encoder
  auto started = EncoderProcess::Start(
      {.Program = program, .Arguments = args, .WorkingDirectory = work, .SampleRate = 22050, .Channels = 1});
  // Restored right after the start, so that later tests do not inherit it. If LC_ALL was not set
  // before, it is now an empty string, which locale lookup treats like an unset one.
  qputenv("LC_ALL", oldLocale);
  ASSERT_TRUE(started.Ok()) << started.Reason().toStdString();
  const auto pcm = Sine(1000, 0.5, 22050, 1);
  EXPECT_TRUE(started.Value()->Write(pcm.data(), pcm.size()));
  EXPECT_TRUE(started.Value()->Finish().Ok());

  QFile argsFile(work + QStringLiteral("/args.bin"));
  ASSERT_TRUE(argsFile.open(QIODevice::ReadOnly));
  QList<QByteArray> got = argsFile.readAll().split('\0');
  // Each argument is followed by a zero byte, so splitting leaves an empty piece after the last
  // one: "a", "b" and an additional "". Only that piece is removed; the empty argument in the
  // middle still counts.
  got.removeLast();
  ASSERT_EQ(got.size(), args.size());
  for (int i = 0; i < args.size(); ++i) EXPECT_EQ(QString::fromUtf8(got[i]), args[i]) << i;
  // This file would exist if a shell had run the command substitution among the arguments.
  EXPECT_FALSE(QFile::exists(work + QStringLiteral("/pwned")));

  QFile sig(work + QStringLiteral("/sigign.txt"));
  ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
  // The line has the form "SigIgn:", a tab and a hexadecimal mask. Signal n is bit n - 1, so
  // SIGPIPE, number 13 on Linux, is 0x1000. An ignored signal stays ignored across exec, which is
  // why the parent's setting could leak through.
  const quint64 ignored = sig.readAll().split('\t').last().trimmed().toULongLong(nullptr, 16);
  EXPECT_EQ(ignored & (1u << (SIGPIPE - 1)), 0u) << "SIGPIPE must be at its default in the encoder";

  QFile charmap(work + QStringLiteral("/charmap.txt"));
  ASSERT_TRUE(charmap.open(QIODevice::ReadOnly));
  EXPECT_EQ(charmap.readAll().trimmed(), "UTF-8");

  QFile input(work + QStringLiteral("/input.bin"));
  ASSERT_TRUE(input.open(QIODevice::ReadOnly));
  const QByteArray bytes = input.readAll();
  // Half a second at 22050 Hz is 11025 samples, so the input is 44 + 22050 = 22094 bytes.
  ASSERT_EQ(bytes.size(), 44 + qsizetype(pcm.size() * 2));
  EXPECT_TRUE(bytes.startsWith("RIFF"));
  EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
  // The length is not known when the header goes into the pipe, and a pipe cannot be rewound to
  // fill it in later.
  EXPECT_EQ(bytes.mid(36, 8), QByteArray("data\0\0\0\0", 8)) << "data length 0: read to the end";
  EXPECT_EQ(bytes.mid(22, 2), QByteArray("\x01\x00", 2));
  // The sample rate with the lowest byte first: 22050 is 0x5622. The two bytes checked before it
  // are the channel count, 1.
  EXPECT_EQ(bytes.mid(24, 4), QByteArray("\x22\x56\x00\x00", 4));
  EXPECT_EQ(std::memcmp(bytes.constData() + 44, pcm.data(), pcm.size() * 2), 0);
}

// One way for an encoder to fail. With startFails set, Start itself has to report it; otherwise
// the failure may appear only in Finish.
struct FailureCase {
  const char* label;
  QByteArray script;  // empty: use program as given
  const char* program;
  EncodeStatus expect;
  bool startFails;
};

class EncoderFailureTest : public EncoderFixtures, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EncoderFailureTest, IsReportedNeverTakenForSuccess) {
  const FailureCase& c = GetParam();
  QString program = QString::fromLatin1(c.program);
  if (!c.script.isEmpty()) program = Script(program, c.script);
  // Only the case without a script can still match here, because Script has replaced the name by a
  // full path in the others. The file gets valid content and then loses its execute permission, so
  // the missing permission is the only thing wrong with it.
  if (program == u"noexec") {
    program = Script(program, "cat >/dev/null");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner);
  }
  auto started = EncoderProcess::Start({.Program = program, .WorkingDirectory = m_dir.path()});
  if (c.startFails) {
    ASSERT_FALSE(started.Ok());
    EXPECT_EQ(started.Error().Status, EncodeStatus::StartFailed);
    EXPECT_FALSE(started.Reason().isEmpty());
    return;
  }
  ASSERT_TRUE(started.Ok()) << started.Reason().toStdString();
  // 3 s of audio: far more than a pipe holds, so an early exit breaks the pipe.
  const auto pcm = Sine(440, 3.0, 44100, 2);
  // Sends 264600 samples, 529200 bytes, in blocks of 10000 with a last one of 4600. The results of
  // Write are ignored on purpose: Finish has to report the failure even to a caller that kept
  // writing.
  for (std::size_t at = 0; at < pcm.size(); at += 10000) {
    started.Value()->Write(pcm.data() + at, std::min<std::size_t>(10000, pcm.size() - at));
  }
  const EncodeResult result = started.Value()->Finish();
  EXPECT_EQ(result.Error().Status, c.expect) << result.Reason().toStdString();
  EXPECT_FALSE(result.Reason().isEmpty());
}

// Two cases break the pipe after 1000 bytes and differ only in their end. With exit status 0 the
// broken pipe is the failure reported; the one killed by a signal is reported as ExitStatus, so
// the encoder's own bad end takes precedence over the pipe.
INSTANTIATE_TEST_SUITE_P(
    Failures, EncoderFailureTest,
    ::testing::Values(
        FailureCase{"missing", {}, "/nonexistent/encoder", EncodeStatus::StartFailed, true},
        FailureCase{"not_on_path", {}, "no-such-encoder-xyz", EncodeStatus::StartFailed, true},
        FailureCase{"not_executable", {}, "noexec", EncodeStatus::StartFailed, true},
        FailureCase{"exits_with_status", "echo 'bad option' >&2; exit 3", "fail3", EncodeStatus::ExitStatus, false},
        FailureCase{"exits_zero_early", "head -c 1000 >/dev/null; exit 0", "quit0", EncodeStatus::BrokenPipe, false},
        FailureCase{"killed_by_signal", "head -c 1000 >/dev/null; kill -9 $$", "die9", EncodeStatus::ExitStatus, false},
        FailureCase{"fails_after_reading", "cat >/dev/null; echo 'disk full' >&2; exit 1", "late1",
                    EncodeStatus::ExitStatus, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// Encoders that misbehave on purpose, each once left alone and once with a cancel request
// while it misbehaves. Left alone, every one is a failure with its reason, never success; with
// a cancel it is stopped at once (TERM, then KILL) whatever it does.
struct MisbehaviourCase {
  const char* label;
  QByteArray script;
  double inputSeconds;  // of stereo 44.1 kHz audio: 0.25 s fits into the pipe, 10 s does not
  EncodeStatus alone;
  const char* detail;  // in the failure's text when left alone
};
// GoogleTest finds this by the type's namespace and prints the label in its messages; without it
// the struct would be dumped as raw bytes.
void PrintTo(const MisbehaviourCase& c, std::ostream* os) { *os << c.label; }

class EncoderMisbehaviourTest : public EncoderFixtures,
                                public ::testing::WithParamInterface<std::tuple<MisbehaviourCase, bool>> {};

TEST_P(EncoderMisbehaviourTest, FailsOrIsStoppedAtOnce) {
  const auto& [c, cancel] = GetParam();
  const QString program = Script(QStringLiteral("enc"), c.script);
  // Both variants take the time before the start; the cancel request below is counted from here,
  // not from the first write.
  const auto started = std::chrono::steady_clock::now();
  // Declared before the encoder, and so destroyed after it, because the cancel callback keeps a
  // reference to it.
  std::optional<std::chrono::steady_clock::time_point> cancelledAt;
  EncoderStart start{.Program = program, .WorkingDirectory = m_dir.path(), .OutputFile = QStringLiteral("out.mp3")};
  start.ExitTimeoutMs = 1500;  // 60 s in a run; the rule is the same
  if (cancel) {
    start.CancelRequested = [&] {
      // The first 300 ms give the script time to get going, so that the cancel meets it while it
      // misbehaves.
      if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(300)) return false;
      // Keeps the moment of the first request only. The callback may be asked many times, and
      // later answers must not shorten the time measured.
      if (!cancelledAt) cancelledAt = std::chrono::steady_clock::now();
      return true;
    };
  }
  auto encoder = EncoderProcess::Start(start);
  ASSERT_TRUE(encoder.Ok()) << encoder.Reason().toStdString();
  const auto pcm = Sine(440, c.inputSeconds, 44100, 2);
  for (std::size_t at = 0; at < pcm.size(); at += 10000) {
    // Stops at the first refused block, as a caller would; with a cancel this is also what ends a
    // long input early.
    if (!encoder.Value()->Write(pcm.data() + at, std::min<std::size_t>(10000, pcm.size() - at))) break;
  }
  const EncodeResult result = encoder.Value()->Finish();
  const auto ended = std::chrono::steady_clock::now();
  if (!cancel) {
    EXPECT_EQ(result.Error().Status, c.alone) << result.Reason().toStdString();
    EXPECT_TRUE(result.Reason().contains(QString::fromLatin1(c.detail))) << result.Reason().toStdString();
    return;
  }
  EXPECT_EQ(result.Error().Status, EncodeStatus::Cancelled) << result.Reason().toStdString();
  // If the callback was never asked after the 300 ms, no time was stored, and reading it below
  // would be undefined.
  ASSERT_TRUE(cancelledAt.has_value());
  const double seconds = std::chrono::duration<double>(ended - *cancelledAt).count();
  std::printf("[ figures  ] %s: %.2f s from the cancel request to the end\n", c.label, seconds);
  EXPECT_LT(seconds, 5.0) << "a generous bound: about one second is the goal";
}

// Seven scripts, each with and without a cancel, make 14 tests. In reads_part_short all 44100
// bytes of audio fit into the pipe, so each write succeeds and the exit status is 0; that most of
// it was never read must still be noticed. The script of never_exits ignores TERM, so only KILL
// can end it.
INSTANTIATE_TEST_SUITE_P(
    Table, EncoderMisbehaviourTest,
    ::testing::Combine(
        ::testing::Values(
            MisbehaviourCase{"reads_nothing", "exec sleep 2", 10.0, EncodeStatus::BrokenPipe, "stopped reading"},
            MisbehaviourCase{"reads_part_short", "head -c 1000 >/dev/null; sleep 1; exit 0", 0.25,
                             EncodeStatus::BrokenPipe, "stopped reading"},
            MisbehaviourCase{"reads_part_long", "head -c 100000 >/dev/null; sleep 1; exit 0", 10.0,
                             EncodeStatus::BrokenPipe, "stopped reading"},
            MisbehaviourCase{"never_exits", "trap '' TERM; cat >/dev/null; while :; do sleep 1; done", 0.25,
                             EncodeStatus::ExitStatus, "did not end"},
            MisbehaviourCase{"exits_0_without_a_file", "cat >/dev/null; sleep 1; exit 0", 0.25, EncodeStatus::NoOutput,
                             "without writing out.mp3"},
            MisbehaviourCase{"exits_0_with_an_empty_file", "cat >/dev/null; : > out.mp3; sleep 1", 0.25,
                             EncodeStatus::NoOutput, "left out.mp3 empty"},
            MisbehaviourCase{"crashes", "head -c 1000 >/dev/null; sleep 1; kill -SEGV $$", 10.0,
                             EncodeStatus::ExitStatus, "signal 11"}),
        ::testing::Bool()),
    [](const auto& caseInfo) {
      // The suffix keeps the names of the two variants apart; test names within a suite have to be
      // unique.
      return std::string(std::get<0>(caseInfo.param).label) + (std::get<1>(caseInfo.param) ? "_cancelled" : "_alone");
    });

// An encoder that takes nothing at all is given up after the stall time and stopped, not
// waited for a second time.
TEST_F(EncoderFixtures, AnEncoderThatTakesNothingIsStoppedAfterTheStallTime) {
  // With exec the sleep takes the place of the shell, so the process that gets stopped is the
  // sleeping one and no child is left behind.
  const QString program = Script(QStringLiteral("stuck"), "exec sleep 100");
  EncoderStart start{.Program = program, .WorkingDirectory = m_dir.path()};
  start.StallTimeoutMs = 1000;
  auto encoder = EncoderProcess::Start(start);
  ASSERT_TRUE(encoder.Ok());
  const auto pcm = Sine(440, 3.0, 44100, 2);
  const auto begin = std::chrono::steady_clock::now();
  // One call with 529200 bytes. The pipe takes the first part, then nothing moves, so Write itself
  // has to give up after the second set above and return false.
  EXPECT_FALSE(encoder.Value()->Write(pcm.data(), pcm.size()));
  const EncodeResult result = encoder.Value()->Finish();
  EXPECT_EQ(result.Error().Status, EncodeStatus::WriteFailed) << result.Reason().toStdString();
  EXPECT_TRUE(result.Reason().contains(u"stopped taking its input")) << result.Reason().toStdString();
  // The script sleeps for 100 s, so any result under 30 s proves that its natural end was not
  // awaited.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 30.0);
}

TEST_F(EncoderFixtures, AWellBehavedEncoderWithItsFileIsOk) {
  const QString program = Script(QStringLiteral("good"), "cat > out.mp3");
  auto encoder = EncoderProcess::Start(
      {.Program = program, .WorkingDirectory = m_dir.path(), .OutputFile = QStringLiteral("out.mp3"),
       .CancelRequested = [] { return false; }});
  ASSERT_TRUE(encoder.Ok());
  const auto pcm = Sine(440, 3.0, 44100, 2);
  EXPECT_TRUE(encoder.Value()->Write(pcm.data(), pcm.size()));
  const EncodeResult result = encoder.Value()->Finish();
  EXPECT_TRUE(result.Ok()) << result.Reason().toStdString();
  // The script copies its input unchanged, so the file is the header and the samples: 44 + 529200
  // = 529244 bytes.
  EXPECT_EQ(QFileInfo(Path(QStringLiteral("out.mp3"))).size(), 44 + qint64(pcm.size() * 2));
}

// What an encoder printed goes into the warning as its error lines, without banners and
// progress redraws.
struct MessageCase {
  const char* label;
  QString output;
  QString lines;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.label; }
class EncoderMessageLinesTest : public ::testing::TestWithParam<MessageCase> {};
// Pure text processing, with no process started, hence the plain test class without a folder.
TEST_P(EncoderMessageLinesTest, PicksTheLinesThatTell) { EXPECT_EQ(EncoderMessageLines(GetParam().output), GetParam().lines); }
// Carriage returns separate lines too: the LAME case has its error after a progress line that ends
// in one, and only the error may remain. Where no line speaks of an error, the last lines are
// given, here five of seven.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderMessageLinesTest,
    ::testing::Values(
        MessageCase{"oggenc_disk_full",
                    QStringLiteral("Opening with wav module: WAV file reader\nEncoding standard input to \n         "
                                   "\"/out/x.ogg\" \nat quality 3.00\n\r\t[  4.8%] [ 0m00s remaining] | \n"
                                   "Failed writing data to output stream\n\n\n\nDone encoding file \"/out/x.ogg\"\n\n"
                                   "\tFile length:  0m 01.0s\n"),
                    QStringLiteral("Failed writing data to output stream")},
        MessageCase{"lame_progress_then_error",
                    QStringLiteral("LAME 3.100 64bits (http://lame.sf.net)\n    Frame          |  CPU time/estim\n"
                                   "   100/1723   ( 6%)|    0:00/    0:01|\r   200/1723   (12%)|    0:00/    0:01|\r"
                                   "Error writing mp3 output \n"),
                    QStringLiteral("Error writing mp3 output")},
        MessageCase{"no_error_words_gives_the_last_lines",
                    QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven\n"),
                    QStringLiteral("three\nfour\nfive\nsix\nseven")},
        MessageCase{"crlf_lines", QStringLiteral("first\r\nbad option --x\r\n"), QStringLiteral("first\nbad option --x")},
        MessageCase{"nothing", QString(), QString()}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(EncoderFixtures, MissingWorkingFolderIsAStartFailure) {
  const QString program = Script(QStringLiteral("ok"), "cat >/dev/null");
  // The program itself is fine and could run; only the folder "gone" was never created. The reason
  // must name the folder, or the user would look for the fault in the encoder.
  auto started = EncoderProcess::Start({.Program = program, .WorkingDirectory = Path(QStringLiteral("gone"))});
  EXPECT_FALSE(started.Ok());
  EXPECT_EQ(started.Error().Status, EncodeStatus::StartFailed);
  EXPECT_TRUE(started.Reason().contains(u"gone"));
}

TEST_F(EncoderFixtures, ExitStatusCarriesTheEncodersFirstLines) {
  // Prints one line to each output channel; both must turn up in the reason, together with the
  // exit status 2.
  const QString program = Script(QStringLiteral("talk"), "cat >/dev/null; echo 'line one' >&2; echo 'line two'; exit 2");
  auto started = EncoderProcess::Start({.Program = program});
  ASSERT_TRUE(started.Ok());
  // Nothing is written before this. Finish has to end the input by itself, since the script's cat
  // waits for the end of it.
  const EncodeResult result = started.Value()->Finish();
  EXPECT_EQ(result.Error().Status, EncodeStatus::ExitStatus);
  EXPECT_TRUE(result.Reason().contains(u"line one"));
  EXPECT_TRUE(result.Reason().contains(u"line two"));
  EXPECT_TRUE(result.Reason().contains(u"2"));
}

// True while the process runs (a zombie left to a container's init counts as ended).
bool ProcessRuns(pid_t pid) {
  // Linux shows a process here as its number, its name in parentheses and a state letter. If the
  // file is gone, the process has ended.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  // Searched from the end because the name may itself contain a parenthesis. In "123 (sleep) S"
  // the last one is at index 10 and the state two further on, at 12.
  const qsizetype close = line.lastIndexOf(')');
  return close > 0 && line.size() > close + 2 && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

TEST_F(EncoderFixtures, ABackgroundProcessHoldingTheOutputDoesNotHoldUpTheEnd) {
  // A wrapper that leaves a helper running with the encoder's output still open.
  const QString program = Script(QStringLiteral("wrapper"), "sleep 5 & echo $! > helper.pid\n"
                                                            "cat >/dev/null; echo 'all done' >&2");
  auto started = EncoderProcess::Start({.Program = program, .WorkingDirectory = m_dir.path()});
  ASSERT_TRUE(started.Ok());
  const auto pcm = Sine(440, 0.2, 44100, 2);
  EXPECT_TRUE(started.Value()->Write(pcm.data(), pcm.size()));
  const EncodeResult result = started.Value()->Finish();
  QFile pidFile(Path(QStringLiteral("helper.pid")));
  ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
  const pid_t helper = pid_t(pidFile.readAll().trimmed().toInt());
  // More than a check of the file's content: kill with 0 would signal the whole process group of
  // the test, and with a negative number another group.
  ASSERT_GT(helper, 0);
  // Asked right after Finish and before the helper is killed. The helper sleeps for 5 s, so if it
  // is already gone, Finish took at least about that long.
  const bool helperStillRuns = ProcessRuns(helper);
  // Ends the helper before the checks, so that it does not linger after the test.
  if (helperStillRuns) ::kill(helper, SIGKILL);
  EXPECT_TRUE(result.Ok()) << result.Reason().toStdString();
  EXPECT_TRUE(helperStillRuns) << "Finish() waited for the helper, not only for the encoder";
  EXPECT_TRUE(started.Value()->CapturedOutput().contains(u"all done"));
}

TEST_F(EncoderFixtures, WavWriterFillsInTheSizes) {
  auto stream = ToneStream(1.5, 2, 0);
  ASSERT_TRUE(stream);
  const QString path = Path(QStringLiteral("out.wav"));
  auto opened = WavFileWriter::Open(path, stream->SampleRate(), stream->Channels());
  ASSERT_TRUE(opened.Ok()) << opened.Reason().toStdString();
  const std::size_t frames = Feed(*stream, *opened.Value());
  EXPECT_TRUE(opened.Value()->Finish().Ok());

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // A frame is two channels of two bytes. With 66150 frames, which is 1.5 s, the file would have
  // 44 + 264600 bytes.
  ASSERT_EQ(bytes.size(), 44 + qsizetype(frames * 4));
  // Goes through unsigned char because a plain char above 127 could become negative and set all
  // the higher bits of the result.
  auto le32 = [&](int at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
  };
  // The size at offset 4 leaves out the first 8 bytes of the file; the one at offset 40 counts the
  // samples only. Neither is known at opening, so both show that Finish went back to the header.
  EXPECT_EQ(le32(4), quint32(bytes.size() - 8));
  EXPECT_EQ(le32(40), quint32(frames * 4));
  EXPECT_NEAR(ProbeDuration(path), 1.5, 0.001);
  auto back = DecodingStream::Open(path);
  ASSERT_TRUE(back.Ok());
  EXPECT_EQ(PullAll(*back.Value()).size(), frames * 2);
}

// A source of each layout, decoded and written again: every reader sees the same speaker
// positions. The plain header, which names none, is kept where it implies the right ones
// (ffprobe reports its layout as unknown; every reader takes it as centre, or left and right).
struct LayoutCase {
  const char* label;
  const char* spec;    // what FFmpeg's aformat filter is given
  const char* layout;  // what ffprobe reports of the source
  int channels;
  // 44 for the plain header. The extended one, which carries the channel mask, has a format chunk
  // of 40 bytes instead of 16, so its header has 68.
  qsizetype headerBytes;
  const char* written;  // what ffprobe reports of the output
};
class WavLayoutTest : public EncoderFixtures, public ::testing::WithParamInterface<LayoutCase> {};
TEST_P(WavLayoutTest, TheSourcesChannelLayoutIsKept) {
  const LayoutCase& c = GetParam();
  const QString source = Path(QStringLiteral("source.wav"));
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      // Above 48 kHz FFmpeg writes the mask of one and two channels too.
                      QStringLiteral("sine=frequency=440:duration=0.3:sample_rate=96000"), QStringLiteral("-af"),
                      QStringLiteral("aformat=channel_layouts=%1").arg(QLatin1String(c.spec)), source}));
  // Returns what ffprobe prints without looking at its exit code. Error messages are part of the
  // output, so a failed run shows up as a mismatch with its text.
  const auto probeLayout = [](const QString& path) {
    return RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                               QStringLiteral("stream=channel_layout"), QStringLiteral("-of"),
                                               QStringLiteral("default=nw=1:nk=1"), path})
        .Output.trimmed()
        .toStdString();
  };
  // Stops here if FFmpeg did not produce the intended layout; the checks below would otherwise
  // compare the writer with the wrong source.
  ASSERT_EQ(probeLayout(source), c.layout);

  auto opened = DecodingStream::Open(source);
  ASSERT_TRUE(opened.Ok()) << opened.Reason().toStdString();
  ASSERT_EQ(opened.Value()->Channels(), c.channels);
  const QString path = Path(QStringLiteral("out.wav"));
  auto writer = WavFileWriter::Open(path, opened.Value()->SampleRate(), c.channels, opened.Value()->ChannelMask());
  ASSERT_TRUE(writer.Ok()) << writer.Reason().toStdString();
  const auto pcm = PullAll(*opened.Value());
  ASSERT_TRUE(writer.Value()->Write(pcm.data(), pcm.size()));
  ASSERT_TRUE(writer.Value()->Finish().Ok());

  EXPECT_EQ(probeLayout(path), c.written);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_EQ(bytes.size(), c.headerBytes + qsizetype(pcm.size() * 2));
  // The data chunk's head is 8 bytes, a tag and a size, and ends where the samples begin. Finding
  // the tag there confirms the header's length independently of the file size.
  EXPECT_EQ(bytes.mid(c.headerBytes - 8, 4), QByteArray("data"));
  auto back = DecodingStream::Open(path);
  ASSERT_TRUE(back.Ok());
  // Holds for the plain header too: a file that names no speakers must be read as having the mask
  // its mono or stereo source had.
  EXPECT_EQ(back.Value()->ChannelMask(), opened.Value()->ChannelMask());
  EXPECT_EQ(PullAll(*back.Value()), pcm);
}
// Pairs with equal channel counts are here for a reason: 5.1, 5.1(side) and 6.0 all have six
// channels, so only the mask can tell them apart. One and two channels keep the 44 bytes only as
// ordinary mono and stereo.
INSTANTIATE_TEST_SUITE_P(Layouts, WavLayoutTest, ::testing::Values(
    LayoutCase{"mono", "mono", "mono", 1, 44, "unknown"},
    LayoutCase{"stereo", "stereo", "stereo", 2, 44, "unknown"},
    LayoutCase{"left_alone", "FL", "1 channels (FL)", 1, 68, "1 channels (FL)"},
    LayoutCase{"centre_and_bass", "FC+LFE", "2 channels (FC+LFE)", 2, 68, "2 channels (FC+LFE)"},
    LayoutCase{"three_one", "3.1", "3.1", 4, 68, "3.1"},
    LayoutCase{"quad", "quad", "quad", 4, 68, "quad"},
    LayoutCase{"five_one_back", "5.1", "5.1", 6, 68, "5.1"},
    LayoutCase{"five_one_side", "5.1(side)", "5.1(side)", 6, 68, "5.1(side)"},
    LayoutCase{"six_zero", "6.0", "6.0", 6, 68, "6.0"},
    LayoutCase{"seven_one", "7.1", "7.1", 8, 68, "7.1"}),
    vt::test::LabelOf());

TEST_F(EncoderFixtures, WavWriterReportsAnUncreatableFile) {
  auto opened = WavFileWriter::Open(Path(QStringLiteral("no/such/folder/x.wav")), 44100, 2);
  EXPECT_FALSE(opened.Ok());
  EXPECT_EQ(opened.Error().Status, EncodeStatus::WriteFailed);
  // Writing to this Linux device fails as if the disk were full. Where it is missing or cannot be
  // opened as a WAV target, this part is passed over.
  if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
    auto full = WavFileWriter::Open(QStringLiteral("/dev/full"), 44100, 2);
    if (full.Ok()) {
      const auto pcm = Sine(440, 1.0, 44100, 2);
      full.Value()->Write(pcm.data(), pcm.size());
      // The result of the write before is not looked at, as the data may still have been in the
      // buffer then; at Finish, at the latest, the failure has to show.
      EXPECT_EQ(full.Value()->Finish().Error().Status, EncodeStatus::WriteFailed);
    }
  }
}

// The samples reach the file in pieces of 64 KiB, not one system call per block, and the rest
// at Finish.
TEST_F(EncoderFixtures, WavWriterWritesInPiecesOf64KiB) {
  const QString path = Path(QStringLiteral("pieces.wav"));
  auto opened = WavFileWriter::Open(path, 44100, 2);
  ASSERT_TRUE(opened.Ok()) << opened.Reason().toStdString();
  const auto pcm = Sine(440, 1.0, 44100, 2);
  constexpr std::size_t kBlock = 1000;
  constexpr qint64 kPiece = 64 * 1024;
  qint64 given = 0;
  // Takes whole blocks only: 88 of them from 88200 samples. The last 200 samples are never given,
  // so all sizes are compared with given and not with pcm.
  for (std::size_t at = 0; at + kBlock <= pcm.size(); at += kBlock) {
    ASSERT_TRUE(opened.Value()->Write(pcm.data() + at, kBlock));
    given += qint64(kBlock) * 2;
    // The integer division rounds down to full pieces. After 32 blocks, 64000 bytes, the file has
    // just its 44-byte header; after 33 blocks, 66000 bytes, it has 44 + 65536. A new QFileInfo
    // each time avoids a remembered size.
    ASSERT_EQ(QFileInfo(path).size(), 44 + given / kPiece * kPiece) << "after " << given << " bytes";
  }
  EXPECT_TRUE(opened.Value()->Finish().Ok());
  // Finish brings the rest: 176000 bytes were given, so the file ends at 176044.
  EXPECT_EQ(QFileInfo(path).size(), 44 + given);
  EXPECT_NEAR(ProbeDuration(path), double(given) / 4 / 44100, 0.001);
}

struct DiskFullCase {
  const char* label;
  // Includes the 44 bytes of the header. A limit of 100000 leaves 24989 whole stereo frames, about
  // 0.57 s, and a limit of 1000 leaves 239; the duration check at the end follows from this.
  rlim_t limit;          // bytes the file may have
  std::size_t block;     // samples per write
  bool aWriteFails;      // or only Finish, which writes the rest
};

class WavWriterDiskFullTest : public EncoderFixtures, public ::testing::WithParamInterface<DiskFullCase> {};

// A disk that fills up mid-file: the warning gives the system's reason from the first failed
// write on, be it a block's or the rest at Finish. A file-size limit stands in for the full
// disk; it fails the same write() call.
TEST_P(WavWriterDiskFullTest, GivesTheSystemsReason) {
  const DiskFullCase& c = GetParam();
  const QString path = Path(QStringLiteral("full.wav"));
  auto opened = WavFileWriter::Open(path, 44100, 2);
  ASSERT_TRUE(opened.Ok()) << opened.Reason().toStdString();
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default the signal sent on exceeding the limit ends the process. Once it is ignored, the
  // write fails with EFBIG instead, which the writer can report.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered. The hard one stays as it was, so an ordinary user can raise
  // the soft limit again afterwards.
  small.rlim_cur = c.limit;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto pcm = Sine(440, 1.0, 44100, 2);
  bool failed = false;
  // Either the whole second of audio or a single block. The one block of 2000 samples is 4000
  // bytes, less than a 64 KiB piece, so it stays in the buffer and only Finish meets the limit.
  const std::size_t total = c.aWriteFails ? pcm.size() : c.block;
  for (std::size_t at = 0; at < total && !failed; at += c.block)
    failed = !opened.Value()->Write(pcm.data() + at, std::min<std::size_t>(c.block, total - at));
  const EncodeResult result = opened.Value()->Finish();
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Signal and limit are both restored before the first check. They apply to the whole process,
  // and ffprobe, started below, would inherit them.
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(failed, c.aWriteFails);
  EXPECT_EQ(result.Error().Status, EncodeStatus::WriteFailed);
  // EFBIG is what the limit produces. Its text must survive from the failed write to Finish, even
  // though other system calls may change errno in between.
  EXPECT_TRUE(result.Reason().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << result.Reason().toStdString();
  EXPECT_FALSE(result.Reason().contains(u"Unknown error")) << result.Reason().toStdString();
  // What was written is still a readable WAV of that length.
  EXPECT_NEAR(ProbeDuration(path), (double(c.limit) - 44) / 4 / 44100, 0.01);
}

// In the first case the second piece of 64 KiB would reach byte 131116, beyond the limit of
// 100000, so a Write fails on the way. In the second nothing goes wrong until the rest is written.
INSTANTIATE_TEST_SUITE_P(Cases, WavWriterDiskFullTest,
                         ::testing::Values(DiskFullCase{"DuringTheWrites", 100000, 10000, true},
                                           DiskFullCase{"AtFinish", 1000, 2000, false}),
                         vt::test::LabelOf());

}  // namespace
}  // namespace vt::audio
