#pragma once
// Small helpers of the shellext tests: files, processes, key files. Test thread only.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <ostream>
#include <sys/stat.h>

#include "tests/support/process_run.h"

// Readable failure output for QString and, through it, QStringList.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace vt::test {

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& data, bool executable = false) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const bool ok = f.write(data) == data.size();
  f.close();
  if (executable) ::chmod(QFile::encodeName(path).constData(), 0755);
  return ok;
}

// Mode bits of a file, links not followed; -1 when it does not exist.
inline int FileMode(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

// Waits for a file that a detached process writes; false when it never comes.
inline bool WaitForFile(const QString& path, int deadlineMs = 10000) {
  QDeadlineTimer deadline(deadlineMs);
  while (!QFileInfo::exists(path)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

struct ProcessOutcome {
  bool Finished = false;
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

inline ProcessOutcome RunProgram(const QString& program, const QStringList& args,
                          const QProcessEnvironment& env, const QString& workingDir = {},
                          int deadlineMs = 60000) {
  const test::ProcessRun run = test::RunProcess(program, args, env, workingDir, deadlineMs);
  return {run.Finished, run.NormalExit ? run.ExitCode : -1, run.Out, run.Err};
}

// A key file read the plain way: "[group]" lines and "key=value" lines; comments and blank
// lines skipped. Keys are stored as "group/key". Lines that are neither land in Bad.
struct KeyFile {
  QMap<QString, QString> Values;
  QStringList Groups;
  QStringList Bad;
};

inline KeyFile ParseKeyFile(const QByteArray& content) {
  KeyFile file;
  QString group;
  for (const QByteArray& rawLine : content.split('\n')) {
    const QString line = QString::fromUtf8(rawLine);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      group = line.mid(1, line.size() - 2);
      file.Groups << group;
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0 || group.isEmpty()) {
      file.Bad << line;
      continue;
    }
    const QString key = group + u'/' + line.left(eq);
    if (file.Values.contains(key)) file.Bad << line;
    file.Values.insert(key, line.mid(eq + 1));
  }
  return file;
}

// A ";"-terminated list value as a list.
inline QStringList ListValue(const QString& value) {
  QStringList items = value.split(u';');
  if (!items.isEmpty() && items.last().isEmpty()) items.removeLast();
  return items;
}

}  // namespace vt::test
