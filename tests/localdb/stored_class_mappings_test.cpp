// The class-mapping registries rebuilt from mapping entities stored in a real database file and
// read back through a fresh object manager: defaults, target types, keys, accessors, slots
// named twice, data types and their log lines, value lists and duplicate identifiers.
#include "localdb/class_mapping_rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>

#include "model/area_item.h"
#include "model/building_client_info.h"
#include "serialization/class_mappings.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/stored_mappings.h"
#include "tests/localdb/local_database_fixture.h"

namespace dral::testing {
namespace {

// Rebuilds the global area-item and value-list registries from mapping entities saved to a real
// database file, then checks what the rebuilt registries return. Each test stores value lists and
// modules through the fixture's `stored` builder, which creates them with the database's own
// object manager. `Rebuild` saves them, empties the manager and rebuilds from a fresh read, so
// only what reached the file counts. The tests then read the registries directly or through class
// and property accessors, and compare the captured log lines. The registries are global, so each
// rebuild must replace whatever an earlier test or setup left in them.
class StoredClassMappingsTest : public LocalDatabaseTest {
protected:
    // Saves what the test stored, forgets every loaded object and rebuilds the global registries
    // from the file. The stored entities' pointers are gone afterwards.
    void Rebuild() {
        // Value lists are saved before modules; the duplicate test relies on this order to see
        // value-list errors without losing area-item mappings.
        TStrelbyObjectManager& manager = database.ObjectManager();
        for (auto* mapping : stored.valueLists) manager.Save(*mapping);
        for (auto* module : stored.modules) manager.Save(*module);
        // Dropping every loaded object forces the rebuild to read the rows back from the file
        // instead of reusing the builder's objects.
        database.ClearObjectManager();
        // Discards lines logged while storing, so each test compares only the lines the rebuild
        // itself writes.
        log.Take();
        RebuildClassMappingRegistries(database.ObjectManager());
    }
    std::vector<std::string> SortedKeys() const {
        // The registry keys are lower-cased identifiers, as the expected lists show; sorting makes
        // the comparison independent of the order the registry returns them in.
        std::vector<std::string> keys = areaItemClassMappings.GetMappings();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    const TAreaItemPropertyMappingAccessor& Property(std::string_view classIdentifier, int index) {
        TAreaItemClassMappingAccessor accessor(classIdentifier);
        // Records a failure that names the identifier when no valid mapping was found, before the
        // property at `index` is used.
        EXPECT_TRUE(accessor.IsValidMapping()) << classIdentifier;
        return *accessor.GetPropertyAccessor(index);
    }

    LogCapture log;
    // Members are built in declaration order, so `database` exists before `stored` takes its
    // object manager.
    TLocalDatabase database;
    BasicStoredMappings<ManagerOwner<TStrelbyObjectManager>> stored{ManagerOwner(database.ObjectManager())};
};

TEST_F(StoredClassMappingsTest, AnEmptyDatabaseGivesTheTwoDefaultsAndNoValueLists) {
    // Something from before, which the rebuild replaces.
    StoredMappings before;
    before.ValueList("VL_Old", "StringValue", "string");
    before.Mapping(before.Module("Old"), "OldLamp", NullableString());
    valueListClassMappings.Initialize(before.valueLists);
    areaItemClassMappings.Initialize(before.modules);

    Rebuild();
    // Even an empty file yields the building-info and client-info defaults, while the earlier
    // `Old` entries are gone.
    EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"defaultbuildinginfomapping", "defaultclientinfomapping"}));
    EXPECT_FALSE(valueListClassMappings.GetHasMapping("VL_Old"));
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(StoredClassMappingsTest, KeepsTheThreeTargetTypesInStorageOrderWithTheirStoredValues) {
    auto* module = stored.Module("Lighting");
    // A mapping whose target is `ZAV_File` leaves no key in the area-item registry, as the four
    // expected keys show.
    stored.Mapping(module, "OnFile", NullableString("ZAV_File"));
    auto* fixture = stored.Mapping(module, "LightFixture", NullableString(),
                                   {PropertyRow("Watts", "F1"), PropertyRow("Label", "S100_1"),
                                    PropertyRow("Count", "I1")});
    fixture->SetIsControl(true);
    fixture->SetControllableClassIdentifiers(NullableString("Lamp"));
    // The quoted part stays as one group: the text splits into `General`, `Deemed Savings` and
    // `Energy`.
    fixture->SetDisplayGroups("General \"Deemed Savings\",Energy");
    stored.Mapping(stored.Module("Sites"), "Site", NullableString("ZAV_BuildingInfo"));
    Rebuild();

    EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"defaultbuildinginfomapping", "defaultclientinfomapping",
                                                      "lightfixture", "site"}));
    // Lookup ignores case, but the mapping keeps its stored spelling of the identifier.
    for (const char* asked : {"LightFixture", "lightfixture", "LIGHTFIXTURE"}) {
        const TAreaItemClassMapping* mapping = areaItemClassMappings.GetMapping(asked);
        ASSERT_NE(mapping, nullptr) << asked;
        EXPECT_EQ(mapping->ClassIdentifier(), "LightFixture");
        // An absent target type is read as `ZAV_AreaItem`.
        EXPECT_EQ(mapping->TargetType(), "ZAV_AreaItem");
        EXPECT_EQ(mapping->MappingModul(), "Lighting");
        EXPECT_TRUE(mapping->IsControl());
        EXPECT_EQ(mapping->ControllableClassIdentifiers(), "Lamp");
        EXPECT_EQ(mapping->DisplayGroups(), (std::vector<std::string>{"General", "Deemed Savings", "Energy"}));
    }
    TAreaItemClassMappingAccessor accessor("LightFixture");
    // Properties keep the order in which their rows were stored.
    ASSERT_EQ(accessor.PropertyCount(), 3);
    EXPECT_EQ(accessor.GetPropertyAccessor(0)->Name(), "Watts");
    EXPECT_EQ(accessor.GetPropertyAccessor(1)->Name(), "Label");
    EXPECT_EQ(accessor.GetPropertyAccessor(2)->Name(), "Count");
    EXPECT_EQ(areaItemClassMappings.GetMapping("site")->TargetType(), "ZAV_BuildingInfo");
}

TEST_F(StoredClassMappingsTest, AnAccessorFromAClientRecordNeedsAClientMapping) {
    stored.Mapping(stored.Module("M"), "Lamp", NullableString("ZAV_AreaItem"), {PropertyRow("Watts", "F1")});
    Rebuild();
    TIBF_ClientInfo client;
    client.SetClassIdentifier(NullableString("Lamp"));
    // The `Lamp` mapping targets `ZAV_AreaItem`, so an accessor built from a client record finds
    // no mapping and reports no properties.
    TAreaItemClassMappingAccessor fromClient(&client);
    EXPECT_FALSE(fromClient.IsValidMapping());
    EXPECT_EQ(fromClient.PropertyCount(), 0);
    TIBF_AreaItem item;
    item.SetClassIdentifier("lamp");
    // An area item that spells the identifier in lower case still finds the mapping.
    EXPECT_EQ(TAreaItemClassMappingAccessor(&item).PropertyCount(), 1);
}

TEST_F(StoredClassMappingsTest, ASlotNamedTwiceKeepsThePlaceOfTheFirstAndTheValuesOfTheSecond) {
    stored.ValueList("VL_Color", "StringValue", "string");
    stored.Mapping(stored.Module("M"), "Lamp", NullableString("ZAV_AreaItem"),
                   {PropertyRow("First", "S100_1", "string"), PropertyRow("Other", "F2"),
                    PropertyRow("Second", "s100_1").ValueList("VL_Color", true).ReadOnly(true).ExcludeFromHash(true)});
    Rebuild();
    TAreaItemClassMappingAccessor accessor("Lamp");
    ASSERT_EQ(accessor.PropertyCount(), 2);
    const TAreaItemPropertyMappingAccessor& slot = *accessor.GetPropertyAccessor(0);
    // The merged slot keeps index 0, the place of `First`, but takes the name, value list and
    // flags of the later row.
    EXPECT_EQ(slot.Name(), "Second");
    EXPECT_EQ(slot.RTTIProperty()->name(), "S100_1");
    EXPECT_TRUE(slot.HasValueList());
    EXPECT_TRUE(slot.IsValueListManualEntry());
    EXPECT_TRUE(slot.IsReadOnly());
    EXPECT_TRUE(slot.IsExcludeFromHash());
    EXPECT_EQ(accessor.GetPropertyAccessor(1)->Name(), "Other");
}

TEST_F(StoredClassMappingsTest, DataTypesFollowTheSlotAndUnsupportedOnesAreLogged) {
    stored.ValueList("VL_Rate", "FloatValue", "");
    stored.ValueList("VL_Odd", "IntegerValue", "float");
    stored.Mapping(stored.Module("M"), "Lamp", NullableString("ZAV_AreaItem"),
                   {PropertyRow("Watts", "F1", "double"), PropertyRow("Label", "Name"),
                    PropertyRow("Notes", "ClassIdentifier", "memo")});
    Rebuild();
    // A float slot with `double` gives the nullable double type; a string slot without a stated
    // type gives `string`.
    EXPECT_EQ(Property("Lamp", 0).DataType(), "Nullable<System.Double>");
    EXPECT_EQ(Property("Lamp", 1).DataType(), "string");
    // `memo` is not supported: the slot still gets `System.string`, and one line is logged.
    EXPECT_EQ(Property("Lamp", 2).DataType(), "System.string");
    EXPECT_EQ(valueListClassMappings.GetMapping("VL_Rate")->DataType(), "Nullable<System.Double>");
    // The value list's type follows its slot, `IntegerValue`, not the unsupported `float`, which
    // is logged.
    EXPECT_EQ(valueListClassMappings.GetMapping("VL_Odd")->DataType(), "Nullable<System.Integer>");
    // Value-list lines come before area-item lines, following the rebuild order.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Datatype float not supported in VL_Odd",
                                                    "Datatype memo not supported in Lamp for Notes"}));
}

TEST_F(StoredClassMappingsTest, AValueListIsKnownOnlyByItsExactIdentifier) {
    stored.ValueList("VL_Color", "StringValue", "string");
    stored.Mapping(stored.Module("M"), "Lamp", NullableString("ZAV_AreaItem"),
                   {PropertyRow("Exact", "S100_1").ValueList("VL_Color"),
                    PropertyRow("OtherCase", "S100_2").ValueList("vl_color"), PropertyRow("None", "S100_3")});
    Rebuild();
    EXPECT_TRUE(Property("Lamp", 0).HasValueList());
    // `vl_color` differs from `VL_Color` only in case, yet finds no value list.
    EXPECT_FALSE(Property("Lamp", 1).HasValueList());
    EXPECT_FALSE(Property("Lamp", 2).HasValueList());
}

// Regression: one duplicate identifier ended the rebuild and lost every later mapping.
TEST_F(StoredClassMappingsTest, ADuplicateInTheMiddleKeepsTheLaterMappingsAndStillRaises) {
    stored.ValueList("VL", "StringValue", "string");
    stored.ValueList("VL", "FloatValue", "double");
    stored.ValueList("VL_After", "StringValue", "string");
    auto* module = stored.Module("First");
    stored.Mapping(module, "Lamp", NullableString("ZAV_AreaItem"), {PropertyRow("Original", "S100_1")});
    stored.Mapping(module, "LAMP", NullableString("ZAV_AreaItem"), {PropertyRow("Copy", "S100_1")});
    stored.Mapping(module, "Heater", NullableString("ZAV_AreaItem"));
    stored.Mapping(stored.Module("Second"), "Fan", NullableString());

    // Stays empty if the rebuild raises nothing, so the check below fails in that case.
    std::string raised;
    try {
        Rebuild();
    } catch (const EListError& error) {
        raised = error.what();
    }
    EXPECT_EQ(raised, "Duplicates not allowed");
    // Of the two `VL` rows, the first one stored, `StringValue`, is kept.
    EXPECT_EQ(valueListClassMappings.GetMapping("VL")->RTTIProperty()->name(), "StringValue");
    EXPECT_TRUE(valueListClassMappings.GetHasMapping("VL_After"));
    // The value-list duplicate did not stop the area-item registry.
    EXPECT_EQ(Property("Lamp", 0).Name(), "Original");
    EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"defaultbuildinginfomapping", "defaultclientinfomapping",
                                                      "fan", "heater", "lamp"}));
}

}  // namespace
}  // namespace dral::testing
