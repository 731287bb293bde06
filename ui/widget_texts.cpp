/*
 * Helpers that split hints, look up icons and clean captions; NamedButton combines SetHint and
 * PlainCaption so that a button's texts all come from one caption and one hint.
 */
#include "ui/widget_texts.h"

#include <QPushButton>

#include <QAction>
#include <QWidget>

namespace vt::ui {

void SetHint(QAction* action, const QString& hint) {
  // Only the first bar splits: "Open|Open a file" has it at 4, giving "Open" and "Open a file".
  // Without one, indexOf returns -1.
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  action->setToolTip(bar < 0 ? hint : hint.left(bar));
  action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void SetHint(QWidget* widget, const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  widget->setToolTip(bar < 0 ? hint : hint.left(bar));
  widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QIcon ThemeIcon(const QString& themeName, const QString& fallbackFile) {
  return QIcon::fromTheme(themeName, QIcon(QStringLiteral(":/icons/") + fallbackFile));
}

QIcon ProgramIcon() {
  return QIcon::fromTheme(QStringLiteral("velotune-pro"), QIcon(QStringLiteral(":/icons/velotune-pro.svg")));
}

QString PlainCaption(const QString& caption) {
  QString plain;
  plain.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&')) {
      // The extra ++i consumes the second marker of a pair, so "Save && E&xit" becomes "Save &
      // Exit". A lone marker at the end is dropped.
      if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) plain += caption[++i];
      continue;
    }
    plain += caption[i];
  }
  return plain;
}

QPushButton* NamedButton(const char* name, const QString& caption, const QString& hint, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(PlainCaption(caption));
  SetHint(button, hint);
  return button;
}

}  // namespace vt::ui
