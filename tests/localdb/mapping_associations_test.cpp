// The associations of the rest of the mapping on real files: the settings' file states read
// with their owner, a value list's organisation read with its row, the user extension stored
// in its own table and its parent's, and lists whose join column lies in the child's table
// (explicit "LIST_..." and derived names) kept in step at the flush.
#include <gtest/gtest.h>

#include "model/class_mapping.h"
#include "model/organization.h"
#include "model/program.h"
#include "model/settings.h"
#include "model/user_extension.h"
#include "tests/localdb/audit_graph.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

using MappingAssociationsTest = LocalDatabaseTest;

// Finds the named member's persistent metadata and asks its association holder whether the value
// was already read, without calling the getter; the tests call it before any getter so the answer
// reflects only what the read itself fetched.
bool IsLoaded(rt::Object& owner, const char* member) {
    const PersistentMember* found = MetadataOf(&owner)->member(member);
    return found->association->access().holder(owner).IsLoaded();
}

// One Save of the settings stores the settings and all four objects it holds; the later reads and
// the removal check each of them.
TEST_F(MappingAssociationsTest, FileStatesLoadWithTheSettingsAndTheRestOnFirstRead) {
    TGUID id;
    {
        TLocalDatabase database;
        TStrelbyObjectManager& manager = database.ObjectManager();
        auto& settings = manager.New<TQOSettings>();
        settings.SetUsername("ann");
        settings.SetPassword("secret");
        settings.SetSyncState(&manager.New<TQOSyncState>());
        settings.SetUserData(&manager.New<TQOUserData>());
        // Two file states are added, the first marked done, so the check on index 0 after the
        // re-read also proves that the list order survives.
        for (bool done : {true, false}) {
            auto& state = manager.New<TQOFileState>();
            state.SetMarkedAsDone(done);
            settings.GetFileStates().push_back(&state);
        }
        manager.Save(settings);
        id = settings.GetID();
    }
    // A fresh database object is opened after the first one is gone, so every value below comes
    // from the file and not from the first manager's objects.
    TLocalDatabase database;
    TQOSettings* settings = database.ObjectManager().FindFirst<TQOSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetID(), id);
    // The file states arrive loaded with their owner, while the sync state stays unread until its
    // getter asks for it.
    EXPECT_TRUE(IsLoaded(*settings, "FileStates"));
    EXPECT_FALSE(IsLoaded(*settings, "SyncState"));
    EXPECT_EQ(settings->GetPassword(), "secret");
    ASSERT_EQ(settings->GetFileStates().size(), 2u);
    EXPECT_TRUE(settings->GetFileStates()[0]->GetMarkedAsDone());
    // The getter reads the not-yet-loaded sync state on demand.
    EXPECT_NE(settings->GetSyncState(), nullptr);
    EXPECT_NE(settings->GetUserData(), nullptr);

    // Removing the row removes what it owns.
    database.ObjectManager().Remove(*settings);
    // The settings row and the rows of all three owned tables must all be empty after the single
    // Remove.
    for (const char* table : {"QOSETTINGS", "QOFILE_STATE", "QOSYNC_STATE", "QOUSER_DATA"})
        EXPECT_EQ(CountRows(table), 0) << table;
}

TEST_F(MappingAssociationsTest, AValueListReadsItsOrganisationWithItsRow) {
    {
        TLocalDatabase database;
        TStrelbyObjectManager& manager = database.ObjectManager();
        auto& organization = manager.New<TIQF_Organization>();
        organization.SetName("Acme");
        auto& list = manager.New<TIBF_ValueList>();
        list.SetStringValue("red");
        // The organisation is placed through the association's access object, which marks the
        // member loaded with that one object, instead of through a setter.
        const PersistentMember& member = *MetadataOf(&list)->member("FOrganization");
        member.association->access().setLoaded(member.association->access().holder(list), {&organization});
        // Only the value list is saved; the organisation read back below shows that the Save
        // stored the associated organisation as well.
        manager.Save(list);
    }
    TLocalDatabase database;
    TIBF_ValueList* list = database.ObjectManager().FindFirst<TIBF_ValueList>();
    ASSERT_NE(list, nullptr);
    // Checked before the getter, so being loaded means that the list's own read brought the
    // organisation along.
    EXPECT_TRUE(IsLoaded(*list, "FOrganization"));
    ASSERT_NE(list->GetOrganization(), nullptr);
    EXPECT_EQ(list->GetOrganization()->GetName(), "Acme");
}

TEST_F(MappingAssociationsTest, TheUserExtensionAndItsListsInTheChildTables) {
    TGUID userId, keptId, movedId;
    {
        TLocalDatabase database;
        TStrelbyObjectManager& manager = database.ObjectManager();
        auto& user = manager.New<TIBF_UserExtension>();
        user.SetMobileDeviceName("tablet");
        // The graph supplies a file that is already tied to its own building and children; that
        // file goes first in the list and is the one that stays.
        AuditGraph graph(manager);
        auto& other = manager.New<TIBF_File>();
        // The order matters: index 1, the plain file, is the one erased below and whose join value
        // must be cleared.
        user.GetTransferFiles() = {graph.file, &other};
        auto& request = manager.New<TIBF_UserRequest>();
        request.SetComment("please");
        user.GetUserRequests().push_back(&request);
        auto& state = manager.New<TIBF_LibrarySyncUserState>();
        state.GetClassStates().push_back(&manager.New<TIBF_LibrarySyncClassState>());
        user.SetSyncUserState(&state);
        manager.Save(user);
        userId = user.GetID();
        keptId = graph.file->GetID();
        movedId = other.GetID();
    }
    // One Save writes the user extension's own columns to its table and the inherited part to the
    // parent's table.
    EXPECT_EQ(CountRows("ZAV_USER_EXTENSION"), 1);
    EXPECT_EQ(CountRows("IQF_USER_EXTENSION"), 1) << "the parent's table holds the inherited part";

    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    TIBF_UserExtension* user = manager.Find<TIBF_UserExtension>(userId);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetMobileDeviceName(), "tablet");
    ASSERT_EQ(user->GetTransferFiles().size(), 2u);
    EXPECT_EQ(user->GetTransferFiles()[0]->GetID(), keptId);
    ASSERT_EQ(user->GetUserRequests().size(), 1u);
    EXPECT_EQ(user->GetUserRequests()[0]->GetComment(), "please");
    ASSERT_NE(user->GetSyncUserState(), nullptr);
    EXPECT_EQ(user->GetSyncUserState()->GetClassStates().size(), 1u);

    // A file leaving the list loses its join value at the flush; the other keeps it.
    user->GetTransferFiles().erase(user->GetTransferFiles().begin() + 1);
    manager.Flush();
    SqliteConnection raw = Raw();
    // The join column of this list lies in the child file table, under the explicit LIST_ name, so
    // the raw row shows what the flush wrote.
    SqliteStatement column = raw.Prepare("SELECT LIST_ZAV_UserExtension_TransferFiles_ID FROM ZAV_FILE WHERE ZAV_File_ID = ?");
    column.Bind(1, GUIDToString(movedId));
    ASSERT_TRUE(column.Step());
    EXPECT_TRUE(column.IsNull(0));
    // Reset lets the same prepared query run again with the next identifier bound.
    column.Reset();
    column.Bind(1, GUIDToString(keptId));
    ASSERT_TRUE(column.Step());
    EXPECT_EQ(column.ColumnText(0), GUIDToString(userId));
}

TEST_F(MappingAssociationsTest, RemovingAFileKeepsItsProgram) {
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    AuditGraph graph(manager);
    auto& program = manager.New<TIBF_Program>();
    // The program gets an owning organisation, so the removal below can show that neither of them
    // is touched.
    program.SetOwner(&manager.New<TIQF_Organization>());
    graph.file->Set_Program(&program);
    manager.Save(*graph.file);
    EXPECT_EQ(CountRows("ZAV_PROGRAM"), 1);
    // Removing the file deletes only its own row here; the program, the organisation and the
    // graph's building keep theirs.
    manager.Remove(*graph.file);
    EXPECT_EQ(CountRows("ZAV_FILE"), 0);
    EXPECT_EQ(CountRows("ZAV_PROGRAM"), 1);
    EXPECT_EQ(CountRows("IQF_ORGANIZATION"), 1);
    EXPECT_EQ(CountRows("ZAV_BUILDING"), 1);
}

}  // namespace
}  // namespace dral::testing
