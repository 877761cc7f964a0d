// `TWatchHandler`: the Watchlist panel's handler. It keeps the scripter's watches in the order of
// the rows of its view (`TDRALWatchListView`), evaluates them, writes their rows, and does what
// the author asks in the list: the watch-properties dialog (Enter, a double click, Insert),
// deleting the selected watches, and the check boxes and in-place renames. The watches belong to
// the scripter.
#pragma once

#include <vector>

class QString;

namespace dral {

class TDRALWatchListView;
class TdiRarorezo;
class TdiRarorezoWatch;
class TdiRarorezoWatches;

class TWatchHandler {
public:
    // Over the watches of `scripter`, shown in `view`; both outlive the handler.
    TWatchHandler(TdiRarorezo& scripter, TDRALWatchListView& view);
    ~TWatchHandler();
    TWatchHandler(const TWatchHandler&) = delete;
    TWatchHandler& operator=(const TWatchHandler&) = delete;

    TdiRarorezo& Scripter() const { return scripter_; }
    TdiRarorezoWatches& Watches() const;
    TDRALWatchListView& View() const { return view_; }

    // A new watch and its row.
    TdiRarorezoWatch* AddWatch();
    // The row of `watch`, or -1.
    int FindItemByWatch(const TdiRarorezoWatch* watch) const;
    // The watch of `row`; null for a row out of range.
    TdiRarorezoWatch* WatchFromItem(int row) const;
    // Removes the watch's row and frees the watch, which leaves the scripter.
    void DeleteWatch(TdiRarorezoWatch* watch);
    void DeleteSelectedWatches();
    // The watch-properties dialog on `watch`; after OK its row is refreshed. Answers OK.
    bool DlgEditWatch(TdiRarorezoWatch& watch);
    // A new watch through the dialog; Cancel deletes it again and answers null.
    TdiRarorezoWatch* DlgAddWatch();
    // The dialog on the selected row's watch; false without one.
    bool DlgEditSelectedWatch();
    // Evaluates the row's watch and writes its expression, value text and check box.
    void UpdateItem(int row);
    // Rebuilds every row from the scripter's watches, in their order, each evaluated.
    void UpdateList();

private:
    int AppendRow(TdiRarorezoWatch& watch);
    // A check box clicked or a caption edited in place.
    void RowEdited(int row, const QString& caption, bool checked);

    TdiRarorezo& scripter_;
    TDRALWatchListView& view_;
    // The watch of each row, in the rows' order.
    std::vector<TdiRarorezoWatch*> rows_;
};

}  // namespace dral
