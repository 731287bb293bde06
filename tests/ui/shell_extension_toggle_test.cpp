// The shell-extension toggle against the real vltext and a private home folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "ui/shell_extension_toggle.h"

namespace {

using namespace Qt::StringLiterals;

// VT_BUILD_DIR must be a string literal, because it is joined with "/vltext" at compile time.
const QString kVltext = QStringLiteral(VT_BUILD_DIR "/vltext");
constexpr int kWaitMs = 60000;  // generous: the machine may be busy

// Each test gets a fresh fixture, and so an empty home folder. The changed environment goes to the
// toggle and to the directly started vltext, while the test process keeps its own.
class ShellExtensionToggleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_home.isValid());
    m_environment.insert(u"HOME"_s, m_home.path());
    // Under the XDG rules a set XDG_DATA_HOME replaces $HOME/.local/share, and the entries would
    // land outside the folders that EntryFiles looks in.
    m_environment.remove(u"XDG_DATA_HOME"_s);
  }

  // The three file managers' entries below the private home.
  QStringList EntryFiles() const {
    const QString data = m_home.filePath(u".local/share/"_s);
    return {data + u"kio/servicemenus/velotune-pro.desktop"_s, data + u"nautilus/scripts/Process in Velotune"_s,
            data + u"nemo/actions/velotune-pro.nemo_action"_s};
  }
  int EntriesPresent() const {
    int n = 0;
    for (const QString& f : EntryFiles()) n += QFileInfo::exists(f) ? 1 : 0;
    return n;
  }
  // Asks vltext directly, apart from the toggle. The tests expect 0 with the entries registered
  // and 1 without them.
  int VltextStatus() const {
    QProcess p;
    p.setProcessEnvironment(m_environment);
    p.start(kVltext, {u"--status"_s});
    p.waitForFinished(kWaitMs);
    return p.exitCode();
  }
  // Triggers the action and waits until the caption has followed vltext's answer.
  void TriggerAndSettle(vt::ui::ShellExtensionToggle& toggle) {
    // wait() counts signals that arrive while it runs the event loop, so the answer must come
    // after trigger() has returned. The disabled state is checked before that loop starts.
    QSignalSpy settled(&toggle, &vt::ui::ShellExtensionToggle::StateSettled);
    m_action.trigger();
    EXPECT_FALSE(m_action.isEnabled());  // no second run while vltext works
    ASSERT_TRUE(settled.wait(kWaitMs));
  }

  QTemporaryDir m_home;
  QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
  QAction m_action{u"x"_s};
};

TEST_F(ShellExtensionToggleTest, RegisterAddsTheThreeEntriesAndUnregisterRemovesThem) {
  // A missing build fails here at once instead of as a timeout further down.
  ASSERT_TRUE(QFileInfo(kVltext).isExecutable());
  vt::ui::ShellExtensionToggle toggle(m_action, kVltext, nullptr, m_environment);
  QSignalSpy settled(&toggle, &vt::ui::ShellExtensionToggle::StateSettled);
  toggle.Initialize();
  ASSERT_TRUE(settled.wait(kWaitMs));
  EXPECT_TRUE(m_action.isEnabled());
  EXPECT_EQ(m_action.text(), u"&Register Shell Extension"_s);
  EXPECT_EQ(toggle.Tag(), 0);

  TriggerAndSettle(toggle);
  EXPECT_EQ(EntriesPresent(), 3);
  EXPECT_EQ(VltextStatus(), 0);
  EXPECT_EQ(m_action.text(), u"Un&register Shell Extension"_s);
  EXPECT_EQ(toggle.Tag(), 1);
  EXPECT_TRUE(m_action.isEnabled());

  // The same action now does the reverse, since its direction follows the last settled state.
  TriggerAndSettle(toggle);
  EXPECT_EQ(EntriesPresent(), 0);
  EXPECT_EQ(VltextStatus(), 1);
  EXPECT_EQ(m_action.text(), u"&Register Shell Extension"_s);
  EXPECT_EQ(toggle.Tag(), 0);
  // The folders that registering made for the entries go with them.
  EXPECT_FALSE(QFileInfo(EntryFiles()[2]).dir().exists());
}

TEST_F(ShellExtensionToggleTest, EntriesInstalledBeforeTheStartShowUnregister) {
  QProcess p;
  p.setProcessEnvironment(m_environment);
  // Registers without the toggle, which must then learn the state from vltext and not from a run
  // of its own.
  p.start(kVltext, {u"--register"_s});
  ASSERT_TRUE(p.waitForFinished(kWaitMs));
  ASSERT_EQ(p.exitCode(), 0);
  vt::ui::ShellExtensionToggle toggle(m_action, kVltext, nullptr, m_environment);
  QSignalSpy settled(&toggle, &vt::ui::ShellExtensionToggle::StateSettled);
  toggle.Initialize();
  ASSERT_TRUE(settled.wait(kWaitMs));
  EXPECT_EQ(m_action.text(), u"Un&register Shell Extension"_s);
  EXPECT_EQ(toggle.Tag(), 1);
}

TEST_F(ShellExtensionToggleTest, WithoutVltextBesideTheProgramTheActionStaysDisabled) {
  // The path points into the empty private home, where no such program exists. No wait is needed:
  // the action must be disabled when Initialize returns.
  vt::ui::ShellExtensionToggle toggle(m_action, m_home.filePath(u"vltext"_s), nullptr, m_environment);
  toggle.Initialize();
  EXPECT_FALSE(m_action.isEnabled());
  EXPECT_FALSE(toggle.IsBusy());
  // QAction::trigger does nothing on a disabled action, so it is enabled here to reach the
  // toggle's own check.
  m_action.setEnabled(true);  // even forced, a trigger starts nothing
  m_action.trigger();
  EXPECT_FALSE(toggle.IsBusy());
  EXPECT_EQ(m_action.text(), u"&Register Shell Extension"_s);
}

TEST_F(ShellExtensionToggleTest, FailureShowsVltextsReasonAndKeepsTheCaption) {
  // A plain file where Dolphin's folder must go: no entry can be written, as root too.
  ASSERT_TRUE(QDir(m_home.path()).mkpath(u".local/share"_s));
  QFile blocker(m_home.filePath(u".local/share/kio"_s));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  QWidget owner;
  vt::ui::ShellExtensionToggle toggle(m_action, kVltext, &owner, m_environment);
  QSignalSpy settled(&toggle, &vt::ui::ShellExtensionToggle::StateSettled);
  toggle.Initialize();
  ASSERT_TRUE(settled.wait(kWaitMs));

  QString title, text;
  QWidget* parent = nullptr;
  // The error box is modal and opens while TriggerAndSettle waits, so a timer has to find and
  // close it from within the event loop.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Title, text and parent are copied before accept(), as the box may be gone once the wait is
      // over.
      title = box->windowTitle();
      text = box->text();
      parent = box->parentWidget();
      box->accept();
    }
  });
  poll.start();
  TriggerAndSettle(toggle);
  poll.stop();
  EXPECT_EQ(title, u"Error"_s);
  EXPECT_TRUE(text.startsWith(u"The shell extension could not be registered:\n"_s)) << text.toStdString();
  // vltext's own reason names the file it could not write, without its "vltext:" prefix.
  EXPECT_TRUE(text.contains(u"velotune-pro.desktop"_s)) << text.toStdString();
  EXPECT_FALSE(text.contains(u"vltext: "_s)) << text.toStdString();
  EXPECT_EQ(parent, &owner);
  // The blocker stands in the way of the first entry's folder only, yet none of the three may be
  // left after a failed registration.
  EXPECT_EQ(EntriesPresent(), 0);
  EXPECT_EQ(m_action.text(), u"&Register Shell Extension"_s);
  EXPECT_EQ(toggle.Tag(), 0);
  EXPECT_TRUE(m_action.isEnabled());
}

}  // namespace
