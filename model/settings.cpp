// The settings entities: constructors and their rt registration. Each is stored on its own.
#include "model/settings.h"

#include "model/audit_file.h"
#include "model/entity_registration.h"
#include "platform/rt/builder.h"

namespace dral {

// These two nullable counts start with a value rather than null, unlike the other nullable
// members.
TQOSettings::TQOSettings() : FCameraIndex(0), FSiteAssessmentDaysFromNow(2) {}

namespace {
// The unit name that all four settings classes are registered under.
constexpr char kSettingsUnit[] = "UQOSettings";
}

// A friend of the four entity classes, so its builders can reach their private fields.
struct SettingsRegistration {
    static void SyncState() {
        using Self = TQOSyncState;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TQOSyncState", kSettingsUnit);
        builder.attr<EntityAttribute>("QOSyncState").attr<StandAlonePersistenceAttribute>();
        // The identity comes first, then one field per entry of the class's value list. The same
        // list macro also declares the accessors and fields in the header, so the registration and
        // the class cannot drift apart.
        DRAL_REGISTER_IDENTITY
        DRAL_TQO_SYNC_STATE_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }

    static void UserData() {
        using Self = TQOUserData;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TQOUserData", kSettingsUnit);
        builder.attr<EntityAttribute>("QOUserData").attr<StandAlonePersistenceAttribute>();
        DRAL_REGISTER_IDENTITY
        DRAL_TQO_USER_DATA_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }

    static void FileState() {
        using Self = TQOFileState;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TQOFileState", kSettingsUnit);
        builder.attr<EntityAttribute>("QOFileState").attr<StandAlonePersistenceAttribute>();
        DRAL_REGISTER_IDENTITY
        DRAL_TQO_FILE_STATE_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }

    static void Settings() {
        using Self = TQOSettings;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TQOSettings", kSettingsUnit);
        // Only this entity passes a second name, `DRALSettings_ID`, to its EntityAttribute.
        builder.attr<EntityAttribute>("QOSettings", "DRALSettings_ID").attr<StandAlonePersistenceAttribute>();
        // The three fields after the value list are registered by hand because their field names
        // differ from their property names. PropertyNameAttribute links each field to its
        // property, and the password property also carries PasswordAttribute.
        DRAL_REGISTER_IDENTITY
        DRAL_TQO_SETTINGS_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        builder.field("FREVAZO_Password", &Self::FREVAZO_Password)
            .attr<PropertyNameAttribute>("Password")
            .property("Password", &Self::GetPassword, &Self::SetPassword)
            .attr<PasswordAttribute>();
        builder.field("FLibraryVersion", &Self::FLibraryVersion)
            .attr<PropertyNameAttribute>("PortalLibraryVersion")
            .property("PortalLibraryVersion", &Self::GetPortalLibraryVersion, &Self::SetPortalLibraryVersion);
        builder.field("FIsPicklistLibraryDownloaded", &Self::FIsPicklistLibraryDownloaded)
            .attr<PropertyNameAttribute>("IsPicklistLibraryDownloadCompleted")
            .property("IsPicklistLibraryDownloadCompleted", &Self::GetIsPicklistLibraryDownloadCompleted,
                      &Self::SetIsPicklistLibraryDownloadCompleted);
        // The sync state and the user data are each joined through an explicit column of this row,
        // `ZAV_SyncState_ID` and `ZAV_UserData_ID`, with Cascade::SaveMergeRemove.
        ReferenceField(builder, "FSyncState", &Self::FSyncState, JoinKind::Explicit, "ZAV_SyncState_ID",
                       Cascade::SaveMergeRemove)
            .property("SyncState", &Self::GetSyncState, &Self::SetSyncState);
        ReferenceField(builder, "FUserData", &Self::FUserData, JoinKind::Explicit, "ZAV_UserData_ID",
                       Cascade::SaveMergeRemove)
            .property("UserData", &Self::GetUserData, &Self::SetUserData);
        // Only the file-state list is registered with Loading::Eager. Its property has a getter
        // and no setter, so the list is changed through the reference that GetFileStates returns.
        ListField(builder, "FFileStates", &Self::FFileStates, JoinKind::Explicit, "LIST_QO_FileState_States_ID",
                  Cascade::SaveMergeRemove, Loading::Eager)
            .property("FileStates", &Self::GetFileStates);
    }
};

// The three part entities are registered before TQOSettings, whose reference and list fields name
// their types.
void RegisterSettingsEntities() {
    SettingsRegistration::SyncState();
    SettingsRegistration::UserData();
    SettingsRegistration::FileState();
    SettingsRegistration::Settings();
}

}  // namespace dral
