// The value-list window over its model.
#include "ui/form_value_list.h"

#include <QAction>
#include <QListWidget>
#include <QStringList>
#include <QVBoxLayout>

#include "ui/command_wrapper.h"
#include "ui/tool_window.h"
#include "ui/value_list_model.h"

namespace dral {

// The list allows at most one selected row, so CopyToClipboard always works on a single value.
TformValueList::TformValueList(QWidget* parent) : QWidget(parent) {
    SetUpToolWindow(*this, "formValueList", "Value List", 320, 400);
    lbValues = new QListWidget;
    lbValues->setObjectName(QStringLiteral("lbValues"));
    lbValues->setSelectionMode(QAbstractItemView::SingleSelection);
    acCopyToClipboard = AddCopyCommand(*lbValues, "acCopyToClipboard", "Copy to Clipboard");
    connect(acCopyToClipboard, &QAction::triggered, this, [this] { RunCommand([this] { CopyToClipboard(); }); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbValues);
}

// The list is rebuilt on every call, so values added to the project since the last one appear;
// without a project the list is emptied and only the caption changes.
void TformValueList::Present() {
    setWindowTitle(QString::fromStdString(ValueListCaption(valueListName)));
    QStringList values;
    if (project != nullptr) {
        for (const std::string& value : ValueListValues(*project, valueListName)) values.append(QString::fromStdString(value));
    }
    lbValues->clear();
    lbValues->addItems(values);
    show();
    raise();
}

void TformValueList::CopyToClipboard() {
    // A negative row means nothing is selected, and the copy is then skipped.
    const int row = SelectedRow(*lbValues);
    if (row < 0) return;
    PutOnClipboard(ValueListCopyText(lbValues->item(row)->text().toStdString()));
}

}  // namespace dral
