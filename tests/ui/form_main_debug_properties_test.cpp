// The "Debug Environment" panel and the expression view on the offscreen platform: option checks
// clicked, the grids' real context menus opened and their entries clicked, values typed into
// cells, double clicks, and the questions and messages answered by the scripted screen.
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <Qsci/qscilexer.h>
#include <gtest/gtest.h>

#include "model/json_document.h"
#include "platform/format_settings.h"
#include "project/expression_view.h"
#include "project/project.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/code_editor.h"
#include "ui/debug_properties.h"
#include "ui/form_main.h"
#include "ui/log_pane.h"
#include "ui/form_view_expressions.h"
#include "ui/qt_text.h"

namespace dral {
namespace {

// Two expressions and three of the eight flags; no script expressions.
constexpr const char* kTreeSet =
    R"({"importBasicFileData": true, "isJSONResult": true, "evaluateOnItemInfoClose": true, "_expressions": [)"
    R"({"_operator": "==", "_operand1": {"_type": "variable", "_variable": "Heating Type"},)"
    R"( "_operand2": {"_type": "literal", "_literal": "Gas"}},)"
    R"({"_operator": "+", "_operand1": {"_type": "literal", "_literal": "2"},)"
    R"( "_operand2": {"_type": "literal", "_literal": "3"}}]})";
// Holds one script expression and turns on importCompleteFileData. Loading it therefore both
// replaces the editor text and brings the complete block into the grid.
constexpr const char* kScriptSet =
    R"({"importCompleteFileData": true, "_scriptExpressions": [{"script": "function Calculate;\nbegin\nend;"}]})";
// Valid JSON with no script expressions. Use as Get on it reports that the set holds no script
// data, rather than that it is empty.
constexpr const char* kNoScriptSet = R"({"importBasicFileData": true, "_expressions": []})";

// All three value fields are filled whatever the type. The boolean comes from the number, so
// Value(rdtBoolean, 1) is true and the grid shows it as True.
TResultPtr Value(TResultDatatype type, double number = 0, std::string text = {}) {
    auto result = std::make_shared<TResult>();
    result->dataType = type;
    result->valueDouble = number;
    result->valueBoolean = number != 0;
    result->valueString = std::move(text);
    return result;
}

std::vector<std::string> Column(const QTableWidget* grid, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts.push_back(grid->item(row, column) ? grid->item(row, column)->text().toStdString() : "<none>");
    return texts;
}

// Returns the first row whose key cell equals key exactly, case included, or -1 if none does.
// Every row is expected to have a key item.
int RowOf(const QTableWidget* grid, const char* key) {
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 0)->text() == QString::fromUtf8(key)) return row;
    return -1;
}

// Opens the grid's real context menu over `row` and clicks the entry `caption`.
void ChooseFromContextMenu(QTableWidget* grid, int row, const char* caption) {
    // The zero timer is queued before the menu exists. It fires once an event loop runs, which the
    // opened menu's own loop provides, and then finds the menu as the active popup. The flag is
    // shared with the lambda so the outcome is still readable after sendEvent returns. A failed
    // ASSERT inside the lambda leaves only the lambda.
    auto clicked = std::make_shared<bool>(false);
    QTimer::singleShot(0, [clicked, caption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no context menu is open";
        for (QAction* action : menu->actions()) {
            if (action->text() == QString::fromUtf8(caption)) {
                ASSERT_TRUE(action->isEnabled()) << caption;
                // A real click on the entry's centre triggers its action and closes the menu,
                // which lets sendEvent below return.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                *clicked = true;
                return;
            }
        }
        // Closing the menu ends its loop, so a missing entry fails the test instead of leaving it
        // waiting.
        menu->close();
        ADD_FAILURE() << "no entry " << caption;
    });
    // A negative row opens the menu near the viewport's corner. There is then no right click, so
    // no row is selected by it.
    const QPoint at = row >= 0 ? grid->visualItemRect(grid->item(row, 0)).center() : QPoint(5, 5);
    // The right button selects the row under it, as before any context menu.
    if (row >= 0) QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at);
    // The menu is requested with a mouse-reason context menu event at the same point, given in
    // viewport and in global coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    // The flag is set only after the entry was found, enabled and clicked.
    EXPECT_TRUE(*clicked) << caption;
}

// Lines are joined with newlines and no trailing one, the shape in which the editors' text is
// compared.
QString Joined(const std::vector<std::string>& lines) {
    QStringList joined;
    for (const std::string& line : lines) joined.push_back(QString::fromStdString(line));
    return joined.join(QLatin1Char('\n'));
}

class DebugPanelTest : public testing::WorkbenchTest {
protected:
    // Fills every block the panel can show: a string, a number, a boolean, a key containing a
    // quote, and two Internal.Sexpressions keys, one holding kTreeSet and one blank. It also fills
    // the existing-item, default, basic and complete blocks and two globals in the order second,
    // first. The grids are filled only after all the data, by FillDebugProperties.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CreateWorkbench());
        ASSERT_NE(form->FormViewExpressions, nullptr);
        ASSERT_NO_FATAL_FAILURE(ShowActive());
        form->ToolBox->setCurrentIndex(3);
        TProject& project = form->Project();
        project.areaItemData.TryAdd("Ductless Type", Value(TResultDatatype::rdtString, 0, "Mini split"));
        project.areaItemData.TryAdd("area", Value(TResultDatatype::rdtDouble, 1.5));
        project.areaItemData.TryAdd("Heated", Value(TResultDatatype::rdtBoolean, 1));
        project.areaItemData.TryAdd("O'Brien", Value(TResultDatatype::rdtString, 0, "x"));
        project.areaItemData.TryAdd("Internal.Sexpressions3", Value(TResultDatatype::rdtString, 0, kTreeSet));
        // A value of two spaces, kept so one set reads as blank.
        project.areaItemData.TryAdd("Internal.Sexpressions1", Value(TResultDatatype::rdtString, 0, "  "));
        project.existingAreaItemData.TryAdd("was", Value(TResultDatatype::rdtString, 0, "before"));
        project.defaultFileData.TryAdd("zip", Value(TResultDatatype::rdtString, 0, "12345"));
        project.basicFileData.TryAdd("basic", Value(TResultDatatype::rdtString, 0, "b"));
        project.completeFileData.TryAdd("complete", Value(TResultDatatype::rdtString, 0, "c"));
        project.GlobalScriptProperties().items = {{"second", "2"}, {"first", "1"}};
        form->FillDebugProperties();
        QCoreApplication::processEvents();
    }

    QTableWidget* Grid() const { return form->vleDebugProperties; }
    // Fails the test when the key is not shown; otherwise selects the key's whole row.
    void SelectKey(QTableWidget* grid, const char* key) {
        const int row = RowOf(grid, key);
        ASSERT_GE(row, 0) << key;
        grid->selectRow(row);
    }
    // A real click on the check box of option `index`.
    void ClickOption(int index) {
        QListWidget* list = form->clbDebugOptions;
        QListWidgetItem* item = list->item(index);
        list->scrollToItem(item);
        // The check box's rectangle is taken from the style, using the options of an item with a
        // check and text. The click therefore lands on the box and toggles it, instead of only
        // selecting the item. Scrolling first keeps the item's rectangle inside the viewport.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(item);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }
    // Types `text` into the value cell of `key` and commits it with `commit`.
    void TypeInto(const char* key, const char* text, Qt::Key commit = Qt::Key_Return) {
        const int row = RowOf(Grid(), key);
        ASSERT_GE(row, 0) << key;
        Grid()->setFocus();
        Grid()->setCurrentCell(row, 1);
        // Line edits already in the viewport are remembered, so the one F2 opens can be told apart
        // from them.
        const QList<QLineEdit*> before = Grid()->viewport()->findChildren<QLineEdit*>();
        QTest::keyClick(Grid(), Qt::Key_F2);
        QLineEdit* editor = nullptr;
        for (QLineEdit* child : Grid()->viewport()->findChildren<QLineEdit*>())
            if (!before.contains(child)) editor = child;
        ASSERT_NE(editor, nullptr) << "the cell did not enter editing";
        // Select all followed by Backspace empties the cell before typing, so an empty text
        // commits an empty cell.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, QString::fromUtf8(text));
        QTest::keyClick(editor, commit);
        // Enter commits through a queued call; the closed editor goes at once, not when an event
        // loop next runs.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

public:
    // Expects the key to be shown in the grid.
    QString Cell(const char* key) const { return Grid()->item(RowOf(Grid(), key), 1)->text(); }
};

// The Internal.Sexpressions keys go to their own grid, not the properties grid. The properties
// grid lists the area and default keys alphabetically, ignoring case: area, Ductless Type, Heated,
// O'Brien, zip. Globals keep their insertion order. The existing, basic and complete blocks are
// absent while their options are off. The first row starts selected, and no grid starts editable.
TEST_F(DebugPanelTest, GridsShowTheBlocksTheExpressionsAndTheGlobals) {
    EXPECT_EQ(Column(Grid(), 0),
              (std::vector<std::string>{"area", "Ductless Type", "Heated", "O'Brien", "zip"}));
    EXPECT_EQ(Column(form->vleSExpressions, 0),
              (std::vector<std::string>{"Internal.Sexpressions1", "Internal.Sexpressions3"}));
    EXPECT_EQ(Column(form->vleGlobalProperties, 0), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(Cell("Heated"), QStringLiteral("True"));
    EXPECT_EQ(Grid()->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(Grid()->selectionModel()->isRowSelected(0, {}));
    for (QTableWidget* grid : {Grid(), form->vleGlobalProperties, form->vleSExpressions})
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers) << grid->objectName().toStdString();
}

// Option 11 shows the existing item's block. Option 1 imports complete data, which brings both the
// basic and the complete blocks. Option 9 sets evaluateOnBeforeItemDeleting. Each click sets its
// flag, rebuilds the grid and marks the project changed. Clicking option 1 again removes the
// complete block.
TEST_F(DebugPanelTest, ClickedChecksSetTheirFlagsRebuildAndMarkTheProjectChanged) {
    TProject& project = form->Project();
    ASSERT_FALSE(project.isChanged);
    ClickOption(11);  // showExistingItem
    EXPECT_TRUE(project.showExistingItem);
    EXPECT_TRUE(project.isChanged);
    EXPECT_GE(RowOf(Grid(), "was"), 0);
    ClickOption(1);  // importCompleteFileData: the basic and the complete blocks
    EXPECT_TRUE(project.importCompleteFileData);
    EXPECT_GE(RowOf(Grid(), "basic"), 0);
    EXPECT_GE(RowOf(Grid(), "complete"), 0);
    ClickOption(9);
    EXPECT_TRUE(project.evaluateOnBeforeItemDeleting);
    ClickOption(1);
    EXPECT_FALSE(project.importCompleteFileData);
    EXPECT_EQ(RowOf(Grid(), "complete"), -1);

    // Checks set from the flags are not clicks: nothing is written back or marked.
    project.isChanged = false;
    project.isJSONResult = true;
    form->FillDebugProperties();
    EXPECT_EQ(form->clbDebugOptions->item(2)->checkState(), Qt::Checked);
    EXPECT_FALSE(project.isChanged);
    EXPECT_TRUE(errors.messages.empty());
}

// With a comma as decimal separator and a dot grouping thousands, 1,5e1 reads as 1.5 times 10,
// that is 15. The cell keeps the text as it was typed.
TEST_F(DebugPanelTest, EditEditsInPlaceAndConvertsWhenCommitted) {
    ScopedFormatSettings comma(FormatSettings{.DecimalSeparator = u',', .ThousandSeparator = u'.'});
    TProject& project = form->Project();
    ChooseFromContextMenu(Grid(), 0, "Edit");
    ASSERT_TRUE(form->acEditSelectedProperty->isChecked());
    EXPECT_EQ(Grid()->selectionBehavior(), QAbstractItemView::SelectItems);

    TypeInto("area", "1,5e1");
    EXPECT_EQ((*project.areaItemData.Find("area"))->valueDouble, 15);
    EXPECT_EQ(Cell("area"), QStringLiteral("1,5e1"));
    EXPECT_TRUE(errors.messages.empty());

    // Each rejected text leaves both the stored 15 and the cell's text unchanged and reports one
    // message with the text in quotes. 1.5 fails because the dot is the grouping sign here, and an
    // empty text fails too.
    for (const char* wrong : {"1.5", "abc", ""}) {
        errors.messages.clear();
        TypeInto("area", wrong);
        EXPECT_EQ((*project.areaItemData.Find("area"))->valueDouble, 15) << wrong;
        EXPECT_EQ(Cell("area"), QStringLiteral("1,5e1")) << wrong;
        EXPECT_EQ(errors.messages, (std::vector<std::string>{"'" + std::string(wrong) +
                                                             "' is not a valid floating point value"}));
    }
    errors.messages.clear();
    // Leaving the cell commits too.
    TypeInto("Heated", "False", Qt::Key_Tab);
    EXPECT_FALSE((*project.areaItemData.Find("Heated"))->valueBoolean);
    // A string value takes the typed text unchanged.
    TypeInto("Ductless Type", "Heat pump");
    EXPECT_EQ((*project.areaItemData.Find("Ductless Type"))->valueString, "Heat pump");
    EXPECT_TRUE(errors.messages.empty());

    // A key no dictionary holds (a row a script added) is logged.
    form->memLog->clear();
    // The ghost row has no entry in any dictionary; committing into it makes the log read exactly
    // this line.
    Grid()->insertRow(Grid()->rowCount());
    Grid()->setItem(Grid()->rowCount() - 1, 0, new QTableWidgetItem(QStringLiteral("ghost")));
    Grid()->setItem(Grid()->rowCount() - 1, 1, new QTableWidgetItem(QStringLiteral("1")));
    TypeInto("ghost", "2");
    EXPECT_EQ(form->LogText(), QStringLiteral("Invalid Data in Properties"));

    // Edit works as a check. Choosing it again turns editing off and restores row selection with
    // no edit triggers.
    ChooseFromContextMenu(Grid(), 0, "Edit");
    EXPECT_FALSE(form->acEditSelectedProperty->isChecked());
    EXPECT_EQ(Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The cursor sits between a and b, so the Get call lands there and the same text goes to the
// clipboard. The later Set call is checked only as far as being followed by b.
TEST_F(DebugPanelTest, UseAsGetAndSetPasteAtTheCursorAndTheClipboardKeepsTheText) {
    form->CodeMemo1->setText(QStringLiteral("ab"));
    form->CodeMemo1->setCursorPosition(0, 1);
    SelectKey(Grid(), "Ductless Type");
    ChooseFromContextMenu(Grid(), RowOf(Grid(), "Ductless Type"), "Use as Get");
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("aDRAL.GetProperty('Ductless Type')b"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("DRAL.GetProperty('Ductless Type')"));
    ChooseFromContextMenu(Grid(), RowOf(Grid(), "Ductless Type"), "Use as Set");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("DRAL.SetProperty('Ductless Type', newValue)"));
    EXPECT_TRUE(form->CodeMemo1->text().contains(QStringLiteral("DRAL.SetProperty('Ductless Type', newValue)b")));

    // Without a selected row nothing happens.
    Grid()->clearSelection();
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    // With no row selected, both actions leave the editor and the clipboard untouched and show no
    // message.
    const QString before = form->CodeMemo1->text();
    form->acUseSelectedProperty->trigger();
    form->acSelectedPropertyUseSet->trigger();
    EXPECT_EQ(form->CodeMemo1->text(), before);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(screen.messages.empty());
    EXPECT_TRUE(errors.messages.empty());
}

// Row 2, column 12 is just before the semicolon of "  result := ;" (two spaces, result, space, :=,
// space). The quote in O'Brien is doubled inside the quoted name, so the script prepares without
// throwing. A failure prints the log.
TEST_F(DebugPanelTest, AQuotedNameGivesALineThatCompiles) {
    form->CodeMemo1->setText(QStringLiteral("function Calculate;\nbegin\n  result := ;\nend;\nbegin\nend.\n"));
    form->CodeMemo1->setCursorPosition(2, 12);
    SelectKey(Grid(), "O'Brien");
    ChooseFromContextMenu(Grid(), RowOf(Grid(), "O'Brien"), "Use as Get");
    EXPECT_TRUE(form->CodeMemo1->text().contains(QStringLiteral("result := DRAL.GetProperty('O''Brien');")));
    EXPECT_NO_THROW(form->PrepareScriptToRun()) << form->LogText().toStdString();
}

// Rows starting with the prefix in any case reach the properties grid only when a script sets
// such a key; here they are put there as a script's change event would.
TEST_F(DebugPanelTest, UseOnExpressionSetsShowItsMessagesAndAsksOnlyForAModifiedEditor) {
    // Adds a key and value row at the end of the grid and returns its index.
    const auto addRow = [this](const char* key, const char* value) {
        const int row = Grid()->rowCount();
        Grid()->insertRow(row);
        Grid()->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(key)));
        Grid()->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(value)));
        return row;
    };
    const QString sample = form->CodeMemo1->text();
    struct Case {
        const char* key;
        const char* value;
        const char* message;
    };
    // Keys match the prefix in any case. An empty text, null, or only whitespace all count as
    // empty, and a set without script expressions gets its own message. Each case shows exactly
    // one message and leaves the editor's text alone.
    for (const Case& row : {Case{"Internal.SExpressions5", "", "The selected SExpressions is empty."},
                            Case{"internal.sexpressions6", "null", "The selected SExpressions is empty."},
                            Case{"Internal.SExpressions7", " \n ", "The selected SExpressions is empty."},
                            Case{"Internal.SExpressions8", kNoScriptSet,
                                 "The selected SExpressions does not contain script data."}}) {
        screen.messages.clear();
        ChooseFromContextMenu(Grid(), addRow(row.key, row.value), "Use as Get");
        ASSERT_EQ(screen.messages.size(), 1u) << row.key;
        EXPECT_EQ(screen.messages[0].ToUtf8(), row.message);
        EXPECT_EQ(form->CodeMemo1->text(), sample);
    }
    screen.messages.clear();
    // Use as Set refuses such a row; here it is the empty one.
    ChooseFromContextMenu(Grid(), RowOf(Grid(), "Internal.SExpressions5"), "Use as Set");
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].ToUtf8(), "SExpressions cannot be set.");

    // Broken JSON: the parse error, nothing loaded.
    ChooseFromContextMenu(Grid(), addRow("Internal.SExpressions9", "{\"_scriptExpressions\": ["), "Use as Get");
    EXPECT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(form->CodeMemo1->text(), sample);

    // A modified editor asks; Cancel keeps the text.
    const int scripted = addRow("Internal.SExpressions2", kScriptSet);
    form->CodeMemo1->setText(QStringLiteral("// mine"));
    ASSERT_TRUE(form->CodeMemo1->Modified());
    screen.messageBoxAnswers = {mbrCancel};
    ChooseFromContextMenu(Grid(), scripted, "Use as Get");
    ASSERT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_EQ(screen.messageBoxes[0].text.ToUtf8(),
              "The current script is modified.\r\nDo you want to overwrite it with the sexpression script?");
    EXPECT_EQ(screen.messageBoxes[0].style.Buttons, (std::vector<TMessageBoxResult>{mbrYes, mbrCancel}));
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("// mine"));
    EXPECT_FALSE(form->Project().importCompleteFileData);

    // Yes loads the script and the two import flags; Ctrl+Z brings the author's text back.
    screen.messageBoxAnswers = {mbrYes};
    // Yes puts the script in, sets importCompleteFileData, ticks option 1 and rebuilds the grid,
    // which then shows the complete block.
    ChooseFromContextMenu(Grid(), scripted, "Use as Get");
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("function Calculate;\nbegin\nend;"));
    EXPECT_TRUE(form->Project().importCompleteFileData);
    EXPECT_EQ(form->clbDebugOptions->item(1)->checkState(), Qt::Checked);
    EXPECT_GE(RowOf(Grid(), "complete"), 0) << "the grid was rebuilt";
    QTest::keyClick(form->CodeMemo1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("// mine"));

    // An unmodified editor is replaced without a question.
    form->CodeMemo1->setModified(false);
    const int again = addRow("Internal.SExpressions2", kScriptSet);
    screen.messageBoxes.clear();
    ChooseFromContextMenu(Grid(), again, "Use as Get");
    EXPECT_TRUE(screen.messageBoxes.empty());
    EXPECT_EQ(form->CodeMemo1->text(), QStringLiteral("function Calculate;\nbegin\nend;"));
}

// Seen carries the test and the collected cells to the log callback through the callback's untyped
// self pointer.
TEST_F(DebugPanelTest, AScriptsSetPropertyUpdatesItsRowDuringTheRunAndNewGlobalsAppear) {
    struct Seen {
        DebugPanelTest* test;
        std::vector<std::string> cells;
    } seen{this, {}};
    form->CodeMemo1->setText(QStringLiteral(
        "procedure Calculate;\nbegin\n  dral.SetProperty('area', 7);\n  dral.LogString('checked');\n"
        "  dral.GlobalPropertySet('fresh', 'yes');\nend;\nbegin\nend.\n"));
    // At the log line after SetProperty the run is still going: the cell must show the value.
    form->Project().SetOnLog({[](void* self, void*, std::string_view line) {
                                  auto* seen = static_cast<Seen*>(self);
                                  if (line == "checked")
                                      seen->cells.push_back(seen->test->Cell("area").toStdString());
                              },
                              &seen});
    form->acRun->trigger();
    EXPECT_EQ(seen.cells, (std::vector<std::string>{"7"}));
    // The global the script set is appended after the existing two, with its value.
    EXPECT_EQ(Column(form->vleGlobalProperties, 0), (std::vector<std::string>{"second", "first", "fresh"}));
    EXPECT_EQ(form->vleGlobalProperties->item(2, 1)->text(), QStringLiteral("yes"));
    EXPECT_TRUE(errors.messages.empty());
}

// The late key is in the data but not yet in the grid. The first change adds its row and the
// second updates that same row, so the count grows by one and the cell shows 3.
TEST_F(DebugPanelTest, AChangedKeyNotShownGetsANewRowOnce) {
    const int rows = Grid()->rowCount();
    form->Project().areaItemData.TryAdd("late", Value(TResultDatatype::rdtDouble, 1));
    form->Project().OnDataChanged()(nullptr, "late", ScriptValue::Double(2));
    form->Project().OnDataChanged()(nullptr, "late", ScriptValue::Double(3));
    ASSERT_EQ(Grid()->rowCount(), rows + 1);
    EXPECT_EQ(Cell("late"), QStringLiteral("3"));
}

// Internal.Sexpressions3 holds kTreeSet. Its three flags come ticked among eight, and its two
// expressions are listed with the first selected. The first tree's root is the == operator with
// its two operands, expanded. The view's script is what ExpressionScriptLines gives for expression
// 0.
TEST_F(DebugPanelTest, ViewUsePresentsTheSetAndPutIntoScriptHandsItsTicksAndText) {
    TFormViewExpressions& view = *form->FormViewExpressions;
    EXPECT_FALSE(view.isVisible());
    const int row = RowOf(form->vleSExpressions, "Internal.Sexpressions3");
    const QPoint at = form->vleSExpressions->visualItemRect(form->vleSExpressions->item(row, 0)).center();
    // A double click is a click and a second press that the platform reports as a double click.
    QTest::mouseClick(form->vleSExpressions->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form->vleSExpressions->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Content of Internal.Sexpressions3"));
    ASSERT_EQ(view.clbFlags->count(), 8);
    std::vector<std::string> ticked;
    for (int i = 0; i < 8; ++i)
        if (view.clbFlags->item(i)->checkState() == Qt::Checked) ticked.push_back(view.clbFlags->item(i)->text().toStdString());
    EXPECT_EQ(ticked, (std::vector<std::string>{"importBasicFileData", "isJSONResult", "evaluateOnItemInfoClose"}));
    ASSERT_EQ(view.lbParseTreeExpressions->count(), 2);
    EXPECT_EQ(view.lbParseTreeExpressions->currentRow(), 0);
    ASSERT_EQ(view.tvParseTree->topLevelItemCount(), 1);
    EXPECT_EQ(view.tvParseTree->headerItem()->text(0), QStringLiteral("Parse Tree"));
    QTreeWidgetItem* root = view.tvParseTree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("=="));
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Variable: Heating Type"));
    EXPECT_TRUE(root->isExpanded());
    const std::unique_ptr<Expressions> set = ReadJsonDocument<Expressions>(kTreeSet);
    EXPECT_EQ(view.CodeMemo1->text(), Joined(ExpressionScriptLines(*set, 0)));

    // Clicking the second expression shows its tree and script.
    QTest::mouseClick(view.lbParseTreeExpressions->viewport(), Qt::LeftButton, {},
                      view.lbParseTreeExpressions->visualItemRect(view.lbParseTreeExpressions->item(1)).center());
    EXPECT_EQ(view.tvParseTree->topLevelItem(0)->text(0), QStringLiteral("+"));
    EXPECT_EQ(view.CodeMemo1->text(), Joined(ExpressionScriptLines(*set, 1)));

    // The author changes the ticks on screen before putting the script in.
    view.clbFlags->item(0)->setCheckState(Qt::Unchecked);          // importBasicFileData
    view.clbFlags->item(7)->setCheckState(Qt::Checked);            // evaluateOnItemInfoPropertyChange
    // The button writes the view's ticks over the project's flags. importBasicFileData, set true
    // just before, therefore ends false, while the ticked flags end true. The main editor then
    // holds the script of all expressions and the project is changed. The panel's option 8 shows
    // the new tick, and Ctrl+Z brings the earlier text back.
    const QString authorText = form->CodeMemo1->text();
    TProject& project = form->Project();
    project.importBasicFileData = true;
    QTest::mouseClick(view.btnConvertAllExpressionsAndPutIntoScript, Qt::LeftButton);
    EXPECT_EQ(view.CodeMemo1->text(), Joined(AllExpressionsScriptLines(*set)));
    EXPECT_EQ(form->CodeMemo1->text(), view.CodeMemo1->text());
    EXPECT_TRUE(project.isChanged);
    EXPECT_FALSE(project.importBasicFileData);
    EXPECT_TRUE(project.isJSONResult);
    EXPECT_TRUE(project.evaluateOnItemInfoClose);
    EXPECT_TRUE(project.evaluateOnItemInfoPropertyChange);
    EXPECT_EQ(form->clbDebugOptions->item(8)->checkState(), Qt::Checked) << "the panel was rebuilt";
    QTest::keyClick(form->CodeMemo1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->CodeMemo1->text(), authorText);

    // Convert to script copies the view's script to the clipboard.
    QTest::mouseClick(view.btnConvertToScript, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), view.CodeMemo1->text());

    // Closing only hides the view; the main window keeps the view object.
    view.close();
    EXPECT_FALSE(view.isVisible());
    ASSERT_NE(form->FormViewExpressions, nullptr);
    EXPECT_TRUE(errors.messages.empty());
}

// Regression: the view's editor painted every line orange: the mark of changed lines, whose
// margin this editor does not show, was drawn as the lines' background instead.
TEST_F(DebugPanelTest, TheExpressionViewsEditorShowsItsLinesOnTheNormalBackground) {
    // The view is opened through the grid's real menu. Its window is waited for so that the grab
    // below has been painted.
    TFormViewExpressions& view = *form->FormViewExpressions;
    const int row = RowOf(form->vleSExpressions, "Internal.Sexpressions3");
    ChooseFromContextMenu(form->vleSExpressions, row, "View/Use...");
    ASSERT_TRUE(view.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TCodeEditor& editor = *view.CodeMemo1;
    ASSERT_GE(editor.lines(), 2);
    editor.setCursorPosition(0, 0);  // the caret's line has a shade of its own
    QCoreApplication::processEvents();
    const QImage image = editor.viewport()->grab().toImage();
    const QColor paper = editor.lexer()->defaultPaper();
    // The sample is compared with the lexer's default paper colour.
    const int lineHeight = editor.textHeight(0);
    // Right of the text of the second line, and below the last line.
    const QPoint inLine(image.width() - 12, lineHeight + lineHeight / 2);
    ASSERT_TRUE(image.rect().contains(inLine));
    EXPECT_EQ(image.pixelColor(inLine).name(), paper.name());
    EXPECT_NE(image.pixelColor(inLine).name(), QColor(0xFF, 0xA5, 0x00).name());

    // Typing still marks the line it changed, in the main editor's margin only.
    QTest::keyClicks(form->CodeMemo1, "x");
    EXPECT_FALSE(form->CodeMemo1->LinesWithMark(TLineMark::Changed).empty());
    EXPECT_TRUE(errors.messages.empty());
}

// The blank Internal.Sexpressions1 reads as a set with no expressions. Putting it in leaves the
// main editor and the changed mark alone, yet the ticks still reach the flags. isJSONResult,
// unticked, ends false; evaluateOnAddToArea, ticked as option 3, ends true.
TEST_F(DebugPanelTest, AnEmptySetLeavesTheMainEditorAloneButHandsItsTicks) {
    TFormViewExpressions& view = *form->FormViewExpressions;
    // The blank text reads as a new, empty set.
    const int row = RowOf(form->vleSExpressions, "Internal.Sexpressions1");
    form->vleSExpressions->selectRow(row);
    ChooseFromContextMenu(form->vleSExpressions, row, "View/Use...");
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Content of Internal.Sexpressions1"));
    EXPECT_EQ(view.lbParseTreeExpressions->count(), 0);
    EXPECT_EQ(view.CodeMemo1->text(), Joined(ExpressionScriptLines(Expressions(), 0)));

    TProject& project = form->Project();
    project.isJSONResult = true;
    view.clbFlags->item(3)->setCheckState(Qt::Checked);  // evaluateOnAddToArea
    const QString authorText = form->CodeMemo1->text();
    QTest::mouseClick(view.btnConvertAllExpressionsAndPutIntoScript, Qt::LeftButton);
    EXPECT_TRUE(view.CodeMemo1->text().isEmpty());
    EXPECT_EQ(form->CodeMemo1->text(), authorText);
    EXPECT_FALSE(project.isChanged);
    EXPECT_FALSE(project.isJSONResult);
    EXPECT_TRUE(project.evaluateOnAddToArea);

    // Without a selected row the view shows what it held.
    view.hide();
    // The menu action is triggered directly, so no row is selected when the view reopens.
    form->vleSExpressions->clearSelection();
    form->pmExpressionsViewUse->trigger();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Content of Internal.Sexpressions1"));
    EXPECT_TRUE(errors.messages.empty());
}

// Before any set was presented the view has no check marks: putting its (empty) script in
// leaves the project's flags as they are.
TEST_F(DebugPanelTest, PutIntoScriptBeforeAnySetKeepsTheFlags) {
    // Both flags are set true first, so any write from the view's empty, unticked list would show
    // up as false.
    TProject& project = form->Project();
    project.isJSONResult = true;
    project.evaluateOnAddToArea = true;
    const QString authorText = form->CodeMemo1->text();
    form->FormViewExpressions->btnConvertAllExpressionsAndPutIntoScriptClick();
    EXPECT_TRUE(project.isJSONResult);
    EXPECT_TRUE(project.evaluateOnAddToArea);
    EXPECT_EQ(form->CodeMemo1->text(), authorText);
    EXPECT_FALSE(project.isChanged);
}

}  // namespace
}  // namespace dral
