#pragma once
// Measures the longest stall of the calling thread's event loop: a precise timer ticks at a
// fixed interval, and the longest gap between two ticks, less the interval and the time the
// thread spent runnable but waiting for a processor (a loaded machine's, not the program's),
// is the longest stall. Test helper; lives on the thread whose loop it measures.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

#include "support/run_queue_wait.h"

namespace vt::test {

class LoopStallMeter {
 public:
  explicit LoopStallMeter(int intervalMs) {
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(intervalMs);
    QObject::connect(&m_ticker, &QTimer::timeout, [this] { Tick(); });
  }

  void Start() {
    m_lastWait = RunQueueWaitNs();
    m_clock.start();
    m_ticker.start();
  }
  void Stop() {
    m_ticker.stop();
    m_elapsedNs = m_clock.nsecsElapsed();
  }

  double ElapsedMs() const { return double(m_elapsedNs) / 1e6; }
  double LongestGapMs() const { return double(m_longestGap) / 1e6; }
  double LongestStallMs() const { return double(m_longestStall) / 1e6; }
  int Ticks() const { return m_ticks; }

 private:
  void Tick() {
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 wait = RunQueueWaitNs();
    m_longestGap = std::max(m_longestGap, now - m_lastTick);
    m_longestStall =
        std::max(m_longestStall, now - m_lastTick - m_ticker.interval() * 1000000LL - (wait - m_lastWait));
    m_lastTick = now;
    m_lastWait = wait;
    ++m_ticks;
  }

  QTimer m_ticker;
  QElapsedTimer m_clock;
  qint64 m_elapsedNs = 0;
  qint64 m_lastTick = 0;
  qint64 m_lastWait = 0;
  qint64 m_longestGap = 0;
  qint64 m_longestStall = 0;
  int m_ticks = 0;
};

}  // namespace vt::test
