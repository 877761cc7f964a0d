// `TDRALWatchListView`: the scripter's watch expressions with their last values, in a two-column
// list (expression, value) with a check box per watch for its enabled flag. The watches belong
// to the scripter; each row only points at its watch. Rows are the list's items.
#pragma once

#include <QTableWidget>

namespace dral {

class TdiRarorezo;
class TdiRarorezoWatch;
class TdiRarorezoWatches;

class TDRALWatchListView : public QTableWidget {
    Q_OBJECT

public:
    explicit TDRALWatchListView(QWidget* parent = nullptr);

    TdiRarorezo* Scripter() const { return FScripter; }
    void SetScripter(TdiRarorezo* value) { FScripter = value; }

    // The scripter's watches; null without a scripter.
    TdiRarorezoWatches* Watches() const;
    // Appends a row for `watch`; answers the row.
    int AddItemFromWatch(TdiRarorezoWatch& watch);
    // A new watch and its row; null without a scripter.
    TdiRarorezoWatch* AddWatch();
    // The first row of `watch`, or -1.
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
    // The dialog on the current row's watch; false without one.
    bool DlgEditSelectedWatch();
    // Evaluates the row's watch and writes its expression, value text and check box.
    void UpdateItem(int row);
    // Rebuilds every row from the scripter's watches, in their order.
    void UpdateList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A check box clicked or a caption edited in place.
    void ItemChanged(QTableWidgetItem* item);
    int SelectedRow() const;

    // Above 0 while rows are written: the item changes that causes are not the author's.
    int FUpdatingItem = 0;
    TdiRarorezo* FScripter = nullptr;
};

}  // namespace dral
