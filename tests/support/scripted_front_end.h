#pragma once
// A front end for tests: records every message, question and progress value in order; answers
// the overwrite question from a script; clears the continue flag at a scripted moment. Used on
// one thread: the run's own, or the front end's thread of a job.

#include <QString>
#include <QThread>
#include <deque>
#include <functional>
#include <vector>

#include "core/front_end.h"
#include "core/progress_observer.h"

namespace vt::test {

class ScriptedFrontEnd : public core::FrontEnd, public core::ProgressObserver {
 public:
  struct Shown {
    core::MessageKind Kind;
    QString Text;
  };
  struct Bars {
    int File;
    int Overall;
  };

  void ShowMessage(core::MessageKind kind, const QString& text) override {
    Threads.push_back(QThread::currentThread());
    Events.push_back(core::MessageTitle(kind) + QStringLiteral(": ") + text);
    Messages.push_back({kind, text});
    if (WhileShowing) WhileShowing();
  }

  // Answers in order; when the script runs out the answer is raCancel.
  core::TReplaceAction AskReplace(const QString& outputPath) override {
    Threads.push_back(QThread::currentThread());
    Events.push_back(QStringLiteral("Ask: ") + outputPath);
    Questions.push_back(outputPath);
    if (WhileAsking) WhileAsking();
    if (Answers.empty()) return core::TReplaceAction::raCancel;
    const core::TReplaceAction answer = Answers.front();
    Answers.pop_front();
    return answer;
  }

  [[nodiscard]] bool AsksReplace() const override { return CanAsk; }

  // Records the value as the calls of a progress display: opened, a new step text, the bars
  // and the taskbar value, closed.
  void ProgressChanged(const core::RunProgress& progress) override {
    Threads.push_back(QThread::currentThread());
    Values.push_back(progress);
    if (progress.Shown && !m_open) {
      m_open = true;
      ++ProgressShown;
    }
    if (!m_open) return;
    if (progress.Step != m_step) {
      m_step = progress.Step;
      StepTexts.push_back(progress.StepText);
      Events.push_back(QStringLiteral("Step: ") + progress.StepText);
    }
    if (progress.Step != 0) {
      BarUpdates.push_back({progress.FileValue, progress.OverallValue});
      TaskbarValues.push_back(progress.OverallValue);
    }
    TaskbarActive = progress.Taskbar == core::TaskbarState::Normal;
    if (!progress.Shown) {
      Events.push_back(QStringLiteral("Closed"));
      m_open = false;
      m_step = 0;
      ++ProgressClosed;
    } else if (progress.Step != 0 && CancelWhen && m_flag != nullptr && CancelWhen(*this)) {
      m_flag->store(false);
    }
  }
  void SetContinueFlag(core::ContinueFlag* flag) override { m_flag = flag; }

  // Clicks Cancel once the step text names the given file and the file bar has moved past 0.
  void CancelDuring(const QString& fileName) {
    CancelWhen = [fileName](const ScriptedFrontEnd& fe) {
      return !fe.StepTexts.empty() && fe.StepTexts.back().endsWith(fileName) &&
             !fe.BarUpdates.empty() && fe.BarUpdates.back().File > 0;
    };
  }

  std::vector<Shown> Messages;
  std::deque<core::TReplaceAction> Answers;
  std::vector<QString> Questions;
  std::vector<QString> StepTexts;
  std::vector<Bars> BarUpdates;
  std::vector<int> TaskbarValues;
  std::vector<core::RunProgress> Values;
  std::vector<QThread*> Threads;  // the thread of every call
  std::vector<QString> Events;    // messages, questions, new steps and the closing, in order
  bool TaskbarActive = false;
  bool CanAsk = true;  // false: a front end without anyone to answer (a batch run without a terminal)
  int ProgressShown = 0;
  int ProgressClosed = 0;
  // Asked after every progress value while the display is open; true clears the flag.
  std::function<bool(const ScriptedFrontEnd&)> CancelWhen;
  // Called while a question is open, before it is answered (a user doing something meanwhile).
  std::function<void()> WhileAsking;
  // Called while a message is open, before it is closed (a box runs the event loop meanwhile).
  std::function<void()> WhileShowing;

 private:
  core::ContinueFlag* m_flag = nullptr;
  bool m_open = false;
  int m_step = 0;
};

}  // namespace vt::test
