// The item-selection dialog on the offscreen platform, opened by the main window's "Select Item"
// button as the workbench starts it: the catalogue page over a search index written into the
// data folder (quotes, short lines, a missing index, the class filter, typing into the search
// field, "Clear"), choices from the project, the catalogue and "New", and what Ok, Enter and
// Escape leave in the project's current item.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "project/project.h"
#include "project/script_host.h"
#include "serialization/class_mappings.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/project_data.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/fixtures/stored_mappings.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/form_main.h"
#include "ui/form_select_item.h"

namespace dral {
namespace {

namespace fs = std::filesystem;
using testing::FlagValue;
using testing::NumberedGUID;
using testing::NumberValue;
using testing::PropertyRow;
using testing::TextValue;
using Texts = std::vector<std::string>;

// This GUID appears in the search index and in Boiler.csv, so a click on its catalogue entry can
// find its line in the class file.
constexpr char kCatalogId[] = "{0A1B2C3D-0000-4000-8000-00000000ABCD}";

// A class-file line: the GUID, three fields nobody reads, the caption, then the item's JSON.
std::string ClassFileLine(std::string_view id, std::string_view classIdentifier, std::string_view name,
                          std::string_view fuel) {
    // S100_1 and F1 are the fields that the Boiler mapping shows as Fuel and Efficiency. F1 is
    // always 0.82, which the details grid shows as "0.82".
    return std::string(id) + ",a,b,c,Caption,\"" + R"({"$typename":"ZAV_AreaItem","$id":1,"ID":")" + std::string(id) +
           R"(","ClassIdentifier":")" + std::string(classIdentifier) + R"(","Name":")" + std::string(name) +
           R"(","S100_1":")" + std::string(fuel) + R"(","F1":0.82})" + "\"";
}

class SelectItemTest : public testing::WorkbenchTest {
protected:
    testing::StoredMappings stored;

    // Registers Boiler (Fuel, Efficiency) and Lamp (Watts) under the module Heating in the global
    // class mappings, which TearDown empties again. The main window is shown and its events are
    // processed so the "Select Item" button can take a click.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CreateWorkbench());
        auto* module = stored.Module("Heating");
        stored.Mapping(module, "Boiler", NullableString("ZAV_AreaItem"),
                       {PropertyRow("Fuel", "S100_1"), PropertyRow("Efficiency", "F1")});
        stored.Mapping(module, "Lamp", NullableString("ZAV_AreaItem"), {PropertyRow("Watts", "F1")});
        valueListClassMappings.Initialize(stored.valueLists);
        areaItemClassMappings.Initialize(stored.modules);
        form->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        WorkbenchTest::TearDown();
        areaItemClassMappings.Initialize({});
        valueListClassMappings.Initialize({});
    }

    TProject& Project() { return form->host->Project(); }
    // The catalogue files live in the CSV folder of the fresh home's data folder; the dialog reads
    // searchIndex.csv from there.
    fs::path CsvFolder() const { return home.DataFolder() / "CSV"; }
    // Creates missing folders and writes the bytes unchanged in binary mode, so a byte-order mark
    // and "\r\n" line ends reach the reader exactly as given.
    void WriteFile(const fs::path& file, std::string_view bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // Clicks "Select Item" and runs `steps` inside the dialog's own loop; `steps` ends it (Enter,
    // Escape, a button). A dialog still open afterwards is a failure and is cancelled.
    void InDialog(const std::function<void(TFormSelectItem&)>& steps) {
        // Set by the answer, so a click that opens no dialog fails instead of passing quietly.
        bool shown = false;
        AnswerNextDialog<TFormSelectItem>([&](TFormSelectItem& dialog) {
            shown = true;
            steps(dialog);
            // A dialog left open would keep its loop running, and the click below would never
            // return; rejecting it lets the test go on.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog.reject();
            }
        });
        // The click blocks inside the dialog's modal loop until steps close the dialog; the answer
        // queued above runs inside that loop.
        QTest::mouseClick(form->btnSelectItem, Qt::LeftButton);
        EXPECT_TRUE(shown);
    }

    // A key as the keyboard sends it: to the focused widget.
    static void PressKey(TFormSelectItem& dialog, Qt::Key key) {
        QWidget* focused = dialog.focusWidget();
        // Falls back to the dialog itself when no child widget has focus.
        QTest::keyClick(focused ? focused : &dialog, key);
    }
    static void ShowPage(TFormSelectItem& dialog, const char* caption) {
        // Clicks the tab whose text matches, as the mouse would. A caption that no tab has leaves
        // the page unchanged, and the check below then fails.
        QTabBar* bar = dialog.pcSelect->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == QString::fromUtf8(caption)) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        EXPECT_EQ(dialog.pcSelect->tabText(dialog.pcSelect->currentIndex()).toStdString(), caption);
    }
    // Chooses a class by typing its name into the focused combo box, as the keyboard does.
    static void ChooseClass(QComboBox& box, const char* name) {
        // Focus comes first so the typed keys go to the combo box, whose keyboard search picks the
        // entry that matches them.
        box.setFocus();
        QTest::keyClicks(&box, QString::fromUtf8(name));
        EXPECT_EQ(box.currentText().toStdString(), name);
    }
    static Texts CatalogEntries(const TFormSelectItem& dialog, int role = Qt::DisplayRole) {
        Texts texts;
        const QAbstractItemModel& model = *dialog.slFromCatalog->model();
        // Reads every row of the list's model in the given role; Qt::UserRole + 1 gives each
        // entry's class identifier.
        for (int row = 0; row < model.rowCount(); ++row) texts.push_back(model.index(row, 0).data(role).toString().toStdString());
        return texts;
    }
    static void ClickCatalogEntry(TFormSelectItem& dialog, const char* text) {
        QListView& view = *dialog.slFromCatalog;
        const QModelIndexList found =
            view.model()->match(view.model()->index(0, 0), Qt::DisplayRole, QString::fromUtf8(text), 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        view.scrollTo(found.first());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(found.first()).center());
    }
    static void ClickProjectItem(TFormSelectItem& dialog, const char* text) {
        QListWidget& list = *dialog.lbProjectItems;
        // The item is scrolled into view before the click, so the click lands on it even in a long
        // list.
        const QList<QListWidgetItem*> found = list.findItems(QString::fromUtf8(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        list.scrollToItem(found.first());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.first()).center());
    }
    static Texts Entries(const QListWidget& list) {
        Texts texts;
        for (int row = 0; row < list.count(); ++row) texts.push_back(list.item(row)->text().toStdString());
        return texts;
    }
    static Texts Column(const QTableWidget& grid, int column) {
        Texts texts;
        for (int row = 0; row < grid.rowCount(); ++row)
            texts.push_back(grid.item(row, column) ? grid.item(row, column)->text().toStdString() : std::string());
        return texts;
    }
    static std::string ValueOf(const QTableWidget& grid, const std::string& key) {
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.item(row, 0) && grid.item(row, 0)->text().toStdString() == key) return grid.item(row, 1)->text().toStdString();
        return "<none>";
    }
    static Texts Keys(const PropertyDictionary& dictionary) {
        Texts keys;
        // Keys come in the dictionary's own order, which can differ from the details grid: after a
        // copy the grid shows Fuel first, while the dictionary holds it last.
        for (const auto& [key, value] : dictionary) keys.push_back(key);
        return keys;
    }

    // Two items with existing counterparts, one without.
    void FillProjectItems() {
        testing::ProjectData data(Project());
        // Items 10 and 11 have counterparts in the existing items and item 12 has none. "boiler
        // room unit" is lower-case so that sorting is shown to ignore case.
        PropertyDictionary& boiler = data.Item(NumberedGUID(10), "{A}", "boiler room unit");
        boiler.TryAdd("Fuel", TextValue("Gas"));
        data.Item(NumberedGUID(11), "{A}", "Attic lamp").TryAdd("Watts", NumberValue(60));
        data.Item(NumberedGUID(12), "{A}", "Cellar lamp");
        auto existingBoiler = std::make_shared<PropertyDictionary>();
        existingBoiler->TryAdd("Existing.Fuel", TextValue("Oil"));
        Project().existingAreaItemsData.TryAdd(NumberedGUID(10), existingBoiler);
        auto existingAttic = std::make_shared<PropertyDictionary>();
        existingAttic->TryAdd("Existing.Watts", NumberValue(100));
        Project().existingAreaItemsData.TryAdd(NumberedGUID(11), existingAttic);
    }
};

TEST_F(SelectItemTest, TheDialogAsItOpens) {
    InDialog([&](TFormSelectItem& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Item for Debugging");
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.pcSelect->tabText(dialog.pcSelect->currentIndex()).toStdString(), "New From Classidentifier");
        Texts pages;
        for (int i = 0; i < dialog.pcSelect->count(); ++i) pages.push_back(dialog.pcSelect->tabText(i).toStdString());
        EXPECT_EQ(pages, (Texts{"From Project", "From Catalog", "New From Classidentifier"}));
        EXPECT_EQ(dialog.edtSearchText->placeholderText().toStdString(), "Search Catalog Item");
        EXPECT_TRUE(dialog.btnOk->isDefault());
        EXPECT_EQ(dialog.btnCancel->text().toStdString(), "cancel");
        // The registry's keys, lower-cased, sorted; no class chosen yet.
        for (const QComboBox* box : {dialog.cbCatalogClassIdentifier, dialog.cbNewFromClassIdentifier}) {
            Texts classes;
            for (int i = 0; i < box->count(); ++i) classes.push_back(box->itemText(i).toStdString());
            EXPECT_EQ(classes, (Texts{"boiler", "defaultbuildinginfomapping", "defaultclientinfomapping", "lamp"}));
            EXPECT_EQ(box->currentIndex(), -1);
        }
        // Without an index the catalogue page is empty, and nothing is reported.
        ShowPage(dialog, "From Catalog");
        EXPECT_TRUE(CatalogEntries(dialog).empty());
        // Escape in the search field rejects the dialog and ends its loop.
        QTest::keyClick(dialog.edtSearchText, Qt::Key_Escape);
    });
    EXPECT_FALSE(form->FormSelectItem->isVisible());
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SelectItemTest, CatalogPageReadsTheIndexFiltersByClassAndByTyping) {
    // The index starts with a byte-order mark and mixes "\r\n" and "\n" line ends. Doubled quotes
    // and ">><<" both come out as a double quote. The second line has two fields and is skipped.
    // Each class keeps its own case.
    WriteFile(CsvFolder() / "searchIndex.csv",
              "\xEF\xBB\xBF"
              "\"Boiler \"\"Vitodens\"\" 200\",boiler,{00000000-0000-0000-0000-000000000001},x,Vitodens\r\n"
              "short,line\r\n"
              "Say >><<hi>><< to the boiler,BOILER,{00000000-0000-0000-0000-000000000002},x,Cap >><<q>><<\r\n"
              "LED Troffer,Lamp,{00000000-0000-0000-0000-000000000003},x,Troffer\r\n"
              "Furnace,Furnace,{00000000-0000-0000-0000-000000000004},x,Furnace\n");
    testing::LogCapture log;
    InDialog([&](TFormSelectItem& dialog) {
        ShowPage(dialog, "From Catalog");
        const Texts all = {"Boiler \"Vitodens\" 200", "Say \"hi\" to the boiler", "LED Troffer", "Furnace"};
        EXPECT_EQ(CatalogEntries(dialog), all);
        EXPECT_EQ(CatalogEntries(dialog, Qt::UserRole + 1), (Texts{"boiler", "BOILER", "Lamp", "Furnace"}))
            << "the class identifier is each entry's description";
        // Four entries are kept, because the short line was dropped, so index 1 is the index's
        // third line.
        ASSERT_EQ(dialog.searchItems.size(), 4u);
        EXPECT_EQ(dialog.searchItems[1].objectCaption, "Cap \"q\"");
        EXPECT_EQ(dialog.searchItems[1].itemId, "{00000000-0000-0000-0000-000000000002}");

        // The class filter ignores case, so "boiler" keeps both the "boiler" entry and the
        // "BOILER" entry.
        ChooseClass(*dialog.cbCatalogClassIdentifier, "boiler");
        EXPECT_EQ(CatalogEntries(dialog), (Texts{"Boiler \"Vitodens\" 200", "Say \"hi\" to the boiler"}));

        // Typing narrows the class's entries; case is ignored.
        QTest::keyClicks(dialog.edtSearchText, "VITO");
        EXPECT_EQ(CatalogEntries(dialog), (Texts{"Boiler \"Vitodens\" 200"}));
        // Clear resets only the class; the typed text still filters.
        QTest::mouseClick(dialog.btnClear, Qt::LeftButton);
        EXPECT_EQ(dialog.cbCatalogClassIdentifier->currentIndex(), -1);
        EXPECT_EQ(CatalogEntries(dialog), (Texts{"Boiler \"Vitodens\" 200"})) << "the typed text still filters";
        // Emptying the search field shows every entry again.
        dialog.edtSearchText->selectAll();
        QTest::keyClick(dialog.edtSearchText, Qt::Key_Backspace);
        EXPECT_EQ(CatalogEntries(dialog), all);
        // "oI" matches both boiler entries whatever the case. After one Backspace, "o" also
        // matches "LED Troffer" but not "Furnace", which has no o.
        QTest::keyClicks(dialog.edtSearchText, "oI");
        EXPECT_EQ(CatalogEntries(dialog), (Texts{"Boiler \"Vitodens\" 200", "Say \"hi\" to the boiler"}));
        QTest::keyClick(dialog.edtSearchText, Qt::Key_Backspace);
        EXPECT_EQ(CatalogEntries(dialog), (Texts{"Boiler \"Vitodens\" 200", "Say \"hi\" to the boiler", "LED Troffer"}));
        QTest::keyClick(dialog.edtSearchText, Qt::Key_Backspace);
        EXPECT_EQ(CatalogEntries(dialog), all);

        // Choosing the other combo box's class lists the catalogue's entries again.
        ShowPage(dialog, "New From Classidentifier");
        // A class chosen in the new-item combo box does not filter the catalogue; the list shows
        // all entries again.
        ChooseClass(*dialog.cbNewFromClassIdentifier, "lamp");
        EXPECT_EQ(CatalogEntries(dialog), all);
        QTest::keyClick(dialog.cbNewFromClassIdentifier, Qt::Key_Escape);
    });
    EXPECT_EQ(log.Take(), (Texts{"searchIndex.csv line 2 has fewer than five fields"}));
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SelectItemTest, ProjectItemsAreSortedAndOkCopiesTheChoiceSharingItsValues) {
    FillProjectItems();
    InDialog([&](TFormSelectItem& dialog) {
        ShowPage(dialog, "From Project");
        // Sorted ignoring case: "boiler room unit" sits between the two capitalised names.
        EXPECT_EQ(Entries(*dialog.lbProjectItems), (Texts{"Attic lamp", "boiler room unit", "Cellar lamp"}));
        ClickProjectItem(dialog, "boiler room unit");
        // The details grid lists the keys sorted, each next to its own value.
        EXPECT_EQ(Column(*dialog.vleDetails, 0), (Texts{"Fuel", "Internal.AreaID", "Internal.Name"}));
        EXPECT_EQ(Column(*dialog.vleDetails, 1), (Texts{"Gas", "{A}", "boiler room unit"}));
        // Return in the list accepts the dialog as Ok does.
        QTest::keyClick(dialog.lbProjectItems, Qt::Key_Return);
    });
    TProject& project = Project();
    EXPECT_EQ(Keys(project.areaItemData), (Texts{"Internal.AreaID", "Internal.Name", "Fuel"}));
    // Find answers a pointer to the stored shared pointer, so this checks that both dictionaries
    // hold the same value object, not copies.
    EXPECT_EQ(*project.areaItemData.Find("Fuel"), *(*project.areaItemsData.Find(NumberedGUID(10)))->Find("Fuel"))
        << "the value object is shared";
    // The counterpart of item 10 becomes the current existing item, and the main window's debug
    // grid shows the new value.
    EXPECT_EQ(Keys(project.existingAreaItemData), (Texts{"Existing.Fuel"}));
    EXPECT_TRUE(project.isChanged);
    EXPECT_EQ(ValueOf(*form->vleDebugProperties, "Fuel"), "Gas");

    // An item without counterpart empties the existing item; the old keys go.
    project.isChanged = false;
    InDialog([&](TFormSelectItem& dialog) {
        ShowPage(dialog, "From Project");
        ClickProjectItem(dialog, "Cellar lamp");
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    // The current item is replaced, not merged, so Fuel from the earlier choice is gone.
    EXPECT_EQ(Keys(project.areaItemData), (Texts{"Internal.AreaID", "Internal.Name"}));
    EXPECT_TRUE(project.existingAreaItemData.IsEmpty());
    EXPECT_TRUE(project.isChanged);
    EXPECT_EQ(ValueOf(*form->vleDebugProperties, "Fuel"), "<none>");

    // Ok without a new choice repeats the last one, over whatever the current item holds now.
    project.areaItemData.Clear();
    project.areaItemData.TryAdd("Other", TextValue("x"));
    InDialog([&](TFormSelectItem& dialog) { PressKey(dialog, Qt::Key_Enter); });
    EXPECT_EQ(Keys(project.areaItemData), (Texts{"Internal.AreaID", "Internal.Name"}));
    EXPECT_EQ(project.areaItemData.Find("Internal.Name")->get()->valueString, "Cellar lamp");
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SelectItemTest, OkAtFirstUseAndEscapeChangeNothing) {
    FillProjectItems();
    TProject& project = Project();
    project.areaItemData.TryAdd("Current", TextValue("kept"));
    project.existingAreaItemData.TryAdd("Existing.Current", TextValue("kept"));
    // No choice has been made yet, so Ok leaves both dictionaries and the changed flag as they
    // were.
    InDialog([&](TFormSelectItem& dialog) { PressKey(dialog, Qt::Key_Return); });
    EXPECT_EQ(Keys(project.areaItemData), (Texts{"Current"})) << "no choice yet: Ok is ignored";
    EXPECT_EQ(Keys(project.existingAreaItemData), (Texts{"Existing.Current"}));
    EXPECT_FALSE(project.isChanged);

    InDialog([&](TFormSelectItem& dialog) {
        ShowPage(dialog, "From Project");
        ClickProjectItem(dialog, "Attic lamp");
        EXPECT_EQ(Column(*dialog.vleDetails, 0), (Texts{"Internal.AreaID", "Internal.Name", "Watts"}));
        // Escape throws away the click on Attic lamp; Cancel below does the same.
        QTest::keyClick(dialog.lbProjectItems, Qt::Key_Escape);
    });
    EXPECT_EQ(Keys(project.areaItemData), (Texts{"Current"}));
    EXPECT_EQ(Keys(project.existingAreaItemData), (Texts{"Existing.Current"}));
    EXPECT_FALSE(project.isChanged);
    InDialog([&](TFormSelectItem& dialog) { QTest::mouseClick(dialog.btnCancel, Qt::LeftButton); });
    EXPECT_EQ(Keys(project.areaItemData), (Texts{"Current"}));
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SelectItemTest, NewMakesTheClassDefaultsWithAnExistingItem) {
    InDialog([&](TFormSelectItem& dialog) {
        // "New" without a class does nothing.
        QTest::mouseClick(dialog.btnNew, Qt::LeftButton);
        EXPECT_EQ(dialog.vleDetails->rowCount(), 0);
        ChooseClass(*dialog.cbNewFromClassIdentifier, "boiler");
        QTest::mouseClick(dialog.btnNew, Qt::LeftButton);
        // New builds the class defaults: the mapped properties with empty or zero values
        // (Efficiency shows 0), the name "New boiler", and Existing.IsDefined set to True.
        EXPECT_EQ(Column(*dialog.vleDetails, 0),
                  (Texts{"Efficiency", "Existing.IsDefined", "Fuel", "Internal.ClassIdentifier", "Internal.Name"}));
        EXPECT_EQ(ValueOf(*dialog.vleDetails, "Existing.IsDefined"), "True");
        EXPECT_EQ(ValueOf(*dialog.vleDetails, "Internal.Name"), "New boiler");
        EXPECT_EQ(ValueOf(*dialog.vleDetails, "Efficiency"), "0");
        QTest::keyClick(dialog.btnNew, Qt::Key_Return);
    });
    TProject& project = Project();
    // The current item lists the mapped properties first, then the internal keys, then
    // Existing.IsDefined, which is stored as a Boolean.
    EXPECT_EQ(Keys(project.areaItemData),
              (Texts{"Fuel", "Efficiency", "Internal.ClassIdentifier", "Internal.Name", "Existing.IsDefined"}));
    EXPECT_TRUE(project.areaItemData.Find("Existing.IsDefined")->get()->valueBoolean);
    EXPECT_EQ(project.areaItemData.Find("Existing.IsDefined")->get()->dataType, TResultDatatype::rdtBoolean);
    // The existing item gets the same keys with an "Existing." prefix, but not IsDefined.
    EXPECT_EQ(Keys(project.existingAreaItemData),
              (Texts{"Existing.Fuel", "Existing.Efficiency", "Existing.Internal.ClassIdentifier", "Existing.Internal.Name"}));
    // The chosen value objects are shared with the project's scratch dictionary, not copied.
    EXPECT_EQ(*project.areaItemData.Find("Fuel"), *project.areaItemTempData.Find("Fuel")) << "shared with the scratch";
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SelectItemTest, CatalogEntryReadsItsItemFromTheClassFile) {
    // Besides the one entry that resolves, the index has an entry whose class file Lamp.csv is
    // missing, a GUID that Boiler.csv lacks, an id that is not a GUID, and a class "../Boiler"
    // that would lead out of the CSV folder.
    WriteFile(CsvFolder() / "searchIndex.csv",
              std::string("Vitodens,Boiler,") + kCatalogId + ",x,Vitodens\n"
              "No file,Lamp,{00000000-0000-0000-0000-000000000003},x,Lamp\n"
              "Not in file,Boiler,{00000000-0000-0000-0000-000000000009},x,Gone\n"
              "Broken id,Boiler,not-a-guid,x,Broken\n"
              "Escaping,../Boiler,{00000000-0000-0000-0000-000000000001},x,Out\n");
    WriteFile(CsvFolder() / "Boiler.csv", ClassFileLine(kCatalogId, "Boiler", "Vitodens 200", "Gas") + "\n");
    InDialog([&](TFormSelectItem& dialog) {
        ShowPage(dialog, "From Catalog");
        ClickCatalogEntry(dialog, "Vitodens");
        EXPECT_EQ(ValueOf(*dialog.vleDetails, "Internal.Name"), "Vitodens 200");
        EXPECT_EQ(ValueOf(*dialog.vleDetails, "Fuel"), "Gas");
        // F1 from the class file shows as Efficiency through the Boiler mapping.
        EXPECT_EQ(ValueOf(*dialog.vleDetails, "Efficiency"), "0.82");
        EXPECT_EQ(ValueOf(*dialog.vleDetails, "Existing.IsDefined"), "True");
        const Texts chosen = Column(*dialog.vleDetails, 0);
        // Entries whose class file is missing, that the file does not hold, or whose class
        // would leave the catalogue folder change nothing.
        for (const char* entry : {"No file", "Not in file", "Escaping"}) {
            ClickCatalogEntry(dialog, entry);
            // Each of these leaves the grid showing the Vitodens choice.
            EXPECT_EQ(Column(*dialog.vleDetails, 0), chosen) << entry;
        }
        EXPECT_TRUE(errors.messages.empty());
        ClickCatalogEntry(dialog, "Broken id");
        // Only the malformed id reaches the command wrapper's error report; the list is emptied so
        // the later steps start with no errors.
        EXPECT_EQ(errors.messages, (Texts{"'not-a-guid' is not a valid GUID value"}));
        errors.messages.clear();
        // Vitodens is still the choice, so Return applies it to the project.
        QTest::keyClick(dialog.slFromCatalog, Qt::Key_Return);
    });
    TProject& project = Project();
    EXPECT_EQ(project.areaItemData.Find("Internal.Name")->get()->valueString, "Vitodens 200");
    EXPECT_EQ(project.existingAreaItemData.Find("Existing.Fuel")->get()->valueString, "Gas");
    // The existing item holds only keys with the "Existing." prefix.
    EXPECT_EQ(project.existingAreaItemData.Find("Internal.Name"), nullptr) << "the existing item has no internal keys";
    EXPECT_TRUE(project.isChanged);
}

// A choice of a project item names a record of the file it was made in: a load drops it, so Ok
// without a new choice changes nothing. A "New" choice lives in the project's scratch
// dictionaries, which a load keeps, and Ok repeats it.
TEST_F(SelectItemTest, ALoadDropsTheProjectChoiceButKeepsANewOne) {
    FillProjectItems();
    InDialog([&](TFormSelectItem& dialog) {
        ShowPage(dialog, "From Project");
        ClickProjectItem(dialog, "Attic lamp");
        PressKey(dialog, Qt::Key_Return);
    });
    // The current item is the record of GUID 11 in the file that is open now.
    ASSERT_EQ(Keys(Project().areaItemData), (Texts{"Internal.AreaID", "Internal.Name", "Watts"}));

    // Another file whose item sits under the same GUID.
    const fs::path other = home.DataFolder() / "other.dralproj";
    {
        TScreenMessageDialog messages;
        TProject project(messages);
        testing::ProjectData data(project);
        // The other file holds a different item under GUID 11, so a choice found again by GUID
        // would pick this item instead.
        data.Item(NumberedGUID(11), "{B}", "Porch lamp");
        project.areaItemData.TryAdd("Loaded", TextValue("from the file"));
        project.clientCompanyName = "Other";
        project.SaveToDiskFile(other.string());
    }
    // The load replaces the current item with the file's own.
    form->LoadProject(other.string());
    ASSERT_EQ(Keys(Project().areaItemData), (Texts{"Loaded"}));
    InDialog([&](TFormSelectItem& dialog) {
        // The record chosen before belonged to the project that the load replaced, so the choice
        // is dropped.
        EXPECT_FALSE(dialog.selectedItem) << "dropped when the dialog opened";
        EXPECT_FALSE(dialog.selectedExistingItem);
        PressKey(dialog, Qt::Key_Return);
    });
    // With no choice left, Ok changes neither the item nor the changed flag.
    EXPECT_EQ(Keys(Project().areaItemData), (Texts{"Loaded"}));
    EXPECT_FALSE(Project().isChanged);

    InDialog([&](TFormSelectItem& dialog) {
        // A New choice lives in the project's scratch dictionaries, which the load below keeps.
        ChooseClass(*dialog.cbNewFromClassIdentifier, "lamp");
        QTest::mouseClick(dialog.btnNew, Qt::LeftButton);
        PressKey(dialog, Qt::Key_Return);
    });
    form->LoadProject(other.string());
    ASSERT_EQ(Keys(Project().areaItemData), (Texts{"Loaded"}));
    // Ok without a new choice repeats "New lamp" after the load.
    InDialog([&](TFormSelectItem& dialog) { PressKey(dialog, Qt::Key_Return); });
    EXPECT_EQ(Project().areaItemData.Find("Internal.Name")->get()->valueString, "New lamp");
    // The existing item has the Lamp mapping's Watts plus the internal keys, each with the
    // "Existing." prefix.
    EXPECT_EQ(Keys(Project().existingAreaItemData),
              (Texts{"Existing.Watts", "Existing.Internal.ClassIdentifier", "Existing.Internal.Name"}));
    EXPECT_TRUE(errors.messages.empty());
}

}  // namespace
}  // namespace dral
