#include "conversion/front_end_relay.h"

#include <QThread>
#include <algorithm>
#include <utility>

namespace vt::conversion {

FrontEndRelay::FrontEndRelay(core::FrontEnd& frontEnd, core::ProgressObserver& progress,
                             std::chrono::milliseconds progressPause)
    : m_frontEnd(frontEnd), m_progress(progress) {
  m_pause.setSingleShot(true);
  m_pause.setInterval(progressPause);
  connect(&m_pause, &QTimer::timeout, this, [this] { EndPause(); });
}

// Without this, a question still queued would lose its promise unanswered, and future.get() in the
// asking thread would throw.
FrontEndRelay::~FrontEndRelay() { (void)Close(); }

bool FrontEndRelay::OnOwnThread() const { return QThread::currentThread() == thread(); }

void FrontEndRelay::ShowMessage(core::MessageKind kind, const QString& text) {
  Push(Message{kind, text});
}

core::TReplaceAction FrontEndRelay::AskReplace(const QString& outputPath) {
  if (OnOwnThread()) {
    // Waiting here would wait for ever: what is queued goes first, then the question is asked.
    Drain();
    {
      // Drain may have shown a message box during which Close was called, so the flag is tested
      // afresh. The lock is released again before the front end is asked.
      std::lock_guard lock(m_mutex);
      if (m_closed) return core::TReplaceAction::raCancel;
    }
    return m_frontEnd.AskReplace(outputPath);
  }
  auto answer = std::make_shared<std::promise<core::TReplaceAction>>();
  std::future<core::TReplaceAction> future = answer->get_future();
  Push(Question{outputPath, std::move(answer)});
  return future.get();
}

void FrontEndRelay::ProgressChanged(const core::RunProgress& progress) { Push(progress); }

void FrontEndRelay::Post(std::function<void()> call) { Push(std::move(call)); }

void FrontEndRelay::Push(Entry entry) {
  bool post = false;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) {
      if (auto* question = std::get_if<Question>(&entry)) question->Answer->set_value(core::TReplaceAction::raCancel);
      return;
    }
    auto* value = std::get_if<core::RunProgress>(&entry);
    auto* last = m_queue.empty() ? nullptr : std::get_if<core::RunProgress>(&m_queue.back());
    const bool progress = value != nullptr;
    if (progress && last != nullptr && last->Step == value->Step && last->Shown == value->Shown) {
      *last = *value;
    } else {
      m_queue.push_back(std::move(entry));
    }
    // During the pause the end of the pause takes the values: nothing is posted for them.
    post = !m_scheduled && !(progress && m_pausing);
    m_scheduled = m_scheduled || post;
  }
  if (!OnOwnThread()) {
    if (post) QMetaObject::invokeMethod(this, [this] { Drain(); }, Qt::QueuedConnection);
  } else {
    Drain();
  }
}

void FrontEndRelay::Drain() {
  // A message box delivered below may run an event loop in which this object is closed and
  // let go of; it stays alive until the delivery returns.
  const std::shared_ptr<FrontEndRelay> keepAlive = weak_from_this().lock();
  for (;;) {
    Entry entry;
    {
      std::lock_guard lock(m_mutex);
      m_scheduled = false;
      if (m_closed || m_queue.empty()) return;
      if (m_showing == 0) {
        // During the pause a value goes only ahead of a message, question or call.
        if (m_pausing && std::holds_alternative<core::RunProgress>(m_queue.front()) &&
            std::all_of(m_queue.begin(), m_queue.end(),
                        [](const Entry& e) { return std::holds_alternative<core::RunProgress>(e); })) {
          return;
        }
        entry = std::move(m_queue.front());
        m_queue.pop_front();
      } else {
        if (m_pausing) return;
        // Inside a message box: only the latest progress value goes ahead of the waiting entries.
        std::optional<core::RunProgress> latest;
        for (auto it = m_queue.begin(); it != m_queue.end();) {
          if (auto* value = std::get_if<core::RunProgress>(&*it)) {
            latest = *value;
            it = m_queue.erase(it);
          } else {
            ++it;
          }
        }
        if (!latest) return;
        entry = *latest;
      }
    }
    Deliver(entry);
  }
}

void FrontEndRelay::Deliver(Entry& entry) {
  if (auto* value = std::get_if<core::RunProgress>(&entry)) {
    m_displayOpen = value->Shown;
    {
      std::lock_guard lock(m_mutex);
      m_pausing = true;
    }
    m_pause.start();
    m_progress.ProgressChanged(*value);
    return;
  }
  ++m_showing;
  if (auto* message = std::get_if<Message>(&entry)) {
    m_frontEnd.ShowMessage(message->Kind, message->Text);
  } else if (auto* question = std::get_if<Question>(&entry)) {
    // Closed while the question is open (its job is destroyed): Close has answered it.
    m_asking = question->Answer;
    const core::TReplaceAction answer = m_frontEnd.AskReplace(question->OutputPath);
    if (m_asking == question->Answer) question->Answer->set_value(answer);
    m_asking.reset();
  } else if (auto* call = std::get_if<std::function<void()>>(&entry)) {
    (*call)();
  }
  --m_showing;
}

void FrontEndRelay::EndPause() {
  {
    std::lock_guard lock(m_mutex);
    m_pausing = false;
    // A Drain posted meanwhile takes what waits.
    if (m_closed || m_scheduled || m_queue.empty()) return;
  }
  Drain();
}

bool FrontEndRelay::Close() {
  std::deque<Entry> dropped;
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    dropped.swap(m_queue);
  }
  m_pause.stop();
  if (m_asking) {
    m_asking->set_value(core::TReplaceAction::raCancel);
    m_asking.reset();
  }
  for (Entry& entry : dropped) {
    if (auto* question = std::get_if<Question>(&entry)) question->Answer->set_value(core::TReplaceAction::raCancel);
  }
  return m_displayOpen;
}

}  // namespace vt::conversion
