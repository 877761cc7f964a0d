// The class-mapping registries rebuilt from stored mapping entities: defaults, target types,
// keys and their case, accessors, slots named twice, data types, value lists, display groups
// and duplicate identifiers.
#include "serialization/class_mappings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/area_item.h"
#include "model/building_client_info.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/stored_mappings.h"

namespace dral {
namespace {

using testing::PropertyRow;

class ClassMappingsTest : public ::testing::Test {
protected:
    // Value-list registry first, as the callers do.
    void Initialize() {
        valueLists.Initialize(stored.valueLists);
        areaItems.Initialize(stored.modules);
    }
    // Sorting makes the comparison independent of the order in which GetMappings returns its keys;
    // the keys come back in lower case.
    std::vector<std::string> SortedKeys() const {
        std::vector<std::string> keys = areaItems.GetMappings();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Looks a mapping up by class identifier, records a failure if it is not valid, and returns
    // the property at the given index.
    const TAreaItemPropertyMappingAccessor& Property(std::string_view classIdentifier, int index) {
        TAreaItemClassMappingAccessor accessor(classIdentifier, areaItems);
        EXPECT_TRUE(accessor.IsValidMapping()) << classIdentifier;
        return *accessor.GetPropertyAccessor(index);
    }

    testing::LogCapture log;
    testing::StoredMappings stored;
    TValueListClassMappings valueLists;
    // Takes the value-list registry; members are built in declaration order, so valueLists,
    // declared just above, already exists by then.
    TAreaItemClassMappings areaItems{valueLists};
};

// With no stored entities only the two defaults remain, keyed in lower case but found by any case;
// the client default targets ZAV_ClientInfo in module Default, with no properties, groups or
// control flag.
TEST_F(ClassMappingsTest, WithNothingStoredHoldsTheTwoDefaults) {
    Initialize();
    EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"defaultbuildinginfomapping", "defaultclientinfomapping"}));
    const TAreaItemClassMapping* client = areaItems.GetMapping("DefaultClientInfoMapping");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->ClassIdentifier(), "DefaultClientInfoMapping");
    EXPECT_EQ(client->TargetType(), "ZAV_ClientInfo");
    EXPECT_EQ(client->MappingModul(), "Default");
    EXPECT_TRUE(client->GetProperties().empty());
    EXPECT_TRUE(client->DisplayGroups().empty());
    EXPECT_FALSE(client->IsControl());
    EXPECT_EQ(areaItems.GetMapping("defaultbuildinginfomapping")->TargetType(), "ZAV_BuildingInfo");
    EXPECT_FALSE(valueLists.GetHasMapping("anything"));

    // Client information without a class identifier finds its default mapping.
    TIBF_ClientInfo client_info;
    // A client record with no class identifier still gets a valid accessor through the client
    // default.
    EXPECT_TRUE(TAreaItemClassMappingAccessor(&client_info, areaItems).IsValidMapping());
    EXPECT_TRUE(log.Take().empty());
}

// Only ZAV_AreaItem, ZAV_ClientInfo and ZAV_BuildingInfo are kept: "ZAV_File" is dropped,
// "zav_areaitem" is dropped because the type must match with its exact case, and a null target
// type becomes ZAV_AreaItem.
TEST_F(ClassMappingsTest, KeepsOnlyTheThreeTargetTypesAndReadsTheStoredValues) {
    auto* module = stored.Module("Lighting");
    stored.Mapping(module, "OnFile", NullableString("ZAV_File"));
    stored.Mapping(module, "WrongCase", NullableString("zav_areaitem"));
    auto* fixture = stored.Mapping(module, "Fixture", NullableString());
    fixture->SetIsControl(true);
    fixture->SetControllableClassIdentifiers(NullableString("Lamp"));
    // Groups are split at commas and spaces, except that double quotes keep "Deemed Savings"
    // together, giving three groups.
    fixture->SetDisplayGroups("General \"Deemed Savings\",Energy");
    stored.Mapping(module, "Client", NullableString("ZAV_ClientInfo"));
    Initialize();

    EXPECT_EQ(SortedKeys(), (std::vector<std::string>{"client", "defaultbuildinginfomapping",
                                                      "defaultclientinfomapping", "fixture"}));
    const TAreaItemClassMapping* mapping = areaItems.GetMapping("Fixture");
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->TargetType(), "ZAV_AreaItem");
    EXPECT_EQ(mapping->MappingModul(), "Lighting");
    EXPECT_TRUE(mapping->IsControl());
    EXPECT_EQ(mapping->ControllableClassIdentifiers(), "Lamp");
    EXPECT_EQ(mapping->DisplayGroups(), (std::vector<std::string>{"General", "Deemed Savings", "Energy"}));
    EXPECT_EQ(areaItems.GetMapping("client")->TargetType(), "ZAV_ClientInfo");
}

// Lookup ignores case, but the mapping keeps the identifier as stored; a shorter prefix does not
// match, and the key list holds the lower-case form.
TEST_F(ClassMappingsTest, FindsAMixedCaseIdentifierWhateverTheCaseAskedFor) {
    stored.Mapping(stored.Module("M"), "LightFixture", NullableString("ZAV_AreaItem"));
    Initialize();
    for (const char* asked : {"LightFixture", "lightfixture", "LIGHTFIXTURE"}) {
        ASSERT_NE(areaItems.GetMapping(asked), nullptr) << asked;
        EXPECT_EQ(areaItems.GetMapping(asked)->ClassIdentifier(), "LightFixture");
    }
    EXPECT_EQ(areaItems.GetMapping("LightFixtur"), nullptr);
    EXPECT_TRUE(std::ranges::count(areaItems.GetMappings(), "lightfixture"));
}

TEST_F(ClassMappingsTest, AnAccessorFromARecordNeedsTheRecordsOwnTargetType) {
    stored.Mapping(stored.Module("M"), "Lamp", NullableString("ZAV_AreaItem"),
                   {PropertyRow("Watts", "F1"), PropertyRow("Label", "S100_1")});
    Initialize();

    TIBF_ClientInfo client;
    client.SetClassIdentifier(NullableString("Lamp"));
    TAreaItemClassMappingAccessor fromClient(&client, areaItems);
    // From a client record the Lamp mapping is found but is not valid, because its target type is
    // ZAV_AreaItem; such an accessor reports no properties and gives null for index 0.
    EXPECT_FALSE(fromClient.IsValidMapping());
    EXPECT_NE(fromClient.Mapping(), nullptr);
    EXPECT_EQ(fromClient.PropertyCount(), 0);
    EXPECT_EQ(fromClient.GetPropertyAccessor(0), nullptr);

    TIBF_AreaItem item;
    item.SetClassIdentifier("LAMP");
    // An area item matches whatever the case of its identifier, here "LAMP"; indexes past either
    // end, 2 or -1, raise EListError rather than giving null.
    TAreaItemClassMappingAccessor fromItem(&item, areaItems);
    EXPECT_TRUE(fromItem.IsValidMapping());
    EXPECT_EQ(fromItem.PropertyCount(), 2);
    EXPECT_EQ(fromItem.GetPropertyAccessor(1)->Name(), "Label");
    EXPECT_THROW(fromItem.GetPropertyAccessor(2), EListError);
    EXPECT_THROW(fromItem.GetPropertyAccessor(-1), EListError);

    // By class identifier the target type does not matter; nil and unknown are not valid.
    EXPECT_TRUE(TAreaItemClassMappingAccessor("DefaultClientInfoMapping", areaItems).IsValidMapping());
    EXPECT_FALSE(TAreaItemClassMappingAccessor(static_cast<const TBOBaseObject*>(nullptr), areaItems).IsValidMapping());
    EXPECT_FALSE(TAreaItemClassMappingAccessor("Unknown", areaItems).IsValidMapping());
}

// Two rows name slot S100_1, the second in lower case, so slot names match without regard to case:
// the slot keeps index 0, where the first row put it, but takes the second row's name, value list,
// flags and group. "NoSlot" names no slot and is dropped, which leaves two properties.
TEST_F(ClassMappingsTest, ASlotNamedTwiceKeepsThePlaceOfTheFirstAndTheValuesOfTheSecond) {
    stored.ValueList("VL_Color", "StringValue", "string");
    stored.Mapping(stored.Module("M"), "Lamp", NullableString("ZAV_AreaItem"),
                   {PropertyRow("First", "S100_1", "string"),
                    PropertyRow("Other", "F2"),
                    PropertyRow("Second", "s100_1", "memo")
                        .ValueList("VL_Color", true)
                        .ReadOnly(true)
                        .ExcludeFromHash(true)
                        .Group("G"),
                    PropertyRow("NoSlot", "S100_99")});
    Initialize();
    TAreaItemClassMappingAccessor accessor("Lamp", areaItems);
    ASSERT_EQ(accessor.PropertyCount(), 2);
    const TAreaItemPropertyMappingAccessor& slot = *accessor.GetPropertyAccessor(0);
    EXPECT_EQ(slot.Name(), "Second");
    EXPECT_EQ(slot.RTTIProperty()->name(), "S100_1");
    EXPECT_EQ(slot.DataType(), "Nullable<System.string>");
    EXPECT_TRUE(slot.HasValueList());
    EXPECT_EQ(slot.ValueListClassIdentifier(), "VL_Color");
    EXPECT_TRUE(slot.IsValueListManualEntry());
    EXPECT_TRUE(slot.IsReadOnly());
    EXPECT_TRUE(slot.IsExcludeFromHash());
    EXPECT_EQ(slot.DisplayGroup(), "G");
    EXPECT_EQ(accessor.GetPropertyAccessor(1)->Name(), "Other");
    // The existing accessor keeps its data type, so the unsupported one is not even reported.
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(ClassMappingsTest, DataTypesFollowTheSlotUnlessTheStoredOneIsUnsupported) {
    stored.Mapping(stored.Module("M"), "Lamp", NullableString("ZAV_AreaItem"),
                   {PropertyRow("Watts", "F1", "double"),
                    PropertyRow("Count", "I1", "INT32"),
                    PropertyRow("Label", "Name", ""),
                    PropertyRow("Schedule", "F2", "OperatingSchedule"),
                    PropertyRow("Notes", "Description", "memo")});
    stored.Mapping(stored.Module("B"), "Site", NullableString("ZAV_BuildingInfo"),
                   {PropertyRow("Kind", "BuildingType", "text")});
    // Description is not a slot of the item: left out silently.
    Initialize();
    // Traced results: double on F1 gives Nullable<System.Double>, INT32 in capitals on I1 gives
    // Nullable<System.Integer>, an empty type on Name gives string, and OperatingSchedule on F2
    // gives Nullable<System.Double>.
    EXPECT_EQ(Property("Lamp", 0).DataType(), "Nullable<System.Double>");
    EXPECT_EQ(Property("Lamp", 1).DataType(), "Nullable<System.Integer>");
    EXPECT_EQ(Property("Lamp", 2).DataType(), "string");
    EXPECT_EQ(Property("Lamp", 3).DataType(), "Nullable<System.Double>");
    // Five rows give four properties.
    EXPECT_EQ(TAreaItemClassMappingAccessor("Lamp", areaItems).PropertyCount(), 4);
    // For Site the unsupported "text" leaves System.string and logs one line naming the type, the
    // class identifier and the property.
    EXPECT_EQ(Property("Site", 0).DataType(), "System.string");
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Datatype text not supported in Site for Kind"});
}

// Value lists are matched with exact case: "vl_color" finds no list, yet the property still
// reports that identifier as stored, and an empty identifier means no list.
TEST_F(ClassMappingsTest, AValueListIsKnownOnlyByItsExactIdentifier) {
    stored.ValueList("VL_Color", "StringValue", "string");
    stored.Mapping(stored.Module("M"), "Lamp", NullableString("ZAV_AreaItem"),
                   {PropertyRow("Exact", "S100_1").ValueList("VL_Color"),
                    PropertyRow("OtherCase", "S100_2").ValueList("vl_color"),
                    PropertyRow("None", "S100_3").ValueList("")});
    Initialize();
    EXPECT_TRUE(Property("Lamp", 0).HasValueList());
    EXPECT_FALSE(Property("Lamp", 1).HasValueList());
    EXPECT_EQ(Property("Lamp", 1).ValueListClassIdentifier(), "vl_color");
    EXPECT_FALSE(Property("Lamp", 2).HasValueList());
    EXPECT_FALSE(valueLists.GetHasMapping(""));
}

// The column name picks the property of the value-list record. A stored type is kept as written
// ("String"), an empty one takes the column's type, and an unsupported one ("float") is logged and
// replaced by the column's type. An unknown column drops the list, and keys here are
// case-sensitive, unlike area-item keys.
TEST_F(ClassMappingsTest, ValueListMappingsTakeTheirColumnAndDataType) {
    stored.ValueList("VL_Name", "StringValue", "String");
    stored.ValueList("VL_Rate", "FloatValue", "");
    stored.ValueList("VL_Odd", "IntegerValue", "float");
    stored.ValueList("VL_Lost", "NoSuchColumn", "string");
    Initialize();
    ASSERT_NE(valueLists.GetMapping("VL_Name"), nullptr);
    EXPECT_EQ(valueLists.GetMapping("VL_Name")->DataType(), "String");
    EXPECT_EQ(valueLists.GetMapping("VL_Name")->RTTIProperty()->name(), "StringValue");
    EXPECT_EQ(valueLists.GetMapping("VL_Rate")->DataType(), "Nullable<System.Double>");
    EXPECT_EQ(valueLists.GetMapping("VL_Odd")->DataType(), "Nullable<System.Integer>");
    EXPECT_FALSE(valueLists.GetHasMapping("VL_Lost"));
    EXPECT_FALSE(valueLists.GetHasMapping("vl_name"));
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Datatype float not supported in VL_Odd"});
}

// Regression: one duplicate identifier ended the rebuild and lost every later mapping.
TEST_F(ClassMappingsTest, ADuplicateIdentifierKeepsTheFirstAndTheRestThenRaises) {
    auto* first = stored.Module("First");
    stored.Mapping(first, "Lamp", NullableString("ZAV_AreaItem"), {PropertyRow("Original", "S100_1")});
    stored.Mapping(first, "LAMP", NullableString("ZAV_AreaItem"), {PropertyRow("Copy", "S100_1")});
    stored.Mapping(first, "defaultclientinfomapping", NullableString("ZAV_ClientInfo"),
                   {PropertyRow("Stolen", "Company")});
    stored.Mapping(stored.Module("Second"), "Heater", NullableString("ZAV_AreaItem"));
    stored.ValueList("VL", "StringValue", "string");
    stored.ValueList("VL", "FloatValue", "double");
    stored.ValueList("VL_After", "StringValue", "string");

    // The value-list rebuild loads every entry before raising: the first VL wins and keeps
    // StringValue, and VL_After, stored after the duplicate, is still there.
    try {
        valueLists.Initialize(stored.valueLists);
        ADD_FAILURE() << "no duplicate-key error";
    } catch (const EListError& error) {
        EXPECT_STREQ(error.what(), "Duplicates not allowed");
    }
    EXPECT_EQ(valueLists.GetMapping("VL")->RTTIProperty()->name(), "StringValue");
    EXPECT_TRUE(valueLists.GetHasMapping("VL_After"));

    try {
        // Lamp and LAMP collide because keys ignore case, and a stored defaultclientinfomapping
        // collides with the built-in default; in both cases the first stays. Heater, from a later
        // module, is still added, so four keys remain: the two defaults, Lamp and Heater.
        areaItems.Initialize(stored.modules);
        ADD_FAILURE() << "no duplicate-key error";
    } catch (const EListError& error) {
        EXPECT_STREQ(error.what(), "Duplicates not allowed");
    }
    EXPECT_EQ(Property("Lamp", 0).Name(), "Original");
    EXPECT_EQ(areaItems.GetMapping("DefaultClientInfoMapping")->MappingModul(), "Default");
    EXPECT_NE(areaItems.GetMapping("Heater"), nullptr);
    EXPECT_EQ(areaItems.GetMappings().size(), 4u);
}

// A second Initialize replaces the registries rather than adding to them, and an empty rebuild
// leaves only the two defaults.
TEST_F(ClassMappingsTest, ARebuildReplacesWhatWasThere) {
    stored.Mapping(stored.Module("M"), "Lamp", NullableString("ZAV_AreaItem"));
    stored.ValueList("VL", "StringValue", "string");
    Initialize();
    ASSERT_NE(areaItems.GetMapping("Lamp"), nullptr);
    testing::StoredMappings empty;
    valueLists.Initialize(empty.valueLists);
    areaItems.Initialize(empty.modules);
    EXPECT_EQ(areaItems.GetMapping("Lamp"), nullptr);
    EXPECT_FALSE(valueLists.GetHasMapping("VL"));
    EXPECT_EQ(areaItems.GetMappings().size(), 2u);
}

}  // namespace
}  // namespace dral
