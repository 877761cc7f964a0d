// StrelbySaveWithID: entities stored under the identifiers they carry, cycles, associated
// entities attached for the next flush, and one savepoint per call, so a failure midway
// leaves none of that call's rows or identities.
#include <gtest/gtest.h>

#include "tests/localdb/audit_graph.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

using SaveWithIDTest = LocalDatabaseTest;

const TGUID kServiceId = *StringToGUID("{0A1B2C3D-0000-4000-8000-00000000AAAA}");

TEST_F(SaveWithIDTest, StoresUnderTheCarriedIdentifierOnceAndRefusesASecondSave) {
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    auto& file = manager.New<TIBF_File>();
    file.SetID(kServiceId);
    auto& area = manager.New<TIBF_Area>();
    // A cycle: the area points back at the file that lists it.
    area.Set_File(&file);
    file.GetAreas().push_back(&area);
    manager.StrelbySaveWithID(file);
    EXPECT_EQ(file.GetID(), kServiceId);
    EXPECT_FALSE(area.GetID().IsEmpty());
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);
    EXPECT_EQ(CountRows("ZAV_AREA"), 1);
    EXPECT_THROW(manager.StrelbySaveWithID(file), EObjectManagerError);

    // Another object under an identifier the manager already holds.
    auto& twin = manager.New<TIBF_File>();
    twin.SetID(kServiceId);
    EXPECT_THROW(manager.StrelbySaveWithID(twin), EObjectManagerError);
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);

    TLocalDatabase second;
    TIBF_File* found = second.ObjectManager().Find<TIBF_File>(kServiceId);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->GetAreas().size(), 1u);
    EXPECT_EQ(found->GetAreas()[0]->Get_File(), found);
}

TEST_F(SaveWithIDTest, AnAssociatedObjectWithAnIdentifierIsOnlyWrittenAtTheNextFlush) {
    TGUID buildingId;
    {
        TLocalDatabase database;
        auto& building = database.ObjectManager().New<TIBF_Building>();
        building.SetGoogleAddress("stored");
        database.ObjectManager().Save(building);
        buildingId = building.GetID();
    }
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    auto& downloaded = manager.New<TIBF_Building>();
    downloaded.SetID(buildingId);
    downloaded.SetGoogleAddress("downloaded");
    auto& file = manager.New<TIBF_File>();
    file.SetID(kServiceId);
    file.SetBuilding(&downloaded);
    manager.StrelbySaveWithID(file);
    auto address = [&] {
        SqliteConnection raw = Raw();
        return std::get<std::string>(raw.QueryValue("SELECT GOOGLE_ADDRESS FROM ZAV_BUILDING"));
    };
    EXPECT_EQ(CountRows("ZAV_BUILDING"), 1) << "not inserted";
    EXPECT_EQ(address(), "stored");
    manager.Flush();
    EXPECT_EQ(address(), "downloaded");
}

TEST_F(SaveWithIDTest, ADuplicateKeyMidwayLeavesNoneOfTheCallsRows) {
    TGUID storedAreaId, secondStoredId;
    {
        TLocalDatabase database;
        auto& area = database.ObjectManager().New<TIBF_Area>();
        database.ObjectManager().Save(area);
        storedAreaId = area.GetID();
        auto& second = database.ObjectManager().New<TIBF_Area>();
        database.ObjectManager().Save(second);
        secondStoredId = second.GetID();
    }
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    // The area's new file (and its new building) are inserted first; then the area's own
    // insert meets the stored row that the manager has not loaded.
    auto& clash = manager.New<TIBF_Area>();
    clash.SetID(storedAreaId);
    auto& file = manager.New<TIBF_File>();
    auto& building = manager.New<TIBF_Building>();
    file.SetBuilding(&building);
    clash.Set_File(&file);
    file.GetAreas().push_back(&clash);
    EXPECT_THROW(manager.StrelbySaveWithID(clash), ELocalDatabaseError);
    EXPECT_EQ(CountRows("ZAV_FILE"), 0);
    EXPECT_EQ(CountRows("ZAV_BUILDING"), 0);
    EXPECT_EQ(CountRows("ZAV_AREA"), 2);
    EXPECT_TRUE(file.GetID().IsEmpty()) << "the identifier given in the failed call was taken back";
    EXPECT_EQ(clash.GetID(), storedAreaId) << "the carried identifier stays";
    TIBF_Area* stored = manager.Find<TIBF_Area>(storedAreaId);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &clash) << "the failed call left no identity-map entry";

    // Inside an enclosing transaction the failed call's savepoint is undone and the rest stays.
    auto& other = manager.New<TIBF_File>();
    other.SetID(kServiceId);
    auto& again = manager.New<TIBF_Area>();
    again.SetID(secondStoredId);
    again.Set_File(&manager.New<TIBF_File>());
    {
        SqliteTransaction outer(manager.connection());
        manager.StrelbySaveWithID(other);
        EXPECT_THROW(manager.StrelbySaveWithID(again), ELocalDatabaseError);
        outer.Commit();
    }
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);
    EXPECT_EQ(CountRows("ZAV_AREA"), 2);
    EXPECT_EQ(manager.Find<TIBF_File>(kServiceId), &other);
}

}  // namespace
}  // namespace dral::testing
