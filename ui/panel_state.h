#pragma once
// The state the right-hand panels share with the main window: the file list, its selection,
// ValueInitOnly and the panels' current file. Owned by the main window, handed to every panel
// by reference; GUI thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QAbstractItemView>

class QItemSelectionModel;

namespace vt::core {
class FileList;
}

namespace vt::ui {

class PanelState : public QObject {
  Q_OBJECT

 public:
  PanelState(core::FileList& list, QObject* parent = nullptr);

  [[nodiscard]] core::FileList& List() const { return m_list; }

  // The list's view; set once by the main window. Until then nothing is selected.
  void SetView(QAbstractItemView* view);

  // The selected rows, in list order (ascending).
  [[nodiscard]] QList<int> SelectedRows() const;
  [[nodiscard]] int SelectedCount() const;

  // Marks the first row as selected (others stay selected) and scrolls it into view.
  void SelectFirst();
  void SelectAll();
  // Deselects every row; the selection-change handling runs once.
  void SelectNone();
  // Makes row the one selected row (the current row too) and scrolls it into view.
  void SelectOnly(int row);

  // Set right before the program changes one of its own sliders or tag fields; the change
  // handler of that control clears it and writes nothing back. Only ever set for a change
  // that does move the control.
  bool ValueInitOnly = false;

  // The file the speed panel shows and the preview plays (empty = none); set by the panels.
  [[nodiscard]] const QString& CurrentFilePath() const { return m_currentFilePath; }
  void SetCurrentFilePath(const QString& path) { m_currentFilePath = path; }

  // The tags panel's Autonumerate box: the next conversion numbers the tracks by list position.
  bool Autonumerate = false;

  // False while a conversion runs.
  [[nodiscard]] bool ListControlsEnabled() const { return m_listControlsEnabled; }
  // Called by the main window only (EnableDisableListControls).
  void SetListControlsEnabled(bool enable);
  // Called by the main window before a conversion starts; the preview stops on it.
  void RequestStopPreview() { Q_EMIT StopPreviewRequested(); }
  // Called by the main window after the Settings dialog stored new time-stretch values.
  void NotifyTimeStretchSettingsChanged() { Q_EMIT TimeStretchSettingsChanged(); }

 Q_SIGNALS:
  // The selection of the list changed (one signal per change, also when it became empty).
  void SelectionChanged();
  // The list controls were locked (false) for a conversion or unlocked (true) after it.
  void ListControlsEnabledChanged(bool enable);
  // A conversion is about to start: a running preview stops (as by its Stop button) now.
  void StopPreviewRequested();
  // The preferences' SequenceLength, SeekWindow and OverlapLength changed; a running preview
  // takes them at once.
  void TimeStretchSettingsChanged();

 private:
  [[nodiscard]] QItemSelectionModel* Selection() const;

  core::FileList& m_list;
  QPointer<QAbstractItemView> m_view;
  QString m_currentFilePath;
  bool m_listControlsEnabled = true;
};

}  // namespace vt::ui
