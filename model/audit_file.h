// The root of an audit file and the shared building it belongs to, with the file enumerations
// and the fuel-consumption pairs of the area item.
#pragma once

#include <array>

#include "model/entity_declare.h"

namespace dral {

// Forward declarations are enough here because the classes below use these types only through
// pointers, in Lazy members and in getter return types.
class TIBF_Area;
class TIBF_Utility;
class TIBF_OperatingSchedule;
class TIBF_UserLinkAssignedToUsers;
class TIBF_UserLinkVisibleToUsers;
class TIBF_ToDo;
class TIBF_BuildingInfo;
class TIBF_ClientInfo;
class TIBF_Building;
class TIBF_Program;

// The underlying type is int32_t and members are numbered 0, 1, 2 and so on in declaration order,
// so SiteAssessmentData is 0 and CallbackNoTransformations is 11; inserting or reordering a member
// changes the number of every member after it.
enum class TEnumFileType : int32_t {
    SiteAssessmentData,
    ConsolidatedSiteAssessmentData,
    ProposalData,
    ConsolidatedProposalData,
    AcceptedProposalData,
    InstallationData,
    ConsolidatedInstallationData,
    VerificationData,
    SiteAssessmentDataNoTransformations,
    InstallationDataNoTransformations,
    VerificationDataNoTransformations,
    CallbackNoTransformations,
};
// New is 0, InProgress is 1 and Done is 2; in the next enumeration DRAL is 0 and Portal is 1.
enum class TEnumFileState : int32_t { New, InProgress, Done };
enum class TEnumTimeRecordSource : int32_t { DRAL, Portal };

// One energy type with its consumption; value starts at 0, so a default-constructed array of six
// holds empty names and zeros until the create function below fills in the names.
struct TFuelConsumptionKeyValuePair {
    std::string energyType;
    double value = 0;
};
using TFuelConsumptionKeyValuePairArray = std::array<TFuelConsumptionKeyValuePair, 6>;

// "Electricity", "Gas", "Oil", "Water", "Propane", "Other", each with 0.
TFuelConsumptionKeyValuePairArray CreateAndInitializeFuelConsumptionKeyValuePairArray();

// Lists each value member of TIBF_File once and is expanded twice: with accessor macros in the
// public section and with DRAL_ENTITY_FIELD in the private one, so a member added here gets both
// its accessors and its field. Entries wrapped in N get DRAL_NOTIFYING_ACCESSORS and entries
// wrapped in P get DRAL_PLAIN_ACCESSORS. Entries with a third argument, DRAL_NO_HASH, pass it on
// to whichever macro expands them.
#define DRAL_TIBF_FILE_VALUES(N, P)                                                          \
    N(std::string, FileID)                                                                   \
    N(TEnumFileType, FileType)                                                               \
    N(NullableInteger, FileTypeIndex)                                                        \
    N(TEnumFileState, FileState)                                                             \
    N(bool, Locked)                                                                          \
    N(bool, IsArchived)                                                                      \
    N(std::string, GoogleAddress)                                                            \
    N(std::string, Attachments)                                                              \
    N(std::string, TransformationGroups)                                                     \
    N(NullableDouble, Default_Operating_Schedule)                                            \
    N(NullableDouble, Default_Operating_ScheduleInPeak)                                      \
    P(rt::DateTime, LastModifiedDate, DRAL_NO_HASH)                     \
    N(NullableString, FileMeasures)                                                          \
    N(NullableString, FileProposals)                                                         \
    N(NullableString, SelectedPrograms)                                                      \
    N(NullableString, SelectedFundingSources)                                                \
    N(NullableString, ProposalResults)                                                       \
    N(NullableString, FileNotes)                                                             \
    N(NullableString, AreaNotes)                                                             \
    N(NullableString, FileDrawings)                                                          \
    N(NullableString, AreaItemNotes)                                                         \
    N(NullableString, SignableDocuments)                                                     \
    N(NullableString, GlobalScriptProperties, DRAL_NO_HASH)             \
    P(NullableString, Configuration, DRAL_NO_HASH)                      \
    P(NullableString, History, DRAL_NO_HASH)

// The root entity of an audit file: the value members from the list above, the script data, lazily
// held collections of areas, utilities, operating schedules, user links and to-dos, and single
// references to the building, building information, client information and program.
class TIBF_File : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_File)
    DRAL_ENTITY_IDENTITY

public:

    DRAL_TIBF_FILE_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    // Stored in the field `FAuditScriptDatas` (column AUDIT_SCRIPT_DATAS); plain.
    const NullableString& GetAuditScriptData() const { return FAuditScriptDatas; }
    // Assigns the field directly, with no SetNotifying call of the kind TIBF_Utility::SetJSONData
    // makes.
    void SetAuditScriptData(NullableString value) { FAuditScriptDatas = std::move(value); }

    // `FileID` + "/" + the type's prefix + "-" + (`FileTypeIndex` + 1), a null index taken as 0.
    std::string GetFullFileID() const;

    // Each collection getter returns, by non-const reference, the vector that the Lazy member's
    // Get yields, so items pushed or erased through it change that member's list.
    std::vector<TIBF_Area*>& GetAreas() { return FAreas.Get(); }
    std::vector<TIBF_Utility*>& GetUtilities() { return FUtilities.Get(); }
    std::vector<TIBF_UserLinkVisibleToUsers*>& GetVisibleToUsers() { return FVisibleToUsers.Get(); }
    std::vector<TIBF_OperatingSchedule*>& GetOperating_Schedules() { return FOperating_Schedules.Get(); }
    std::vector<TIBF_UserLinkAssignedToUsers*>& GetAssignedToUsers() { return FAssignedToUsers.Get(); }
    std::vector<TIBF_ToDo*>& GetToDo() { return FToDo.Get(); }

    TIBF_Building* GetBuilding() { return FBuilding.Get(); }
    void SetBuilding(TIBF_Building* value);
    TIBF_BuildingInfo* GetBuildingInfo() { return FBuildingInfo.Get(); }
    void SetBuildingInfo(TIBF_BuildingInfo* value);
    TIBF_ClientInfo* GetClientInfo() { return FClientInfo.Get(); }
    void SetClientInfo(TIBF_ClientInfo* value);
    // The shared program; synchronised as its identifier only.
    TIBF_Program* Get_Program() { return FProgram.Get(); }
    void Set_Program(TIBF_Program* value);

    // "[]", whatever the file holds.
    std::string GetRealPowerDensities() const { return "[]"; }

    // Adds nothing to the base class's saving step beyond calling it.
    void OnSaving() override { TBOBaseObject::OnSaving(); }

private:
    friend struct EntityRegistration;

    // Uses the same list as the accessors, so the fields and accessors keep matching names and
    // types.
    DRAL_TIBF_FILE_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    NullableString FAuditScriptDatas;
    Lazy<std::vector<TIBF_Area*>> FAreas;
    Lazy<std::vector<TIBF_Utility*>> FUtilities;
    Lazy<std::vector<TIBF_UserLinkVisibleToUsers*>> FVisibleToUsers;
    Lazy<TIBF_Building*> FBuilding;
    Lazy<std::vector<TIBF_OperatingSchedule*>> FOperating_Schedules;
    Lazy<std::vector<TIBF_UserLinkAssignedToUsers*>> FAssignedToUsers;
    Lazy<std::vector<TIBF_ToDo*>> FToDo;
    Lazy<TIBF_BuildingInfo*> FBuildingInfo;
    Lazy<TIBF_ClientInfo*> FClientInfo;
    Lazy<TIBF_Program*> FProgram;
};

// A building shared by files: its address and coordinates, and a lazily held list of the files
// referring to it; TIBF_File holds the other side of this link through FBuilding.
class TIBF_Building : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_Building)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_BUILDING_VALUES(N, P) \
    N(std::string, GoogleAddress)       \
    N(NullableDouble, Latitude)         \
    N(NullableDouble, Longitude)
    DRAL_TIBF_BUILDING_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    std::vector<TIBF_File*>& GetFiles() { return FFiles.Get(); }

private:
    friend struct EntityRegistration;

    DRAL_TIBF_BUILDING_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<std::vector<TIBF_File*>> FFiles;
};

}  // namespace dral
