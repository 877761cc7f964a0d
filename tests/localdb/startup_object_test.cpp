// The application and start-up objects on real database files: the first start, a row without
// an application identifier, a synchronised account (registries rebuilt, anchor graph loaded),
// a database without anchor, a settings row that cannot be written, and what they hold across
// a reset of the object manager.
#include "localdb/startup_object.h"

#include <gtest/gtest.h>

#include "localdb/application.h"
#include "model/audit_file.h"
#include "model/settings.h"
#include "model/user_extension.h"
#include "serialization/class_mappings.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/stored_mappings.h"
#include "tests/localdb/audit_graph.h"
#include "tests/localdb/fault_vfs.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

class StartupTest : public LocalDatabaseTest {
protected:
    ~StartupTest() override { Stop(); }

    // As the main window starts: the application object, then the start-up action.
    TStartupObject& Start() {
        Stop();
        GApplication = std::make_unique<TQOApplication>();
        GApplication->StartupObject().StartWorkingAction();
        return GApplication->StartupObject();
    }
    void Stop() {
        GApplication.reset();
        objectStore.reset();
    }
    TStrelbyObjectManager& Manager() { return objectStore->ObjectManager(); }

    // The registries as something earlier left them, so that a test sees whether they are rebuilt.
    void MarkRegistries() {
        StoredMappings marker;
        marker.Mapping(marker.Module("Marker"), "Marker", NullableString());
        valueListClassMappings.Initialize(marker.valueLists);
        areaItemClassMappings.Initialize(marker.modules);
    }

    // A settings row stored in the file as a synchronised account leaves it, with an anchor that
    // holds one audit file and the class mappings of a lamp.
    void StoreSynchronisedAccount() {
        TLocalDatabase database;
        TStrelbyObjectManager& manager = database.ObjectManager();
        auto& row = manager.New<TQOSettings>();
        row.SetUsername("auditor");
        row.SetUserID(NullableString("U-7"));
        row.SetFullName(NullableString("Ann Auditor"));
        row.SetAppID(NullableString("{00000000-0000-0000-0000-00000000000A}"));
        row.SetIsUserAndPasswordCorrect(true);
        row.SetSyncState(&manager.New<TQOSyncState>());
        row.GetSyncState()->SetIsFirstSyncDone(true);
        row.SetUserData(&manager.New<TQOUserData>());
        manager.Save(row);
        auto& anchor = manager.New<TIBF_UserExtension>();
        AuditGraph graph(manager);
        anchor.GetTransferFiles().push_back(graph.file);
        manager.Save(anchor);
        auto* lamp = &manager.New<TIBF_AreaItemClassMapping>();
        lamp->SetClassIdentifier("Lamp");
        auto& module = manager.New<TIBF_AreaItemClassMappingModule>();
        module.GetClassMappings().push_back(lamp);
        manager.Save(module);
    }

    LogCapture log;
};

TEST_F(StartupTest, AFirstStartCreatesOneSettingsRowAndBuildsNoRegistry) {
    MarkRegistries();
    TStartupObject& startup = Start();
    EXPECT_EQ(CountRows("QOSETTINGS"), 1);
    EXPECT_EQ(CountRows("QOSYNC_STATE"), 1);
    EXPECT_EQ(CountRows("QOUSER_DATA"), 1);
    TQOSettings* settings = startup.Settings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->GetAppID().hasValue());
    // The brace form, as the GUID's own text gives it.
    const std::optional<TGUID> appId = StringToGUID(settings->GetAppID().fValue);
    ASSERT_TRUE(appId.has_value()) << settings->GetAppID().fValue;
    EXPECT_EQ(GUIDToString(*appId), settings->GetAppID().fValue);
    EXPECT_FALSE(settings->GetIsUserAndPasswordCorrect());
    EXPECT_FALSE(settings->GetIsPicklistLibraryDownloadCompleted());
    EXPECT_FALSE(settings->GetSyncState()->GetIsFirstSyncDone());
    EXPECT_EQ(settings->GetUserData()->GetFullName(), "");
    EXPECT_EQ(startup.AnchorObject(), nullptr);
    EXPECT_NE(areaItemClassMappings.GetMapping("Marker"), nullptr) << "the registries were rebuilt";
    EXPECT_EQ(GApplication->GetUserID(), "");
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(StartupTest, AStoredRowWithoutApplicationIdentifierGetsOneAndKeepsIt) {
    {
        TLocalDatabase database;
        auto& row = database.ObjectManager().New<TQOSettings>();
        row.SetUsername("auditor");
        row.SetAppID(NullableString(""));
        database.ObjectManager().Save(row);
    }
    const NullableString given = Start().Settings()->GetAppID();
    ASSERT_TRUE(given.hasValue());
    EXPECT_NE(given.fValue, "");
    // The next start reads it from the file and keeps it.
    TQOSettings* settings = Start().Settings();
    EXPECT_EQ(settings->GetAppID(), given);
    EXPECT_EQ(settings->GetUsername(), "auditor");
    EXPECT_EQ(CountRows("QOSETTINGS"), 1);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(StartupTest, ASynchronisedAccountRebuildsTheRegistriesAndLoadsTheAnchorGraph) {
    StoreSynchronisedAccount();
    MarkRegistries();
    TStartupObject& startup = Start();
    EXPECT_EQ(areaItemClassMappings.GetMapping("Marker"), nullptr);
    EXPECT_NE(areaItemClassMappings.GetMapping("LAMP"), nullptr);
    EXPECT_EQ(CountRows("ZAV_USER_EXTENSION"), 1) << "the stored anchor is used";
    EXPECT_EQ(GApplication->GetUserID(), "U-7");
    EXPECT_EQ(GApplication->GetUserFullname(), "Ann Auditor");

    // The graph was read at start: rows deleted behind the manager's back are still there.
    SqliteConnection raw = Raw();
    raw.Execute("DELETE FROM ZAV_AREA_ITEM; DELETE FROM ZAV_AREA; DELETE FROM ZAV_FILE");
    auto* anchor = dynamic_cast<TIBF_UserExtension*>(startup.AnchorObject());
    ASSERT_NE(anchor, nullptr);
    ASSERT_EQ(anchor->GetTransferFiles().size(), 1u);
    TIBF_File* file = anchor->GetTransferFiles().front();
    ASSERT_EQ(file->GetAreas().size(), 2u);
    EXPECT_EQ(file->GetAreas().front()->GetAreaItems().size(), 2u);
}

TEST_F(StartupTest, CheckAnchorObjectStoresANewEmptyUserExtensionWhenThereIsNone) {
    TStartupObject& startup = Start();
    EXPECT_TRUE(startup.CheckAnchorObject());
    EXPECT_EQ(CountRows("ZAV_USER_EXTENSION"), 1);
    auto* anchor = dynamic_cast<TIBF_UserExtension*>(startup.AnchorObject());
    ASSERT_NE(anchor, nullptr);
    EXPECT_TRUE(anchor->GetTransferFiles().empty());
    // A second check finds the stored one.
    EXPECT_TRUE(startup.CheckAnchorObject());
    EXPECT_EQ(startup.AnchorObject(), anchor);
    EXPECT_EQ(CountRows("ZAV_USER_EXTENSION"), 1);
}

TEST_F(StartupTest, ASettingsRowThatCannotBeWrittenLeavesNoneAndIsTriedAgain) {
    { TLocalDatabase database; }
    FaultVfs vfs;
    GApplication = std::make_unique<TQOApplication>();
    vfs.FailWritesAfter(0);
    TStartupObject& startup = GApplication->StartupObject();
    startup.StartWorkingAction();
    vfs.FailWritesAfter(-1);
    EXPECT_EQ(startup.Settings(), nullptr);
    EXPECT_EQ(CountRows("QOSETTINGS"), 0);
    EXPECT_EQ(CountRows("QOSYNC_STATE"), 0);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().starts_with("Settings not initialized: ")) << lines.front();

    EXPECT_TRUE(startup.InitializeSettings());
    EXPECT_NE(startup.Settings(), nullptr);
    EXPECT_EQ(CountRows("QOSETTINGS"), 1);
    Stop();  // the connection closes through the shim
}

// Regression: a reset of the object manager destroyed the settings row, the anchor and the
// current file while the start-up and application objects still pointed at them.
TEST_F(StartupTest, AResetDropsWhatIsHeldAndItIsReadAgainWhenNextAskedFor) {
    StoreSynchronisedAccount();
    TStartupObject& startup = Start();
    const TGUID anchorId = static_cast<TIBF_UserExtension*>(startup.AnchorObject())->GetID();
    TIBF_File* file = static_cast<TIBF_UserExtension*>(startup.AnchorObject())->GetTransferFiles().front();
    const TGUID fileId = file->GetID();
    GApplication->SetCurrentFile(file);

    objectStore->ClearObjectManager();
    TQOSettings* settings = startup.Settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetUsername(), "auditor");
    EXPECT_NE(settings->GetSyncState(), nullptr);
    auto* anchor = dynamic_cast<TIBF_UserExtension*>(startup.AnchorObject());
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetID(), anchorId);
    ASSERT_NE(GApplication->CurrentFile(), nullptr);
    EXPECT_EQ(GApplication->CurrentFile()->GetID(), fileId);
    EXPECT_EQ(GApplication->CurrentFile()->GetFileID(), "F-1");

    // What was read again is saved as usual.
    settings->SetUsername("renamed");
    GApplication->SaveAnchor();
    EXPECT_EQ(Start().Settings()->GetUsername(), "renamed");
}

TEST_F(StartupTest, AResetForgetsACurrentFileThatWasNeverStored) {
    Start();
    GApplication->SetCurrentFile(&Manager().New<TIBF_File>());
    objectStore->ClearObjectManager();
    EXPECT_EQ(GApplication->CurrentFile(), nullptr);
    // Nothing was held by the start-up object before the reset but the row.
    EXPECT_EQ(GApplication->StartupObject().AnchorObject(), nullptr);
    EXPECT_NE(GApplication->StartupObject().Settings(), nullptr);
}

}  // namespace
}  // namespace dral::testing
