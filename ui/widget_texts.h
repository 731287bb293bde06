#pragma once
// Small helpers that give widgets and actions their texts and icons the same way everywhere:
// hints, accessible names, theme icons with the program's own fallbacks. GUI thread.

#include <QIcon>
#include <QString>

class QAction;
class QPushButton;
class QWidget;

namespace vt::ui {

// A hint of the form "short|long" gives its short part as the tool tip and its long part as
// the status tip; a hint without a bar is both.
void SetHint(QAction* action, const QString& hint);
void SetHint(QWidget* widget, const QString& hint);

// A push button with its object name, its hint, and its caption (without mnemonic markers)
// as its accessible name.
[[nodiscard]] QPushButton* NamedButton(const char* name, const QString& caption, const QString& hint,
                                       QWidget* parent);

// The desktop theme's icon of that name, else ours from the program's resources.
[[nodiscard]] QIcon ThemeIcon(const QString& themeName, const QString& fallbackFile);
// The program's own icon (the hicolor one that is installed with it).
[[nodiscard]] QIcon ProgramIcon();

// A caption without its mnemonic markers ("&Add File(s)…" -> "Add File(s)…", "&&" -> "&"),
// as an accessible name or a dialog title takes it.
[[nodiscard]] QString PlainCaption(const QString& caption);

}  // namespace vt::ui
