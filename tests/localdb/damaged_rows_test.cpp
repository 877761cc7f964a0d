// Rows another program left in a state the manager never writes: a real column holding a text
// that reads as a non-finite number, a reference whose target row is gone. Reading them and
// flushing changes nothing that was not changed.
#include "localdb/object_manager.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/table_rows.h"
#include "tests/localdb/audit_graph.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

using DamagedRowsTest = LocalDatabaseTest;

std::string StoredLatitude(SqliteConnection& raw) {
    const SqlValue type = raw.QueryValue("SELECT typeof(LATITUDE) FROM ZAV_BUILDING");
    const SqlValue value = raw.QueryValue("SELECT CAST(LATITUDE AS TEXT) FROM ZAV_BUILDING");
    return std::get<std::string>(type) + ":" +
           (std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "NULL");
}

struct RealTextRow {
    const char* name;
    const char* stored;
    friend void PrintTo(const RealTextRow& row, std::ostream* os) { *os << row.stored; }
};

class RealTextTest : public LocalDatabaseTest, public ::testing::WithParamInterface<RealTextRow> {};

// "nan" reads as NaN, which never equals itself: a flush after only reading wrote the row back
// with NULL in the column. The infinities are texts of the same shape and must stay too.
TEST_P(RealTextTest, ReadsAsNoChange) {
    const std::string stored = GetParam().stored;
    TGUID buildingId;
    {
        TLocalDatabase database;
        AuditGraph graph(database.ObjectManager());
        database.ObjectManager().Save(*graph.file);
        buildingId = graph.building->GetID();
    }
    {
        SqliteConnection raw = Raw();
        raw.Execute("UPDATE ZAV_BUILDING SET LATITUDE = '" + stored + "'");
        ASSERT_EQ(StoredLatitude(raw), "text:" + stored);
    }
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    TIBF_Building* building = manager.Find<TIBF_Building>(buildingId);
    ASSERT_NE(building, nullptr);
    EXPECT_FALSE(manager.IsObjectChanged(building));
    manager.Flush();
    {
        SqliteConnection raw = Raw();
        EXPECT_EQ(StoredLatitude(raw), "text:" + stored) << "a flush after reading";
    }
    // A change elsewhere in the row writes that column only.
    building->SetGoogleAddress("2 Main Street");
    EXPECT_TRUE(manager.IsObjectChanged(building));
    manager.Flush();
    SqliteConnection raw = Raw();
    EXPECT_EQ(StoredLatitude(raw), "text:" + stored) << "a flush of another column";
    EXPECT_EQ(std::get<std::string>(raw.QueryValue("SELECT GOOGLE_ADDRESS FROM ZAV_BUILDING")), "2 Main Street");
}

INSTANTIATE_TEST_SUITE_P(DamagedRowsTest, RealTextTest,
                         ::testing::Values(RealTextRow{"Nan", "nan"}, RealTextRow{"MixedCaseNan", "NaN"},
                                           RealTextRow{"Inf", "inf"}, RealTextRow{"MinusInf", "-inf"}),
                         RowName());

// A file's building removed behind the manager's back (foreign keys off): the file reads its
// building as nil, and flushing a change of the file kept NULL in place of the stored identifier.
TEST_F(DamagedRowsTest, AReferenceWhoseTargetIsGoneKeepsItsStoredIdentifier) {
    TGUID fileId;
    TGUID buildingId;
    {
        TLocalDatabase database;
        AuditGraph graph(database.ObjectManager());
        database.ObjectManager().Save(*graph.file);
        fileId = graph.file->GetID();
        buildingId = graph.building->GetID();
    }
    auto storedBuilding = [&] {
        SqliteConnection raw = Raw();
        const SqlValue value = raw.QueryValue("SELECT ZAV_File_Building_ID FROM ZAV_FILE");
        return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::string("NULL");
    };
    {
        SqliteConnection raw = Raw();
        raw.Execute("PRAGMA foreign_keys = OFF");
        raw.Execute("DELETE FROM ZAV_BUILDING");
    }
    const std::string stored = GUIDToString(buildingId);
    ASSERT_EQ(storedBuilding(), stored);

    LogCapture log;
    {
        TLocalDatabase database;
        TStrelbyObjectManager& manager = database.ObjectManager();
        TIBF_File* file = manager.Find<TIBF_File>(fileId);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetBuilding(), nullptr);
        EXPECT_EQ(file->GetBuilding(), nullptr);
        EXPECT_FALSE(manager.IsObjectChanged(file));
        file->SetFileID("F-2");
        manager.Flush();
        EXPECT_EQ(storedBuilding(), stored) << "a change of another column";
        manager.Flush();
        EXPECT_EQ(storedBuilding(), stored);
    }
    int mentions = 0;
    for (const std::string& line : log.Take()) mentions += line.find(stored) != std::string::npos ? 1 : 0;
    EXPECT_EQ(mentions, 1) << "logged once, when the reference was read";

    // A building set by the script or the user replaces it.
    {
        TLocalDatabase database;
        TStrelbyObjectManager& manager = database.ObjectManager();
        TIBF_File* file = manager.Find<TIBF_File>(fileId);
        ASSERT_EQ(file->GetBuilding(), nullptr);
        auto& building = manager.New<TIBF_Building>();
        building.SetGoogleAddress("3 Main Street");
        manager.Save(building);
        file->SetBuilding(&building);
        manager.Flush();
        EXPECT_EQ(storedBuilding(), GUIDToString(building.GetID()));
        // And nil set over a stored, present building is written as NULL.
        file->SetBuilding(nullptr);
        manager.Flush();
        EXPECT_EQ(storedBuilding(), "NULL");
    }
}

}  // namespace
}  // namespace dral::testing
