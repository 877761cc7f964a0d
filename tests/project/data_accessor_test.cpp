// The host object called directly: the read and write search orders, typed results and their
// lines, the not-found listing, conversions of SetProperty, the acknowledged operations,
// LogString's unfolding and the bulk result listing.
#include "project/data_accessor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/value_arrays.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "host_fixture.h"
#include "platform/exception.h"
#include "platform/format_settings.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

using Lines = std::vector<std::string>;

// Builds a script text value from UTF-8 bytes.
ScriptValue Text(const char* utf8) { return ScriptValue::Text(UString::FromUtf8(utf8)); }

// Builds a one-dimensional script array from the listed values; nesting calls gives arrays of
// arrays, which the LogString tests rely on.
ScriptValue Array(std::initializer_list<ScriptValue> elements) {
    return MakeScriptArray(std::span<const ScriptValue>(elements.begin(), elements.size()));
}

class DataAccessorTest : public ::testing::Test, public testing::HostFixture {
protected:
    // Regional settings with a decimal comma, so number text shows where it is regional.
    static FormatSettings CommaSettings() {
        // Decimal comma and thousands dot: 1.5 is logged as "1,5", and SetProperty can parse the
        // text "2,5" as a number.
        FormatSettings settings;
        settings.DecimalSeparator = u',';
        settings.ThousandSeparator = u'.';
        return settings;
    }
    // Held for every test, so each expected line can spell numbers with a comma.
    ScopedFormatSettings pinned{CommaSettings()};
};

// --- GetProperty ---

// One name per dictionary, and "A" in both the current and the existing item.
class GetPropertySearchTest : public DataAccessorTest {
protected:
    // Each name is placed in one dictionary only, except "A", which is in both the current and the
    // existing item. A hit therefore names the dictionary that answered, and the lower-case "x"
    // checks that names are compared with case.
    void SetUp() override {
        AddDouble(project.areaItemData, "A", 1);
        AddDouble(project.existingAreaItemData, "A", 2);
        AddDouble(project.existingAreaItemData, "Existing.Only", 3);
        AddDouble(project.defaultFileData, "File.Default", 4);
        AddDouble(project.basicFileData, "File.Basic", 5);
        AddDouble(project.completeFileData, "File.Complete", 6);
        AddDouble(project.areaData, "Area.Name", 7);
        AddDouble(project.areaItemData, "x", 8);
    }
};

// A search case: `found` is the value expected, or nullopt when the options leave no dictionary
// holding `property` open.
struct SearchCase {
    const char* name;
    bool showExisting, basic, complete;
    const char* property;
    std::optional<double> found;
};
void PrintTo(const SearchCase& row, std::ostream* os) {
    PrintRow(os, row.name, row.showExisting, row.basic, row.complete, row.property, row.found);
}

class GetPropertySearchTable : public GetPropertySearchTest, public ::testing::WithParamInterface<SearchCase> {};

// On a hit the result is the stored double and only its typed result line is logged. On a miss the
// result is Null and the first line is the not-found error, which the registered listing follows.
TEST_P(GetPropertySearchTable, FindsTheFirstDictionaryTheOptionsOpen) {
    const SearchCase& c = GetParam();
    project.showExistingItem = c.showExisting;
    project.importBasicFileData = c.basic;
    project.importCompleteFileData = c.complete;
    const ScriptValue result = accessor.GetProperty(c.property);
    if (c.found) {
        ASSERT_EQ(result.Kind(), varDouble);
        EXPECT_EQ(result.DoublePayload(), *c.found);
        ASSERT_EQ(log.size(), 1u);
    } else {
        EXPECT_TRUE(result.IsNull());
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0],
                  std::string("Scripter error => Data.GetProperty(), property not found \"") + c.property + "\"");
    }
}

// Worked through the rows: "A" gives 1, so the current item comes before the existing one. The
// existing item needs showExistingItem. The default data is always searched. Basic data opens with
// either import option, but complete data opens only with importCompleteFileData. "X" misses "x".
INSTANTIATE_TEST_SUITE_P(
    Rows, GetPropertySearchTable,
    ::testing::Values(SearchCase{"ItemBeforeExisting", true, false, false, "A", 1},
                      SearchCase{"ExistingOnlyWithItsOption", false, false, false, "Existing.Only", std::nullopt},
                      SearchCase{"ExistingWithItsOption", true, false, false, "Existing.Only", 3},
                      SearchCase{"DefaultAlways", false, false, false, "File.Default", 4},
                      SearchCase{"BasicNeedsAnImportOption", false, false, false, "File.Basic", std::nullopt},
                      SearchCase{"BasicWithBasic", false, true, false, "File.Basic", 5},
                      SearchCase{"BasicWithComplete", false, false, true, "File.Basic", 5},
                      SearchCase{"CompleteNotWithBasicOnly", false, true, false, "File.Complete", std::nullopt},
                      SearchCase{"CompleteWithComplete", false, false, true, "File.Complete", 6},
                      SearchCase{"AreaLast", false, false, false, "Area.Name", 7},
                      SearchCase{"NamesKeepTheirCase", false, false, false, "X", std::nullopt}),
    RowName());

// The existing item is searched here because showExistingItem is on, and basic data is searched
// because importBasicFileData is on.
TEST_F(GetPropertySearchTest, MissListsKeysInListingOrderNotSearchOrder) {
    project.importBasicFileData = true;
    project.showExistingItem = true;
    EXPECT_TRUE(accessor.GetProperty("File.Complete").IsNull());
    // Default, basic, area, then the current item; neither complete (option off) nor the
    // existing item (never listed, although it was searched).
    EXPECT_EQ(TakeLog(), (Lines{"Scripter error => Data.GetProperty(), property not found \"File.Complete\"",
                                "List of registered properties:", "\"File.Default\"", "\"File.Basic\"",
                                "\"Area.Name\"", "\"A\"", "\"x\""}));
    // Only the first sender is checked here; the message states the rule for every line.
    EXPECT_EQ(logSenders.front(), &project) << "the owner project is the sender of every line";
}

// True is logged as -1 and false as 0, a double uses the regional comma, and UTF-8 text comes back
// unchanged. An error entry reaches the script as plain text, but its log line still names the
// kind "error".
TEST_F(DataAccessorTest, TypedResultsAndTheirLines) {
    AddDouble(project.areaItemData, "d", 1.5);
    AddBoolean(project.areaItemData, "t", true);
    AddBoolean(project.areaItemData, "f", false);
    AddString(project.areaItemData, "s", "caf\xC3\xA9");
    AddError(project.areaItemData, "e", "Division by zero");

    EXPECT_EQ(accessor.GetProperty("d").DoublePayload(), 1.5);
    const ScriptValue t = accessor.GetProperty("t");
    EXPECT_EQ(t.Kind(), varBoolean);
    EXPECT_TRUE(t.BooleanPayload());
    EXPECT_FALSE(accessor.GetProperty("f").BooleanPayload());
    EXPECT_EQ(VarToStr(accessor.GetProperty("s")).ToUtf8(), "caf\xC3\xA9");
    const ScriptValue e = accessor.GetProperty("e");
    EXPECT_TRUE(e.IsText()) << "an error text is an ordinary text for the script";
    EXPECT_EQ(VarToStr(e).ToUtf8(), "Division by zero");
    EXPECT_EQ(TakeLog(), (Lines{"DRAL.GetProperty('d') => double: 1,5", "DRAL.GetProperty('t') => boolean: -1",
                                "DRAL.GetProperty('f') => boolean: 0", "DRAL.GetProperty('s') => string: caf\xC3\xA9",
                                "DRAL.GetProperty('e') => error: Division by zero"}));
}

// --- SetProperty ---

struct SetCase {
    const char* name;
    // The stored type of "n" before the call, which SetProperty must keep.
    TResultDatatype type;
    // The script value passed to SetProperty.
    ScriptValue value;
    bool stored;          // the conversion succeeded
    const char* line;     // the one line logged
    const char* afterText;  // the stored value as the next GetProperty line shows it
};
// The value is printed through VarContent, so that arrays and Null rows can be read when a test
// fails.
void PrintTo(const SetCase& row, std::ostream* os) {
    PrintRow(os, row.name, row.type, VarContent(row.value), row.stored, row.line, row.afterText);
}

// A one-element array holding an integer; no scalar type converts from it, and its text in the log
// line is ''.
ScriptValue Nested() { return Array({ScriptValue::Integer(1)}); }

class SetPropertyTable : public DataAccessorTest, public ::testing::WithParamInterface<SetCase> {};

// "n" starts in the default data as 7, false, "old" or "old", depending on the type. Each call
// logs exactly one line and raises one change event only on success. The following GetProperty
// shows the stored value, which is unchanged when the conversion fails.
TEST_P(SetPropertyTable, ConvertsToTheStoredTypeOrLogsTheFailure) {
    const SetCase& c = GetParam();
    TResultPtr stored;
    switch (c.type) {
        case TResultDatatype::rdtDouble: stored = AddDouble(project.defaultFileData, "n", 7); break;
        case TResultDatatype::rdtBoolean: stored = AddBoolean(project.defaultFileData, "n", false); break;
        case TResultDatatype::rdtString: stored = AddString(project.defaultFileData, "n", "old"); break;
        case TResultDatatype::rdtError: stored = AddError(project.defaultFileData, "n", "old"); break;
    }
    accessor.SetProperty("n", c.value);
    EXPECT_EQ(TakeLog(), Lines{c.line});
    EXPECT_EQ(stored->dataType, c.type) << "the type never changes";
    EXPECT_EQ(changes.size(), c.stored ? 1u : 0u);
    accessor.GetProperty("n");
    EXPECT_EQ(TakeLog(), Lines{std::string("DRAL.GetProperty('n') => ") + c.afterText});
}

// The text "2,5" converts through the regional comma, and 0.25 is echoed as '0,25'. Integer 2
// stores true, logged as -1. Null fails for every type and is shown as ''. An error entry converts
// like a string, so its failure names UnicodeString.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetPropertyTable,
    ::testing::Values(
        SetCase{"NumberFromRegionalText", TResultDatatype::rdtDouble, Text("2,5"), true,
                "DRAL.SetProperty('n', '2,5') => success.", "double: 2,5"},
        SetCase{"NumberFromDouble", TResultDatatype::rdtDouble, ScriptValue::Double(0.25), true,
                "DRAL.SetProperty('n', '0,25') => success.", "double: 0,25"},
        SetCase{"NumberFromLetters", TResultDatatype::rdtDouble, Text("abc"), false,
                "Scripter error => DRAL.SetProperty('n', 'abc'): Could not convert variant of type (UnicodeString) "
                "into type (Double)",
                "double: 7"},
        SetCase{"NumberFromNull", TResultDatatype::rdtDouble, ScriptValue::Null(), false,
                "Scripter error => DRAL.SetProperty('n', ''): Could not convert variant of type (Null) into type "
                "(Double)",
                "double: 7"},
        SetCase{"NumberFromArrayShowsNoText", TResultDatatype::rdtDouble, Nested(), false,
                "Scripter error => DRAL.SetProperty('n', ''): Could not convert variant of type (Array Variant) "
                "into type (Double)",
                "double: 7"},
        SetCase{"BooleanFromTwoIsTrue", TResultDatatype::rdtBoolean, ScriptValue::Integer(2), true,
                "DRAL.SetProperty('n', '2') => success.", "boolean: -1"},
        SetCase{"BooleanFromNull", TResultDatatype::rdtBoolean, ScriptValue::Null(), false,
                "Scripter error => DRAL.SetProperty('n', ''): Could not convert variant of type (Null) into type "
                "(Boolean)",
                "boolean: 0"},
        SetCase{"TextFromNumber", TResultDatatype::rdtString, ScriptValue::Integer(5), true,
                "DRAL.SetProperty('n', '5') => success.", "string: 5"},
        SetCase{"TextFromNull", TResultDatatype::rdtString, ScriptValue::Null(), false,
                "Scripter error => DRAL.SetProperty('n', ''): Could not convert variant of type (Null) into type "
                "(UnicodeString)",
                "string: old"},
        SetCase{"ErrorTextFromText", TResultDatatype::rdtError, Text("bad"), true,
                "DRAL.SetProperty('n', 'bad') => success.", "error: bad"},
        SetCase{"ErrorTextFromNull", TResultDatatype::rdtError, ScriptValue::Null(), false,
                "Scripter error => DRAL.SetProperty('n', ''): Could not convert variant of type (Null) into type "
                "(UnicodeString)",
                "error: old"}),
    RowName());

TEST_F(DataAccessorTest, SetPropertyChangesTheSharedValueAndReportsTheChange) {
    // The current item shares its values with the item's own dictionary.
    auto item = std::make_shared<PropertyDictionary>();
    // The same result object is added to the item's own dictionary and, on the next line, to the
    // current item, so writing through the accessor shows up in `item`.
    TResultPtr wattage = AddDouble(*item, "Wattage", 60);
    project.areaItemData.TryAdd("Wattage", wattage);
    AddDouble(project.existingAreaItemData, "Existing.Wattage", 40);
    project.showExistingItem = true;

    const ScriptValue value = ScriptValue::Integer(75);
    accessor.SetProperty("Wattage", value);
    EXPECT_EQ((*item->Find("Wattage"))->valueDouble, 75);
    ASSERT_EQ(changes.size(), 1u);
    // One change event, with the owner project as sender, the written key, and the original
    // integer value, not the stored double.
    EXPECT_EQ(changes[0].sender, &project);
    EXPECT_EQ(changes[0].key, "Wattage");
    EXPECT_EQ(changes[0].value.Kind(), varInteger) << "the event carries the script value passed in";
    EXPECT_EQ(TakeLog(), Lines{"DRAL.SetProperty('Wattage', '75') => success."});

    // The existing item is read by GetProperty but never written.
    accessor.SetProperty("Existing.Wattage", value);
    // The listing after this miss names only "Wattage", even though showExistingItem is on.
    EXPECT_EQ(TakeLog(), (Lines{"Scripter error => Data.SetProperty(), property not found \"Existing.Wattage\"",
                                "List of registered properties:", "\"Wattage\""}));
    EXPECT_EQ(changes.size(), 1u);
}

// When both the default data and the current item hold "k", SetProperty writes the default entry
// (1 becomes 9) and leaves the item's 2 alone.
TEST_F(DataAccessorTest, WritingOperationsTakeTheDefaultDataBeforeTheItem) {
    TResultPtr file = AddDouble(project.defaultFileData, "k", 1);
    TResultPtr item = AddDouble(project.areaItemData, "k", 2);
    accessor.SetProperty("k", ScriptValue::Integer(9));
    EXPECT_EQ(file->valueDouble, 9);
    EXPECT_EQ(item->valueDouble, 2);
}

// --- the acknowledged operations ---

TEST_F(DataAccessorTest, VisibilityAndColourAreAcknowledgedForExistingProperties) {
    // "p" lives in the area data, and "q" lives only in the existing item.
    AddDouble(project.areaData, "p", 1);
    AddDouble(project.existingAreaItemData, "q", 1);
    project.showExistingItem = true;

    // The visibility flag is logged as 0 for false and -1 for true.
    accessor.SetVisibility("p", false);
    accessor.SetVisibility("p", true);
    EXPECT_TRUE(accessor.SetBackgroundColor("p", -16777216));
    // GetVisibility answers true for any name, even one that no dictionary holds.
    EXPECT_TRUE(accessor.GetVisibility("anything"));
    accessor.SetDefaultOperatingSchedule("op", 1, 2, true, false);
    EXPECT_EQ(TakeLog(),
              (Lines{"DRAL.SetVisibility('p', 0) => success.", "DRAL.SetVisibility('p', -1) => success.",
                     "DRAL.SetBackgroundColor('p', -16777216) => success.",
                     "DRAL.GetVisibility('anything') => success. Not implemented in Dral IDE, always returns true",
                     "DRAL.SetDefaultOperatingSchedule => success."}));

    // "q" is not found by SetVisibility or SetBackgroundColor even though the existing item is
    // shown, and SetBackgroundColor returns false on that miss. None of these operations raises a
    // change event.
    accessor.SetVisibility("q", true);
    EXPECT_FALSE(accessor.SetBackgroundColor("q", 1));
    EXPECT_EQ(TakeLog(), (Lines{"Scripter error => Data.SetVisibility(), property not found \"q\"",
                                "List of registered properties:", "\"p\"",
                                "Scripter error => Data.SetBackgroundColor(), property not found \"q\"",
                                "List of registered properties:", "\"p\""}));
    EXPECT_TRUE(changes.empty());
}

// Returns true only when the current item holds the property and `items` is an array. Text is
// refused, and a name held only in the default data counts as not found. The listing then names
// only the current item's keys.
TEST_F(DataAccessorTest, OverrideValueListItemsLooksAtTheCurrentItemOnly) {
    AddString(project.areaItemData, "Colour", "red");
    AddString(project.areaItemData, "Size", "L");
    AddString(project.defaultFileData, "File.Only", "x");

    EXPECT_TRUE(accessor.OverrideValueListItems("Colour", Array({Text("a"), Text("b")})));
    EXPECT_FALSE(accessor.OverrideValueListItems("Colour", Text("a;b")));
    EXPECT_FALSE(accessor.OverrideValueListItems("File.Only", Array({})));
    EXPECT_EQ(TakeLog(), (Lines{"DRAL.OverrideValueListItems -> function was called. No execution in IDE. "
                                "Property exists. items is an Array. ValueList cannot be checked",
                                "Scripter error => Data.OverrideValueListItems(), parameter items must be an array "
                                "\"a;b\"",
                                "Scripter error => Data.OverrideValueListItems(), property not found \"File.Only\"",
                                "List of registered properties:", "\"Colour\"", "\"Size\""}));
}

// --- LogString ---

struct LogCase {
    // A LogString case: the value logged and the exact lines expected.
    const char* name;
    ScriptValue value;
    Lines lines;
};
// Prints the value through VarContent, so an array row can be read when a test fails.
void PrintTo(const LogCase& row, std::ostream* os) {
    PrintRow(os, row.name, VarContent(row.value), row.lines);
}

class LogStringTable : public DataAccessorTest, public ::testing::WithParamInterface<LogCase> {};

// Every line LogString writes, header included, must match the row in order.
TEST_P(LogStringTable, WritesTheValueLineByLine) {
    accessor.LogString(GetParam().value);
    EXPECT_EQ(TakeLog(), GetParam().lines);
}

// Scalars give one line each, Null and Empty give a marker line, and empty text gives an empty
// line. A Boolean prints "True", not -1. Array elements are listed under a header by their own
// index, so {3,1} gives one line at index 3. Top-level Null and Empty elements print capitalised,
// while nested ones print as "null" and "empty" under [i,j] indices.
INSTANTIATE_TEST_SUITE_P(
    Rows, LogStringTable,
    ::testing::Values(
        LogCase{"Null", ScriptValue::Null(), {"DRAL.LogString: IsNull"}},
        LogCase{"Empty", ScriptValue(), {"DRAL.LogString: IsEmpty"}},
        LogCase{"EmptyText", Text(""), {""}},
        LogCase{"RegionalNumber", ScriptValue::Double(2.5), {"2,5"}},
        LogCase{"Boolean", ScriptValue::Boolean(true), {"True"}},
        LogCase{"EmptyArray", MakeScriptArray({ScriptArrayBound{0, 0}}), {"DRAL.LogString IsArray:"}},
        LogCase{"FlatArray", Array({ScriptValue::Null(), ScriptValue(), Text("x"), ScriptValue::Integer(4)}),
                {"DRAL.LogString IsArray:", "0: Null", "1: Empty", "2: x", "3: 4"}},
        LogCase{"TwoByTwo", Array({Array({ScriptValue::Integer(1), ScriptValue::Null()}),
                                   Array({ScriptValue(), Text("d")})}),
                {"DRAL.LogString IsArray:", "[0,0]: 1", "[0,1]: null", "[1,0]: empty", "[1,1]: d"}},
        LogCase{"LowBoundKept", MakeScriptArray({ScriptArrayBound{3, 1}}), {"DRAL.LogString IsArray:", "3: Empty"}}),
    RowName());

// A scalar that cannot become text is caught, and a single "(exception)" line is logged in its
// place.
TEST_F(DataAccessorTest, LogStringCatchesScalarsButNotElements) {
    accessor.LogString(ScriptValue::Interface(nullptr));
    const Lines lines = TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("DRAL.LogString (exception): Could not convert variant of type", 0), 0u) << lines[0];

    // The third level cannot be written as text; the error leaves the operation.
    const ScriptValue deep = Array({Array({Array({ScriptValue::Integer(1)})})});
    // The header line is written before the third-level element fails, and that cast error leaves
    // LogString uncaught.
    EXPECT_THROW(accessor.LogString(deep), EVariantTypeCastError);
    EXPECT_EQ(TakeLog(), Lines{"DRAL.LogString IsArray:"});

    // Without a handler nothing is looked at, so nothing raises either.
    project.SetOnLog({});
    // With no handler set, LogString skips the conversion, so the same deep array raises nothing.
    EXPECT_NO_THROW(accessor.LogString(deep));
}

// --- LogTDataAccessorBulkResult ---

TEST_F(DataAccessorTest, BulkResultListing) {
    // A null result logs only the Start line, with no count and no End line.
    accessor.LogTDataAccessorBulkResult(nullptr);
    EXPECT_EQ(TakeLog(), Lines{"DRAL.LogTDataAccessorBulkResult-> Start"});

    // An empty result logs its count of 0 between the Start and End lines.
    TDataAccessorBulkResult result;
    accessor.LogTDataAccessorBulkResult(&result);
    EXPECT_EQ(TakeLog(), (Lines{"DRAL.LogTDataAccessorBulkResult-> Start", "Item Count: 0",
                                "DRAL.LogTDataAccessorBulkResult-> End"}));

    // Fields left unset keep their defaults: hasRecommendation is logged as False and
    // recommendedValues as Empty. Doubles use the regional comma, and 1e20 is printed as "1E20".
    // Each value array goes through LogString, and an empty line closes each item before End.
    auto row = std::make_unique<TDataAccessorBulkResultRow>();
    row->areaID = "{A}";
    row->hasExisting = true;
    row->existingOID = "E1";
    row->existingCount = 2;
    row->recommendedCount = 3;
    row->existingInstallationState = 1;
    row->recommendedInstallationState = -1;
    row->unitInstallationCost = 12.5;
    row->unitInstallationPrice = 1e20;
    row->unitInstallationTax = 0;
    row->unitItemCost = 3;
    row->unitItemPrice = 0.1;
    row->unitMaterialTax = 99;
    row->existingValues = Array({ScriptValue::Integer(7)});
    row->usedInProposal = true;
    result.items.Add(std::move(row));
    accessor.LogTDataAccessorBulkResult(&result);
    EXPECT_EQ(TakeLog(),
              (Lines{"DRAL.LogTDataAccessorBulkResult-> Start", "Item Count: 1", "ItemIndex: 0", "AreaID: {A}",
                     "hasExisting: True", "hasRecommendation: False", "existingOID: E1", "existingCount: 2",
                     "recommendedCount: 3", "existingInstallationState: 1", "recommendedInstallationState: -1",
                     "unitInstallationCost: 12,5", "unitInstallationPrice: 1E20", "unitInstallationTax: 0",
                     "unitItemCost: 3", "unitItemPrice: 0,1", "usedInProposal: True", "existingValues->",
                     "DRAL.LogString IsArray:", "0: 7", "recommendedValues->", "DRAL.LogString: IsEmpty", "",
                     "DRAL.LogTDataAccessorBulkResult-> End"}));
}

// --- without a handler or an owner ---

TEST_F(DataAccessorTest, WithoutOnLogTheOperationsWorkSilently) {
    // With the handler removed, reads, writes and change events work as before, but nothing is
    // logged.
    project.SetOnLog({});
    TResultPtr n = AddDouble(project.areaItemData, "n", 1);
    EXPECT_EQ(accessor.GetProperty("n").DoublePayload(), 1);
    EXPECT_TRUE(accessor.GetProperty("missing").IsNull());
    accessor.SetProperty("n", ScriptValue::Integer(3));
    EXPECT_EQ(n->valueDouble, 3);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_TRUE(log.empty());

    // An accessor with no owner project has no data: its read returns Null, its write does not
    // touch the project's "n", and SetBackgroundColor returns false.
    TDataAccessor orphan;
    EXPECT_TRUE(orphan.GetProperty("n").IsNull());
    orphan.SetProperty("n", ScriptValue::Integer(4));
    EXPECT_FALSE(orphan.SetBackgroundColor("n", 1));
    EXPECT_EQ(n->valueDouble, 3);
}

}  // namespace
}  // namespace dral
