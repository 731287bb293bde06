#pragma once
// The main window over a real file list whose files exist on disk; the probe "decodes" the
// files a test declares. Shared by the tests of the list and of the window's commands.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "core/file_list.h"
#include "core/file_name_bytes.h"
#include "core/preferences.h"
#include "tests/support/scripted_front_end.h"
#include "ui/file_list_view.h"
#include "ui/main_window.h"
#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;
using vt::core::ProbeResult;

// The files exist on disk (so that folder scans find them); probing "decodes" those the test
// declares and refuses the others.
class MainWindowListTest : public testing::Test {
 protected:
  MainWindowListTest()
      : m_list(
            [this](const QString& path) -> std::optional<ProbeResult> {
              const auto it = m_decodable.find(path);
              if (it == m_decodable.end()) return std::nullopt;
              return it->second;
            },
            m_messages) {
    m_prefs.IniPath = m_dir.filePath(u"Velotool.ini"_s);
  }

  QString MakeFile(const QString& relative, std::optional<std::uint32_t> duration = 180) {
    const QString path = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    if (duration) {
      ProbeResult probed;
      probed.Duration = *duration;
      probed.Bitrate = 128000;
      probed.SampleRate = 44100;
      probed.Channels = 2;
      m_decodable[path] = probed;
    }
    return path;
  }

  // An empty file under these very bytes, which the probe takes for a one-minute song.
  bool MakeDecodable(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ProbeResult probed;
    probed.Duration = 60;
    m_decodable[vt::core::DecodeFileName(path)] = probed;
    return true;
  }

  void Open() {
    m_window = std::make_unique<vt::ui::TfmMain>(m_list, m_prefs, m_frontEnd, true);
    m_window->resize(1200, 500);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
  }

  void AddAndWait(const QStringList& paths) {
    m_window->AddItemsToFileList(paths);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_list.IsAdding(); }, 30000));
  }

  // How many adds the window has made or put off to the event loop finish from here on: an
  // empty add, put off the same way after them and so queued behind them all, is waited for.
  // Not a wait of some time after which nothing should have happened: an add the window should
  // not have made is in before this returns.
  int AddsBeforeAMarker() {
    int finished = 0;
    bool markerQueued = false;
    const QObject counter;
    QObject::connect(&m_list, &vt::core::FileList::AddFinished, &counter, [&finished] { ++finished; });
    QTimer::singleShot(0, &counter, [&] {
      m_list.AddItemsToFileListAsync({});
      markerQueued = true;
    });
    if (!QTest::qWaitFor([&] { return markerQueued && !m_list.IsAdding(); }, 30000)) return -1;
    return finished - 1;
  }

  QStringList Names() const {
    QStringList names;
    for (int row = 0; row < m_list.Count(); ++row) names.append(m_list.Item(row).FileName);
    return names;
  }

  void ClickHeader(int column, Qt::MouseButton button = Qt::LeftButton) {
    QHeaderView* header = m_window->FileListWidget()->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), button, Qt::NoModifier, at);
  }

  QTemporaryDir m_dir;
  std::map<QString, ProbeResult> m_decodable;
  vt::test::ScriptedFrontEnd m_messages;
  vt::core::FileList m_list;
  vt::core::Preferences m_prefs;
  vt::ui::QtFrontEnd m_frontEnd;
  std::unique_ptr<vt::ui::TfmMain> m_window;
};

}  // namespace
