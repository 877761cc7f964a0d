// Write scopes of the local database: several manager calls kept or undone together, the
// object manager reset when a scope rolls back (so no object claims a row that is gone), nested
// scopes, and clearing a class inside a scope with the key checks deferred to the commit.
#include <gtest/gtest.h>

#include "model/area.h"
#include "model/audit_file.h"
#include "tests/localdb/audit_graph.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

// Checks that a write scope on the local database keeps every write on commit, and that a rollback
// undoes them all and resets the object manager. Registered reset listeners are called once for
// each rollback, whether it comes from destruction without `Commit`, from a nested scope, or from
// a commit that fails. Graphs are stored through the shared `AuditGraph` helper. Rows are counted
// either after the scope has ended or, through the database's own connection, inside an open
// scope. The clearing tests also check that foreign-key enforcement is back on and deferral is off
// once a clear or a scope has ended.
class Listener {
public:
    // Counts how many times the database reported a reset of its object manager.
    void Reset() { ++calls; }
    int calls = 0;
};

class WriteScopeTest : public LocalDatabaseTest {
protected:
    // A stored file with two areas, made outside any scope.
    TGUID StoreGraph(TLocalDatabase& database) {
        // Each call stores one file with its two areas and their items, so two calls give two file
        // rows.
        AuditGraph graph(database.ObjectManager());
        database.ObjectManager().Save(*graph.file);
        return graph.file->GetID();
    }
    int64_t ForeignKeyProblems() {
        SqliteConnection raw = Raw();
        SqliteStatement check = raw.Prepare("PRAGMA foreign_key_check");
        int64_t problems = 0;
        while (check.Step()) ++problems;
        return problems;
    }
    int64_t CountRowsInScope(TLocalDatabase& database, const std::string& table) {
        // Runs on the database's own connection, inside any open transaction, so it sees writes
        // that are not yet committed.
        return std::get<int64_t>(database.ObjectManager().connection().QueryValue("SELECT count(*) FROM \"" + table + "\""));
    }
    bool ForeignKeysOn(TLocalDatabase& database) {
        return std::get<int64_t>(database.ObjectManager().connection().QueryValue("PRAGMA foreign_keys")) == 1;
    }
};

TEST_F(WriteScopeTest, CommitKeepsEveryWriteOfTheScope) {
    TLocalDatabase database;
    {
        TLocalDatabase::TWriteScope scope(database);
        StoreGraph(database);
        auto& second = database.ObjectManager().New<TIBF_File>();
        second.SetFileID("F-2");
        database.ObjectManager().Save(second);
        // This change reaches the file only through the `Flush` inside the scope, and the commit
        // keeps it.
        second.SetFileID("F-2b");
        database.ObjectManager().Flush();
        scope.Commit();
    }
    EXPECT_FALSE(database.ObjectManager().connection().InTransaction());
    EXPECT_EQ(CountRows("ZAV_FILE"), 2);
    EXPECT_EQ(CountRows("ZAV_AREA"), 2);
    SqliteConnection raw = Raw();
    EXPECT_EQ(std::get<int64_t>(raw.QueryValue("SELECT count(*) FROM ZAV_FILE WHERE FILE_ID = 'F-2b'")), 1);
}

TEST_F(WriteScopeTest, RollbackUndoesTheWritesAndResetsTheObjectManager) {
    TLocalDatabase database;
    // Stored before the scope opens, so the rollback must leave this file and its two areas in
    // place.
    const TGUID kept = StoreGraph(database);
    Listener listener;
    database.AddResetListener(MakeCallback<&Listener::Reset>(&listener));
    TGUID dropped;
    {
        TLocalDatabase::TWriteScope scope(database);
        dropped = StoreGraph(database);
        TIBF_File* file = database.ObjectManager().Find<TIBF_File>(kept);
        ASSERT_NE(file, nullptr);
        file->SetFileID("changed");
        database.ObjectManager().Flush();
        // Nothing has been reset before the scope ends without `Commit`.
        EXPECT_EQ(listener.calls, 0);
    }
    EXPECT_EQ(listener.calls, 1) << "the listeners drop what they hold";
    EXPECT_FALSE(database.ObjectManager().connection().InTransaction());
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);
    EXPECT_EQ(CountRows("ZAV_AREA"), 2);
    // The manager forgot the rolled-back objects and reads the kept one afresh.
    EXPECT_EQ(database.ObjectManager().Find<TIBF_File>(dropped), nullptr);
    TIBF_File* reread = database.ObjectManager().Find<TIBF_File>(kept);
    ASSERT_NE(reread, nullptr);
    // The change to `changed` was rolled back, and the object is read again from the file.
    EXPECT_EQ(reread->GetFileID(), "F-1");
    // A flush after the rollback writes nothing stale.
    database.ObjectManager().Flush();
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);
}

TEST_F(WriteScopeTest, AnInnerScopeRollsBackAloneAndTheOuterCommits) {
    TLocalDatabase database;
    Listener listener;
    database.AddResetListener(MakeCallback<&Listener::Reset>(&listener));
    TGUID outer, inner;
    {
        TLocalDatabase::TWriteScope scope(database);
        outer = StoreGraph(database);
        {
            TLocalDatabase::TWriteScope nested(database);
            inner = StoreGraph(database);
        }
        // The inner scope ended without `Commit`, so it alone rolled back and reset the manager
        // once.
        EXPECT_EQ(listener.calls, 1);
        EXPECT_TRUE(database.ObjectManager().connection().InTransaction()) << "the outer scope stays open";
        {
            TLocalDatabase::TWriteScope nested(database);
            auto& third = database.ObjectManager().New<TIBF_File>();
            database.ObjectManager().Save(third);
            nested.Commit();
        }
        scope.Commit();
    }
    EXPECT_EQ(listener.calls, 1);
    // Two file rows remain: the outer graph's file and `third`; the inner graph is gone.
    EXPECT_EQ(CountRows("ZAV_FILE"), 2);
    EXPECT_NE(database.ObjectManager().Find<TIBF_File>(outer), nullptr);
    EXPECT_EQ(database.ObjectManager().Find<TIBF_File>(inner), nullptr);
}

TEST_F(WriteScopeTest, ClearingAClassInsideAScopeDefersTheKeyChecks) {
    TLocalDatabase database;
    StoreGraph(database);
    {
        // Rolled back: every row comes back.
        TLocalDatabase::TWriteScope scope(database);
        // Clearing areas while their items still point at them must not fail inside the scope,
        // because key checks wait for the commit.
        ASSERT_NO_THROW(database.ClearSpecificBOList(rt::classOf<TIBF_Area>()));
        EXPECT_EQ(CountRowsInScope(database, "ZAV_AREA"), 0);
    }
    // That scope rolled back, so both areas and both items are back.
    EXPECT_EQ(CountRows("ZAV_AREA"), 2);
    EXPECT_EQ(CountRows("ZAV_AREA_ITEM"), 2);
    {
        TLocalDatabase::TWriteScope scope(database);
        database.ClearSpecificBOList(rt::classOf<TIBF_Area>());
        StoreGraph(database);
        scope.Commit();
    }
    EXPECT_EQ(CountRows("ZAV_AREA"), 2);
    // The file from the first `StoreGraph` plus the one stored in this scope.
    EXPECT_EQ(CountRows("ZAV_FILE"), 2);
    EXPECT_EQ(ForeignKeyProblems(), 0);
    EXPECT_TRUE(ForeignKeysOn(database));
    // Deferral ends with the transaction: a dangling key outside a scope is refused at once.
    EXPECT_EQ(std::get<int64_t>(database.ObjectManager().connection().QueryValue("PRAGMA defer_foreign_keys")), 0);
}

TEST_F(WriteScopeTest, ACommitThatLeavesADanglingKeyRollsBack) {
    TLocalDatabase database;
    StoreGraph(database);
    Listener listener;
    database.AddResetListener(MakeCallback<&Listener::Reset>(&listener));
    {
        TLocalDatabase::TWriteScope scope(database);
        database.ClearSpecificBOList(rt::classOf<TIBF_Area>());
        // The file row goes while its utility still points at it: allowed until the commit.
        database.ObjectManager().connection().Execute("DELETE FROM ZAV_FILE");
        const int before = listener.calls;
        // The deleted file row still has referencing rows at commit, so the commit fails, rolls
        // back and notifies the listeners once more.
        EXPECT_THROW(scope.Commit(), ELocalDatabaseError);
        EXPECT_EQ(listener.calls, before + 1);
        EXPECT_FALSE(database.ObjectManager().connection().InTransaction());
    }
    EXPECT_EQ(CountRows("ZAV_FILE"), 1);
    EXPECT_EQ(CountRows("ZAV_AREA"), 2);
    EXPECT_EQ(ForeignKeyProblems(), 0);
}

TEST_F(WriteScopeTest, ClearingOutsideAScopeStillSwitchesTheKeysOffAndOn) {
    TLocalDatabase database;
    StoreGraph(database);
    // Outside a scope, clearing still switches enforcement back on once it is done.
    database.ClearSpecificBOList(rt::classOf<TIBF_File>());
    EXPECT_EQ(CountRows("ZAV_FILE"), 0);
    EXPECT_TRUE(ForeignKeysOn(database));
}

}  // namespace
}  // namespace dral::testing
