// The host object as scripts see it: its class defined from the type description, the instance
// registered as DRAL, and the property and logging operations called from Pascal scripts.
#include <gtest/gtest.h>

#include "dral_test_host.h"
#include "tests/fixtures/engine_support.h"
#include "engine/core/class_registry.h"
#include "platform/format_settings.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

using Lines = std::vector<std::string>;

// Fixture for the script-facing tests; it adds no library, and pins the format settings as the
// other fixtures do.
class DralScriptTest : public ::testing::Test, public testing::DralTestHost {
protected:
    ScopedFormatSettings pinned{FormatSettings{}};
};

TEST_F(DralScriptTest, EveryOperationIsAMethodOfTheDefinedClass) {
    // The host class is looked up in the scripter's class list by its type-description name.
    TdiClass* cls = scripter->Classes()->ClassByName("TDataAccessor");
    ASSERT_NE(cls, nullptr);
    struct Operation {
        const char* name;
        int argCount;
        TdiTypeKind result;
    };
    // Procedures report tkNone. GetVisibility, SetBackgroundColor and OverrideValueListItems
    // report tkEnumeration, the kind of the Boolean results the table rows below read as "True".
    for (const Operation& op : {Operation{"GetProperty", 1, tkVariant}, Operation{"SetProperty", 2, tkNone},
                                Operation{"LogString", 1, tkNone}, Operation{"LogTDataAccessorBulkResult", 1, tkNone},
                                Operation{"SetDefaultOperatingSchedule", 5, tkNone},
                                Operation{"SetVisibility", 2, tkNone}, Operation{"GetVisibility", 1, tkEnumeration},
                                Operation{"SetBackgroundColor", 2, tkEnumeration},
                                Operation{"OverrideValueListItems", 2, tkEnumeration}}) {
        TdiMethod* method = cls->MethodByName(op.name);
        ASSERT_NE(method, nullptr) << op.name;
        EXPECT_EQ(method->ArgCount(), op.argCount) << op.name;
        EXPECT_EQ(method->ResultDataType(), op.result) << op.name;
    }
    // There is no constructor, so scripts can only use the registered instance.
    EXPECT_EQ(cls->MethodByName("Create"), nullptr) << "scripts make no host objects";
    EXPECT_EQ(cls->MethodByName("CreateResult"), nullptr);
    // The lower-case lookup of "dral" finds the instance.
    TdiProperty* dral = scripter->InternalClass()->PropertyByName("dral");
    ASSERT_NE(dral, nullptr) << "the instance is found without regard to case";
}

// Options that steer the search, per row.
enum Options : unsigned { kNone = 0, kExisting = 1, kBasic = 2, kComplete = 4 };

// One script row: option bits, the statements of Main, the expected result text and the exact log
// lines.
struct ScriptCase {
    const char* name;
    unsigned options;
    const char* body;  // the statements of `function Main: Variant`
    const char* result;
    Lines log;
};
// Prints every field, so a failing row shows all of it.
void PrintTo(const ScriptCase& row, std::ostream* os) {
    PrintRow(os, row.name, row.options, row.body, row.result, row.log);
}

// One property in each dictionary, "A" in the current and the existing item, "k" in the
// default data and the current item.
class DralScriptTable : public DralScriptTest, public ::testing::WithParamInterface<ScriptCase> {
protected:
    // Runs before every row, so each row sees the same dictionaries whatever earlier rows wrote.
    void SetUp() override {
        AddDouble(project.areaItemData, "A", 1.5);
        AddBoolean(project.areaItemData, "b", true);
        AddDouble(project.areaItemData, "n", 7);
        AddDouble(project.areaItemData, "k", 20);
        AddDouble(project.existingAreaItemData, "A", 2);
        AddDouble(project.existingAreaItemData, "Existing.Only", 3);
        AddDouble(project.defaultFileData, "k", 10);
        AddString(project.basicFileData, "File.Basic", "basic");
        AddString(project.completeFileData, "File.Complete", "complete");
        AddString(project.areaData, "Area.Name", "Hall");
    }
};

TEST_P(DralScriptTable, RunsAndLogs) {
    const ScriptCase& c = GetParam();
    // Each option bit turns on one import flag before the script runs; kNone leaves all three off.
    project.showExistingItem = (c.options & kExisting) != 0;
    project.importBasicFileData = (c.options & kBasic) != 0;
    project.importCompleteFileData = (c.options & kComplete) != 0;
    // Main is declared with a Variant result, so Result is available to each row's body.
    const std::string source = std::string("function Main: Variant;\nbegin\n") + c.body + "\nend;\n";
    EXPECT_EQ(RunScript(source), c.result);
    EXPECT_EQ(TakeLog(), c.log);
}

// The listing order is default file data, basic file data when imported, area data, then the
// current item. "k" appears twice, once from the default data and once from the item. The existing
// item is never listed.
const Lines kListingPlain{"List of registered properties:", "\"k\"", "\"Area.Name\"", "\"A\"", "\"b\"", "\"n\"", "\"k\""};
const Lines kListingBasic{"List of registered properties:", "\"k\"", "\"File.Basic\"", "\"Area.Name\"", "\"A\"",
                          "\"b\"", "\"n\"", "\"k\""};

// Puts a not-found error line above a property listing.
Lines Block(const std::string& first, const Lines& listing) {
    Lines lines{first};
    lines.insert(lines.end(), listing.begin(), listing.end());
    return lines;
}

// "a" is not found although "A" exists, because property names keep case while the name DRAL does
// not. Booleans log as -1. SetProperty('k', 9) writes the default data, yet the read answers the
// item's 20. A failed conversion keeps n at 7. The two argument-count errors give source positions
// as row,column of the wrapped text, where the body starts on row 3.
INSTANTIATE_TEST_SUITE_P(
    Rows, DralScriptTable,
    ::testing::Values(
        ScriptCase{"LowerCaseNameReturnsTheNumber", kNone, "Result := dral.GetProperty('A');", "1.5",
                   {"DRAL.GetProperty('A') => double: 1.5"}},
        ScriptCase{"BooleanLine", kNone, "Result := Dral.GetProperty('b');", "True",
                   {"DRAL.GetProperty('b') => boolean: -1"}},
        ScriptCase{"ItemBeforeExisting", kExisting, "Result := DRAL.GetProperty('A');", "1.5",
                   {"DRAL.GetProperty('A') => double: 1.5"}},
        ScriptCase{"ExistingWithItsOption", kExisting, "Result := DRAL.GetProperty('Existing.Only');", "3",
                   {"DRAL.GetProperty('Existing.Only') => double: 3"}},
        ScriptCase{"ExistingNeverListed", kExisting,
                   "Result := DRAL.GetProperty('a');", "",
                   Block("Scripter error => Data.GetProperty(), property not found \"a\"", kListingPlain)},
        ScriptCase{"BasicWithBasic", kBasic, "Result := DRAL.GetProperty('File.Basic');", "basic",
                   {"DRAL.GetProperty('File.Basic') => string: basic"}},
        ScriptCase{"CompleteNotWithBasic", kBasic, "Result := DRAL.GetProperty('File.Complete');", "",
                   Block("Scripter error => Data.GetProperty(), property not found \"File.Complete\"", kListingBasic)},
        ScriptCase{"CompleteWithComplete", kComplete, "Result := DRAL.GetProperty('File.Complete');", "complete",
                   {"DRAL.GetProperty('File.Complete') => string: complete"}},
        ScriptCase{"AreaLast", kNone, "Result := DRAL.GetProperty('Area.Name');", "Hall",
                   {"DRAL.GetProperty('Area.Name') => string: Hall"}},
        ScriptCase{"WritesTakeDefaultDataReadsTakeTheItem", kNone,
                   "DRAL.SetProperty('k', 9);\n  Result := DRAL.GetProperty('k');", "20",
                   {"DRAL.SetProperty('k', '9') => success.", "DRAL.GetProperty('k') => double: 20"}},
        ScriptCase{"WritesNeverTouchTheExistingItem", kExisting, "DRAL.SetProperty('Existing.Only', 1);", "",
                   Block("Scripter error => Data.SetProperty(), property not found \"Existing.Only\"", kListingPlain)},
        ScriptCase{"FailedConversion", kNone, "DRAL.SetProperty('n', 'abc');\n  Result := DRAL.GetProperty('n');", "7",
                   {"Scripter error => DRAL.SetProperty('n', 'abc'): Could not convert variant of type "
                    "(UnicodeString) into type (Double)",
                    "DRAL.GetProperty('n') => double: 7"}},
        ScriptCase{"VisibilityAndColour", kNone,
                   "DRAL.SetVisibility('n', False);\n  DRAL.SetVisibility('Area.Name', 1);\n"
                   "  DRAL.SetBackgroundColor('n', -1);\n  DRAL.SetVisibility('Nope', True);",
                   "",
                   [] {
                       // Three successful calls first: False logs as 0 and 1 as -1.
                       Lines lines{"DRAL.SetVisibility('n', 0) => success.",
                                   "DRAL.SetVisibility('Area.Name', -1) => success.",
                                   "DRAL.SetBackgroundColor('n', -1) => success."};
                       // The unknown name "Nope" ends the expected log with its error and the
                       // plain listing.
                       Lines block = Block("Scripter error => Data.SetVisibility(), property not found \"Nope\"",
                                           kListingPlain);
                       lines.insert(lines.end(), block.begin(), block.end());
                       return lines;
                   }()},
        ScriptCase{"GetVisibilityIsAlwaysTrue", kNone, "Result := DRAL.GetVisibility('x');", "True",
                   {"DRAL.GetVisibility('x') => success. Not implemented in Dral IDE, always returns true"}},
        ScriptCase{"LogStringOfAnArray", kNone, "DRAL.LogString([1, 'x', Null, [2, Unassigned]]);", "",
                   {"DRAL.LogString IsArray:", "0: 1", "1: x", "2: Null", "[3,0]: 2", "[3,1]: empty"}},
        ScriptCase{"LogStringOfAText", kNone, "DRAL.LogString('hello');", "", {"hello"}},
        ScriptCase{"OverrideValueListItems", kNone,
                   "Result := DRAL.OverrideValueListItems('n', ['a', 'b']);", "True",
                   {"DRAL.OverrideValueListItems -> function was called. No execution in IDE. Property exists. "
                    "items is an Array. ValueList cannot be checked"}},
        // The compiler checks argument counts against the registered operation, so a call that
        // matches no operation never reaches the host: nothing runs and nothing is logged.
        ScriptCase{"TooFewArgumentsIsRefusedBeforeRunning", kNone, "DRAL.SetProperty('n');\n  DRAL.LogString('x');",
                   "error: Not enough actual parameters for method 'SetProperty'. Expected 2 parameters.\r\n"
                   "Source position: 3,22",
                   {}},
        ScriptCase{"TooManyArgumentsIsRefusedBeforeRunning", kNone, "DRAL.LogString('x');\n  DRAL.LogString('a', 'b');",
                   "error: Too many parameters for method 'LogString'. Expected 1 parameters.\r\n"
                   "Source position: 4,27",
                   {}}),
    RowName());

// `changes` records each data-change event the host raises, with the property's key.
TEST_F(DralScriptTest, SetPropertyFromAScriptRaisesOnDataChanged) {
    TResultPtr n = AddDouble(project.areaItemData, "n", 7);
    EXPECT_EQ(RunScript("function Main: Variant;\nbegin\n  DRAL.SetProperty('n', 2.5);\nend;\n"), "");
    // The value lands in the item's result, which AddDouble returned.
    EXPECT_EQ(n->valueDouble, 2.5);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].key, "n");
    EXPECT_EQ(TakeLog(), Lines{"DRAL.SetProperty('n', '2.5') => success."});

    // A text that is no number logs an error, changes nothing and raises no event, so the count
    // stays at one.
    EXPECT_EQ(RunScript("function Main: Variant;\nbegin\n  DRAL.SetProperty('n', 'abc');\nend;\n"), "");
    EXPECT_EQ(changes.size(), 1u) << "a failed conversion raises no event";
}

// Integer, floating-point and Boolean parameters take a text only when it reads as a number;
// other text is a conversion error the script can catch, and the host method never runs.
TEST_F(DralScriptTest, TextThatIsNoNumberForANumberParameterIsAnError) {
    AddDouble(project.areaItemData, "p", 7);
    struct Row {
        const char* call;
        const char* kind;
    };
    // Each call passes 'abc' where the host takes a parameter of the named type: the colour as
    // Int64, the visibility as Boolean, the schedule's second argument as Double.
    for (const Row& row : {Row{"DRAL.SetBackgroundColor('p', 'abc')", "Int64"},
                           Row{"DRAL.SetVisibility('p', 'abc')", "Boolean"},
                           Row{"DRAL.SetDefaultOperatingSchedule('p', 'abc', 1, True, True)", "Double"}}) {
        SCOPED_TRACE(row.call);
        // The assignment after the call would show if the script went on.
        const std::string result = RunScript(std::string("function Main: Variant;\nbegin\n  ") + row.call +
                                             ";\n  Result := 'after';\nend;\n");
        EXPECT_NE(result.find(std::string("Could not convert variant of type (UnicodeString) into type (") +
                              row.kind + ")"),
                  std::string::npos)
            << result;
        // The host method logs nothing, so an empty log shows it never ran.
        EXPECT_EQ(TakeLog(), Lines{}) << "the host method never ran";
        // The same call inside try/except is caught by the script.
        EXPECT_EQ(RunScript(std::string("function Main: Variant;\nbegin\n  try\n    ") + row.call +
                            ";\n  except\n    Result := 'caught';\n  end;\nend;\n"),
                  "caught");
    }
    // '12' reads as a number and is logged unquoted as 12.
    EXPECT_EQ(RunScript("function Main: Variant;\nbegin\n  DRAL.SetBackgroundColor('p', '12');\nend;\n"), "");
    EXPECT_EQ(TakeLog(), Lines{"DRAL.SetBackgroundColor('p', 12) => success."}) << "a text that reads as a number";
}

// A 32-bit integer parameter takes only what its 32 bits hold. Beyond them the conversion
// raises the platform's overflow error, which ends the script as a runtime error before the
// host method runs, so no success line is written. Regression: such values arrived cut to their
// low 32 bits (4294967295 logged as -1, 1e10 as 1410065408).
struct ColourArgumentRow {
    // One colour argument row: a name, the argument as script text, the expected error prefix or
    // kNoError, and the log.
    const char* name;
    const char* argument;  // the colour argument as script text
    std::string error;     // the message the runtime error starts with; kNoError when the call succeeds
    Lines log;
};
void PrintTo(const ColourArgumentRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.argument, row.error, row.log);
}

// ErrorOf answers this text when the call raises nothing.
const std::string kNoError = "(no exception)";

class ColourArgumentTable : public DralScriptTest, public ::testing::WithParamInterface<ColourArgumentRow> {};

TEST_P(ColourArgumentTable, TakesOnlyWhatThirtyTwoBitsHold) {
    const ColourArgumentRow& row = GetParam();
    AddDouble(project.areaItemData, "Qty", 7);
    // Only the colour argument changes between rows.
    Compile(std::string("function Main: Variant;\nbegin\n  DRAL.SetBackgroundColor('Qty', ") + row.argument +
            ");\nend;\n");
    // ErrorOf runs Main and answers the message of the error it raised.
    const std::string error = ErrorOf([&] { Call("Main"); });
    if (row.error == kNoError)
        EXPECT_EQ(error, kNoError);
    else  // a runtime error of the host call, with the machine's position and stack after it
        EXPECT_TRUE(error.starts_with(row.error + " when evaluating instruction CallProc")) << error;
    EXPECT_EQ(TakeLog(), row.log);
}

// The message names the argument's variant type. Integer literals beyond 32 bits arrive as Int64,
// 1e10 and fractions as Double.
const std::string kInt64Overflow = "Overflow while converting variant of type (Int64) into type (Integer)";
const std::string kDoubleOverflow = "Overflow while converting variant of type (Double) into type (Integer)";
// The success line a colour that fits writes.
Lines Success(const std::string& colour) { return {"DRAL.SetBackgroundColor('Qty', " + colour + ") => success."}; }

// Rounding happens before the range check: 2.5 ties to even and gives 2; 2147483647.5 rounds up to
// 2147483648, which overflows; -2147483648.5 rounds to the even -2147483648, which fits. Quoted
// text overflows as UnicodeString.
INSTANTIATE_TEST_SUITE_P(
    Rows, ColourArgumentTable,
    ::testing::Values(
        ColourArgumentRow{"Zero", "0", kNoError, Success("0")},
        ColourArgumentRow{"Negative", "-16777216", kNoError, Success("-16777216")},
        ColourArgumentRow{"Top", "2147483647", kNoError, Success("2147483647")},
        ColourArgumentRow{"BottomAsInt64", "-2147483648", kNoError, Success("-2147483648")},
        ColourArgumentRow{"PastTheTop", "2147483648", kInt64Overflow, {}},
        ColourArgumentRow{"BelowTheBottom", "-2147483649", kInt64Overflow, {}},
        ColourArgumentRow{"AllThirtyTwoBitsSet", "4294967295", kInt64Overflow, {}},
        ColourArgumentRow{"TenBillion", "1e10", kDoubleOverflow, {}},
        // A fraction is rounded to the nearest integer (ties to even) before the range is checked.
        ColourArgumentRow{"FractionRoundsToEven", "2.5", kNoError, Success("2")},
        ColourArgumentRow{"FractionRoundsPastTheTop", "2147483647.5", kDoubleOverflow, {}},
        ColourArgumentRow{"FractionRoundsToTheBottom", "-2147483648.5", kNoError, Success("-2147483648")},
        ColourArgumentRow{"TextPastTheTop", "'4294967295'",
                          "Overflow while converting variant of type (UnicodeString) into type (Integer)", {}}),
    RowName());

// The overflow travels the normal error path: the script's own except block catches it.
TEST_F(DralScriptTest, ColourBeyondThirtyTwoBitsReachesTheScriptsExceptBlock) {
    // The property exists, so only the colour argument can fail.
    AddDouble(project.areaItemData, "Qty", 7);
    // The overflow is caught, so 'after' is never assigned.
    EXPECT_EQ(RunScript("function Main: Variant;\nbegin\n  try\n    DRAL.SetBackgroundColor('Qty', 4294967295);\n"
                        "    Result := 'after';\n  except\n    Result := 'caught';\n  end;\nend;\n"),
              "caught");
    // The host method never ran, so nothing is logged.
    EXPECT_EQ(TakeLog(), Lines{});
}

// [[[1]]] holds [[1]], whose element [0,0] is itself the array [1] and has no text. LogString
// writes its header before it fails, and the failure ends the script before 'after'.
TEST_F(DralScriptTest, AnArrayElementWithoutTextEndsTheScript) {
    const std::string result =
        RunScript("function Main: Variant;\nbegin\n  DRAL.LogString([[[1]]]);\n  Result := 'after';\nend;\n");
    EXPECT_NE(result.find("Could not convert variant of type"), std::string::npos) << result;
    EXPECT_EQ(TakeLog(), Lines{"DRAL.LogString IsArray:"});
}

}  // namespace
}  // namespace dral
