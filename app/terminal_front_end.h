#pragma once
// The front end of a batch run without a display: every message is one line on standard
// error, "Title: text"; the progress is one line on standard error, redrawn in place on a
// terminal and written once per file otherwise; the overwrite question is asked when standard
// input is a terminal and answered Skip (with a warning) when it is not. Ctrl+C (and SIGTERM,
// SIGHUP) is the Cancel of the progress display: while a run's progress is shown, it clears the
// run's continue flag.
// Main thread (the front end's thread of a conversion job).

#include <QString>
#include <cstdio>
#include <optional>

#include "app/stop_signals.h"

#include "core/front_end.h"
#include "core/progress_observer.h"

namespace vt::app {

class TerminalFrontEnd : public core::FrontEnd, public core::ProgressObserver {
 public:
  explicit TerminalFrontEnd(std::FILE* err = stderr, std::FILE* in = stdin);
  ~TerminalFrontEnd() override;
  void ShowMessage(core::MessageKind kind, const QString& text) override;
  [[nodiscard]] core::TReplaceAction AskReplace(const QString& outputPath) override;
  // Only with a terminal to answer on.
  [[nodiscard]] bool AsksReplace() const override { return m_inIsTerminal; }

  void ProgressChanged(const core::RunProgress& progress) override;
  void SetContinueFlag(core::ContinueFlag* flag) override;

 private:
  void ShowProgress();
  void SetStepText(const QString& text);
  void SetProgressBars(int fileValue, int overallValue);
  void CloseProgress();
  // Writes the line of the moment a Ctrl+C came, before the end of the run fills the bars.
  void NoteInterrupt();
  void Write(const QString& text);
  void FlushStepLine();
  [[nodiscard]] QString ProgressLine() const;

  std::FILE* m_err;
  std::FILE* m_in;
  bool m_errIsTerminal;
  bool m_inIsTerminal;
  core::ContinueFlag* m_flag = nullptr;
  bool m_shown = false;
  int m_stepNumber = 0;
  QString m_step;
  int m_file = 0;
  int m_overall = 0;
  int m_filesInProgress = 0;  // 0 when one file is converted at a time
  bool m_lineOpen = false;     // a redrawn line is on the terminal without its line break
  bool m_stepPending = false;  // a step whose line is not written yet (no terminal)
  std::optional<StopSignalHandlers> m_handlers;  // while a run's progress is shown
};

}  // namespace vt::app
