/*
 * Reads and changes the list's selection through the view given to SetView, and passes its changes
 * on as SelectionChanged. The view is held by a QPointer, so before SetView and after the view is
 * destroyed the methods find no selection and do nothing or return an empty result. The flag for
 * the list controls is separate from this and signals real changes only.
 */
#include "ui/panel_state.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <algorithm>

#include "core/file_list.h"

namespace vt::ui {

PanelState::PanelState(core::FileList& list, QObject* parent) : QObject(parent), m_list(list) {}

void PanelState::SetView(QAbstractItemView* view) {
  m_view = view;
  // The view needs its model by now: the connection is made to the selection model it has at this
  // call, and a later setModel would put another in its place.
  if (QItemSelectionModel* selection = Selection()) {
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { Q_EMIT SelectionChanged(); });
  }
}

QItemSelectionModel* PanelState::Selection() const { return m_view ? m_view->selectionModel() : nullptr; }

QList<int> PanelState::SelectedRows() const {
  QList<int> rows;
  if (QItemSelectionModel* selection = Selection()) {
    for (const QModelIndex& index : selection->selectedRows()) rows.append(index.row());
  }
  // selectedRows promises no order, so the rows are sorted here.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int PanelState::SelectedCount() const {
  QItemSelectionModel* selection = Selection();
  return selection ? static_cast<int>(selection->selectedRows().size()) : 0;
}

void PanelState::SelectFirst() {
  QItemSelectionModel* selection = Selection();
  if (!selection || m_view->model()->rowCount() == 0) return;
  const QModelIndex first = m_view->model()->index(0, 0);
  selection->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  m_view->scrollTo(first);
}

void PanelState::SelectAll() {
  if (m_view && m_view->model() && m_view->model()->rowCount() > 0) m_view->selectAll();
}

void PanelState::SelectNone() {
  if (QItemSelectionModel* selection = Selection(); selection && selection->hasSelection()) {
    selection->clearSelection();
  }
}

void PanelState::SelectOnly(int row) {
  QItemSelectionModel* selection = Selection();
  if (!selection || row < 0 || row >= m_view->model()->rowCount()) return;
  const QModelIndex index = m_view->model()->index(row, 0);
  selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  m_view->scrollTo(index);
}

void PanelState::SetListControlsEnabled(bool enable) {
  if (m_listControlsEnabled == enable) return;
  m_listControlsEnabled = enable;
  Q_EMIT ListControlsEnabledChanged(enable);
}

}  // namespace vt::ui
