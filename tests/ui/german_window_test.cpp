// The window in German, as a desktop whose language is German starts it: its menus, a dialog,
// a message and Qt's own buttons, and every menu's keys still one per entry.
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
#include "ui/main_actions.h"

namespace {

// The letter after a single "&", lower case; none for a caption without one.
QChar Mnemonic(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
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
  EXPECT_EQ(question.button(QMessageBox::Yes)->text(), u"&Ja"_s);
  EXPECT_EQ(question.button(QMessageBox::No)->text(), u"&Nein"_s);
}

TEST_F(GermanWindowTest, EveryMenuKeepsOneKeyPerEntry) {
  Open();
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
    QSet<QChar> seen;
    for (const QString& entry : entries) {
      const QChar key = Mnemonic(entry);
      if (key.isNull()) continue;
      EXPECT_FALSE(seen.contains(key)) << name.toStdString() << ": " << entry.toStdString();
      seen.insert(key);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("LC_ALL", "C.UTF-8");
  // The desktop's language list, which outweighs LC_ALL; read when the locale is first asked.
  qputenv("LANGUAGE", "de");
  const vt::test::PrivateUserFolders folders;
  QApplication app(argc, argv);
  if (vt::core::InstallTranslations(app, vt::core::ProgramFolder()).value(0).left(2) != u"de"_s) {
    std::fprintf(stderr, "the German translation was not installed\n");
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
