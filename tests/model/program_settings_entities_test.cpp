// The program, class-mapping, value-list, user-extension, organisation and settings entities:
// owned lists, which setters notify, the markers other layers read, and every association's
// loading and cascade.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/area_item.h"
#include "model/audit_file_parts.h"
#include "model/class_mapping.h"
#include "model/entity_metadata.h"
#include "model/organization.h"
#include "model/program.h"
#include "model/settings.h"
#include "model/user_extension.h"
#include "platform/rt/value.h"
#include "tests/model/entity_notifications.h"

namespace dral {
namespace {

// "Class.Field" of every member of a registered entity class (own fields only) that carries A.
template <class A>
std::set<std::string> FieldsMarkedWith() {
    // The owner check skips inherited fields, so each field is listed only under the class that
    // declares it, under its field name.
    std::set<std::string> marked;
    for (const EntityMetadata* entity : RegisteredEntities())
        for (const PersistentMember& member : entity->members())
            if (member.field->owner() == &entity->type() && member.field->hasAttribute<A>())
                marked.insert(entity->className() + "." + member.fieldName());
    return marked;
}

template <class A>
std::set<std::string> PropertiesMarkedWith() {
    std::set<std::string> marked;
    // The key uses the property name, not the field name.
    for (const EntityMetadata* entity : RegisteredEntities())
        for (const auto& property : entity->type().properties())
            if (property->hasAttribute<A>()) marked.insert(entity->className() + "." + property->name());
    return marked;
}

template <class A>
std::set<std::string> ClassesMarkedWith() {
    std::set<std::string> marked;
    // A class appears when its own type carries the marker.
    for (const EntityMetadata* entity : RegisteredEntities())
        if (entity->type().findAttribute<A>()) marked.insert(entity->className());
    return marked;
}

// Each set is compared whole, so a marker added or removed on any registered class makes this test
// fail.
TEST(EntityMarkersTest, SyncPasswordAnchorAndStandAloneMarkersSitWhereListed) {
    EXPECT_EQ(FieldsMarkedWith<MobileNoSyncAttribute>(),
              (std::set<std::string>{"TIBF_File.FVisibleToUsers", "TIBF_File.FBuilding", "TIBF_File.FAssignedToUsers",
                                     "TIBF_AreaItem.FOrganization", "TIBF_Program.FOwner", "TIBF_ValueList.FOrganization",
                                     "TIBF_UserExtension.FMobileAppID", "TIBF_UserExtension.FMobileDeviceName",
                                     "TIBF_UserExtension.FUsageRecords", "TIBF_UserExtension.FSyncUserState",
                                     "TIBF_UserExtension.FUserRequests"}));
    EXPECT_EQ(FieldsMarkedWith<SyncOIDOnlyAttribute>(), (std::set<std::string>{"TIBF_File.FProgram"}));
    // The two synchronisation markers sit on fields, never on properties.
    EXPECT_TRUE(PropertiesMarkedWith<MobileNoSyncAttribute>().empty());
    EXPECT_TRUE(PropertiesMarkedWith<SyncOIDOnlyAttribute>().empty());

    // The password marker is on properties, unlike the synchronisation markers, and covers
    // `PortalOid` as well as `Password`.
    EXPECT_EQ(PropertiesMarkedWith<PasswordAttribute>(),
              (std::set<std::string>{"TQOSettings.Password", "TQOSettings.PortalOid"}));
    EXPECT_EQ(ClassesMarkedWith<AnchorAttribute>(), (std::set<std::string>{"TIBF_UserExtension"}));
    EXPECT_EQ(ClassesMarkedWith<StandAlonePersistenceAttribute>(),
              (std::set<std::string>{"TQOSettings", "TQOFileState", "TQOSyncState", "TQOUserData", "TBOTableHash"}));

    // `BusinessFunction` must carry a value-list marker that names its list type and allows manual
    // entries.
    const auto* business = MetadataOf(rt::classOf<TIBF_OrganizationExtensionForBuildings>())
                               ->property("BusinessFunction")
                               ->attribute<ValueListAttribute>();
    ASSERT_NE(business, nullptr);
    EXPECT_EQ(business->TypeName(), "ZAV_VL_OrganizationBusinessFunction");
    EXPECT_TRUE(business->AllowManualEntries());
}

// One association of the documented mapping.
struct AssociationRow {
    // Uses the field name, as `FieldsMarkedWith` builds its keys.
    const char* member;  // "Class.Field"
    AssociationKind kind;
    Loading loading;
    Cascade cascade;
};

constexpr auto kRef = AssociationKind::Reference;
constexpr auto kList = AssociationKind::List;
constexpr auto kLazy = Loading::Lazy;
// Saved and merged with the owner but not removed with it.
constexpr auto kKeep = Cascade::SaveMerge;
// Saved, merged and also removed with the owner.
constexpr auto kOwn = Cascade::SaveMergeRemove;

// Only `TQOSettings.FFileStates` loads eagerly, and only `TIBF_ValueList.FOrganization` loads with
// the row; all the other associations load lazily.
TEST(EntityMarkersTest, EveryAssociationLoadsAndCascadesAsMapped) {
    const AssociationRow rows[] = {
        {"TIQF_Organization.FOrganizationInformationItems", kList, kLazy, kOwn},
        {"TIQF_Organization.FIsSubOrganizationOf", kRef, kLazy, kKeep},
        {"TIQF_OrganizationInformationItem.FOrganization", kRef, kLazy, kKeep},
        {"TIQF_OrganizationExtension.FOrganizationLink", kRef, kLazy, kKeep},
        {"TQOSettings.FFileStates", kList, Loading::Eager, kOwn},
        {"TQOSettings.FSyncState", kRef, kLazy, kOwn},
        {"TQOSettings.FUserData", kRef, kLazy, kOwn},
        {"TIBF_File.FAreas", kList, kLazy, kOwn},
        {"TIBF_File.FUtilities", kList, kLazy, kOwn},
        {"TIBF_File.FVisibleToUsers", kList, kLazy, kOwn},
        {"TIBF_File.FBuilding", kRef, kLazy, kKeep},
        {"TIBF_File.FOperating_Schedules", kList, kLazy, kOwn},
        {"TIBF_File.FAssignedToUsers", kList, kLazy, kOwn},
        {"TIBF_File.FToDo", kList, kLazy, kOwn},
        {"TIBF_File.FProgram", kRef, kLazy, kKeep},
        {"TIBF_File.FBuildingInfo", kRef, kLazy, kOwn},
        {"TIBF_File.FClientInfo", kRef, kLazy, kOwn},
        {"TIBF_Building.FFiles", kList, kLazy, kKeep},
        {"TIBF_Area.FFile", kRef, kLazy, kKeep},
        {"TIBF_Area.FAreaItems", kList, kLazy, kOwn},
        {"TIBF_AreaItem.FArea", kRef, kLazy, kKeep},
        {"TIBF_AreaItem.FOrganization", kRef, kLazy, kKeep},
        {"TIBF_AreaItem.FControlledItems", kList, kLazy, kOwn},
        {"TIBF_ControlAreaItem.FControl", kRef, kLazy, kKeep},
        {"TIBF_ToDo.FBacklink", kRef, kLazy, kKeep},
        {"TIBF_Utility.FFile", kRef, kLazy, kKeep},
        {"TIBF_Utility.FTieredCosts", kList, kLazy, kOwn},
        {"TIBF_TieredCost.FUtility", kRef, kLazy, kKeep},
        {"TIBF_OperatingSchedule.FFile", kRef, kLazy, kKeep},
        {"TIBF_UserLinkAssignedToUsers.FFileBacklink", kRef, kLazy, kKeep},
        {"TIBF_UserLinkVisibleToUsers.FFileBacklink", kRef, kLazy, kKeep},
        {"TIBF_Program.FOwner", kRef, kLazy, kKeep},
        {"TIBF_OrganizationStateStore.FOrganization", kRef, kLazy, kKeep},
        {"TIBF_TimeRecord.FBacklink", kRef, kLazy, kKeep},
        {"TIBF_LibrarySyncUserState.FClassStates", kList, kLazy, kOwn},
        {"TIBF_UserExtension.FUsageRecords", kList, kLazy, kOwn},
        {"TIBF_UserExtension.FSyncUserState", kRef, kLazy, kOwn},
        {"TIBF_UserExtension.FTransferFiles", kList, kLazy, kOwn},
        {"TIBF_UserExtension.FUserRequests", kList, kLazy, kOwn},
        {"TIBF_AreaItemClassMappingModule.FClassMappings", kList, kLazy, kOwn},
        {"TIBF_AreaItemClassMapping.FProperties", kList, kLazy, kOwn},
        {"TIBF_ValueList.FOrganization", kRef, Loading::WithRow, kKeep},
    };
    // Holds each association a class declares itself, keyed like the rows; inherited fields are
    // skipped so that one field is never counted under two classes.
    std::map<std::string, const AssociationAttribute*> registered;
    for (const EntityMetadata* entity : RegisteredEntities())
        for (const PersistentMember& member : entity->members())
            if (member.association && member.field->owner() == &entity->type())
                registered[entity->className() + "." + member.fieldName()] = member.association;
    // With the rows all distinct, equal sizes plus a match for every row means the registry holds
    // no association missing from the table.
    EXPECT_EQ(registered.size(), std::size(rows));
    for (const AssociationRow& row : rows) {
        // Names the row in any failure message below.
        SCOPED_TRACE(row.member);
        auto found = registered.find(row.member);
        ASSERT_NE(found, registered.end());
        EXPECT_EQ(found->second->kind(), row.kind);
        EXPECT_EQ(found->second->loading(), row.loading);
        EXPECT_EQ(found->second->cascade(), row.cascade);
    }
}

// Sets all three script properties through reflection, each to its own text, and then one through
// its setter. Each getter must return only its own value, and the three columns must stay
// distinct.
TEST(ProgramEntitiesTest, TheThreeScriptListsAreSeparateColumns) {
    TIBF_Program program;
    const EntityMetadata& metadata = *MetadataOf(&program);
    const char* names[] = {"AreaItemScripts", "BuildingInfoScripts", "ClientInfoScripts"};
    for (const char* name : names) {
        const rt::Property* property = metadata.property(name);
        // `instanceOf` adapts the program to the property's instance type, and the value is
        // wrapped as a NullableString.
        property->set(property->instanceOf(program), rt::Value::of(NullableString(std::string(name) + " text")));
    }
    // The setter must replace only the building-info scripts and leave the other two texts alone.
    program.SetBuildingInfoScripts(std::string("{\"items\":[]}"));
    EXPECT_EQ(program.GetAreaItemScripts(), NullableString("AreaItemScripts text"));
    EXPECT_EQ(program.GetBuildingInfoScripts(), NullableString("{\"items\":[]}"));
    EXPECT_EQ(program.GetClientInfoScripts(), NullableString("ClientInfoScripts text"));
    std::set<std::string> columns;
    for (const char* name : names) columns.insert(metadata.member(name)->column.name);
    EXPECT_EQ(columns, (std::set<std::string>{"AREA_ITEM_SCRIPTS", "BUILDING_INFO_SCRIPTS", "CLIENT_INFO_SCRIPTS"}));
}

// Neither the setter nor the reflective property stores the organization, and neither records a
// notification.
TEST(ProgramEntitiesTest, AssigningAValueListOrganizationLeavesNone) {
    TIQF_Organization organization;
    Recording<TIBF_ValueList> entry;
    entry.SetOrganization(&organization);
    EXPECT_EQ(entry.GetOrganization(), nullptr);
    const rt::Property* property = MetadataOf(&entry)->property("Organization");
    property->set(property->instanceOf(entry), rt::Value::of(&organization));
    EXPECT_EQ(entry.GetOrganization(), nullptr);
    EXPECT_TRUE(entry.calls.empty());

    // The object manager fills it when a row is loaded with one.
    const PersistentMember& member = *MetadataOf(&entry)->member("FOrganization");
    // Loading goes through the association's access object. It takes the holder and the list of
    // loaded objects, and it is the only path shown that fills the reference.
    member.association->access().setLoaded(member.association->access().holder(entry), {&organization});
    EXPECT_EQ(entry.GetOrganization(), &organization);
    // The stored class identifier is a property; the hook keeps its empty answer.
    entry.SetClassIdentifier("ZAV_FuelType");
    EXPECT_EQ(entry.GetStoredClassIdentifier(), "ZAV_FuelType");
    EXPECT_EQ(entry.GetClassIdentifier(), "");
}

// The entries are declared outside the inner block, so they outlive the owners destroyed at its
// closing brace. Using them afterwards checks that an owner does not delete what it was given.
TEST(ProgramEntitiesTest, OwnersCreateTheirListsEmptyAndLeaveTheirEntriesAlive) {
    TIBF_AreaItemClassMapping mapping;
    TIBF_MappingProperty property;
    TIBF_File file;
    TIBF_TimeRecord record;
    TIBF_UserRequest request;
    TIBF_LibrarySyncUserState syncState;
    TIBF_LibrarySyncClassState classState;
    TIQF_OrganizationInformationItem information;
    TQOFileState fileState;
    {
        TIBF_AreaItemClassMappingModule module;
        EXPECT_TRUE(module.GetClassMappings().empty());
        module.GetClassMappings().push_back(&mapping);
        TIBF_UserExtension user;
        EXPECT_TRUE(user.GetTransferFiles().empty() && user.GetUsageRecords().empty() && user.GetUserRequests().empty());
        EXPECT_EQ(user.GetSyncUserState(), nullptr);
        user.GetTransferFiles().push_back(&file);
        user.GetUsageRecords().push_back(&record);
        user.GetUserRequests().push_back(&request);
        user.SetSyncUserState(&syncState);
        TIQF_Organization organization;
        EXPECT_TRUE(organization.GetOrganizationInformationItems().empty());
        organization.GetOrganizationInformationItems().push_back(&information);
        TQOSettings settings;
        settings.GetFileStates().push_back(&fileState);
    }
    // These two owners were themselves entries of the destroyed owners; their own lists still
    // start empty and take new entries.
    EXPECT_TRUE(mapping.GetProperties().empty());
    mapping.GetProperties().push_back(&property);
    EXPECT_TRUE(syncState.GetClassStates().empty());
    syncState.GetClassStates().push_back(&classState);
    // Everything handed to the destroyed owners is still usable.
    mapping.SetClassIdentifier("Troffer");
    file.SetFileID("F1");
    record.SetSource(TEnumTimeRecordSource::Portal);
    request.SetIsDeclined(true);
    information.SetOrganization(nullptr);
    fileState.SetMarkedAsDone(true);
    EXPECT_EQ(mapping.GetProperties().front(), &property);
}

// For references, the flag is true when the new pointer differs from the one held and false when
// it is the same. Setting `&first` twice gives true then false, and clearing to null after
// `second` is again a change.
TEST(ProgramEntitiesTest, ReferencesNotifyByIdentityDatesByValue) {
    TIQF_Organization first, second;
    Recording<TIBF_AreaItem> item;
    item.SetOrganization(&first);
    item.SetOrganization(&first);
    item.SetOrganization(&second);
    item.SetOrganization(nullptr);
    EXPECT_EQ(item.calls,
              (Calls{{"Organization", true}, {"Organization", false}, {"Organization", true}, {"Organization", true}}));
    EXPECT_EQ(item.GetOrganization(), nullptr);

    TIBF_Program program;
    Recording<TIBF_File> file;
    file.Set_Program(&program);
    file.Set_Program(&program);
    EXPECT_EQ(file.calls, (Calls{{"_Program", true}, {"_Program", false}}));
    EXPECT_EQ(file.Get_Program(), &program);
    // The object-graph key "Program" reaches the property `_Program` through its field.
    const PersistentMember* member = MetadataOf(&file)->member("FProgram");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->propertyName(), "_Program");
    EXPECT_EQ(member->joinColumn, "ZAV_File_Program_ID");

    // Date-times compare by their day count.
    Recording<TIQF_ErrorLogEntry> entry;
    // 45000.5 set twice gives true then false, because the day counts are equal. 45000.25 differs
    // and gives true.
    entry.SetDate(rt::DateTime{45000.5});
    entry.SetDate(rt::DateTime{45000.5});
    entry.SetDate(rt::DateTime{45000.25});
    EXPECT_EQ(entry.calls, (Calls{{"Date", true}, {"Date", false}, {"Date", true}}));

    TIBF_UserExtension user;
    Recording<TIBF_TimeRecord> record;
    // The backlink is stored, but its setter records no notification.
    record.SetBacklink(&user);
    EXPECT_EQ(record.GetBacklink(), &user);
    EXPECT_TRUE(record.calls.empty());
}

// Each list names exactly the properties whose setters notify. An empty list means the entity
// notifies from none of them.
TEST(ProgramEntitiesTest, SettersNotifyUnlessPlain) {
    ExpectNotifications<TIBF_Program>({"AuditScriptItems", "AreaItemScripts", "BuildingInfoScripts", "ClientInfoScripts",
                                       "SExpressionsBuildingInfoForNewFiles1", "SExpressionsBuildingInfoForNewFiles2",
                                       "SExpressionsBuildingInfoForNewFiles3", "SExpressionsBuildingInfoForNewFiles4",
                                       "SExpressionsBuildingInfoForNewFiles5", "SExpressionsClientInfoForNewFiles1",
                                       "SExpressionsClientInfoForNewFiles2", "SExpressionsClientInfoForNewFiles3",
                                       "SExpressionsClientInfoForNewFiles4", "SExpressionsClientInfoForNewFiles5"});
    ExpectNotifications<TIBF_AreaItemClassMappingModule>({});
    ExpectNotifications<TIBF_AreaItemClassMapping>({});
    ExpectNotifications<TIBF_MappingProperty>({});
    ExpectNotifications<TIBF_ValueListMapping>({});
    ExpectNotifications<TIBF_ValueList>({"Organization"});
    ExpectNotifications<TIBF_UserExtension>({"SyncUserState", "MobileAppID", "MobileDeviceName"});
    ExpectNotifications<TIBF_LibrarySyncUserState>({"LastSyncDate"});
    ExpectNotifications<TIBF_LibrarySyncClassState>({"ClassName", "State"});
    ExpectNotifications<TIBF_UserRequest>({});
    ExpectNotifications<TIQF_Organization>({});
    ExpectNotifications<TIQF_OrganizationInformationItem>({});
    ExpectNotifications<TIQF_OrganizationExtension>({});
    ExpectNotifications<TIBF_OrganizationExtensionForBuildings>({"BusinessType", "BusinessFunction"});
    ExpectNotifications<TIQF_ErrorLogEntry>({});
    ExpectNotifications<TIBF_OrganizationStateStore>({});
    // These five are exactly the classes marked for stand-alone persistence in the first marker
    // test.
    ExpectNoNotifications<TBOTableHash>();
    ExpectNoNotifications<TQOSettings>();
    ExpectNoNotifications<TQOSyncState>();
    ExpectNoNotifications<TQOUserData>();
    ExpectNoNotifications<TQOFileState>();
}

// Camera index 0 and a site assessment two days out are the only values a new row sets. Every
// other nullable stays empty, and the rest hold zero, false or an empty text.
TEST(SettingsTest, ANewRowHasOnlyItsTwoDefaults) {
    TQOSettings settings;
    EXPECT_TRUE(settings.GetFileStates().empty());
    EXPECT_EQ(settings.GetCameraIndex(), NullableInteger(0));
    EXPECT_EQ(settings.GetSiteAssessmentDaysFromNow(), NullableInteger(2));
    EXPECT_EQ(settings.GetSyncState(), nullptr);
    EXPECT_EQ(settings.GetUserData(), nullptr);
    EXPECT_FALSE(settings.GetApplyPriceMethod().hasValue());
    EXPECT_FALSE(settings.GetAppID().hasValue());
    EXPECT_FALSE(settings.GetPortalOid().hasValue());
    EXPECT_EQ(settings.GetPassword(), "");
    EXPECT_FALSE(settings.GetIsPicklistLibraryDownloadCompleted());
    EXPECT_EQ(settings.GetUsageCounter(), 0);
    EXPECT_TRUE(settings.GetID().IsEmpty());

    TQOSyncState state;
    EXPECT_FALSE(state.GetIsFirstSyncDone() || state.GetIsFilesDownloaded());
    EXPECT_FALSE(state.GetIsLogosDownloaded().hasValue() || state.GetIsUserLoaded().hasValue());

    // Setting `D1` makes the identifier non-empty, so `IsEmpty` after `ClearID` shows that the
    // clear worked.
    TGUID id;
    id.D1 = 7;
    settings.SetID(id);
    settings.ClearID();
    EXPECT_TRUE(settings.GetID().IsEmpty());
}

TEST(SettingsTest, PasswordIsKeptExactlyAsTyped) {
    TQOSettings settings;
    const EntityMetadata& metadata = *MetadataOf(&settings);
    // The member is found by property name, while its field and column use the `FREVAZO_`
    // spelling. The column takes no null.
    const PersistentMember& password = *metadata.member("Password");
    EXPECT_EQ(password.fieldName(), "FREVAZO_Password");
    EXPECT_EQ(password.column.name, "REVAZO_PASSWORD");
    EXPECT_FALSE(password.column.nullable);
    for (const std::string typed : {"s3cret", "", " leading and trailing ", "P\xC3\xA4ss%s\"'\t\\"}) {
        // Writing "x" first means every typed value replaces a different one, so a leftover from
        // the previous round cannot pass the check.
        password.property->set(password.property->instanceOf(settings), rt::Value::of(std::string("x")));
        password.property->set(password.property->instanceOf(settings), rt::Value::of(typed));
        rt::Value stored;
        // Reading the raw field as well as the getter shows that the setter stores the text
        // without trimming, escaping or changing it.
        password.field->get(password.field->instanceOf(settings), stored);
        EXPECT_EQ(stored.get<std::string>(), typed);
        EXPECT_EQ(settings.GetPassword(), typed);
    }
    // The fields whose property is named otherwise are reached by either name.
    EXPECT_EQ(metadata.member("PortalLibraryVersion"), metadata.member("FLibraryVersion"));
    EXPECT_EQ(metadata.member("IsPicklistLibraryDownloadCompleted")->column.name, "IS_PICKLIST_LIBRARY_DOWNLOADED");

    // The user profile keeps the service's lower-case names.
    const EntityMetadata& user = *MetadataOf(rt::classOf<TQOUserData>());
    // The user-profile members keep their lower-case names. The column names still follow the
    // naming rule, where the digit in `phone1` is split off with an underscore.
    EXPECT_EQ(user.member("phone1")->column.name, "PHONE_1");
    EXPECT_EQ(user.member("isExternalSystemUserIDUpdated")->column.name, "IS_EXTERNAL_SYSTEM_USER_IDUPDATED");
    EXPECT_EQ(user.property("externalSystemUserPWD")->name(), "externalSystemUserPWD");
}

}  // namespace
}  // namespace dral
