#include "conversion/task_pool.h"

#include <algorithm>
#include <system_error>

namespace vt::conversion {

TaskPool::TaskPool(int maxWorkers) : m_maxWorkers(std::max(1, maxWorkers)) {}

TaskPool::~TaskPool() { Finish(); }

std::optional<QString> TaskPool::Grow() {
  const std::lock_guard lock(m_growMutex);
  if (m_finishing || static_cast<int>(m_workers.size()) >= m_maxWorkers) return std::nullopt;
  try {
    m_workers.emplace_back([this] { Work(); });
  } catch (const std::system_error& e) {
    if (m_workers.empty()) return QString::fromLocal8Bit(e.what());
  }
  return std::nullopt;
}

void TaskPool::GrowToMax() {
  for (int i = 0; i < m_maxWorkers; ++i) {
    std::size_t before = 0;
    {
      const std::lock_guard lock(m_growMutex);
      before = m_workers.size();
    }
    (void)Grow();
    const std::lock_guard lock(m_growMutex);
    if (m_workers.size() == before) return;  // full, finishing, or the system gives no more threads
  }
}

void TaskPool::Push(std::function<void()> task) {
  {
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  m_ready.notify_one();
}

void TaskPool::PushPiece(std::function<void()> task) {
  {
    const std::lock_guard lock(m_mutex);
    m_pieces.push_back(std::move(task));
  }
  m_ready.notify_one();
}

bool TaskPool::RunPiece() {
  std::function<void()> task;
  {
    const std::lock_guard lock(m_mutex);
    // An idle worker takes it sooner than this thread would, which has its own work to go on with.
    if (m_pieces.empty() || m_idle > 0) return false;
    task = std::move(m_pieces.front());
    m_pieces.pop_front();
  }
  task();
  return true;
}

void TaskPool::Work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    // Closed, the workers stay while a task runs: it may still queue pieces.
    ++m_idle;
    m_ready.wait(lock, [&] { return !m_pieces.empty() || !m_tasks.empty() || (m_closed && m_busy == 0); });
    --m_idle;
    auto& queue = !m_pieces.empty() ? m_pieces : m_tasks;
    if (queue.empty()) return;  // closed, drained and idle
    std::function<void()> task = std::move(queue.front());
    queue.pop_front();
    ++m_busy;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    if (--m_busy == 0 && m_closed) m_ready.notify_all();
  }
}

void TaskPool::Finish() {
  {
    const std::lock_guard lock(m_mutex);
    m_closed = true;
  }
  m_ready.notify_all();
  // A running item may still add workers for its pieces (one item on many workers): they are
  // joined in turn, until none is left.
  for (;;) {
    std::vector<std::thread> workers;
    {
      const std::lock_guard lock(m_growMutex);
      if (m_workers.empty()) {
        m_finishing = true;
        break;
      }
      workers.swap(m_workers);
    }
    for (std::thread& worker : workers) {
      if (worker.joinable()) worker.join();
    }
  }
  // Without any worker (none could be started) what is left runs here.
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard lock(m_mutex);
      auto& queue = !m_pieces.empty() ? m_pieces : m_tasks;
      if (queue.empty()) break;
      task = std::move(queue.front());
      queue.pop_front();
    }
    task();
  }
}

}  // namespace vt::conversion
