#pragma once
// Runs one of our programs from the build tree headless, the way a script would.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "tests/support/process_run.h"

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
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  for (const QString& entry : env) {
    const qsizetype eq = entry.indexOf(u'=');
    environment.insert(entry.left(eq), entry.mid(eq + 1));
  }
  const ProcessRun run = RunProcess(QStringLiteral(VT_BUILD_DIR "/") + program, arguments, environment,
                                    workingDir, timeoutMs);
  return {run.ExitCode, !run.NormalExit, QString::fromUtf8(run.Out), QString::fromUtf8(run.Err)};
}

}  // namespace vt::test
