#pragma once
// Runs one of our programs headless, the way a script would, and collects what it said.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vt::test {

struct ProgramResult {
  int ExitCode = -1;
  bool Crashed = false;
  QString StdOut;
  QString StdErr;
};

// program is a file name in the build tree ("velotool"); env entries override the inherited
// environment, from which DISPLAY and WAYLAND_DISPLAY are removed.
inline ProgramResult RunProgram(const QString& program, const QStringList& arguments,
                                const QString& workingDir = QString(),
                                const QStringList& env = {}, int timeoutMs = 60000) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  for (const QString& entry : env) {
    const qsizetype eq = entry.indexOf(u'=');
    environment.insert(entry.left(eq), entry.mid(eq + 1));
  }
  process.setProcessEnvironment(environment);
  if (!workingDir.isEmpty()) process.setWorkingDirectory(workingDir);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QStringLiteral(VT_BUILD_DIR "/") + program, arguments);
  ProgramResult result;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    result.Crashed = true;
  }
  result.Crashed = result.Crashed || process.exitStatus() != QProcess::NormalExit;
  result.ExitCode = process.exitCode();
  result.StdOut = QString::fromUtf8(process.readAllStandardOutput());
  result.StdErr = QString::fromUtf8(process.readAllStandardError());
  return result;
}

}  // namespace vt::test
