#pragma once
// The workers of one conversion run, shared by its items and by the pieces of long items: an
// item's task runs on one worker from its start to its end; the pieces of a long item are
// taken before waiting items, and a thread that waits for a piece runs queued pieces itself
// meanwhile, so that no worker idles while work is queued and waiting cannot deadlock. Any
// thread may push; the pool is closed and joined by its owner.

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vt::conversion {

class TaskPool {
 public:
  explicit TaskPool(int maxWorkers);
  ~TaskPool();  // runs what is still queued, then joins the workers
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Adds a worker while there are fewer than the maximum. The reason when one could not be
  // started and there is none at all (with some, the others take the work). Any thread.
  [[nodiscard]] std::optional<QString> Grow();
  void GrowToMax();
  [[nodiscard]] int MaxWorkers() const { return m_maxWorkers; }

  // A task queued after those before it.
  void Push(std::function<void()> task);
  // A piece of a long item: queued ahead of every ordinary task, behind earlier pieces.
  void PushPiece(std::function<void()> task);
  // Runs one queued piece on the calling thread; false when none is queued, or when a worker
  // is idle and will take it.
  bool RunPiece();

  // No more tasks; the workers end once the queue is empty. Waits for them.
  void Finish();

 private:
  void Work();

  const int m_maxWorkers;
  std::mutex m_growMutex;  // for m_workers and m_finishing: the run and a long item may grow the pool
  bool m_finishing = false;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_pieces;
  std::deque<std::function<void()>> m_tasks;
  bool m_closed = false;
  int m_busy = 0;  // tasks running on the workers
  int m_idle = 0;  // workers waiting for a task
  std::vector<std::thread> m_workers;
};

}  // namespace vt::conversion
