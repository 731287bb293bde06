// The window and its dialogs for a keyboard and screen-reader user: every control that Tab
// reaches has a name an assistive tool can read, Tab visits the controls in reading order
// (down a column, left to right across a row) and reaches every enabled one without being
// trapped in a field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/preferences.h"
#include "tests/support/scripted_front_end.h"
#include "ui/about_box.h"
#include "ui/conversion_setup_dialog.h"
#include "ui/main_window.h"
#include "ui/panel_state.h"
#include "ui/progress_window.h"
#include "ui/qt_front_end.h"
#include "ui/replace_dialog.h"
#include "ui/settings_dialog.h"

namespace {

using namespace Qt::StringLiterals;

std::string Describe(const QWidget* w) {
  return (QString::fromLatin1(w->metaObject()->className()) + u" '"_s + w->objectName() + u"'"_s).toStdString();
}

// The name a screen reader announces for the control: its own accessible name, else the
// caption of a button or tab, else the text of the label whose buddy it is. (For a combo box or
// a field the toolkit reports the value as the name, which names nothing.)
QString AccessibleName(QWidget* w) {
  if (!w->accessibleName().trimmed().isEmpty()) return w->accessibleName().trimmed();
  if (qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QTabBar*>(w) != nullptr) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface == nullptr ? QString() : iface->text(QAccessible::Name).trimmed();
  }
  for (const QLabel* label : w->window()->findChildren<QLabel*>())
    if (label->buddy() == w) return QString(label->text()).remove(u'&').trimmed();
  return {};
}

// A label's caption as it is read: without the mnemonic marker and the closing colon.
QString PlainLabel(QString text) {
  text.remove(u'&');
  if (text.endsWith(u':')) text.chop(1);
  return text.trimmed();
}

// The controls a user can reach with Tab: shown, enabled, taking focus by Tab, in this window.
std::vector<QWidget*> TabStops(QWidget* window) {
  std::vector<QWidget*> stops;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisible() || !w->isEnabled()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) == 0 || w->focusProxy() != nullptr) continue;
    stops.push_back(w);
  }
  return stops;
}

void Activate(QWidget* window) {
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Presses Tab from the first stop until focus comes back to it; the widgets it visited.
std::vector<QWidget*> WalkWithTab(QWidget* window, QWidget* first) {
  first->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  std::vector<QWidget*> visited;
  QWidget* current = QApplication::focusWidget();
  for (int i = 0; i < 300 && current != nullptr; ++i) {
    visited.push_back(current);
    QTest::keyClick(current, Qt::Key_Tab);
    QApplication::processEvents();
    QWidget* next = QApplication::focusWidget();
    // Back at the start, or stuck in place (then the controls after it show as never reached).
    if (next == first || next == current) break;
    current = next;
  }
  (void)window;
  return visited;
}

QRect Frame(QWidget* w, QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

bool OverlapHorizontally(const QRect& a, const QRect& b) { return b.left() <= a.right() && a.left() <= b.right(); }

// Reading order broken from one stop to the next: the next lies above, or left of it in the same
// row. Going up is reading order only when it moves to the next of two panels side by side (the
// list, then the tabs beside it), not between two controls of one layout.
bool GoesBack(QWidget* a, QWidget* b, QWidget* window) {
  const QRect ra = Frame(a, window);
  const QRect rb = Frame(b, window);
  const bool sameRow = rb.top() <= ra.bottom() && ra.top() <= rb.bottom();
  const bool above = rb.bottom() < ra.top();
  const bool left = sameRow && rb.right() < ra.left();
  if (!above && !left) return false;
  // The children of the nearest common ancestor that hold a and b.
  QWidget* ca = a;
  QWidget* cb = b;
  for (;;) {
    QWidget* cbi = b;
    while (cbi != nullptr && cbi->parentWidget() != ca->parentWidget()) cbi = cbi->parentWidget();
    if (cbi != nullptr) {
      cb = cbi;
      break;
    }
    ca = ca->parentWidget();
    if (ca == nullptr || ca == window) return true;
  }
  const bool panels = ca != a && cb != b && !OverlapHorizontally(Frame(ca, window), Frame(cb, window));
  return !(above && panels);
}

// Every stop named, Tab visits each once in reading order and comes back round.
void CheckKeyboardAccess(QWidget* window, const std::string& where) {
  SCOPED_TRACE(where);
  QApplication::processEvents();
  const std::vector<QWidget*> stops = TabStops(window);
  ASSERT_FALSE(stops.empty());
  for (QWidget* w : stops) EXPECT_FALSE(AccessibleName(w).isEmpty()) << Describe(w) << " has no accessible name";

  // Start where the chain begins: the first stop in the focus chain after the window.
  QWidget* first = nullptr;
  for (QWidget* w = window->nextInFocusChain(); w != window && first == nullptr; w = w->nextInFocusChain())
    if (std::find(stops.begin(), stops.end(), w) != stops.end()) first = w;
  ASSERT_NE(first, nullptr);
  const std::vector<QWidget*> visited = WalkWithTab(window, first);
  if (qEnvironmentVariableIsSet("VT_SHOW_TAB_ORDER"))
    for (QWidget* w : visited)
      qInfo("%s: %s \"%s\" %d,%d", where.c_str(), Describe(w).c_str(), qPrintable(AccessibleName(w)),
            Frame(w, window).x(), Frame(w, window).y());

  std::set<QWidget*> seen;
  for (QWidget* w : visited) EXPECT_TRUE(seen.insert(w).second) << "Tab stays in or returns to " << Describe(w);
  for (QWidget* w : stops) EXPECT_TRUE(seen.count(w) == 1) << "Tab never reaches " << Describe(w);
  for (size_t i = 1; i < visited.size(); ++i)
    EXPECT_FALSE(GoesBack(visited[i - 1], visited[i], window))
        << "Tab goes back from " << Describe(visited[i - 1]) << " to " << Describe(visited[i]);
}

class AccessibilityTest : public testing::Test {
 protected:
  AccessibilityTest()
      : m_list([](const QString& path) {
          return path.startsWith(u"/listed/"_s) ? std::optional<vt::core::ProbeResult>(vt::core::ProbeResult{})
                                                : std::optional<vt::core::ProbeResult>();
        }, m_messages) {
    m_prefs.IniPath = m_dir.filePath(u"Velotool.ini"_s);
  }

  QTemporaryDir m_dir;
  vt::test::ScriptedFrontEnd m_messages;
  vt::core::FileList m_list;
  vt::core::Preferences m_prefs;
  vt::ui::QtFrontEnd m_frontEnd;
};

// What a screen reader hears for each combo box: the label's text as its name, the choice as
// its value (Qt's own interface gives the value under both on this platform).
TEST_F(AccessibilityTest, ComboBoxesAreNamedByTheirLabelsNotByTheirValues) {
  vt::ui::TfmConversionSetup setup(nullptr);
  setup.ApplyPreferences(m_prefs.Conversion);
  vt::ui::TfmSettings settings(nullptr);
  settings.ApplyPreferences(m_prefs);
  int combos = 0;
  for (QWidget* window : {static_cast<QWidget*>(&setup), static_cast<QWidget*>(&settings)}) {
    Activate(window);
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
      SCOPED_TRACE(Describe(combo));
      QString label;
      for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == combo) label = PlainLabel(l->text());
      if (label.isEmpty()) label = combo->accessibleName();  // the format's group box caption
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(combo);
      ASSERT_NE(iface, nullptr);
      EXPECT_EQ(PlainLabel(iface->text(QAccessible::Name)), label);
      EXPECT_EQ(iface->text(QAccessible::Value), combo->currentText());
      EXPECT_EQ(iface->role(), QAccessible::ComboBox);
      ASSERT_GE(iface->childCount(), 1);
      EXPECT_EQ(iface->child(0)->object(), combo->view());
      ++combos;
    }
  }
  EXPECT_EQ(combos, 14);  // M4B, FLAC and Opus brought one each; the loudness presets and the content one each
}

TEST_F(AccessibilityTest, MainWindowWithEachTabIsNamedAndTabbedInReadingOrder) {
  ASSERT_EQ(m_list.AddItemsToFileList({u"/listed/a.mp3"_s, u"/listed/b.mp3"_s}).AddedCount, 2);
  vt::ui::TfmMain window(m_list, m_prefs, m_frontEnd, true);
  window.resize(1000, 760);
  Activate(&window);
  auto* tabs = window.findChild<QTabWidget*>(u"pcRight"_s);
  if (tabs == nullptr) tabs = window.findChildren<QTabWidget*>().value(0);
  ASSERT_NE(tabs, nullptr);
  for (int selected : {0, 1}) {
    if (selected == 0) window.State().SelectNone(); else window.State().SelectOnly(0);
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      CheckKeyboardAccess(&window, "main window, selected " + std::to_string(selected) + ", page " +
                                       tabs->tabText(page).toStdString());
    }
  }
}

TEST_F(AccessibilityTest, ConversionSetupEveryPageAndFormatIsNamedAndTabbedInReadingOrder) {
  vt::ui::TfmConversionSetup dialog(nullptr);
  dialog.ApplyPreferences(m_prefs.Conversion);
  Activate(&dialog);
  auto* pages = dialog.findChildren<QTabWidget*>().value(0);
  ASSERT_NE(pages, nullptr);
  auto* format = dialog.findChild<QComboBox*>(u"cmbFormat"_s);
  ASSERT_NE(format, nullptr);
  for (int f = 0; f < format->count(); ++f) {
    format->setCurrentIndex(f);
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      CheckKeyboardAccess(&dialog, "setup, format " + format->itemText(f).toStdString() + ", page " +
                                       pages->tabText(page).toStdString());
    }
  }
}

TEST_F(AccessibilityTest, SettingsAboutReplaceAndProgressAreNamedAndTabbedInReadingOrder) {
  {
    vt::ui::TfmSettings dialog(nullptr);
    dialog.ApplyPreferences(m_prefs);
    Activate(&dialog);
    CheckKeyboardAccess(&dialog, "settings");
    if (auto* engine = dialog.findChild<QComboBox*>(u"cmbTimeStretchEngine"_s); engine != nullptr) {
      engine->setCurrentIndex(engine->count() - 1);
      CheckKeyboardAccess(&dialog, "settings, last engine");
    }
  }
  {
    vt::ui::TfmAbout dialog(nullptr);
    Activate(&dialog);
    CheckKeyboardAccess(&dialog, "about");
  }
  {
    vt::ui::ReplaceDialog dialog(u"/out/a.mp3"_s, nullptr);
    Activate(&dialog);
    CheckKeyboardAccess(&dialog, "replace");
  }
  {
    vt::core::ContinueFlag flag;
    vt::ui::ProgressWindow dialog(&flag, nullptr);
    Activate(&dialog);
    CheckKeyboardAccess(&dialog, "progress");
    dialog.SetContinueFlag(nullptr);
  }
}

}  // namespace
