#pragma once
// The front end of a batch run without a display: every message is one line on standard
// error, "Title: text". Main thread.

#include <cstdio>

#include "core/front_end.h"

namespace vt::app {

class TerminalFrontEnd : public core::FrontEnd {
 public:
  explicit TerminalFrontEnd(std::FILE* err = stderr) : m_err(err) {}
  void ShowMessage(core::MessageKind kind, const QString& text) override;

 private:
  std::FILE* m_err;
};

}  // namespace vt::app
