// The mapper's metadata: every registered entity's table against the golden schema of the
// documented mapping, the association metadata, and the lazy holder.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/area.h"
#include "model/area_item.h"
#include "model/audit_file_parts.h"
#include "model/entity_metadata.h"
#include "tests/fixtures/fixture_file.h"

namespace dral {
namespace {

using TableLines = std::map<std::string, std::set<std::string>>;

// Builds one schema line per column: table, column name, kind name, NULL or NOTNULL, and the width
// only when it is non-zero. This is the same format as the golden file's lines, so the two can be
// compared as sets.
std::string ColumnLine(const std::string& table, const Column& column) {
    std::string line = table + " " + column.name + " " + std::string(ColumnKindName(column.kind)) + " " +
                       (column.nullable ? "NULL" : "NOTNULL");
    if (column.width != 0) line += " " + std::to_string(column.width);
    return line;
}

// Reads the golden schema, skipping empty lines and lines starting with '#'. Each line is grouped
// under its first word, which is the table name.
TableLines GoldenSchema() {
    std::istringstream in(ReadFixtureFile("schema.txt"));
    TableLines tables;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        tables[line.substr(0, line.find(' '))].insert(line);
    }
    return tables;
}

// Both directions are checked. Every registered entity's columns must match its golden lines
// exactly, with no duplicate columns, and every golden table must be registered; there are 37
// tables on each side.
TEST(EntityMetadataTest, EveryRegisteredTableMatchesTheGoldenSchema) {
    const TableLines golden = GoldenSchema();
    ASSERT_EQ(golden.size(), 37u);
    std::set<std::string> registered;
    for (const EntityMetadata* entity : RegisteredEntities()) {
        const std::string& table = entity->tableName();
        registered.insert(table);
        auto expected = golden.find(table);
        ASSERT_NE(expected, golden.end()) << table << " is not in the golden schema";
        std::set<std::string> actual;
        for (const Column& column : TableColumns(*entity)) {
            EXPECT_TRUE(actual.insert(ColumnLine(table, column)).second) << "duplicate column " << column.name;
        }
        for (const std::string& line : expected->second)
            if (!actual.contains(line)) ADD_FAILURE() << "missing: " << line;
        for (const std::string& line : actual)
            if (!expected->second.contains(line)) ADD_FAILURE() << "unexpected: " << line;
    }
    for (const auto& [table, lines] : golden) EXPECT_TRUE(registered.contains(table)) << table;
    EXPECT_EQ(registered.size(), 37u);
}

// The three widest tables must have exactly these column counts; tables not in the map are
// skipped.
TEST(EntityMetadataTest, WideRecordsHaveTheirColumnCounts) {
    const std::map<std::string, std::size_t> counts = {
        {"ZAV_BUILDING_INFO", 206}, {"ZAV_CLIENT_INFO", 175}, {"ZAV_AREA_ITEM", 245}};
    for (const EntityMetadata* entity : RegisteredEntities()) {
        auto count = counts.find(entity->tableName());
        if (count != counts.end()) {
            EXPECT_EQ(TableColumns(*entity).size(), count->second) << count->first;
        }
    }
}

// Checks the File entity's class name, wire name, table name and identity column; its qualified
// name carries the full namespace.
TEST(EntityMetadataTest, NamesTableIdentityAndAssociations) {
    const EntityMetadata& file = *MetadataOf(rt::classOf<TIBF_File>());
    EXPECT_EQ(file.className(), "TIBF_File");
    EXPECT_EQ(file.wireName(), "ZAV_File");
    EXPECT_EQ(file.tableName(), "ZAV_FILE");
    EXPECT_EQ(file.identityColumn(), "ZAV_File_ID");
    EXPECT_EQ(file.type().qualifiedName(), "ZerezaZO.BuildingFoundation.TIBF_File");

    // The Areas list joins on the area's file column and cascades save, merge and remove. The
    // building reference cascades only save and merge, and its field is marked as not synced to
    // mobile.
    const PersistentMember* areas = file.member("Areas");
    ASSERT_NE(areas, nullptr);
    EXPECT_TRUE(areas->isList());
    EXPECT_EQ(&areas->association->access().target(), &rt::classOf<TIBF_Area>());
    EXPECT_EQ(areas->joinColumn, "ZAV_Area_File_ID");
    EXPECT_EQ(areas->association->cascade(), Cascade::SaveMergeRemove);
    const PersistentMember* building = file.member("FBuilding");
    ASSERT_NE(building, nullptr);
    EXPECT_TRUE(building->isReference());
    EXPECT_EQ(building->association->cascade(), Cascade::SaveMerge);
    EXPECT_TRUE(building->field->hasAttribute<MobileNoSyncAttribute>());

    // Field and property names that differ, and lookups that ignore case.
    const EntityMetadata& utility = *MetadataOf(rt::classOf<TIBF_Utility>());
    // Lookup accepts either the property or the field name and ignores case, so JSONData,
    // FJSONDatd and jsondata all find the same member. Its column name follows the field's
    // spelling.
    EXPECT_EQ(utility.member("JSONData"), utility.member("FJSONDatd"));
    EXPECT_EQ(utility.member("jsondata")->column.name, "JSONDATD");
    EXPECT_EQ(utility.member("_File")->fieldName(), "FFile");
    EXPECT_EQ(file.member("AuditScriptData")->column.name, "AUDIT_SCRIPT_DATAS");
    const EntityMetadata& area = *MetadataOf(rt::classOf<TIBF_Area>());
    // A field with no property is found only by its field name. The base class has no metadata at
    // all.
    EXPECT_EQ(area.member("FTags")->property, nullptr);
    EXPECT_EQ(area.member("Tags"), nullptr);
    EXPECT_EQ(MetadataOf(rt::classOf<TBOBaseObject>()), nullptr);
}

// A loader that fills an area's item list from a prepared list, counting its runs; it raises
// while `fail` is set.
struct ItemSource {
    // items is what setLoaded receives, runs counts the Load calls, and access is the association
    // used to hand the items over.
    std::vector<rt::Object*> items;
    int runs = 0;
    bool fail = false;
    const HolderAccess* access = nullptr;
    // Read again from inside the load, as an object manager resolving back links may.
    TIBF_Area* rereads = nullptr;

    // Called by the holder's loader with the source as self. When rereads is set, reading the list
    // from inside the load must see it empty rather than start the load again.
    static void Load(void* self, LazyBase& holder) {
        auto& source = *static_cast<ItemSource*>(self);
        ++source.runs;
        if (source.rereads) {
            EXPECT_TRUE(source.rereads->GetAreaItems().empty());
        }
        if (source.fail) throw std::runtime_error("database gone");
        source.access->setLoaded(holder, source.items);
    }
};

// A holder without a loader counts as loaded, and setting a loader makes it unloaded. A throwing
// load passes its error through and leaves the holder unloaded, so the next read retries. The
// successful second run fills the list, and later reads do not run the loader again, which makes
// two runs in all.
TEST(EntityMetadataTest, LazyHolderLoadsOnceOnFirstRead) {
    TIBF_Area area;
    TIBF_AreaItem first, second;
    const PersistentMember& items = *MetadataOf(&area)->member("AreaItems");
    ItemSource source{{&first, &second}, 0, true, &items.association->access(), &area};
    LazyBase& holder = items.association->access().holder(area);
    EXPECT_TRUE(holder.IsLoaded());
    holder.SetLoader({&ItemSource::Load, &source});
    EXPECT_FALSE(holder.IsLoaded());
    EXPECT_TRUE(items.association->access().peek(area).empty());

    EXPECT_THROW(area.GetAreaItems(), std::runtime_error);
    EXPECT_FALSE(holder.IsLoaded());
    source.fail = false;
    EXPECT_EQ(area.GetAreaItems(), (std::vector<TIBF_AreaItem*>{&first, &second}));
    EXPECT_EQ(area.GetAreaItems().size(), 2u);
    EXPECT_EQ(source.runs, 2);
    EXPECT_TRUE(holder.IsLoaded());

    // An entity of another class is refused.
    TIBF_File file;
    // setLoaded checks each entity's class against the association's target and throws rt::Error
    // for a file.
    EXPECT_THROW(items.association->access().setLoaded(holder, {&file}), rt::Error);
}

// The setter reads the current reference first, which runs the waiting loader once. The chosen
// file then replaces the loaded one, and the loader does not run again.
TEST(EntityMetadataTest, SettingAReferenceDropsAWaitingLoader) {
    TIBF_Area area;
    TIBF_File stored, chosen;
    const PersistentMember& fileMember = *MetadataOf(&area)->member("_File");
    ItemSource source{{&stored}, 0, false, &fileMember.association->access()};
    fileMember.association->access().holder(area).SetLoader({&ItemSource::Load, &source});
    area.Set_File(&chosen);
    EXPECT_EQ(source.runs, 1);  // the setter reads the current reference first
    EXPECT_EQ(area.Get_File(), &chosen);
    EXPECT_EQ(source.runs, 1);
}

}  // namespace
}  // namespace dral
