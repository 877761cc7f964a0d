// The models of the project data windows, without a window: class-mapping rows in the user's
// collation with the registry's order left alone, the project tree with records that lack the
// keys it reads, sorted details, copy texts, and value lists matched without regard to case.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/area_item.h"
#include "platform/format_settings.h"
#include "project/project.h"
#include "serialization/class_mappings.h"
#include "tests/fixtures/project_data.h"
#include "tests/fixtures/stored_mappings.h"
#include "tests/fixtures/table_rows.h"
#include "ui/class_mapping_model.h"
#include "ui/project_view_model.h"
#include "ui/value_list_model.h"

namespace dral {
namespace {

using testing::PropertyRow;

// Fails the test on any message the project shows, so a test passes only if the code it calls
// reports nothing.
class NoMessages : public IMessageDialog {
public:
    void ShowMessage(std::string_view text) override { ADD_FAILURE() << "unexpected message " << text; }
};

// --- class mapping ---

TEST(ClassMappingModelTest, RowsFollowTheCollationAndLeaveTheRegistryInMappingOrder) {
    // One mapping whose properties are stored in the order "b", "A", "a", each paired with the
    // name it maps to.
    testing::StoredMappings stored;
    stored.Mapping(stored.Module("Heating"), "Boiler", NullableString("ZAV_AreaItem"),
                   {PropertyRow("b", "F1"), PropertyRow("A", "S100_1"), PropertyRow("a", "I1")});
    TValueListClassMappings valueLists;
    TAreaItemClassMappings registry(valueLists);
    // The registry was built over `valueLists`, and the value lists are filled before the registry
    // reads its modules.
    valueLists.Initialize(stored.valueLists);
    registry.Initialize(stored.modules);
    // The mapping is stored as "Boiler", so this lookup only succeeds if names are matched without
    // regard to case.
    const TAreaItemClassMapping* mapping = registry.GetMapping("boiler");
    ASSERT_NE(mapping, nullptr);

    const std::vector<ClassMappingRow> rows = ClassMappingRows(*mapping);
    ASSERT_EQ(rows.size(), 3u);
    // Collation, not byte order (which would give "A", "a", "b").
    EXPECT_EQ(rows[0].name, "a");
    EXPECT_EQ(rows[1].name, "A");
    EXPECT_EQ(rows[2].name, "b");
    EXPECT_EQ(rows[0].mapped, "I1");
    EXPECT_EQ(rows[1].mapped, "S100_1");
    EXPECT_EQ(rows[2].mapped, "F1");
    // Row 2 is "b", the first property in the registry, so each row carries its own property's
    // data type even after sorting.
    EXPECT_EQ(rows[2].type, mapping->GetProperties()[0]->DataType());
    EXPECT_FALSE(rows[2].type.empty());

    // Sorting the rows must leave the registry's own property list in mapping order.
    std::vector<std::string> registryOrder;
    for (const auto& property : mapping->GetProperties()) registryOrder.push_back(property->Name());
    EXPECT_EQ(registryOrder, (std::vector<std::string>{"b", "A", "a"}));
    EXPECT_EQ(ClassMappingCaption("boiler"), "Class Mapping for boiler");
}

// --- copy texts ---

struct CopyRow {
    // A parameter row: node kind and table name set on the node, the key passed to the copy, and
    // the expected text, or none when the kind has nothing to copy.
    const char* name;
    TPVType kind;
    const char* table;
    const char* key;
    std::optional<std::string> expected;
};
// Lets gtest print a failing row readably; the kind is printed as its number and a missing
// expected text as "(nothing)".
void PrintTo(const CopyRow& row, std::ostream* os) {
    PrintRow(os, row.name, static_cast<int>(row.kind), row.table, row.key, row.expected.value_or("(nothing)"));
}

class ProjectViewCopyTest : public ::testing::TestWithParam<CopyRow> {};

TEST_P(ProjectViewCopyTest, WritesTheScriptTextOfTheNodeKind) {
    TPVDto node;
    node.itemType = GetParam().kind;
    node.tableName = GetParam().table;
    EXPECT_EQ(ProjectViewCopyText(node, GetParam().key), GetParam().expected);
}

// A key with "##" gives the dual lookup and a single "#" the simple one; in both, only the table
// name appears in the script, never the key.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectViewCopyTest,
    ::testing::Values(
        CopyRow{"File", TPVType::pvFile, "", "k", "DRAL.GetProperty('k')"},
        CopyRow{"Area", TPVType::pvArea, "", "k", "DRAL.GetProperty('k')"},
        CopyRow{"Item", TPVType::pvItem, "", "k", "DRAL.GetProperty('k')"},
        CopyRow{"DualKeyNamesTheTableNotTheKey", TPVType::pvTable, "rates", "a##b",
                "DRAL.TableLookupDual('rates', primaryKey, secondaryKey);"},
        CopyRow{"SimpleKey", TPVType::pvTable, "rates", "a#b", "DRAL.TableLookup('rates', primaryKey);"},
        CopyRow{"Program", TPVType::pvProgram, "", "Name", std::nullopt},
        // Quotes would end the literal early and the pasted line would not compile.
        CopyRow{"QuoteInKey", TPVType::pvItem, "", "O'Brien", "DRAL.GetProperty('O''Brien')"},
        CopyRow{"QuoteInTable", TPVType::pvTable, "o'neil", "x", "DRAL.TableLookup('o''neil', primaryKey);"}),
    RowName());

// A single quote is doubled inside the literal, so "O'Brien" becomes 'O''Brien'.
TEST(ProjectDataCopyTest, ValuesAndNamesAreScriptLiterals) {
    EXPECT_EQ(ClassMappingCopyText("Name"), "'Name'");
    EXPECT_EQ(ClassMappingCopyText("O'Brien"), "'O''Brien'");
    EXPECT_EQ(ValueListCopyText("Gas"), "'Gas'");
    EXPECT_EQ(ValueListCopyText("O'Brien"), "'O''Brien'");
}

// --- project tree ---

class ProjectViewModelTest : public ::testing::Test {
protected:
    // Members are built in declaration order: `project` needs `messages`, and `data` fills
    // `project`, so this order must stay.
    NoMessages messages;
    TProject project{messages};
    testing::ProjectData data{project};

    // Each node as "text" indented by two spaces per level.
    static void Flatten(const ProjectViewNode& node, int depth, std::vector<std::string>& lines) {
        // A node at depth 2 gets four leading spaces.
        lines.push_back(std::string(2 * depth, ' ') + node.text);
        for (const ProjectViewNode& child : node.children) Flatten(child, depth + 1, lines);
    }
    static std::vector<std::string> Lines(const ProjectViewTree& tree) {
        std::vector<std::string> lines;
        for (const ProjectViewNode& root : tree.roots) Flatten(root, 0, lines);
        return lines;
    }
};

// Areas and items missing their names still get nodes with empty texts. Items whose area ID is
// absent or names no area are left out of the Complete File branch. Kitchen lists its items in
// insertion order: the unnamed one (14), then Fridge (15).
TEST_F(ProjectViewModelTest, RecordsMissingTheirKeysBuildTheRestOfTheTree) {
    project.clientCompanyName = "X";
    project.selectedProgramName = "P";
    const TGUID kitchen = testing::NumberedGUID(1), hall = testing::NumberedGUID(2);
    data.Area(kitchen, "Kitchen");
    data.Area(hall, std::nullopt);  // no "Area.Name"
    data.Item(testing::NumberedGUID(10), GUIDToString(hall), "Lamp");
    data.Item(testing::NumberedGUID(11), GUIDToString(testing::NumberedGUID(99)), "Nowhere");  // no such area
    data.Item(testing::NumberedGUID(12), std::nullopt, "Unplaced");  // no "Internal.AreaID"
    data.Item(testing::NumberedGUID(13), std::nullopt, std::nullopt);  // unmapped: empty
    data.Item(testing::NumberedGUID(14), GUIDToString(kitchen), std::nullopt);  // no "Internal.Name"
    data.Item(testing::NumberedGUID(15), GUIDToString(kitchen), "Fridge");
    data.Table("rates", {{"gas##boiler", "0.8"}});
    data.Table("zones", {});

    const ProjectViewTree tree = BuildProjectViewTree(project);
    EXPECT_EQ(Lines(tree), (std::vector<std::string>{"Default File: X", "Basic File: X", "Complete File: X",
                                                     "  Area: Kitchen", "    Item: ", "    Item: Fridge", "  Area: ",
                                                     "    Item: Lamp", "Program: P", "  Lookup Table: rates",
                                                     "  Lookup Table: zones"}));
    // Eleven nodes: four roots, two areas, three placed items and two tables; the unplaced items
    // get no node.
    ASSERT_EQ(tree.dtos.size(), 11u);
    const auto kindOf = [&](const ProjectViewNode& node) { return tree.dtos[node.dto].itemType; };
    EXPECT_EQ(kindOf(tree.roots[0]), TPVType::pvFile);
    // The node points at the project's own dictionary, not at a copy.
    EXPECT_EQ(tree.dtos[tree.roots[1].dto].dict.get(), &project.basicFileData);
    EXPECT_EQ(kindOf(tree.roots[2].children[0]), TPVType::pvArea);
    EXPECT_EQ(kindOf(tree.roots[2].children[0].children[1]), TPVType::pvItem);
    EXPECT_EQ(tree.dtos[tree.roots[2].children[1].children[0].dto].dict.get(),
              project.areaItemsData.Find(testing::NumberedGUID(10))->get());
    EXPECT_EQ(kindOf(tree.roots[3]), TPVType::pvProgram);
    EXPECT_EQ(tree.dtos[tree.roots[3].dto].programName, "P");
    EXPECT_EQ(kindOf(tree.roots[3].children[0]), TPVType::pvTable);
    EXPECT_EQ(tree.dtos[tree.roots[3].children[1].dto].tableName, "zones");
}

// With no data, the four roots still appear, with empty names after their labels and no children.
TEST_F(ProjectViewModelTest, AnEmptyProjectGivesTheFourRoots) {
    EXPECT_EQ(Lines(BuildProjectViewTree(project)),
              (std::vector<std::string>{"Default File: ", "Basic File: ", "Complete File: ", "Program: "}));
}

TEST_F(ProjectViewModelTest, DetailsAreSortedByKeyWithTheirValueTexts) {
    // Pins a comma as the decimal separator for this scope, so 1.5 is shown as "1,5".
    FormatSettings regional;
    regional.DecimalSeparator = u',';
    ScopedFormatSettings pinned(regional);
    project.defaultFileData.TryAdd("b", testing::NumberValue(1.5));
    project.defaultFileData.TryAdd("C", testing::ErrorValue("no value"));
    project.defaultFileData.TryAdd("A", testing::FlagValue(true));
    project.defaultFileData.TryAdd("a", testing::TextValue("it's"));
    project.selectedProgramName = "P";
    data.Table("rates", {{"z", "1"}, {"gas##boiler", "0.8"}, {"Gas", "2"}});

    const ProjectViewTree tree = BuildProjectViewTree(project);
    using Rows = std::vector<ProjectViewDetail>;
    // Keys are in collation order, with lower case before upper case: a, A, b, C. A flag shows as
    // "True", and an error shows its message.
    EXPECT_EQ(ProjectViewDetails(tree.dtos[tree.roots[0].dto], project),
              (Rows{{"a", "it's"}, {"A", "True"}, {"b", "1,5"}, {"C", "no value"}}));
    // The program node's only detail is its name.
    EXPECT_EQ(ProjectViewDetails(tree.dtos[tree.roots[3].dto], project), (Rows{{"Name", "P"}}));
    const TPVDto& table = tree.dtos[tree.roots[3].children[0].dto];
    EXPECT_EQ(ProjectViewDetails(table, project), (Rows{{"Gas", "2"}, {"gas##boiler", "0.8"}, {"z", "1"}}));

    // A table the project no longer holds shows nothing; it is never read from freed memory.
    project.EmptyFileData();
    // After the file data is emptied, the table is looked up again through the project and is not
    // found, so the details are empty.
    EXPECT_TRUE(ProjectViewDetails(table, project).empty());
}

// An area node holds its dictionary itself, so its details still show "Area.Name" after the
// project's file data is emptied.
TEST_F(ProjectViewModelTest, AnAreaNodeKeepsItsDictionaryAcrossAReload) {
    data.Area(testing::NumberedGUID(1), "Kitchen");
    const ProjectViewTree tree = BuildProjectViewTree(project);
    project.EmptyFileData();
    EXPECT_EQ(ProjectViewDetails(tree.dtos[tree.roots[2].children[0].dto], project),
              (std::vector<ProjectViewDetail>{{"Area.Name", "Kitchen"}}));
}

TEST_F(ProjectViewModelTest, ItemsAreGroupedUnderTheirAreasInProjectOrder) {
    // Here the project holds three areas and items 0 to 6 placed in turn. The first area gets
    // items 0, 3 and 6, and each of the other two gets two items.
    testing::FillLargeProject(project, 3, 7, 0);
    const ProjectViewTree tree = BuildProjectViewTree(project);
    const ProjectViewNode& complete = tree.roots[2];
    ASSERT_EQ(complete.children.size(), 3u);
    std::vector<std::string> first;
    for (const ProjectViewNode& item : complete.children[0].children) first.push_back(item.text);
    EXPECT_EQ(first, (std::vector<std::string>{"Item: Item 0", "Item: Item 3", "Item: Item 6"}));
    EXPECT_EQ(complete.children[1].children.size(), 2u);
    EXPECT_EQ(complete.children[2].children.size(), 2u);
}

// --- value lists ---

TEST(ValueListModelTest, ListsOfTheNameInAnyCaseFollowOneAnother) {
    NoMessages messages;
    TProject project(messages);
    // "Fuel" and "FUEL" are separate entries in the project; a lookup under either name joins
    // their values in the order the entries are listed.
    project.valueLists = {{"Fuel", {"Gas", "Oil"}},
                          {"Colours", {"Red"}},
                          {"FUEL", {"Wood"}},
                          {"\xC3\x96lart", {"Heiz\xC3\xB6l"}}};  // "Ölart"
    EXPECT_EQ(ValueListValues(project, "fuel"), (std::vector<std::string>{"Gas", "Oil", "Wood"}));
    EXPECT_EQ(ValueListValues(project, "Colours"), (std::vector<std::string>{"Red"}));
    // Lower-cased in the user's locale, beyond ASCII.
    EXPECT_EQ(ValueListValues(project, "\xC3\xB6LART"), (std::vector<std::string>{"Heiz\xC3\xB6l"}));
    // An unknown name gives an empty list and shows no message, or `NoMessages` would fail the
    // test.
    EXPECT_TRUE(ValueListValues(project, "Unknown").empty());
    EXPECT_EQ(ValueListCaption("Fuel"), "Value List: Fuel");
}

}  // namespace
}  // namespace dral
