#pragma once
// A private session bus for a test, so that nothing of the desktop the tests run on is
// touched: a dbus-daemon of its own, ended with the object.

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

namespace vt::test {

class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000)) return;
    const QDeadlineTimer deadline(10000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired()) m_daemon.waitForReadyRead(100);
    Address = QString::fromUtf8(m_daemon.readLine()).trimmed();
  }
  ~PrivateSessionBus() {
    m_daemon.kill();
    m_daemon.waitForFinished();
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  QString Address;  // empty when the daemon did not start

 private:
  QProcess m_daemon;
};

}  // namespace vt::test
