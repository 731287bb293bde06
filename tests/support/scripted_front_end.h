#pragma once
// A front end for tests: records every message, question and progress update in order; answers
// the overwrite question from a script; clears the continue flag at a scripted moment.

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "core/front_end.h"

namespace vt::test {

class ScriptedFrontEnd : public core::FrontEnd {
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
    Messages.push_back({kind, text});
  }

  // Answers in order; when the script runs out the answer is raCancel.
  core::TReplaceAction AskReplace(const QString& outputPath) override {
    Questions.push_back(outputPath);
    if (Answers.empty()) return core::TReplaceAction::raCancel;
    const core::TReplaceAction answer = Answers.front();
    Answers.pop_front();
    return answer;
  }

  void ShowProgress(core::ContinueFlag& continueFlag) override {
    m_flag = &continueFlag;
    ++ProgressShown;
  }
  void SetStepText(const QString& text) override { StepTexts.push_back(text); }
  void SetProgressBars(int fileValue, int overallValue) override {
    BarUpdates.push_back({fileValue, overallValue});
  }
  void StartTaskbarProgress() override { TaskbarActive = true; }
  void SetTaskbarProgress(int value) override { TaskbarValues.push_back(value); }
  void EndTaskbarProgress() override { TaskbarActive = false; }
  void HoldFinalProgress() override {}
  void CloseProgress() override {
    m_flag = nullptr;
    ++ProgressClosed;
  }
  void ProcessPendingEvents() override {
    ++EventRounds;
    if (CancelWhen && m_flag != nullptr && CancelWhen(*this)) m_flag->store(false);
  }
  void OpenFolder(const QString& folder) override { OpenedFolders.push_back(folder); }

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
  std::vector<QString> OpenedFolders;
  bool TaskbarActive = false;
  int ProgressShown = 0;
  int ProgressClosed = 0;
  int EventRounds = 0;
  // Asked at every round of pending events while the progress is shown; true clears the flag.
  std::function<bool(const ScriptedFrontEnd&)> CancelWhen;

 private:
  core::ContinueFlag* m_flag = nullptr;
};

}  // namespace vt::test
