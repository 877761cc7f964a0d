// Building a project from an audit file stored in the local database and from its program: the
// keys and typed values of every dictionary, records without a mapping, lookup tables and value
// lists, duplicate area keys, and files that lack their client, building or program record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "localdb/local_database.h"
#include "model/area.h"
#include "model/area_item.h"
#include "model/building_client_info.h"
#include "model/json_document.h"
#include "model/program.h"
#include "project/project.h"
#include "serialization/class_mappings.h"
#include "serialization/content_hash.h"
#include "serialization/data_paths.h"
#include "tests/fixtures/fixture_file.h"
#include "tests/fixtures/log_capture.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/fixtures/stored_audit_file.h"
#include "tests/fixtures/stored_mappings.h"
#include "tests/project/host_fixture.h"

namespace dral {
namespace {

using testing::PropertyRow;

// Ids the tests look things up by: the stored program, the mapped lamp item, the item whose class
// has no mapping, and the CompareIDs that key the areas. kHallCompareId also serves the in-memory
// file below.
const TGUID kProgramId = *StringToGUID("{00000000-0000-0000-0000-000000000009}");
const TGUID kLampId = *StringToGUID("{00000000-0000-0000-0000-000000000008}");
const TGUID kMysteryId = *StringToGUID("{00000000-0000-0000-0000-00000000000A}");
const TGUID kKitchenCompareId = *StringToGUID("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}");
const TGUID kHallCompareId = *StringToGUID("{11111111-2222-3333-4444-555555555555}");

// The simple table holds "A" and "a", which collide once keys are lower-cased; the import keeps
// the first and logs the second. The dual table "RATES" shares its lower-cased name with "Rates",
// so it is logged and dropped. A dual key joins its two parts with "##".
constexpr char kLookupTables[] =
    R"({"simpleTables":[{"name":"Rates","items":[{"key":"A","value":"first"},{"key":"a","value":"second"}]}],)"
    R"("dualTables":[{"name":"Factors","items":[{"keyPrimary":"Gas","keySecondary":"Boiler","value":"0.8"}]},)"
    R"({"name":"RATES","items":[]}]})";
// Value lists in the program's form; the import turns each one into a name and its values.
constexpr char kValueLists[] = R"({"items":[{"ValueListTypeName":"Colours","Values":["Red","Green"]}]})";

// The class mappings the fixture file's records use, installed in the process-wide registries
// for the test's life.
class MappedRegistries {
public:
    // Sets up one module with two mappings: "Lamp" for area items and "Office Building" for
    // building information. Both registries are initialized from stored_, which lives as long as
    // this object.
    MappedRegistries() {
        auto* module = stored_.Module("Lighting");
        stored_.Mapping(module, "Lamp", NullableString("ZAV_AreaItem"),
                        {PropertyRow("Watts", "F1"), PropertyRow("Label", "S100_1"), PropertyRow("Dimmable", "B1"),
                         PropertyRow("Count", "I1")});
        stored_.Mapping(module, "Office Building", NullableString("ZAV_BuildingInfo"),
                        {PropertyRow("Material", "S100_1"), PropertyRow("Floors", "F1")});
        valueListClassMappings.Initialize(stored_.valueLists);
        areaItemClassMappings.Initialize(stored_.modules);
    }
    // Empties both registries, so later tests don't find these mappings.
    ~MappedRegistries() {
        areaItemClassMappings.Initialize({});
        valueListClassMappings.Initialize({});
    }

private:
    testing::StoredMappings stored_;
};

// The content hash that storing area items needs, before anything else.
struct RegisteredEntities {
    RegisteredEntities() {
        InstallObjectHash();
    }
};

class ProjectImportTest : public ::testing::Test {
protected:
    // The local database keeps its files under this test's scratch directory; the destructor
    // clears the data root again.
    ProjectImportTest() { SetDataRootForTesting(scratch_ / "ZEZAZUZ"); }
    ~ProjectImportTest() override { SetDataRootForTesting({}); }

    // Stores the program and the fixture file, then reads the file back through a second
    // connection, as the import window finds it.
    TIBF_File& StoredFixtureFile() {
        {
            // The writing connection lives only inside this block, so it is destroyed before the
            // reading connection is created.
            TLocalDatabase writer;
            TStrelbyObjectManager& manager = writer.ObjectManager();
            auto& program = manager.New<TIBF_Program>();
            program.SetID(kProgramId);
            program.SetTitle("Efficiency Works");
            program.SetProgramLookupTables(NullableString(kLookupTables));
            program.SetValueListValues(kValueLists);
            // Stores the program under the id set above.
            manager.StrelbySaveWithID(program);
            testing::AuditFileStore store(manager);
            // A null result means the fixture file was not stored.
            EXPECT_NE(store.Store(ReadFixtureFile("audit_files/two_areas.json")), nullptr);
        }
        // The reader is owned by the fixture, so the connection the file was found through lives
        // for the whole test.
        reader_ = std::make_unique<TLocalDatabase>();
        TIBF_File* file = reader_->ObjectManager().Find<TIBF_File>(*StringToGUID("{00000000-0000-0000-0000-000000000001}"));
        EXPECT_NE(file, nullptr);
        return *file;
    }

    // A missing key gives a shared rdtError result with the text "missing". Each Expect helper
    // then fails on the data type and names the key, instead of dereferencing null.
    static const TResult& At(const PropertyDictionary& dictionary, const std::string& key) {
        static const TResult missing{TResultDatatype::rdtError, 0, false, "", "missing"};
        const TResultPtr* found = dictionary.Find(key);
        return found == nullptr ? missing : **found;
    }
    // Sorted, so comparisons don't depend on the dictionary's iteration order.
    static std::vector<std::string> Keys(const PropertyDictionary& dictionary) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : dictionary) keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    static void ExpectText(const PropertyDictionary& d, const std::string& key, const std::string& text) {
        EXPECT_EQ(At(d, key).dataType, TResultDatatype::rdtString) << key;
        EXPECT_EQ(At(d, key).valueString, text) << key;
    }
    static void ExpectNumber(const PropertyDictionary& d, const std::string& key, double number) {
        EXPECT_EQ(At(d, key).dataType, TResultDatatype::rdtDouble) << key;
        EXPECT_EQ(At(d, key).valueDouble, number) << key;
    }
    static void ExpectFlag(const PropertyDictionary& d, const std::string& key, bool flag) {
        EXPECT_EQ(At(d, key).dataType, TResultDatatype::rdtBoolean) << key;
        EXPECT_EQ(At(d, key).valueBoolean, flag) << key;
    }

    // The fixture's first member, so the hash is installed before the scratch directory, the
    // database and the registries are built.
    RegisteredEntities registered_;
    ScratchDir scratch_{"dral_project_import"};
    std::unique_ptr<TLocalDatabase> reader_;
    MappedRegistries registries_;
    testing::LogCapture log_;
    testing::RecordingMessageDialog messages_;
    // Declared after messages_ because the project is constructed with a reference to it.
    TProject project_{messages_};
};

TEST_F(ProjectImportTest, StoredAuditFileGivesEveryDictionary) {
    TIBF_File& file = StoredFixtureFile();
    // Drops what storing the fixture logged, so the next Take returns only the import's lines.
    log_.Take();
    // Set beforehand, to show that the import clears it.
    project_.isChanged = true;
    // The second argument becomes the project's comment.
    project_.ImportFromFile(file, "first visit");

    EXPECT_EQ(project_.clientCompanyName, "Acme Dairy");
    EXPECT_EQ(project_.buildingType, "Office");
    EXPECT_EQ(project_.selectedProgramName, "Efficiency Works");
    EXPECT_EQ(project_.comment, "first visit");
    EXPECT_FALSE(project_.isChanged);
    ASSERT_EQ(project_.GlobalScriptProperties().items.size(), 1u);
    EXPECT_EQ(project_.GlobalScriptProperties().items[0].name, "Visits");

    // Minimal data: the file's building type and ZIP, and each utility (an absent usage is 0).
    EXPECT_EQ(Keys(project_.defaultFileData),
              (std::vector<std::string>{"File.BuildingType", "File.ZIP", "Utility.Electricity.Name",
                                        "Utility.Electricity.Usage", "Utility.Gas.Name", "Utility.Gas.Usage"}));
    // The ZIP is held as text, not as a number.
    ExpectText(project_.defaultFileData, "File.ZIP", "53703");
    ExpectNumber(project_.defaultFileData, "Utility.Electricity.Usage", 1200.5);
    ExpectNumber(project_.defaultFileData, "Utility.Gas.Usage", 0);

    // Client information without a class identifier takes the default mapping, which names no
    // property; the building information's mapping names two.
    EXPECT_EQ(Keys(project_.basicFileData),
              (std::vector<std::string>{"File.BuildingInfo.ClassIdentifier", "File.BuildingInfo.Floors",
                                        "File.BuildingInfo.Material", "File.ClientInfo.ClassIdentifier",
                                        "File.SelectedFundingSources"}));
    ExpectText(project_.basicFileData, "File.ClientInfo.ClassIdentifier", "");
    ExpectText(project_.basicFileData, "File.BuildingInfo.ClassIdentifier", "Office Building");
    ExpectText(project_.basicFileData, "File.BuildingInfo.Material", "Steel");
    ExpectNumber(project_.basicFileData, "File.BuildingInfo.Floors", 12.5);
    ExpectText(project_.basicFileData, "File.SelectedFundingSources", "Utility Rebate");
    // The import leaves these two dictionaries empty.
    EXPECT_TRUE(project_.completeFileData.IsEmpty());
    EXPECT_TRUE(project_.areaData.IsEmpty());

    // Areas under their CompareID, with the offered properties only.
    ASSERT_EQ(project_.areasData.Count(), 2u);
    // Areas are keyed by their CompareID, not by their own ids.
    const PropertyDictionary& kitchen = **project_.areasData.Find(kKitchenCompareId);
    EXPECT_EQ(Keys(kitchen),
              (std::vector<std::string>{"Area.AreaCount", "Area.AreaType", "Area.Default_Operating_Schedule",
                                        "Area.Depth", "Area.Description", "Area.ExistingWatts", "Area.Height",
                                        "Area.Location", "Area.Name", "Area.SquareFeet", "Area.Width"}));
    ExpectText(kitchen, "Area.Name", "Kitchen");
    ExpectNumber(kitchen, "Area.SquareFeet", 10);
    ExpectNumber(kitchen, "Area.AreaCount", 3);
    ExpectNumber(kitchen, "Area.Height", 0);
    EXPECT_TRUE(project_.areasData.ContainsKey(kHallCompareId));

    // The mapped item: its mapped values (absent nullables as 0 and False) and the internal keys.
    const PropertyDictionary& lamp = **project_.areaItemsData.Find(kLampId);
    // Besides its mapped properties, the item carries the file's building type and ZIP, and its
    // area's CompareID as text under Internal.AreaID.
    EXPECT_EQ(Keys(lamp), (std::vector<std::string>{"Count", "Dimmable", "Existing.IsDefined", "File.BuildingType",
                                                    "File.ZIP", "Internal.AreaID", "Internal.ClassIdentifier",
                                                    "Internal.MustBeChanged", "Internal.Name",
                                                    "Internal.Sexpressions1", "Label", "Watts"}));
    ExpectNumber(lamp, "Watts", 60);
    ExpectText(lamp, "Label", "LED");
    ExpectNumber(lamp, "Count", 0);
    ExpectFlag(lamp, "Dimmable", false);
    ExpectFlag(lamp, "Internal.MustBeChanged", true);
    ExpectText(lamp, "Internal.Sexpressions1", "Watts * 2");
    ExpectText(lamp, "Internal.ClassIdentifier", "Lamp");
    ExpectText(lamp, "Internal.Name", "Troffer 2x4");
    ExpectText(lamp, "File.BuildingType", "Office");
    ExpectText(lamp, "File.ZIP", "53703");
    ExpectFlag(lamp, "Existing.IsDefined", true);
    ExpectText(lamp, "Internal.AreaID", "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}");

    // The existing dictionary holds each mapped property and Internal.MustBeChanged with an
    // "Existing." prefix, but none of the other internal or file keys.
    const PropertyDictionary& existingLamp = **project_.existingAreaItemsData.Find(kLampId);
    EXPECT_EQ(Keys(existingLamp),
              (std::vector<std::string>{"Existing.Count", "Existing.Dimmable", "Existing.Internal.MustBeChanged",
                                        "Existing.Label", "Existing.Watts"}));
    ExpectNumber(existingLamp, "Existing.Watts", 60);
    ExpectFlag(existingLamp, "Existing.Internal.MustBeChanged", true);

    // The item without a mapping: empty dictionaries and one line for each.
    EXPECT_TRUE((*project_.areaItemsData.Find(kMysteryId))->IsEmpty());
    EXPECT_TRUE((*project_.existingAreaItemsData.Find(kMysteryId))->IsEmpty());
    // In the log, the item lines come before the program's table lines. Here "a" is the key that
    // repeats after lower-casing, and RATES is the dual table whose name matched an existing one.
    EXPECT_EQ(log_.Take(), (std::vector<std::string>{"Expression Engine: invalid class mapping for Unmapped Thing",
                                                     "Expression Engine: invalid class mapping for Unmapped Thing",
                                                     "Duplicate entry in table Rates: a", "Duplicate table RATES"}));
    EXPECT_TRUE(messages_.shown.empty());

    // The program: one table per name (simple and dual share the names), keys lower-cased.
    ASSERT_EQ(project_.programLookupTables.Count(), 2u);
    // Of "A" and "a", only the first is kept, under the lower-cased key.
    const LookupTable& rates = *project_.programLookupTables.Find("rates");
    ASSERT_EQ(rates.Count(), 1u);
    EXPECT_EQ(*rates.Find("a"), "first");
    // "Gas" and "Boiler" are lower-cased and joined with "##".
    EXPECT_EQ(*project_.programLookupTables.Find("factors")->Find("gas##boiler"), "0.8");
    ASSERT_EQ(project_.valueLists.size(), 1u);
    EXPECT_EQ(project_.valueLists[0].name, "Colours");
    // ValueListTypeName and Values become name and values, and the order of the values is kept.
    EXPECT_EQ(project_.valueLists[0].values, (std::vector<std::string>{"Red", "Green"}));
}

TEST_F(ProjectImportTest, ValueListsStayWhenTheProgramHasNone) {
    project_.valueLists.push_back({"Kept", {"x"}});
    TIBF_Program program;
    // A "null" value-list text keeps the project's lists, and a "null" lookup-table text gives no
    // tables; neither writes a log line.
    program.SetValueListValues("null");
    program.SetProgramLookupTables(NullableString("null"));
    project_.ImportProgram(program);
    ASSERT_EQ(project_.valueLists.size(), 1u);
    EXPECT_EQ(project_.valueLists[0].name, "Kept");
    EXPECT_TRUE(project_.programLookupTables.IsEmpty());
    EXPECT_TRUE(log_.Take().empty());

    // A JSON text that is not an object throws EJsonDocumentError.
    program.SetValueListValues("[1]");
    EXPECT_THROW(project_.ImportProgram(program), EJsonDocumentError) << "a text that is no JSON object";
}

TEST_F(ProjectImportTest, NewItemFromClassIdentifierHoldsInitialValues) {
    // The identifier "LAMP" finds the "Lamp" mapping, so matching ignores case. The identifier as
    // given, not the mapping's, goes into Internal.ClassIdentifier and Internal.Name.
    project_.NewItemDataFromClassIdentifier(project_.areaItemTempData, "LAMP", "");
    EXPECT_EQ(Keys(project_.areaItemTempData), (std::vector<std::string>{"Count", "Dimmable", "Internal.ClassIdentifier",
                                                                         "Internal.Name", "Label", "Watts"}));
    ExpectText(project_.areaItemTempData, "Label", "");
    ExpectNumber(project_.areaItemTempData, "Watts", 0);
    ExpectFlag(project_.areaItemTempData, "Dimmable", false);
    ExpectText(project_.areaItemTempData, "Internal.ClassIdentifier", "LAMP");
    // Internal.Name is "New " followed by the identifier as given.
    ExpectText(project_.areaItemTempData, "Internal.Name", "New LAMP");

    // The prefix goes before every key, the internal ones included.
    project_.NewItemDataFromClassIdentifier(project_.existingAreaItemTempData, "Lamp", "Existing.");
    ExpectText(project_.existingAreaItemTempData, "Existing.Internal.Name", "New Lamp");

    // The dictionary held six keys before this call and none after it, so an unknown identifier
    // empties the dictionary and logs one line.
    project_.NewItemDataFromClassIdentifier(project_.areaItemTempData, "Nothing", "");
    EXPECT_TRUE(project_.areaItemTempData.IsEmpty());
    EXPECT_EQ(log_.Take(), std::vector<std::string>{"Expression Engine: invalid class mapping for Nothing"});
}

// A file built in memory with two areas of one item each.
struct TwoAreaFile {
    TIBF_File file;
    TIBF_Area first, second;
    TIBF_AreaItem firstItem, secondItem;

    // The areas and items point at this object's own members, so a copy would still point into the
    // original; the struct is only used where it was built.
    TwoAreaFile() {
        // Both pairs get the same steps. The area is linked to the file and listed in it; the item
        // is linked to its area, given class Lamp and listed in the area. Neither area gets a
        // CompareID.
        for (auto [area, item] : {std::pair{&first, &firstItem}, std::pair{&second, &secondItem}}) {
            area->Set_File(&file);
            file.GetAreas().push_back(area);
            item->SetArea(area);
            item->SetClassIdentifier("Lamp");
            area->GetAreaItems().push_back(item);
        }
        // The two items get distinct ids, so only the areas' keys can collide.
        firstItem.SetID(*StringToGUID("{00000000-0000-0000-0000-0000000000F1}"));
        secondItem.SetID(*StringToGUID("{00000000-0000-0000-0000-0000000000F2}"));
    }
};

// Both areas lack a CompareID and so share one key. Adding the second area ends the import with
// EListError, after the first area's item has already been added.
TEST_F(ProjectImportTest, TwoAreasWithoutCompareIdEndTheImportWithTheDuplicateKeyError) {
    TwoAreaFile twoAreas;
    try {
        project_.ImportFromFile(twoAreas.file, "");
        ADD_FAILURE() << "no error";
    } catch (const EListError& error) {
        EXPECT_STREQ(error.what(), "Duplicates not allowed");
    }
    // An item without an area's CompareID carries the zero GUID.
    ExpectText(**project_.areaItemsData.Find(twoAreas.firstItem.GetID()), "Internal.AreaID",
               "{00000000-0000-0000-0000-000000000000}");

    // Once the second area has a CompareID, importing again into the same project succeeds with
    // two areas and two items.
    twoAreas.second.SetCompareID(NullableGUID(kHallCompareId));
    project_.ImportFromFile(twoAreas.file, "");
    EXPECT_EQ(project_.areasData.Count(), 2u);
    EXPECT_EQ(project_.areaItemsData.Count(), 2u);
}

TEST_F(ProjectImportTest, FileWithoutClientBuildingOrProgramImports) {
    TwoAreaFile twoAreas;
    // The second area needs a CompareID, or the import would stop with the duplicate key error.
    twoAreas.second.SetCompareID(NullableGUID(kHallCompareId));
    project_.valueLists.push_back({"Kept", {}});
    // Without client, building or program records, the texts and file values stay empty, though
    // their keys are still present. No lookup tables appear, the project's value lists are kept,
    // and no global script property is added.
    project_.ImportFromFile(twoAreas.file, "bare");
    EXPECT_EQ(project_.clientCompanyName, "");
    EXPECT_EQ(project_.buildingType, "");
    EXPECT_EQ(project_.selectedProgramName, "");
    ExpectText(project_.defaultFileData, "File.BuildingType", "");
    ExpectText(project_.defaultFileData, "File.ZIP", "");
    ExpectText(project_.basicFileData, "File.ClientInfo.ClassIdentifier", "");
    ExpectText(project_.basicFileData, "File.BuildingInfo.ClassIdentifier", "");
    ExpectText(**project_.areaItemsData.Find(twoAreas.firstItem.GetID()), "File.ZIP", "");
    EXPECT_TRUE(project_.programLookupTables.IsEmpty());
    EXPECT_EQ(project_.valueLists.size(), 1u);
    EXPECT_TRUE(project_.GlobalScriptProperties().items.empty());
}

}  // namespace
}  // namespace dral
