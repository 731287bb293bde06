/*
 * Splits a long message into an introduction and a list, and shows them in a modal box of limited
 * size. SplitListMessage comes first and decides whether the list box is needed at all; its result
 * goes to the ListMessageBox constructor, which lays out the icon, introduction, list and OK
 * button. The constructor then measures the lines to choose the list's smallest size, and the
 * available screen area caps the whole box.
 */
#include "ui/list_message_box.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace vt::ui {
namespace {

constexpr int kShownLines = 12;          // rows of the list without scrolling
constexpr double kMostOfTheScreen = 0.7;  // of its width, for a list of long paths

QStyle::StandardPixmap PixmapOf(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Critical: return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Warning: return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Question: return QStyle::SP_MessageBoxQuestion;
    // NoIcon ends up here as well, so the box has a picture in every case.
    default: return QStyle::SP_MessageBoxInformation;
  }
}

}  // namespace

std::optional<ListMessage> SplitListMessage(const QString& text, int maxInlineLines) {
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(kLineBreak, Qt::SkipEmptyParts);
  // The first line is the introduction and does not count. With a limit of 10, a message of 11
  // non-empty lines has 10 after the first and stays plain, while 12 lines are split. An empty
  // text gives -1 here, so with a limit of zero or more takeFirst has a line to take.
  if (lines.size() - 1 <= maxInlineLines) return std::nullopt;
  ListMessage message;
  message.Intro = lines.takeFirst();
  message.Lines = std::move(lines);
  return message;
}

ListMessageBox::ListMessageBox(QMessageBox::Icon icon, const QString& title, const ListMessage& message,
                               QWidget* owner)
    : QDialog(owner) {
  setObjectName(QStringLiteral("MessageBox"));
  setWindowTitle(title);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  setSizeGripEnabled(true);

  auto* iconLabel = new QLabel(this);
  iconLabel->setObjectName(QStringLiteral("imIcon"));
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  iconLabel->setPixmap(style()->standardIcon(PixmapOf(icon), nullptr, this).pixmap(iconSize, iconSize));
  auto* intro = new QLabel(message.Intro, this);
  intro->setObjectName(QStringLiteral("laText"));
  intro->setWordWrap(true);
  intro->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* list = new QPlainTextEdit(this);
  list->setObjectName(QStringLiteral("memList"));
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  list->setPlainText(message.Lines.join(u'\n'));
  // A screen reader announces the list by the introduction without its final colon: "Not added:"
  // becomes "Not added". The copy is needed because remove changes the string it is called on.
  list->setAccessibleName(QString(message.Intro).remove(QRegularExpression(QStringLiteral(":\\s*$"))));
  intro->setBuddy(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setObjectName(QStringLiteral("bbButtons"));
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("btOK"));
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->addWidget(iconLabel, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(intro, 0, 1);
  layout->addWidget(list, 1, 1);
  layout->addWidget(buttons, 2, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(1, 1);

  // As wide as the longest line where the screen allows, a dozen lines tall; the rest scrolls.
  const QFontMetrics metrics(list->font());
  int widest = 0;
  for (const QString& line : message.Lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  const QRect room = (owner ? owner->screen() : screen())->availableGeometry();
  const int chrome = 2 * list->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
  // On a screen 1920 pixels wide the upper bound is 1344. A line of 2000 pixels therefore gives
  // 1344 and a horizontal scroll bar, and a line of 100 pixels on a usual style gives the lower
  // bound of 360.
  list->setMinimumWidth(std::clamp(widest + chrome, 360, static_cast<int>(room.width() * kMostOfTheScreen)));
  // Three lines make room for three, and forty make room for twelve, with the rest reached by
  // scrolling.
  list->setMinimumHeight(std::min(static_cast<int>(message.Lines.size()), kShownLines) * metrics.lineSpacing() +
                         2 * list->frameWidth() + 8);
  setMaximumSize(room.size());
  // The focus starts on OK and not in the list, so Space dismisses the box as well as Enter.
  ok->setFocus();
}

}  // namespace vt::ui
