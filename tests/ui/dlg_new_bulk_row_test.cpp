// The two row dialogs on the offscreen platform, driven by keyboard and clicks: the rows they
// build, what each opcode enables and describes, Cancel, and the choices kept between uses.
#include "ui/dlg_new_bulk_row.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "project/script_lines.h"
#include "tests/fixtures/table_rows.h"
#include "tests/ui/qt_test_support.h"

namespace dral {
namespace {

// Picks entry `index` of `box` by arrow keys from the entry it shows, so no entry between is
// chosen on the way back.
void Choose(QComboBox* box, int index) {
    // Focus goes to the box first so the arrow keys act on it. Each loop is bounded by the entry
    // count, so a box that does not move cannot keep the test spinning, and at most one of the two
    // loops presses anything. Example: from entry 6 to entry 0, the first loop stops at once and
    // the second presses Up six times, passing entries 5 to 1 on the way.
    box->setFocus();
    for (int n = 0; n < box->count() && box->currentIndex() < index; ++n) QTest::keyClick(box, Qt::Key_Down);
    for (int n = 0; n < box->count() && box->currentIndex() > index; ++n) QTest::keyClick(box, Qt::Key_Up);
}

// Selecting all first makes the typed text replace the field's content instead of joining it. A
// field showing valIgnore therefore holds exactly typed afterwards, which the opcode table relies
// on.
void Type(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

// Runs the dialog modally; `answer` acts on it from inside its loop.
template <class Dialog, class Answer>
int Show(Dialog& dialog, Answer answer) {
    // The answer is registered before exec because exec does not return until the dialog is
    // closed. Each answer in this file ends with Ok, Cancel or Return, which closes it. The result
    // is exec's code, Accepted or Rejected.
    AnswerNextDialog<Dialog>(answer);
    return dialog.exec();
}

// The row is written from the widgets in a fixed order: quoted property, opcode, quoted value,
// value2, colour true, colour false, visibility true, visibility false. Here value2 reads
// valIgnore because valEquals leaves it disabled. Colour true keeps valDefault, colour-false entry
// 10 gives StrelbyDangerRed, visibility true keeps valTrue and visibility-false entry 1 gives
// valFalse.
TEST(DlgNewBulkRowTest, TheValidationDialogBuildsTheExampleRow) {
    ReportedErrors errors;
    TDlgNewBulkValidationRow dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Bulk Validation Row"));
    EXPECT_EQ(dialog.cbColorTrue->count(), 12);
    EXPECT_EQ(dialog.cbVisibilityFalse->count(), 3);
    // The name is set before the dialog runs; inside its loop the label already shows it, quoted.
    dialog.propertyName = "Ductless Type";
    const int result = Show(dialog, [](TDlgNewBulkValidationRow& d) {
        EXPECT_EQ(d.lblProperty->text(), QStringLiteral("Property: 'Ductless Type'"));
        EXPECT_EQ(d.cbOperation->currentText(), QStringLiteral("valEquals"));
        Type(d.edtValue, "boiler");
        Choose(d.cbColorFalse, 10);
        Choose(d.cbVisibilityFalse, 1);
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.line,
              "['Ductless Type', valEquals, 'boiler', valIgnore, valDefault, StrelbyDangerRed, valTrue, valFalse],");
    EXPECT_TRUE(errors.messages.empty());
}

// valAlways is entry 10. Its row writes an empty property, and valIgnore for both values because
// the opcode leaves both fields disabled. It then writes the quoted message and false as the last
// field. The note box's container starts disabled.
TEST(DlgNewBulkRowTest, TheMessageDialogWritesValAlwaysWithoutAProperty) {
    TDlgNewBulkDralMessageRow dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Bulk Dral Message Row"));
    EXPECT_FALSE(dialog.memNote->parentWidget()->isEnabled());
    EXPECT_EQ(dialog.memNote->toPlainText(),
              QStringLiteral("Note that the logic is usually inverted validation.\nBulkDralMessage goes through the "
                             "array until an \nexpression evaluates to true.\nIn that case, the text is output and "
                             "evaluation stops."));
    dialog.propertyName = "Ductless Type";
    const int result = Show(dialog, [](TDlgNewBulkDralMessageRow& d) {
        Choose(d.cbOperation, 10);
        Type(d.edtMessageTrue, "msg");
        // Enter takes the default button.
        QTest::keyClick(d.edtMessageTrue, Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.line, "['', valAlways, valIgnore, valIgnore, 'msg', false],");
}

// The same dialog object is shown twice. valInRange enables both value fields. The row writes 1
// bare and writes it's quoted with its quote doubled, as 'it''s'. Colour-true entry 2 is
// StrelbyBrandGreen.
TEST(DlgNewBulkRowTest, CancelGivesNoRowAndTheNextUseShowsTheLastChoices) {
    TDlgNewBulkValidationRow dialog(nullptr);
    dialog.propertyName = "First";
    Show(dialog, [](TDlgNewBulkValidationRow& d) {
        Choose(d.cbOperation, 6);
        Type(d.edtValue, "1");
        Type(d.edtValue2, "it's");
        Choose(d.cbColorTrue, 2);
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.line, "['First', valInRange, 1, 'it''s', StrelbyBrandGreen, valDefault, valTrue, valTrue],");
    // The line is cleared so the empty line after Cancel cannot be the first run's row left over.
    dialog.line.clear();
    dialog.propertyName = "Second";
    // The second run opens with the first run's opcode, values and colour, but with the new
    // property name.
    const int result = Show(dialog, [](TDlgNewBulkValidationRow& d) {
        EXPECT_EQ(d.lblProperty->text(), QStringLiteral("Property: 'Second'"));
        EXPECT_EQ(d.cbOperation->currentText(), QStringLiteral("valInRange"));
        EXPECT_EQ(d.edtValue->text(), QStringLiteral("1"));
        EXPECT_EQ(d.edtValue2->text(), QStringLiteral("it's"));
        EXPECT_EQ(d.cbColorTrue->currentText(), QStringLiteral("StrelbyBrandGreen"));
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialog.line, "");
}

// One row of the opcode table: the entry's text and index, whether each value field ends enabled,
// the fields' texts after the switch, and the description label's text.
struct OpcodeRow {
    const char* name;
    int index;
    bool valueEnabled, value2Enabled;
    const char* value;   // after the choice, when "typed" was typed into both fields first
    const char* value2;
    const char* info;
};
// Tells GoogleTest how to print a row in its failure messages.
void PrintTo(const OpcodeRow& row, std::ostream* os) { PrintRow(os, row.name, row.index, row.value, row.value2); }

class DlgNewBulkRowOpcodeTest : public ::testing::TestWithParam<OpcodeRow> {};

TEST_P(DlgNewBulkRowOpcodeTest, EachOpcodeEnablesItsFieldsAndShowsItsDescription) {
    const OpcodeRow& row = GetParam();
    TDlgNewBulkValidationRow validation(nullptr);
    TDlgNewBulkDralMessageRow message(nullptr);
    // The same expectations hold for both dialogs, which are reached through their common base.
    for (TDlgNewBulkRow* dialog : {static_cast<TDlgNewBulkRow*>(&validation), static_cast<TDlgNewBulkRow*>(&message)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        // Both fields open for typing: the two-value opcode.
        Choose(dialog->cbOperation, 6);
        Type(dialog->edtValue, "typed");
        Type(dialog->edtValue2, "typed");
        // The switch starts from valInRange, where both fields hold typed. A field the chosen
        // opcode disables reads valIgnore; a field it keeps enabled keeps typed. Example: index 8,
        // valIsNullOrEmpty, disables both fields, so both read valIgnore. Index 2 keeps only value
        // enabled, so value2 turns to valIgnore.
        Choose(dialog->cbOperation, row.index);
        EXPECT_EQ(dialog->cbOperation->currentText().toStdString(), row.name);
        EXPECT_EQ(dialog->edtValue->isEnabled(), row.valueEnabled);
        EXPECT_EQ(dialog->edtValue2->isEnabled(), row.value2Enabled);
        EXPECT_EQ(dialog->edtValue->text().toStdString(), row.value);
        EXPECT_EQ(dialog->edtValue2->text().toStdString(), row.value2);
        EXPECT_EQ(dialog->lblInfo->text().toStdString(), row.info);
        dialog->hide();
    }
}

// There are eleven rows, indices 0 to 10, one per entry of the operation box. Only valInRange and
// valNotInRange leave value2 enabled, and the last three disable both fields.
INSTANTIATE_TEST_SUITE_P(
    Rows, DlgNewBulkRowOpcodeTest,
    ::testing::Values(
        OpcodeRow{"valEquals", 0, true, false, "typed", "valIgnore", "Operation:\r\npropertyValue == value"},
        OpcodeRow{"valLess", 1, true, false, "typed", "valIgnore", "Operation:\r\npropertyValue < value"},
        OpcodeRow{"valGreater", 2, true, false, "typed", "valIgnore", "Operation:\r\npropertyValue > value"},
        OpcodeRow{"valNotEqual", 3, true, false, "typed", "valIgnore", "Operation:\r\npropertyValue != value"},
        OpcodeRow{"valLessOrEqual", 4, true, false, "typed", "valIgnore", "Operation:\r\npropertyValue <= value"},
        OpcodeRow{"valGreaterOrEqual", 5, true, false, "typed", "valIgnore", "Operation:\r\npropertyValue >= value"},
        OpcodeRow{"valInRange", 6, true, true, "typed", "typed", "Operation:\r\npropertyValue in [value, value2]"},
        OpcodeRow{"valNotInRange", 7, true, true, "typed", "typed",
                  "Operation:\r\npropertyValue not in [value, value2]"},
        OpcodeRow{"valIsNullOrEmpty", 8, false, false, "valIgnore", "valIgnore",
                  "Operation:\r\npropertyValue == Null or propertyValue == '\n\rTrue if the value is null or an "
                  "empty string"},
        OpcodeRow{"valIsNotNullOrEmpty", 9, false, false, "valIgnore", "valIgnore",
                  "Operation:\r\npropertyValue != Null or propertyValue != '\n\rTrue if the value is NOT null or "
                  "NOT an empty string"},
        OpcodeRow{"valAlways", 10, false, false, "valIgnore", "valIgnore",
                  "Operation:\r\nTrue\n\rAlways true, the true case will always be used."}),
    RowName());

// Before any choice, each dialog already shows what choosing entry 0 gives: value enabled, value2
// disabled and reading valIgnore, and the valEquals description. Ok is the default button, which
// lets Return accept the message dialog.
TEST(DlgNewBulkRowTest, BothDialogsStartWithTheFirstOpcodeApplied) {
    TDlgNewBulkValidationRow validation(nullptr);
    TDlgNewBulkDralMessageRow message(nullptr);
    for (TDlgNewBulkRow* dialog : {static_cast<TDlgNewBulkRow*>(&validation), static_cast<TDlgNewBulkRow*>(&message)}) {
        EXPECT_EQ(dialog->cbOperation->count(), 11);
        EXPECT_EQ(dialog->cbOperation->currentIndex(), 0);
        EXPECT_TRUE(dialog->edtValue->isEnabled());
        EXPECT_FALSE(dialog->edtValue2->isEnabled());
        EXPECT_EQ(dialog->edtValue2->text(), QStringLiteral("valIgnore"));
        EXPECT_EQ(dialog->lblInfo->text(), QStringLiteral("Operation:\r\npropertyValue == value"));
        EXPECT_TRUE(dialog->btnOk->isDefault());
    }
    EXPECT_EQ(validation.cbColorFalse->currentText(), QStringLiteral("valDefault"));
    EXPECT_EQ(validation.cbVisibilityTrue->currentText(), QStringLiteral("valTrue"));
}

}  // namespace
}  // namespace dral
