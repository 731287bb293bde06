#pragma once
// The Tags tab: edits the six tags of the one selected file in its list entry (never in the
// file), copies a field to every entry, numbers the tracks by list position, and steps
// through the list with Next and Prev. Shows the tab's prompt instead when not exactly one
// file is selected. GUI thread.

#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vt::core {
class FileList;
struct TTags;
}  // namespace vt::core

namespace vt::ui {

class PanelState;

class TagsPanel : public QWidget {
  Q_OBJECT
 public:
  // actNext, actPrev: the window's actions (Alt+Down, Alt+Up) that the Next and Prev buttons
  // trigger; prompt: the tab's message with its Select First button, shown instead of the
  // fields. The panel follows the state's selection from now on.
  TagsPanel(PanelState& state, QAction& actNext, QAction& actPrev, QWidget* prompt, QWidget* parent);

  // The fields, the All buttons and Next/Prev (and their actions' enabled state) get
  // visible; the prompt gets the opposite.
  void ShowTagControls(bool visible);

  // The Autonumerate check box, mirrored in the state's Autonumerate for the conversion, which
  // numbers the tracks by list position while it is checked. Kept while the program runs,
  // never stored.
  [[nodiscard]] bool Autonumerate() const;

  // The tag half of the selection change: shows the fields filled with the selected item's
  // tags when exactly one is selected, else the prompt.
  void vstFileListChange();

 private:
  void BuildControls();
  QPushButton* AddRow(QGridLayout* grid, int row, QLabel* label, QWidget* field, const char* allName,
                      const QString& allHint);
  void FillTags();
  [[nodiscard]] int SelectedRow() const;
  // Changes a field's text on the program's behalf: ValueInitOnly keeps its handler from
  // storing it. Nothing happens when the text is already there.
  void SetFieldText(QLineEdit* field, const QString& text);
  void SetMemoText(const QString& text);
  // Stores one change into the selected item, unless it is the program's own change.
  void StoreEdit(const std::function<void(core::TTags&)>& change);
  void CopyToAll(const std::function<void(core::TTags&)>& change);
  void RefreshAutonumber();

  void edTrackNoChange();
  void edTitleChange();
  void edArtistChange();
  void edAlbumChange();
  void edYearChange();
  void memCommentChange();
  void btTitleAllClick();
  void btArtistAllClick();
  void btAlbumAllClick();
  void btYearAllClick();
  void btCommentAllClick();
  void cbAutonumerateClick();
  void actNextExecute();
  void actPrevExecute();
  void MoveSelection(int step);

  PanelState& m_state;
  core::FileList& m_list;
  QAction& m_actNext;
  QAction& m_actPrev;
  QWidget* m_prompt = nullptr;
  bool m_storing = false;  // our own store is changing the item: no refill

  QWidget* pnTagFields = nullptr;
  QLabel* laTrackNo = nullptr;
  QLineEdit* edTrackNo = nullptr;
  QCheckBox* cbAutonumerate = nullptr;
  QLabel* laTitle = nullptr;
  QLineEdit* edTitle = nullptr;
  QPushButton* btTitleAll = nullptr;
  QLabel* laArtist = nullptr;
  QLineEdit* edArtist = nullptr;
  QPushButton* btArtistAll = nullptr;
  QLabel* laAlbum = nullptr;
  QLineEdit* edAlbum = nullptr;
  QPushButton* btAlbumAll = nullptr;
  QLabel* laYear = nullptr;
  QLineEdit* edYear = nullptr;
  QPushButton* btYearAll = nullptr;
  QLabel* laComment = nullptr;
  QPlainTextEdit* memComment = nullptr;
  QPushButton* btCommentAll = nullptr;
  QPushButton* btNext = nullptr;
  QPushButton* btPrev = nullptr;
};

}  // namespace vt::ui
