/*
 * Sends a notification over the session bus and remembers which folder belongs to it. RunEnded
 * decides whether to show one, and Show sends the Notify call without blocking. The server's reply
 * brings the notification's id, under which the folder is kept in m_folders. A later ActionInvoked
 * signal finds the folder by that id and passes it to the callback, and NotificationClosed drops
 * the entry.
 */
#include "ui/run_end_notice.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "core/message_table.h"

namespace vt::ui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Sent with the button and returned by the server in ActionInvoked, where it is compared again.
const QString kOpenFolderAction = QStringLiteral("open-folder");
constexpr int kServerDecidesTimeout = -1;

}  // namespace

// The limit itself counts: with the window inactive, 5000 ms gives a notification and 4999 ms does
// not.
bool ShouldNoticeRunEnd(qint64 elapsedMs, bool windowActive) {
  return !windowActive && elapsedMs >= kRunEndNoticeAfterMs;
}

RunEndNotice::RunEndNotice(std::function<void(const QString&)> openFolder, QObject* parent)
    : QObject(parent), m_openFolder(std::move(openFolder)) {}

void RunEndNotice::RunEnded(qint64 elapsedMs, bool windowActive, const RunCounts& counts, const QString& folder) {
  if (ShouldNoticeRunEnd(elapsedMs, windowActive)) Show(counts, folder);
}

void RunEndNotice::Show(const RunCounts& counts, const QString& folder) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // The signals are connected once, at the first notification; a second connection would run the
  // slots twice for each signal.
  if (!m_listening) {
    m_listening = true;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(OnClosed(uint, uint)));
  }
  // The list holds pairs of key and label; left empty, it gives a notification without a button.
  QStringList actions;
  if (!folder.isEmpty()) actions << kOpenFolderAction << core::Message(core::MessageId::OpenOutputFolder);
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(VT_DESKTOP_ID));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // Notify takes its arguments in this order and with these types, hence uint(0), which means that
  // no earlier notification is replaced.
  call << QStringLiteral("Velotune Pro") << uint(0) << QStringLiteral(VT_DESKTOP_ID)
       << core::Message(core::MessageId::RunEndTitle)
       << core::Message(core::MessageId::RunEndCounts).arg(counts.Converted).arg(counts.Skipped).arg(counts.Failed)
       << actions << hints << kServerDecidesTimeout;
  // Not waited for: a desktop without a notification server must not hold up the window.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  // The folder is captured by value because the reply comes after Show has returned. A failed call
  // stores nothing, and the watcher is released either way.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, folder] {
    const QDBusPendingReply<uint> reply = *watcher;
    if (!reply.isError() && !folder.isEmpty()) m_folders.insert(reply.value(), folder);
    watcher->deleteLater();
  });
}

// The server's signals can also concern other programs' notifications, so an id that is not in
// m_folders is ignored.
void RunEndNotice::OnActionInvoked(uint id, const QString& actionKey) {
  const auto found = m_folders.constFind(id);
  if (found == m_folders.constEnd() || actionKey != kOpenFolderAction) return;
  if (m_openFolder) m_openFolder(*found);
}

void RunEndNotice::OnClosed(uint id, uint /*reason*/) { m_folders.remove(id); }

}  // namespace vt::ui
