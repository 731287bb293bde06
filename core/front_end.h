#pragma once
// The seam between the core and whoever shows things to the user: the Qt window, the
// terminal of a batch run, or a scripted fake in tests. Called on the thread that runs the core.

#include <QString>
#include <QThread>
#include <atomic>

namespace vt::core {

enum class MessageKind { Error, Warning, Information };

// The title that goes with each kind: "Error", "Warning", "Information".
[[nodiscard]] QString MessageTitle(MessageKind kind);

// The answer to "Do you want to replace file ...?". raCancel (the question was closed with
// Cancel) stops the run; the "All" answers hold for the rest of the run.
enum class TReplaceAction { raCancel, raReplace, raReplaceAll, raSkip, raSkipAll, raRename, raRenameAll };

// Set when a run starts; cleared only by the front end's Cancel. The run reads it between
// blocks of audio.
using ContinueFlag = std::atomic<bool>;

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

  // Progress of a conversion run; a front end without a progress display ignores these.
  // ShowProgress opens the display, whose Cancel clears continueFlag until CloseProgress; the
  // flag outlives the display.
  virtual void ShowProgress(ContinueFlag& /*continueFlag*/) {}
  virtual void SetStepText(const QString& /*text*/) {}
  // Both bars, 0 to 100: the current file and the whole run.
  virtual void SetProgressBars(int /*fileValue*/, int /*overallValue*/) {}
  // The taskbar indicator: Start (value 0, normal state, active), value 0 to 100, End.
  virtual void StartTaskbarProgress() {}
  virtual void SetTaskbarProgress(int /*value*/) {}
  virtual void EndTaskbarProgress() {}
  // Holds the full bars for a moment before the display closes, so that the end is seen.
  virtual void HoldFinalProgress() { QThread::msleep(100); }
  virtual void CloseProgress() {}
  // Handles what is pending (painting, a click on Cancel); called after every update.
  virtual void ProcessPendingEvents() {}

  // Hooks of the window around a run; a front end without a window does nothing.
  virtual void StopPreview() {}
  virtual void EnableDisableListControls(bool /*enable*/) {}
  virtual void BringToForeground() {}
  virtual void OpenFolder(const QString& /*folder*/) {}
};

}  // namespace vt::core
