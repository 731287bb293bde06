#pragma once
// One conversion run as a job: the checks on the caller's thread, the items on a worker
// thread. Messages, questions and progress reach the front end on its own thread through a
// FrontEndRelay; Cancel clears the run's ContinueFlag from any thread. Create, start and
// destroy it on the front end's thread, which must run an event loop while the job works.
//
//   auto* job = new ConversionJob(items, settings, frontEnd, progressObserver, this);
//   connect(job, &ConversionJob::Finished, this, [job](RunOutcome) { ...; job->deleteLater(); });
//   if (!job->Start()) { /* a check failed and was shown: job->Outcome() */ }
//
// After Finished's receivers have returned, the job shows the outcome message (not in a batch
// run). Destroy a job from its Finished with deleteLater, not delete.

#include <QObject>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion/run_state.h"
#include "core/audio_file_item.h"
#include "core/front_end.h"
#include "core/progress_observer.h"

namespace vt::conversion {

class FrontEndRelay;

class ConversionJob : public QObject {
  Q_OBJECT
 public:
  // frontEnd and progress are called on this thread only, and must outlive the job.
  ConversionJob(std::vector<core::AudioFileItem> items, RunSettings settings, core::FrontEnd& frontEnd,
                core::ProgressObserver& progress, QObject* parent = nullptr);
  // A job still running is cancelled: a waiting question is answered Cancel, the worker is
  // waited for (it stops after its current block), and an open progress display is closed.
  ~ConversionJob() override;

  // Runs the checks (encoder, destination folder) here. When they pass, the worker starts and
  // true is returned; Finished follows. When one fails its error has been shown, Outcome()
  // tells which, and no Finished follows. A job runs once.
  bool Start();
  // Any thread, any time; the run stops before its next block, or at once in the question.
  void Cancel();
  [[nodiscard]] core::ContinueFlag& ContinueFlag() { return m_state.ContinueFlag; }

  // Between a true Start and Finished.
  [[nodiscard]] bool IsRunning() const { return m_running; }
  [[nodiscard]] std::optional<RunOutcome> Outcome() const { return m_outcome; }
  [[nodiscard]] const RunSettings& Settings() const { return m_settings; }
  // The run's playlist entries and the rest; read them once Finished has come.
  [[nodiscard]] const RunState& State() const { return m_state; }
  // What Cancel clears, for a signal handler, which may do no more than store to it.
  [[nodiscard]] core::ContinueFlag& CancelFlag() { return m_state.ContinueFlag; }

 Q_SIGNALS:
  // On the job's thread, after every message and progress value of the run (the display has
  // been closed) and after the playlist has been written.
  void Finished(vt::conversion::RunOutcome outcome);

 private:
  void Work(QString encoderPath);
  void OnWorkDone(RunOutcome outcome);
  void JoinWorker();

  const std::vector<core::AudioFileItem> m_items;
  const RunSettings m_settings;
  core::FrontEnd& m_frontEnd;
  core::ProgressObserver& m_progress;
  RunState m_state;  // written by the worker while it runs
  std::shared_ptr<FrontEndRelay> m_relay;
  std::thread m_worker;
  bool m_started = false;
  bool m_running = false;
  std::optional<RunOutcome> m_outcome;
};

}  // namespace vt::conversion
