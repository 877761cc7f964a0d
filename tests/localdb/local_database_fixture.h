// A scratch data folder for one test: the paths module points at it, the audit entities are
// registered, and helpers open the database file directly to look at or damage its rows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "localdb/local_database.h"
#include "localdb/sqlite_connection.h"
#include "model/audit_file.h"
#include "serialization/data_paths.h"
#include "tests/fixtures/scratch_dir.h"

namespace dral::testing {

class LocalDatabaseTest : public ::testing::Test {
protected:
    LocalDatabaseTest() {
        SetDataRootForTesting(dataFolder());
    }
    ~LocalDatabaseTest() override { SetDataRootForTesting({}); }

    std::filesystem::path dataFolder() const { return scratch_ / "ZEZAZUZ"; }
    std::string fileName() const { return (dataFolder() / "ZEZAZUZ.sdb").string(); }

    // A connection of its own on the file, for looking at rows behind the manager's back.
    SqliteConnection Raw() { return SqliteConnection(fileName(), OpenMode::ExistingFile, 1000); }
    int64_t CountRows(const std::string& table) {
        SqliteConnection raw = Raw();
        return std::get<int64_t>(raw.QueryValue("SELECT count(*) FROM \"" + table + "\""));
    }

    ScratchDir scratch_{"dral_localdb"};
};

}  // namespace dral::testing
