#pragma once
// Hands the calls of several threads to a front end made for one, one call at a time: for a
// run converting several items at once on the caller's thread without a relay (tests, tools).
// Any thread.

#include <mutex>

#include "core/front_end.h"
#include "core/progress_observer.h"

namespace vt::conversion {

class SerializedFrontEnd final : public core::FrontEnd, public core::ProgressObserver {
 public:
  SerializedFrontEnd(core::FrontEnd& frontEnd, core::ProgressObserver& progress)
      : m_frontEnd(frontEnd), m_progress(progress) {}

  void ShowMessage(core::MessageKind kind, const QString& text) override;
  [[nodiscard]] core::TReplaceAction AskReplace(const QString& outputPath) override;
  [[nodiscard]] bool AsksReplace() const override { return m_frontEnd.AsksReplace(); }
  void ProgressChanged(const core::RunProgress& progress) override;
  void SetContinueFlag(core::ContinueFlag* flag) override;

 private:
  core::FrontEnd& m_frontEnd;
  core::ProgressObserver& m_progress;
  std::recursive_mutex m_mutex;
};

}  // namespace vt::conversion
