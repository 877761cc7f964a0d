// The anchor of the local data: the user extension, from which everything the device keeps is
// reached (transfer files, usage records, library synchronisation state, user requests).
#pragma once

#include "model/organization.h"

namespace dral {

class TIBF_File;
class TIBF_TimeRecord;
class TIBF_LibrarySyncClassState;

class TIBF_LibrarySyncUserState : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_LibrarySyncUserState)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_LIBRARY_SYNC_USER_STATE_VALUES(N, P) P(rt::DateTime, LastSyncDate)
    DRAL_TIBF_LIBRARY_SYNC_USER_STATE_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    std::vector<TIBF_LibrarySyncClassState*>& GetClassStates() { return FClassStates.Get(); }

private:
    friend struct ProgramRegistration;

    DRAL_TIBF_LIBRARY_SYNC_USER_STATE_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<std::vector<TIBF_LibrarySyncClassState*>> FClassStates;
};

class TIBF_LibrarySyncClassState : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_LibrarySyncClassState)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_LIBRARY_SYNC_CLASS_STATE_VALUES(N, P) \
    P(std::string, ClassName)                           \
    P(std::string, State)
    DRAL_TIBF_LIBRARY_SYNC_CLASS_STATE_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

private:
    friend struct ProgramRegistration;

    DRAL_TIBF_LIBRARY_SYNC_CLASS_STATE_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

// A request of another user about a file.
class TIBF_UserRequest : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_UserRequest)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_USER_REQUEST_VALUES(N, P) \
    N(std::string, SenderID)                \
    N(std::string, FileID)                  \
    N(std::string, OriginalProgramTitle)    \
    N(std::string, Comment)                 \
    N(bool, IsDeclined)
    DRAL_TIBF_USER_REQUEST_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

private:
    friend struct ProgramRegistration;

    DRAL_TIBF_USER_REQUEST_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

// Keeps the identity of its base. Only the transfer files are synchronised; the device's own
// identification, usage records, library state and user requests stay local.
class TIBF_UserExtension : public TIQF_UserExtension {
    DRAL_RT_CLASS(TIBF_UserExtension)

public:

#define DRAL_TIBF_USER_EXTENSION_VALUES(N, P) \
    P(NullableGUID, MobileAppID)              \
    P(std::string, MobileDeviceName)
    DRAL_TIBF_USER_EXTENSION_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    std::vector<TIBF_File*>& GetTransferFiles() { return FTransferFiles.Get(); }
    std::vector<TIBF_TimeRecord*>& GetUsageRecords() { return FUsageRecords.Get(); }
    std::vector<TIBF_UserRequest*>& GetUserRequests() { return FUserRequests.Get(); }
    TIBF_LibrarySyncUserState* GetSyncUserState() { return FSyncUserState.Get(); }
    void SetSyncUserState(TIBF_LibrarySyncUserState* value) { FSyncUserState.Set(value); }

private:
    friend struct ProgramRegistration;

    DRAL_TIBF_USER_EXTENSION_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<std::vector<TIBF_File*>> FTransferFiles;
    Lazy<std::vector<TIBF_TimeRecord*>> FUsageRecords;
    Lazy<TIBF_LibrarySyncUserState*> FSyncUserState;
    Lazy<std::vector<TIBF_UserRequest*>> FUserRequests;
};

}  // namespace dral
