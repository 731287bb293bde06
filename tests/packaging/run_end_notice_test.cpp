// The notification at the end of a long run in the background, sent to a stand-in
// notification server on a private session bus, and its "Open folder" action.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QVariantMap>

#include "core/message_table.h"
#include "support/private_session_bus.h"
#include "tests/support/test_label.h"
#include "ui/run_end_notice.h"

namespace {

using namespace Qt::StringLiterals;

// Records every Notify call and answers with ids from 7 on, as a desktop's server does.
class StandInNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Call {
    QString AppName, Icon, Summary, Body;
    QStringList Actions;
    QVariantMap Hints;
  };
  QList<Call> Calls;

 public Q_SLOTS:
  uint Notify(const QString& appName, uint /*replacesId*/, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int /*timeout*/) {
    Calls.append({appName, icon, summary, body, actions, hints});
    // The size is taken after the append, so the first call gets 7 and the second 8. The action
    // signals further down rely on these ids.
    return static_cast<uint>(6 + Calls.size());
  }
};

// Runs the event loop of this thread, which has to deliver the calls to the server object and the
// signals to the notice. It gives up after ten seconds without reporting it, so callers must check
// the outcome themselves.
void WaitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct NoticeCase {
  const char* label;
  qint64 elapsedMs;
  bool windowActive;
  bool notice;
};
class RunEndNoticeRuleTest : public testing::TestWithParam<NoticeCase> {};
TEST_P(RunEndNoticeRuleTest, OnlyALongRunInTheBackground) {
  EXPECT_EQ(vt::ui::ShouldNoticeRunEnd(GetParam().elapsedMs, GetParam().windowActive), GetParam().notice);
}
// The limit itself already counts as long. An active window suppresses the notice however long the
// run took.
INSTANTIATE_TEST_SUITE_P(Cases, RunEndNoticeRuleTest,
                         testing::Values(NoticeCase{"short_in_background", 1200, false, false},
                                         NoticeCase{"just_short", vt::ui::kRunEndNoticeAfterMs - 1, false, false},
                                         NoticeCase{"long_enough", vt::ui::kRunEndNoticeAfterMs, false, true},
                                         NoticeCase{"long_in_background", 600000, false, true},
                                         NoticeCase{"long_but_watched", 600000, true, false}),
                         vt::test::LabelOf());

TEST(RunEndNotice, TellsTheCountsAndOpensTheFolderOnItsAction) {
  const vt::test::PrivateSessionBus bus;
  ASSERT_FALSE(bus.Address.isEmpty()) << "dbus-daemon gave no address";
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address.toUtf8());  // read at the first sessionBus()
  // A named connection separate from the default session bus connection, so that the server takes
  // part in the bus as a peer of its own.
  QDBusConnection serverBus = QDBusConnection::connectToBus(bus.Address, u"server"_s);
  ASSERT_TRUE(serverBus.isConnected());
  StandInNotificationServer server;
  // The object is in place before the name is claimed, so whoever sees the name can already call
  // it.
  ASSERT_TRUE(serverBus.registerObject(u"/org/freedesktop/Notifications"_s, &server, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serverBus.registerService(u"org.freedesktop.Notifications"_s));

  QStringList opened;
  // The callback holds a reference to the list, which is declared first and therefore outlives the
  // notice.
  vt::ui::RunEndNotice notice([&opened](const QString& folder) { opened << folder; });
  // A short run, and a long one the user watched: nothing to tell.
  notice.RunEnded(vt::ui::kRunEndNoticeAfterMs - 1, false, {.Converted = 1}, u"/music/out"_s);
  notice.RunEnded(600000, true, {.Converted = 2}, u"/music/out"_s);
  notice.RunEnded(vt::ui::kRunEndNoticeAfterMs, false, {.Converted = 12, .Skipped = 3, .Failed = 1}, u"/music/out"_s);
  WaitFor([&] { return server.Calls.size() == 1; });
  ASSERT_EQ(server.Calls.size(), 1);
  const auto& call = server.Calls[0];
  EXPECT_EQ(call.Summary, vt::core::Message(vt::core::MessageId::RunEndTitle));
  // The counts also show that the two quiet runs sent nothing: a call from either would have come
  // first and carried other numbers.
  EXPECT_EQ(call.Body, u"12 converted, 3 skipped, 1 failed"_s);
  EXPECT_EQ(call.Actions, (QStringList{u"open-folder"_s, vt::core::Message(vt::core::MessageId::OpenOutputFolder)}));
  EXPECT_EQ(call.Hints.value(u"desktop-entry"_s).toString(), QStringLiteral(VT_DESKTOP_ID));
  // A second run's notification, without a folder to open.
  notice.Show({.Converted = 0, .Skipped = 0, .Failed = 2}, QString());
  WaitFor([&] { return server.Calls.size() == 2; });
  ASSERT_EQ(server.Calls.size(), 2);
  // An empty folder leaves nothing to open, so no button is offered.
  EXPECT_TRUE(server.Calls[1].Actions.isEmpty());

  // Plays the server's part when a button is clicked: the signal carries the id that Notify
  // returned and the key of the action.
  const auto invoke = [&serverBus](uint id, const QString& key) {
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s,
                                                     u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s);
    signal << id << key;
    serverBus.send(signal);
  };
  // Another program's notification, and the folder-less one: nothing opens.
  invoke(99, u"open-folder"_s);
  // The signals leave on one connection and arrive in the order sent. Once 7 has opened its
  // folder, 99 and 8 have been dealt with too, so a single comparison of the list covers all
  // three. It also shows that 7 still works after a later notification was sent.
  invoke(8, u"open-folder"_s);
  invoke(7, u"open-folder"_s);
  WaitFor([&] { return !opened.isEmpty(); });
  EXPECT_EQ(opened, QStringList{u"/music/out"_s});
  serverBus.unregisterService(u"org.freedesktop.Notifications"_s);
  QDBusConnection::disconnectFromBus(u"server"_s);
}

}  // namespace

#include "run_end_notice_test.moc"
