#pragma once
// Background work whose newest request wins: Start() cancels the work still running (and waits
// for it, which its cancel checks keep short), runs the new one on a thread of its own at a
// priority below the window and the sound, and hands its result to the owner's thread only if
// no newer Start() or Stop() came meanwhile. Owned and used on one QObject's thread.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace vt::audio {

class LatestOnlyThread {
 public:
  LatestOnlyThread() = default;
  LatestOnlyThread(const LatestOnlyThread&) = delete;
  LatestOnlyThread& operator=(const LatestOnlyThread&) = delete;
  ~LatestOnlyThread() { Stop(); }

  // work(cancel) runs on the new thread; deliver(result) on owner's thread, unless owner is gone.
  template <typename Work, typename Deliver>
  void Start(QObject* owner, Work work, Deliver deliver) {
    Stop();
    m_running = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const unsigned generation = m_generation;
    QPointer<QObject> context(owner);
    m_thread = std::thread([this, context, generation, cancel = m_cancel, work = std::move(work),
                            deliver = std::move(deliver)]() mutable {
      LowerThisThreadsPriority();
      auto result = work(cancel.get());
      if (cancel->load()) return;
      // Queued to the owner's thread; this object lives as long as the owner (it is its member).
      QMetaObject::invokeMethod(
          context.data(),
          [this, context, generation, deliver = std::move(deliver), result = std::move(result)]() mutable {
            if (!context || m_generation != generation) return;
            m_running = false;
            deliver(std::move(result));
          },
          Qt::QueuedConnection);
    });
  }

  // Cancels the work still running and waits for its thread; its result is dropped.
  void Stop() {
    if (m_cancel) m_cancel->store(true);
    if (m_thread.joinable()) m_thread.join();
    m_cancel.reset();
    ++m_generation;
    m_running = false;
  }

  [[nodiscard]] bool IsRunning() const { return m_running; }

 private:
  // The decoders it starts inherit it.
  static void LowerThisThreadsPriority();

  std::thread m_thread;
  std::shared_ptr<std::atomic<bool>> m_cancel;
  unsigned m_generation = 0;
  bool m_running = false;
};

}  // namespace vt::audio
