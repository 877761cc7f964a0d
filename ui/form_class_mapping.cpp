// The class-mapping window over its model.
#include "ui/form_class_mapping.h"

#include <QAction>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "serialization/class_mappings.h"
#include "ui/class_mapping_model.h"
#include "ui/command_wrapper.h"
#include "ui/tool_window.h"

namespace dral {

namespace {

// Cells are enabled and selectable but not editable, matching the table's NoEditTriggers; the
// table owns each cell once setItem is called.
QTableWidgetItem* Cell(const std::string& text) {
    auto* cell = new QTableWidgetItem(QString::fromStdString(text));
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return cell;
}

}  // namespace

TformClassMapping::TformClassMapping(QWidget* parent) : QWidget(parent) {
    SetUpToolWindow(*this, "formClassMapping", "Class Mapping", 640, 480);
    sgProperties = new QTableWidget(0, 3);
    sgProperties->setObjectName(QStringLiteral("sgProperties"));
    sgProperties->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Mapped")});
    sgProperties->setColumnWidth(0, 300);
    sgProperties->setColumnWidth(1, 200);
    sgProperties->setColumnWidth(2, 100);
    sgProperties->verticalHeader()->setVisible(false);
    // Rows are the font's height plus six pixels, so the row height follows the widget's font.
    sgProperties->verticalHeader()->setDefaultSectionSize(sgProperties->fontMetrics().height() + 6);
    sgProperties->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgProperties->setSelectionMode(QAbstractItemView::SingleSelection);
    sgProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // AddCopyCommand attaches the action to the table; its trigger runs CopyToClipboard through
    // RunCommand.
    acCopyToClipboard = AddCopyCommand(*sgProperties, "acCopyToClipboard", "Copy To Clipboard");
    connect(acCopyToClipboard, &QAction::triggered, this, [this] { RunCommand([this] { CopyToClipboard(); }); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sgProperties);
}

// The mapping is looked up again on each call, so a changed itemClass is picked up. A class
// without mapping returns before the table is touched or the window shown, leaving any earlier
// contents in place.
void TformClassMapping::Present() {
    mapping = areaItemClassMappings.GetMapping(itemClass);
    if (mapping == nullptr) return;
    setWindowTitle(QString::fromStdString(ClassMappingCaption(itemClass)));
    const std::vector<ClassMappingRow> rows = ClassMappingRows(*mapping);
    // Updates are off while the table is refilled, so it repaints once at the end.
    sgProperties->setUpdatesEnabled(false);
    sgProperties->clearContents();
    sgProperties->clearSelection();
    // The last row stays empty.
    sgProperties->setRowCount(static_cast<int>(rows.size()) + 1);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        sgProperties->setItem(i, 0, Cell(rows[i].name));
        sgProperties->setItem(i, 1, Cell(rows[i].type));
        sgProperties->setItem(i, 2, Cell(rows[i].mapped));
    }
    sgProperties->setUpdatesEnabled(true);
    show();
    raise();
}

void TformClassMapping::CopyToClipboard() {
    // The selected row may be the blank last row, whose item is null; an empty name is then passed
    // on.
    const int row = SelectedRow(*sgProperties);
    if (row < 0) return;
    const QTableWidgetItem* name = sgProperties->item(row, 0);
    PutOnClipboard(ClassMappingCopyText(name ? name->text().toStdString() : std::string()));
}

}  // namespace dral
