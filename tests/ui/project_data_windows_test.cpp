// The project data windows on the offscreen platform, over the main window as the workbench
// starts it: the class mapping and the value list opened by double clicks and by the panels'
// "View..." entries, the project data window by "Project Data...", clicks on nodes and rows, and
// the windows' context menus, with the clipboard read back.
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "model/area_item.h"
#include "project/project.h"
#include "project/script_host.h"
#include "serialization/class_mappings.h"
#include "tests/fixtures/project_data.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/fixtures/stored_mappings.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/form_class_mapping.h"
#include "ui/form_main.h"
#include "ui/form_project_view.h"
#include "ui/form_value_list.h"

namespace dral {
namespace {

using testing::PropertyRow;

// Stands in for the message dialog of the project saved in
// ASecondProjectDataShowsTheProjectLoadedMeanwhile, so saving that project fails the test if it
// shows any message at all.
class NoMessages : public IMessageDialog {
public:
    void ShowMessage(std::string_view text) override { ADD_FAILURE() << "unexpected message " << text; }
};

// SetUp puts this text on the clipboard, and some tests put it back before a copy; a copy that
// must do nothing is checked by finding this text still there.
constexpr char kUntouched[] = "untouched";

class ProjectDataWindowsTest : public testing::WorkbenchTest {
protected:
    // The registry contents the tests start from; InstallMappings copies them into the global
    // registries again, so a test can change `stored` after the panels were filled.
    testing::StoredMappings stored;

    // The workbench's start: the main window, then the tool windows, then the first show.
    void SetUp() override {
        // Stops SetUp at once if the workbench could not be made, so no later step runs against a
        // missing `form`.
        ASSERT_NO_FATAL_FAILURE(CreateWorkbench());
        auto* module = stored.Module("Heating");
        // The properties are given in the order b, A, a; ClassMappingShowsSortedRowsAndCopiesAName
        // checks that the window sorts them while the registry keeps this order.
        stored.Mapping(module, "Boiler", NullableString("ZAV_AreaItem"),
                       {PropertyRow("b", "F1"), PropertyRow("A", "S100_1"), PropertyRow("a", "I1")});
        stored.Mapping(module, "Lamp", NullableString("ZAV_AreaItem"), {PropertyRow("Name", "S100_1")});
        // The registries are filled before the first show, in the start order the comment above
        // gives.
        InstallMappings();
        form->show();
        // Lets the events that the show queued run, so the widgets have their geometry before any
        // click.
        QCoreApplication::processEvents();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(kUntouched));
    }
    void TearDown() override {
        // The registries are global and outlive the fixture, so both are emptied after the base
        // teardown; otherwise the next test would start with these mappings.
        WorkbenchTest::TearDown();
        areaItemClassMappings.Initialize({});
        valueListClassMappings.Initialize({});
        // The streamed message is only evaluated when the check fails, so `front()` is never
        // called on an empty list.
        EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();
    }
    // Replaces both registries from `stored`; a test that clears `stored.modules` and calls this
    // again leaves the area item registry empty while the panel still lists the old classes.
    void InstallMappings() {
        valueListClassMappings.Initialize(stored.valueLists);
        areaItemClassMappings.Initialize(stored.modules);
    }

    // The project the main window works on.
    TProject& Project() { return form->host->Project(); }

    static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

    // Shows the tool-box panel and answers the centre of `text`'s entry in `list`.
    QPoint EntryOf(QListWidget& list, const char* text) {
        // Makes the list the tool box's current page so it is shown; processEvents lays it out
        // before the entry's rectangle is read.
        form->ToolBox->setCurrentWidget(&list);
        QCoreApplication::processEvents();
        const QList<QListWidgetItem*> found = list.findItems(QString::fromUtf8(text), Qt::MatchExactly);
        // Exactly one entry must match; if none does, the empty point below is returned, so the
        // caller clicks harmlessly instead of dereferencing a missing item.
        EXPECT_EQ(found.size(), 1) << text;
        if (found.isEmpty()) return {};
        // The entry is scrolled into view because visualItemRect of a hidden entry lies outside
        // the viewport, where a click would miss it.
        list.scrollToItem(found.first());
        return list.visualItemRect(found.first()).center();
    }
    // A double click as the mouse gives it: a click, then a second press that is the double click.
    static void DoubleClick(QWidget& widget, QPoint at) {
        QTest::mouseClick(&widget, Qt::LeftButton, {}, at);
        QTest::mouseDClick(&widget, Qt::LeftButton, {}, at);
        // The release ends the second press, so no button stays down for the next mouse event.
        QTest::mouseRelease(&widget, Qt::LeftButton, {}, at);
    }
    static QPoint RowOf(QTableWidget& grid, int row) {
        // Scrolls first for the same reason as in EntryOf; the point is the centre of the row's
        // first cell, which for row 3 of the class mapping grid is the empty last row.
        grid.scrollTo(grid.model()->index(row, 0));
        return grid.visualRect(grid.model()->index(row, 0)).center();
    }
    static void ClickRow(QTableWidget& grid, int row) {
        // Item views receive mouse events on their viewport, not on the view itself, so the click
        // is sent there; this also holds for every other click in these tests.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, RowOf(grid, row));
    }
    static QTreeWidgetItem* NodeOf(QTreeWidget& tree, const char* text) {
        // MatchRecursive also searches child nodes, so "Item: Lamp" is found under its area and
        // file nodes.
        const QList<QTreeWidgetItem*> found =
            tree.findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << text;
        // `value(0)` returns nullptr when nothing matched, and ClickNode then fails its assertion
        // instead of clicking.
        return found.value(0);
    }
    static void ClickNode(QTreeWidget& tree, QTreeWidgetItem* node) {
        // A fatal assertion here only returns from this helper; the test goes on, and its later
        // checks report what follows.
        ASSERT_NE(node, nullptr);
        tree.scrollToItem(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
    }
    // Opens the "View" menu and clicks "Project Data...".
    void ClickProjectData() {
        QMenu* view = nullptr;
        // The menu bar's actions stand for its menus; the "View" one carries the menu that holds
        // "Project Data...".
        for (QAction* menu : form->menuBar()->actions())
            if (menu->text() == QStringLiteral("View")) view = menu->menu();
        ASSERT_NE(view, nullptr);
        // The menu is popped up so that actionGeometry gives a real rectangle to click; the click
        // triggers the action and closes the menu.
        view->popup(form->mapToGlobal(QPoint(0, 0)));
        QCoreApplication::processEvents();
        // A disabled action ignores the click, so the test would otherwise fail later with a less
        // clear message.
        ASSERT_TRUE(form->acProjectData->isEnabled());
        QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(form->acProjectData).center());
        QCoreApplication::processEvents();
    }
    static std::vector<std::string> Column(const QTableWidget& grid, int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QTableWidgetItem* cell = grid.item(row, column);
            // A row without an item gives an empty string; the class mapping grid's empty last row
            // shows up this way, as the trailing "".
            texts.push_back(cell ? cell->text().toStdString() : std::string());
        }
        return texts;
    }
    static std::vector<std::string> Entries(const QListWidget& list) {
        std::vector<std::string> texts;
        for (int row = 0; row < list.count(); ++row) texts.push_back(list.item(row)->text().toStdString());
        return texts;
    }
};

TEST_F(ProjectDataWindowsTest, ToolWindowsStartHiddenAndCloseToHidden) {
    // Checks each of the three tool windows: it exists, is hidden before any request, and is its
    // own top-level tool window.
    for (QWidget* window : std::initializer_list<QWidget*>{form->formClassMapping.get(), form->formValueList.get(),
                                                           form->FormProjectView.get()}) {
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    }
    ClickProjectData();
    EXPECT_TRUE(form->FormProjectView->isVisible());
    form->FormProjectView->close();
    EXPECT_FALSE(form->FormProjectView->isVisible());
    ClickProjectData();
    // The same FormProjectView object shows again, so close() hid it and left it alive.
    EXPECT_TRUE(form->FormProjectView->isVisible()) << "closing only hid the window";
}

TEST_F(ProjectDataWindowsTest, ClassMappingShowsSortedRowsAndCopiesAName) {
    QListWidget& classes = *form->lbItemClasses;
    DoubleClick(*classes.viewport(), EntryOf(classes, "boiler"));
    TformClassMapping& window = *form->formClassMapping;
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), "Class Mapping for boiler");
    const QTableWidget& grid = *window.sgProperties;
    // Boiler has three properties in `stored`; the grid adds one empty row after them, giving 4.
    ASSERT_EQ(grid.rowCount(), 4) << "three properties and one empty last row";
    // The stored order b, A, a comes out as a, A, b, and the Mapped column below follows its rows:
    // a goes with I1, A with S100_1 and b with F1.
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"a", "A", "b", ""}));
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"I1", "S100_1", "F1", ""}));
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text().toStdString(), "Name");
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text().toStdString(), "Type");
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text().toStdString(), "Mapped");
    EXPECT_EQ(grid.columnWidth(0), 300);
    EXPECT_EQ(grid.columnWidth(1), 200);
    EXPECT_EQ(grid.columnWidth(2), 100);
    std::vector<std::string> registryOrder;
    // Reads the registry's own mapping after the window has shown it; it still lists b, A, a.
    for (const auto& property : areaItemClassMappings.GetMapping("boiler")->GetProperties())
        registryOrder.push_back(property->Name());
    EXPECT_EQ(registryOrder, (std::vector<std::string>{"b", "A", "a"})) << "the window sorted a copy";

    // Without a selected row the copy does nothing.
    const std::vector<ContextMenuEntry> menu =
        UseContextMenu(*window.sgProperties->viewport(), RowOf(*window.sgProperties, 3), QString());
    EXPECT_EQ(menu, (std::vector<ContextMenuEntry>{{QStringLiteral("Copy To Clipboard"), true}}));
    // With the selection cleared, triggering the action directly must leave kUntouched on the
    // clipboard.
    window.sgProperties->clearSelection();
    window.acCopyToClipboard->trigger();
    EXPECT_EQ(Clipboard(), kUntouched);

    // "View..." on the panel opens another class.
    const std::vector<ContextMenuEntry> panelMenu =
        UseContextMenu(*classes.viewport(), EntryOf(classes, "lamp"), QStringLiteral("View..."));
    // On the classes panel "New Instance..." and "Copy to Clipboard" are disabled; only "View..."
    // can be chosen.
    EXPECT_EQ(panelMenu, (std::vector<ContextMenuEntry>{{QStringLiteral("View..."), true},
                                                        {QStringLiteral("New Instance..."), false},
                                                        {QStringLiteral("Copy to Clipboard"), false}}));
    // The open class mapping window is reused: its title now names lamp.
    EXPECT_EQ(window.windowTitle().toStdString(), "Class Mapping for lamp");
    // Lamp's single property plus the empty last row gives 2.
    ASSERT_EQ(grid.rowCount(), 2);
    UseContextMenu(*window.sgProperties->viewport(), RowOf(*window.sgProperties, 0), QStringLiteral("Copy To Clipboard"));
    // The copied name is put in single quotes.
    EXPECT_EQ(Clipboard(), "'Name'");
}

TEST_F(ProjectDataWindowsTest, AClassWithoutMappingOpensNothing) {
    // The point is taken while the registry still holds boiler, so the double click below lands on
    // the panel's stale entry.
    const QPoint boiler = EntryOf(*form->lbItemClasses, "boiler");
    // The registry changed after the panel was filled.
    stored.modules.clear();
    InstallMappings();
    // The entry still shows in the panel but has no mapping any more, so no window may open.
    DoubleClick(*form->lbItemClasses->viewport(), boiler);
    EXPECT_FALSE(form->formClassMapping->isVisible());
    // Nothing selected: nothing opens either.
    form->lbItemClasses->clearSelection();
    // The panel's "View..." action with nothing selected must not open a window either.
    form->acCMView->trigger();
    EXPECT_FALSE(form->formClassMapping->isVisible());
}

TEST_F(ProjectDataWindowsTest, ProjectViewShowsTheTreeDetailsAndCopiesScriptText) {
    TProject& project = Project();
    // These names show up in the root node titles checked below, such as "Default File: X" and
    // "Program: P".
    project.clientCompanyName = "X";
    project.selectedProgramName = "P";
    testing::ProjectData data(project);
    const TGUID kitchen = testing::NumberedGUID(1);
    data.Area(kitchen, "Kitchen");
    // An area without a name shows as "Area: " with nothing after the colon.
    data.Area(testing::NumberedGUID(2), std::nullopt);
    data.Item(testing::NumberedGUID(10), GUIDToString(kitchen), "Lamp").TryAdd("k", testing::NumberValue(2));
    // This item names an area id that no area has; the item on the next line has no area at all.
    // The Complete File node ends up with only two children (the two areas), and Kitchen shows
    // only Lamp, so neither item appears there.
    data.Item(testing::NumberedGUID(11), GUIDToString(testing::NumberedGUID(99)), "Lost");
    data.Item(testing::NumberedGUID(12), std::nullopt, std::nullopt);
    // The key "a##b" is the one whose copy gives the two-key lookup; the plain key "gas" gives the
    // one-key lookup.
    data.Table("rates", {{"a##b", "0.8"}, {"gas", "2"}});
    project.defaultFileData.TryAdd("k", testing::TextValue("O'Brien"));
    // Gives the Kitchen area a property "k", so all three node kinds in the loop below have a row
    // with that key.
    project.areasData.Find(kitchen)->get()->TryAdd("k", testing::TextValue("v"));

    ClickProjectData();
    TFormProjectView& window = *form->FormProjectView;
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), "Project Data");
    QTreeWidget& tree = *window.tvStructure;
    std::vector<std::string> roots;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) roots.push_back(tree.topLevelItem(i)->text(0).toStdString());
    EXPECT_EQ(roots, (std::vector<std::string>{"Default File: X", "Basic File: X", "Complete File: X", "Program: P"}));
    QTreeWidgetItem* complete = tree.topLevelItem(2);
    ASSERT_EQ(complete->childCount(), 2);
    EXPECT_EQ(complete->child(1)->text(0).toStdString(), "Area: ");
    ASSERT_EQ(complete->child(0)->childCount(), 1);
    EXPECT_EQ(complete->child(0)->child(0)->text(0).toStdString(), "Item: Lamp");
    // Complete File, its first area (Kitchen) and the Program node are expanded.
    EXPECT_TRUE(complete->isExpanded() && complete->child(0)->isExpanded() && tree.topLevelItem(3)->isExpanded());

    QTableWidget& details = *window.vleDetails;
    // File, area and item rows copy the property read.
    for (const char* node : {"Default File: X", "Area: Kitchen", "Item: Lamp"}) {
        ClickNode(tree, NodeOf(tree, node));
        ASSERT_GE(details.rowCount(), 1) << node;
        const std::vector<std::string> keys = Column(details, 0);
        // If there is no "k" row, `row` equals the row count, which the next assertion rejects.
        const int row = static_cast<int>(std::find(keys.begin(), keys.end(), "k") - keys.begin());
        ASSERT_LT(row, details.rowCount()) << node;
        // The clipboard is reset for each node, so a copy left from the previous node cannot pass
        // the check.
        QGuiApplication::clipboard()->setText(QString::fromLatin1(kUntouched));
        UseContextMenu(*details.viewport(), RowOf(details, row), QStringLiteral("Copy to Clipboard"));
        // File, area and item rows all copy the same script call, built from the key alone.
        EXPECT_EQ(Clipboard(), "DRAL.GetProperty('k')") << node;
    }
    ClickNode(tree, NodeOf(tree, "Default File: X"));
    // The Default File node shows one row, and the value appears as stored, with its quote not
    // doubled.
    EXPECT_EQ(Column(details, 1), (std::vector<std::string>{"O'Brien"}));

    ClickNode(tree, NodeOf(tree, "Lookup Table: rates"));
    EXPECT_EQ(Column(details, 0), (std::vector<std::string>{"a##b", "gas"}));
    EXPECT_EQ(Column(details, 1), (std::vector<std::string>{"0.8", "2"}));
    UseContextMenu(*details.viewport(), RowOf(details, 0), QStringLiteral("Copy to Clipboard"));
    // Row 0 holds "a##b", so it copies the two-key call; row 1, "gas", copies the one-key call.
    EXPECT_EQ(Clipboard(), "DRAL.TableLookupDual('rates', primaryKey, secondaryKey);");
    UseContextMenu(*details.viewport(), RowOf(details, 1), QStringLiteral("Copy to Clipboard"));
    EXPECT_EQ(Clipboard(), "DRAL.TableLookup('rates', primaryKey);");

    // The program node's row copies nothing; neither does a copy without a selected row.
    ClickNode(tree, NodeOf(tree, "Program: P"));
    EXPECT_EQ(Column(details, 0), (std::vector<std::string>{"Name"}));
    EXPECT_EQ(Column(details, 1), (std::vector<std::string>{"P"}));
    QGuiApplication::clipboard()->setText(QString::fromLatin1(kUntouched));
    // A row is selected by the right click, yet the Program node's row leaves the clipboard as it
    // was.
    UseContextMenu(*details.viewport(), RowOf(details, 0), QStringLiteral("Copy to Clipboard"));
    EXPECT_EQ(Clipboard(), kUntouched);
    ClickNode(tree, NodeOf(tree, "Lookup Table: rates"));
    details.clearSelection();
    window.acCopyToClipboard->trigger();
    EXPECT_EQ(Clipboard(), kUntouched);
}

TEST_F(ProjectDataWindowsTest, ASecondProjectDataShowsTheProjectLoadedMeanwhile) {
    ScratchDir folder;
    const std::string other = (folder.path() / "other.dralproj").string();
    {
        NoMessages messages;
        TProject saved(messages);
        saved.clientCompanyName = "Y";
        saved.selectedProgramName = "Q";
        // The temporary ProjectData adds the area "Attic" to `saved` before the save.
        testing::ProjectData(saved).Area(testing::NumberedGUID(5), "Attic");
        saved.SaveToDiskFile(other);
    }
    Project().clientCompanyName = "X";
    ClickProjectData();
    QTreeWidget& tree = *form->FormProjectView->tvStructure;
    EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(), "Default File: X");
    // Clicking a node fills the details grid, so the last check can show that it was emptied.
    ClickNode(tree, tree.topLevelItem(0));

    Project().LoadFromDiskFile(other);
    // The window shows its last Present until asked again.
    EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(), "Default File: X");
    ClickProjectData();
    EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(), "Default File: Y");
    EXPECT_EQ(tree.topLevelItem(3)->text(0).toStdString(), "Program: Q");
    // The loaded project has one area, so Complete File now has only Attic under it.
    ASSERT_EQ(tree.topLevelItem(2)->childCount(), 1);
    EXPECT_EQ(tree.topLevelItem(2)->child(0)->text(0).toStdString(), "Area: Attic");
    EXPECT_EQ(form->FormProjectView->vleDetails->rowCount(), 0) << "the old tree's details went with it";
}

TEST_F(ProjectDataWindowsTest, ValueListsOfOneNameShowTogetherAndCopyAValue) {
    // "Fuel" and "FUEL" differ only in case; the window opened for "Fuel" lists both lists' values
    // in project order: Gas, Oil, Wood, O'Brien.
    Project().valueLists = {{"Fuel", {"Gas", "Oil"}}, {"Colours", {"Red"}}, {"FUEL", {"Wood", "O'Brien"}}};
    // Refills the main window's panels from the project, so "Fuel" and "Colours" appear in the
    // value lists panel.
    form->FillClassMappings();
    QListWidget& lists = *form->lbValueLists;
    DoubleClick(*lists.viewport(), EntryOf(lists, "Fuel"));
    TformValueList& window = *form->formValueList;
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), "Value List: Fuel");
    EXPECT_EQ(Entries(*window.lbValues), (std::vector<std::string>{"Gas", "Oil", "Wood", "O'Brien"}));

    // Without a selected value the copy does nothing.
    window.lbValues->clearSelection();
    window.acCopyToClipboard->trigger();
    EXPECT_EQ(Clipboard(), kUntouched);
    const auto valueAt = [&](int row) { return window.lbValues->visualItemRect(window.lbValues->item(row)).center(); };
    UseContextMenu(*window.lbValues->viewport(), valueAt(3), QStringLiteral("Copy to Clipboard"));
    // The copy puts the value in single quotes and doubles the quote inside it: O'Brien becomes
    // 'O''Brien'.
    EXPECT_EQ(Clipboard(), "'O''Brien'");
    UseContextMenu(*window.lbValues->viewport(), valueAt(1), QStringLiteral("Copy to Clipboard"));
    EXPECT_EQ(Clipboard(), "'Oil'");

    // "View..." on the panel; the list went from the project after the panel was filled.
    Project().valueLists.erase(Project().valueLists.begin() + 1);
    const std::vector<ContextMenuEntry> menu =
        UseContextMenu(*lists.viewport(), EntryOf(lists, "Colours"), QStringLiteral("View..."));
    EXPECT_EQ(menu, (std::vector<ContextMenuEntry>{{QStringLiteral("Use"), true}, {QStringLiteral("View..."), true}}));
    EXPECT_EQ(window.windowTitle().toStdString(), "Value List: Colours");
    EXPECT_EQ(window.lbValues->count(), 0);
}

}  // namespace
}  // namespace dral
