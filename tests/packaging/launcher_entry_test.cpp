// The launcher-entry progress that the window sends over the session bus names the desktop
// entry that is installed, so that a dock can match it to the program's launcher.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QVariantMap>

#include "core/run_progress.h"
#include "support/private_session_bus.h"
#include "ui/qt_front_end.h"

namespace {

class LauncherEntryListener : public QObject {
  Q_OBJECT
 public:
  QList<QDBusMessage> Updates;
 public Q_SLOTS:
  void Update(const QDBusMessage& message) { Updates << message; }
};

TEST(LauncherEntry, ProgressNamesTheInstalledDesktopEntry) {
  const vt::test::PrivateSessionBus bus;
  ASSERT_FALSE(bus.Address.isEmpty()) << "dbus-daemon gave no address";
  // Read when the front end first asks for the session bus.
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address.toUtf8());
  QDBusConnection listenerBus = QDBusConnection::connectToBus(bus.Address, QStringLiteral("listener"));
  ASSERT_TRUE(listenerBus.isConnected());
  LauncherEntryListener listener;
  ASSERT_TRUE(listenerBus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                  QStringLiteral("Update"), &listener, SLOT(Update(QDBusMessage))));

  vt::ui::QtFrontEnd frontEnd;
  vt::core::RunProgress progress;
  progress.Taskbar = vt::core::TaskbarState::Normal;
  progress.OverallValue = 40;
  frontEnd.ProgressChanged(progress);

  const QDeadlineTimer deadline(10000);
  while (listener.Updates.isEmpty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(listener.Updates.size(), 1);
  const QList<QVariant> arguments = listener.Updates.front().arguments();
  ASSERT_EQ(arguments.size(), 2);
  const QString uri = arguments[0].toString();
  EXPECT_EQ(uri, QStringLiteral("application://velotune-pro.desktop"));
  // The entry the build writes and installs under that very name.
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral(VT_BUILD_DIR "/data/") + uri.mid(uri.indexOf(u'/') + 2)))
      << uri.toStdString();
  const QVariantMap properties = qdbus_cast<QVariantMap>(arguments[1]);
  EXPECT_EQ(properties.value(QStringLiteral("progress-visible")).toBool(), true);
  EXPECT_DOUBLE_EQ(properties.value(QStringLiteral("progress")).toDouble(), 0.4);
  listenerBus.disconnectFromBus(QStringLiteral("listener"));
}

}  // namespace

#include "launcher_entry_test.moc"
