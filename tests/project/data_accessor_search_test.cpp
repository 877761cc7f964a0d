// The host object's searches over the project's items and areas, run from Pascal scripts
// through the test host: SearchGlobal, SearchGlobalExistingItemIDS, GetPropertyGlobal and
// GetAreaNames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dral_test_host.h"
#include "engine/libraries/system_library.h"
#include "platform/format_settings.h"
#include "platform/guid.h"

namespace dral {
namespace {

using Lines = std::vector<std::string>;

// Each id is braced, upper-case GUID text; the GetPropertyGlobal rows show that an item is found
// only by this exact form, not by a lower-case or brace-less copy.
constexpr const char* kLamp1 = "{11111111-AAAA-BBBB-CCCC-0000000000A1}";
constexpr const char* kLamp2 = "{11111111-AAAA-BBBB-CCCC-0000000000A2}";
constexpr const char* kLamp3 = "{11111111-AAAA-BBBB-CCCC-0000000000A3}";
// This item gets an empty dictionary with no class identifier, so no class search matches it;
// ClassNotFound uses its id with a class no item has.
constexpr const char* kUnmapped = "{11111111-AAAA-BBBB-CCCC-0000000000A4}";
constexpr const char* kPump = "{11111111-AAAA-BBBB-CCCC-0000000000A5}";

// Three lamps (the second without "Watts"), an unmapped item (an empty dictionary) and a pump.
class DralSearchTest : public ::testing::Test, public testing::DralTestHost {
protected:
    // Keeps the default format settings for the fixture's lifetime, so number text such as "60" in
    // script results and log lines comes out the same on every machine.
    ScopedFormatSettings pinned{FormatSettings{}};

    // The system library supplies IntToStr, VarArrayHighBound and VarToStr, which kJoin and
    // kNoValue call. The items are added in this order on purpose: SearchGlobal visits them in
    // insertion order, so the Lamp values come out as 60 then 40, with the unmapped item passed
    // over between them.
    DralSearchTest() {
        scripter->AddLibrary(LibraryClassOf<TdiSystemLibrary>(), true);
        AddItem(kLamp1, "Lamp", 60);
        AddItem(kLamp2, "Lamp", -1);
        AddItem(kUnmapped, nullptr, -1);
        AddItem(kLamp3, "Lamp", 40);
        AddItem(kPump, "Pump", 500);
    }

    // An item of class `classIdentifier` (none: unmapped) with "Watts" when `watts` >= 0.
    void AddItem(const char* id, const char* classIdentifier, double watts) {
        // A fresh dictionary for each item. A null class leaves out the class entry, and a
        // negative watts leaves out "Watts", which is how kLamp2 lacks the property.
        auto item = std::make_shared<PropertyDictionary>();
        if (classIdentifier) AddString(*item, "Internal.ClassIdentifier", classIdentifier);
        if (watts >= 0) AddDouble(*item, "Watts", watts);
        // The key is the GUID parsed from the braced text, so `id` must be valid GUID text for the
        // dereference to hold.
        project.areaItemsData.TryAdd(*StringToGUID(id), item);
    }

    // "Area.Kind" is always added, so an area built with a null name still has a non-empty
    // dictionary and only its name is missing.
    void AddArea(const char* id, const char* name) {
        auto area = std::make_shared<PropertyDictionary>();
        if (name) AddString(*area, "Area.Name", name);
        AddString(*area, "Area.Kind", "room");
        project.areasData.TryAdd(*StringToGUID(id), area);
    }

    // Wraps `body` in a Main function returning Variant, with `a` and `i` declared for the
    // snippets kJoin and kNoValue append.
    std::string Run(const std::string& body) {
        return RunScript("function Main: Variant;\nvar a, i;\nbegin\n" + body + "\nend;\n");
    }
};

// Joins the elements of array `a` with "|" into Result.
const std::string kJoin =
    "\nResult := IntToStr(VarArrayHighBound(a, 1) + 1);\n"
    "for i := 0 to VarArrayHighBound(a, 1) do Result := Result + '|' + VarToStr(a[i]);";

// "empty" when `a` holds no value (neither Null nor any other value).
const std::string kNoValue = "\nif VarIsNull(a) then Result := 'null' else if VarToStr(a) = '' then Result := 'empty';";

// One table row: the test name, the script body, the expected text of Main's result, and the exact
// lines logged while it ran.
struct SearchRow {
    const char* label;
    std::string body;
    std::string result;
    Lines log;
};

// Prints only the label, so a failing row is named instead of its whole script being dumped.
void PrintTo(const SearchRow& row, std::ostream* os) { *os << row.label; }

class DralSearchTable : public DralSearchTest, public ::testing::WithParamInterface<SearchRow> {};

// Every row runs in a new fixture built by the constructor, so the log holds only the lines from
// this Run.
TEST_P(DralSearchTable, RunsAndLogs) {
    const SearchRow& row = GetParam();
    EXPECT_EQ(Run(row.body), row.result);
    EXPECT_EQ(TakeLog(), row.log);
}

// Two copies of kLamp1 that differ only in letter case or in the missing braces.
const std::string kLamp1Lower = "{11111111-aaaa-bbbb-cccc-0000000000a1}";
const std::string kLamp1Bare = "11111111-AAAA-BBBB-CCCC-0000000000A1";

// The flag is logged as 0 for False and as -1 for both True and 1, and False returns an empty
// array without visiting items. Class names are compared with case, so 'lamp' finds nothing.
// ExistingItemIDS lists all three Lamp ids, including kLamp2, which has no Watts. A
// GetPropertyGlobal miss never returns Null: it leaves a value whose text is empty and logs one
// line naming the cause, whether that is an unknown id, the wrong class, a missing property or an
// unknown class.
INSTANTIATE_TEST_SUITE_P(
    Rows, DralSearchTable,
    ::testing::Values(
        SearchRow{"FlagFalseGivesNothing", "a := DRAL.SearchGlobal('Lamp', 'Watts', False);" + kJoin, "0",
                  {"DRAL.SearchGlobal(Lamp, Watts, 0)"}},
        SearchRow{"ValuesOfTheClassPastAnUnmappedItem", "a := DRAL.SearchGlobal('Lamp', 'Watts', True);" + kJoin,
                  "2|60|40",
                  {"DRAL.SearchGlobal(Lamp, Watts, -1)", "DRAL.GetProperty('Watts') => double: 60",
                   "SearchGlobal: property Watts is not in the classidentifer Lamp",
                   "DRAL.GetProperty('Watts') => double: 40"}},
        SearchRow{"ClassNoItemHas", "a := DRAL.SearchGlobal('Fan', 'Watts', 1);" + kJoin, "0",
                  {"DRAL.SearchGlobal(Fan, Watts, -1)"}},
        SearchRow{"ClassComparedWithCase", "a := DRAL.SearchGlobal('lamp', 'Watts', True);" + kJoin, "0",
                  {"DRAL.SearchGlobal(lamp, Watts, -1)"}},
        SearchRow{"ExistingItemIDs", "a := DRAL.SearchGlobalExistingItemIDS('Lamp');" + kJoin,
                  std::string("3|") + kLamp1 + "|" + kLamp2 + "|" + kLamp3, {"DRAL.SearchGlobalExistingItemIDS(Lamp)"}},
        SearchRow{"ExistingItemIDsOfNoClass", "a := DRAL.SearchGlobalExistingItemIDS('');" + kJoin, "0",
                  {"DRAL.SearchGlobalExistingItemIDS()"}},
        SearchRow{"GetPropertyGlobalHit",
                  std::string("Result := DRAL.GetPropertyGlobal('Lamp', '") + kLamp3 + "', 'Watts');", "40",
                  {"DRAL.GetProperty('Watts') => double: 40",
                   std::string("DRAL.GetPropertyGlobal(Lamp, ") + kLamp3 + ", Watts) => 40"}},
        SearchRow{"LowerCaseIdFindsNothing",
                  "a := DRAL.GetPropertyGlobal('Lamp', '" + kLamp1Lower + "', 'Watts');" + kNoValue, "empty",
                  {"DRAL.GetPropertyGlobal: id " + kLamp1Lower + " not found in classidentifer Lamp"}},
        SearchRow{"BracelessIdFindsNothing",
                  "a := DRAL.GetPropertyGlobal('Lamp', '" + kLamp1Bare + "', 'Watts');" + kNoValue, "empty",
                  {"DRAL.GetPropertyGlobal: id " + kLamp1Bare + " not found in classidentifer Lamp"}},
        SearchRow{"IdOfAnotherClass",
                  std::string("a := DRAL.GetPropertyGlobal('Pump', '") + kLamp1 + "', 'Watts');" + kNoValue,
                  "empty", {std::string("DRAL.GetPropertyGlobal: id ") + kLamp1 + " not found in classidentifer Pump"}},
        SearchRow{"ItemWithoutTheProperty",
                  std::string("a := DRAL.GetPropertyGlobal('Lamp', '") + kLamp2 + "', 'Watts');" + kNoValue,
                  "empty", {"DRAL.GetPropertyGlobal: property Watts is not in the classidentifer Lamp"}},
        SearchRow{"ClassNotFound",
                  std::string("a := DRAL.GetPropertyGlobal('Fan', '") + kUnmapped + "', 'Watts');" + kNoValue,
                  "empty", {"DRALGetPropertyGlobal: classidentifer Fan not found"}}),
    [](const auto& info) { return std::string(info.param.label); });

// With no areas the array is empty ("0"). The names then follow insertion order, not GUID order:
// Hall, whose id ends in 2, was added before Attic, whose id ends in 1. Neither call logs
// anything.
TEST_F(DralSearchTest, AreaNamesInTheProjectsOrderWithoutALine) {
    EXPECT_EQ(Run("a := DRAL.GetAreaNames;" + kJoin), "0");
    AddArea("{22222222-0000-0000-0000-000000000002}", "Hall");
    AddArea("{22222222-0000-0000-0000-000000000001}", "Attic");
    EXPECT_EQ(Run("a := DRAL.GetAreaNames;" + kJoin), "2|Hall|Attic");
    EXPECT_TRUE(TakeLog().empty());
}

// The nameless area makes GetAreaNames raise "Item not found", and that runtime error ends the
// script before Result is set to 'after'. Run then returns the error text instead of a result.
TEST_F(DralSearchTest, AnAreaWithoutANameEndsTheScript) {
    AddArea("{22222222-0000-0000-0000-000000000001}", "Hall");
    AddArea("{22222222-0000-0000-0000-000000000002}", nullptr);
    const std::string result = Run("a := DRAL.GetAreaNames; Result := 'after';");
    EXPECT_NE(result.find("RUNTIME ERROR"), std::string::npos) << result;
    EXPECT_NE(result.find("Item not found"), std::string::npos) << result;
}

}  // namespace
}  // namespace dral
