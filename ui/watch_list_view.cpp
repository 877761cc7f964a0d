// The watch list's rows, keys, check boxes and dialogs.
#include "ui/watch_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "engine/core/watches.h"
#include "engine/languages/scripter_language.h"
#include "ui/qt_text.h"
#include "ui/watch_dialog.h"
#include "ui/watch_list_model.h"

namespace dral {

namespace {

// Raised for the lifetime of the guard.
class UpdatingGuard {
public:
    explicit UpdatingGuard(int& counter) : counter_(counter) { ++counter_; }
    ~UpdatingGuard() { --counter_; }
    UpdatingGuard(const UpdatingGuard&) = delete;
    UpdatingGuard& operator=(const UpdatingGuard&) = delete;

private:
    int& counter_;
};

constexpr int kWatchRole = Qt::UserRole;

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
    connect(this, &QTableWidget::itemChanged, this, &TDRALWatchListView::ItemChanged);
}

TdiRarorezoWatches* TDRALWatchListView::Watches() const { return FScripter ? &FScripter->Watches() : nullptr; }

int TDRALWatchListView::AddItemFromWatch(TdiRarorezoWatch& watch) {
    UpdatingGuard updating(FUpdatingItem);
    const int row = rowCount();
    insertRow(row);
    auto* caption = new QTableWidgetItem;
    caption->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    caption->setData(kWatchRole, QVariant::fromValue(static_cast<void*>(&watch)));
    caption->setCheckState(watch.Enabled() ? Qt::Checked : Qt::Unchecked);
    setItem(row, 0, caption);
    return row;
}

TdiRarorezoWatch* TDRALWatchListView::AddWatch() {
    TdiRarorezoWatches* watches = Watches();
    if (!watches) return nullptr;
    TdiRarorezoWatch* watch = watches->Add();
    AddItemFromWatch(*watch);
    return watch;
}

int TDRALWatchListView::FindItemByWatch(const TdiRarorezoWatch* watch) const {
    for (int row = 0; row < rowCount(); ++row)
        if (WatchFromItem(row) == watch) return row;
    return -1;
}

TdiRarorezoWatch* TDRALWatchListView::WatchFromItem(int row) const {
    const QTableWidgetItem* caption = row >= 0 && row < rowCount() ? item(row, 0) : nullptr;
    return caption ? static_cast<TdiRarorezoWatch*>(caption->data(kWatchRole).value<void*>()) : nullptr;
}

void TDRALWatchListView::DeleteWatch(TdiRarorezoWatch* watch) {
    if (!watch) return;
    if (const int row = FindItemByWatch(watch); row >= 0) removeRow(row);
    TdiRarorezoWatches& watches = watch->Watches();
    for (std::int32_t i = 0; i < watches.Count(); ++i) {
        if (watches.GetItem(i) == watch) {
            watches.Delete(i);
            return;
        }
    }
}

void TDRALWatchListView::DeleteSelectedWatches() {
    setUpdatesEnabled(false);
    int row = 0;
    while (row < rowCount()) {
        if (selectionModel()->isRowSelected(row, QModelIndex())) {
            DeleteWatch(WatchFromItem(row));
        } else {
            ++row;
        }
    }
    setUpdatesEnabled(true);
}

bool TDRALWatchListView::DlgEditWatch(TdiRarorezoWatch& watch) {
    TWatchPropertiesDialog dialog(watch, this);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) UpdateItem(FindItemByWatch(&watch));
    return ok;
}

TdiRarorezoWatch* TDRALWatchListView::DlgAddWatch() {
    TdiRarorezoWatch* watch = AddWatch();
    if (!watch) return nullptr;
    if (DlgEditWatch(*watch)) return watch;
    DeleteWatch(watch);
    return nullptr;
}

bool TDRALWatchListView::DlgEditSelectedWatch() {
    TdiRarorezoWatch* watch = WatchFromItem(SelectedRow());
    return watch && DlgEditWatch(*watch);
}

void TDRALWatchListView::UpdateItem(int row) {
    TdiRarorezoWatch* watch = WatchFromItem(row);
    if (!watch) return;
    UpdatingGuard updating(FUpdatingItem);
    watch->Evaluate();
    QTableWidgetItem* caption = item(row, 0);
    caption->setText(ToQString(watch->Expression()));
    const QString value = WatchValueText(watch->WatchStatus(), watch->LastResult());
    if (QTableWidgetItem* cell = item(row, 1)) {
        cell->setText(value);
    } else {
        cell = new QTableWidgetItem(value);
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, 1, cell);
    }
    caption->setCheckState(watch->Enabled() ? Qt::Checked : Qt::Unchecked);
}

void TDRALWatchListView::UpdateList() {
    UpdatingGuard updating(FUpdatingItem);
    setUpdatesEnabled(false);
    setRowCount(0);
    if (TdiRarorezoWatches* watches = Watches()) {
        for (std::int32_t i = 0; i < watches->Count(); ++i) UpdateItem(AddItemFromWatch(*watches->GetItem(i)));
    }
    setUpdatesEnabled(true);
}

void TDRALWatchListView::keyPressEvent(QKeyEvent* event) {
    // Enter that ends an in-place edit reaches the list too, while the edit is still being
    // committed: it belongs to the edit.
    if (state() != QAbstractItemView::EditingState &&
        (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: DlgEditSelectedWatch(); event->accept(); return;
            case Qt::Key_Insert: DlgAddWatch(); event->accept(); return;
            case Qt::Key_Delete: DeleteSelectedWatches(); event->accept(); return;
            default: break;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void TDRALWatchListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableWidget::mouseDoubleClickEvent(event);
    DlgEditSelectedWatch();
}

void TDRALWatchListView::ItemChanged(QTableWidgetItem* changed) {
    if (FUpdatingItem > 0 || changed->column() != 0) return;
    TdiRarorezoWatch* watch = WatchFromItem(changed->row());
    if (!watch) return;
    const bool checked = changed->checkState() == Qt::Checked;
    const UString caption = FromQString(changed->text());
    if (checked == watch->Enabled() && caption == watch->Expression()) return;
    watch->SetEnabled(checked);
    watch->SetExpression(caption);
    UpdateItem(changed->row());
}

int TDRALWatchListView::SelectedRow() const {
    const int row = currentRow();
    return row >= 0 && selectionModel()->isRowSelected(row, QModelIndex()) ? row : -1;
}

}  // namespace dral
