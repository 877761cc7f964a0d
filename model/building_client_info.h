// The building-information and client-information records of an audit file: a few fixed
// properties, up to five stored expression texts and numbered flexible slots whose meaning the
// class mapping of the record's class identifier gives. Without a stored class identifier
// each reports the identifier of its default mapping.
#pragma once

#include "model/audit_file.h"

namespace dral {

// TIBF_BuildingInfo::GetClassIdentifier reports this in place of a missing or empty stored
// identifier, so such a record's slots take their names from the mapping with this identifier.
inline constexpr char kDefaultBuildingInfoMapping[] = "DefaultBuildingInfoMapping";
// The client counterpart: TIBF_ClientInfo::GetClassIdentifier reports it when its stored
// identifier is absent or empty.
inline constexpr char kDefaultClientInfoMapping[] = "DefaultClientInfoMapping";

// Attributes shared by the first five building properties: the given display name, the group
// "General", and the detail and list markers.
#define DRAL_BUILDING_INFO_GENERAL(name) DRAL_DISPLAY(name) DRAL_GROUP("General") DRAL_DETAIL DRAL_LIST
// X-macro: N entries get notifying accessors and P entries plain ones, and both expansions also
// make the stored fields, so a property added here gets its accessors and its field together.
// Every entry here is N. DynamicVisibility is marked DRAL_NO_HASH, and the two value-list
// properties name their list and pass true.
#define DRAL_TIBF_BUILDING_INFO_VALUES(N, P)                                                               \
    N(std::string, BuildingType,                                                                           \
      DRAL_BUILDING_INFO_GENERAL("Building Type") DRAL_SIZE(100) .attr<::dral::ValueListAttribute>("ZAV_VL_BuildingType", true)) \
    N(std::string, FacilityLabel, DRAL_BUILDING_INFO_GENERAL("Facility Label") DRAL_SIZE(100))                           \
    N(NullableDouble, TotalArea, DRAL_BUILDING_INFO_GENERAL("Total Area"))                                               \
    N(NullableInteger, YearBuilt, DRAL_BUILDING_INFO_GENERAL("Year Built"))                                              \
    N(std::string, BuildingStatus,                                                                         \
      DRAL_BUILDING_INFO_GENERAL("Building Status") DRAL_SIZE(100) .attr<::dral::ValueListAttribute>("ZAV_VL_BuildingStatus", true)) \
    N(std::string, ProposedPowerDensity, DRAL_DISPLAY("Proposed Power Density"))                           \
    N(NullableString, DynamicVisibility, DRAL_NO_HASH)                                                     \
    N(NullableString, SUnlimited_1)                                                                        \
    N(NullableString, S8000_1, DRAL_SIZE(8000))
// Slot groups as S(count, mode, type, name prefix, attributes): 5 expression texts, 50 texts of at
// most 100 characters, 70 doubles, 20 integers and 50 booleans. Only the boolean group is DIRECT.
// A mapping property's ColumnName, such as "S100_3", names one of these slots.
#define DRAL_TIBF_BUILDING_INFO_SLOTS(S)                          \
    S(5, NOTIFYING, NullableString, SExpressions)                 \
    S(50, NOTIFYING, NullableString, S100_, DRAL_SIZE(100))       \
    S(70, NOTIFYING, NullableDouble, F)                           \
    S(20, NOTIFYING, NullableInteger, I)                          \
    S(50, DIRECT, NullableBoolean, B)

// Its fixed properties and slots are generated from the two lists above, so the class body lists
// only the class identifier by hand.
class TIBF_BuildingInfo : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_BuildingInfo)
    DRAL_ENTITY_IDENTITY

public:

    // The stored class identifier (GetClassIdentifier is the hook that reports it).
    const NullableString& GetStoredClassIdentifier() const { return FClassIdentifier; }
    // Absent and present-but-empty compare as different. Setting "" over an absent identifier
    // therefore notifies changed=true, although GetClassIdentifier reports
    // "DefaultBuildingInfoMapping" both before and after.
    void SetClassIdentifier(NullableString value) { SetNotifying("ClassIdentifier", FClassIdentifier, std::move(value)); }
    DRAL_TIBF_BUILDING_INFO_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)
    DRAL_TIBF_BUILDING_INFO_SLOTS(DRAL_SLOT_ACCESSORS)
    DRAL_TIBF_BUILDING_INFO_SLOTS(DRAL_SLOT_LIST)

    // The stored class identifier, or "DefaultBuildingInfoMapping" when it is absent or empty.
    std::string GetClassIdentifier() const override;
    // Overrides the hook so that callers holding only a TBOBaseObject reach this record's
    // expression texts.
    std::vector<std::string> GetSExpressions() const override;
    std::unique_ptr<JSONDynamicVisibilities> GetDynamicVisibilities() const override;
    void SetDynamicVisibilities(const JSONDynamicVisibilities* visibilities) override;

private:
    // Gives EntityRegistration access to the private fields below.
    friend struct EntityRegistration;

    // Kept apart from the generated lists because its accessors are written by hand above.
    NullableString FClassIdentifier;
    // Both N and P expand to DRAL_ENTITY_FIELD, so every listed property has a stored field
    // whatever kind of setter it has.
    DRAL_TIBF_BUILDING_INFO_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    DRAL_TIBF_BUILDING_INFO_SLOTS(DRAL_SLOT_FIELDS)
};

// Twenty-eight fixed properties, all N, so all get notifying accessors. Sized texts take 100
// characters, except WebAddress, StreetAddress1, StreetAddress2 and MailingStreetAddress1 at 200
// and S8000_1 at 8000. The slot list below differs from the building one: it has 30 each of
// doubles, integers and booleans, and its expression texts are in PLAIN mode.
#define DRAL_TIBF_CLIENT_INFO_VALUES(N, P)                                                       \
    N(std::string, Company, DRAL_DISPLAY("Company") DRAL_DETAIL DRAL_LIST DRAL_SIZE(100))         \
    N(std::string, Title, DRAL_DISPLAY("Title") DRAL_DETAIL DRAL_SIZE(100))                      \
    N(std::string, FirstName, DRAL_DISPLAY("First Name") DRAL_DETAIL DRAL_LIST DRAL_SIZE(100))   \
    N(std::string, LastName, DRAL_DISPLAY("Last Name") DRAL_DETAIL DRAL_LIST DRAL_SIZE(100))     \
    N(std::string, PreferredName, DRAL_DISPLAY("Preferred Name") DRAL_DETAIL DRAL_LIST DRAL_SIZE(100)) \
    N(std::string, PhoneCell, DRAL_DISPLAY("Cell Phone") DRAL_DETAIL DRAL_LIST DRAL_SIZE(100))   \
    N(std::string, EmailPrimary, DRAL_DISPLAY("Primary Email") DRAL_DETAIL DRAL_LIST DRAL_SIZE(100)) \
    N(std::string, EmailSecondary, DRAL_DISPLAY("Secondary Email") DRAL_DETAIL DRAL_SIZE(100))   \
    N(std::string, PhoneBusiness, DRAL_DISPLAY("Business Phone") DRAL_DETAIL DRAL_LIST DRAL_SIZE(100)) \
    N(std::string, PhoneHome, DRAL_DISPLAY("Home Phone") DRAL_DETAIL DRAL_SIZE(100))             \
    N(std::string, PhoneFax, DRAL_DISPLAY("Fax") DRAL_DETAIL DRAL_LIST DRAL_SIZE(100))           \
    N(std::string, WebAddress, DRAL_DISPLAY("Web Address") DRAL_DETAIL DRAL_SIZE(200))           \
    N(std::string, StreetAddress1, DRAL_DISPLAY("Street Address 1") DRAL_DETAIL DRAL_SIZE(200))  \
    N(std::string, StreetAddress2, DRAL_DISPLAY("Street Address 2") DRAL_DETAIL DRAL_SIZE(200))  \
    N(std::string, SuiteOrUnit, DRAL_DISPLAY("Suite or Unit") DRAL_DETAIL DRAL_SIZE(100))        \
    N(std::string, City, DRAL_DISPLAY("City") DRAL_DETAIL DRAL_SIZE(100))                        \
    N(std::string, State, DRAL_DISPLAY("State") DRAL_DETAIL DRAL_SIZE(100))                      \
    N(std::string, Zip, DRAL_DISPLAY("Zip") DRAL_DETAIL DRAL_SIZE(100))                          \
    N(bool, MailingSameAsProperty, DRAL_DISPLAY("Mailing Same As Property") DRAL_DETAIL)         \
    N(std::string, MailingStreetAddress1, DRAL_DISPLAY("Mailing Street Address 1") DRAL_DETAIL DRAL_SIZE(200)) \
    N(std::string, MailingStreetAddress2, DRAL_DISPLAY("Mailing Street Address 2") DRAL_DETAIL DRAL_SIZE(100)) \
    N(std::string, MailingSuiteOrUnit, DRAL_DISPLAY("Mailing Suite or Unit") DRAL_DETAIL DRAL_SIZE(100)) \
    N(std::string, MailingCity, DRAL_DISPLAY("Mailing City") DRAL_DETAIL DRAL_SIZE(100))         \
    N(std::string, MailingState, DRAL_DISPLAY("Mailing State") DRAL_DETAIL DRAL_SIZE(100))       \
    N(std::string, MailingZip, DRAL_DISPLAY("Mailing Zip") DRAL_DETAIL DRAL_SIZE(100))           \
    N(NullableString, DynamicVisibility, DRAL_NO_HASH)                                           \
    N(NullableString, SUnlimited_1)                                                              \
    N(NullableString, S8000_1, DRAL_SIZE(8000))
// The expression texts store without notification.
#define DRAL_TIBF_CLIENT_INFO_SLOTS(S)                            \
    S(5, PLAIN, NullableString, SExpressions)                     \
    S(50, NOTIFYING, NullableString, S100_, DRAL_SIZE(100))       \
    S(30, NOTIFYING, NullableDouble, F)                           \
    S(30, NOTIFYING, NullableInteger, I)                          \
    S(30, DIRECT, NullableBoolean, B)

// Same shape as TIBF_BuildingInfo. It also overrides OnSaving with an empty body, which gives the
// same answer as the base.
class TIBF_ClientInfo : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_ClientInfo)
    DRAL_ENTITY_IDENTITY

public:

    // The stored class identifier (GetClassIdentifier is the hook that reports it).
    const NullableString& GetStoredClassIdentifier() const { return FClassIdentifier; }
    // Same change test as the building record: an absent identifier and an empty one count as
    // different.
    void SetClassIdentifier(NullableString value) { SetNotifying("ClassIdentifier", FClassIdentifier, std::move(value)); }
    DRAL_TIBF_CLIENT_INFO_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)
    DRAL_TIBF_CLIENT_INFO_SLOTS(DRAL_SLOT_ACCESSORS)
    DRAL_TIBF_CLIENT_INFO_SLOTS(DRAL_SLOT_LIST)

    void OnSaving() override {}
    // The stored class identifier, or "DefaultClientInfoMapping" when it is absent or empty.
    std::string GetClassIdentifier() const override;
    // Overrides the hook for the client record's expression texts.
    std::vector<std::string> GetSExpressions() const override;
    std::unique_ptr<JSONDynamicVisibilities> GetDynamicVisibilities() const override;
    void SetDynamicVisibilities(const JSONDynamicVisibilities* visibilities) override;

private:
    // EntityRegistration reaches the private fields below.
    friend struct EntityRegistration;

    NullableString FClassIdentifier;
    // Fields for every listed property, as for the building record.
    DRAL_TIBF_CLIENT_INFO_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    DRAL_TIBF_CLIENT_INFO_SLOTS(DRAL_SLOT_FIELDS)
};

// One task of a file, or one audit step with its title, texts, script and state data; the
// audit-step texts store without notification.
class TIBF_ToDo : public TBOBaseObject {
    // Has no class identifier of its own, so the GetClassIdentifier hook keeps the base's empty
    // answer.
    DRAL_RT_CLASS(TIBF_ToDo)
    DRAL_ENTITY_IDENTITY

public:

// Task and Completed are N and notify. The six P entries, IsAuditStep included, get plain
// accessors. Task holds at most 300 characters.
#define DRAL_TIBF_TO_DO_VALUES(N, P)                                                  \
    N(std::string, Task, DRAL_DISPLAY("Task") DRAL_DETAIL DRAL_LIST DRAL_SIZE(300))    \
    N(bool, Completed, DRAL_DISPLAY("Completed") DRAL_DETAIL DRAL_LIST)               \
    P(NullableBoolean, IsAuditStep)                                                   \
    P(NullableString, AuditStepDetailText)                                            \
    P(NullableString, AuditStepHTMLText)                                              \
    P(NullableString, AuditStepTitle)                                                 \
    P(NullableString, AuditStepStateData)                                             \
    P(NullableString, AuditStepScript)
    DRAL_TIBF_TO_DO_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    TIBF_File* GetBacklink() { return FBacklink.Get(); }
    // Goes through AssignReference with the published name "Backlink" rather than through
    // SetNotifying. GetBacklink reads through FBacklink.Get().
    void SetBacklink(TIBF_File* value) { AssignReference(*this, "Backlink", FBacklink, value); }

private:
    friend struct EntityRegistration;

    // Fields for all eight listed properties. FBacklink, after them, holds the file reference and
    // loads it lazily.
    DRAL_TIBF_TO_DO_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<TIBF_File*> FBacklink;
};

}  // namespace dral
