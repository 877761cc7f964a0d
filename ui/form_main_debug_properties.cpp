// The main window's "Debug Environment" panel: the option checks, the debug-property grid with
// its commands and in-place editing, the global-property and expression grids, and the host
// object's change events that update them while a script runs. The rows come from
// ui/debug_properties.h.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMetaProperty>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "engine/core/value_conversions.h"
#include "model/expression_documents.h"
#include "project/project.h"
#include "ui/code_editor.h"
#include "ui/command_wrapper.h"
#include "ui/confirm_box.h"
#include "ui/debug_properties.h"
#include "ui/dlg_new_bulk_row.h"
#include "ui/form_main.h"
#include "ui/form_view_expressions.h"
#include "ui/qt_text.h"

namespace dral {

namespace {

// The first selected data row of a grid, or -1.
int SelectedRow(const QTableWidget* grid) {
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return -1;
    return std::min_element(selected.begin(), selected.end(),
                            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); })
        ->row();
}

std::string CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// A key cell: selectable, never edited in place.
QTableWidgetItem* KeyItem(const std::string& key) {
    auto* item = new QTableWidgetItem(QString::fromUtf8(key));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Shows the row dialog for the grid's selected property: its row after "Ok"; nothing after
// "Cancel" or without a selected row.
std::optional<std::string> RowFromDialog(const QTableWidget* grid, TDlgNewBulkRow& dialog) {
    const int row = SelectedRow(grid);
    if (row < 0) return std::nullopt;
    dialog.propertyName = CellText(grid, row, 0);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.line;
}

// Replaces a grid's rows, inside one update, and selects the first data row.
void AssignRows(QTableWidget* grid, const std::vector<DebugPropertyRow>& rows) {
    grid->setUpdatesEnabled(false);
    grid->clearContents();
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        grid->setItem(row, 0, KeyItem(rows[row].key));
        grid->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(rows[row].value)));
    }
    if (!rows.empty()) grid->selectRow(0);
    grid->setUpdatesEnabled(true);
}

// Writes an edited value back when the edit is committed (Enter, leaving the cell), not at every
// keystroke: a partial text ("-", "1e") is no number yet. A text that does not convert shows the
// conversion error and the cell keeps the old value.
class DebugPropertyEditDelegate : public QStyledItemDelegate {
public:
    DebugPropertyEditDelegate(TFormMain& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QByteArray property = editor->metaObject()->userProperty().name();
        const QString text = editor->property(property.constData()).toString();
        if (RunCommand([&] { form_.vleDebugPropertiesSetEditText(index.column(), index.row(), text); }))
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TFormMain& form_;
};

}  // namespace

void TFormMain::BindDebugPropertyCommands() {
    const auto bind = [this](QAction* action, auto handler) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [handler] { RunCommand(handler); });
    };
    bind(acUseSelectedProperty, [this] { acUseSelectedPropertyExecute(); });
    bind(acSelectedPropertyUseSet, [this] { acSelectedPropertyUseSetExecute(); });
    bind(acEditSelectedProperty, [this] { acEditSelectedPropertyExecute(); });
    bind(pmExpressionsViewUse, [this] { pmExpressionsViewUseClick(); });
    connect(vleSExpressions, &QTableWidget::cellDoubleClicked, this,
            [this] { RunCommand([this] { pmExpressionsViewUseClick(); }); });
    connect(clbDebugOptions, &QListWidget::itemChanged, this, [this] {
        if (!fillingDebugOptions_) RunCommand([this] { clbDebugOptionsClickCheck(); });
    });
    vleDebugProperties->setItemDelegateForColumn(1, new DebugPropertyEditDelegate(*this, vleDebugProperties));
}

void TFormMain::FillDebugProperties() {
    const DebugPropertyRows rows = BuildDebugPropertyRows(Project());
    AssignRows(vleDebugProperties, rows.properties);
    debugPropertyRowOfKey_.clear();
    debugPropertyRowOfKey_.reserve(rows.properties.size());
    for (int row = 0; row < static_cast<int>(rows.properties.size()); ++row)
        debugPropertyRowOfKey_.try_emplace(rows.properties[row].key, row);
    AssignRows(vleSExpressions, rows.expressions);
    AssignRows(vleGlobalProperties, rows.globals);

    const std::array<bool, 20> checks = DebugOptionChecks(Project());
    const bool filling = std::exchange(fillingDebugOptions_, true);
    for (int i = 0; i < clbDebugOptions->count() && i < static_cast<int>(checks.size()); ++i)
        clbDebugOptions->item(i)->setCheckState(checks[i] ? Qt::Checked : Qt::Unchecked);
    fillingDebugOptions_ = filling;
}

void TFormMain::UpdateGlobalPropertiesDisplay() { AssignRows(vleGlobalProperties, GlobalPropertyRows(Project())); }

void TFormMain::clbDebugOptionsClickCheck() {
    std::array<bool, 20> checks{};
    for (int i = 0; i < clbDebugOptions->count() && i < static_cast<int>(checks.size()); ++i)
        checks[i] = clbDebugOptions->item(i)->checkState() == Qt::Checked;
    SetDebugOptions(Project(), checks);
    FillDebugProperties();
    Project().isChanged = true;
}

// Runs inside every SetProperty of a script: one look-up and one cell.
void TFormMain::DoAccessorDataChangedEvent(void* sender, std::string_view key, const ScriptValue& value) {
    const QString text = ToQString(VarToStr(value));
    if (auto found = debugPropertyRowOfKey_.find(key); found != debugPropertyRowOfKey_.end()) {
        if (QTableWidgetItem* cell = vleDebugProperties->item(found->second, 1)) {
            cell->setText(text);
            return;
        }
    }
    const int row = vleDebugProperties->rowCount();
    vleDebugProperties->insertRow(row);
    vleDebugProperties->setItem(row, 0, KeyItem(std::string(key)));
    vleDebugProperties->setItem(row, 1, new QTableWidgetItem(text));
    debugPropertyRowOfKey_.insert_or_assign(std::string(key), row);
}

void TFormMain::DoAccessorGlobalPropertiesChanged(void* sender) { UpdateGlobalPropertiesDisplay(); }

void TFormMain::vleDebugPropertiesSetEditText(int col, int row, const QString& text) {
    const std::string key = CellText(vleDebugProperties, row, 0);
    if (!WriteBackProperty(Project(), key, FromQString(text).View())) {
        if (const TProjectLogEvent& log = Project().OnLog()) log(this, "Invalid Data in Properties");
    }
}

void TFormMain::acEditSelectedPropertyExecute() {
    if (acEditSelectedProperty->isChecked()) {
        vleDebugProperties->setSelectionBehavior(QAbstractItemView::SelectItems);
        vleDebugProperties->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    } else {
        vleDebugProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
        vleDebugProperties->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
}

void TFormMain::acUseSelectedPropertyExecute() {
    const int row = SelectedRow(vleDebugProperties);
    if (row < 0) return;
    const std::string key = CellText(vleDebugProperties, row, 0);
    if (!IsExpressionsKey(key)) {
        PasteIntoEditor(GetPropertyCallText(key));
        return;
    }
    // Raises the parse error of a text that is not JSON; nothing is loaded then.
    const std::unique_ptr<Expressions> expressions = ReadExpressionsText(CellText(vleDebugProperties, row, 1));
    if (!expressions) {
        messages_.ShowMessage("The selected SExpressions is empty.");
        return;
    }
    if (expressions->_scriptExpressions.empty()) {
        messages_.ShowMessage("The selected SExpressions does not contain script data.");
        return;
    }
    if (CodeMemo1->Modified() &&
        Confirm("The current script is modified.\r\nDo you want to overwrite it with the sexpression script?",
                {mbrYes, mbrCancel}) != mbrYes)
        return;
    ReplaceEditorText(QString::fromUtf8(expressions->_scriptExpressions.front().script));
    Project().importBasicFileData = expressions->importBasicFileData;
    Project().importCompleteFileData = expressions->importCompleteFileData;
    FillDebugProperties();
}

void TFormMain::acSelectedPropertyUseSetExecute() {
    const int row = SelectedRow(vleDebugProperties);
    if (row < 0) return;
    const std::string key = CellText(vleDebugProperties, row, 0);
    if (IsExpressionsKey(key)) {
        messages_.ShowMessage("SExpressions cannot be set.");
        return;
    }
    PasteIntoEditor(SetPropertyCallText(key));
}

void TFormMain::acCreateValidatorFromSelectedPropertyExecute() {
    if (const std::optional<std::string> line = RowFromDialog(vleDebugProperties, *DlgNewBulkValidationRow))
        PasteIntoEditor(*line);
}

void TFormMain::acCreateDralMessageFromSelectedPropertyExecute() {
    if (const std::optional<std::string> line = RowFromDialog(vleDebugProperties, *DlgNewBulkDralMessageRow))
        PasteIntoEditor(*line);
}

void TFormMain::pmExpressionsViewUseClick() {
    if (!FormViewExpressions) return;
    if (const int row = SelectedRow(vleSExpressions); row >= 0) {
        // Read first: a text that is not JSON raises, and the view keeps what it held.
        std::unique_ptr<Expressions> item = ReadExpressionsText(CellText(vleSExpressions, row, 1));
        FormViewExpressions->id = CellText(vleSExpressions, row, 0);
        FormViewExpressions->item = item ? std::move(item) : std::make_unique<Expressions>();
    }
    FormViewExpressions->Present();
}

void TFormMain::PasteIntoEditor(const std::string& text) {
    QApplication::clipboard()->setText(QString::fromUtf8(text));
    CodeMemo1->paste();
}

void TFormMain::ReplaceEditorText(const QString& text) {
    // setText would empty the undo history; a replaced selection is one undoable edit.
    CodeMemo1->beginUndoAction();
    CodeMemo1->selectAll();
    CodeMemo1->replaceSelectedText(text);
    CodeMemo1->endUndoAction();
}

}  // namespace dral
