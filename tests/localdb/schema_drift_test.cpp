// Validating a drifted file against the mapping: one row per drift, with the errors, warnings and
// actions the validation reports for it, and the update bringing the file back in line.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "localdb/schema.h"
#include "localdb/sqlite_connection.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/table_rows.h"

namespace dral::testing {
namespace {

using Lines = std::vector<std::string>;

// One parameter row: a name for the test, a change applied to a file that matches the schema, and
// the error, warning and action texts that validation must report, in order.
struct DriftRow {
    const char* name;
    // Changes a file that has the whole mapped schema.
    std::function<void(SqliteConnection&)> drift;
    Lines errors;
    Lines warnings;
    Lines actions;
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const DriftRow& row, std::ostream* os) { *os << row.name; }

// Replaces only the first occurrence; the assertion fails the test when the text is absent, so a
// change to the stored CREATE statement shows up here.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << text;
    text.replace(at, from.size(), to);
}

// Replaces an (empty) table by one whose stored CREATE text has `from` changed into `to`.
std::function<void(SqliteConnection&)> Recreate(std::string table, std::string from, std::string to) {
    // SQLite cannot change a column's type or constraints in place, so the table is rebuilt from
    // its stored CREATE text, edited, created under a __DRIFT name, and renamed back after the
    // original is dropped; no rows are copied. For example, ChangedType turns "LATITUDE" FLOAT
    // into "LATITUDE" TEXT.
    return [=](SqliteConnection& raw) {
        std::string sql = std::get<std::string>(
            raw.QueryValue("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '" + table + "'"));
        ReplaceOnce(sql, from, to);
        ReplaceOnce(sql, "\"" + table + "\"", "\"" + table + "__DRIFT\"");
        raw.Execute(sql);
        raw.Execute("DROP TABLE \"" + table + "\"");
        raw.Execute("ALTER TABLE \"" + table + "__DRIFT\" RENAME TO \"" + table + "\"");
    };
}

// Wraps a single statement as a drift.
std::function<void(SqliteConnection&)> Run(std::string sql) {
    return [=](SqliteConnection& raw) { raw.Execute(sql); };
}

// The form in which validation names a foreign key: child table.column -> parent table.column.
const char kUtilityKey[] = "ZAV_TIERED_COST.ZAV_TieredCost_Utility_ID -> ZAV_UTILITY.ZAV_Utility_ID";

// Some drifts are errors and some only warnings, independently of whether an action follows: an
// unmapped nullable column needs no action, while an unmapped NOT NULL column or a missing foreign
// key forces a rebuild, and a missing index produces only an action.
const DriftRow kDrifts[] = {
    {"MissingTable", Run("DROP TABLE ZAV_TIME_RECORD"), {"Table ZAV_TIME_RECORD does not exist"}, {},
     {"Create table ZAV_TIME_RECORD"}},
    {"MissingColumn", Run("ALTER TABLE ZAV_TIERED_COST DROP COLUMN MAX_UNIT"),
     {"Column ZAV_TIERED_COST.MAX_UNIT does not exist"}, {}, {"Add column ZAV_TIERED_COST.MAX_UNIT"}},
    {"MissingIdentityColumn", Recreate("ZAV_BUILDING", "\"ZAV_Building_ID\" GUID NOT NULL PRIMARY KEY, ", ""),
     {"Column ZAV_BUILDING.ZAV_Building_ID does not exist"}, {}, {"Rebuild table ZAV_BUILDING"}},
    {"ChangedType", Recreate("ZAV_BUILDING", "\"LATITUDE\" FLOAT", "\"LATITUDE\" TEXT"),
     {"Column ZAV_BUILDING.LATITUDE has type TEXT, expected FLOAT"}, {}, {"Rebuild table ZAV_BUILDING"}},
    {"NullableWhereNotNull", Recreate("ZAV_BUILDING", "\"GOOGLE_ADDRESS\" VARCHAR(100) NOT NULL",
                                      "\"GOOGLE_ADDRESS\" VARCHAR(100)"),
     {"Column ZAV_BUILDING.GOOGLE_ADDRESS is nullable, expected NOT NULL"}, {}, {"Rebuild table ZAV_BUILDING"}},
    {"MissingForeignKey",
     Recreate("ZAV_TIERED_COST",
              ", FOREIGN KEY (\"ZAV_TieredCost_Utility_ID\") REFERENCES \"ZAV_UTILITY\" (\"ZAV_Utility_ID\") "
              "DEFERRABLE INITIALLY DEFERRED",
              ""),
     {}, {std::string("Foreign key ") + kUtilityKey + " does not exist"}, {"Rebuild table ZAV_TIERED_COST"}},
    {"UnmappedNullableColumn", Run("ALTER TABLE ZAV_BUILDING ADD COLUMN EXTRA TEXT"), {},
     {"Column ZAV_BUILDING.EXTRA is not mapped"}, {}},
    {"UnmappedNotNullColumn",
     Recreate("ZAV_BUILDING", "\"LONGITUDE\" FLOAT", "\"LONGITUDE\" FLOAT, EXTRA TEXT NOT NULL"), {},
     {"Column ZAV_BUILDING.EXTRA is not mapped"}, {"Rebuild table ZAV_BUILDING"}},
    {"MissingIndex", Run("DROP INDEX IX_ZAV_TIERED_COST_ZAV_TieredCost_Utility_ID"), {}, {},
     {"Create index IX_ZAV_TIERED_COST_ZAV_TieredCost_Utility_ID"}},
    {"UnmappedTable", Run("CREATE TABLE OLD_STUFF (X INTEGER)"), {}, {"Table OLD_STUFF is not mapped"}, {}},
};

class SchemaDriftTest : public ::testing::TestWithParam<DriftRow> {
protected:
    ScratchDir scratch_{"dral_schema_drift"};
};

TEST_P(SchemaDriftTest, IsReportedAndUpdatedAway) {
    const DriftRow& row = GetParam();
    SqliteConnection connection((scratch_.path() / "drift.sdb").string(), OpenMode::CreateIfMissing, 1000);
    TDatabaseManager manager(connection);
    // The file is built and shown to be clean before the drift, so every reported difference comes
    // from the row.
    manager.BuildDatabase();
    ASSERT_TRUE(manager.ValidateDatabase().empty());
    row.drift(connection);

    const SchemaDifferences found = manager.ValidateDatabase();
    EXPECT_EQ(found.errors, row.errors);
    EXPECT_EQ(found.warnings, row.warnings);
    Lines actions;
    // Only the action texts are compared.
    for (const SchemaAction& action : found.actions) actions.push_back(action.text);
    EXPECT_EQ(actions, row.actions);

    // The update leaves nothing to do; what no mapping names stays and is still reported.
    manager.UpdateDatabase(found);
    const SchemaDifferences after = manager.ValidateDatabase();
    EXPECT_EQ(after.errors, Lines{});
    // Warnings are not checked, because unmapped columns and tables remain after the update.
    EXPECT_TRUE(after.actions.empty());
}

INSTANTIATE_TEST_SUITE_P(Drifts, SchemaDriftTest, ::testing::ValuesIn(kDrifts), RowName());

}  // namespace
}  // namespace dral::testing
