#pragma once
// A message that ends in a long list (the files an add could not take): its first line above
// the list, which scrolls inside a box that fits the screen, where a plain message box would
// grow with the list until its OK button left the screen. GUI thread.

#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <optional>

namespace vt::ui {

// The first line of a message and the lines after it, when more than maxInlineLines follow
// (empty lines left out); nothing when the message is short enough for a plain box.
struct ListMessage {
  QString Intro;
  QStringList Lines;
};
[[nodiscard]] std::optional<ListMessage> SplitListMessage(const QString& text, int maxInlineLines);

class ListMessageBox : public QDialog {
  Q_OBJECT
 public:
  ListMessageBox(QMessageBox::Icon icon, const QString& title, const ListMessage& message, QWidget* owner);
};

}  // namespace vt::ui
