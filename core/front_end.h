#pragma once
// The seam between the core and whoever shows things to the user: the Qt window, the
// terminal of a batch run, or a scripted fake in tests. Messages and the overwrite question;
// the progress of a run has its own seam (core/progress_observer.h). Called on the front end's
// own thread: a run on a worker thread reaches it through conversion's FrontEndRelay.

#include <QString>
#include <atomic>

namespace vt::core {

enum class MessageKind { Error, Warning, Information };

// The title that goes with each kind: "Error", "Warning", "Information".
[[nodiscard]] QString MessageTitle(MessageKind kind);

// The answer to "Do you want to replace file ...?". raCancel (the question was closed with
// Cancel) stops the run; the "All" answers hold for the rest of the run.
enum class TReplaceAction { raCancel, raReplace, raReplaceAll, raSkip, raSkipAll, raRename, raRenameAll };

// Set when a run starts; cleared only by the front end's Cancel (any thread, or a signal
// handler: it is lock-free). The run reads it between blocks of audio.
using ContinueFlag = std::atomic<bool>;
static_assert(ContinueFlag::is_always_lock_free);

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Shows one message and returns once the user has seen it (a box is closed, a line written).
  virtual void ShowMessage(MessageKind kind, const QString& text) = 0;

  // The overwrite question about the existing file at outputPath (its full path); returns
  // once the user has answered. A front end that cannot ask answers Skip, so that nothing is
  // overwritten unasked.
  [[nodiscard]] virtual TReplaceAction AskReplace(const QString& /*outputPath*/) {
    return TReplaceAction::raSkip;
  }
  // False when nobody can answer the question (a batch run without a terminal): the run then
  // skips the file with a warning that comes in its turn among the item's messages. Any thread.
  [[nodiscard]] virtual bool AsksReplace() const { return true; }
};

}  // namespace vt::core
