// `TDRALWatchListView`: the Watchlist panel's list, two columns (expression, value) with a check
// box per row. It shows the rows its handler (`watch_handler.h`) writes and hands the author's
// keys, double clicks, check-box clicks and in-place renames back to it; it knows no watch.
#pragma once

#include <QString>
#include <QTableWidget>

#include "platform/callback.h"

namespace dral {

// One row as shown: the expression, the value text and the check box.
struct TWatchRow {
    QString expression;
    QString value;
    bool enabled = true;
};

class TDRALWatchListView : public QTableWidget {
    Q_OBJECT

public:
    explicit TDRALWatchListView(QWidget* parent = nullptr);

    // Appends a row with only its check box; answers the row.
    int AppendRow(bool enabled);
    // Writes the expression, the value text and the check box of `row`.
    void ShowRow(int row, const TWatchRow& shown);
    // The current row when it is selected, or -1.
    int SelectedRow() const;
    bool IsRowSelected(int row) const;

    // What the author asks for: Enter or a double click on the selected row, Insert, Delete, and
    // a check box clicked or a caption edited in place (the row's caption and check state).
    TCallback<void()> OnEditSelected;
    TCallback<void()> OnInsert;
    TCallback<void()> OnDeleteSelected;
    TCallback<void(int row, const QString& caption, bool checked)> OnRowEdited;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ItemChanged(QTableWidgetItem* item);

    // Above 0 while rows are written: the item changes that causes are not the author's.
    int FUpdatingItem = 0;
};

}  // namespace dral
