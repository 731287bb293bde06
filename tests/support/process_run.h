#pragma once
// Runs a program the way a script would (no standard input, a deadline, killed when it
// passes) and collects what it said. The one runner under every suite's process helpers.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vt::test {

struct ProcessRun {
  bool Finished = false;    // ended before the deadline
  bool NormalExit = false;  // ended by itself, not by a signal or the deadline
  int ExitCode = -1;
  QByteArray Out;  // standard output, or both channels when merged
  QByteArray Err;
};

inline ProcessRun RunProcess(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment, const QString& workingDir = {},
                             int timeoutMs = 60000, bool mergeChannels = false) {
  QProcess process;
  process.setProcessEnvironment(environment);
  if (mergeChannels) process.setProcessChannelMode(QProcess::MergedChannels);
  if (!workingDir.isEmpty()) process.setWorkingDirectory(workingDir);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  ProcessRun run;
  run.Finished = process.waitForFinished(timeoutMs);
  if (!run.Finished) {
    process.kill();
    process.waitForFinished();
  }
  run.NormalExit = run.Finished && process.exitStatus() == QProcess::NormalExit;
  run.ExitCode = process.exitCode();
  run.Out = process.readAllStandardOutput();
  // Merged, standard error is empty and Qt warns on each read of it.
  if (!mergeChannels) run.Err = process.readAllStandardError();
  return run;
}

}  // namespace vt::test
