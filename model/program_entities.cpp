// The program, class-mapping, value-list and user-extension entities: constructors and their
// rt registration.
#include "model/audit_file_parts.h"
#include "model/class_mapping.h"
#include "model/entity_registration.h"
#include "model/program.h"
#include "model/user_extension.h"
#include "platform/rt/builder.h"

namespace dral {

// ProgramRegistration holds one static method per entity class. Each builds that class's rt
// registration: entity marker, identity, values and associations.
struct ProgramRegistration {
    // The stored `ClassIdentifier` of the mapping and value-list classes.
    template <class Self>
    static void RegisterClassIdentifier(rt::ClassBuilder<Self, TBOBaseObject>& builder) {
        // The builder is a dependent type here, so the attr call needs the template keyword. The
        // property's getter is GetStoredClassIdentifier, meaning the registered property reads the
        // stored field. This helper is shared by the class-mapping, value-list-mapping and
        // value-list classes.
        builder.field("FClassIdentifier", &Self::FClassIdentifier)
            .property("ClassIdentifier", &Self::GetStoredClassIdentifier, &Self::SetClassIdentifier)
            .template attr<NotifiesChangeAttribute>();
    }

    static void Program() {
        using Self = TIBF_Program;
        // With no identity column given, EntityAttribute("ZAV_Program") gets the identity column
        // "ZAV_Program_ID".
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_Program", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_Program");
        // The two repeats register all ten expression slots as plain values.
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_PROGRAM_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        DRAL_RT_REPEAT(5, DRAL_REGISTER_SLOT_PLAIN, NullableString, SExpressionsBuildingInfoForNewFiles)
        DRAL_RT_REPEAT(5, DRAL_REGISTER_SLOT_PLAIN, NullableString, SExpressionsClientInfoForNewFiles)
        ReferenceField(builder, "FOwner", &Self::FOwner, JoinKind::Explicit, "ZAV_Program_Owner_ID", Cascade::SaveMerge)
            .attr<MobileNoSyncAttribute>()
            .property("Owner", &Self::GetOwner, &Self::SetOwner)
            .attr<NotifiesChangeAttribute>();
    }

    // An empty name with JoinKind::Derived leaves the join column to the naming rule. That column
    // lies in the child's table and combines the field with the owner table and owner identity.
    // For the field part, "FClassMappings" loses its "F" and gains "_" before the "M" that follows
    // "s", giving "CLASS_MAPPINGS".
    static void ClassMappingModule() {
        using Self = TIBF_AreaItemClassMappingModule;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_AreaItemClassMappingModule", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_AreaItemClassMappingModule");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_AREA_ITEM_CLASS_MAPPING_MODULE_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ListField(builder, "FClassMappings", &Self::FClassMappings, JoinKind::Derived, "", Cascade::SaveMergeRemove)
            .property("ClassMappings", &Self::GetClassMappings);
    }

    // The property list is joined the same derived way. SaveMergeRemove removes a mapping's
    // properties along with it.
    static void ClassMapping() {
        using Self = TIBF_AreaItemClassMapping;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_AreaItemClassMapping", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_AreaItemClassMapping");
        DRAL_REGISTER_IDENTITY
        RegisterClassIdentifier(builder);
        DRAL_TIBF_AREA_ITEM_CLASS_MAPPING_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ListField(builder, "FProperties", &Self::FProperties, JoinKind::Derived, "", Cascade::SaveMergeRemove)
            .property("Properties", &Self::GetProperties);
    }

    // FName is registered by itself because it carries an explicit ColumnAttribute. That fixes the
    // column name as "Name" with a declared length of 500, rather than leaving the column to the
    // naming rule. Its setter still notifies.
    static void MappingProperty() {
        using Self = TIBF_MappingProperty;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_MappingProperty", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_MappingProperty");
        DRAL_REGISTER_IDENTITY
        builder.field("FName", &Self::FName)
            .attr<ColumnAttribute>("Name", 500)
            .property("Name", &Self::GetName, &Self::SetName)
            .attr<NotifiesChangeAttribute>();
        DRAL_TIBF_MAPPING_PROPERTY_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }

    // A value-list mapping has only its identity, the shared class identifier and its value list.
    static void ValueListMapping() {
        using Self = TIBF_ValueListMapping;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_ValueListMapping", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_ValueListMapping");
        DRAL_REGISTER_IDENTITY
        RegisterClassIdentifier(builder);
        DRAL_TIBF_VALUE_LIST_MAPPING_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }

    // The organisation reference uses a derived join column and Loading::WithRow, so it is read
    // with the value list's own row. It is marked no-sync, and unlike the owner reference of the
    // program, its property carries no NotifiesChangeAttribute.
    static void ValueList() {
        using Self = TIBF_ValueList;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_ValueList", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_ValueList");
        DRAL_REGISTER_IDENTITY
        RegisterClassIdentifier(builder);
        DRAL_TIBF_VALUE_LIST_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ReferenceField(builder, "FOrganization", &Self::FOrganization, JoinKind::Derived, "", Cascade::SaveMerge,
                       Loading::WithRow)
            .attr<MobileNoSyncAttribute>()
            .property("Organization", &Self::GetOrganization, &Self::SetOrganization);
    }

    // The class-state list uses the explicit "LIST_..." column. For a list, that column lies in
    // the class-state table, so each class-state row points back to its user state.
    static void LibrarySyncUserState() {
        using Self = TIBF_LibrarySyncUserState;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_LibrarySyncUserState", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_LibrarySyncUserState");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_LIBRARY_SYNC_USER_STATE_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ListField(builder, "FClassStates", &Self::FClassStates, JoinKind::Explicit,
                  "LIST_ZAV_LibrarySyncUserState_ClassStates_ID", Cascade::SaveMergeRemove)
            .property("ClassStates", &Self::GetClassStates);
    }

    // A class state has only its identity and values. The user state's list column is what joins
    // it.
    static void LibrarySyncClassState() {
        using Self = TIBF_LibrarySyncClassState;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_LibrarySyncClassState", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_LibrarySyncClassState");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_LIBRARY_SYNC_CLASS_STATE_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }

    static void UserRequest() {
        using Self = TIBF_UserRequest;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_UserRequest", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_UserRequest");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_USER_REQUEST_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }

    // The base is TIQF_UserExtension, and passing true with "IQF_UserExtension_ID" reuses the
    // base's identity. That is why there is no DRAL_REGISTER_IDENTITY here. AnchorAttribute is set
    // on this class only in this file.
    static void UserExtension() {
        using Self = TIBF_UserExtension;
        rt::ClassBuilder<Self, TIQF_UserExtension> builder("TIBF_UserExtension", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_UserExtension", "IQF_UserExtension_ID", true).attr<AnchorAttribute>();
        // Both mobile fields are no-sync. Their setters carry no change notification.
        builder.field("FMobileAppID", &Self::FMobileAppID)
            .attr<MobileNoSyncAttribute>()
            .property("MobileAppID", &Self::GetMobileAppID, &Self::SetMobileAppID);
        builder.field("FMobileDeviceName", &Self::FMobileDeviceName)
            .attr<MobileNoSyncAttribute>()
            .property("MobileDeviceName", &Self::GetMobileDeviceName, &Self::SetMobileDeviceName);
        // Transfer files are the only association of the user extension without
        // MobileNoSyncAttribute. Their rows hold the explicit "LIST_..." column.
        ListField(builder, "FTransferFiles", &Self::FTransferFiles, JoinKind::Explicit,
                  "LIST_ZAV_UserExtension_TransferFiles_ID", Cascade::SaveMergeRemove)
            .property("TransferFiles", &Self::GetTransferFiles);
        // Usage records are joined through the children's own FBacklink reference. Removing the
        // user extension removes them too.
        ListField(builder, "FUsageRecords", &Self::FUsageRecords, JoinKind::MappedBy, "FBacklink", Cascade::SaveMergeRemove)
            .attr<MobileNoSyncAttribute>()
            .property("UsageRecords", &Self::GetUsageRecords);
        // This is the only reference in this file registered with SaveMergeRemove. Removing the
        // user extension also removes its sync state. Its explicit column lies in the user
        // extension's table.
        ReferenceField(builder, "FSyncUserState", &Self::FSyncUserState, JoinKind::Explicit,
                       "ZAV_UserExtension_SyncUserState_ID", Cascade::SaveMergeRemove)
            .attr<MobileNoSyncAttribute>()
            .property("SyncUserState", &Self::GetSyncUserState, &Self::SetSyncUserState);
        ListField(builder, "FUserRequests", &Self::FUserRequests, JoinKind::Derived, "", Cascade::SaveMergeRemove)
            .attr<MobileNoSyncAttribute>()
            .property("UserRequests", &Self::GetUserRequests);
    }
};

// The program comes first. The user extension, whose associations target the transfer-file, usage,
// sync-state and request classes, comes last.
void RegisterProgramEntities() {
    ProgramRegistration::Program();
    ProgramRegistration::ClassMappingModule();
    ProgramRegistration::ClassMapping();
    ProgramRegistration::MappingProperty();
    ProgramRegistration::ValueListMapping();
    ProgramRegistration::ValueList();
    ProgramRegistration::LibrarySyncUserState();
    ProgramRegistration::LibrarySyncClassState();
    ProgramRegistration::UserRequest();
    ProgramRegistration::UserExtension();
}

}  // namespace dral
