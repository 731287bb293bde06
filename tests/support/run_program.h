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

// The inherited environment without DISPLAY and WAYLAND_DISPLAY (a script's, with no window
// to open), with the "NAME=value" entries of env put over it.
inline QProcessEnvironment HeadlessEnvironment(const QStringList& env = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  for (const QString& entry : env) {
    const qsizetype eq = entry.indexOf(u'=');
    environment.insert(entry.left(eq), entry.mid(eq + 1));
  }
  return environment;
}

// program is a file name in the build tree ("velotool"); env as for HeadlessEnvironment.
inline ProgramResult RunProgram(const QString& program, const QStringList& arguments,
                                const QString& workingDir = QString(),
                                const QStringList& env = {}, int timeoutMs = 60000) {
  const ProcessRun run = RunProcess(QStringLiteral(VT_BUILD_DIR "/") + program, arguments, HeadlessEnvironment(env),
                                    workingDir, timeoutMs);
  return {run.ExitCode, !run.NormalExit, QString::fromUtf8(run.Out), QString::fromUtf8(run.Err)};
}

}  // namespace vt::test
