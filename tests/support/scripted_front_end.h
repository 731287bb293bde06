#pragma once
// A front end for tests: records every message in order; later answers come from a script.

#include <QString>
#include <vector>

#include "core/front_end.h"

namespace vt::test {

class ScriptedFrontEnd : public core::FrontEnd {
 public:
  struct Shown {
    core::MessageKind Kind;
    QString Text;
  };

  void ShowMessage(core::MessageKind kind, const QString& text) override {
    Messages.push_back({kind, text});
  }

  std::vector<Shown> Messages;
};

}  // namespace vt::test
