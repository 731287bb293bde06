// The window in German, as a desktop whose language is German starts it: its menus, a dialog,
// a message and Qt's own buttons, and every menu's keys still one per entry.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "core/file_system.h"
#include "tests/support/private_user_folders.h"
#include "core/message_table.h"
#include "core/translations.h"
#include "tests/ui/main_window_list_fixture.h"
#include "ui/about_box.h"
#include "ui/conversion_setup_dialog.h"
#include "ui/settings_dialog.h"
#include "ui/main_actions.h"

namespace {

// The letter after a single "&", lower case; none for a caption without one.
QChar Mnemonic(const QString& caption) {
  // Stops one short of the end, so a trailing "&" with no letter after it is ignored and caption[i
  // + 1] stays in range.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      // A doubled "&" is a literal ampersand. Together with the loop's own step this passes over
      // both characters, so "A && &B" gives b.
      ++i;
      continue;
    }
    // Alt+letter does not depend on case, so "&Datei" and an entry with "&d" have to count as the
    // same key.
    return caption[i + 1].toLower();
  }
  return {};
}

using GermanWindowTest = MainWindowListTest;

TEST_F(GermanWindowTest, MenusDialogAndMessagesAreGerman) {
  Open();
  const auto title = [this](const char* name) { return m_window->findChild<QMenu*>(QString::fromLatin1(name))->title(); };
  EXPECT_EQ(title("miFile"), u"&Datei"_s);
  EXPECT_EQ(title("miEdit"), u"&Bearbeiten"_s);
  EXPECT_EQ(title("miHelp"), u"&Hilfe"_s);
  EXPECT_EQ(m_window->Actions().actAddFile->text(), u"Datei(en) &hinzufügen…"_s);
  EXPECT_EQ(m_window->Actions().actConvert->statusTip(), u"Optionen festlegen und alle Dateien der Liste konvertieren"_s);
  // The list's headers come from the message table.
  EXPECT_EQ(m_list.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"Dateiname"_s);

  // The dialogs take their texts when they are built, which works because main installs the
  // translation before any test runs.
  vt::ui::TfmConversionSetup setup(m_window.get());
  EXPECT_EQ(setup.windowTitle(), u"Konvertierung einrichten"_s);
  auto* pages = setup.findChild<QTabWidget*>(u"pcMain"_s);
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->tabText(0), u"Ausgabeoptionen"_s);
  vt::ui::TfmAbout about(m_window.get());
  EXPECT_EQ(about.windowTitle(), u"Über Velotune Pro"_s);
  EXPECT_EQ(about.findChild<QPushButton*>(u"btLicences"_s)->text(), u"&Lizenzen..."_s);

  // A message as the window shows it, in a box whose title and button are German too.
  QString boxTitle, boxText, boxButton;
  // ShowMessage blocks until its box is closed, so the reader is queued first and runs inside the
  // box's event loop. It copies the texts out while the box exists, and accept() lets ShowMessage
  // return. With no box found the strings stay empty and the checks below fail.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    boxTitle = box->windowTitle();
    boxText = box->text();
    boxButton = box->buttons().value(0)->text();
    box->accept();
  });
  m_frontEnd.ShowMessage(vt::core::MessageKind::Warning, vt::core::Message(vt::core::MessageId::NothingToConvert));
  EXPECT_EQ(boxTitle, u"Warnung"_s);
  EXPECT_EQ(boxText, u"Nichts zu konvertieren."_s);
  EXPECT_EQ(boxButton, u"OK"_s);
  // Qt's own texts come from Qt's German translation.
  QMessageBox question(QMessageBox::Question, u"?"_s, u"?"_s, QMessageBox::Yes | QMessageBox::No);
  // The box is never shown. Its standard buttons have their texts as soon as they are created.
  EXPECT_EQ(question.button(QMessageBox::Yes)->text(), u"&Ja"_s);
  EXPECT_EQ(question.button(QMessageBox::No)->text(), u"&Nein"_s);
}

TEST_F(GermanWindowTest, EveryMenuKeepsOneKeyPerEntry) {
  Open();
  // The search is recursive, so submenus are found as well and each becomes a group of its own.
  QList<QMenu*> menus = m_window->findChildren<QMenu*>();
  QStringList captions;
  for (QAction* action : m_window->menuBar()->actions()) captions << action->text();
  std::vector<std::pair<QString, QStringList>> groups{{u"menu bar"_s, captions}};
  for (QMenu* menu : menus) {
    QStringList entries;
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) entries << action->text();
    groups.emplace_back(menu->objectName(), entries);
  }
  for (const auto& [name, entries] : groups) {
    // A new set for each group: the same letter may serve in two different menus, but not twice in
    // one menu or twice in the menu bar.
    QSet<QChar> seen;
    for (const QString& entry : entries) {
      const QChar key = Mnemonic(entry);
      if (key.isNull()) continue;
      // Non-fatal, so one run lists every clash together with its menu and entry.
      EXPECT_FALSE(seen.contains(key)) << name.toStdString() << ": " << entry.toStdString();
      seen.insert(key);
    }
  }
}

// Which of a control's texts a case reads.
enum class Shown { Text, AccessibleName, ToolTip };

// Buttons and labels share no base class with a text() function, so each is tried in turn. The
// button branch covers check boxes and tool buttons too. Any other widget gives an empty string,
// which cannot match a German text.
QString ShownText(const QWidget* widget, Shown shown) {
  switch (shown) {
    case Shown::AccessibleName: return widget->accessibleName();
    case Shown::ToolTip: return widget->toolTip();
    case Shown::Text: break;
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  return {};
}

// One text of one control: the object name to look up, which of its texts to read and the German
// expected. A control with two texts to check, such as tbPracticeTools, takes two entries.
struct GermanControl {
  const char* Name;
  Shown Read;
  QString German;
};

// The controls of the pause, loudness and content settings, the practice tools and the speed
// captions, which came later than the rest, are German as well.
TEST_F(GermanWindowTest, LaterControlsAreGerman) {
  Open();
  vt::ui::TfmConversionSetup setup(m_window.get());
  vt::ui::TfmSettings settings(m_window.get());
  const std::vector<std::pair<const QWidget*, std::vector<GermanControl>>> windows{
      {&setup,
       {{"cbShortenPauses", Shown::Text, u"Pausen &kürzen über"_s},
        {"laPauseThreshold", Shown::Text, u"auf diese Länge; Pausenpegel"_s},
        {"sedLongestPause", Shown::AccessibleName, u"Längste Pause in Sekunden"_s},
        {"cbNormalizeLoudness", Shown::Text, u"&Lautheit normalisieren auf"_s},
        {"cmbLoudnessPreset", Shown::AccessibleName, u"Lautheitsvorgaben"_s},
        {"laTruePeakCeiling", Shown::Text, u"True-Peak-&Grenze"_s},
        {"cbDownmixToMono", Shown::Text, u"Zu &Mono mischen"_s}}},
      {&settings,
       {{"laStretchContent", Shown::Text, u"&Inhalt:"_s}, {"cmbStretchContent", Shown::AccessibleName, u"Inhalt:"_s}}},
      {m_window.get(),
       {{"tbPracticeTools", Shown::Text, u"Übungswerkzeuge"_s},
        {"tbPracticeTools", Shown::AccessibleName, u"Übungswerkzeuge"_s},
        {"btSaveLoop", Shown::Text, u"Benennen"_s},
        {"btRemoveNamedLoop", Shown::AccessibleName, u"Benannte Schleife entfernen"_s},
        {"chbCountIn", Shown::Text, u"Einzählen"_s},
        {"chbTrainerRepeat", Shown::AccessibleName, u"Trainer wiederholen"_s},
        {"spnTrainerEvery", Shown::AccessibleName, u"Durchläufe des Trainers je Schritt"_s},
        {"grpOverviewHeight", Shown::AccessibleName, u"Höhe der Übersicht"_s},
        {"laTempoBpm", Shown::ToolTip,
         u"Das Tempo der Datei in Schlägen pro Minute und das Tempo, in dem sie zu hören ist"_s}}}};
  for (const auto& [window, controls] : windows) {
    for (const GermanControl& control : controls) {
      const auto* widget = window->findChild<QWidget*>(QString::fromLatin1(control.Name));
      // A control that is not found ends the test, since the next line reads from it, while a
      // wrong text is noted and the rest are still compared.
      ASSERT_NE(widget, nullptr) << control.Name;
      EXPECT_EQ(ShownText(widget, control.Read), control.German) << control.Name;
    }
  }
}

// The keys (Alt+letter) within what is shown at once: each page of the Conversion Setup, the
// Settings dialog, and the practice tools beside the menu bar's.
TEST_F(GermanWindowTest, EveryPageKeepsOneKeyPerControl) {
  Open();
  vt::ui::TfmConversionSetup setup(m_window.get());
  vt::ui::TfmSettings settings(m_window.get());
  const auto captions = [](const QWidget* area) {
    QStringList found;
    for (const auto* button : area->findChildren<QAbstractButton*>()) found << button->text();
    // The "&" of a label makes a key only when the label has a buddy to pass the focus to, so
    // other labels are left out.
    for (const auto* label : area->findChildren<QLabel*>())
      if (label->buddy()) found << label->text();
    for (const auto* group : area->findChildren<QGroupBox*>()) found << group->title();
    return found;
  };
  std::vector<std::pair<QString, QStringList>> areas;
  auto* pages = setup.findChild<QTabWidget*>(u"pcMain"_s);
  ASSERT_NE(pages, nullptr);
  // Each page is an area of its own, because one page is shown at a time and two pages may use the
  // same letter.
  for (int i = 0; i < pages->count(); ++i) areas.emplace_back(pages->tabText(i), captions(pages->widget(i)));
  areas.emplace_back(settings.windowTitle(), captions(&settings));
  auto* practice = m_window->findChild<QWidget*>(u"pnPractice"_s);
  ASSERT_NE(practice, nullptr);
  QStringList practiceKeys = captions(practice);
  // The practice tools sit in the main window, where Alt+letter also reaches the menu bar, so both
  // must share one set of keys.
  for (QAction* action : m_window->menuBar()->actions()) practiceKeys << action->text();
  areas.emplace_back(u"practice tools"_s, practiceKeys);
  for (const auto& [area, entries] : areas) {
    // Guards against passing on nothing: an area whose captions were not found would have no keys
    // to clash. Captions without a key count here as well.
    EXPECT_GE(entries.size(), 3) << area.toStdString();
    QSet<QChar> seen;
    for (const QString& entry : entries) {
      const QChar key = Mnemonic(entry);
      if (key.isNull()) continue;
      EXPECT_FALSE(seen.contains(key)) << area.toStdString() << ": " << entry.toStdString();
      seen.insert(key);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The environment has to be set before QApplication is built, which chooses its platform from
  // it. With offscreen the tests need no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("LC_ALL", "C.UTF-8");
  // The desktop's language list, which outweighs LC_ALL; read when the locale is first asked.
  qputenv("LANGUAGE", "de");
  // Declared before the application, so the folders are in place when it starts and are destroyed
  // after it.
  const vt::test::PrivateUserFolders folders;
  QApplication app(argc, argv);
  // The first two letters are enough, so both "de" and "de_DE" pass. An empty result gives an
  // empty string and ends the run here with one clear message, where otherwise the German texts
  // would fail one by one.
  if (vt::core::InstallTranslations(app, vt::core::ProgramFolder()).value(0).left(2) != u"de"_s) {
    std::fprintf(stderr, "the German translation was not installed\n");
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
