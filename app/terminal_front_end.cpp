#include "app/terminal_front_end.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "core/file_name_bytes.h"
#include "core/message_table.h"

namespace vt::app {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
// The flag of the run whose progress is shown; the handler clears it at once, so that a run on
// a worker thread stops even while nothing reaches the terminal.
std::atomic<core::ContinueFlag*> g_flag{nullptr};
static_assert(std::atomic<core::ContinueFlag*>::is_always_lock_free);

void OnInterrupt(int /*signal*/) {
  g_interrupted = 1;
  if (core::ContinueFlag* flag = g_flag.load()) flag->store(false);
}

bool IsTerminal(std::FILE* file) { return file != nullptr && ::isatty(::fileno(file)) == 1; }

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(std::FILE* err, std::FILE* in)
    : m_err(err), m_in(in), m_errIsTerminal(IsTerminal(err)), m_inIsTerminal(IsTerminal(in)) {}

TerminalFrontEnd::~TerminalFrontEnd() {
  m_handlers.reset();
  g_flag.store(nullptr);
}

void TerminalFrontEnd::Write(const QString& text) {
  // Every line passes here: a name's bytes that are not UTF-8 show as "\xNN", not as "?".
  const QByteArray bytes = core::DisplayFileName(text).toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), m_err);
  std::fflush(m_err);
}

void TerminalFrontEnd::ShowMessage(core::MessageKind kind, const QString& text) {
  // CR LF inside a message would leave a stray CR on a terminal; plain line breaks read better.
  QString line = core::MessageTitle(kind) + QStringLiteral(": ") + text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (!line.endsWith(u'\n')) line += u'\n';
  if (m_lineOpen) {
    line.prepend(u'\n');
    m_lineOpen = false;
  }
  Write(line);
}

core::TReplaceAction TerminalFrontEnd::AskReplace(const QString& outputPath) {
  using core::TReplaceAction;
  if (!m_inIsTerminal) {
    ShowMessage(core::MessageKind::Warning, core::Message(core::MessageId::ReplaceNotAsked).arg(outputPath));
    return TReplaceAction::raSkip;
  }
  if (m_lineOpen) Write(QStringLiteral("\n"));
  m_lineOpen = false;
  for (;;) {
    Write(core::Message(core::MessageId::ReplaceQuestion).arg(outputPath) + u'\n' +
          core::Message(core::MessageId::ReplacePrompt));
    char buffer[64] = {};
    if (std::fgets(buffer, sizeof buffer, m_in) == nullptr) return TReplaceAction::raCancel;
    // One answer per line: the rest of a long line must not be taken as the next answer.
    if (std::strchr(buffer, '\n') == nullptr) {
      for (int c = std::fgetc(m_in); c != EOF && c != '\n'; c = std::fgetc(m_in)) {
      }
    }
    switch (buffer[0]) {
      case 'r': return TReplaceAction::raReplace;
      case 'R': return TReplaceAction::raReplaceAll;
      case 's': return TReplaceAction::raSkip;
      case 'S': return TReplaceAction::raSkipAll;
      case 'n': return TReplaceAction::raRename;
      case 'N': return TReplaceAction::raRenameAll;
      case 'c':
      case 'C': return TReplaceAction::raCancel;
      default: break;
    }
  }
}

void TerminalFrontEnd::SetContinueFlag(core::ContinueFlag* flag) {
  m_flag = flag;
  if (m_handlers) g_flag.store(flag);
}

void TerminalFrontEnd::ProgressChanged(const core::RunProgress& progress) {
  if (progress.Shown && !m_shown) ShowProgress();
  if (!m_shown) return;
  NoteInterrupt();
  // The closing value repeats the last bars: nothing to draw.
  if (!progress.Shown) {
    CloseProgress();
    return;
  }
  // The pieces in the order the line was always drawn: a new step with the bars it had, then
  // the bars; before the first step there is no line.
  if (progress.Step != m_stepNumber) {
    m_stepNumber = progress.Step;
    SetStepText(progress.StepText);
  }
  if (progress.FilesInProgress != m_filesInProgress) {
    m_filesInProgress = progress.FilesInProgress;
    m_lineOpen = false;  // redrawn even when the bars keep their values
  }
  if (m_stepNumber != 0) SetProgressBars(progress.FileValue, progress.OverallValue);
}

void TerminalFrontEnd::ShowProgress() {
  m_shown = true;
  m_stepNumber = 0;
  m_step.clear();
  m_file = m_overall = 0;
  m_filesInProgress = 0;
  g_interrupted = 0;
  g_flag.store(m_flag);
  // A TERM (a service manager, kill, a script's timeout) or a HUP (the session went away)
  // ends the run as Ctrl+C does, with the playlist of what was converted.
  if (!m_handlers) m_handlers.emplace(OnInterrupt);
}

QString TerminalFrontEnd::ProgressLine() const {
  // One pass: a "%1" in a file name must stay text.
  if (m_filesInProgress > 0)
    return core::Message(core::MessageId::ProgressLineFiles)
        .arg(m_step, QString::number(m_file), QString::number(m_overall), QString::number(m_filesInProgress));
  return core::Message(core::MessageId::ProgressLine)
      .arg(m_step, QString::number(m_file), QString::number(m_overall));
}

void TerminalFrontEnd::FlushStepLine() {
  if (m_stepPending) Write(ProgressLine() + u'\n');
  m_stepPending = false;
}

void TerminalFrontEnd::SetStepText(const QString& text) {
  if (!m_errIsTerminal) FlushStepLine();
  m_step = text;
  m_stepPending = true;
  if (m_errIsTerminal) {
    m_lineOpen = false;  // redrawn even when the bars keep their values
    SetProgressBars(m_file, m_overall);
  }
}

void TerminalFrontEnd::SetProgressBars(int fileValue, int overallValue) {
  const bool changed = fileValue != m_file || overallValue != m_overall || !m_lineOpen;
  m_file = fileValue;
  m_overall = overallValue;
  if (m_errIsTerminal && changed) {
    Write(u'\r' + ProgressLine() + QStringLiteral("\x1b[K"));
    m_lineOpen = true;
  }
}

void TerminalFrontEnd::CloseProgress() {
  if (m_errIsTerminal) {
    if (m_lineOpen) Write(QStringLiteral("\n"));
    m_lineOpen = false;
    m_stepPending = false;
  } else {
    FlushStepLine();
  }
  m_shown = false;
  m_handlers.reset();
  g_flag.store(nullptr);
}

void TerminalFrontEnd::NoteInterrupt() {
  if (g_interrupted == 0) return;
  g_interrupted = 0;
  // The line tells where the run stopped, before the end of the run fills the bars.
  if (!m_errIsTerminal) FlushStepLine();
}

}  // namespace vt::app
