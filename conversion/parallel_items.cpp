#include "conversion/parallel_items.h"

#include <QSet>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "conversion/item_pipeline.h"
#include "conversion/output_resolver.h"
#include "conversion/parallel_progress.h"
#include "conversion/task_pool.h"
#include "core/message_table.h"

namespace vt::conversion {
namespace {

// The output paths of the items being written, and the count of running items.
class RunningItems final : public OutputClaims {
 public:
  [[nodiscard]] bool Taken(const QString& path) const override {
    const std::lock_guard lock(m_mutex);
    return m_claimed.contains(path);
  }
  void WaitUntilReleased(const QString& path) override {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_claimed.contains(path); });
  }

  void Add(const QString& path) {
    const std::lock_guard lock(m_mutex);
    m_claimed.insert(path);
    ++m_running;
  }
  void Remove(const QString& path) {
    {
      const std::lock_guard lock(m_mutex);
      m_claimed.remove(path);
      --m_running;
    }
    m_changed.notify_all();
  }
  // Waits for a free place; false once the continue flag has been cleared.
  bool WaitForRoom(int jobs, const core::ContinueFlag& flag) {
    std::unique_lock lock(m_mutex);
    while (m_running >= jobs) {
      if (!flag.load()) return false;
      // A cancel does not notify: it is looked at every so often.
      m_changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    return flag.load();
  }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  QSet<QString> m_claimed;
  int m_running = 0;
};

// Holds the messages of each item and hands them on in list order, an item's once every item
// before it has ended, so that warnings read as one at a time. Questions go out at once: the
// answer is needed now.
class OrderedMessages {
 public:
  OrderedMessages(core::FrontEnd& frontEnd, std::size_t count) : m_frontEnd(frontEnd), m_items(count) {}

  // What item index reports through. Written by one thread at a time: the deciding one, then
  // the item's worker, which is started after the decisions.
  class Item final : public core::FrontEnd {
   public:
    void ShowMessage(core::MessageKind kind, const QString& text) override { m_held.push_back({kind, text}); }
    [[nodiscard]] core::TReplaceAction AskReplace(const QString& outputPath) override {
      return m_owner->m_frontEnd.AskReplace(outputPath);
    }
    [[nodiscard]] bool AsksReplace() const override { return m_owner->m_frontEnd.AsksReplace(); }

   private:
    friend class OrderedMessages;
    struct Held {
      core::MessageKind Kind;
      QString Text;
    };
    OrderedMessages* m_owner = nullptr;
    std::vector<Held> m_held;
    bool m_ended = false;
  };

  [[nodiscard]] Item& For(std::size_t index) {
    m_items[index].m_owner = this;
    return m_items[index];
  }
  // The item has ended: its messages, and those of later ended items, go out when their turn comes.
  void End(std::size_t index) {
    const std::lock_guard lock(m_mutex);
    m_items[index].m_ended = true;
    while (m_next < m_items.size() && m_items[m_next].m_ended) {
      for (const auto& held : m_items[m_next].m_held) m_frontEnd.ShowMessage(held.Kind, held.Text);
      m_items[m_next].m_held.clear();
      ++m_next;
    }
  }
  // The run ends early: items that never started have nothing to say.
  void EndAll() {
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (!m_items[i].m_ended) End(i);
  }

 private:
  core::FrontEnd& m_frontEnd;
  std::mutex m_mutex;
  std::vector<Item> m_items;
  std::size_t m_next = 0;  // guarded by m_mutex
};

}  // namespace

int EffectiveJobs(int setting, std::size_t count) {
  const int wanted = setting > 0 ? setting : std::max(1, QThread::idealThreadCount());
  return static_cast<int>(std::clamp<std::size_t>(static_cast<std::size_t>(wanted), 1, std::max<std::size_t>(count, 1)));
}

bool ConvertItemsAtOnce(const ParallelRun& run, RunState& state, core::FrontEnd& frontEnd, ProgressReporter& reporter) {
  const std::size_t n = run.Items.size();
  std::vector<QString> names;
  names.reserve(n);
  for (const auto& item : run.Items) names.push_back(item.FileName);
  ParallelProgress progress(reporter, std::move(names), run.Options.MeasuresFirst());

  RunningItems running;
  OrderedMessages messages(frontEnd, n);
  std::vector<std::optional<EncodedItem>> results(n);
  // The items waiting for a worker, in list order; a fixed number of workers take them one
  // after another (and the pieces of long items before them), so that a run of any length has
  // at most that many threads. A worker is added per item while there are fewer than the
  // jobs; one that cannot be started leaves the items to those that run, and only with none
  // at all fails the item.
  TaskPool pool(run.Jobs);
  bool stopped = false;

  for (std::size_t i = 0; i < n && !stopped; ++i) {
    if (!running.WaitForRoom(run.Jobs, state.ContinueFlag)) {
      stopped = true;
      break;
    }
    const int index = static_cast<int>(i);
    progress.Begin(index);
    if (i == 0) WarnIfTimeStretchLimited(run.TimeStretch, frontEnd);

    OrderedMessages::Item& itemFrontEnd = messages.For(i);
    const ResolvedOutput output = ResolveOutput(run.Items[i], run.Items, run.Options, state, itemFrontEnd, &running);
    if (output.Outcome != ResolvedOutput::Verdict::Go) {
      stopped = output.Outcome == ResolvedOutput::Verdict::Stop;
      if (!stopped) results[i] = EncodedItem{ItemOutcome::Skipped, std::nullopt};
      progress.End(index);
      messages.End(i);
      continue;
    }
    const QString path = output.Folder + output.Name;
    if (const auto failure = pool.Grow()) {
      itemFrontEnd.ShowMessage(core::MessageKind::Warning,
                               core::Message(core::MessageId::CannotStartThread).arg(run.Items[i].FilePath, *failure));
      results[i] = EncodedItem{ItemOutcome::Failed, std::nullopt};
      progress.End(index);
      messages.End(i);
      continue;
    }
    running.Add(path);
    progress.Started(index);
    // Everything the item needs is made and freed inside its task: a finished item keeps
    // nothing but its result.
    pool.Push([&, index, output, path] {
      const ItemContext context{.Items = run.Items,
                                .Index = index,
                                .Options = run.Options,
                                .TimeStretch = run.TimeStretch,
                                .Autonumerate = run.Autonumerate,
                                .EncoderPath = run.EncoderPath,
                                .State = state,
                                .FrontEnd = itemFrontEnd,
                                .Pool = &pool};
      {
        const std::unique_ptr<ItemProgress> itemProgress = progress.For(index);
        results[static_cast<std::size_t>(index)] = EncodeItem(context, output, *itemProgress);
      }
      progress.End(index);
      messages.End(static_cast<std::size_t>(index));
      running.Remove(path);
    });
  }
  pool.Finish();
  messages.EndAll();

  bool interrupted = stopped;
  for (const auto& result : results) {
    if (!result) continue;
    if (result->Outcome == ItemOutcome::Interrupted) interrupted = true;
    CountItemOutcome(result->Outcome, state);
    if (result->PlaylistEntry) state.PlaylistEntries.append(*result->PlaylistEntry);
  }
  return interrupted;
}

}  // namespace vt::conversion
