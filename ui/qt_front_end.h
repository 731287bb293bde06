#pragma once
// The front end of the window: message boxes with the title and icon of their kind, owned by
// a window or, before the main window exists, by none. GUI thread.

#include <QPointer>
#include <QWidget>

#include "core/front_end.h"

namespace vt::ui {

class QtFrontEnd : public core::FrontEnd {
 public:
  explicit QtFrontEnd(QWidget* owner = nullptr) : m_owner(owner) {}
  void SetOwner(QWidget* owner) { m_owner = owner; }
  void ShowMessage(core::MessageKind kind, const QString& text) override;
  // Until the window's own Replace dialog exists: a message box with the same answers.
  [[nodiscard]] core::TReplaceAction AskReplace(const QString& outputPath) override;
  void ProcessPendingEvents() override;
  void OpenFolder(const QString& folder) override;

 private:
  QPointer<QWidget> m_owner;
};

}  // namespace vt::ui
