#include "ui/main_window.h"

#include <QCoreApplication>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOptionProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "conversion/conversion_job.h"
#include "conversion/conversion_run.h"
#include "conversion/run_from_preferences.h"
#include "core/file_list.h"
#include "core/file_system.h"
#include "core/message_table.h"
#include "core/preferences.h"
#include "core/scan_folder.h"
#include "core/window_layout_file.h"
#include "core/number_text.h"
#include "ui/about_box.h"
#include "ui/combo_box_accessible.h"
#include "ui/conversion_setup_dialog.h"
#include "ui/file_list_view.h"
#include "ui/home_pages.h"
#include "ui/open_dialog_filter.h"
#include "ui/palette_colours.h"
#include "ui/panel_state.h"
#include "ui/practice_panel.h"
#include "ui/qt_front_end.h"
#include "ui/run_end_notice.h"
#include "ui/select_prompt.h"
#include "ui/settings_dialog.h"
#include "ui/shell_extension_toggle.h"
#include "ui/speed_panel.h"
#include "ui/tags_panel.h"
#include "ui/widget_texts.h"
#include "ui/window_layout.h"
#include "ui/window_activation.h"

namespace vt::ui {

namespace {

constexpr int kRightPanelWidth = 234;
constexpr int kCountPanelWidth = 180;

// A progress bar's width at which the style's label area holds text on one line, with a
// little room on either side.
int WidthForText(const QProgressBar& bar, const QString& text) {
  QStyleOptionProgressBar option;
  option.initFrom(&bar);
  option.rect = QRect(0, 0, 1000, bar.sizeHint().height());
  option.textVisible = true;
  option.text = text;
  option.state |= QStyle::State_Horizontal;
  const QRect label = bar.style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, &bar);
  const QFontMetrics metrics(bar.font());
  return metrics.horizontalAdvance(text) + (option.rect.width() - label.width()) + 2 * metrics.averageCharWidth();
}

}  // namespace

TfmMain::TfmMain(core::FileList& list, core::Preferences& prefs, QtFrontEnd& frontEnd, bool wmaSupported,
                 QWidget* parent)
    : QMainWindow(parent),
      m_list(list),
      m_prefs(prefs),
      m_frontEnd(frontEnd),
      m_wmaSupported(wmaSupported),
      m_actions(this),
      m_state(new PanelState(list, this)) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QCoreApplication::translate("vt::ui", "Velotune Pro v1.5 by Brenvik"));
  setWindowIcon(ProgramIcon());
  NameComboBoxesByTheirLabels();
  m_frontEnd.SetOwner(this);
  m_list.SetIconIndexFunction([this](const QString& path) { return m_icons.IconIndex(path); });
  m_list.SetDecorationFunction([this](int iconIndex) { return QVariant(m_icons.Icon(iconIndex)); });
  m_list.SetFolderScanFunction([wma = m_wmaSupported](const QString& folder, const std::atomic<bool>& stop) {
    return core::ScanForSupportedAudioFiles(folder, wma, nullptr, &stop);
  });

  BuildToolBar();
  BuildMenus();
  auto* splitter = m_splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("splMain"));
  splitter->setChildrenCollapsible(false);
  splitter->setHandleWidth(2);
  splitter->addWidget(BuildFileListPanel());
  splitter->addWidget(BuildRightPanel());
  m_speedPanel = new SpeedPanel(*m_state, m_speedPrompt, PreviewPanel::Setup{&m_frontEnd, &m_prefs, {}},
                                core::LocaleDecimalSeparator(), tsSpeedSettings);
  SpeedSettingsLayout()->addWidget(m_speedPanel);
  m_speedPanel->AddKeyScope(vstFileList);
  m_speedPanel->AddKeyScope(tsSpeedSettings);
  // Practice tools (waveform overview, transport keys) put themselves into the preview, which owns them.
  auto* practice = new PracticePanel(*m_state, m_speedPanel->Preview(), &m_speedPanel->Preview());
  practice->AddKeyScope(vstFileList);
  practice->AddKeyScope(tsSpeedSettings);
  connect(practice, &PracticePanel::StoreFailed, this,
          [this](const QString& reason) { ShowStatusNote(QCoreApplication::translate("vt::ui", "Cannot keep the loop: ") + reason); });
  connect(practice, &PracticePanel::StatusMessage, this, &TfmMain::ShowStatusNote);
  // The count-in counts at the tempo the speed tab detected; a new estimate re-times it.
  practice->SetBpmSource([speed = m_speedPanel] { return speed->DetectedBpm(); });
  connect(m_speedPanel, &SpeedPanel::BpmChanged, practice, &PracticePanel::RetimeCountIn);
  // After the speed panel: a selection change loads the speed tab first, then the tags.
  m_tagsPanel = new TagsPanel(*m_state, *m_actions.actNext, *m_actions.actPrev, m_tagsPrompt, tsTags);
  TagsLayout()->addWidget(m_tagsPanel, 1);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  setCentralWidget(splitter);
  BuildStatusBar();
  ConnectList();
  m_runEndNotice = new RunEndNotice(&QtFrontEnd::OpenFolder, this);

  // The right panel starts at its own width; the list takes the rest.
  resize(772, 477 + menuBar()->sizeHint().height());
  splitter->setSizes({width() - kRightPanelWidth, kRightPanelWidth});
  RestoreLayout();
}

void TfmMain::RestoreLayout() {
  const std::unique_ptr<QSettings> settings = core::OpenWindowLayout();
  if (settings) m_placed = RestoreWindowLayout({this, m_splitter, vstFileList, &m_list}, *settings);
}

void TfmMain::SaveLayout() {
  const std::unique_ptr<QSettings> settings = core::OpenWindowLayout();
  if (settings) SaveWindowLayout({this, m_splitter, vstFileList, &m_list}, *settings);
}

TfmMain::~TfmMain() {
  // The list outlives the window: it must not call into the icon cache, nor the view into it,
  // once the window's members are gone.
  vstFileList->setModel(nullptr);
  m_list.SetIconIndexFunction({});
  m_list.SetDecorationFunction({});
}

void TfmMain::ShowStatusNote(const QString& text) { m_hintPanel->setText(text); }

QVBoxLayout* TfmMain::SpeedSettingsLayout() const { return qobject_cast<QVBoxLayout*>(m_speedContents->layout()); }
QVBoxLayout* TfmMain::TagsLayout() const { return qobject_cast<QVBoxLayout*>(m_tagsContents->layout()); }

void TfmMain::BuildToolBar() {
  tbMain = addToolBar(QCoreApplication::translate("vt::ui", "Tool Bar"));
  tbMain->setObjectName(QStringLiteral("tbMain"));
  tbMain->setMovable(false);
  tbMain->setFloatable(false);
  tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbMain->setIconSize(QSize(24, 24));
  tbMain->setMinimumHeight(30);
  // Keeps its buttons: hiding the only tool bar from its context menu would leave no way back.
  tbMain->toggleViewAction()->setEnabled(false);
  const auto addButton = [this](QAction* action, const char* name) {
    tbMain->addAction(action);
    QWidget* button = tbMain->widgetForAction(action);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(PlainCaption(action->text()));
  };
  addButton(m_actions.actAddFile, "tbtAddFile");
  addButton(m_actions.actRemoveFromList, "tbtRemoveFromList");
  addButton(m_actions.actClearList, "tbtClearList");
  tbMain->addSeparator()->setObjectName(QStringLiteral("tbtSeparator1"));
  addButton(m_actions.actConvert, "tbtConvert");

  connect(m_actions.actAddFile, &QAction::triggered, this, &TfmMain::actAddFileExecute);
  connect(m_actions.actAddDirectory, &QAction::triggered, this, &TfmMain::actAddDirectoryExecute);
  connect(m_actions.actRemoveFromList, &QAction::triggered, this, &TfmMain::actRemoveFromListExecute);
  connect(m_actions.actClearList, &QAction::triggered, this, &TfmMain::actClearListExecute);
  connect(m_actions.actUndo, &QAction::triggered, this, &TfmMain::actUndoExecute);
  connect(m_actions.actSelectAll, &QAction::triggered, this, &TfmMain::actSelectAllExecute);
  connect(m_actions.actSelectNone, &QAction::triggered, this, &TfmMain::actSelectNoneExecute);
  connect(m_actions.actInvertSelection, &QAction::triggered, this, &TfmMain::actInvertSelectionExecute);
  connect(m_actions.actConvert, &QAction::triggered, this, &TfmMain::actConvertExecute);
  connect(m_actions.miExit, &QAction::triggered, this, &TfmMain::miExitClick);
  connect(m_actions.miSettings, &QAction::triggered, this, &TfmMain::miSettingsClick);
  connect(m_actions.miCompanyHomePage, &QAction::triggered, this, [] { OpenHomePage(CompanyHomePage()); });
  connect(m_actions.miProgramHomePage, &QAction::triggered, this, [] { OpenHomePage(ProgramHomePage()); });
  connect(m_actions.miAbout, &QAction::triggered, this, [this] { ShowAboutBox(this); });
  // Enabled once the file-manager toggle knows that vltext lies beside the program.
  m_actions.actRegUnregShlExt->setEnabled(false);
}

void TfmMain::BuildMenus() {
  QMenuBar* mmMain = menuBar();
  mmMain->setObjectName(QStringLiteral("mmMain"));
  const auto menu = [mmMain](const char* name, const QString& caption) {
    QMenu* m = mmMain->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  const MainActions& a = m_actions;
  menu("miFile", QCoreApplication::translate("vt::ui", "&File"))->addAction(a.miExit);
  QMenu* miEdit = menu("miEdit", QCoreApplication::translate("vt::ui", "&Edit"));
  miEdit->addAction(a.actUndo);
  miEdit->addSeparator();
  miEdit->addActions({a.actAddFile, a.actAddDirectory, a.actRemoveFromList, a.actClearList});
  miEdit->addSeparator();
  miEdit->addActions({a.actSelectAll, a.actSelectNone, a.actInvertSelection});
  miEdit->addSeparator();
  miEdit->addActions({a.actRegUnregShlExt, a.miSettings});
  BuildViewMenu(menu("miView", QCoreApplication::translate("vt::ui", "&View")));
  menu("miRun", QCoreApplication::translate("vt::ui", "&Run"))->addAction(a.actConvert);
  QMenu* miHelp = menu("miHelp", QCoreApplication::translate("vt::ui", "&Help"));
  miHelp->addActions({a.miCompanyHomePage, a.miProgramHomePage});
  miHelp->addSeparator();
  miHelp->addAction(a.miAbout);

  pmMain = new QMenu(this);
  pmMain->setObjectName(QStringLiteral("pmMain"));
  pmMain->addActions({a.actAddFile, a.actAddDirectory, a.actRemoveFromList, a.actClearList});
  pmMain->addSeparator();
  pmMain->addAction(a.actConvert);
}

void TfmMain::BuildViewMenu(QMenu* miView) {
  // The header's clicks from the keyboard: a column sorts ascending, Reverse Order flips it.
  QMenu* miSortBy = miView->addMenu(QCoreApplication::translate("vt::ui", "&Sort by"));
  miSortBy->setObjectName(QStringLiteral("miSortBy"));
  miSortBy->menuAction()->setObjectName(QStringLiteral("miSortBy"));
  m_sortColumns = new QActionGroup(this);
  m_sortColumns->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (int column = 0; column < m_list.columnCount(); ++column) {
    QAction* byColumn =
        miSortBy->addAction(u'&' + m_list.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    byColumn->setObjectName(QStringLiteral("miSortByColumn%1").arg(column));
    byColumn->setCheckable(true);
    m_sortColumns->addAction(byColumn);
    connect(byColumn, &QAction::triggered, this, [this, column] {
      m_list.sort(column, miSortReverse->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
  }
  miSortBy->addSeparator();
  miSortReverse = miSortBy->addAction(QCoreApplication::translate("vt::ui", "&Reverse Order"));
  miSortReverse->setObjectName(QStringLiteral("miSortReverse"));
  miSortReverse->setCheckable(true);
  connect(miSortReverse, &QAction::triggered, this, [this](bool reverse) {
    if (m_list.SortColumn() >= 0) m_list.sort(m_list.SortColumn(), reverse ? Qt::DescendingOrder : Qt::AscendingOrder);
  });
  m_sortByMenu = miSortBy->menuAction();
  connect(&m_list, &core::FileList::SortColumnChanged, this, &TfmMain::ShowSortColumn);
}

void TfmMain::ShowSortColumn(int column, Qt::SortOrder order) {
  const QList<QAction*> columns = m_sortColumns->actions();
  for (int i = 0; i < columns.size(); ++i) columns[i]->setChecked(i == column);
  // Unsorted, the direction stays as the user left it for the next column picked.
  if (column >= 0) miSortReverse->setChecked(order == Qt::DescendingOrder);
}

QWidget* TfmMain::BuildFileListPanel() {
  auto* pnFileList = new QWidget(this);
  pnFileList->setObjectName(QStringLiteral("pnFileList"));
  auto* pnFileListHeader = new QLabel(QCoreApplication::translate("vt::ui", "File List"), pnFileList);
  pnFileListHeader->setObjectName(QStringLiteral("pnFileListHeader"));
  pnFileListHeader->setMinimumHeight(25);
  pnFileListHeader->setIndent(6);
  pnFileListHeader->setAutoFillBackground(true);
  QFont bold = pnFileListHeader->font();
  bold.setBold(true);
  pnFileListHeader->setFont(bold);

  vstFileList = new FileListView(pnFileList);
  vstFileList->setModel(&m_list);
  vstFileList->ApplyColumnWidths();
  pnFileListHeader->setBuddy(vstFileList);
  m_fileListHeader = pnFileListHeader;
  TintFileListHeader();
  m_state->SetView(vstFileList);
  connect(vstFileList, &QWidget::customContextMenuRequested, this, &TfmMain::vstFileListContextMenu);
  // The desktop's other key for a context menu, beside the Menu key that the view takes itself:
  // the menu opens at the current entry.
  auto* contextMenuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), vstFileList);
  contextMenuKey->setObjectName(QStringLiteral("scContextMenu"));
  contextMenuKey->setContext(Qt::WidgetShortcut);
  connect(contextMenuKey, &QShortcut::activated, this, [this] {
    const QModelIndex current = vstFileList->currentIndex();
    const QRect row = current.isValid() ? vstFileList->visualRect(current) : QRect();
    vstFileListContextMenu(row.isValid() ? row.bottomLeft() : QPoint(0, 0));
  });
  vstFileList->installEventFilter(this);

  auto* layout = new QVBoxLayout(pnFileList);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnFileListHeader);
  layout->addWidget(vstFileList, 1);
  return pnFileList;
}

QWidget* TfmMain::BuildRightPanel() {
  auto* pnRight = new QWidget(this);
  pnRight->setObjectName(QStringLiteral("pnRight"));
  pnRight->setMinimumWidth(kRightPanelWidth);
  pcRight = new QTabWidget(pnRight);
  pcRight->setObjectName(QStringLiteral("pcRight"));
  pcRight->setDocumentMode(false);

  // Each page scrolls its controls when the window is made smaller than they need, instead of
  // squeezing them over each other.
  const auto tab = [this](const char* name, const QString& caption, QWidget*& contents) {
    auto* page = new QScrollArea;
    page->setObjectName(QString::fromLatin1(name));
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    page->setFocusPolicy(Qt::NoFocus);  // Tab goes from the tab bar straight to the controls
    contents = new QWidget;
    contents->setObjectName(QString::fromLatin1(name) + QStringLiteral("Contents"));
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(4, 4, 4, 4);
    page->setWidget(contents);
    // The tab's own face shows through, as on a page without scrolling.
    page->viewport()->setAutoFillBackground(false);
    contents->setAutoFillBackground(false);
    pcRight->addTab(page, caption);
    return page;
  };
  tsSpeedSettings = tab("tsSpeedSettings", QCoreApplication::translate("vt::ui", "Speed Settings"), m_speedContents);
  m_speedPrompt = new SelectPrompt(
      {"pnSpeedSettingsPrompt", "laSpeedSettingsMessage", "btSelectFirst1", "btSelectAll"},
      QCoreApplication::translate("vt::ui", "Please select one or more audio files to define speed settings for them."), *m_state,
      tsSpeedSettings);
  SpeedSettingsLayout()->addWidget(m_speedPrompt);
  tsTags = tab("tsTags", QCoreApplication::translate("vt::ui", "Tags"), m_tagsContents);
  m_tagsPrompt = new SelectPrompt({"pnTagsPrompt", "laTagsMessage", "btSelectFirst2", nullptr},
                                  QCoreApplication::translate("vt::ui", "Tag editing is available only when a single audio file is selected."),
                                  *m_state, tsTags);
  TagsLayout()->addWidget(m_tagsPrompt);
  pcRight->setCurrentWidget(tsSpeedSettings);

  auto* layout = new QVBoxLayout(pnRight);
  layout->setContentsMargins(2, 0, 0, 0);
  layout->addWidget(pcRight);
  return pnRight;
}

void TfmMain::BuildStatusBar() {
  QStatusBar* stbMain = statusBar();
  stbMain->setObjectName(QStringLiteral("stbMain"));
  stbMain->setSizeGripEnabled(false);
  m_hintPanel = new QLabel(stbMain);
  m_hintPanel->setObjectName(QStringLiteral("stbMainPanel0"));
  m_hintPanel->setMinimumWidth(0);
  m_hintPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  prbAdding = new QProgressBar(stbMain);
  prbAdding->setObjectName(QStringLiteral("prbAdding"));
  prbAdding->setAccessibleName(QCoreApplication::translate("vt::ui", "Adding files"));
  prbAdding->setFormat(QCoreApplication::translate("vt::ui", "Adding %v of %m"));
  // One width for every count up to the largest, whatever the status bar's width leaves it:
  // a bar at its own size hint cut the text off ("Adding 1052 of" over "2000").
  prbAdding->setFixedWidth(WidthForText(*prbAdding, QString(prbAdding->format())
                                                       .replace(QStringLiteral("%v"), QStringLiteral("99999"))
                                                       .replace(QStringLiteral("%m"), QStringLiteral("99999"))));
  prbAdding->hide();
  m_countPanel = new QLabel(m_list.ItemCountText(), stbMain);
  m_countPanel->setObjectName(QStringLiteral("stbMainPanel1"));
  m_countPanel->setFixedWidth(kCountPanelWidth);
  // Panel 0 takes whatever the status bar's width leaves beside panel 1's fixed width.
  stbMain->addWidget(m_hintPanel, 1);
  stbMain->addPermanentWidget(prbAdding);
  stbMain->addPermanentWidget(m_countPanel);
}

void TfmMain::ConnectList() {
  connect(&m_list, &core::FileList::CountTextChanged, m_countPanel, &QLabel::setText);
  connect(&m_list, &core::FileList::SortColumnChanged, vstFileList, &FileListView::SetSortMark);
  connect(&m_list, &core::FileList::FirstItemAdded, this, &TfmMain::FirstItemAdded);
  connect(&m_list, &core::FileList::AddProgress, this, &TfmMain::AddProgress);
  connect(&m_list, &core::FileList::UndoAvailableChanged, this, &TfmMain::UpdateUndoEnabled);
  UpdateUndoEnabled();
  connect(m_state, &PanelState::ListControlsEnabledChanged, this, [this](bool enabled) {
    if (enabled) AddNextHandOver();
  });
  // Adds go one after the other: the first to finish while a hand-over is in flight is its own.
  connect(&m_list, &core::FileList::AddFinished, this, [this] {
    if (m_handOverInFlight) {
      m_handOverInFlight = false;
      if (const std::function<void()> whenIn = std::exchange(m_handOverAdding, {})) whenIn();
    }
    AddNextHandOver();
  });
  m_addProgressDelay.setSingleShot(true);
  m_addProgressDelay.setInterval(500);
  connect(&m_addProgressDelay, &QTimer::timeout, prbAdding, &QWidget::show);
}

void TfmMain::TintFileListHeader() {
  // The list header's own colours: the strip heads the list, and stands out no more than it.
  const StripColours colours = HeaderStripColours(palette());
  QPalette tinted = m_fileListHeader->palette();
  tinted.setColor(QPalette::Window, colours.Background);
  tinted.setColor(QPalette::WindowText, colours.Text);
  m_fileListHeader->setPalette(tinted);
}

void TfmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  // A size the user gave the window last time stays as it is.
  if (!m_placed) FitHeightToSpeedTab();
}

void TfmMain::FitHeightToSpeedTab() {
  auto* page = qobject_cast<QScrollArea*>(tsSpeedSettings);
  if (!page || !screen() || isMaximized() || isFullScreen()) return;
  const QMargins margins = m_speedContents->layout()->contentsMargins();
  const int needed = std::max(m_speedContents->sizeHint().height(),
                              m_speedPanel->ControlsSizeHint().height() + margins.top() + margins.bottom());
  const int missing = needed - page->viewport()->height();
  if (missing <= 0) return;
  const int frame = frameGeometry().height() - geometry().height();
  const int room = screen()->availableGeometry().height() - frame;
  resize(width(), std::min(height() + missing, std::max(room, height())));
}

void TfmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (m_fileListHeader && event->type() == QEvent::PaletteChange) TintFileListHeader();
}

bool TfmMain::event(QEvent* event) {
  // The hint mechanism alone writes status panel 0: the long part of what the mouse is over.
  if (event->type() == QEvent::StatusTip) {
    m_hintPanel->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void TfmMain::closeEvent(QCloseEvent* event) {
  if (!m_job) {
    SaveLayout();
    QMainWindow::closeEvent(event);
    return;
  }
  // A run goes on until the user decides; once it is told to stop, the window closes when the
  // encoders have ended (FinishConversion), never with an output half written.
  event->ignore();
  if (m_askingToQuit || m_quitAfterRun) return;
  m_askingToQuit = true;
  QMessageBox question(QMessageBox::Question, PlainCaption(m_actions.miExit->text()),
                       core::Message(core::MessageId::StopConversionAndQuit), QMessageBox::Yes | QMessageBox::No,
                       this);
  question.setObjectName(QStringLiteral("MessageBox"));
  question.setDefaultButton(QMessageBox::No);
  question.setEscapeButton(QMessageBox::No);
  const bool stop = question.exec() == QMessageBox::Yes;
  m_askingToQuit = false;
  if (!stop || !m_job) {
    // The run ended by itself meanwhile. Not close() from inside this close: Qt ignores that.
    if (stop) QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  m_quitAfterRun = true;
  m_job->Cancel();  // as the progress window's Cancel
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  // A disabled Next or Prev (several files selected) lets its key through to the list, which
  // would move the cursor and collapse the selection to one row: the key does nothing then.
  if (watched == vstFileList && event->type() == QEvent::KeyPress) {
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QAction* step : {m_actions.actNext, m_actions.actPrev}) {
      if (!step->isEnabled() && step->shortcut() == pressed) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfmMain::AcceptDroppedFiles() { setAcceptDrops(true); }

void TfmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!m_state->ListControlsEnabled() || !event->mimeData()->hasUrls()) return;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void TfmMain::dropEvent(QDropEvent* event) {
  QStringList dropped;
  for (const QUrl& url : event->mimeData()->urls()) {
    // The URL's bytes, not toLocalFile: a name that is not UTF-8 must name the dropped file.
    if (url.isLocalFile()) dropped.append(QDir::cleanPath(core::LocalPathOfUrl(url)));
  }
  event->acceptProposedAction();
  // Only queued here: the folders are scanned and the files probed off this thread (a slow
  // share would freeze the window), and the reports come later, so the file manager is not
  // kept waiting for either.
  if (!dropped.isEmpty()) m_list.AddWithFoldersAsync(dropped, core::FileList::FolderRule::FileOrFolder);
}

void TfmMain::AddItemsToFileList(const QStringList& paths) { m_list.AddItemsToFileListAsync(paths); }

void TfmMain::TakeHandOver(HandOverWalk walk, const QByteArray& activationToken,
                           std::function<void()> whenWalked, std::function<void()> whenIn) {
  BringToFront(*this, activationToken);
  if (!walk) return;
  m_handedOver.push_back({std::move(walk), std::move(whenWalked), std::move(whenIn)});
  AddNextHandOver();
}

void TfmMain::AddNextHandOver() {
  // A run converts the list as it was when it started; the files join it afterwards.
  if (m_handOverInFlight || m_handedOver.empty() || !m_state->ListControlsEnabled() || m_list.IsAdding()) return;
  HandedOver next = std::move(m_handedOver.front());
  m_handedOver.pop_front();
  m_handOverInFlight = true;
  m_handOverAdding = std::move(next.WhenIn);
  // Walked on the list's scan thread: a large or slow folder would freeze the window here.
  m_list.AddFoundAsync(std::move(next.Walk), std::move(next.WhenWalked));
}

void TfmMain::AddProgress(int done, int total) {
  const bool adding = done < total;
  if (adding && !m_adding) {
    m_adding = true;
    // A short add shows nothing; one that takes a while shows how far it is.
    m_addProgressDelay.start();
  }
  prbAdding->setRange(0, qMax(total, 1));
  prbAdding->setValue(done);
  if (!adding) {
    m_adding = false;
    m_addProgressDelay.stop();
    prbAdding->hide();
  }
  UpdateConvertEnabled();
  // A folder add that found nothing ends without AddFinished; the queue's end is said here.
  if (!adding) AddNextHandOver();
}

void TfmMain::UpdateConvertEnabled() {
  // The run converts the list as it is when it starts, so it waits until every file is in.
  m_actions.actConvert->setEnabled(m_state->ListControlsEnabled() && !m_adding);
}

void TfmMain::FirstItemAdded(int row) {
  if (m_state->SelectedCount() > 0) return;
  const QModelIndex index = vstFileList->model() ? vstFileList->model()->index(row, 0) : QModelIndex();
  if (!index.isValid()) return;
  vstFileList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
  vstFileList->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void TfmMain::actAddFileExecute() {
  QFileDialog odMain(this);
  odMain.setObjectName(QStringLiteral("odMain"));
  odMain.setWindowTitle(QCoreApplication::translate("vt::ui", "Add File(s)"));
  odMain.setFileMode(QFileDialog::ExistingFiles);
  odMain.setAcceptMode(QFileDialog::AcceptOpen);
  odMain.setOption(QFileDialog::HideNameFilterDetails);
  odMain.setNameFilters(OpenDialogFilters(m_wmaSupported));
  if (odMain.exec() != QDialog::Accepted) return;
  // By URL, and back from Qt's U+FFFD reading of a name that is not UTF-8 to the file itself.
  QStringList files;
  for (const QUrl& url : odMain.selectedUrls()) {
    if (const QString path = core::MatchLossyPath(core::LocalPathOfUrl(url)); !path.isEmpty()) files.append(path);
  }
  if (!files.isEmpty()) AddItemsToFileList(files);
}

void TfmMain::actAddDirectoryExecute() {
  const QString folder = core::MatchLossyPath(core::LocalPathOfUrl(QFileDialog::getExistingDirectoryUrl(
      this, QCoreApplication::translate("vt::ui", "Select directory to scan for supported file formats:"),
      core::UrlOfLocalPath(m_prefs.LastAddedDirectory), QFileDialog::ShowDirsOnly, {QStringLiteral("file")})));
  if (folder.isEmpty()) return;
  m_prefs.LastAddedDirectory = folder;
  core::SaveLastAddedDirectory(m_prefs);
  m_list.AddWithFoldersAsync({folder}, core::FileList::FolderRule::FoldersOnly);
}

void TfmMain::actRemoveFromListExecute() {
  const QList<int> rows = m_state->SelectedRows();
  if (rows.isEmpty()) return;
  vstFileList->setUpdatesEnabled(false);
  m_state->SelectNone();
  m_list.RemoveItems(rows);
  vstFileList->setUpdatesEnabled(true);
}

void TfmMain::actClearListExecute() { m_list.Clear(); }

void TfmMain::actUndoExecute() {
  const QList<int> rows = m_list.UndoRemoval();
  if (rows.isEmpty()) return;
  // The entries that came back are the selection, as they were when they went.
  QItemSelection back;
  for (const int row : rows) back.select(m_list.index(row, 0), m_list.index(row, m_list.columnCount() - 1));
  vstFileList->selectionModel()->select(back, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  vstFileList->selectionModel()->setCurrentIndex(m_list.index(rows.front(), 0), QItemSelectionModel::NoUpdate);
  vstFileList->scrollTo(m_list.index(rows.front(), 0), QAbstractItemView::EnsureVisible);
}

void TfmMain::UpdateUndoEnabled() {
  m_actions.actUndo->setEnabled(m_state->ListControlsEnabled() && m_list.CanUndoRemoval());
}

void TfmMain::actSelectAllExecute() { m_state->SelectAll(); }

void TfmMain::actSelectNoneExecute() { m_state->SelectNone(); }

void TfmMain::actInvertSelectionExecute() {
  QAbstractItemModel* model = vstFileList->model();
  if (!model || model->rowCount() == 0) return;
  const QItemSelection all(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1));
  vstFileList->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void TfmMain::miExitClick() { close(); }

void TfmMain::miSettingsClick() {
  if (ShowSettingsDialog(m_prefs, this) == QDialog::Accepted) m_state->NotifyTimeStretchSettingsChanged();
}

void TfmMain::InitShellExtensionToggle() {
  auto* toggle = new ShellExtensionToggle(
      *m_actions.actRegUnregShlExt,
      core::ShellExtensionRegistrar::VltextBeside(core::ProgramFolder()), this);
  toggle->Initialize();
}

void TfmMain::vstFileListContextMenu(const QPoint& position) {
  pmMain->popup(vstFileList->viewport()->mapToGlobal(position));
}

void TfmMain::EnableDisableListControls(bool enable) {
  vstFileList->setEnabled(enable);
  for (QAction* action : {m_actions.actAddFile, m_actions.actAddDirectory, m_actions.actRemoveFromList,
                          m_actions.actClearList, m_actions.actSelectAll, m_actions.actSelectNone,
                          m_actions.actInvertSelection, m_actions.actConvert, m_sortByMenu}) {
    action->setEnabled(enable);
  }
  // Every control on the two tabs, but not the tabs themselves. A control that a panel has
  // disabled by its own rule (the position slider without a preview, the track number under
  // Autonumerate) stays disabled when its tab is enabled again.
  m_speedContents->setEnabled(enable);
  m_tagsContents->setEnabled(enable);
  m_state->SetListControlsEnabled(enable);
  UpdateConvertEnabled();
  UpdateUndoEnabled();
}

void TfmMain::actConvertExecute() {
  TfmConversionSetup fmConversionSetup(this);
  fmConversionSetup.ApplyPreferences(m_prefs.Conversion);
  if (fmConversionSetup.exec() != QDialog::Accepted) return;
  fmConversionSetup.ChangePreferences(m_prefs.Conversion);
  core::SaveConversionPreferences(m_prefs);
  if (m_list.Count() > 0) StartConversion();
}

void TfmMain::StartConversion() {
  if (m_job || m_list.Count() == 0) return;
  std::vector<core::AudioFileItem> items = conversion::ListItems(m_list);
  QStringList sources;
  for (const core::AudioFileItem& item : items) sources.append(item.FilePath);
  // The job works on a worker; its messages, question and progress come to m_frontEnd here.
  m_frontEnd.SetRunSources(std::move(sources));
  m_job = new conversion::ConversionJob(std::move(items),
                                        conversion::RunSettingsFrom(m_prefs, {.Autonumerate = m_state->Autonumerate}),
                                        m_frontEnd, m_frontEnd, this);
  connect(m_job, &conversion::ConversionJob::Finished, this, &TfmMain::FinishConversion);
  if (!m_job->Start()) {  // a check failed and was shown
    m_frontEnd.SetRunSources({});
    delete m_job.data();
    return;
  }
  m_state->RequestStopPreview();
  EnableDisableListControls(false);
  m_converting = true;
  m_runClock.start();
}

void TfmMain::FinishConversion(conversion::RunOutcome outcome) {
  m_converting = false;
  m_frontEnd.SetRunSources({});
  // Asked before the window comes to the front: was the user elsewhere while it ran? The
  // progress window, still open at this moment, counts as the program's.
  const bool watched = QApplication::activeWindow() != nullptr;
  BringToFront(*this);
  EnableDisableListControls(true);
  if (m_quitAfterRun) {
    // The user asked to quit: no outcome message to click away. A job destroyed from its
    // Finished shows none (it looks whether it still exists), so this one goes now, not later.
    delete m_job.data();
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  // A run the user cancelled needs no telling.
  if (outcome == conversion::RunOutcome::Done || outcome == conversion::RunOutcome::DoneWithFailures) {
    const conversion::RunState& run = m_job->State();
    m_runEndNotice->RunEnded(m_runClock.elapsed(), watched, {run.ConvertedItems, run.SkippedItems, run.FailedItems},
                             m_job->Settings().Options.DestFolders.value(0));
  }
  const QString folder = conversion::FolderToOpen(m_job->Settings().Options, outcome);
  if (!folder.isEmpty()) QtFrontEnd::OpenFolder(folder);
  // The job shows the outcome message once this returns, then goes.
  m_job->deleteLater();
  m_job.clear();
}

}  // namespace vt::ui
