// Faults under the local database, injected through a VFS shim (tests run as root, where file
// modes stop nothing): a file that is no database, a damaged one, a read-only one, a lock held
// by another connection, and a disk that fills at every write in turn. Each gives an error
// naming the file and leaves the file and its rows as they were.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/file_contents.h"
#include "tests/fixtures/log_capture.h"
#include "tests/localdb/audit_graph.h"
#include "tests/localdb/fault_vfs.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

namespace fs = std::filesystem;

class FaultInjectionTest : public LocalDatabaseTest {
protected:
    std::string Bytes() { return ReadWholeFile(fileName()).value_or("<missing>"); }
    void WriteBytes(const std::string& bytes) {
        fs::create_directories(dataFolder());
        std::ofstream(fileName(), std::ios::binary) << bytes;
    }
    // A stored graph, and a drift that asks for an update on the next open.
    void StoreDriftedFile() {
        {
            TLocalDatabase database;
            AuditGraph graph(database.ObjectManager());
            database.ObjectManager().Save(*graph.file);
        }
        SqliteConnection raw = Raw();
        raw.Execute("ALTER TABLE ZAV_AREA DROP COLUMN NAME");
    }
    void ExpectErrorNamingTheFile(const std::function<void()>& open) {
        try {
            open();
            ADD_FAILURE() << "no error";
        } catch (const ELocalDatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find(fileName()), std::string::npos) << error.what();
        }
    }
};

TEST_F(FaultInjectionTest, AFileThatIsNoDatabaseStaysAsItWas) {
    const std::string bytes = "Not a database at all, but the user's notes.\n" + std::string(5000, 'z');
    WriteBytes(bytes);
    LogCapture log;
    ExpectErrorNamingTheFile([] { TLocalDatabase database; });
    EXPECT_EQ(Bytes(), bytes);
    EXPECT_EQ(log.Take(), std::vector<std::string>{});
}

TEST_F(FaultInjectionTest, ADamagedSchemaPageIsNotRebuilt) {
    StoreDriftedFile();
    std::string bytes = Bytes();
    for (std::size_t i = 120; i < 4000; ++i) bytes[i] = static_cast<char>(0xA5);
    WriteBytes(bytes);
    ExpectErrorNamingTheFile([] { TLocalDatabase database; });
    EXPECT_EQ(Bytes(), bytes);
}

TEST_F(FaultInjectionTest, AReadOnlyFileIsNeitherUpdatedNorCopied) {
    StoreDriftedFile();
    const std::string bytes = Bytes();
    FaultVfs vfs;
    vfs.SetReadOnly(true);
    ExpectErrorNamingTheFile([] { TLocalDatabase database; });
    EXPECT_EQ(Bytes(), bytes);
    for (const auto& entry : fs::directory_iterator(dataFolder()))
        EXPECT_EQ(entry.path().filename(), "ZEZAZUZ.sdb") << "nothing else was made";
}

TEST_F(FaultInjectionTest, ALockHeldPastTheBusyTimeoutLeavesTheFileAsItWas) {
    StoreDriftedFile();
    const std::string bytes = Bytes();
    SqliteConnection other = Raw();
    other.Execute("BEGIN EXCLUSIVE");
    ExpectErrorNamingTheFile([] { TLocalDatabase database(50); });
    other.Execute("ROLLBACK");
    EXPECT_EQ(Bytes(), bytes);

    // A lock taken after opening: a flush waits, fails, and writes nothing.
    TLocalDatabase database(50);
    TIBF_File* file = database.ObjectManager().FindFirst<TIBF_File>();
    file->SetFileID("changed");
    other.Execute("BEGIN IMMEDIATE");
    EXPECT_THROW(database.ObjectManager().Flush(), ELocalDatabaseError);
    other.Execute("ROLLBACK");
    EXPECT_TRUE(database.ObjectManager().IsObjectChanged(file)) << "the change waits for the next flush";
    database.ObjectManager().Flush();
    EXPECT_FALSE(database.ObjectManager().IsObjectChanged(file));
}

// Fails the n-th write for n = 0, 1, 2... until the save goes through: every failure leaves the
// rows stored before and none of the save's.
TEST_F(FaultInjectionTest, ADiskFullAtAnyWriteLeavesNoHalfWrittenSave) {
    { TLocalDatabase database; }
    FaultVfs vfs;
    bool saved = false;
    for (int n = 0; n < 200 && !saved; ++n) {
        TLocalDatabase database;
        AuditGraph graph(database.ObjectManager());
        vfs.FailWritesAfter(n);
        try {
            database.ObjectManager().Save(*graph.file);
            saved = true;
        } catch (const ELocalDatabaseError&) {
            EXPECT_TRUE(vfs.Failed());
        }
        vfs.FailWritesAfter(-1);
        const int64_t expected = saved ? 1 : 0;
        EXPECT_EQ(CountRows("ZAV_FILE"), expected) << "write " << n;
        EXPECT_EQ(CountRows("ZAV_AREA_ITEM"), 2 * expected) << "write " << n;
        EXPECT_EQ(graph.file->GetID().IsEmpty(), !saved) << "write " << n;
    }
    EXPECT_TRUE(saved);
}

TEST_F(FaultInjectionTest, ADiskFullDuringTheSchemaUpdateKeepsTheRows) {
    StoreDriftedFile();
    FaultVfs vfs;
    bool opened = false;
    for (int n = 0; n < 400 && !opened; ++n) {
        vfs.FailWritesAfter(n);
        try {
            TLocalDatabase database;
            opened = true;
        } catch (const ELocalDatabaseError&) {
        }
        vfs.FailWritesAfter(-1);
        EXPECT_EQ(CountRows("ZAV_AREA"), 2) << "write " << n;
        EXPECT_EQ(CountRows("ZAV_AREA_ITEM"), 2) << "write " << n;
        for (const auto& entry : fs::directory_iterator(dataFolder()))
            if (!opened && entry.path().filename() != "ZEZAZUZ.sdb") fs::remove(entry.path());
    }
    EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace dral::testing
