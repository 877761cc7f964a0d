// The watch list's rows, keys and check boxes.
#include "ui/watch_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace dral {

namespace {

// Raised for the lifetime of the guard.
class UpdatingGuard {
public:
    // The count, not a flag, is raised, so guards nested in one another keep it above 0 until the
    // outermost one ends.
    explicit UpdatingGuard(int& counter) : counter_(counter) { ++counter_; }
    ~UpdatingGuard() { --counter_; }
    UpdatingGuard(const UpdatingGuard&) = delete;
    UpdatingGuard& operator=(const UpdatingGuard&) = delete;

private:
    // A reference to the view's counter: a guard must end before the view it was made for.
    int& counter_;
};

}  // namespace

TDRALWatchListView::TDRALWatchListView(QWidget* parent) : QTableWidget(0, 2, parent) {
    resize(200, 120);
    setHorizontalHeaderLabels({QStringLiteral("Watch name"), QStringLiteral("Value")});
    setColumnWidth(0, 100);
    setColumnWidth(1, 100);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // F2 edits a caption in place; a double click opens the dialog instead.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    // Every item change reaches ItemChanged, including the ones AppendRow and ShowRow make
    // themselves; FUpdatingItem is what separates those from the author's.
    connect(this, &QTableWidget::itemChanged, this, &TDRALWatchListView::ItemChanged);
}

int TDRALWatchListView::AppendRow(bool enabled) {
    // Without the guard, setCheckState and setItem would raise itemChanged and report a row the
    // handler is still adding as an edit.
    UpdatingGuard updating(FUpdatingItem);
    const int row = rowCount();
    insertRow(row);
    auto* caption = new QTableWidgetItem;
    // Only the caption is editable and checkable; the value cell (see ShowRow) is only selectable,
    // so F2 cannot edit a value text.
    caption->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    caption->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    setItem(row, 0, caption);
    return row;
}

void TDRALWatchListView::ShowRow(int row, const TWatchRow& shown) {
    QTableWidgetItem* caption = item(row, 0);
    if (!caption) return;
    UpdatingGuard updating(FUpdatingItem);
    caption->setText(shown.expression);
    // AppendRow makes no value cell, so the first ShowRow of a row creates it and later ones only
    // rewrite its text.
    if (QTableWidgetItem* cell = item(row, 1)) {
        cell->setText(shown.value);
    } else {
        cell = new QTableWidgetItem(shown.value);
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, 1, cell);
    }
    caption->setCheckState(shown.enabled ? Qt::Checked : Qt::Unchecked);
}

int TDRALWatchListView::SelectedRow() const {
    const int row = currentRow();
    // The current row can be outside the selection, for example after a Ctrl-click deselects it;
    // that answers -1.
    return row >= 0 && IsRowSelected(row) ? row : -1;
}

bool TDRALWatchListView::IsRowSelected(int row) const { return selectionModel()->isRowSelected(row, QModelIndex()); }

void TDRALWatchListView::keyPressEvent(QKeyEvent* event) {
    // Enter that ends an in-place edit reaches the list too, while the edit is still being
    // committed: it belongs to the edit.
    if (state() != QAbstractItemView::EditingState &&
        (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)) {
        // Points at the callback member, so a key with an unassigned callback is still accepted
        // and never reaches the table.
        const TCallback<void()>* command = nullptr;
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: command = &OnEditSelected; break;
            case Qt::Key_Insert: command = &OnInsert; break;
            case Qt::Key_Delete: command = &OnDeleteSelected; break;
            default: break;
        }
        if (command) {
            if (*command) (*command)();
            event->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void TDRALWatchListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableWidget::mouseDoubleClickEvent(event);
    // Called after the base handling and wherever the click fell; OnEditSelected decides from the
    // selection what to edit.
    if (OnEditSelected) OnEditSelected();
}

void TDRALWatchListView::ItemChanged(QTableWidgetItem* changed) {
    // Skips changes written under a guard, changes to the value column, and any change while no
    // handler is set.
    if (FUpdatingItem > 0 || changed->column() != 0 || !OnRowEdited) return;
    // itemChanged does not say what changed, so a check-box click and a rename both arrive here
    // with the caption and the check state.
    OnRowEdited(changed->row(), changed->text(), changed->checkState() == Qt::Checked);
}

}  // namespace dral
