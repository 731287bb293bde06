#pragma once
// Time this thread has spent runnable but waiting for a processor, for tests that look for
// stalls of an event loop: on a loaded machine that time is the machine's, not the program's.
// Test helper; any thread (it reads the calling thread's own figure).

#include <QByteArray>
#include <QFile>
#include <QList>

namespace vt::test {

// Nanoseconds waited so far (0 where the kernel does not say).
inline qint64 RunQueueWaitNs() {
  QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
  return fields.size() >= 2 ? fields[1].toLongLong() : 0;
}

}  // namespace vt::test
