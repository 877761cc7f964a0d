// The project: a new project, shared values, AddKeyValue, search orders, the global-property set.
#include "project/project.h"

#include "engine/core/value.h"
#include "tests/fixtures/table_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dral {
namespace {

class RecordingMessageDialog : public IMessageDialog {
public:
    void ShowMessage(std::string_view text) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

TResultPtr Number(double v) {
    auto r = std::make_shared<TResult>();
    r->valueDouble = v;
    return r;
}

class ProjectTest : public testing::Test {
protected:
    RecordingMessageDialog messages;
    TProject project{messages};
};

// Every container, table and list of a new project starts empty, every debug option is false, the
// text fields are empty and no event handler is bound.
TEST_F(ProjectTest, NewProjectIsEmptyWithAllOptionsFalse) {
    // The list of pointers lets one loop check all eight property dictionaries, typed const
    // because nothing is changed.
    for (const PropertyDictionary* d :
         {&project.defaultFileData, &project.completeFileData, &project.basicFileData, &project.areaData,
          &project.areaItemData, &project.existingAreaItemData, &project.areaItemTempData,
          &project.existingAreaItemTempData}) {
        EXPECT_TRUE(d->IsEmpty());
    }
    EXPECT_TRUE(project.areasData.IsEmpty());
    EXPECT_TRUE(project.areaItemsData.IsEmpty());
    EXPECT_TRUE(project.existingAreaItemsData.IsEmpty());
    EXPECT_TRUE(project.programLookupTables.IsEmpty());
    EXPECT_TRUE(project.valueLists.empty());
    EXPECT_TRUE(project.GlobalScriptProperties().items.empty());
    // Each option holds a pointer to a bool member of TProject, so project.*option.field reads
    // that member; the streamed name tells which option failed.
    for (const ProjectDebugOption& option : kProjectDebugOptions) EXPECT_FALSE(project.*option.field) << option.name;
    EXPECT_FALSE(project.isChanged);
    EXPECT_FALSE(project.FAuditScriptOpenInfo);
    EXPECT_EQ(project.identifierForDuplicatesNotAllowedException, "");
    EXPECT_EQ(project.fileName, "");
    EXPECT_EQ(project.currentScript, "");
    // The event getters return callbacks that test false while nothing is bound; the events test
    // below shows them testing true after a Set call.
    EXPECT_FALSE(project.OnLog());
    EXPECT_FALSE(project.OnDataChanged());
    EXPECT_FALSE(project.OnGlobalPropertiesChanged());
}

// Every pair of entries is compared once (j starts after i), so any two options that share a field
// fail with both indices. The names at four fixed positions pin the list order.
TEST(ProjectDebugOptions, ListsTwentyDistinctOptionsInListOrder) {
    for (size_t i = 0; i < kProjectDebugOptions.size(); ++i) {
        for (size_t j = i + 1; j < kProjectDebugOptions.size(); ++j) {
            EXPECT_NE(kProjectDebugOptions[i].field, kProjectDebugOptions[j].field) << i << ' ' << j;
        }
    }
    EXPECT_STREQ(kProjectDebugOptions[0].name, "importBasicFileData");
    EXPECT_STREQ(kProjectDebugOptions[9].name, "evaluateOnBeforeItemDeleting");
    EXPECT_STREQ(kProjectDebugOptions[11].name, "showExistingItem");
    // Besides the name, entry 11 must point at the very showExistingItem member that the search
    // orders read.
    EXPECT_EQ(kProjectDebugOptions[11].field, &TProject::showExistingItem);
    EXPECT_STREQ(kProjectDebugOptions[19].name, "evaluateOnFTCallbackNoTransformations");
}

// Both dictionaries hold shared pointers to the same TResult objects, so a value changed through
// one is seen through the other.
TEST_F(ProjectTest, ValueChangedThroughCurrentItemIsSeenInItemsDictionary) {
    // The dereference assumes the text parses as a GUID; a failed parse would not give a usable
    // id.
    const TGUID id = *StringToGUID("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    auto item = std::make_shared<PropertyDictionary>();
    project.AddKeyValue(*item, "Wattage", Number(60), TResultDatatype::rdtDouble);
    // The items dictionary is keyed by GUID and holds the item dictionary by shared pointer, so
    // `item` and the project share one object.
    project.areaItemsData.TryAdd(id, item);

    // The main window copies the chosen item's entries into the current-item dictionary by reference.
    for (const auto& [key, value] : **project.areaItemsData.Find(id)) project.areaItemData.TryAdd(key, value);
    (*project.areaItemData.Find("Wattage"))->valueDouble = 75;
    // 60 was stored and 75 was written through areaItemData, so reading 75 here proves that no
    // copy was made.
    EXPECT_EQ((*(*project.areaItemsData.Find(id))->Find("Wattage"))->valueDouble, 75);

    // Emptying the current item leaves the value held by the item's dictionary alive.
    project.areaItemData.Clear();
    // Clear drops only areaItemData's references; `item` still holds the TResult, so its value
    // remains 75.
    EXPECT_EQ((*item->Find("Wattage"))->valueDouble, 75);
}

// AddKeyValue answers false on a key already present, leaves the first value in place and shows
// one message. Keys are compared case-sensitively, so "k" is a new key.
TEST_F(ProjectTest, DuplicateAddKeyValueKeepsFirstValueAndShowsMessageOnce) {
    // This identifier becomes the tail of the duplicate message: key K with "File" gives
    // "Duplicates not allowed for property K in File".
    project.identifierForDuplicatesNotAllowedException = "File";
    EXPECT_TRUE(project.AddKeyValue(project.basicFileData, "K", Number(1), TResultDatatype::rdtDouble));
    auto second = std::make_shared<TResult>();
    second->valueString = "second";
    EXPECT_FALSE(project.AddKeyValue(project.basicFileData, "K", second, TResultDatatype::rdtString));
    EXPECT_TRUE(project.AddKeyValue(project.basicFileData, "k", Number(3), TResultDatatype::rdtDouble));

    // ASSERT stops the test if the message list is wrong, so the checks below only run after
    // exactly one message.
    ASSERT_EQ(messages.shown, std::vector<std::string>{"Duplicates not allowed for property K in File"});
    // Two entries remain: "K" from the first call and "k" from the third. The rejected second
    // value is not among them.
    EXPECT_EQ(project.basicFileData.Count(), 2u);
    const TResult& kept = **project.basicFileData.Find("K");
    EXPECT_EQ(kept.dataType, TResultDatatype::rdtDouble);
    EXPECT_EQ(kept.valueDouble, 1);
}

// AddKeyValue keeps the caller's own object and writes its dataType into it. The pointer
// comparison shows that the stored entry is `value` itself.
TEST_F(ProjectTest, AddKeyValueSetsTheDataType) {
    auto value = std::make_shared<TResult>();
    value->valueBoolean = true;
    project.AddKeyValue(project.areaData, "Area.Heated", value, TResultDatatype::rdtBoolean);
    EXPECT_EQ((*project.areaData.Find("Area.Heated"))->dataType, TResultDatatype::rdtBoolean);
    EXPECT_EQ(project.areaData.Find("Area.Heated")->get(), value.get());
}

// One row gives the three option flags and the expected dictionaries by the short names that Names
// gives.
struct SearchRow {
    const char* name;
    bool basic, complete, existing;
    std::vector<std::string> read;   // dictionaries GetProperty looks through
    std::vector<std::string> write;  // dictionaries the writing operations look through
};
// gtest finds this PrintTo by argument-dependent lookup and uses it to print a failing row.
void PrintTo(const SearchRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.basic, row.complete, row.existing, row.read, row.write);
}

class SearchOrderTest : public ProjectTest, public testing::WithParamInterface<SearchRow> {
protected:
    // Each pointer in an order is mapped back to a short label. "?" marks a dictionary that no row
    // expects, so a stray entry shows in the failure text.
    std::vector<std::string> Names(const PropertySearchOrder& order) {
        std::vector<std::string> names;
        for (PropertyDictionary* d : order) {
            if (d == &project.areaItemData) names.push_back("item");
            else if (d == &project.existingAreaItemData) names.push_back("existing");
            else if (d == &project.defaultFileData) names.push_back("default");
            else if (d == &project.basicFileData) names.push_back("basic");
            else if (d == &project.completeFileData) names.push_back("complete");
            else if (d == &project.areaData) names.push_back("area");
            else names.push_back("?");
        }
        return names;
    }
};

// The three flags are set before each order is built. In every row the listing order of registered
// properties is the same as the write order.
TEST_P(SearchOrderTest, FollowsTheOptions) {
    project.importBasicFileData = GetParam().basic;
    project.importCompleteFileData = GetParam().complete;
    project.showExistingItem = GetParam().existing;
    EXPECT_EQ(Names(project.ReadSearchOrder()), GetParam().read);
    EXPECT_EQ(Names(project.WriteSearchOrder()), GetParam().write);
    EXPECT_EQ(Names(project.RegisteredPropertiesListingOrder()), GetParam().write);
}

// The read order starts with the current item, then the existing item (only with
// showExistingItem), then default, basic (with either import flag), complete (only with
// importCompleteFileData), and area last. The write order puts the item last and never holds the
// existing item.
INSTANTIATE_TEST_SUITE_P(
    Rows, SearchOrderTest,
    testing::Values(
        SearchRow{"NoOptions", false, false, false, {"item", "default", "area"}, {"default", "area", "item"}},
        SearchRow{"Basic", true, false, false, {"item", "default", "basic", "area"},
                  {"default", "basic", "area", "item"}},
        SearchRow{"CompleteAlsoGivesBasic", false, true, false, {"item", "default", "basic", "complete", "area"},
                  {"default", "basic", "complete", "area", "item"}},
        SearchRow{"Everything", true, true, true,
                  {"item", "existing", "default", "basic", "complete", "area"},
                  {"default", "basic", "complete", "area", "item"}}),
    RowName());

// FindProperty walks the given order and returns the first dictionary that holds the exact key.
// The hit carries that dictionary and the value, and tests false when nothing matched.
TEST_F(ProjectTest, FindPropertyTakesTheFirstDictionaryAndComparesExactly) {
    project.AddKeyValue(project.areaItemData, "x", Number(1), TResultDatatype::rdtDouble);
    project.AddKeyValue(project.existingAreaItemData, "x", Number(2), TResultDatatype::rdtDouble);
    project.AddKeyValue(project.existingAreaItemData, "Existing.Only", Number(3), TResultDatatype::rdtDouble);
    project.AddKeyValue(project.completeFileData, "File.Complete", Number(4), TResultDatatype::rdtDouble);
    project.showExistingItem = true;

    // The item comes before the existing item in the read order, so the item's 1 wins over the
    // existing item's 2.
    PropertyHit hit = TProject::FindProperty(project.ReadSearchOrder(), "x");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.dictionary, &project.areaItemData);
    EXPECT_EQ(hit.value->valueDouble, 1);
    // "X" finds nothing because keys are compared exactly, not case-insensitively.
    EXPECT_FALSE(TProject::FindProperty(project.ReadSearchOrder(), "X"));
    EXPECT_TRUE(TProject::FindProperty(project.ReadSearchOrder(), "Existing.Only"));
    // The write order leaves out the existing item, so a key held only there is not found.
    EXPECT_FALSE(TProject::FindProperty(project.WriteSearchOrder(), "Existing.Only"));

    project.importBasicFileData = true;
    // importBasicFileData alone adds basic but not complete, so the complete-only key is still
    // missing.
    EXPECT_FALSE(TProject::FindProperty(project.ReadSearchOrder(), "File.Complete"));
    project.importCompleteFileData = true;
    EXPECT_TRUE(TProject::FindProperty(project.ReadSearchOrder(), "File.Complete"));
}

// The first replace installs a set with one item. The second replace passes what CreateFromString
// makes of "null", and afterwards the project holds an empty set, not no set.
TEST_F(ProjectTest, ReplacingTheGlobalPropertiesWithNoSetGivesAnEmptySet) {
    project.ReplaceGlobalScriptProperties(GlobalProperties::CreateFromString(R"({"items":[{"name":"a","value":"1"}]})"));
    ASSERT_EQ(project.GlobalScriptProperties().items.size(), 1u);
    // "null" reads as no set; the project still holds one afterwards.
    project.ReplaceGlobalScriptProperties(GlobalProperties::CreateFromString("null"));
    EXPECT_TRUE(project.GlobalScriptProperties().items.empty());
    // The empty set serializes with an empty items array rather than as null.
    EXPECT_EQ(project.GlobalScriptProperties().ToJSONString(), R"({"items":[]})");
}

// EmptyFileData clears the file, area and current-item dictionaries, the three record dictionaries
// and the lookup tables. It keeps the two temp dictionaries, the value lists and the global
// properties.
TEST_F(ProjectTest, EmptyFileDataKeepsScratchDataValueListsAndGlobalProperties) {
    for (PropertyDictionary* d : {&project.defaultFileData, &project.basicFileData, &project.completeFileData,
                                  &project.areaData, &project.areaItemData, &project.existingAreaItemData,
                                  &project.areaItemTempData, &project.existingAreaItemTempData}) {
        // Each of the eight dictionaries gets one entry, so a survivor afterwards shows a count of
        // 1 rather than 0.
        project.AddKeyValue(*d, "key", Number(1), TResultDatatype::rdtDouble);
    }
    const TGUID id = *StringToGUID("{00000000-0000-0000-0000-000000000001}");
    for (RecordDictionaries* d : {&project.areasData, &project.areaItemsData, &project.existingAreaItemsData}) {
        d->TryAdd(id, std::make_shared<PropertyDictionary>());
    }
    LookupTable rates;
    rates.TryAdd("key1", "v");
    // The table is moved in, so `rates` is not used after this line.
    project.programLookupTables.TryAdd("rates", std::move(rates));
    project.valueLists.push_back({"Colours", {"red", "green"}});
    project.GlobalScriptProperties().items.push_back({"g", "1"});

    project.EmptyFileData();

    for (const PropertyDictionary* d : {&project.defaultFileData, &project.basicFileData, &project.completeFileData,
                                        &project.areaData, &project.areaItemData, &project.existingAreaItemData}) {
        EXPECT_TRUE(d->IsEmpty());
    }
    EXPECT_TRUE(project.areasData.IsEmpty());
    EXPECT_TRUE(project.areaItemsData.IsEmpty());
    EXPECT_TRUE(project.existingAreaItemsData.IsEmpty());
    EXPECT_TRUE(project.programLookupTables.IsEmpty());
    // The temp dictionaries still hold their single entry, unlike the other six dictionaries
    // filled above.
    EXPECT_EQ(project.areaItemTempData.Count(), 1u);
    EXPECT_EQ(project.existingAreaItemTempData.Count(), 1u);
    EXPECT_EQ(project.valueLists.size(), 1u);
    EXPECT_EQ(project.GlobalScriptProperties().items.size(), 1u);
}

// One handler for each of the three event shapes. `senders` records the first argument of every
// call in order, so a test can see what sender reached the handler.
struct EventRecorder {
    void OnLine(void* sender, std::string_view line) { lines.emplace_back(line); senders.push_back(sender); }
    void OnData(void* sender, std::string_view key, const ScriptValue& value) {
        lines.emplace_back(key);
        values.push_back(value);
        senders.push_back(sender);
    }
    void OnNotify(void* sender) { senders.push_back(sender); }
    std::vector<std::string> lines;
    std::vector<ScriptValue> values;
    std::vector<void*> senders;
};

TEST_F(ProjectTest, EventsCallTheirBoundHandlers) {
    EventRecorder recorder;
    // MakeCallback binds a member function to `recorder`, so the event calls that method on that
    // object.
    project.SetOnLog(MakeCallback<&EventRecorder::OnLine>(&recorder));
    project.SetOnDataChanged(MakeCallback<&EventRecorder::OnData>(&recorder));
    project.SetOnGlobaPropertiesChanged(MakeCallback<&EventRecorder::OnNotify>(&recorder));
    ASSERT_TRUE(project.OnLog());
    project.OnLog()(&project, "DRAL.LogString: IsNull");
    project.OnDataChanged()(&project, "n", ScriptValue::Double(1.5));
    // The caller's sender (&recorder here) arrives unchanged; the project does not put itself in
    // its place.
    project.OnGlobalPropertiesChanged()(&recorder);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"DRAL.LogString: IsNull", "n"}));
    ASSERT_EQ(recorder.values.size(), 1u);
    EXPECT_EQ(recorder.values[0].Kind(), varDouble);
    EXPECT_EQ(recorder.senders, (std::vector<void*>{&project, &project, &recorder}));
}

// Naming each of the four types and looking the name up again returns the same type. The name is
// the enumerator's own spelling.
TEST(ResultDatatype, NamesRoundTrip) {
    for (TResultDatatype t : {TResultDatatype::rdtDouble, TResultDatatype::rdtBoolean, TResultDatatype::rdtString,
                              TResultDatatype::rdtError}) {
        EXPECT_EQ(ResultDatatypeFromName(ResultDatatypeName(t)), t);
    }
    EXPECT_EQ(ResultDatatypeName(TResultDatatype::rdtError), "rdtError");
    // The lookup is case-sensitive: "rdtdouble" gives an empty optional instead of rdtDouble.
    EXPECT_FALSE(ResultDatatypeFromName("rdtdouble").has_value());
}

// A default TResult is a double of 0 with false and empty texts. This is why Number above only has
// to set valueDouble.
TEST(Result, NewResultIsAZeroNumber) {
    TResult r;
    EXPECT_EQ(r.dataType, TResultDatatype::rdtDouble);
    EXPECT_EQ(r.valueDouble, 0);
    EXPECT_FALSE(r.valueBoolean);
    EXPECT_EQ(r.valueString, "");
    EXPECT_EQ(r.valueError, "");
}

}  // namespace
}  // namespace dral
