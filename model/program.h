// A funding program as the data-exchange service defines it: title, switches, tax rates and its
// structured parts, each kept as the JSON text of its document (nothing here parses them).
#pragma once

#include "model/entity_declare.h"

namespace dral {

// A forward declaration is enough here, because the program holds the organisation only through a
// pointer inside Lazy.
class TIQF_Organization;

// This value list is expanded three times: as accessors, as fields, and as registration in
// program_entities.cpp. An entry added here therefore appears in all three places. N entries get
// the notifying accessors and registration, and P entries the plain ones. The four script lists
// are the only P entries.
#define DRAL_TIBF_PROGRAM_VALUES(N, P)                          \
    N(std::string, Title)                                       \
    N(std::string, Description)                                 \
    N(std::string, ModulePermissions)                           \
    N(std::string, ValueListValues)                             \
    N(std::string, ValueListOverrideManualEntries)              \
    N(std::string, ClassIdentifiers)                            \
    N(NullableString, MeasureLibrary)                           \
    N(NullableString, FundingSources)                           \
    N(NullableString, Reports)                                  \
    N(NullableString, SignableDocuments)                        \
    N(NullableString, ProgramLookupTables)                      \
    N(NullableString, Logos)                                    \
    P(NullableString, AuditScriptItems)                         \
    P(NullableString, AreaItemScripts)                          \
    P(NullableString, BuildingInfoScripts)                      \
    P(NullableString, ClientInfoScripts)                        \
    N(NullableString, BuildingInfoClassIDForNewFiles)           \
    N(NullableString, ClientInfoClassIDForNewFiles)             \
    N(NullableString, FilterColumn)                             \
    N(NullableDouble, TaxInstallation)                          \
    N(NullableDouble, TaxMaterial)                              \
    N(NullableString, TaxInstallationExpression)                \
    N(NullableString, TaxMaterialExpression)                    \
    N(NullableString, BuildingInfoFlags)                        \
    N(NullableBoolean, IsMultiFamily)                           \
    N(NullableBoolean, UsesRecommendations)                     \
    N(NullableBoolean, UseFundingSourceFilteringForExistingItems) \
    N(NullableBoolean, IsHideOperatingScheduleFunctionality)

// Besides the values, the program has two groups of five NullableString slots and an owner
// reference.
class TIBF_Program : public TBOBaseObject {
    DRAL_RT_CLASS(TIBF_Program)
    DRAL_ENTITY_IDENTITY

public:

    // This is the accessor expansion of the list. The field expansion inside the private section
    // uses the same list with the same entry order.
    DRAL_TIBF_PROGRAM_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)
    // The expression texts given to the building and client information of new files; plain.
    DRAL_RT_REPEAT(5, DRAL_SLOT_PLAIN, NullableString, SExpressionsBuildingInfoForNewFiles)
    DRAL_RT_REPEAT(5, DRAL_SLOT_PLAIN, NullableString, SExpressionsClientInfoForNewFiles)

    // The owning organisation; not synchronised.
    TIQF_Organization* GetOwner() { return FOwner.Get(); }
    // The name passed to AssignReference, "Owner", is the property name that ProgramRegistration
    // registers for this setter.
    void SetOwner(TIQF_Organization* value) { AssignReference(*this, "Owner", FOwner, value); }

private:
    // The friend declaration lets ProgramRegistration take member pointers to FOwner and to the
    // private fields made by the macros.
    friend struct ProgramRegistration;

    // These repeats need the same count of five and the same names as the accessor repeats above
    // and the registration repeats in program_entities.cpp.
    DRAL_TIBF_PROGRAM_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    DRAL_RT_REPEAT(5, DRAL_SLOT_FIELD, NullableString, SExpressionsBuildingInfoForNewFiles)
    DRAL_RT_REPEAT(5, DRAL_SLOT_FIELD, NullableString, SExpressionsClientInfoForNewFiles)
    Lazy<TIQF_Organization*> FOwner;
};

}  // namespace dral
