#pragma once
// The seam between the core and whoever shows things to the user: the Qt window, the
// terminal of a batch run, or a scripted fake in tests. Called on the thread that runs the core.

#include <QString>

namespace vt::core {

enum class MessageKind { Error, Warning, Information };

// The title that goes with each kind: "Error", "Warning", "Information".
[[nodiscard]] QString MessageTitle(MessageKind kind);

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Shows one message and returns once the user has seen it (a box is closed, a line written).
  virtual void ShowMessage(MessageKind kind, const QString& text) = 0;
};

}  // namespace vt::core
