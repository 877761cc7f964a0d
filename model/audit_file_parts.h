// The small entities that hang off an audit file: utility accounts with their cost tiers,
// operating schedules, user links, controlled-item links, projects, usage-time records and the
// per-organisation numbering state.
#pragma once

#include "model/audit_file.h"

namespace dral {

// These types are used below only through pointers, so declarations take the place of includes.
class TIBF_AreaItem;
class TIBF_TieredCost;
class TIBF_UserExtension;
class TIQF_Organization;

// A utility account of a file: cost and usage figures, each with a peak counterpart, an account
// number, free JSON text and a lazily held list of cost tiers.
class TIBF_Utility : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_Utility)
    DRAL_ENTITY_IDENTITY

public:

// Defined inside the class body but, being a macro, visible for the rest of the translation unit,
// so each such list name must be unique across headers that are included together.
#define DRAL_TIBF_UTILITY_VALUES(N, P) \
    N(std::string, Name)               \
    N(std::string, FuelType)           \
    N(NullableDouble, Cost)            \
    N(NullableDouble, Usage)           \
    N(NullableDouble, CostPeak)        \
    N(NullableDouble, UsagePeak)       \
    N(NullableDouble, UnitCost)        \
    N(NullableDouble, UnitCostPeak)    \
    N(NullableString, AccountNumber)
    DRAL_TIBF_UTILITY_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    // Stored in the field `FJSONDatd` (column JSONDATD).
    const NullableString& GetJSONData() const { return FJSONDatd; }
    // Hands "JSONData" to SetNotifying as the property name, which is the public name rather than
    // the field's name.
    void SetJSONData(NullableString value) { SetNotifying("JSONData", FJSONDatd, std::move(value)); }

    TIBF_File* Get_File() { return FFile.Get(); }
    // AssignReference receives the owner, the name "_File" matching the getter, the Lazy member
    // and the new file.
    void Set_File(TIBF_File* value) { AssignReference(*this, "_File", FFile, value); }
    std::vector<TIBF_TieredCost*>& GetTieredCosts() { return FTieredCosts.Get(); }

private:
    friend struct EntityRegistration;

    DRAL_TIBF_UTILITY_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    NullableString FJSONDatd;
    Lazy<TIBF_File*> FFile;
    Lazy<std::vector<TIBF_TieredCost*>> FTieredCosts;
};

// One cost tier of a utility, holding a name, MaxUnit and CostPerUnit;
// TIBF_Utility::GetTieredCosts lists the tiers from the utility's side of FUtility.
class TIBF_TieredCost : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_TieredCost)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_TIERED_COST_VALUES(N, P) \
    N(std::string, Name)                   \
    N(NullableDouble, MaxUnit)             \
    N(NullableDouble, CostPerUnit)
    DRAL_TIBF_TIERED_COST_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    TIBF_Utility* GetUtility() { return FUtility.Get(); }
    void SetUtility(TIBF_Utility* value) { AssignReference(*this, "Utility", FUtility, value); }

private:
    friend struct EntityRegistration;

    DRAL_TIBF_TIERED_COST_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<TIBF_Utility*> FUtility;
};

// A named schedule of hours per year, with a separate peak figure, belonging to one file;
// TIBF_File::GetOperating_Schedules lists it from the file's side.
class TIBF_OperatingSchedule : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_OperatingSchedule)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_OPERATING_SCHEDULE_VALUES(N, P) \
    N(std::string, Name)                          \
    N(NullableDouble, HoursPerYear)               \
    N(NullableDouble, HoursPerYearInPeak)
    DRAL_TIBF_OPERATING_SCHEDULE_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    TIBF_File* Get_File() { return FFile.Get(); }
    void Set_File(TIBF_File* value) { AssignReference(*this, "_File", FFile, value); }

private:
    friend struct EntityRegistration;

    DRAL_TIBF_OPERATING_SCHEDULE_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<TIBF_File*> FFile;
};

// The two user links carry nothing but the file they belong to.
class TIBF_UserLinkAssignedToUsers : public TBOBaseObject {
    // Listed from TIBF_File::GetAssignedToUsers; its backlink names the owning file.
    DRAL_RT_CLASS(TIBF_UserLinkAssignedToUsers)
    DRAL_ENTITY_IDENTITY

public:

    TIBF_File* GetFileBacklink() { return FFileBacklink.Get(); }
    void SetFileBacklink(TIBF_File* value) { AssignReference(*this, "FileBacklink", FFileBacklink, value); }

private:
    friend struct EntityRegistration;
    Lazy<TIBF_File*> FFileBacklink;
};

// Has the same shape as the class above and is listed from TIBF_File::GetVisibleToUsers.
class TIBF_UserLinkVisibleToUsers : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_UserLinkVisibleToUsers)
    DRAL_ENTITY_IDENTITY

public:

    TIBF_File* GetFileBacklink() { return FFileBacklink.Get(); }
    void SetFileBacklink(TIBF_File* value) { AssignReference(*this, "FileBacklink", FFileBacklink, value); }

private:
    friend struct EntityRegistration;
    Lazy<TIBF_File*> FFileBacklink;
};

// Link from a control item to one item it controls.
class TIBF_ControlAreaItem : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_ControlAreaItem)
    DRAL_ENTITY_IDENTITY

public:

// AreaItemLinkID is wrapped in P and so gets plain accessors, while ControlledCount is wrapped in
// N and gets notifying ones.
#define DRAL_TIBF_CONTROL_AREA_ITEM_VALUES(N, P) \
    P(TGUID, AreaItemLinkID)                     \
    N(NullableInteger, ControlledCount)
    DRAL_TIBF_CONTROL_AREA_ITEM_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    TIBF_AreaItem* GetControl() { return FControl.Get(); }
    void SetControl(TIBF_AreaItem* value) { AssignReference(*this, "Control", FControl, value); }

private:
    friend struct EntityRegistration;

    DRAL_TIBF_CONTROL_AREA_ITEM_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<TIBF_AreaItem*> FControl;
};

// A project with a name, an identifier and a description; unlike the file, it holds no references.
class TIBF_Project : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_Project)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIBF_PROJECT_VALUES(N, P) \
    N(std::string, Name)               \
    N(std::string, ProjectID)          \
    N(std::string, Description)
    DRAL_TIBF_PROJECT_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    // `ProjectID` + "/PR".
    std::string GetFullProjectID() const { return FProjectID + "/PR"; }

    // Only calls the base class's OnSaving.
    void OnSaving() override { TBOBaseObject::OnSaving(); }

private:
    friend struct EntityRegistration;

    DRAL_TIBF_PROJECT_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

// One usage-time record of the user; all setters are plain.
class TIBF_TimeRecord : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_TimeRecord)
    DRAL_ENTITY_IDENTITY

public:

// SyncDate and UsageTime use the distinct types rt::DateTime and rt::Time, and Source
// distinguishes DRAL from Portal through TEnumTimeRecordSource.
#define DRAL_TIBF_TIME_RECORD_VALUES(N, P) \
    P(rt::DateTime, SyncDate)              \
    P(TEnumTimeRecordSource, Source)       \
    P(rt::Time, UsageTime)
    DRAL_TIBF_TIME_RECORD_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    // The owning user extension.
    TIBF_UserExtension* GetBacklink() { return FBacklink.Get(); }
    // Sets the Lazy member directly instead of going through AssignReference as the other
    // reference setters in these files do, so no property name is passed.
    void SetBacklink(TIBF_UserExtension* value) { FBacklink.Set(value); }

private:
    friend struct EntityRegistration;

    DRAL_TIBF_TIME_RECORD_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<TIBF_UserExtension*> FBacklink;
};

// Per-organisation numbering state; nothing here computes or advances the counters.
class TIBF_OrganizationStateStore : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_OrganizationStateStore)
    DRAL_ENTITY_IDENTITY

public:

// The prefix is a plain string while both counters are NullableInteger, so a counter can be null
// as well as a number.
#define DRAL_TIBF_ORGANIZATION_STATE_STORE_VALUES(N, P) \
    N(std::string, IDPrefix)                            \
    N(NullableInteger, FileIDCounter)                   \
    N(NullableInteger, ProjectIDCounter)
    DRAL_TIBF_ORGANIZATION_STATE_STORE_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    TIQF_Organization* GetOrganization() { return FOrganization.Get(); }
    // Passes "Organization" as the name to AssignReference; the organisation type is only declared
    // in this file.
    void SetOrganization(TIQF_Organization* value) { AssignReference(*this, "Organization", FOrganization, value); }

private:
    friend struct EntityRegistration;

    DRAL_TIBF_ORGANIZATION_STATE_STORE_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<TIQF_Organization*> FOrganization;
};

}  // namespace dral
