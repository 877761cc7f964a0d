// The framework entities: constructors and their rt registration.
#include "model/organization.h"

#include "model/audit_file.h"
#include "model/entity_registration.h"
#include "platform/rt/builder.h"

namespace dral {

// FrameworkRegistration is declared a friend in every entity class of organization.h, which lets
// it take member pointers to their private fields. Each static method builds the rt registration
// of one class: its base, its unit, its entity marker, its identity, its values and its
// associations.
struct FrameworkRegistration {
    static void Organization() {
        using Self = TIQF_Organization;
        // The wire name "IQF_Organization" carries no "T". With no identity column given,
        // EntityAttribute makes it "IQF_Organization_ID".
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIQF_Organization", kOrganizationEntityUnit);
        builder.attr<EntityAttribute>("IQF_Organization");
        // Every entry in the organisation's value list is N, so every value gets a notifying
        // registration. The parent reference is a self-reference whose explicit column lies in the
        // organisation's own table. With only SaveMerge, removing a child organisation leaves its
        // parent alone.
        DRAL_REGISTER_IDENTITY
        DRAL_TIQF_ORGANIZATION_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ReferenceField(builder, "FIsSubOrganizationOf", &Self::FIsSubOrganizationOf, JoinKind::Explicit,
                       "IQF_Organization_IsSubOrganizationOf_ID", Cascade::SaveMerge)
            .property("IsSubOrganizationOf", &Self::GetIsSubOrganizationOf, &Self::SetIsSubOrganizationOf)
            .attr<NotifiesChangeAttribute>();
        // The information items hold no list column. Their own FOrganization reference, registered
        // below, is what joins them. SaveMergeRemove means removing the organisation also removes
        // its items. The property has a getter only.
        ListField(builder, "FOrganizationInformationItems", &Self::FOrganizationInformationItems, JoinKind::MappedBy,
                  "FOrganization", Cascade::SaveMergeRemove)
            .property("OrganizationInformationItems", &Self::GetOrganizationInformationItems);
    }

    // This item's FOrganization is the field that the organisation's list is mapped by, so its
    // column "IQF_OrganizationInformationItem_Organization_ID" in the item's table joins both
    // sides.
    static void OrganizationInformationItem() {
        using Self = TIQF_OrganizationInformationItem;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIQF_OrganizationInformationItem", kOrganizationEntityUnit);
        builder.attr<EntityAttribute>("IQF_OrganizationInformationItem");
        DRAL_REGISTER_IDENTITY
        ReferenceField(builder, "FOrganization", &Self::FOrganization, JoinKind::Explicit,
                       "IQF_OrganizationInformationItem_Organization_ID", Cascade::SaveMerge)
            .property("Organization", &Self::GetOrganization, &Self::SetOrganization)
            .attr<NotifiesChangeAttribute>();
    }

    // Identity only. TIBF_UserExtension in program_entities.cpp builds on this class and shares
    // its "IQF_UserExtension_ID" identity.
    static void UserExtension() {
        using Self = TIQF_UserExtension;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIQF_UserExtension", kOrganizationEntityUnit);
        builder.attr<EntityAttribute>("IQF_UserExtension");
        DRAL_REGISTER_IDENTITY
    }

    static void OrganizationExtension() {
        using Self = TIQF_OrganizationExtension;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIQF_OrganizationExtension", kOrganizationEntityUnit);
        builder.attr<EntityAttribute>("IQF_OrganizationExtension");
        DRAL_REGISTER_IDENTITY
        ReferenceField(builder, "FOrganizationLink", &Self::FOrganizationLink, JoinKind::Explicit,
                       "IQF_OrganizationExtension_OrganizationLink_ID", Cascade::SaveMerge)
            .property("OrganizationLink", &Self::GetOrganizationLink, &Self::SetOrganizationLink)
            .attr<NotifiesChangeAttribute>();
    }

    // The class is registered under the audit unit, though its base is a framework class.
    static void OrganizationExtensionForBuildings() {
        using Self = TIBF_OrganizationExtensionForBuildings;
        rt::ClassBuilder<Self, TIQF_OrganizationExtension> builder("TIBF_OrganizationExtensionForBuildings",
                                                                   kAuditEntityUnit);
        // Passing true with the base's identity column makes this class reuse
        // "IQF_OrganizationExtension_ID". That is why no DRAL_REGISTER_IDENTITY follows. Both
        // values are P, so they register plain, each with its value-list attribute.
        builder.attr<EntityAttribute>("ZAV_OrganizationExtensionForBuildings", "IQF_OrganizationExtension_ID", true);
        DRAL_TIBF_ORGANIZATION_EXTENSION_FOR_BUILDINGS_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }

    static void ErrorLogEntry() {
        using Self = TIQF_ErrorLogEntry;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIQF_ErrorLogEntry", kOrganizationEntityUnit);
        builder.attr<EntityAttribute>("IQF_ErrorLogEntry");
        DRAL_REGISTER_IDENTITY
        DRAL_TIQF_ERROR_LOG_ENTRY_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }

    // The unit is the literal "UBOTableHash" rather than one of the unit constants.
    // StandAlonePersistenceAttribute goes with the header's note that the hash texts are stored on
    // their own.
    static void TableHash() {
        using Self = TBOTableHash;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TBOTableHash", "UBOTableHash");
        builder.attr<EntityAttribute>("BOTableHash").attr<StandAlonePersistenceAttribute>();
        DRAL_REGISTER_IDENTITY
        DRAL_TBO_TABLE_HASH_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }
};

// Each base class is registered before its subclass here: OrganizationExtension comes before
// OrganizationExtensionForBuildings.
void RegisterFrameworkEntities() {
    FrameworkRegistration::Organization();
    FrameworkRegistration::OrganizationInformationItem();
    FrameworkRegistration::UserExtension();
    FrameworkRegistration::OrganizationExtension();
    FrameworkRegistration::OrganizationExtensionForBuildings();
    FrameworkRegistration::ErrorLogEntry();
    FrameworkRegistration::TableHash();
}

}  // namespace dral
