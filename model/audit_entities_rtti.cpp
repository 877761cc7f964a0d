// The rt registration of the audit entities: each class with its entity marker, its members in
// declaration order, their columns, associations and attributes; then the other entity families.
#include "model/area.h"
#include "model/area_item.h"
#include "model/audit_file_parts.h"
#include "model/building_client_info.h"
#include "model/entity_registration.h"
#include "model/organization.h"
#include "model/program.h"
#include "model/user_extension.h"
#include "platform/rt/builder.h"

namespace dral {

// A friend of each entity class, so these functions can take member pointers to private fields.
// Each one builds a single rt class derived from TBOBaseObject in kAuditEntityUnit.
struct EntityRegistration {
    static void File() {
        using Self = TIBF_File;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_File", kAuditEntityUnit);
        // The entity marker's argument is the class's wire name, as the UserLink helper's
        // parameter name shows.
        builder.attr<EntityAttribute>("ZAV_File");
        // Every class registers its identity members before any other member.
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_FILE_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        builder.field("FAuditScriptDatas", &Self::FAuditScriptDatas)
            .attr<PropertyNameAttribute>("AuditScriptData")
            .property("AuditScriptData", &Self::GetAuditScriptData, &Self::SetAuditScriptData) DRAL_NO_HASH;
        // A read-only property with no field behind it, served by GetFullFileID.
        builder.property("FullFileID", &Self::GetFullFileID);
        // For a MappedBy list, the name given is the reference field on the element class that the
        // list inverts; here that is TIBF_Area::FFile, registered with column ZAV_Area_File_ID.
        // The file's child lists use Cascade::SaveMergeRemove, while the back references on the
        // children use Cascade::SaveMerge.
        ListField(builder, "FAreas", &Self::FAreas, JoinKind::MappedBy, "FFile", Cascade::SaveMergeRemove)
            .property("Areas", &Self::GetAreas);
        ListField(builder, "FUtilities", &Self::FUtilities, JoinKind::MappedBy, "FFile", Cascade::SaveMergeRemove)
            .property("Utilities", &Self::GetUtilities);
        // VisibleToUsers and AssignedToUsers both map by FFileBacklink, the reference that each
        // UserLink class registers; both lists carry MobileNoSyncAttribute.
        ListField(builder, "FVisibleToUsers", &Self::FVisibleToUsers, JoinKind::MappedBy, "FFileBacklink", Cascade::SaveMergeRemove)
            .attr<MobileNoSyncAttribute>()
            .property("VisibleToUsers", &Self::GetVisibleToUsers);
        // An explicit reference names its own join column. The building uses Cascade::SaveMerge,
        // while BuildingInfo and ClientInfo below use Cascade::SaveMergeRemove.
        ReferenceField(builder, "FBuilding", &Self::FBuilding, JoinKind::Explicit, "ZAV_File_Building_ID", Cascade::SaveMerge)
            .attr<MobileNoSyncAttribute>()
            .property("Building", &Self::GetBuilding, &Self::SetBuilding)
            .attr<NotifiesChangeAttribute>();
        ListField(builder, "FOperating_Schedules", &Self::FOperating_Schedules, JoinKind::MappedBy, "FFile", Cascade::SaveMergeRemove)
            .property("Operating_Schedules", &Self::GetOperating_Schedules);
        ListField(builder, "FAssignedToUsers", &Self::FAssignedToUsers, JoinKind::MappedBy, "FFileBacklink", Cascade::SaveMergeRemove)
            .attr<MobileNoSyncAttribute>()
            .property("AssignedToUsers", &Self::GetAssignedToUsers);
        ListField(builder, "FToDo", &Self::FToDo, JoinKind::MappedBy, "FBacklink", Cascade::SaveMergeRemove)
            .property("ToDo", &Self::GetToDo);
        ReferenceField(builder, "FBuildingInfo", &Self::FBuildingInfo, JoinKind::Explicit, "ZAV_File_BuildingInfo_ID",
                       Cascade::SaveMergeRemove)
            .property("BuildingInfo", &Self::GetBuildingInfo, &Self::SetBuildingInfo)
            .attr<NotifiesChangeAttribute>();
        ReferenceField(builder, "FClientInfo", &Self::FClientInfo, JoinKind::Explicit, "ZAV_File_ClientInfo_ID", Cascade::SaveMergeRemove)
            .property("ClientInfo", &Self::GetClientInfo, &Self::SetClientInfo)
            .attr<NotifiesChangeAttribute>();
        // The only reference here with SyncOIDOnlyAttribute; its property name "_Program" is the
        // one Set_Program passes to AssignReference.
        ReferenceField(builder, "FProgram", &Self::FProgram, JoinKind::Explicit, "ZAV_File_Program_ID", Cascade::SaveMerge)
            .attr<SyncOIDOnlyAttribute>()
            .attr<PropertyNameAttribute>("_Program")
            .property("_Program", &Self::Get_Program, &Self::Set_Program)
            .attr<NotifiesChangeAttribute>();
        // Registers GetRealPowerDensities as a method, not as a property.
        builder.method("GetRealPowerDensities", &Self::GetRealPowerDensities);
    }

    // The Files list inverts TIBF_File::FBuilding and cascades only SaveMerge, unlike the file's
    // own child lists.
    static void Building() {
        using Self = TIBF_Building;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_Building", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_Building");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_BUILDING_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ListField(builder, "FFiles", &Self::FFiles, JoinKind::MappedBy, "FBuilding", Cascade::SaveMerge)
            .property("Files", &Self::GetFiles);
    }

    static void Area() {
        using Self = TIBF_Area;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_Area", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_Area");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_AREA_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        builder.property("SquareFeet", &Self::GetSquareFeet) DRAL_DETAIL;
        // Ten of each slot kind, the same counts that TIBF_Area uses for its accessors and fields.
        DRAL_RT_REPEAT(10, DRAL_REGISTER_SLOT_NOTIFYING, NullableString, S100_)
        DRAL_RT_REPEAT(10, DRAL_REGISTER_SLOT_NOTIFYING, NullableDouble, F)
        DRAL_RT_REPEAT(10, DRAL_REGISTER_SLOT_NOTIFYING, NullableInteger, I)
        DRAL_RT_REPEAT(10, DRAL_REGISTER_SLOT_NOTIFYING, NullableBoolean, B)
        builder.field("FTags", &Self::FTags);
        ListField(builder, "FAreaItems", &Self::FAreaItems, JoinKind::MappedBy, "FArea", Cascade::SaveMergeRemove)
            .property("AreaItems", &Self::GetAreaItems) DRAL_DETAIL;
        // The property name "_File" is the one Set_File passes to AssignReference.
        ReferenceField(builder, "FFile", &Self::FFile, JoinKind::Explicit, "ZAV_Area_File_ID", Cascade::SaveMerge)
            .attr<PropertyNameAttribute>("_File")
            .property("_File", &Self::Get_File, &Self::Set_File)
            .attr<NotifiesChangeAttribute>() DRAL_DETAIL;
    }

    static void AreaItem() {
        using Self = TIBF_AreaItem;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_AreaItem", kAuditEntityUnit);
        // Groups in the order string are separated by "~~##~~": General, Deemed Savings,
        // Financial. The groups Recommendation Item, Energy Consumption Rate and Control Savings,
        // which area-item values also use, are not in it.
        builder.attr<EntityAttribute>("ZAV_AreaItem")
            .attr<DisplayNameAttribute>("Item")
            .attr<DisplayGroupOrderAttribute>("General~~##~~Deemed Savings~~##~~Financial");
        DRAL_REGISTER_IDENTITY
        builder.field("FClassIdentifier", &Self::FClassIdentifier)
            .property("ClassIdentifier", &Self::GetStoredClassIdentifier, &Self::SetClassIdentifier)
            .attr<NotifiesChangeAttribute>() DRAL_DISPLAY("Class Identifier") DRAL_HIDDEN DRAL_SIZE(64);
        DRAL_TIBF_AREA_ITEM_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ReferenceField(builder, "FArea", &Self::FArea, JoinKind::Explicit, "ZAV_AreaItem_Area_ID", Cascade::SaveMerge)
            .property("Area", &Self::GetArea, &Self::SetArea)
            .attr<NotifiesChangeAttribute>() DRAL_DISPLAY("Area") DRAL_NO_HASH;
        // Like Area above, this reference carries DRAL_NO_HASH; it also carries
        // MobileNoSyncAttribute.
        ReferenceField(builder, "FOrganization", &Self::FOrganization, JoinKind::Explicit, "ZAV_AreaItem_Organization_ID",
                       Cascade::SaveMerge)
            .attr<MobileNoSyncAttribute>()
            .property("Organization", &Self::GetOrganization, &Self::SetOrganization)
            .attr<NotifiesChangeAttribute>() DRAL_DISPLAY("Organization") DRAL_NO_HASH;
        // Mapped by TIBF_ControlAreaItem::FControl, which is registered in ControlAreaItem.
        ListField(builder, "FControlledItems", &Self::FControlledItems, JoinKind::MappedBy, "FControl", Cascade::SaveMergeRemove)
            .property("ControlledItems", &Self::GetControlledItems) DRAL_DISPLAY("Controlled Items") DRAL_HIDDEN
                DRAL_NO_HASH;
        // Explicit columns: SUNLIMITED_1 with length -1, and S8000_1 with length 8000 and
        // DRAL_SIZE(8000).
        builder.field("FSUnlimited_1", &Self::FSUnlimited_1)
            .attr<ColumnAttribute>("SUNLIMITED_1", -1)
            .property("SUnlimited_1", &Self::GetSUnlimited_1, &Self::SetSUnlimited_1)
            .attr<NotifiesChangeAttribute>();
        builder.field("FS8000_1", &Self::FS8000_1)
            .attr<ColumnAttribute>("S8000_1", 8000)
            .property("S8000_1", &Self::GetS8000_1, &Self::SetS8000_1)
            .attr<NotifiesChangeAttribute>() DRAL_SIZE(8000);
        // These counts and the width 100 repeat DRAL_TIBF_AREA_ITEM_SLOTS by hand: 50 text slots
        // with columns, 70 doubles, 20 integers, 50 booleans registered directly and 10 expression
        // texts. Each count must match that table.
        DRAL_RT_REPEAT(50, DRAL_REGISTER_SLOT_COLUMN, NullableString, S100_, 100, DRAL_SIZE(100))
        DRAL_RT_REPEAT(70, DRAL_REGISTER_SLOT_NOTIFYING, NullableDouble, F)
        DRAL_RT_REPEAT(20, DRAL_REGISTER_SLOT_NOTIFYING, NullableInteger, I)
        DRAL_RT_REPEAT(50, DRAL_REGISTER_SLOT_DIRECT, NullableBoolean, B)
        DRAL_RT_REPEAT(10, DRAL_REGISTER_SLOT_NOTIFYING, NullableString, SExpressions, DRAL_NO_HASH)
        builder.field("FOtherCosts", &Self::FOtherCosts);
    }

    // The five expression slots come before the value slots here, and the S100_ slots use the
    // notifying form with DRAL_SIZE(100) rather than explicit columns; the counts 50, 70, 20 and
    // 50 are those of area items.
    static void BuildingInfo() {
        using Self = TIBF_BuildingInfo;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_BuildingInfo", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_BuildingInfo")
            .attr<DisplayNameAttribute>("Building Info")
            .attr<DisplayGroupOrderAttribute>("General");
        DRAL_REGISTER_IDENTITY
        builder.field("FClassIdentifier", &Self::FClassIdentifier)
            .property("ClassIdentifier", &Self::GetStoredClassIdentifier, &Self::SetClassIdentifier)
            .attr<NotifiesChangeAttribute>() DRAL_DISPLAY("Class Identifier") DRAL_HIDDEN;
        DRAL_TIBF_BUILDING_INFO_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        DRAL_RT_REPEAT(5, DRAL_REGISTER_SLOT_NOTIFYING, NullableString, SExpressions)
        DRAL_RT_REPEAT(50, DRAL_REGISTER_SLOT_NOTIFYING, NullableString, S100_, DRAL_SIZE(100))
        DRAL_RT_REPEAT(70, DRAL_REGISTER_SLOT_NOTIFYING, NullableDouble, F)
        DRAL_RT_REPEAT(20, DRAL_REGISTER_SLOT_NOTIFYING, NullableInteger, I)
        DRAL_RT_REPEAT(50, DRAL_REGISTER_SLOT_DIRECT, NullableBoolean, B)
    }

    // Registers its expression slots in the plain form, unlike building information, with 30 slots
    // each of doubles, integers and booleans; its group order is an empty string.
    static void ClientInfo() {
        using Self = TIBF_ClientInfo;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_ClientInfo", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_ClientInfo")
            .attr<DisplayNameAttribute>("Client Info")
            .attr<DisplayGroupOrderAttribute>("");
        DRAL_REGISTER_IDENTITY
        builder.field("FClassIdentifier", &Self::FClassIdentifier)
            .property("ClassIdentifier", &Self::GetStoredClassIdentifier, &Self::SetClassIdentifier)
            .attr<NotifiesChangeAttribute>() DRAL_DISPLAY("Class Identifier") DRAL_HIDDEN;
        DRAL_TIBF_CLIENT_INFO_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        DRAL_RT_REPEAT(5, DRAL_REGISTER_SLOT_PLAIN, NullableString, SExpressions)
        DRAL_RT_REPEAT(50, DRAL_REGISTER_SLOT_NOTIFYING, NullableString, S100_, DRAL_SIZE(100))
        DRAL_RT_REPEAT(30, DRAL_REGISTER_SLOT_NOTIFYING, NullableDouble, F)
        DRAL_RT_REPEAT(30, DRAL_REGISTER_SLOT_NOTIFYING, NullableInteger, I)
        DRAL_RT_REPEAT(30, DRAL_REGISTER_SLOT_DIRECT, NullableBoolean, B)
    }

    // TIBF_ToDo::FBacklink is the reference that TIBF_File::FToDo maps by.
    static void ToDo() {
        using Self = TIBF_ToDo;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_ToDo", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_ToDo").attr<DisplayNameAttribute>("To Do").attr<DisplayGroupOrderAttribute>("");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_TO_DO_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ReferenceField(builder, "FBacklink", &Self::FBacklink, JoinKind::Explicit, "ZAV_ToDo_Backlink_ID", Cascade::SaveMerge)
            .property("Backlink", &Self::GetBacklink, &Self::SetBacklink)
            .attr<NotifiesChangeAttribute>() DRAL_DISPLAY("Backlink");
    }

    // The field is named FJSONDatd but is registered under the property name JSONData, which its
    // accessors also use.
    static void Utility() {
        using Self = TIBF_Utility;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_Utility", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_Utility");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_UTILITY_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        builder.field("FJSONDatd", &Self::FJSONDatd)
            .attr<PropertyNameAttribute>("JSONData")
            .property("JSONData", &Self::GetJSONData, &Self::SetJSONData)
            .attr<NotifiesChangeAttribute>();
        ReferenceField(builder, "FFile", &Self::FFile, JoinKind::Explicit, "ZAV_Utility_File_ID", Cascade::SaveMerge)
            .attr<PropertyNameAttribute>("_File")
            .property("_File", &Self::Get_File, &Self::Set_File)
            .attr<NotifiesChangeAttribute>();
        // Inverse of TIBF_TieredCost::FUtility, which is registered in TieredCost.
        ListField(builder, "FTieredCosts", &Self::FTieredCosts, JoinKind::MappedBy, "FUtility", Cascade::SaveMergeRemove)
            .property("TieredCosts", &Self::GetTieredCosts);
    }

    static void TieredCost() {
        using Self = TIBF_TieredCost;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_TieredCost", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_TieredCost");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_TIERED_COST_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ReferenceField(builder, "FUtility", &Self::FUtility, JoinKind::Explicit, "ZAV_TieredCost_Utility_ID", Cascade::SaveMerge)
            .property("Utility", &Self::GetUtility, &Self::SetUtility)
            .attr<NotifiesChangeAttribute>();
    }

    // TIBF_File::FOperating_Schedules is the list that maps by this class's FFile.
    static void OperatingSchedule() {
        using Self = TIBF_OperatingSchedule;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_OperatingSchedule", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_OperatingSchedule");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_OPERATING_SCHEDULE_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ReferenceField(builder, "FFile", &Self::FFile, JoinKind::Explicit, "ZAV_OperatingSchedule_File_ID", Cascade::SaveMerge)
            .attr<PropertyNameAttribute>("_File")
            .property("_File", &Self::Get_File, &Self::Set_File)
            .attr<NotifiesChangeAttribute>();
    }

    // Shared by both user-link classes, which differ only in class name, wire name and join
    // column. The builder's type depends on Self, so calls to the member template attr need the
    // template keyword.
    template <class Self>
    static void UserLink(const char* className, const char* wireName, const char* joinColumn) {
        rt::ClassBuilder<Self, TBOBaseObject> builder(className, kAuditEntityUnit);
        builder.template attr<EntityAttribute>(wireName);
        DRAL_REGISTER_IDENTITY
        ReferenceField(builder, "FFileBacklink", &Self::FFileBacklink, JoinKind::Explicit, joinColumn, Cascade::SaveMerge)
            .property("FileBacklink", &Self::GetFileBacklink, &Self::SetFileBacklink)
            .template attr<NotifiesChangeAttribute>();
    }

    // FControl is registered before the value list; TIBF_AreaItem::FControlledItems maps by it.
    static void ControlAreaItem() {
        using Self = TIBF_ControlAreaItem;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_ControlAreaItem", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_ControlAreaItem");
        DRAL_REGISTER_IDENTITY
        ReferenceField(builder, "FControl", &Self::FControl, JoinKind::Explicit, "ZAV_ControlAreaItem_Control_ID", Cascade::SaveMerge)
            .property("Control", &Self::GetControl, &Self::SetControl)
            .attr<NotifiesChangeAttribute>();
        DRAL_TIBF_CONTROL_AREA_ITEM_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
    }

    // FullProjectID is a read-only computed property.
    static void Project() {
        using Self = TIBF_Project;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_Project", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_Project");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_PROJECT_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        builder.property("FullProjectID", &Self::GetFullProjectID);
    }

    static void OrganizationStateStore() {
        using Self = TIBF_OrganizationStateStore;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_OrganizationStateStore", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_OrganizationStateStore");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_ORGANIZATION_STATE_STORE_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ReferenceField(builder, "FOrganization", &Self::FOrganization, JoinKind::Explicit,
                       "ZAV_OrganizationStateStore_Organization_ID", Cascade::SaveMerge)
            .property("Organization", &Self::GetOrganization, &Self::SetOrganization)
            .attr<NotifiesChangeAttribute>();
    }

    // Unlike the other back references in this file, Backlink is registered without
    // NotifiesChangeAttribute.
    static void TimeRecord() {
        using Self = TIBF_TimeRecord;
        rt::ClassBuilder<Self, TBOBaseObject> builder("TIBF_TimeRecord", kAuditEntityUnit);
        builder.attr<EntityAttribute>("ZAV_TimeRecord");
        DRAL_REGISTER_IDENTITY
        DRAL_TIBF_TIME_RECORD_VALUES(DRAL_REGISTER_NOTIFYING, DRAL_REGISTER_PLAIN)
        ReferenceField(builder, "FBacklink", &Self::FBacklink, JoinKind::Explicit, "ZAV_TimeRecord_Backlink_ID",
                       Cascade::SaveMerge)
            .property("Backlink", &Self::GetBacklink, &Self::SetBacklink);
    }
};

// Registers the three enums before any class, then each entity class once, in the order below.
void RegisterAuditFileEntities() {
    // The first eight names are in the same order as the prefixes in TIBF_File::GetFullFileID (SA,
    // CSA, PL, CPL, APL, IN, CIN, VE). The four NoTransformations names follow, and GetFullFileID
    // gives them no prefix.
    rt::registerEnum<TEnumFileType>(
        "TEnumFileType", kAuditEntityUnit,
        {"SiteAssessmentData", "ConsolidatedSiteAssessmentData", "ProposalData", "ConsolidatedProposalData",
         "AcceptedProposalData", "InstallationData", "ConsolidatedInstallationData", "VerificationData",
         "SiteAssessmentDataNoTransformations", "InstallationDataNoTransformations",
         "VerificationDataNoTransformations", "CallbackNoTransformations"});
    rt::registerEnum<TEnumFileState>("TEnumFileState", kAuditEntityUnit, {"New", "InProgress", "Done"});
    rt::registerEnum<TEnumTimeRecordSource>("TEnumTimeRecordSource", kAuditEntityUnit, {"DRAL", "Portal"});
    EntityRegistration::File();
    EntityRegistration::Building();
    EntityRegistration::Area();
    EntityRegistration::AreaItem();
    EntityRegistration::ControlAreaItem();
    EntityRegistration::BuildingInfo();
    EntityRegistration::ClientInfo();
    EntityRegistration::ToDo();
    EntityRegistration::Utility();
    EntityRegistration::TieredCost();
    EntityRegistration::OperatingSchedule();
    // Each join column is the FFileBacklink column that TIBF_File's AssignedToUsers or
    // VisibleToUsers list maps by.
    EntityRegistration::UserLink<TIBF_UserLinkAssignedToUsers>(
        "TIBF_UserLinkAssignedToUsers", "ZAV_UserLinkAssignedToUsers", "ZAV_UserLinkAssignedToUsers_FileBacklink_ID");
    EntityRegistration::UserLink<TIBF_UserLinkVisibleToUsers>(
        "TIBF_UserLinkVisibleToUsers", "ZAV_UserLinkVisibleToUsers", "ZAV_UserLinkVisibleToUsers_FileBacklink_ID");
    EntityRegistration::Project();
    EntityRegistration::OrganizationStateStore();
    EntityRegistration::TimeRecord();
}

}  // namespace dral
