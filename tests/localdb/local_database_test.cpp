// Opening the local database: a new file with the whole schema, a drifted file logged and
// brought in line with its rows kept (after a copy), a failing update answered by a rebuild,
// and the clearing operations with their reset listeners.
#include "localdb/local_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "tests/fixtures/fixture_file.h"
#include "tests/fixtures/log_capture.h"
#include "tests/localdb/audit_graph.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

namespace fs = std::filesystem;

// Returns only the nine permission bits. The stat result is not checked; a missing file leaves the
// zeroed struct and gives 0.
int ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return static_cast<int>(info.st_mode & 0777);
}

// Full paths of every copy whose name starts with the before-update prefix, in directory order.
std::vector<std::string> Backups(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("ZEZAZUZ-before-update-")) found.push_back(entry.path().string());
    return found;
}

// The golden schema's lines, with the width the file cannot tell apart (an explicit 100 is
// the default width) left out.
std::set<std::string> GoldenLines() {
    // Skips empty lines and lines starting with '#'. A text width of 100 is cut because FileLines
    // writes none for VARCHAR(100): "ZAV_AREA NAME text NOTNULL 100" becomes "ZAV_AREA NAME text
    // NOTNULL".
    std::istringstream in(ReadFixtureFile("schema.txt"));
    std::set<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.ends_with(" text NULL 100") || line.ends_with(" text NOTNULL 100")) line.resize(line.size() - 4);
        lines.insert(line);
    }
    return lines;
}

// VARCHAR(n) is text. An unknown declared type is returned as it stands, so it matches no golden
// line and shows up in the failure message.
std::string KindOf(const std::string& declared) {
    static const std::map<std::string, std::string> kinds = {
        {"INTEGER", "integer"}, {"BIGINT", "int64"},   {"FLOAT", "real"}, {"BOOLEAN", "boolean"},
        {"DATETIME", "datetime"}, {"TIME", "time"},    {"GUID", "guid"},  {"SMALLINT", "enum"},
        {"TEXT", "text"}};
    if (declared.starts_with("VARCHAR(")) return "text";
    auto found = kinds.find(declared);
    return found == kinds.end() ? declared : found->second;
}

// One line per column of every table: the table, column, kind, NULL or NOTNULL, then a width of -1
// for TEXT or n for VARCHAR(n) other than 100. VARCHAR(40) gives substr(8, 11 - 9), which is "40".
std::set<std::string> FileLines(SqliteConnection& raw) {
    std::set<std::string> lines;
    SqliteStatement columns = raw.Prepare(
        "SELECT m.name, p.name, p.type, p.\"notnull\" FROM sqlite_master m, pragma_table_info(m.name) p "
        "WHERE m.type = 'table'");
    while (columns.Step()) {
        const std::string type = columns.ColumnText(2);
        std::string line = columns.ColumnText(0) + " " + columns.ColumnText(1) + " " + KindOf(type) + " " +
                           (columns.ColumnInt(3) ? "NOTNULL" : "NULL");
        if (type == "TEXT") line += " -1";
        else if (type.starts_with("VARCHAR(") && type != "VARCHAR(100)") line += " " + type.substr(8, type.size() - 9);
        lines.insert(line);
    }
    return lines;
}

using LocalDatabaseOpenTest = LocalDatabaseTest;

TEST_F(LocalDatabaseOpenTest, ANewFileGetsTheMappedSchemaOwnerOnlyAndLogsNothing) {
    LogCapture log;
    { TLocalDatabase database; }
    EXPECT_EQ(log.Take(), std::vector<std::string>{});
    // A new file gets owner-only permissions.
    EXPECT_EQ(ModeOf(fileName()), 0600);

    SqliteConnection raw = Raw();
    const std::set<std::string> golden = GoldenLines();
    const std::set<std::string> file = FileLines(raw);
    // A column that is not in the golden schema fails by name; the table count then checks that
    // none is missing.
    for (const std::string& line : file) EXPECT_TRUE(golden.contains(line)) << "not in the golden schema: " << line;
    std::set<std::string> tables;
    for (const std::string& line : file) tables.insert(line.substr(0, line.find(' ')));
    EXPECT_EQ(tables.size(), RegisteredEntities().size());
    // Once every class of the mapping is registered, the file is the golden schema.
    if (RegisteredEntities().size() == 37) {
        EXPECT_EQ(file, golden);
    }

    // A second open of the file it just made finds no issue and logs nothing.
    TLocalDatabase again;
    EXPECT_TRUE(again.DatabaseManager().ValidateDatabase().empty());
    EXPECT_EQ(log.Take(), std::vector<std::string>{});
}

// Drifts a stored file: ZAV_AREA loses its NOT NULL column NAME (the update must add it with a
// default, since the table has rows), ZAV_BUILDING.LATITUDE changes type (a rebuild keeps the
// rows), and a table nobody maps appears.
void Drift(SqliteConnection& raw) {
    raw.Execute("ALTER TABLE ZAV_AREA DROP COLUMN NAME");
    // A type change needs the table rebuilt: the rows are copied aside, the table is recreated
    // with LATITUDE as TEXT, and the rows are copied back.
    raw.Execute("CREATE TABLE B2 AS SELECT * FROM ZAV_BUILDING");
    raw.Execute("DROP TABLE ZAV_BUILDING");
    raw.Execute("CREATE TABLE ZAV_BUILDING (ZAV_Building_ID GUID NOT NULL PRIMARY KEY, GOOGLE_ADDRESS VARCHAR(100) "
                "NOT NULL, LATITUDE TEXT, LONGITUDE FLOAT)");
    raw.Execute("INSERT INTO ZAV_BUILDING SELECT ZAV_Building_ID, GOOGLE_ADDRESS, LATITUDE, LONGITUDE FROM B2");
    raw.Execute("DROP TABLE B2");
    raw.Execute("CREATE TABLE OLD_STUFF (X INTEGER)");
}

TEST_F(LocalDatabaseOpenTest, ADriftedFileIsLoggedCopiedAndUpdatedWithItsRows) {
    TGUID areaId, buildingId;
    {
        TLocalDatabase database;
        AuditGraph graph(database.ObjectManager());
        graph.building->SetLatitude(NullableDouble(52.5));
        database.ObjectManager().Save(*graph.file);
        areaId = graph.kitchen->GetID();
        buildingId = graph.building->GetID();
    }
    {
        SqliteConnection raw = Raw();
        Drift(raw);
    }
    LogCapture log;
    {
        TLocalDatabase database;
        const std::vector<std::string> lines = log.Take();
        // At least the heading, the three issues and the two actions.
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines.front(), "DB Rebuild because of the following issues:");
        auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
        EXPECT_TRUE(has("DB Schema Error: Column ZAV_AREA.NAME does not exist"));
        EXPECT_TRUE(has("DB Schema Error: Column ZAV_BUILDING.LATITUDE has type TEXT, expected FLOAT"));
        EXPECT_TRUE(has("DB Schema Warning: Table OLD_STUFF is not mapped"));
        EXPECT_TRUE(has("DB Schema Action: Add column ZAV_AREA.NAME"));
        EXPECT_TRUE(has("DB Schema Action: Rebuild table ZAV_BUILDING"));
        // "-----" closes the list of issues, and the line after it names the copy made before the
        // update.
        const auto end = std::find(lines.begin(), lines.end(), "-----");
        ASSERT_NE(end, lines.end());
        ASSERT_EQ(Backups(dataFolder()).size(), 1u);
        const std::string backup = Backups(dataFolder()).front();
        EXPECT_EQ(*(end + 1), "DB Backup before the schema update: " + backup);
        EXPECT_EQ(ModeOf(backup), 0600);

        TIBF_Area* area = database.ObjectManager().Find<TIBF_Area>(areaId);
        ASSERT_NE(area, nullptr);
        // The area's row existed before NAME was added, so it reads the column's default.
        EXPECT_EQ(area->GetName(), "") << "the added NOT NULL column took its default";
        EXPECT_EQ(area->GetAreaItems().size(), 2u);
        TIBF_Building* building = database.ObjectManager().Find<TIBF_Building>(buildingId);
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->GetGoogleAddress(), "1 Main Street");
        EXPECT_EQ(building->GetLatitude().value(), 52.5);
        // Only errors are checked, because the OLD_STUFF warning stays.
        EXPECT_TRUE(database.DatabaseManager().ValidateDatabase().errors.empty());
    }
    // The second instance (and the next start) find nothing to update and copy nothing more;
    // the table nobody maps is still reported.
    { TLocalDatabase database; }
    // Only the heading, the warning and the closing line: no issue is left to fix, so no action is
    // logged and no second copy is made.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"DB Rebuild because of the following issues:",
                                                     "DB Schema Warning: Table OLD_STUFF is not mapped", "-----"}));
    EXPECT_EQ(Backups(dataFolder()).size(), 1u);
}

TEST_F(LocalDatabaseOpenTest, AFailingUpdateLeavesAFullyBuiltEmptyDatabaseAndTheCopy) {
    { TLocalDatabase database; }
    {
        // Two buildings with one identifier in a table without key: the rebuild cannot copy them.
        SqliteConnection raw = Raw();
        // Recreated without a primary key, so both rows can share one identifier.
        raw.Execute("DROP TABLE ZAV_BUILDING");
        raw.Execute("CREATE TABLE ZAV_BUILDING (ZAV_Building_ID GUID, GOOGLE_ADDRESS VARCHAR(100) NOT NULL, "
                    "LATITUDE FLOAT, LONGITUDE FLOAT)");
        raw.Execute("INSERT INTO ZAV_BUILDING VALUES ('{00000000-0000-0000-0000-000000000001}', 'a', NULL, NULL)");
        raw.Execute("INSERT INTO ZAV_BUILDING VALUES ('{00000000-0000-0000-0000-000000000001}', 'b', NULL, NULL)");
    }
    LogCapture log;
    {
        TLocalDatabase database;
        // The rebuild cannot copy the duplicates, yet the file still ends with the full schema.
        EXPECT_TRUE(database.DatabaseManager().ValidateDatabase().empty());
    }
    EXPECT_EQ(CountRows("ZAV_BUILDING"), 0);
    // The rows are kept only in the copy made before the update.
    ASSERT_EQ(Backups(dataFolder()).size(), 1u);
    SqliteConnection copy(Backups(dataFolder()).front(), OpenMode::ExistingFile, 1000);
    EXPECT_EQ(std::get<int64_t>(copy.QueryValue("SELECT count(*) FROM ZAV_BUILDING")), 2);
}

// Counts calls to Reset, standing in for a reset listener.
class Listener {
public:
    void Reset() { ++calls; }
    int calls = 0;
};

TEST_F(LocalDatabaseOpenTest, ClearObjectManagerTellsListenersAndFindsFreshInstances) {
    TLocalDatabase database;
    AuditGraph graph(database.ObjectManager());
    database.ObjectManager().Save(*graph.file);
    const TGUID id = graph.file->GetID();
    Listener listener, removed;
    database.AddResetListener(MakeCallback<&Listener::Reset>(&listener));
    database.AddResetListener(MakeCallback<&Listener::Reset>(&removed));
    // The callback made for the same method and object matches the one added, so removed is never
    // called.
    database.RemoveResetListener(MakeCallback<&Listener::Reset>(&removed));

    // Resets the listeners once. The file found next is a new instance whose two areas come from
    // the stored rows.
    database.ClearObjectManager();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(removed.calls, 0);
    TIBF_File* fresh = database.ObjectManager().Find<TIBF_File>(id);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetAreas().size(), 2u);

    // A class without a table only resets.
    database.ClearSpecificBOList(rt::classOf<TBOBaseObject>());
    // The reset still reaches the listener, and no table loses rows.
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);
    EXPECT_EQ(CountRows("ZAV_AREA"), 2);
}

TEST_F(LocalDatabaseOpenTest, ClearingDeletesRowsOfAClassOrOfEveryNonLibraryClass) {
    TLocalDatabase database;
    AuditGraph graph(database.ObjectManager());
    database.ObjectManager().Save(*graph.file);

    database.ClearSpecificBOList(rt::classOf<TIBF_Area>());
    // Clearing the areas takes their items with them, but not the file that owns them.
    EXPECT_EQ(CountRows("ZAV_AREA"), 0);
    EXPECT_EQ(CountRows("ZAV_AREA_ITEM"), 0) << "the areas' remove cascade";
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);

    // Every registered entity's table must end up empty.
    database.ClearAllNonLibraryObjects();
    for (const EntityMetadata* entity : RegisteredEntities()) EXPECT_EQ(CountRows(entity->tableName()), 0) << entity->tableName();
    // Foreign keys are on again: a dangling key is refused.
    SqliteConnection raw = Raw();
    raw.Execute("PRAGMA foreign_keys = ON");
    EXPECT_THROW(raw.Execute("INSERT INTO ZAV_AREA (ZAV_Area_ID, NAME, AREA_TYPE, LOCATION, DESCRIPTION, TAGS, "
                             "ZAV_Area_File_ID) VALUES ('{00000000-0000-0000-0000-000000000001}', '', '', '', '', '', "
                             "'{00000000-0000-0000-0000-000000000002}')"),
                 ELocalDatabaseError);
}

TEST_F(LocalDatabaseOpenTest, ClearLibraryDropsTheDataAndKeepsTheSchema) {
    TLocalDatabase database;
    AuditGraph graph(database.ObjectManager());
    database.ObjectManager().Save(*graph.file);
    // Rows go, and the next validation finds the schema whole.
    database.ClearLibrary();
    EXPECT_EQ(CountRows("ZAV_FILE"), 0);
    EXPECT_TRUE(database.DatabaseManager().ValidateDatabase().empty());
}

// An area item is a system table and a library table; an area is neither a system nor a pick-list
// table; a control area item is not a library table.
TEST(LocalDatabaseTablesTest, NamesSystemPickListAndLibraryTables) {
    EXPECT_TRUE(TLocalDatabase::IsSysTable(rt::classOf<TIBF_AreaItem>()));
    EXPECT_FALSE(TLocalDatabase::IsSysTable(rt::classOf<TIBF_Area>()));
    EXPECT_TRUE(TLocalDatabase::IsLibraryObjectTable(rt::classOf<TIBF_AreaItem>()));
    EXPECT_FALSE(TLocalDatabase::IsLibraryObjectTable(rt::classOf<TIBF_ControlAreaItem>()));
    EXPECT_FALSE(TLocalDatabase::IsPtlTable(rt::classOf<TIBF_Area>()));
}

}  // namespace
}  // namespace dral::testing
