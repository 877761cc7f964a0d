/*
 * Builds the two bulk-row dialogs on a shared base. The base constructor makes the common controls
 * and wires them through RunCommand. Each derived constructor then makes its own middle panels and
 * calls Assemble, which lays everything out and applies the first opcode. Choosing an opcode
 * enables or fills the compare-value fields by how many parameters it takes. "Ok" asks the derived
 * BuildLine for the row text, stores it in `line` and accepts. The property name is read on every
 * show, so one dialog object can serve many properties in turn.
 */
#include "ui/dlg_new_bulk_row.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "project/script_lines.h"
#include "ui/command_wrapper.h"

namespace dral {

namespace {

// Sets the Qt object name and hands the same widget back, so a widget can be made and named in one
// expression.
template <class T>
T* Named(T* widget, const char* objectName) {
    widget->setObjectName(QString::fromUtf8(objectName));
    return widget;
}

// A combo box filled with the given choices in array order, the first one selected; N is deduced
// from the array's size.
template <std::size_t N>
QComboBox* ChoiceList(const char* objectName, const std::array<const char*, N>& choices) {
    auto* box = Named(new QComboBox, objectName);
    for (const char* choice : choices) box->addItem(QString::fromUtf8(choice));
    box->setCurrentIndex(0);
    return box;
}

// The current text as std::string through toStdString; for a combo box that is the shown item's
// text, which BuildLine passes on as the chosen value.
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
std::string Text(const QComboBox* box) { return box->currentText().toStdString(); }

}  // namespace

// Makes and connects the shared widgets but places none of them, since the derived constructor
// must first make its panels and then call Assemble. The opcode list gets one entry per
// kBulkRowOperations element in table order, so a combo index is also an index into that table.
TDlgNewBulkRow::TDlgNewBulkRow(QWidget* parent, const char* objectName, const char* caption) : QDialog(parent) {
    setObjectName(QString::fromUtf8(objectName));
    setWindowTitle(QString::fromUtf8(caption));
    lblProperty = Named(new QLabel, "lblProperty");
    cbOperation = Named(new QComboBox, "cbOperation");
    for (const TBulkRowOperation& operation : kBulkRowOperations) cbOperation->addItem(QString::fromUtf8(operation.name));
    edtValue = Named(new QLineEdit, "edtValue");
    edtValue2 = Named(new QLineEdit, "edtValue2");
    pnlInfo = Named(new QWidget, "pnlInfo");
    lblInfo = Named(new QLabel, "lblInfo");
    lblInfo->setWordWrap(true);
    btnOk = Named(new QPushButton(QStringLiteral("Ok")), "btnOk");
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    // QComboBox::activated fires only on a choice by the user, not on setCurrentIndex, which is
    // why Assemble calls cbOperationSelect itself.
    connect(cbOperation, &QComboBox::activated, this, [this] { RunCommand([this] { cbOperationSelect(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { RunCommand([this] { btnOkClick(); }); });
    // Cancel leaves `line` as it was from the last accepted use.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs once, from the derived constructor after its panels exist; the layout is installed on the
// dialog itself, which then owns every widget added to it.
void TDlgNewBulkRow::Assemble(QWidget* trueCase, QWidget* thirdPanel) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProperty);
    auto* operation = new QFormLayout;
    operation->addRow(QStringLiteral("Operation"), cbOperation);
    layout->addLayout(operation);
    auto* parameters = new QGroupBox(QStringLiteral("Parameters"));
    auto* parameterFields = new QFormLayout(parameters);
    parameterFields->addRow(QStringLiteral("Compare Value"), edtValue);
    parameterFields->addRow(QStringLiteral("Compare Value 2"), edtValue2);
    layout->addWidget(parameters);
    layout->addWidget(trueCase);
    layout->addWidget(thirdPanel);
    auto* info = new QVBoxLayout(pnlInfo);
    info->setContentsMargins(0, 0, 0, 0);
    info->addWidget(lblInfo);
    layout->addWidget(pnlInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The first opcode with its parameters and description.
    cbOperation->setCurrentIndex(0);
    // Without this call the enabled states and lblInfo would stay as constructed until the user
    // picks an opcode.
    cbOperationSelect();
}

void TDlgNewBulkRow::cbOperationSelect() {
    const int index = cbOperation->currentIndex();
    // Guards the table lookup: an empty combo reports index -1.
    if (index < 0 || index >= static_cast<int>(kBulkRowOperations.size())) return;
    const TBulkRowOperation& operation = kBulkRowOperations[static_cast<std::size_t>(index)];
    const QString ignore = QString::fromUtf8(kBulkRowIgnore);
    // Example: an opcode with One parameter enables edtValue, disables edtValue2 and puts the
    // ignore marker in it; with Two both fields are enabled and keep whatever text they currently
    // hold.
    switch (operation.parameters) {
        case TBulkRowParameters::One:
            edtValue->setEnabled(true);
            edtValue2->setEnabled(false);
            edtValue2->setText(ignore);
            break;
        case TBulkRowParameters::Two:
            edtValue->setEnabled(true);
            edtValue2->setEnabled(true);
            break;
        // Both fields are disabled yet still get the marker text, so BuildLine reads a value from
        // each.
        case TBulkRowParameters::None:
            edtValue->setEnabled(false);
            edtValue2->setEnabled(false);
            edtValue->setText(ignore);
            edtValue2->setText(ignore);
            break;
    }
    lblInfo->setText(QString::fromUtf8(operation.info));
}

// BuildLine is virtual, so each dialog produces its own row format; `line` is set before accept,
// so the caller can read it once exec returns.
void TDlgNewBulkRow::btnOkClick() {
    line = BuildLine();
    accept();
}

void TDlgNewBulkRow::showEvent(QShowEvent* event) {
    // Done here rather than in the constructor because the caller sets propertyName between uses
    // of the same dialog.
    lblProperty->setText(QStringLiteral("Property: '%1'").arg(QString::fromStdString(propertyName)));
    QDialog::showEvent(event);
}

// Two colour and visibility pairs, one for the true case and one for the false case; the
// false-case panel fills the third slot in Assemble.
TDlgNewBulkValidationRow::TDlgNewBulkValidationRow(QWidget* parent)
    : TDlgNewBulkRow(parent, "DlgNewBulkValidationRow", "New Bulk Validation Row") {
    cbColorTrue = ChoiceList("cbColorTrue", kBulkRowColors);
    cbVisibilityTrue = ChoiceList("cbVisibilityTrue", kBulkRowVisibilities);
    cbColorFalse = ChoiceList("cbColorFalse", kBulkRowColors);
    cbVisibilityFalse = ChoiceList("cbVisibilityFalse", kBulkRowVisibilities);
    auto* trueCase = new QGroupBox(QStringLiteral("True case"));
    auto* trueFields = new QFormLayout(trueCase);
    trueFields->addRow(QStringLiteral("Color"), cbColorTrue);
    trueFields->addRow(QStringLiteral("Visibility"), cbVisibilityTrue);
    auto* falseCase = new QGroupBox(QStringLiteral("False case"));
    auto* falseFields = new QFormLayout(falseCase);
    falseFields->addRow(QStringLiteral("Color"), cbColorFalse);
    falseFields->addRow(QStringLiteral("Visibility"), cbVisibilityFalse);
    Assemble(trueCase, falseCase);
}

// The argument order differs from the layout: both colours are passed before the two visibilities.
std::string TDlgNewBulkValidationRow::BuildLine() const {
    return BulkValidationRow(propertyName, Text(cbOperation), Text(edtValue), Text(edtValue2), Text(cbColorTrue),
                             Text(cbColorFalse), Text(cbVisibilityTrue), Text(cbVisibilityFalse));
}

// The third slot holds a read-only note, one appended line per kBulkMessageNote entry; the whole
// panel is disabled, so it is shown but cannot be used.
TDlgNewBulkDralMessageRow::TDlgNewBulkDralMessageRow(QWidget* parent)
    : TDlgNewBulkRow(parent, "DlgNewBulkDralMessageRow", "New Bulk Dral Message Row") {
    edtMessageTrue = Named(new QLineEdit, "edtMessageTrue");
    auto* trueCase = new QGroupBox(QStringLiteral("True case"));
    auto* trueFields = new QFormLayout(trueCase);
    trueFields->addRow(QStringLiteral("Message"), edtMessageTrue);
    auto* notePanel = new QGroupBox;
    auto* noteLayout = new QVBoxLayout(notePanel);
    memNote = Named(new QPlainTextEdit, "memNote");
    memNote->setReadOnly(true);
    for (const char* noteLine : kBulkMessageNote) memNote->appendPlainText(QString::fromUtf8(noteLine));
    noteLayout->addWidget(memNote);
    notePanel->setEnabled(false);
    Assemble(trueCase, notePanel);
}

// Only the true-case message is passed; this row takes no false-case text.
std::string TDlgNewBulkDralMessageRow::BuildLine() const {
    return BulkMessageRow(propertyName, Text(cbOperation), Text(edtValue), Text(edtValue2), Text(edtMessageTrue));
}

}  // namespace dral
