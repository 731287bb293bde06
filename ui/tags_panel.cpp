#include "ui/tags_panel.h"

#include <QCoreApplication>

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <iterator>
#include <limits>

#include "core/file_list.h"
#include "ui/panel_state.h"

namespace vt::ui {

namespace {

constexpr int kTrackNoDigits = 3;
constexpr int kYearDigits = 4;

// A negative number stands for no value and gives an empty field; 0 is shown as "0".
QString NumberText(int number) { return number < 0 ? QString() : QString::number(number); }

// The memo keeps lines as paragraphs; the comment holds them with "\n" between.
QString MemoText(const QPlainTextEdit* memo) {
  // Raw text, unlike toPlainText(), keeps non-breaking spaces as they were typed.
  QString text = memo->document()->toRawText();
  // Raw text separates paragraphs with U+2029 and marks a line break inside a paragraph with
  // U+2028; both become "\n".
  text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
  return text;
}

// Brings every line ending to "\n", the form MemoText returns, so that the two can be compared.
// "\r\n" must go first: replacing "\r" first would turn "a\r\nb" into "a\n\nb", with an extra
// empty line.
QString CommentAsMemoText(QString comment) {
  comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  return comment;
}

QLabel* NewLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QLineEdit* NewEdit(const char* name, QLabel* label, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(std::numeric_limits<int>::max());  // no limit of our own
  edit->setAccessibleName(label->text());
  label->setBuddy(edit);
  return edit;
}

// Digits only, and no more than a number of them, for what is typed. A field filled with a
// longer value (a track 1234 of the file) shows it whole and may be shortened, but typing never
// makes it longer than the longer of the two: QLineEdit's own length limit would cut the
// filled value itself, and what the field shows is what Year All and the item get.
class DigitsValidator final : public QValidator {
 public:
  DigitsValidator(int digits, QObject* parent) : QValidator(parent), m_digits(digits), m_allowed(digits) {}
  State validate(QString& input, int&) const override {
    for (const QChar c : input)
      if (c < u'0' || c > u'9') return Invalid;
    return input.size() <= m_allowed ? Acceptable : Invalid;
  }
  // The field was filled with text: its length is allowed until the next fill.
  // (The field holds its validator as const; this is the field's own state, kept beside it.)
  void Filled(const QString& text) const { m_allowed = std::max<qsizetype>(m_digits, text.size()); }

 private:
  qsizetype m_digits;
  mutable qsizetype m_allowed;
};

void DigitsOnly(QLineEdit* edit, int digits) { edit->setValidator(new DigitsValidator(digits, edit)); }

}  // namespace

TagsPanel::TagsPanel(PanelState& state, QAction& actNext, QAction& actPrev, QWidget* prompt, QWidget* parent)
    : QWidget(parent), m_state(state), m_list(state.List()), m_actNext(actNext), m_actPrev(actPrev), m_prompt(prompt) {
  setObjectName(QStringLiteral("pnTags"));
  BuildControls();

  connect(&m_actNext, &QAction::triggered, this, &TagsPanel::actNextExecute);
  connect(&m_actPrev, &QAction::triggered, this, &TagsPanel::actPrevExecute);
  connect(&m_state, &PanelState::SelectionChanged, this, &TagsPanel::vstFileListChange);
  // Tags that change elsewhere (an All button, a late probe) show at once; our own stores do not
  // refill, so an emptied year field stays empty while the item keeps its last year.
  connect(&m_list, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
    const int row = SelectedRow();
    // isHidden() asks whether the fields were hidden explicitly, not whether they are on screen,
    // so they are refilled even while a parent is hidden. FillTags runs only if the selected row
    // lies within the changed range.
    if (!m_storing && !pnTagFields->isHidden() && row >= first.row() && row <= last.row()) FillTags();
  });
  // The automatic track number is the list position, which these change.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(&m_list, signal, this, &TagsPanel::RefreshAutonumber);
  }
  connect(&m_list, &QAbstractItemModel::layoutChanged, this, &TagsPanel::RefreshAutonumber);
  connect(&m_list, &QAbstractItemModel::modelReset, this, &TagsPanel::RefreshAutonumber);

  m_state.Autonumerate = false;  // starts unchecked in every run
  ShowTagControls(false);
  vstFileListChange();
}

QPushButton* TagsPanel::AddRow(QGridLayout* grid, int row, QLabel* label, QWidget* field, const char* allName,
                               const QString& allHint) {
  grid->addWidget(label, row, 0, 1, 2);
  QPushButton* all = nullptr;
  if (allName) {
    all = new QPushButton(QCoreApplication::translate("vt::ui", "All"), pnTagFields);
    all->setObjectName(QString::fromLatin1(allName));
    all->setToolTip(allHint);
    all->setStatusTip(allHint);
    // "All" alone would not say which field it copies.
    all->setAccessibleName(QCoreApplication::translate("vt::ui", "All: ") + QString(label->text()).remove(u':'));
    all->setAccessibleDescription(allHint);
    all->setFixedWidth(all->fontMetrics().horizontalAdvance(all->text()) + 24);
  }
  grid->addWidget(field, row + 1, 0);
  if (all) grid->addWidget(all, row + 1, 1, Qt::AlignTop);
  return all;
}

void TagsPanel::BuildControls() {
  pnTagFields = new QWidget(this);
  pnTagFields->setObjectName(QStringLiteral("pnTagFields"));
  QWidget* p = pnTagFields;

  laTrackNo = NewLabel(QCoreApplication::translate("vt::ui", "Track Number:"), "laTrackNo", p);
  edTrackNo = NewEdit("edTrackNo", laTrackNo, p);
  DigitsOnly(edTrackNo, kTrackNoDigits);
  edTrackNo->setFixedWidth(edTrackNo->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
  cbAutonumerate = new QCheckBox(QCoreApplication::translate("vt::ui", "Autonumerate"), p);
  cbAutonumerate->setObjectName(QStringLiteral("cbAutonumerate"));
  const QString autoHint = QCoreApplication::translate("vt::ui", "Automatically numerate the tracks according to the list order");
  cbAutonumerate->setToolTip(autoHint);
  cbAutonumerate->setStatusTip(autoHint);

  laTitle = NewLabel(QCoreApplication::translate("vt::ui", "Title:"), "laTitle", p);
  edTitle = NewEdit("edTitle", laTitle, p);
  laArtist = NewLabel(QCoreApplication::translate("vt::ui", "Artist:"), "laArtist", p);
  edArtist = NewEdit("edArtist", laArtist, p);
  laAlbum = NewLabel(QCoreApplication::translate("vt::ui", "Album:"), "laAlbum", p);
  edAlbum = NewEdit("edAlbum", laAlbum, p);
  laYear = NewLabel(QCoreApplication::translate("vt::ui", "Year:"), "laYear", p);
  edYear = NewEdit("edYear", laYear, p);
  DigitsOnly(edYear, kYearDigits);
  edYear->setText(QStringLiteral("1986"));  // replaced whenever the fields are shown
  laComment = NewLabel(QCoreApplication::translate("vt::ui", "Comment:"), "laComment", p);
  memComment = new QPlainTextEdit(p);
  memComment->setObjectName(QStringLiteral("memComment"));
  memComment->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memComment->setTabChangesFocus(true);  // Tab leaves the memo, as in every other field
  memComment->setAccessibleName(laComment->text());
  laComment->setBuddy(memComment);

  auto* grid = new QGridLayout(p);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);
  grid->addWidget(laTrackNo, 0, 0, 1, 2);
  auto* trackRow = new QHBoxLayout;
  trackRow->addWidget(edTrackNo);
  trackRow->addSpacing(8);
  trackRow->addWidget(cbAutonumerate);
  trackRow->addStretch();
  grid->addLayout(trackRow, 1, 0, 1, 2);
  btTitleAll = AddRow(grid, 2, laTitle, edTitle, "btTitleAll", QCoreApplication::translate("vt::ui", "Set this title string for all items in the list"));
  btArtistAll = AddRow(grid, 4, laArtist, edArtist, "btArtistAll", QCoreApplication::translate("vt::ui", "Set this artist string for all items in the list"));
  btAlbumAll = AddRow(grid, 6, laAlbum, edAlbum, "btAlbumAll", QCoreApplication::translate("vt::ui", "Set this album string for all items in the list"));
  // The year field is as wide as its four digits; the rest of its row stays empty.
  edYear->setFixedWidth(edYear->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
  btYearAll = AddRow(grid, 8, laYear, edYear, "btYearAll", QCoreApplication::translate("vt::ui", "Set this year for all items in the list"));
  btCommentAll = AddRow(grid, 10, laComment, memComment, "btCommentAll", QCoreApplication::translate("vt::ui", "Set this comment for all items in the list"));
  grid->setRowStretch(11, 1);
  for (int row : {3, 5, 7, 9}) grid->setRowMinimumHeight(row, edTitle->sizeHint().height());
  for (int row : {2, 4, 6, 8, 10}) grid->setRowMinimumHeight(row, laTitle->sizeHint().height() + 6);
  grid->setColumnStretch(0, 1);

  btPrev = new QPushButton(m_actPrev.text(), p);
  btPrev->setObjectName(QStringLiteral("btPrev"));
  btNext = new QPushButton(m_actNext.text(), p);
  btNext->setObjectName(QStringLiteral("btNext"));
  for (auto [button, action] : {std::pair{btPrev, &m_actPrev}, std::pair{btNext, &m_actNext}}) {
    button->setToolTip(action->toolTip());
    button->setStatusTip(action->statusTip());
    button->setAccessibleName(action->text().remove(u'&'));
    button->setEnabled(action->isEnabled());
    QAction* a = action;
    QPushButton* b = button;
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [a, b] { b->setEnabled(a->isEnabled()); });
  }
  auto* steps = new QHBoxLayout;
  steps->addStretch();
  steps->addWidget(btPrev);
  steps->addWidget(btNext);
  grid->addLayout(steps, 12, 0, 1, 2);

  // Tab follows the rows: each field, then the All button beside it.
  QWidget* order[] = {edTrackNo, cbAutonumerate, edTitle, btTitleAll, edArtist, btArtistAll, edAlbum, btAlbumAll,
                      edYear, btYearAll, memComment, btCommentAll, btPrev, btNext};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pnTagFields);

  connect(edTrackNo, &QLineEdit::textChanged, this, &TagsPanel::edTrackNoChange);
  connect(edTitle, &QLineEdit::textChanged, this, &TagsPanel::edTitleChange);
  connect(edArtist, &QLineEdit::textChanged, this, &TagsPanel::edArtistChange);
  connect(edAlbum, &QLineEdit::textChanged, this, &TagsPanel::edAlbumChange);
  connect(edYear, &QLineEdit::textChanged, this, &TagsPanel::edYearChange);
  connect(memComment, &QPlainTextEdit::textChanged, this, &TagsPanel::memCommentChange);
  connect(btTitleAll, &QPushButton::clicked, this, &TagsPanel::btTitleAllClick);
  connect(btArtistAll, &QPushButton::clicked, this, &TagsPanel::btArtistAllClick);
  connect(btAlbumAll, &QPushButton::clicked, this, &TagsPanel::btAlbumAllClick);
  connect(btYearAll, &QPushButton::clicked, this, &TagsPanel::btYearAllClick);
  connect(btCommentAll, &QPushButton::clicked, this, &TagsPanel::btCommentAllClick);
  // Its state, whatever changed it: a click, a key, or an assistive tool's toggle.
  connect(cbAutonumerate, &QCheckBox::toggled, this, [this] {
    m_state.Autonumerate = cbAutonumerate->isChecked();
    cbAutonumerateClick();
  });
}

bool TagsPanel::Autonumerate() const { return cbAutonumerate->isChecked(); }

// The fields, both actions and the prompt switch together; the prompt, which may be null, takes
// the opposite state.
void TagsPanel::ShowTagControls(bool visible) {
  pnTagFields->setVisible(visible);
  m_actNext.setEnabled(visible);
  m_actPrev.setEnabled(visible);
  if (m_prompt) m_prompt->setVisible(!visible);
}

int TagsPanel::SelectedRow() const {
  const QList<int> rows = m_state.SelectedRows();
  return rows.isEmpty() ? -1 : rows.front();
}

// Several selected items hide the fields just as an empty selection does, since the fields can
// show the tags of one item only.
void TagsPanel::vstFileListChange() {
  const bool single = m_state.SelectedCount() == 1;
  ShowTagControls(single);
  if (single) FillTags();
}

// tags refers into the list, so nothing may write to the list while the fields are filled. The
// ValueInitOnly mark ensures this: each change handler returns before it stores. The track number
// goes through cbAutonumerateClick, which chooses between the position and the stored number.
void TagsPanel::FillTags() {
  const int row = SelectedRow();
  if (row < 0) return;
  const core::TTags& tags = m_list.Item(row).Tags;
  cbAutonumerateClick();
  SetFieldText(edTitle, tags.Title);
  SetFieldText(edArtist, tags.Artist);
  SetFieldText(edAlbum, tags.Album);
  SetFieldText(edYear, NumberText(tags.Year));
  SetMemoText(tags.Comment);
}

void TagsPanel::SetFieldText(QLineEdit* field, const QString& text) {
  if (const auto* digits = dynamic_cast<const DigitsValidator*>(field->validator())) digits->Filled(text);
  if (field->text() == text) return;
  m_state.ValueInitOnly = true;
  field->setText(text);
  // The handler has consumed the mark; never leave it behind for the user's next edit.
  m_state.ValueInitOnly = false;
}

// The comparison uses the converted text, so a comment stored with "\r\n" does not count as
// different and the memo is not reset on each refill.
void TagsPanel::SetMemoText(const QString& text) {
  const QString shown = CommentAsMemoText(text);
  if (MemoText(memComment) == shown) return;
  m_state.ValueInitOnly = true;
  memComment->setPlainText(shown);
  m_state.ValueInitOnly = false;
}

// The one way from a field into the selected item. A marked change only clears the mark. Otherwise
// the change is made on a copy, so that it can be compared with the stored tags and SetTags is
// called only for a real difference.
void TagsPanel::StoreEdit(const std::function<void(core::TTags&)>& change) {
  if (m_state.ValueInitOnly) {
    m_state.ValueInitOnly = false;
    return;
  }
  const int row = SelectedRow();
  if (row < 0) return;
  core::TTags tags = m_list.Item(row).Tags;
  change(tags);
  if (tags == m_list.Item(row).Tags) return;  // a number that did not convert, say
  // The list's change signal arrives while SetTags is still running, and a refill then would
  // rewrite the field under the cursor. Typing "007" as the track number stores 7; without the
  // flag the field would jump to "7".
  m_storing = true;
  m_list.SetTags(row, tags);
  m_storing = false;
}

// Changes one tag in every row, the selected one included, and keeps each row's other tags.
// m_storing stays set for the whole loop, so the shown fields are not refilled from the selected
// row's store.
void TagsPanel::CopyToAll(const std::function<void(core::TTags&)>& change) {
  m_storing = true;
  for (int row = 0; row < m_list.Count(); ++row) {
    core::TTags tags = m_list.Item(row).Tags;
    change(tags);
    m_list.SetTags(row, tags);
  }
  m_storing = false;
}

void TagsPanel::edTrackNoChange() {
  StoreEdit([this](core::TTags& t) {
    bool ok = false;
    const int number = edTrackNo->text().toInt(&ok);
    if (ok) t.TrackNo = number;  // an empty field keeps the last number that converted
  });
}

void TagsPanel::edTitleChange() { StoreEdit([this](core::TTags& t) { t.Title = edTitle->text(); }); }
void TagsPanel::edArtistChange() { StoreEdit([this](core::TTags& t) { t.Artist = edArtist->text(); }); }
void TagsPanel::edAlbumChange() { StoreEdit([this](core::TTags& t) { t.Album = edAlbum->text(); }); }

// Each keystroke stores what converts so far: typing 1986 stores 1, 19, 198 and then 1986. An
// emptied field leaves the last stored year in the item.
void TagsPanel::edYearChange() {
  StoreEdit([this](core::TTags& t) {
    bool ok = false;
    const int number = edYear->text().toInt(&ok);
    if (ok) t.Year = number;
  });
}

// The comment is stored with "\n" line ends, so the first edit also converts a comment that came
// with "\r\n".
void TagsPanel::memCommentChange() { StoreEdit([this](core::TTags& t) { t.Comment = MemoText(memComment); }); }

// An empty title is copied like any other and clears the title of every item; artist, album and
// comment behave the same, but an empty year does not.
void TagsPanel::btTitleAllClick() {
  const QString value = edTitle->text();
  CopyToAll([&](core::TTags& t) { t.Title = value; });
}

void TagsPanel::btArtistAllClick() {
  const QString value = edArtist->text();
  CopyToAll([&](core::TTags& t) { t.Artist = value; });
}

void TagsPanel::btAlbumAllClick() {
  const QString value = edAlbum->text();
  CopyToAll([&](core::TTags& t) { t.Album = value; });
}

void TagsPanel::btYearAllClick() {
  bool ok = false;
  const int value = edYear->text().toInt(&ok);
  if (!ok) return;  // an empty field changes no item
  CopyToAll([&](core::TTags& t) { t.Year = value; });
}

void TagsPanel::btCommentAllClick() {
  const QString value = MemoText(memComment);
  CopyToAll([&](core::TTags& t) { t.Comment = value; });
}

// Besides the click, this runs on each refill and when rows move. Checked, the field shows the
// position counted from 1, so row 0 gives "1"; SetFieldText marks that text as the program's, so
// the item's own track number is not overwritten. Unchecking can therefore bring the stored number
// back. Without a selected row only the enabled state changes.
void TagsPanel::cbAutonumerateClick() {
  const int row = SelectedRow();
  if (cbAutonumerate->isChecked()) {
    if (row >= 0) SetFieldText(edTrackNo, QString::number(row + 1));
    edTrackNo->setEnabled(false);  // greyed: the conversion numbers by position
  } else {
    if (row >= 0) SetFieldText(edTrackNo, NumberText(m_list.Item(row).Tags.TrackNo));
    edTrackNo->setEnabled(true);
  }
}

// Only needed while the fields show one item and its number comes from the position.
void TagsPanel::RefreshAutonumber() {
  if (cbAutonumerate->isChecked() && !pnTagFields->isHidden() && m_state.SelectedCount() == 1) cbAutonumerateClick();
}

void TagsPanel::actNextExecute() { MoveSelection(+1); }
void TagsPanel::actPrevExecute() { MoveSelection(-1); }

// Steps through the list and wraps at both ends. With 5 items, next from row 4 gives (4 + 1 + 5) %
// 5 = 0, and previous from row 0 gives (0 - 1 + 5) % 5 = 4; without adding count, -1 % 5 would
// stay -1. The early return also keeps an empty list from dividing by zero.
void TagsPanel::MoveSelection(int step) {
  const int row = SelectedRow();
  const int count = m_list.Count();
  if (row < 0 || count == 0) return;
  const int target = (row + step + count) % count;
  if (target == row) {
    // A list of one: the item stays selected and is loaded anew, which stops a preview.
    Q_EMIT m_state.SelectionChanged();
    return;
  }
  // One selection change: the old row is deselected and the new one selected in one step.
  m_state.SelectOnly(target);
}

}  // namespace vt::ui
