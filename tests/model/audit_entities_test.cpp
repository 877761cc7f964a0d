// The audit entities: computed identifiers, fuel read-outs, expression lists, visibility
// documents, class identifiers, and which setters report changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/area.h"
#include "model/area_item.h"
#include "model/audit_file_parts.h"
#include "model/building_client_info.h"
#include "model/entity_metadata.h"
#include "model/json_document.h"
#include "platform/rt/value.h"
#include "tests/model/entity_notifications.h"

namespace dral {
namespace {

// A row of the full-file-ID table: the file type, an optional index for that type, and the
// identifier expected for them.
struct FullFileIDRow {
    TEnumFileType type;
    NullableInteger index;
    const char* expected;
};

// Each row shows how the full ID is built: the file number, a slash, a type prefix (empty for the
// callback type), a dash, and the index plus one. An absent index counts as zero, so it gives
// "-1", and index 2 gives "-3".
TEST(AuditFileTest, FullFileIDJoinsNumberPrefixAndOneBasedIndex) {
    const FullFileIDRow rows[] = {
        {TEnumFileType::SiteAssessmentData, {}, "F100/SA-1"},
        {TEnumFileType::SiteAssessmentData, 2, "F100/SA-3"},
        {TEnumFileType::VerificationData, {}, "F100/VE-1"},
        {TEnumFileType::CallbackNoTransformations, {}, "F100/-1"},
        {TEnumFileType::ConsolidatedInstallationData, 0, "F100/CIN-1"},
    };
    for (const FullFileIDRow& row : rows) {
        TIBF_File file;
        file.SetFileID("F100");
        file.SetFileType(row.type);
        file.SetFileTypeIndex(row.index);
        EXPECT_EQ(file.GetFullFileID(), row.expected);
    }
    // A new file with no power densities set reports them as the JSON text of an empty array.
    TIBF_File file;
    EXPECT_EQ(file.GetRealPowerDensities(), "[]");
}

// The project ID gains the "/PR" suffix. Square feet is width times depth, so 10 × 2.5 gives 25.
// It stays absent until both are set, and setting the height does not change it.
TEST(AuditFileTest, ProjectIDAndSquareFeet) {
    TIBF_Project project;
    project.SetProjectID("P7");
    EXPECT_EQ(project.GetFullProjectID(), "P7/PR");

    TIBF_Area area;
    area.SetWidth(10.0);
    EXPECT_FALSE(area.GetSquareFeet().hasValue());
    area.SetDepth(2.5);
    EXPECT_EQ(area.GetSquareFeet(), NullableDouble(25.0));
    area.SetHeight(3.0);
    EXPECT_EQ(area.GetSquareFeet(), NullableDouble(25.0));
}

// The six pairs come in a fixed order from Electricity to Other, each starting at zero; the loop
// checks only as many pairs as the array holds.
TEST(AuditFileTest, FuelPairsAreSixZeroPairsInOrder) {
    const auto pairs = CreateAndInitializeFuelConsumptionKeyValuePairArray();
    const char* keys[] = {"Electricity", "Gas", "Oil", "Water", "Propane", "Other"};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i].energyType, keys[i]);
        EXPECT_EQ(pairs[i].value, 0);
    }
}

// Recording wraps the area so that each notifying setter call lands in `calls`. Setting the same
// file twice reports the second call as unchanged, and clearing it to null reports a change.
TEST(AuditFileTest, ConstructorsMakeEmptyListsAndReferencesNotify) {
    Recording<TIBF_Area> area;
    EXPECT_TRUE(area.GetAreaItems().empty());
    TIBF_File file;
    EXPECT_TRUE(file.GetAreas().empty() && file.GetToDo().empty() && file.GetUtilities().empty());
    area.Set_File(&file);
    area.Set_File(&file);
    area.Set_File(nullptr);
    EXPECT_EQ(area.calls, (Calls{{"_File", true}, {"_File", false}, {"_File", true}}));
}

// The controlled-items list holds plain pointers. Destroying the item leaves the control entry
// alive and untouched, so it keeps its count of 3.
TEST(AreaItemTest, DestroyingAnItemLeavesItsControlEntries) {
    TIBF_ControlAreaItem control;
    {
        TIBF_AreaItem item;
        EXPECT_TRUE(item.GetControlledItems().empty());
        item.GetControlledItems().push_back(&control);
        control.SetControlledCount(3);
    }
    EXPECT_EQ(control.GetControlledCount(), NullableInteger(3));
}

// Only slots holding non-empty text appear, in slot order: slot 3 gives "a", slot 5 is empty and
// skipped, and slot 10 gives "b". A to-do with nothing set gives an empty list and an empty class
// identifier.
TEST(AreaItemTest, ExpressionsSkipAbsentAndEmptySlots) {
    TIBF_AreaItem item;
    item.SetSExpressions3(std::string("a"));
    item.SetSExpressions5(std::string());
    item.SetSExpressions10(std::string("b"));
    EXPECT_EQ(item.GetSExpressions(), (std::vector<std::string>{"a", "b"}));
    TIBF_ToDo toDo;
    EXPECT_TRUE(toDo.GetSExpressions().empty());
    EXPECT_EQ(toDo.GetClassIdentifier(), "");
}

// Electricity consumption is divided by 1000, so 2500 reads as 2.5, while oil stays 7.0 and the
// unset gas slot reads 0. Deemed savings keep electricity unscaled at 2500 and still list six
// pairs ending with Other.
TEST(AreaItemTest, FuelReadOutsScaleOnlyElectricityConsumption) {
    TIBF_AreaItem item;
    item.SetEnergyConsumptionRateElectricity(2500.0);
    item.SetEnergyConsumptionRateOil(7.0);
    item.SetDeemedSavingElectricity(2500.0);
    const auto consumptions = item.GetFuelConsumptions();
    EXPECT_EQ(consumptions[0].energyType, "Electricity");
    EXPECT_DOUBLE_EQ(consumptions[0].value, 2.5);
    EXPECT_EQ(consumptions[1].value, 0);
    EXPECT_EQ(consumptions[2].value, 7.0);
    const auto savings = item.GetDeemedSavings();
    EXPECT_EQ(savings[0].value, 2500);
    EXPECT_EQ(savings[5].energyType, "Other");
}

// An absent text and a present empty text are different values. The first empty set is a change,
// the repeat is not, and setting absent afterwards is a change again. The double slot behaves the
// same way for repeated values.
TEST(AreaItemTest, AbsentOverPresentEmptyTextIsAChange) {
    Recording<TIBF_AreaItem> item;
    item.SetS100_17(std::string());
    item.SetS100_17(std::string());
    item.SetS100_17(NullableString());
    item.SetF21(1.5);
    item.SetF21(1.5);
    EXPECT_EQ(item.calls,
              (Calls{{"S100_17", true}, {"S100_17", false}, {"S100_17", true}, {"F21", true}, {"F21", false}}));
}

// The visibility document is parsed from the item's text. A fresh item yields a default document.
// Setting null stores an empty text with one notification, yet reading still gives a document. The
// text "null" or blanks gives no document, and a JSON array raises the document error.
TEST(AreaItemTest, VisibilityDocumentsOfTheText) {
    Recording<TIBF_AreaItem> item;
    auto fresh = item.GetDynamicVisibilities();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(WriteJsonDocument(*fresh), WriteJsonDocument(JSONDynamicVisibilities{}));

    item.SetDynamicVisibilities(nullptr);
    EXPECT_EQ(item.GetDynamicVisibility(), NullableString(std::string()));
    EXPECT_EQ(item.calls, (Calls{{"DynamicVisibility", true}}));
    EXPECT_NE(item.GetDynamicVisibilities(), nullptr);

    item.SetDynamicVisibilities(fresh.get());
    EXPECT_EQ(item.GetDynamicVisibility(), NullableString(WriteJsonDocument(*fresh)));
    EXPECT_NE(item.GetDynamicVisibilities(), nullptr);

    item.SetDynamicVisibility(std::string("null"));
    EXPECT_EQ(item.GetDynamicVisibilities(), nullptr);
    item.SetDynamicVisibility(std::string("  "));
    EXPECT_EQ(item.GetDynamicVisibilities(), nullptr);
    item.SetDynamicVisibility(std::string("[1]"));
    EXPECT_THROW(item.GetDynamicVisibilities(), EJsonDocumentError);
}

// OtherCosts has a persisted field but no property, so it can be found only under the field name
// "FOtherCosts". The field's setter and getter work through the runtime value wrapper and bring
// back 12.5 unchanged.
TEST(AreaItemTest, FieldOnlyOtherCostsIsReachedByFieldName) {
    TIBF_AreaItem item;
    const EntityMetadata* metadata = MetadataOf(&item);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->property("OtherCosts"), nullptr);
    const PersistentMember* member = metadata->member("FOtherCosts");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->property, nullptr);
    EXPECT_EQ(member->column.name, "OTHER_COSTS");
    member->field->set(member->field->instanceOf(item), rt::Value::of(NullableDouble(12.5)));
    rt::Value back;
    member->field->get(member->field->instanceOf(item), back);
    EXPECT_EQ(back.get<NullableDouble>(), NullableDouble(12.5));
}

// Client and building infos fall back to a default mapping name when their class identifier is
// unset or set to empty; area items have no such default. The client's expression slots feed
// GetSExpressions the same way the area item's do.
TEST(FileRecordsTest, ClassIdentifiersFallBackToTheDefaultMappings) {
    TIBF_ClientInfo client;
    EXPECT_EQ(client.GetClassIdentifier(), "DefaultClientInfoMapping");
    client.SetClassIdentifier(std::string());
    EXPECT_EQ(client.GetClassIdentifier(), "DefaultClientInfoMapping");
    client.SetClassIdentifier(std::string("Commercial"));
    EXPECT_EQ(client.GetClassIdentifier(), "Commercial");
    TIBF_BuildingInfo building;
    EXPECT_EQ(building.GetClassIdentifier(), "DefaultBuildingInfoMapping");
    TIBF_AreaItem item;
    EXPECT_EQ(item.GetClassIdentifier(), "");
    client.SetSExpressions2(std::string("x"));
    EXPECT_EQ(client.GetSExpressions(), (std::vector<std::string>{"x"}));
}

// Property lookup is by exact name. The client's last slots are S100_50, F30, I30 and B30, and F31
// does not exist; the building's slots run to F70, I20 and B50, and F71 does not exist.
TEST(FileRecordsTest, LastSlotsAreFoundByExactName) {
    TIBF_ClientInfo client;
    TIBF_BuildingInfo building;
    for (const char* name : {"S100_50", "F30", "I30", "B30"}) {
        const rt::Property* property = MetadataOf(&client)->property(name);
        ASSERT_NE(property, nullptr) << name;
        EXPECT_EQ(property->name(), name);
    }
    EXPECT_EQ(MetadataOf(&client)->property("F31"), nullptr);
    for (const char* name : {"F70", "I20", "B50"}) EXPECT_NE(MetadataOf(&building)->property(name), nullptr) << name;
    EXPECT_EQ(MetadataOf(&building)->property("F71"), nullptr);

    // A slot written by name changes that slot only.
    const rt::Property* f30 = MetadataOf(&client)->property("F30");
    // Writing F30 through its property must change F30 only, leaving its neighbour F29 absent.
    f30->set(f30->instanceOf(client), rt::Value::of(NullableDouble(4.0)));
    EXPECT_EQ(client.GetF30(), NullableDouble(4.0));
    EXPECT_FALSE(client.GetF29().hasValue());
}

// Going by the test's name, each list names the setters of that type expected not to report
// changes, and an empty list expects every setter to notify.
TEST(FileRecordsTest, SettersNotifyUnlessPlain) {
    ExpectNotifications<TIBF_AreaItem>({"LastModifiedDate", "Configuration", "History", "MustBeChanged"},
                                       FlagSlots::Direct);
    ExpectNotifications<TIBF_ClientInfo>(
        {"SExpressions1", "SExpressions2", "SExpressions3", "SExpressions4", "SExpressions5"}, FlagSlots::Direct);
    ExpectNotifications<TIBF_BuildingInfo>({}, FlagSlots::Direct);
    ExpectNotifications<TIBF_ToDo>({"IsAuditStep", "AuditStepDetailText", "AuditStepHTMLText", "AuditStepTitle",
                                    "AuditStepStateData", "AuditStepScript"});
    ExpectNotifications<TIBF_File>({"LastModifiedDate", "AuditScriptData", "Configuration", "History"});
    ExpectNotifications<TIBF_Area>({"LastModifiedDate", "Configuration", "History", "AllowedClassMappingModule"});
    ExpectNotifications<TIBF_Utility>({});
    ExpectNotifications<TIBF_ControlAreaItem>({"AreaItemLinkID"});
    ExpectNotifications<TIBF_TimeRecord>({"SyncDate", "Source", "UsageTime", "Backlink"});
}

}  // namespace
}  // namespace dral
