#pragma once
// A speed panel with its preview over a real file list, a plain list view for the selection
// and a scripted front end, without the main window. Files are real WAV tones, so that the
// preview decodes and plays them; by default it plays into a recording output.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeView>

#include <chrono>
#include <memory>
#include <thread>

#include "audio/probe_audio_file.h"
#include "tests/support/recording_audio_output.h"
#include "core/file_list.h"
#include "core/preferences.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/audio/watched_output.h"
#include "tests/support/scripted_front_end.h"
#include "ui/panel_state.h"
#include "ui/preview_panel.h"
#include "ui/speed_panel.h"

namespace vt::ui::testing {

class PanelFixture : public ::testing::Test {
 protected:
  PanelFixture() : m_list(audio::ProbeAudioFile, m_messages), m_state(m_list) {
    m_view.setModel(&m_list);
    m_view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_state.SetView(&m_view);
  }
  ~PanelFixture() override { m_panel.reset(); }

  // Builds the panel; output: what each start plays into (default: a real-time recording).
  void MakePanel(PreviewPanel::OutputFactory output = {}) {
    if (!output) {
      output = [this] {
        auto recording = std::make_unique<audio::RecordingAudioOutput>(
            audio::RecordingAudioOutput::Options{.PeriodFrames = 1024, .Pace = 1.0, .SkipSilence = false});
        m_output = recording.get();
        auto watched = std::make_unique<audio::testing::WatchedOutput>(std::move(recording));
        m_watched = watched.get();
        return watched;
      };
    }
    m_panel = std::make_unique<SpeedPanel>(m_state, nullptr, PreviewPanel::Setup{&m_messages, &m_prefs, output},
                                           QChar(u'.'));
  }

  // A tone file of the given length, added to the list; returns its row.
  int AddTone(const QString& name, double seconds, int rate = 44100, double hz = 440) {
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(audio::testing::WriteTestWav(path, rate, 2, audio::testing::Sine(hz, seconds, rate, 2)));
    m_list.AddItemsToFileList({path});
    return m_list.Count() - 1;
  }
  void Select(std::initializer_list<int> rows) {
    for (int row : rows) {
      m_view.selectionModel()->select(m_list.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  void SelectOnly(int row) {
    m_view.selectionModel()->select(m_list.index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  void SelectNone() { m_view.selectionModel()->clearSelection(); }

  template <typename W>
  W* Child(const char* name) const {
    auto* widget = m_panel->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QSlider* Slider(const char* name) const { return Child<QSlider>(name); }
  QString Text(const char* label) const { return Child<QLabel>(label)->text(); }
  PreviewPanel& Preview() const { return m_panel->Preview(); }

  // Waits (turning the event loop) until the condition holds; false after the timeout.
  template <typename Pred>
  static bool WaitFor(Pred pred, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  QTemporaryDir m_dir;
  test::ScriptedFrontEnd m_messages;
  core::Preferences m_prefs;
  core::FileList m_list;
  QTreeView m_view;
  PanelState m_state;
  std::unique_ptr<SpeedPanel> m_panel;
  audio::RecordingAudioOutput* m_output = nullptr;  // the latest start's, owned by its player
  audio::testing::WatchedOutput* m_watched = nullptr;  // in front of m_output, by default
};

}  // namespace vt::ui::testing
