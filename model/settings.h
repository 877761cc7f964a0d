// The one settings row of the workbench's account and its parts: the login, what the service
// answered at sign-in, the download and synchronisation state, the signed-in user's profile and
// the per-file local states. Every setter stores directly (no change notification).
#pragma once

#include "model/entity_declare.h"

namespace dral {

// Flags the synchronisation stages set; a new row has every flag False and the nullable ones
// null.
class TQOSyncState : public TBOBaseObject {
    DRAL_RT_CLASS(TQOSyncState)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TQO_SYNC_STATE_VALUES(N, P) \
    P(bool, IsFirstSyncDone)             \
    P(bool, IsUpdateInProgress)          \
    P(bool, IsClassMappingsLoaded)       \
    P(bool, IsValueListsDownloaded)      \
    P(bool, IsAreaItemsDownloaded)       \
    P(bool, IsProgramsDownloaded)        \
    P(bool, IsPhotosDownloaded)          \
    P(bool, IsFilesDownloaded)           \
    P(NullableBoolean, IsLogosDownloaded) \
    P(NullableBoolean, IsUserLoaded)     \
    P(std::string, LastAreaItemClassIdentifier)
    DRAL_TQO_SYNC_STATE_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

private:
    friend struct SettingsRegistration;

    DRAL_TQO_SYNC_STATE_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

// The profile of the signed-in user as the service returns it; the property names keep the
// service's lower-case spelling. `externalSystemUserPWD` is an external system's password as
// delivered, kept unchanged.
class TQOUserData : public TBOBaseObject {
    DRAL_RT_CLASS(TQOUserData)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TQO_USER_DATA_VALUES(N, P)            \
    P(std::string, FullName)                       \
    P(std::string, address)                        \
    P(std::string, zip)                            \
    P(std::string, email)                          \
    P(std::string, phone1)                         \
    P(std::string, phone2)                         \
    P(std::string, fax)                            \
    P(std::string, organization)                   \
    P(std::string, city)                           \
    P(std::string, state)                          \
    P(std::string, organizationID)                 \
    P(std::string, role)                           \
    P(std::string, appContainer)                   \
    P(NullableString, externalSystemUserID)        \
    P(NullableString, externalSystemUserPWD)       \
    P(NullableBoolean, isExternalSystemUserIDUpdated)
    DRAL_TQO_USER_DATA_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

private:
    friend struct SettingsRegistration;

    DRAL_TQO_USER_DATA_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

// The local state of one audit file; stored with the settings row, read by nothing else.
class TQOFileState : public TBOBaseObject {
    DRAL_RT_CLASS(TQOFileState)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TQO_FILE_STATE_VALUES(N, P)            \
    P(NullableGUID, FileOid)                        \
    P(bool, MarkedAsDone)                           \
    P(NullableBoolean, IsNewAndLocal)               \
    P(NullableBoolean, IsModified)                  \
    P(NullableString, InstallationCheckListState)   \
    P(NullableString, DynamicUIConfiguration)
    DRAL_TQO_FILE_STATE_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

private:
    friend struct SettingsRegistration;

    DRAL_TQO_FILE_STATE_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

// The settings row. A new row has an empty file-state list, `CameraIndex` 0,
// `SiteAssessmentDaysFromNow` 2 and everything else empty, False, 0 or null; whoever creates
// the row creates and attaches its sync state and user data.
class TQOSettings : public TBOBaseObject {
    DRAL_RT_CLASS(TQOSettings)
    DRAL_ENTITY_IDENTITY

public:
    TQOSettings();

#define DRAL_TQO_SETTINGS_VALUES(N, P)                        \
    P(std::string, PortalURL)                                 \
    P(std::string, DefaultURL)                                \
    P(std::string, Company)                                   \
    P(std::string, Username)                                  \
    P(bool, IsUserAndPasswordCorrect)                         \
    P(NullableGUID, PortalOid, .attr<::dral::PasswordAttribute>()) \
    P(NullableString, AppID)                                  \
    P(NullableString, UserID)                                 \
    P(NullableString, FullName)                               \
    P(rt::DateTime, LastSync)                                 \
    P(NullableString, LastSyncLog)                            \
    P(int32_t, UsageCounter)                                  \
    P(std::string, CurrentPicklistLibraryClass)               \
    P(bool, IsLODownloadCompleted)                            \
    P(bool, IsAnchorDownloadCompleted)                        \
    P(bool, UpdateLibraryRequested)                           \
    P(bool, IsPortalVersionKnown)                             \
    P(NullableBoolean, IsDeviceRegistered)                    \
    P(NullableBoolean, AccountLocked)                         \
    P(NullableInteger, CameraIndex)                           \
    P(NullableInteger, SiteAssessmentDaysFromNow)             \
    P(NullableInteger, ApplyPriceMethod)                      \
    P(NullableBoolean, IsVKAutoShowModeEnabledOnWindows)      \
    P(NullableString, LocalNotes)
    DRAL_TQO_SETTINGS_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    // The account password exactly as typed, kept in the field `FREVAZO_Password`.
    const std::string& GetPassword() const { return FREVAZO_Password; }
    void SetPassword(std::string value) { FREVAZO_Password = std::move(value); }
    // Kept in the field `FLibraryVersion`.
    const std::string& GetPortalLibraryVersion() const { return FLibraryVersion; }
    void SetPortalLibraryVersion(std::string value) { FLibraryVersion = std::move(value); }
    // Kept in the field `FIsPicklistLibraryDownloaded`.
    bool GetIsPicklistLibraryDownloadCompleted() const { return FIsPicklistLibraryDownloaded; }
    void SetIsPicklistLibraryDownloadCompleted(bool value) { FIsPicklistLibraryDownloaded = value; }

    // Loaded on first read.
    TQOSyncState* GetSyncState() { return FSyncState.Get(); }
    void SetSyncState(TQOSyncState* value) { FSyncState.Set(value); }
    TQOUserData* GetUserData() { return FUserData.Get(); }
    void SetUserData(TQOUserData* value) { FUserData.Set(value); }
    std::vector<TQOFileState*>& GetFileStates() { return FFileStates.Get(); }

    // Sets the identifier to the empty GUID.
    void ClearID() { SetID(TGUID{}); }

private:
    friend struct SettingsRegistration;

    DRAL_TQO_SETTINGS_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    std::string FREVAZO_Password;
    std::string FLibraryVersion;
    bool FIsPicklistLibraryDownloaded = false;
    Lazy<TQOSyncState*> FSyncState;
    Lazy<TQOUserData*> FUserData;
    Lazy<std::vector<TQOFileState*>> FFileStates;
};

}  // namespace dral
