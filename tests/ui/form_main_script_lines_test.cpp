// The main window's script-line commands on the offscreen platform: the two skeletons, "Insert
// StringList as Array", "Use" in the library tree's and the value list's menus, and the exchange
// of scripts through the real clipboard.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/languages/scripter_language.h"
#include "model/expression_documents.h"
#include "model/json_document.h"
#include "platform/string_list.h"
#include "platform/utf.h"
#include "project/project.h"
#include "project/script_host.h"
#include "project/script_lines.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/fixtures/table_rows.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/code_editor.h"
#include "ui/dlg_new_bulk_row.h"
#include "ui/form_main.h"
#include "ui/program_start.h"

namespace dral {
namespace {

class FormMainScriptLinesTest : public testing::WorkbenchTest {
protected:
    // Stops the test at once when the workbench cannot be built, then shows the window and runs
    // its pending events so every widget exists and is laid out before a command is triggered.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CreateWorkbench(Parts::MainWindowOnly));
        form->show();
        QCoreApplication::processEvents();
    }

    // The project is reached through the form's script host, so tests read and set the same object
    // the form's commands use.
    TProject& Project() { return form->host->Project(); }
    std::string EditorText() const { return form->CodeMemo1->text().toStdString(); }
    void SetEditorText(const char* text) {
        form->CodeMemo1->setText(QString::fromUtf8(text));
        form->CodeMemo1->setCursorPosition(0, 0);
    }
    // The source the scripter holds after a command, in UTF-8, for comparing with the editor.
    std::string ScripterSource() { return Utf16ToUtf8(form->host->Scripter().SourceCode().Text()); }
    // Passes the text through a TStringList and back, so the line breaks match the ones the
    // scripter's string list writes, and a comparison with ScripterSource does not depend on
    // line-break form.
    static std::string AsScripterSource(const std::string& text) {
        TStringList lines;
        lines.SetText(Utf8ToUtf16(text));
        return Utf16ToUtf8(lines.Text());
    }
    // Reads the real application clipboard, which every test in this file shares; tests that
    // depend on its content set it first.
    static std::string Clipboard() { return QApplication::clipboard()->text().toStdString(); }
    static void SetClipboard(const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); }
    // One entry per row of the debug options list, in row order, true for a checked row.
    std::vector<bool> Checks() const {
        std::vector<bool> checks;
        for (int i = 0; i < form->clbDebugOptions->count(); ++i)
            checks.push_back(form->clbDebugOptions->item(i)->checkState() == Qt::Checked);
        return checks;
    }
    // Reads each project field named by a member pointer in kProjectDebugOptions, in that table's
    // order; tests compare this directly with Checks(), so they expect the list rows in the same
    // order.
    std::vector<bool> Flags() {
        std::vector<bool> flags;
        for (const ProjectDebugOption& option : kProjectDebugOptions) flags.push_back(Project().*option.field);
        return flags;
    }
    // The entry of a widget's context menu with this command name.
    static QAction* MenuEntry(QWidget* widget, const char* name) {
        // Returns the first action with that object name and nullptr when there is none, so
        // callers assert before use.
        for (QAction* action : widget->actions())
            if (action->objectName() == QLatin1String(name)) return action;
        return nullptr;
    }
};

// Splits on '\n' only: "a\nb\n" gives {"a", "b", ""}, "" gives {""}, and a '\r' stays at the end
// of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// --- templates -----------------------------------------------------------------------------------

TEST_F(FormMainScriptLinesTest, TheTemplatesReplaceTheTextVerbatimAndCtrlZBringsTheOldTextBack) {
    // Each command paired with the lines its template constant holds, so the editor must contain
    // exactly those lines after the trigger.
    const struct {
        QAction* command;
        std::vector<std::string> lines;
    } cases[] = {
        {form->acCreateAuditScriptInterface, {kAuditScriptTemplate.begin(), kAuditScriptTemplate.end()}},
        {form->acCreateExpressionScriptInterface, {kExpressionScriptTemplate.begin(), kExpressionScriptTemplate.end()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command->objectName().toStdString());
        // Two lines of old text, so the undo check can show the whole text came back and not just
        // one line.
        SetEditorText("old text\nsecond line");
        c.command->trigger();
        EXPECT_EQ(Lines(EditorText()), c.lines);
        // The template must also reach the scripter, not only the editor.
        EXPECT_EQ(ScripterSource(), AsScripterSource(EditorText()));
        // The editor gets focus, and Ctrl+Z is then sent as a key press rather than through
        // undo(), so the keyboard path restores the old text.
        form->CodeMemo1->setFocus();
        QTest::keyClick(form->CodeMemo1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(EditorText(), "old text\nsecond line");
    }
    // The fixture collects reported errors; neither template may report any.
    EXPECT_TRUE(errors.messages.empty());
}

// --- insert string list as array -----------------------------------------------------------------

TEST_F(FormMainScriptLinesTest, InsertStringListAsArrayPastesTheArrayAtTheCursorAndKeepsItOnTheClipboard) {
    // The cursor goes to the start of "end;", so the array must land between "begin" and "end;".
    SetEditorText("begin\nend;");
    form->CodeMemo1->setCursorPosition(1, 0);
    // The clipboard uses CRLF breaks and holds a quote; the expected lines show the single quote
    // in it's turned into a double quote inside the quoted entry.
    SetClipboard("a\r\nit's");
    form->acInsertStringListAsArray->trigger();
    EXPECT_EQ(Lines(EditorText()),
              (std::vector<std::string>{"begin", "   Arr := [", "'a',", "'it\"s',", "   ];", "end;"}));
    // The clipboard ends up holding the inserted array with CRLF breaks and a trailing CRLF, not
    // the two lines it held before.
    EXPECT_EQ(Clipboard(), "   Arr := [\r\n'a',\r\n'it\"s',\r\n   ];\r\n");
}

// --- use -----------------------------------------------------------------------------------------

TEST_F(FormMainScriptLinesTest, UseInsertsALibraryLeafOrAValueListNameAndNothingElse) {
    // Both "Use" commands are found among the actions attached to their widgets, which is where
    // the context menus take them from.
    QAction* libUse = MenuEntry(form->tvLibraryBrowser, "acLIBUse");
    QAction* vlUse = MenuEntry(form->lbValueLists, "acVLUse");
    ASSERT_NE(libUse, nullptr);
    ASSERT_NE(vlUse, nullptr);
    EXPECT_EQ(libUse->text(), QStringLiteral("Use"));
    EXPECT_EQ(vlUse->text(), QStringLiteral("Use"));

    // With no current item and no selection, "Use" must leave the empty editor empty.
    SetEditorText("");
    form->tvLibraryBrowser->setCurrentItem(nullptr);
    form->tvLibraryBrowser->clearSelection();
    libUse->trigger();
    EXPECT_EQ(EditorText(), "") << "no selection";

    // The first top-level node that has children, used both as the node that must be refused and
    // as the source of a leaf.
    QTreeWidgetItem* parent = nullptr;
    for (int i = 0; i < form->tvLibraryBrowser->topLevelItemCount() && !parent; ++i)
        if (form->tvLibraryBrowser->topLevelItem(i)->childCount() > 0) parent = form->tvLibraryBrowser->topLevelItem(i);
    ASSERT_NE(parent, nullptr);
    form->tvLibraryBrowser->setCurrentItem(parent);
    libUse->trigger();
    // A node with children inserts nothing; only leaves are inserted.
    EXPECT_EQ(EditorText(), "") << "a node with children";

    QTreeWidgetItem* leaf = parent->child(0);
    form->tvLibraryBrowser->setCurrentItem(leaf);
    libUse->trigger();
    // A leaf inserts the text of its first column and nothing else.
    EXPECT_EQ(EditorText(), leaf->text(0).toStdString());

    SetEditorText("");
    // The value list has no current row here, so nothing may be inserted.
    vlUse->trigger();
    EXPECT_EQ(EditorText(), "") << "no value list";
    form->lbValueLists->addItem(QStringLiteral("Heating Types"));
    form->lbValueLists->setCurrentRow(0);
    vlUse->trigger();
    EXPECT_EQ(EditorText(), "Heating Types");
    EXPECT_TRUE(errors.messages.empty());
}

// The real context menus: a right click on the leaf selects it, then "Use".
TEST_F(FormMainScriptLinesTest, UseFromTheRealContextMenusInsertsTheEntryUnderTheMouse) {
    SetEditorText("");
    // The tool box page is switched and events run before clicking, because the right click is
    // aimed at the tree's visible viewport.
    form->ToolBox->setCurrentIndex(0);
    QCoreApplication::processEvents();
    QTreeWidgetItem* leaf = nullptr;
    for (int i = 0; i < form->tvLibraryBrowser->topLevelItemCount() && !leaf; ++i)
        if (QTreeWidgetItem* node = form->tvLibraryBrowser->topLevelItem(i); node->childCount() > 0) leaf = node->child(0);
    ASSERT_NE(leaf, nullptr);
    // The chosen entry must really be a leaf, or the expected insertion would not hold.
    ASSERT_EQ(leaf->childCount(), 0);
    // Scrolling first keeps the item's rectangle inside the viewport, so the click at its center
    // hits it.
    form->tvLibraryBrowser->scrollToItem(leaf);
    UseContextMenu(*form->tvLibraryBrowser->viewport(), form->tvLibraryBrowser->visualItemRect(leaf).center(),
                   QStringLiteral("Use"));
    EXPECT_EQ(EditorText(), leaf->text(0).toStdString());

    SetEditorText("");
    form->ToolBox->setCurrentIndex(2);
    // Two items are added and the second is clicked, so the result shows the entry under the mouse
    // was used rather than the first or current row.
    form->lbValueLists->addItems({QStringLiteral("Fuel"), QStringLiteral("Heating Types")});
    QCoreApplication::processEvents();
    QListWidgetItem* second = form->lbValueLists->item(1);
    UseContextMenu(*form->lbValueLists->viewport(), form->lbValueLists->visualItemRect(second).center(),
                   QStringLiteral("Use"));
    EXPECT_EQ(EditorText(), "Heating Types");
    EXPECT_TRUE(errors.messages.empty());
}

// --- bulk rows from the property grid ------------------------------------------------------------

// The main window with its tool windows, the "Debug Environment" panel shown over three properties.
class FormMainBulkRowTest : public FormMainScriptLinesTest {
protected:
    // Adds the tool windows, requires both row dialogs to exist, and fills the debug property grid
    // from three string results; two keys hold a space or an apostrophe, so the tests can check
    // quoting in the produced rows.
    void SetUp() override {
        FormMainScriptLinesTest::SetUp();
        CreateToolWindows(*form);
        ASSERT_NE(form->DlgNewBulkValidationRow, nullptr);
        ASSERT_NE(form->DlgNewBulkDralMessageRow, nullptr);
        form->ToolBox->setCurrentIndex(3);
        for (const char* key : {"Ductless Type", "O'Brien", "area"}) {
            auto value = std::make_shared<TResult>();
            value->dataType = TResultDatatype::rdtString;
            value->valueString = "x";
            Project().areaItemData.TryAdd(key, value);
        }
        // The grid is rebuilt from areaItemData, so it holds one row per added key.
        form->FillDebugProperties();
        QCoreApplication::processEvents();
    }

    // Searches column 0 for the key; on a miss it records a failure and returns 0, so the test
    // goes on against row 0 instead of crashing.
    int RowOf(const char* key) const {
        for (int row = 0; row < form->vleDebugProperties->rowCount(); ++row)
            if (form->vleDebugProperties->item(row, 0)->text() == QString::fromUtf8(key)) return row;
        ADD_FAILURE() << "no row " << key;
        return 0;
    }

    // Opens the property grid's real context menu over the row of `key` (the right button
    // selects it) and clicks `caption`; `answer` acts on the row dialog that opens, from inside
    // its loop. False when no dialog of that kind opened.
    template <class Dialog, class Answer>
    bool ChooseRowDialog(const char* key, const char* caption, Answer answer) {
        // The flag is shared with the timer callbacks, which set it when the dialog appears; it
        // stays false if no matching dialog is found.
        auto answered = std::make_shared<bool>(false);
        // The timer must be armed before the menu opens, because UseContextMenu blocks inside the
        // menu's loop and then inside the dialog's loop.
        AnswerWhenShown<Dialog>(answer, answered, 20);
        QTableWidget* grid = form->vleDebugProperties;
        const QPoint at = grid->visualItemRect(grid->item(RowOf(key), 0)).center();
        // The returned entries are what the menu showed; the caption must be among them and marked
        // enabled.
        const std::vector<ContextMenuEntry> shown = UseContextMenu(*grid->viewport(), at, QString::fromUtf8(caption));
        const ContextMenuEntry entry{QString::fromUtf8(caption), true};
        EXPECT_NE(std::find(shown.begin(), shown.end(), entry), shown.end()) << caption << " is missing or greyed";
        return *answered;
    }

    // The context menu is the first modal loop; the dialog's follows when its entry is clicked.
    template <class Dialog, class Answer>
    static void AnswerWhenShown(Answer answer, std::shared_ptr<bool> answered, int tries) {
        // A zero timeout fires on the next pass of whichever event loop is running; while the
        // context menu is still the active modal widget the check fails and is re-armed. Starting
        // from 20, this gives at most 21 checks.
        QTimer::singleShot(0, [answer, answered, tries] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                *answered = true;
                answer(*dialog);
            } else if (tries > 0) {
                AnswerWhenShown<Dialog>(answer, answered, tries - 1);
            }
        });
    }
};

TEST_F(FormMainBulkRowTest, OkInsertsTheValidationRowAtTheCursorAndTheNextUseKeepsTheChoices) {
    // The cursor sits at the start of "    ];", and the row is inserted there without a line
    // break, so that line becomes the row followed by "    ];".
    SetEditorText("    [\n    ];");
    form->CodeMemo1->setCursorPosition(1, 0);
    const bool shown = ChooseRowDialog<TDlgNewBulkValidationRow>(
        "Ductless Type", "Create Validator...", [this](TDlgNewBulkValidationRow& d) {
            // The dialog object was made when the tool windows were created and is reused, not
            // built anew for each command.
            EXPECT_EQ(&d, form->DlgNewBulkValidationRow.get()) << "made once, at the start";
            EXPECT_EQ(d.parentWidget(), form.get());
            EXPECT_EQ(d.lblProperty->text(), QStringLiteral("Property: 'Ductless Type'"));
            TypeText(d.edtValue, "boiler");
            // The expected row below shows which items these arrow-key choices land on.
            ChooseByArrowKeys(d.cbColorFalse, 10);
            ChooseByArrowKeys(d.cbVisibilityFalse, 1);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        });
    ASSERT_TRUE(shown);
    const std::string row =
        "['Ductless Type', valEquals, 'boiler', valIgnore, valDefault, StrelbyDangerRed, valTrue, valFalse],";
    EXPECT_EQ(Lines(EditorText()), (std::vector<std::string>{"    [", row + "    ];"}));
    // After OK the clipboard holds the inserted row alone, without a line break.
    EXPECT_EQ(Clipboard(), row) << "the clipboard keeps the row";

    // The second run checks that the dialog keeps the previous choices for a new property, and
    // that Cancel leaves both the editor and the clipboard as they were.
    SetEditorText("unchanged");
    SetClipboard("before");
    EXPECT_TRUE(ChooseRowDialog<TDlgNewBulkValidationRow>(
        "O'Brien", "Create Validator...", [](TDlgNewBulkValidationRow& d) {
            EXPECT_EQ(d.lblProperty->text(), QStringLiteral("Property: 'O'Brien'"));
            EXPECT_EQ(d.cbOperation->currentText(), QStringLiteral("valEquals"));
            EXPECT_EQ(d.edtValue->text(), QStringLiteral("boiler"));
            EXPECT_EQ(d.cbColorFalse->currentText(), QStringLiteral("StrelbyDangerRed"));
            EXPECT_EQ(d.cbVisibilityFalse->currentText(), QStringLiteral("valFalse"));
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        }));
    EXPECT_EQ(EditorText(), "unchanged") << "Cancel inserts nothing";
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(FormMainBulkRowTest, OkInsertsTheMessageRowAndCancelInsertsNothing) {
    SetEditorText("");
    EXPECT_TRUE(ChooseRowDialog<TDlgNewBulkDralMessageRow>(
        "O'Brien", "Create Dral Message...", [this](TDlgNewBulkDralMessageRow& d) {
            EXPECT_EQ(&d, form->DlgNewBulkDralMessageRow.get());
            EXPECT_EQ(d.lblProperty->text(), QStringLiteral("Property: 'O'Brien'"));
            TypeText(d.edtValue, "it's");
            TypeText(d.edtMessageTrue, "Check the name");
            QTest::keyClick(d.edtMessageTrue, Qt::Key_Return);
        }));
    EXPECT_EQ(EditorText(), "['O''Brien', valEquals, 'it''s', valIgnore, 'Check the name', false],");

    SetEditorText("");
    EXPECT_TRUE(ChooseRowDialog<TDlgNewBulkDralMessageRow>(
        "area", "Create Dral Message...", [](TDlgNewBulkDralMessageRow& d) {
            // With valAlways chosen, the expected row puts '' for the property and valIgnore where
            // the value was, rather than the selected key.
            ChooseByArrowKeys(d.cbOperation, 10);
            TypeText(d.edtMessageTrue, "msg");
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        }));
    EXPECT_EQ(EditorText(), "['', valAlways, valIgnore, valIgnore, 'msg', false],");

    SetEditorText("unchanged");
    EXPECT_TRUE(ChooseRowDialog<TDlgNewBulkDralMessageRow>(
        "Ductless Type", "Create Dral Message...", [](TDlgNewBulkDralMessageRow& d) {
            // The message dialog also keeps the previous operation and message; Escape closes it
            // without inserting anything.
            EXPECT_EQ(d.cbOperation->currentText(), QStringLiteral("valAlways"));
            EXPECT_EQ(d.edtMessageTrue->text(), QStringLiteral("msg"));
            QTest::keyClick(&d, Qt::Key_Escape);
        }));
    EXPECT_EQ(EditorText(), "unchanged");
    EXPECT_TRUE(errors.messages.empty());
}

// Both commands stay enabled with no selected row, but triggering them must open no dialog and
// leave the editor as it is.
TEST_F(FormMainBulkRowTest, WithoutASelectedRowTheCommandsShowNoDialog) {
    SetEditorText("unchanged");
    form->vleDebugProperties->clearSelection();
    for (QAction* command :
         {form->acCreateValidatorFromSelectedProperty, form->acCreateDralMessageFromSelectedProperty}) {
        SCOPED_TRACE(command->objectName().toStdString());
        EXPECT_TRUE(command->isEnabled());
        bool dialogShown = false;
        // If a modal dialog does open, the timer fires inside its loop and closes it, so the test
        // records the failure instead of hanging; if none opens, processEvents runs the timer and
        // it finds nothing.
        QTimer::singleShot(0, [&dialogShown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogShown = true;
                modal->close();
            }
        });
        command->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialogShown);
        EXPECT_EQ(EditorText(), "unchanged");
    }
    EXPECT_TRUE(errors.messages.empty());
}

// --- clipboard exchange --------------------------------------------------------------------------

TEST_F(FormMainScriptLinesTest, CopyThenGetRestoresTheScriptTheFlagsAndTheChecks) {
    SetEditorText("procedure Calculate(changedProperty);\nbegin\nend;");
    // Four flags are set so the copy carries non-default values; the snapshot taken next is what
    // Get must restore.
    Project().importCompleteFileData = true;
    Project().evaluateOnItemInfoOpen = true;
    Project().evaluateOnFTVerificationData = true;
    Project().showExistingItem = true;
    const std::vector<bool> flags = Flags();
    EXPECT_EQ(form->acCopyScriptToClipboard->toolTip(), QStringLiteral("Copy script to clipboard"));
    form->acCopyScriptToClipboard->trigger();
    // The copied script is a JSON object; the asserted keys show a fixed button text, the store
    // flag and the editor text as the first script expression.
    const nlohmann::json copied = nlohmann::json::parse(Clipboard());
    EXPECT_EQ(copied["evaluateOnItemInfoButtonText"], "Evaluate");
    EXPECT_EQ(copied["isStoreResultInItem"], true);
    EXPECT_EQ(copied["_scriptExpressions"][0]["script"], EditorText());
    // showExistingItem was set to true, yet it is not part of the copied object.
    EXPECT_FALSE(copied.contains("showExistingItem"));

    SetEditorText("x");
    // Every debug option is cleared and isChanged reset, so the restored values and any run of the
    // option-check handler can both be detected.
    for (const ProjectDebugOption& option : kProjectDebugOptions) Project().*option.field = false;
    Project().showExistingItem = true;
    Project().isChanged = false;
    // A row of the grid's own: a rebuild from the project would drop it.
    form->vleDebugProperties->setRowCount(1);
    form->vleDebugProperties->setItem(0, 0, new QTableWidgetItem(QStringLiteral("marker")));
    form->acGetScriptFromClipboard->trigger();
    // Get sets the flags and checks without running the checks' change handler, so isChanged stays
    // false.
    EXPECT_FALSE(Project().isChanged) << "the option checks' handler did not run";
    ASSERT_EQ(form->vleDebugProperties->rowCount(), 1) << "no grid is rebuilt";
    EXPECT_EQ(form->vleDebugProperties->item(0, 0)->text(), QStringLiteral("marker"));
    EXPECT_EQ(EditorText(), "procedure Calculate(changedProperty);\nbegin\nend;");
    EXPECT_EQ(Project().currentScript, EditorText());
    EXPECT_EQ(ScripterSource(), AsScripterSource(EditorText()));
    EXPECT_EQ(Flags(), flags);
    EXPECT_EQ(Checks(), flags);
    // A single undo returns to "x", so the whole replacement is recorded as one edit.
    form->CodeMemo1->undo();
    EXPECT_EQ(EditorText(), "x") << "the replacement is one undoable edit";
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(FormMainScriptLinesTest, ASetWithoutScriptsChangesOnlyTheFlagsAndTheChecks) {
    SetEditorText("kept");
    Project().currentScript = "stored";
    // An object with no script keys: isStoreResultInItem false overrides importCompleteFileData
    // true, while the editor and the stored script stay untouched.
    SetClipboard(R"({"evaluateOnAddToArea": true, "importCompleteFileData": true, "isStoreResultInItem": false})");
    form->acGetScriptFromClipboard->trigger();
    EXPECT_EQ(EditorText(), "kept");
    EXPECT_EQ(Project().currentScript, "stored");
    EXPECT_TRUE(Project().evaluateOnAddToArea);
    EXPECT_FALSE(Project().importCompleteFileData) << "isStoreResultInItem decides it";
    EXPECT_EQ(Checks(), Flags());
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(FormMainScriptLinesTest, TheAuditScriptTravelsWithoutTouchingTheFlags) {
    SetEditorText("function HandleState;\nbegin\nend;");
    // The audit step copy is an object with a "script" key holding the editor text.
    form->acCopyAuditStepScriptToClipboard->trigger();
    EXPECT_EQ(nlohmann::json::parse(Clipboard())["script"], EditorText());
    SetEditorText("other");
    Project().evaluateOnAddToArea = true;
    // The snapshots of flags and checks are taken after a flag is changed, so Get must keep that
    // change rather than reset anything.
    const std::vector<bool> flags = Flags();
    const std::vector<bool> checks = Checks();
    form->acGetAuditScriptFromClipboard->trigger();
    EXPECT_EQ(EditorText(), "function HandleState;\nbegin\nend;");
    EXPECT_EQ(Project().currentScript, EditorText());
    EXPECT_EQ(ScripterSource(), AsScripterSource(EditorText()));
    EXPECT_EQ(Flags(), flags);
    EXPECT_EQ(Checks(), checks);
    EXPECT_TRUE(errors.messages.empty());
}

// How a parameter row fills the clipboard: with its text, with nothing, or with only an image.
enum class Content { Text, Nothing, Image };
struct BadClipboardRow {
    const char* name;
    Content content;
    const char* text;
    // Whether a Get from this clipboard must report exactly one error; otherwise it must report
    // none.
    bool showsError;
};
// Gives gtest a readable form of a row in failure messages.
void PrintTo(const BadClipboardRow& row, std::ostream* os) { PrintRow(os, row.name, row.text, row.showsError); }

class FormMainBadClipboardTest : public FormMainScriptLinesTest,
                                 public ::testing::WithParamInterface<BadClipboardRow> {};

TEST_P(FormMainBadClipboardTest, GetChangesNothing) {
    const BadClipboardRow& row = GetParam();
    // Both Get commands run against the same clipboard, and errors are cleared before each one, so
    // the error count below belongs to that command alone.
    for (QAction* command : {form->acGetScriptFromClipboard, form->acGetAuditScriptFromClipboard}) {
        SCOPED_TRACE(command->objectName().toStdString());
        errors.messages.clear();
        SetEditorText("unchanged");
        Project().currentScript = "stored";
        Project().evaluateOnAddToArea = true;
        const std::vector<bool> flags = Flags();
        const std::vector<bool> checks = Checks();
        switch (row.content) {
            case Content::Text: SetClipboard(row.text); break;
            case Content::Nothing: QApplication::clipboard()->clear(); break;
            case Content::Image: {
                // The MIME data is released to the clipboard, which takes ownership under Qt's
                // rules, so it holds an image and no text.
                auto data = std::make_unique<QMimeData>();
                QImage image(4, 4, QImage::Format_RGB32);
                image.fill(Qt::red);
                data->setImageData(image);
                QApplication::clipboard()->setMimeData(data.release());
                break;
            }
        }
        command->trigger();
        // Whatever the clipboard holds, the editor, the stored script, the flags and the checks
        // must keep their earlier values.
        EXPECT_EQ(EditorText(), "unchanged");
        EXPECT_EQ(Project().currentScript, "stored");
        EXPECT_EQ(Flags(), flags);
        EXPECT_EQ(Checks(), checks);
        EXPECT_EQ(errors.messages.size(), row.showsError ? 1u : 0u);
    }
}

// Empty content, an image, JSON null and blank text are ignored silently; broken JSON, a top-level
// array and script fields of the wrong type each report one error.
INSTANTIATE_TEST_SUITE_P(Rows, FormMainBadClipboardTest,
                         ::testing::Values(BadClipboardRow{"NoText", Content::Nothing, "", false},
                                           BadClipboardRow{"OnlyAnImage", Content::Image, "", false},
                                           BadClipboardRow{"Null", Content::Text, "null", false},
                                           BadClipboardRow{"Blanks", Content::Text, "  \r\n\t", false},
                                           BadClipboardRow{"BrokenJson", Content::Text, "{\"script\": ", true},
                                           BadClipboardRow{"JsonArray", Content::Text, "[{\"script\": \"x\"}]", true},
                                           BadClipboardRow{"ScriptListIsANumber", Content::Text,
                                                           "{\"_scriptExpressions\": 3, \"script\": 3}", true}),
                         RowName());

}  // namespace
}  // namespace dral
