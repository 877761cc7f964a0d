// The object manager on real SQLite files: a whole audit-file graph stored in one Save and read
// back through lazy associations by a second connection, the remove cascade, updates at the
// flush, the column snapshot, and calls that fail leaving nothing behind.
#include "localdb/object_manager.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/localdb/audit_graph.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

using ObjectManagerTest = LocalDatabaseTest;

// Expected row count per table after one Save of the audit graph (two areas, each area row with
// its items, and so on); the removal test reuses it and expects every table except ZAV_BUILDING to
// be empty.
const std::map<std::string, int64_t> kGraphRows = {
    {"ZAV_BUILDING", 1},   {"ZAV_FILE", 1},          {"ZAV_AREA", 2},
    {"ZAV_AREA_ITEM", 2},  {"ZAV_CONTROL_AREA_ITEM", 1}, {"ZAV_UTILITY", 1},
    {"ZAV_TIERED_COST", 1}, {"ZAV_OPERATING_SCHEDULE", 1}, {"ZAV_USER_LINK_ASSIGNED_TO_USERS", 1},
    {"ZAV_USER_LINK_VISIBLE_TO_USERS", 1}, {"ZAV_TO_DO", 1}, {"ZAV_BUILDING_INFO", 1},
    {"ZAV_CLIENT_INFO", 1}};

TEST_F(ObjectManagerTest, StoresAWholeGraphInOneSaveAndReadsItBackLazily) {
    TLocalDatabase database;
    AuditGraph graph(database.ObjectManager());
    database.ObjectManager().Save(*graph.file);
    for (const auto& [table, rows] : kGraphRows) EXPECT_EQ(CountRows(table), rows) << table;
    const TGUID fileId = graph.file->GetID();
    ASSERT_FALSE(fileId.IsEmpty());
    // The lamp sits several levels down the graph, yet it also received an identifier, so the Save
    // reached the whole graph.
    EXPECT_FALSE(graph.lamp->GetID().IsEmpty());

    // The main window's second connection: a manager that never saw these objects.
    TLocalDatabase second;
    TStrelbyObjectManager& manager = second.ObjectManager();
    // The second manager builds its own instance from the rows, which is why the pointer differs
    // from the saved one.
    TIBF_File* file = manager.Find<TIBF_File>(fileId);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file, graph.file);
    EXPECT_EQ(file->GetFileID(), "F-1");
    EXPECT_EQ(file->GetFileType(), TEnumFileType::ProposalData);
    EXPECT_EQ(manager.Find<TIBF_File>(fileId), file) << "the identity map answers the second find";

    ASSERT_EQ(file->GetAreas().size(), 2u);
    // The areas come back in the order they were stored: Kitchen, then Hall.
    TIBF_Area* kitchen = file->GetAreas()[0];
    EXPECT_EQ(kitchen->GetName(), "Kitchen");
    EXPECT_EQ(file->GetAreas()[1]->GetName(), "Hall");
    EXPECT_EQ(kitchen->Get_File(), file) << "the back link is the same object";
    // Reads the field by its member name through the metadata instead of through a getter.
    EXPECT_EQ(GetField<std::string>(*kitchen, "FTags"), "tag-a");
    ASSERT_EQ(kitchen->GetAreaItems().size(), 2u);
    TIBF_AreaItem* lamp = kitchen->GetAreaItems()[0];
    EXPECT_EQ(lamp->GetArea(), kitchen);
    EXPECT_EQ(lamp->GetS100_1().value(), AuditGraph::LongText()) << "SQLite keeps what exceeds the declared width";
    EXPECT_EQ(lamp->GetF1().value(), 1.5);
    EXPECT_EQ(lamp->GetI1().value(), -7);
    // An optional column that was never set reads back as no value, not as zero.
    EXPECT_FALSE(lamp->GetF2().hasValue());
    EXPECT_EQ(GetField<NullableDouble>(*lamp, "FOtherCosts").value(), 12.5);
    // Nothing calls OnSaving: the hash and the modification time stay as set.
    EXPECT_EQ(lamp->GetAreaItemHashID(), "hash-1");
    // The date is stored as a plain double, so 45000.25 must come back exactly.
    EXPECT_EQ(lamp->GetLastModifiedDate().value, 45000.25);
    ASSERT_EQ(lamp->GetControlledItems().size(), 1u);
    EXPECT_EQ(lamp->GetControlledItems()[0]->GetControl(), lamp);
    ASSERT_EQ(file->GetUtilities().size(), 1u);
    // The tiered cost's back link resolves to the very utility instance the file already holds,
    // through the identity map.
    EXPECT_EQ(file->GetUtilities()[0]->GetTieredCosts().at(0)->GetUtility(), file->GetUtilities()[0]);
    ASSERT_NE(file->GetBuilding(), nullptr);
    EXPECT_EQ(file->GetBuilding()->GetGoogleAddress(), "1 Main Street");
    // The building's file list holds exactly this file instance, and not a second copy of it.
    EXPECT_EQ(file->GetBuilding()->GetFiles(), std::vector<TIBF_File*>{file});
    EXPECT_NE(file->GetBuildingInfo(), nullptr);
    EXPECT_NE(file->GetClientInfo(), nullptr);
    // The column snapshot taken at load equals the current values, so reading marks nothing as
    // changed.
    EXPECT_FALSE(manager.IsObjectChanged(lamp));
}

TEST_F(ObjectManagerTest, RemovingAFileRemovesItsCascadeSetAndKeepsTheBuilding) {
    TLocalDatabase database;
    AuditGraph graph(database.ObjectManager());
    database.ObjectManager().Save(*graph.file);
    const TGUID fileId = graph.file->GetID();

    TLocalDatabase second;
    TIBF_File* file = second.ObjectManager().Find<TIBF_File>(fileId);
    // The building and its file list are loaded before the removal, so the test can check that the
    // loaded list is updated.
    TIBF_Building* building = file->GetBuilding();
    ASSERT_EQ(building->GetFiles().size(), 1u);
    second.ObjectManager().Remove(*file);
    for (const auto& [table, rows] : kGraphRows) EXPECT_EQ(CountRows(table), table == "ZAV_BUILDING" ? 1 : 0) << table;
    // After the removal, Find returns null: the row is gone and the manager no longer maps the
    // identifier.
    EXPECT_EQ(second.ObjectManager().Find<TIBF_File>(fileId), nullptr);
    EXPECT_TRUE(building->GetFiles().empty()) << "the removed file left the loaded list";
}

TEST_F(ObjectManagerTest, SaveRefusesAnIdentifierAndSaveOrUpdateWritesItAtTheFlush) {
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    auto& building = manager.New<TIBF_Building>();
    building.SetGoogleAddress("old");
    manager.Save(building);
    // A second Save of an object that already has an identifier is refused.
    EXPECT_THROW(manager.Save(building), EObjectManagerError) << "already persistent";

    TLocalDatabase second;
    auto& copy = second.ObjectManager().New<TIBF_Building>();
    // A second manager's new object carries the stored identifier; Save refuses it because it has
    // an identifier, and SaveOrUpdate attaches it for update.
    copy.SetID(building.GetID());
    copy.SetGoogleAddress("new");
    EXPECT_THROW(second.ObjectManager().Save(copy), EObjectManagerError);
    second.ObjectManager().SaveOrUpdate(copy);
    // Opens a separate raw connection on each call, so it shows only what has been written to the
    // file.
    auto address = [&] {
        SqliteConnection raw = Raw();
        return std::get<std::string>(raw.QueryValue("SELECT GOOGLE_ADDRESS FROM ZAV_BUILDING"));
    };
    // SaveOrUpdate writes nothing yet; the row keeps the old address until the flush.
    EXPECT_EQ(address(), "old");
    // The attached copy is now what the second manager's identity map returns for that identifier.
    EXPECT_EQ(second.ObjectManager().Find<TIBF_Building>(building.GetID()), &copy);
    second.ObjectManager().Flush();
    EXPECT_EQ(address(), "new");
    // The flush updated the existing row in place instead of inserting a second one.
    EXPECT_EQ(CountRows("ZAV_BUILDING"), 1);
}

TEST_F(ObjectManagerTest, FlushWritesChangedColumnsAndNewChildren) {
    TLocalDatabase database;
    AuditGraph graph(database.ObjectManager());
    database.ObjectManager().Save(*graph.file);

    TLocalDatabase second;
    TStrelbyObjectManager& manager = second.ObjectManager();
    TIBF_Area* kitchen = manager.Find<TIBF_Area>(graph.kitchen->GetID());
    // A freshly found object matches its snapshot; the setter below is enough to make it count as
    // changed.
    EXPECT_FALSE(manager.IsObjectChanged(kitchen));
    kitchen->SetName("Big kitchen");
    EXPECT_TRUE(manager.IsObjectChanged(kitchen));
    auto& stove = manager.New<TIBF_AreaItem>();
    stove.SetArea(kitchen);
    kitchen->GetAreaItems().push_back(&stove);
    // An object that has not been stored yet counts as changed.
    EXPECT_TRUE(manager.IsObjectChanged(&stove)) << "not stored yet";
    // One flush updates the kitchen's name and inserts the stove, which it reaches through the
    // kitchen's item list.
    manager.Flush();
    EXPECT_FALSE(manager.IsObjectChanged(kitchen));
    EXPECT_FALSE(stove.GetID().IsEmpty());

    TLocalDatabase third;
    TIBF_Area* reread = third.ObjectManager().Find<TIBF_Area>(graph.kitchen->GetID());
    EXPECT_EQ(reread->GetName(), "Big kitchen");
    // The graph's two items plus the stove.
    EXPECT_EQ(reread->GetAreaItems().size(), 3u);
    // The second manager never read the kitchen's file, yet flushing the kitchen left the file's
    // join column intact.
    EXPECT_EQ(reread->Get_File()->GetFileID(), "F-1") << "an unread reference keeps its stored join value";
}

TEST_F(ObjectManagerTest, AFailedSaveLeavesNoRowsAndNoIdentities) {
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    // The building carries an identifier that no row has: it is attached for update, and the
    // file's key to it fails when the Save commits.
    auto& building = manager.New<TIBF_Building>();
    building.SetID(CreateGUID());
    auto& file = manager.New<TIBF_File>();
    auto& area = manager.New<TIBF_Area>();
    file.SetBuilding(&building);
    area.Set_File(&file);
    file.GetAreas().push_back(&area);
    // The failure comes from the database at commit, not from the manager's own checks.
    EXPECT_THROW(manager.Save(file), ELocalDatabaseError);
    EXPECT_EQ(CountRows("ZAV_FILE"), 0);
    EXPECT_EQ(CountRows("ZAV_AREA"), 0);
    EXPECT_TRUE(file.GetID().IsEmpty()) << "the given identifier was taken back";
    EXPECT_TRUE(area.GetID().IsEmpty());

    // The same objects store once the building is a new one.
    building.SetID(TGUID{});
    manager.Save(file);
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);
    EXPECT_EQ(CountRows("ZAV_AREA"), 1);
    EXPECT_EQ(CountRows("ZAV_BUILDING"), 1);
}

TEST_F(ObjectManagerTest, FindAllFirstAndCountReadStoredRows) {
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    // Three areas are saved in the order a, b, c; the checks below depend on reads returning rows
    // in that order.
    for (const char* name : {"a", "b", "c"}) {
        auto& area = manager.New<TIBF_Area>();
        area.SetName(name);
        manager.Save(area);
    }
    TLocalDatabase second;
    EXPECT_EQ(second.ObjectManager().Count(rt::classOf<TIBF_Area>()), 3);
    EXPECT_EQ(second.ObjectManager().FindFirst<TIBF_Area>()->GetName(), "a");
    const auto all = second.ObjectManager().FindAll<TIBF_Area>();
    ASSERT_EQ(all.size(), 3u);
    // FindAll and FindFirst return the same instance for the first row, through the identity map.
    EXPECT_EQ(all[0], second.ObjectManager().FindFirst<TIBF_Area>());
    EXPECT_EQ(all[2]->GetName(), "c");
    // A random identifier that no row has gives null rather than an error.
    EXPECT_EQ(second.ObjectManager().Find<TIBF_Area>(CreateGUID()), nullptr);
}

TEST_F(ObjectManagerTest, ObjectsNotHeldByTheManagerAreRefused) {
    TLocalDatabase database;
    // This area was not created through New, so the manager does not hold it and Save throws.
    TIBF_Area outside;
    EXPECT_THROW(database.ObjectManager().Save(outside), EObjectManagerError);
    auto& area = database.ObjectManager().New<TIBF_Area>();
    area.Set_File(nullptr);
    TIBF_File stranger;
    // A held area that points at a file the manager does not hold is also refused, and nothing is
    // written or assigned.
    area.Set_File(&stranger);
    EXPECT_THROW(database.ObjectManager().Save(area), EObjectManagerError);
    EXPECT_EQ(CountRows("ZAV_AREA"), 0);
    EXPECT_TRUE(area.GetID().IsEmpty());
}

TEST_F(ObjectManagerTest, ManagedInstancesReplaceCopiesOfTheSameIdentity) {
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    auto& building = manager.New<TIBF_Building>();
    manager.Save(building);
    // A copy made elsewhere (a reader's) under the same identity, and a file pointing at it.
    auto& copy = manager.New<TIBF_Building>();
    copy.SetID(building.GetID());
    auto& file = manager.New<TIBF_File>();
    file.SetBuilding(&copy);
    // The saved building's list is emptied so that only the copy lists the file.
    building.GetFiles().clear();
    copy.GetFiles().push_back(&file);
    // The saved building is the managed instance for any object with its identifier.
    EXPECT_EQ(manager.GetManagedInstance(&copy), &building);
    // The file has no identifier, so it stays itself, but the call rewrites its references:
    // afterwards its building is the saved instance, not the copy.
    EXPECT_EQ(manager.GetManagedInstanceForAssociations(&file), &file);
    EXPECT_EQ(file.GetBuilding(), &building);
    TIBF_Area plain;
    // An object without an identity has no other instance to map to.
    EXPECT_EQ(manager.GetManagedInstance(&plain), &plain) << "no identity, no other instance";
}

}  // namespace
}  // namespace dral::testing
