#pragma once
// Carries a run's messages, questions and progress from the threads that convert to the front
// end's own thread, one at a time and in the order they were given. Created, owned and closed
// on the front end's thread; the FrontEnd and ProgressObserver calls may come from any thread.
//
// Messages and progress values are queued and return at once; the overwrite question blocks
// its caller until the front end has answered it. Consecutive values of the same step are
// merged, so that a front end that is busy (a message box is open) does not fall behind. While
// a message or question is being shown, later messages and questions wait for it; progress
// values may pass it, so that the bars keep moving under a message box.
//
// Progress goes at a human rate: after a value has been delivered, the next ones wait for a
// pause (about 30 ms) to end and then go together, so that a run that reports every block of
// audio does not wake the front end's thread thousands of times a second. Messages, questions
// and calls go at once, with every value given before them.

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <variant>

#include "core/front_end.h"
#include "core/progress_observer.h"

namespace vt::conversion {

class FrontEndRelay final : public QObject,
                            public core::FrontEnd,
                            public core::ProgressObserver,
                            public std::enable_shared_from_this<FrontEndRelay> {
  Q_OBJECT
 public:
  // The shortest time between two deliveries of progress values.
  static constexpr std::chrono::milliseconds kProgressPause{30};

  FrontEndRelay(core::FrontEnd& frontEnd, core::ProgressObserver& progress,
                std::chrono::milliseconds progressPause = kProgressPause);
  ~FrontEndRelay() override;

  // Any thread. Called on the front end's thread, they reach it at once.
  void ShowMessage(core::MessageKind kind, const QString& text) override;
  [[nodiscard]] core::TReplaceAction AskReplace(const QString& outputPath) override;
  [[nodiscard]] bool AsksReplace() const override { return m_frontEnd.AsksReplace(); }
  void ProgressChanged(const core::RunProgress& progress) override;
  // Runs call on the front end's thread after everything given before it.
  void Post(std::function<void()> call);

  // Front end's thread: nothing given from now on reaches the front end; a question waiting or
  // asked later is answered raCancel. Returns whether the last value delivered had Shown set.
  bool Close();

 private:
  struct Message {
    core::MessageKind Kind;
    QString Text;
  };
  struct Question {
    QString OutputPath;
    std::shared_ptr<std::promise<core::TReplaceAction>> Answer;
  };
  using Entry = std::variant<Message, Question, core::RunProgress, std::function<void()>>;

  void Push(Entry entry);
  void Drain();
  void Deliver(Entry& entry);
  void EndPause();
  [[nodiscard]] bool OnOwnThread() const;

  core::FrontEnd& m_frontEnd;
  core::ProgressObserver& m_progress;
  std::mutex m_mutex;
  std::deque<Entry> m_queue;  // guarded by m_mutex
  bool m_scheduled = false;   // a Drain is posted; guarded by m_mutex
  bool m_closed = false;      // guarded by m_mutex
  bool m_pausing = false;     // progress values wait for m_pause; guarded by m_mutex
  // Front end's thread only.
  int m_showing = 0;  // messages, questions or calls being delivered (a nested event loop runs)
  bool m_displayOpen = false;
  std::shared_ptr<std::promise<core::TReplaceAction>> m_asking;  // the question being shown
  QTimer m_pause;  // runs from a delivered progress value to when the next ones may go
};

}  // namespace vt::conversion
