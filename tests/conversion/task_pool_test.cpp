#include "conversion/task_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vt::conversion {
namespace {

// Pieces that each wait until `together` of them run at the same time: they end only when the
// pool gives them that many threads at once. The wait is bounded so that a pool that does not
// fails the test instead of hanging it; no speed is measured.
struct Rendezvous {
  explicit Rendezvous(int together) : Together(together) {}
  void Arrive() {
    std::unique_lock lock(Mutex);
    ++Arrived;
    Changed.notify_all();
    if (!Changed.wait_for(lock, std::chrono::seconds(60), [&] { return Arrived >= Together; })) ++Stranded;
    ++Done;
  }
  const int Together;
  std::mutex Mutex;
  std::condition_variable Changed;
  int Arrived = 0;
  int Done = 0;
  int Stranded = 0;
};

TEST(TaskPool, OneItemSpreadsItsPiecesOverWorkersAddedAfterTheRunHasClosed) {
  // As a run of one long item: one worker for the item, the run closes at once, and the item
  // then grows the pool for its pieces.
  TaskPool pool(3);
  ASSERT_FALSE(pool.Grow().has_value());
  Rendezvous pieces(3);
  pool.Push([&] {
    pool.GrowToMax();
    for (int i = 0; i < 3; ++i) pool.PushPiece([&] { pieces.Arrive(); });
  });
  pool.Finish();
  EXPECT_EQ(pieces.Done, 3);
  EXPECT_EQ(pieces.Stranded, 0) << "the pieces did not get three threads at once";
}

TEST(TaskPool, PiecesGoAheadOfWaitingItemsAndAWaitingThreadRunsThemWithoutIdleWorkers) {
  std::vector<std::string> order;
  std::mutex mutex;
  const auto note = [&](std::string what) {
    const std::lock_guard lock(mutex);
    order.push_back(std::move(what));
  };
  {
    // No worker yet: what is queued waits, pieces first.
    TaskPool pool(1);
    pool.Push([&] { note("item 1"); });
    pool.Push([&] { note("item 2"); });
    pool.PushPiece([&] { note("piece a"); });
    pool.PushPiece([&] { note("piece b"); });
    // This thread takes a piece itself: no worker is idle.
    EXPECT_TRUE(pool.RunPiece());
    ASSERT_FALSE(pool.Grow().has_value());
    pool.Finish();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"piece a", "piece b", "item 1", "item 2"}));
  TaskPool empty(2);
  EXPECT_FALSE(empty.RunPiece()) << "nothing queued";
}

}  // namespace
}  // namespace vt::conversion
