#pragma once
// A desktop notification at the end of a run that took a while and ended while the window
// was in the background: how many items were converted, skipped and failed, with an action
// that opens the output folder. Sent over org.freedesktop.Notifications where a session bus
// exists; nothing otherwise. GUI thread.

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace vt::ui {

struct RunCounts {
  int Converted = 0;
  int Skipped = 0;  // left out by the overwrite policy
  int Failed = 0;
};

// A run shorter than this (ms) ends while the user still looks: no notification.
inline constexpr qint64 kRunEndNoticeAfterMs = 5000;

[[nodiscard]] bool ShouldNoticeRunEnd(qint64 elapsedMs, bool windowActive);

class RunEndNotice : public QObject {
  Q_OBJECT
 public:
  // openFolder is called with the run's folder when the user picks "Open folder".
  explicit RunEndNotice(std::function<void(const QString&)> openFolder, QObject* parent = nullptr);

  // A run that took elapsedMs has ended: shown when ShouldNoticeRunEnd says so.
  void RunEnded(qint64 elapsedMs, bool windowActive, const RunCounts& counts, const QString& folder);
  // Returns at once; the notification server answers in the background. folder may be empty
  // (the notification then has no action).
  void Show(const RunCounts& counts, const QString& folder);

 private Q_SLOTS:
  void OnActionInvoked(uint id, const QString& actionKey);
  void OnClosed(uint id, uint reason);

 private:
  bool m_listening = false;
  std::function<void(const QString&)> m_openFolder;
  QHash<uint, QString> m_folders;  // notifications on screen with an action, by their id
};

}  // namespace vt::ui
