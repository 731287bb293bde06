#pragma once
// The program's main window: tool bar, the file list on the left, the speed and tags tabs on
// the right, the status bar, the main menu and the list's pop-up menu, and the commands behind
// them. Owns the state the panels share; the file list and the preferences are the program's.
// GUI thread.

#include <QMainWindow>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>

#include "conversion/conversion_job.h"
#include "ui/file_icon_cache.h"
#include "ui/main_actions.h"

class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

namespace vt::core {
class FileList;
struct Preferences;
}  // namespace vt::core

namespace vt::ui {

class FileListView;
class PanelState;
class QtFrontEnd;
class RunEndNotice;
class SelectPrompt;
class SpeedPanel;
class TagsPanel;

class TfmMain : public QMainWindow {
  Q_OBJECT

 public:
  // The paths a hand-over names, found off the GUI thread (core::FileList::PathSearch).
  using HandOverWalk = std::function<QStringList(const std::atomic<bool>& stop)>;

  // frontEnd shows the window's messages with this window as their owner.
  TfmMain(core::FileList& list, core::Preferences& prefs, QtFrontEnd& frontEnd, bool wmaSupported,
          QWidget* parent = nullptr);
  ~TfmMain() override;

  [[nodiscard]] PanelState& State() const { return *m_state; }
  [[nodiscard]] const MainActions& Actions() const { return m_actions; }
  [[nodiscard]] FileListView* FileListWidget() const { return vstFileList; }

  // The two tabs of the right panel (each page scrolls its contents when the window is too
  // small for them). A panel puts its controls into the tab's layout and
  // hides the tab's prompt while it shows them (ShowSpeedControls, ShowTagControls).
  [[nodiscard]] QWidget* SpeedSettingsTab() const { return tsSpeedSettings; }
  [[nodiscard]] QVBoxLayout* SpeedSettingsLayout() const;
  [[nodiscard]] SpeedPanel* SpeedSettings() const { return m_speedPanel; }
  // A note in status panel 0 until the next hint replaces it ("No sound output device: ...").
  void ShowStatusNote(const QString& text);
  [[nodiscard]] QWidget* TagsTab() const { return tsTags; }
  [[nodiscard]] QVBoxLayout* TagsLayout() const;

  // Returns at once: the paths are probed on all cores in the background, the files that decode
  // and are not listed yet appear in the paths' order, and the rest is reported at the end.
  void AddItemsToFileList(const QStringList& paths);
  // Files that a later start of the program handed over: found by walk on the list's scan
  // thread and added in the background, after the adds already under way and, during a run,
  // once it has ended; whenWalked is called once the walk has ended, whenIn once the files are
  // in. The window comes to the front at once; without a walk that is all.
  void TakeHandOver(HandOverWalk walk, const QByteArray& activationToken,
                    std::function<void()> whenWalked = {}, std::function<void()> whenIn = {});
  // Locks (false) or unlocks (true) the list and every command that changes it or starts a run.
  void EnableDisableListControls(bool enable);
  // The window takes files and folders dropped from a file manager from now on.
  void AcceptDroppedFiles();
  // The file-manager toggle learns whether vltext lies beside the program and is registered.
  void InitShellExtensionToggle();
  // Starts the conversion of the whole list (at least one item) with the current options as a
  // job on a worker and returns at once; the list stays locked until the job has finished.
  void StartConversion();
  [[nodiscard]] bool Converting() const { return m_converting; }

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The "File List" strip's colours, from the window's palette (again when it changes).
  void TintFileListHeader();
  // On the first show: taller, where the screen allows, until the whole speed tab (the
  // preview's Play and Stop too) is in view without scrolling.
  void FitHeightToSpeedTab();
  void BuildToolBar();
  void BuildMenus();
  void BuildViewMenu(QMenu* miView);
  // The View menu's sort marks follow the list's sort column, however it was sorted.
  void ShowSortColumn(int column, Qt::SortOrder order);
  QWidget* BuildFileListPanel();
  QWidget* BuildRightPanel();
  void BuildStatusBar();
  void ConnectList();
  // The layout the user left in the window's own settings file, when there is one.
  void RestoreLayout();
  void SaveLayout();

  void actAddFileExecute();
  void actAddDirectoryExecute();
  void actRemoveFromListExecute();
  void actClearListExecute();
  void actUndoExecute();
  void UpdateUndoEnabled();
  void actSelectAllExecute();
  void actSelectNoneExecute();
  void actInvertSelectionExecute();
  void actConvertExecute();
  void miExitClick();
  void miSettingsClick();
  void vstFileListContextMenu(const QPoint& position);
  void FirstItemAdded(int row);
  void AddProgress(int done, int total);
  void UpdateConvertEnabled();
  // After the job's last message and progress value: the hooks of the run's end.
  void FinishConversion(conversion::RunOutcome outcome);

  core::FileList& m_list;
  core::Preferences& m_prefs;
  QtFrontEnd& m_frontEnd;
  bool m_wmaSupported = true;
  bool m_converting = false;
  bool m_askingToQuit = false;  // the quit question of a run is open
  bool m_quitAfterRun = false;  // Yes to it: the window closes once the cancelled run has ended
  bool m_adding = false;
  // Hand-overs in the order they came, each added once the list is unlocked and no other add
  // is under way, so that the next AddFinished is its own.
  struct HandedOver {
    HandOverWalk Walk;
    std::function<void()> WhenWalked;
    std::function<void()> WhenIn;
  };
  std::deque<HandedOver> m_handedOver;
  std::function<void()> m_handOverAdding;  // of the hand-over being added; empty when none
  bool m_handOverInFlight = false;
  void AddNextHandOver();
  QTimer m_addProgressDelay;
  QPointer<conversion::ConversionJob> m_job;  // child of the window while a run is on
  QElapsedTimer m_runClock;                   // since the run's start
  RunEndNotice* m_runEndNotice = nullptr;
  FileIconCache m_icons;
  MainActions m_actions;
  PanelState* m_state = nullptr;

  QToolBar* tbMain = nullptr;
  QMenu* pmMain = nullptr;
  QActionGroup* m_sortColumns = nullptr;  // View > Sort by: one per column
  QAction* miSortReverse = nullptr;
  QAction* m_sortByMenu = nullptr;
  FileListView* vstFileList = nullptr;
  QTabWidget* pcRight = nullptr;
  QWidget* tsSpeedSettings = nullptr;
  QWidget* tsTags = nullptr;
  QWidget* m_speedContents = nullptr;  // inside tsSpeedSettings, which scrolls it
  QWidget* m_tagsContents = nullptr;   // inside tsTags
  SelectPrompt* m_speedPrompt = nullptr;
  SpeedPanel* m_speedPanel = nullptr;
  SelectPrompt* m_tagsPrompt = nullptr;
  TagsPanel* m_tagsPanel = nullptr;
  QLabel* m_fileListHeader = nullptr;
  bool m_shown = false;
  bool m_placed = false;  // size and position came from the last run
  QSplitter* m_splitter = nullptr;
  QLabel* m_hintPanel = nullptr;   // status panel 0
  QLabel* m_countPanel = nullptr;  // status panel 1
  QProgressBar* prbAdding = nullptr;  // beside panel 1 while a long add runs
};

}  // namespace vt::ui
