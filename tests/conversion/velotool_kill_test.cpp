// The real velotool killed (SIGKILL: the OOM killer, a hard time limit, a power cut) at random
// moments of a batch run, with and without Replace, one job and several: a file under its final
// name is always a whole conversion, an old output is either untouched or replaced whole, and
// the next run completes what is missing and leaves no partial file behind. The seed and the
// moments are printed, so that a failure can be replayed.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "conversion_fixtures.h"
#include "support/run_program.h"

namespace vt::conversion {
namespace {

using testing::ReadAll;

constexpr int kSources = 4;
const QByteArray kOld = "an old output, which must stay whole until it is replaced whole";

class VelotoolKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    for (int i = 0; i < kSources; ++i) {
      const QString path = m_dir.filePath(QStringLiteral("src/song%1.wav").arg(i));
      ASSERT_TRUE(testing::MakeSineWav(path, 4.0 + i, 2, 300 + 100 * i, 0.5));
      m_sources << path;
    }
  }

  QProcess* Start(const QString& out, const QStringList& extra) {
    auto* velotool = new QProcess;
    velotool->setProcessEnvironment(test::HeadlessEnvironment(
        {"HOME=" + m_dir.path(), "XDG_CONFIG_HOME=" + m_dir.filePath("config"), "LC_ALL=C.UTF-8"}));
    velotool->setWorkingDirectory(m_dir.path());
    velotool->setStandardInputFile(QProcess::nullDevice());
    velotool->setProcessChannelMode(QProcess::MergedChannels);
    velotool->start(VT_BUILD_DIR "/velotool", QStringList{"-run", "-output_format=MP3", "-tempo=20", "-playlist=0",
                                                          "-open_folder=0", "-output_dir=" + out} +
                                                  extra + m_sources);
    return velotool;
  }

  int RunToEnd(const QString& out, const QStringList& extra, QString* log = nullptr) {
    std::unique_ptr<QProcess> velotool(Start(out, extra));
    EXPECT_TRUE(velotool->waitForFinished(120000));
    if (log != nullptr) *log = QString::fromUtf8(velotool->readAll());
    return velotool->exitStatus() == QProcess::NormalExit ? velotool->exitCode() : -1;
  }

  static QStringList Outputs() {
    QStringList names;
    for (int i = 0; i < kSources; ++i) names << QStringLiteral("song%1.mp3").arg(i);
    return names;
  }

  QTemporaryDir m_dir;
  QStringList m_sources;
};

TEST_F(VelotoolKillTest, AKilledRunNeverLeavesAPartialFileUnderAFinalName) {
  // The whole conversion, once, to compare with: lame writes the same bytes for the same input.
  const QString reference = m_dir.filePath("reference");
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(RunToEnd(reference, {"-jobs=1"}), 0);
  const qint64 wholeRunMs = std::max<qint64>(clock.elapsed(), 200);
  std::map<QString, QByteArray> complete;
  for (const QString& name : Outputs()) complete[name] = ReadAll(reference + "/" + name);

  const quint32 seed = QRandomGenerator::global()->generate();
  std::printf("[ figures  ] seed %u, a whole run %lld ms\n", seed, static_cast<long long>(wholeRunMs));
  QRandomGenerator random(seed);
  for (int round = 0; round < 20; ++round) {
    const bool replace = round % 2 == 1;
    const QString jobs = round % 4 < 2 ? "-jobs=1" : "-jobs=0";
    const qint64 killAfterMs = random.bounded(static_cast<int>(wholeRunMs * 11 / 10));
    SCOPED_TRACE(QStringLiteral("round %1: %2 %3, killed after %4 ms")
                     .arg(round).arg(replace ? "replace" : "fresh", jobs).arg(killAfterMs).toStdString());
    const QString out = m_dir.filePath(QStringLiteral("out%1").arg(round));
    ASSERT_TRUE(QDir().mkpath(out));
    if (replace) {
      for (const QString& name : Outputs()) {
        QFile old(out + "/" + name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(kOld);
      }
    }
    const QStringList overwrite{replace ? "-overwrite=replace" : "-overwrite=skip", jobs};
    {
      std::unique_ptr<QProcess> velotool(Start(out, overwrite));
      ASSERT_TRUE(velotool->waitForStarted());
      QThread::msleep(static_cast<unsigned long>(killAfterMs));
      ::kill(pid_t(velotool->processId()), SIGKILL);
      ASSERT_TRUE(velotool->waitForFinished(30000));
    }
    // Whatever the moment, a final name holds a whole conversion or the old file, never a part.
    for (const QString& name : Outputs()) {
      const QString path = out + "/" + name;
      if (!QFile::exists(path)) continue;
      const QByteArray bytes = ReadAll(path);
      EXPECT_TRUE(bytes == complete[name] || (replace && bytes == kOld))
          << name.toStdString() << ": " << bytes.size() << " bytes, a whole conversion has " << complete[name].size();
    }
    // A retry completes the rest and tidies what the killed run left.
    QString log;
    EXPECT_EQ(RunToEnd(out, overwrite, &log), 0) << log.toStdString();
    for (const QString& name : Outputs()) EXPECT_EQ(ReadAll(out + "/" + name), complete[name]) << name.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), Outputs());
  }
}

}  // namespace
}  // namespace vt::conversion
