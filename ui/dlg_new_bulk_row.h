// The two dialogs that turn a property of the debug grid into one row of a bulk rule array:
// `TDlgNewBulkValidationRow` ("New Bulk Validation Row") and `TDlgNewBulkDralMessageRow` ("New
// Bulk Dral Message Row"). Each is made once and reused, so its controls keep the last choices;
// `propertyName` goes in, `line` comes out after "Ok".
#pragma once

#include <string>

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace dral {

// What both dialogs share: the property label, the opcode list, the two compare values, the
// opcode's description and the buttons. The middle panels are each dialog's own.
class TDlgNewBulkRow : public QDialog {
    Q_OBJECT
public:
    std::string propertyName;  // input: the property the row is for
    std::string line;          // output: the row text, set by "Ok"

    QLabel* lblProperty;
    QComboBox* cbOperation;
    QLineEdit* edtValue;
    QLineEdit* edtValue2;
    QWidget* pnlInfo;
    QLabel* lblInfo;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Applies the chosen opcode's parameters and description.
    void cbOperationSelect();
    // Builds `line` and ends the dialog with OK.
    void btnOkClick();

protected:
    TDlgNewBulkRow(QWidget* parent, const char* objectName, const char* caption);
    // Lays the parts out with the dialog's own panels between the parameters and the description.
    void Assemble(QWidget* trueCase, QWidget* thirdPanel);
    virtual std::string BuildLine() const = 0;
    // Sets lblProperty on every show.
    void showEvent(QShowEvent* event) override;
};

class TDlgNewBulkValidationRow : public TDlgNewBulkRow {
    Q_OBJECT
public:
    explicit TDlgNewBulkValidationRow(QWidget* parent);
    QComboBox* cbColorTrue;
    QComboBox* cbVisibilityTrue;
    QComboBox* cbColorFalse;
    QComboBox* cbVisibilityFalse;

protected:
    std::string BuildLine() const override;
};

class TDlgNewBulkDralMessageRow : public TDlgNewBulkRow {
    Q_OBJECT
public:
    explicit TDlgNewBulkDralMessageRow(QWidget* parent);
    QLineEdit* edtMessageTrue;
    QPlainTextEdit* memNote;

protected:
    std::string BuildLine() const override;
};

}  // namespace dral
