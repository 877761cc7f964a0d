// The framework entities: organisations with their information items, the base classes of the
// user and organisation extensions, the error log entry, and the per-type hash texts. In this
// system they are mostly targets of references (program owner, area-item organisation,
// organisation state store, value-list entry).
#pragma once

#include "model/entity_declare.h"

namespace dral {

class TIQF_OrganizationInformationItem;

class TIQF_Organization : public TBOBaseObject {
    DRAL_RT_CLASS(TIQF_Organization)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIQF_ORGANIZATION_VALUES(N, P) \
    N(std::string, Name)                    \
    N(std::string, Description)             \
    N(std::string, FedTaxID)                \
    N(std::string, StateTaxID)              \
    N(bool, AllowCreateOrganizations)       \
    N(NullableInteger, NumberOfAllowableSubOrganizations)
    DRAL_TIQF_ORGANIZATION_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

    // The parent organisation; none for a top-level one.
    TIQF_Organization* GetIsSubOrganizationOf() { return FIsSubOrganizationOf.Get(); }
    void SetIsSubOrganizationOf(TIQF_Organization* value) {
        AssignReference(*this, "IsSubOrganizationOf", FIsSubOrganizationOf, value);
    }
    std::vector<TIQF_OrganizationInformationItem*>& GetOrganizationInformationItems() {
        return FOrganizationInformationItems.Get();
    }

private:
    friend struct FrameworkRegistration;

    DRAL_TIQF_ORGANIZATION_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
    Lazy<TIQF_Organization*> FIsSubOrganizationOf;
    Lazy<std::vector<TIQF_OrganizationInformationItem*>> FOrganizationInformationItems;
};

// Carries nothing but the organisation that owns it.
class TIQF_OrganizationInformationItem : public TBOBaseObject {
    DRAL_RT_CLASS(TIQF_OrganizationInformationItem)
    DRAL_ENTITY_IDENTITY

public:

    TIQF_Organization* GetOrganization() { return FOrganization.Get(); }
    void SetOrganization(TIQF_Organization* value) { AssignReference(*this, "Organization", FOrganization, value); }

private:
    friend struct FrameworkRegistration;
    Lazy<TIQF_Organization*> FOrganization;
};

// Identity only: the base of the user extension that anchors the local data.
class TIQF_UserExtension : public TBOBaseObject {
    DRAL_RT_CLASS(TIQF_UserExtension)
    DRAL_ENTITY_IDENTITY

public:

private:
    friend struct FrameworkRegistration;
};

class TIQF_OrganizationExtension : public TBOBaseObject {
    DRAL_RT_CLASS(TIQF_OrganizationExtension)
    DRAL_ENTITY_IDENTITY

public:

    TIQF_Organization* GetOrganizationLink() { return FOrganizationLink.Get(); }
    void SetOrganizationLink(TIQF_Organization* value) {
        AssignReference(*this, "OrganizationLink", FOrganizationLink, value);
    }

private:
    friend struct FrameworkRegistration;
    Lazy<TIQF_Organization*> FOrganizationLink;
};

// Keeps the identity and the organisation link of its base; both setters are plain.
class TIBF_OrganizationExtensionForBuildings : public TIQF_OrganizationExtension {
    DRAL_RT_CLASS(TIBF_OrganizationExtensionForBuildings)

public:

#define DRAL_TIBF_ORGANIZATION_EXTENSION_FOR_BUILDINGS_VALUES(N, P)                                  \
    P(std::string, BusinessType, .attr<::dral::ValueListAttribute>("ZAV_VL_OrganizationBusinessType", true)) \
    P(std::string, BusinessFunction,                                                                 \
      .attr<::dral::ValueListAttribute>("ZAV_VL_OrganizationBusinessFunction", true))
    DRAL_TIBF_ORGANIZATION_EXTENSION_FOR_BUILDINGS_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

private:
    friend struct FrameworkRegistration;

    DRAL_TIBF_ORGANIZATION_EXTENSION_FOR_BUILDINGS_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

class TIQF_ErrorLogEntry : public TBOBaseObject {
    DRAL_RT_CLASS(TIQF_ErrorLogEntry)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TIQF_ERROR_LOG_ENTRY_VALUES(N, P) \
    N(rt::DateTime, Date)                      \
    N(std::string, ErrorSummary)               \
    N(std::string, ErrorDetails)
    DRAL_TIQF_ERROR_LOG_ENTRY_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

private:
    friend struct FrameworkRegistration;

    DRAL_TIQF_ERROR_LOG_ENTRY_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

// One hash text per type name, stored on its own; read and written directly.
class TBOTableHash : public TBOBaseObject {
    DRAL_RT_CLASS(TBOTableHash)
    DRAL_ENTITY_IDENTITY

public:

#define DRAL_TBO_TABLE_HASH_VALUES(N, P) \
    P(std::string, TypeName)             \
    P(std::string, Hash)
    DRAL_TBO_TABLE_HASH_VALUES(DRAL_NOTIFYING_ACCESSORS, DRAL_PLAIN_ACCESSORS)

private:
    friend struct FrameworkRegistration;

    DRAL_TBO_TABLE_HASH_VALUES(DRAL_ENTITY_FIELD, DRAL_ENTITY_FIELD)
};

}  // namespace dral
