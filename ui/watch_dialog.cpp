// The watch-properties dialog.
#include "ui/watch_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/core/watches.h"
#include "ui/qt_text.h"

namespace dral {

// The watch is held by reference and must outlive the dialog; the fields are only written back in
// Accept, so Cancel or closing the window leaves the watch unchanged.
TWatchPropertiesDialog::TWatchPropertiesDialog(TdiRarorezoWatch& watch, QWidget* parent)
    : QDialog(parent), watch_(watch) {
    setWindowTitle(QStringLiteral("Watch Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    // Starts from the watch's current expression, converted from engine text without re-encoding.
    edExpression = new QLineEdit(ToQString(watch.Expression()));
    edExpression->setObjectName(QStringLiteral("edExpression"));
    edExpression->setMinimumWidth(240);
    // A given expression (the editor's selection) is selected, so typing replaces it.
    edExpression->selectAll();
    fields->addRow(QStringLiteral("Expression:"), edExpression);
    cbEnabled = new QCheckBox(QStringLiteral("Enabled"));
    cbEnabled->setObjectName(QStringLiteral("cbEnabled"));
    cbEnabled->setChecked(watch.Enabled());
    fields->addRow(QString(), cbEnabled);
    layout->addLayout(fields);
    auto* buttons = new QDialogButtonBox;
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Being the default button, OK is pressed by Enter from the line edit.
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    // Routed to Accept rather than straight to accept(), so the watch is updated before the dialog
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TWatchPropertiesDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Writes the expression, then the enabled flag, then ends exec() with Accepted, which is what
// DlgEditWatch tests before refreshing the row.
void TWatchPropertiesDialog::Accept() {
    watch_.SetExpression(FromQString(edExpression->text()));
    watch_.SetEnabled(cbEnabled->isChecked());
    accept();
}

}  // namespace dral
