/*
 * Runs a conversion on one worker thread and reports its outcome through a signal. Start checks
 * the settings and launches Work, which hands ConvertItems the relay in place of the front end and
 * progress observer, then posts OnWorkDone to join the thread and publish the result. Cancelling
 * only clears a shared flag, so the job ends when ConvertItems returns.
 */
#include "conversion/conversion_job.h"

#include <QPointer>
#include <csignal>
#include <pthread.h>

#include "conversion/front_end_relay.h"

namespace vt::conversion {

ConversionJob::ConversionJob(std::vector<core::AudioFileItem> items, RunSettings settings,
                             core::FrontEnd& frontEnd, core::ProgressObserver& progress, QObject* parent)
    : QObject(parent),
      m_items(std::move(items)),
      m_settings(std::move(settings)),
      m_frontEnd(frontEnd),
      m_progress(progress),
      m_relay(std::make_shared<FrontEndRelay>(frontEnd, progress)) {}

ConversionJob::~ConversionJob() {
  if (!m_running) {
    (void)m_relay->Close();
    JoinWorker();
    return;
  }
  Cancel();
  const bool displayOpen = m_relay->Close();
  JoinWorker();
  if (displayOpen) {
    core::RunProgress closed;
    closed.Taskbar = core::TaskbarState::NoProgress;
    m_progress.ProgressChanged(closed);
  }
  // The flag lives in m_state and dies with this object, so the observer must drop its pointer.
  m_progress.SetContinueFlag(nullptr);
}

bool ConversionJob::Start() {
  if (m_started) return false;
  // Set before the check, so a failed check also uses up the job.
  m_started = true;
  const RunCheck check = CheckConversion(m_settings, m_frontEnd);
  if (check.Failure) {
    m_outcome = check.Failure;
    return false;
  }
  // Raised before the thread exists, so a Cancel after Start sticks, while one made earlier is
  // overwritten.
  m_state.ContinueFlag.store(true);
  m_progress.SetContinueFlag(&m_state.ContinueFlag);
  m_running = true;
  m_worker = std::thread([this, encoderPath = check.EncoderPath] { Work(encoderPath); });
  return true;
}

void ConversionJob::Cancel() { m_state.ContinueFlag.store(false); }

void ConversionJob::Work(QString encoderPath) {
  // Ctrl+C, TERM and HUP belong to the front end's thread, where they also interrupt a question
  // waiting for an answer on the terminal; the threads this one starts inherit the mask.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupt, s);
  pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);

  const RunOutcome outcome = ConvertItems(m_items, m_settings, encoderPath, m_state, *m_relay, *m_relay);
  m_relay->Post([this, outcome] { OnWorkDone(outcome); });
}

void ConversionJob::OnWorkDone(RunOutcome outcome) {
  // Must run off the worker, as a thread cannot join itself.
  JoinWorker();
  m_running = false;
  m_outcome = outcome;
  m_progress.SetContinueFlag(nullptr);
  // A slot on Finished may delete this job; the guard then turns null and no member is touched.
  const QPointer<ConversionJob> alive(this);
  Q_EMIT Finished(outcome);
  if (!alive) return;
  if (const auto text = OutcomeMessage(outcome, m_settings.CommandLineRun))
    m_frontEnd.ShowMessage(core::MessageKind::Information, *text);
}

void ConversionJob::JoinWorker() {
  if (m_worker.joinable()) m_worker.join();
}

}  // namespace vt::conversion
