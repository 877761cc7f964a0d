// Evaluating the watches and writing their rows.
#include "ui/watch_handler.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/watches.h"
#include "engine/languages/scripter_language.h"
#include "ui/qt_text.h"
#include "ui/watch_dialog.h"
#include "ui/watch_list_model.h"
#include "ui/watch_list_view.h"

namespace dral {

// All four callbacks carry this handler's address as their context, which is why copying is
// deleted: a copy or a move would leave the view calling the old object.
TWatchHandler::TWatchHandler(TdiRarorezo& scripter, TDRALWatchListView& view) : scripter_(scripter), view_(view) {
    view_.OnEditSelected = {[](void* self) { static_cast<TWatchHandler*>(self)->DlgEditSelectedWatch(); }, this};
    view_.OnInsert = {[](void* self) { static_cast<TWatchHandler*>(self)->DlgAddWatch(); }, this};
    view_.OnDeleteSelected = MakeCallback<&TWatchHandler::DeleteSelectedWatches>(this);
    view_.OnRowEdited = MakeCallback<&TWatchHandler::RowEdited>(this);
}

// The view outlives the handler, so its callbacks are cleared here to keep a later click from
// reaching a destroyed handler.
TWatchHandler::~TWatchHandler() {
    view_.OnEditSelected = {};
    view_.OnInsert = {};
    view_.OnDeleteSelected = {};
    view_.OnRowEdited = {};
}

TdiRarorezoWatches& TWatchHandler::Watches() const { return scripter_.Watches(); }

// The view row and the entry in rows_ are appended together, which keeps each index of rows_ equal
// to its view row.
int TWatchHandler::AppendRow(TdiRarorezoWatch& watch) {
    const int row = view_.AppendRow(watch.Enabled());
    rows_.push_back(&watch);
    return row;
}

TdiRarorezoWatch* TWatchHandler::AddWatch() {
    TdiRarorezoWatch* watch = Watches().Add();
    AppendRow(*watch);
    return watch;
}

int TWatchHandler::FindItemByWatch(const TdiRarorezoWatch* watch) const {
    const auto found = std::find(rows_.begin(), rows_.end(), watch);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

TdiRarorezoWatch* TWatchHandler::WatchFromItem(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)] : nullptr;
}

// The row is removed first, then the first slot of the watch's own collection holding it is
// deleted; after this the pointer must not be used. A watch without a row is still deleted.
void TWatchHandler::DeleteWatch(TdiRarorezoWatch* watch) {
    if (!watch) return;
    if (const int row = FindItemByWatch(watch); row >= 0) {
        rows_.erase(rows_.begin() + row);
        view_.removeRow(row);
    }
    TdiRarorezoWatches& watches = watch->Watches();
    for (std::int32_t i = 0; i < watches.Count(); ++i) {
        if (watches.GetItem(i) == watch) {
            watches.Delete(i);
            return;
        }
    }
}

// The index only advances past kept rows, because a deletion shifts the next row up: with rows 0
// and 1 selected of three, row 0 goes twice and the old row 2 stops the loop at index 1. Updates
// are held so the view repaints once.
void TWatchHandler::DeleteSelectedWatches() {
    view_.setUpdatesEnabled(false);
    int row = 0;
    while (row < view_.rowCount()) {
        if (view_.IsRowSelected(row)) {
            DeleteWatch(WatchFromItem(row));
        } else {
            ++row;
        }
    }
    view_.setUpdatesEnabled(true);
}

// The modal dialog is parented to the view; a watch with no row gives -1, which UpdateItem
// ignores.
bool TWatchHandler::DlgEditWatch(TdiRarorezoWatch& watch) {
    TWatchPropertiesDialog dialog(watch, &view_);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) UpdateItem(FindItemByWatch(&watch));
    return ok;
}

// The watch exists before the dialog opens so the dialog edits a real one; its row is already
// appended and is refreshed on OK.
TdiRarorezoWatch* TWatchHandler::DlgAddWatch() {
    TdiRarorezoWatch* watch = AddWatch();
    if (DlgEditWatch(*watch)) return watch;
    DeleteWatch(watch);
    return nullptr;
}

// With no selection the row is -1, so no watch is found and no dialog opens.
bool TWatchHandler::DlgEditSelectedWatch() {
    TdiRarorezoWatch* watch = WatchFromItem(view_.SelectedRow());
    return watch && DlgEditWatch(*watch);
}

void TWatchHandler::UpdateItem(int row) {
    TdiRarorezoWatch* watch = WatchFromItem(row);
    if (!watch) return;
    // Evaluated right before writing, so the value text matches the watch's current expression and
    // state.
    watch->Evaluate();
    view_.ShowRow(row, {ToQString(watch->Expression()), WatchValueText(watch->WatchStatus(), watch->LastResult()),
                        watch->Enabled()});
}

void TWatchHandler::UpdateList() {
    view_.setUpdatesEnabled(false);
    // Both the view and rows_ are emptied before the watches are appended again in the
    // collection's order, so the two stay index-aligned.
    view_.setRowCount(0);
    rows_.clear();
    TdiRarorezoWatches& watches = Watches();
    for (std::int32_t i = 0; i < watches.Count(); ++i) UpdateItem(AppendRow(*watches.GetItem(i)));
    view_.setUpdatesEnabled(true);
}

void TWatchHandler::RowEdited(int row, const QString& caption, bool checked) {
    TdiRarorezoWatch* watch = WatchFromItem(row);
    if (!watch) return;
    const UString expression = FromQString(caption);
    // An edit that changes neither the check box nor the text does nothing and skips the
    // evaluation; otherwise both are written and the row is evaluated again.
    if (checked == watch->Enabled() && expression == watch->Expression()) return;
    watch->SetEnabled(checked);
    watch->SetExpression(expression);
    UpdateItem(row);
}

}  // namespace dral
