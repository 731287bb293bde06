// The real velotool in batch mode with stand-in encoders that misbehave on purpose, each once
// left alone and once with a Ctrl+C (SIGINT) while it misbehaves. Left alone, the item fails
// with a warning, the run goes on and ends with code 5; with Ctrl+C the run ends at once with code 1 and the
// playlist of what was converted. The seconds from SIGINT to the end are printed.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <tuple>

#include "conversion_fixtures.h"
#include "support/run_program.h"

namespace vt::conversion {
namespace {

using testing::ReadAll;

struct FaultCase {
  const char* label;
  // The stand-in's misbehaviour, after it has found its output name in $out (the hidden name
  // the output is written under until it is complete); it runs "mark"
  // once the misbehaviour has begun and keeps it up for $hold seconds: 3 when left alone, 30
  // under Ctrl+C, which must not wait for it.
  const char* body;
  double badSeconds;  // length of the misbehaving item's source: 0.25 s fits into the pipe
  const char* reason;  // in the warning when left alone
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

class VelotoolEncoderFaultTest : public ::testing::TestWithParam<std::tuple<FaultCase, bool>> {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

  QString Source(const QString& name, double seconds) {
    const QString path = m_dir.filePath("src/" + name);
    EXPECT_TRUE(testing::MakeSineWav(path, seconds, 2));
    return path;
  }

  // A "lame" that encodes "good" and "after" items by storing its input, and misbehaves on
  // the rest.
  void WriteStandIn(const char* body, int hold) {
    QDir().mkpath(m_dir.filePath("bin"));
    QFile f(m_dir.filePath("bin/lame"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nhold=" + QByteArray::number(hold) + "\nfor a; do out=$a; done\n"
            "case \"$out\" in good*|after*|.good*|.after*) exec cat > \"$out\";; esac\n"
            "mark() { : > '" + QFile::encodeName(m_dir.filePath("started")) + "'; }\n" + QByteArray(body) + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QTemporaryDir m_dir;
};

TEST_P(VelotoolEncoderFaultTest, FailsTheItemOrCancelsAtOnce) {
  const auto& [c, interrupt] = GetParam();
  WriteStandIn(c.body, interrupt ? 30 : 3);
  const QString out = m_dir.filePath("out");
  QFile ini(m_dir.filePath("Velotool.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(("[Preferences]\r\nOpenDestFolder=0\r\nCreatePlaylist=1\r\nDestFolders=" + out + "\r\n").toUtf8());
  ini.close();
  const QStringList sources{Source("good.wav", 0.3), Source("bad.wav", c.badSeconds), Source("after.wav", 0.3)};

  QProcess velotool;
  const QProcessEnvironment env = test::HeadlessEnvironment(
      {"HOME=" + m_dir.path(), "XDG_CONFIG_HOME=" + m_dir.filePath("config"), "LC_ALL=C.UTF-8",
       "PATH=" + m_dir.filePath("bin") + ":" + qEnvironmentVariable("PATH")});
  velotool.setProcessEnvironment(env);
  velotool.setWorkingDirectory(m_dir.path());
  velotool.setStandardInputFile(QProcess::nullDevice());
  velotool.start(VT_BUILD_DIR "/velotool", QStringList{"-run", "-output_format=MP3"} + sources);
  ASSERT_TRUE(velotool.waitForStarted());

  QElapsedTimer sinceInterrupt;
  if (interrupt) {
    QElapsedTimer waiting;
    waiting.start();
    while (!QFile::exists(m_dir.filePath("started")) && waiting.elapsed() < 60000) QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(m_dir.filePath("started"))) << "the stand-in never misbehaved";
    QThread::msleep(200);  // well inside the misbehaviour
    ::kill(pid_t(velotool.processId()), SIGINT);
    sinceInterrupt.start();
  }
  // An encoder that never ends is given 60 s before it is stopped.
  ASSERT_TRUE(velotool.waitForFinished(180000));
  const double seconds = interrupt ? double(sinceInterrupt.elapsed()) / 1000 : 0;
  const QString err = QString::fromUtf8(velotool.readAllStandardError());
  EXPECT_EQ(velotool.exitStatus(), QProcess::NormalExit);
  if (interrupt) {
    std::printf("[ figures  ] %s: %.2f s from SIGINT to the end of velotool\n", c.label, seconds);
    EXPECT_EQ(velotool.exitCode(), 1) << err.toStdString();
    EXPECT_LT(seconds, 10.0) << "a generous bound: about one second is the goal";
    // Several files are converted at once: "after" may be done before the interruption.
    const QByteArray playlist = ReadAll(out + "/Playlist.m3u");
    EXPECT_TRUE(playlist.startsWith("good.mp3\r\n")) << playlist.toStdString();
    EXPECT_FALSE(playlist.contains("bad.mp3")) << playlist.toStdString();
  } else {
    EXPECT_EQ(velotool.exitCode(), 5) << err.toStdString();
    EXPECT_TRUE(err.contains("Warning: ")) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromLatin1(c.reason))) << err.toStdString();
    EXPECT_EQ(ReadAll(out + "/Playlist.m3u"), "good.mp3\r\nafter.mp3\r\n");
  }
  EXPECT_EQ(QFileInfo(out + "/good.mp3").size(), 44 + qint64(0.3 * 44100) * 4);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VelotoolEncoderFaultTest,
    ::testing::Combine(
        ::testing::Values(
            FaultCase{"reads_nothing", "mark; exec sleep $hold", 10.0, "stopped reading its input early"},
            FaultCase{"reads_part_short", "head -c 1000 >/dev/null; mark; sleep $hold; exit 0", 0.25,
                      "stopped reading its input early"},
            FaultCase{"reads_part_long", "head -c 100000 >/dev/null; mark; sleep $hold; exit 0", 10.0,
                      "stopped reading its input early"},
            FaultCase{"never_exits", "trap '' TERM; cat >/dev/null; mark; while :; do sleep 1; done", 0.25,
                      "did not end and was stopped"},
            FaultCase{"exits_0_without_a_file",
                      "mark; while [ \"$(head -c 65536 | wc -c)\" -gt 0 ]; do sleep 0.05; done; exit 0", 10.0,
                      "without writing bad.mp3"},
            FaultCase{"crashes", "head -c 1000 >/dev/null; mark; sleep $hold; kill -SEGV $$", 10.0, "signal 11"}),
        ::testing::Bool()),
    [](const auto& caseInfo) {
      return std::string(std::get<0>(caseInfo.param).label) + (std::get<1>(caseInfo.param) ? "_with_sigint" : "_alone");
    });

}  // namespace
}  // namespace vt::conversion
