// The host object's lookup tables, global script properties and bulk rule interpreters, run from
// scripts against the test host: the exact log lines, misses answered without errors, and rule
// tables with malformed rows.
#include <algorithm>

#include <gtest/gtest.h>

#include "dral_test_host.h"
#include "engine/core/value_conversions.h"
#include "platform/exception.h"
#include "platform/format_settings.h"

namespace dral {
namespace {

using Lines = std::vector<std::string>;

// Fixture with two lookup tables in the project and a counter of global-property change events.
class DralRulesTest : public ::testing::Test, public testing::DralTestHost {
protected:
    ScopedFormatSettings pinned{FormatSettings{}};
    // Counts calls of the global-properties callback, so tests can check which operations raise
    // the event.
    int globalChanges = 0;

    DralRulesTest() {
        // Stored as the project builder stores tables: names and keys lower-cased.
        LookupTable rates;
        // "a##b" is the key TableLookupDual looks for with primary "A" and secondary "B": the two
        // keys are joined by "##" and lower-cased.
        rates.TryAdd("key1", "0.15");
        rates.TryAdd("a##b", "dual");
        // The table name is stored lower-cased, so 'Rates' and 'RATES' both find it.
        project.programLookupTables.TryAdd("rates", rates);
        // An empty second table. Misses list all tables, and the expected logs show "rates" before
        // "other", the order in which they were added.
        project.programLookupTables.TryAdd("other", LookupTable{});
        // Binds CountGlobalChange to this fixture as the project's callback for global property
        // changes.
        project.SetOnGlobaPropertiesChanged(MakeCallback<&DralRulesTest::CountGlobalChange>(this));
    }
    // The callback's argument is ignored; only the number of calls matters.
    void CountGlobalChange(void*) { ++globalChanges; }

    // Runs `body` as the statements of function Main and answers its result as text ("<Null>"
    // for Null) or its error ("error: ...").
    std::string Run(const std::string& body) {
        // Drops earlier log lines, so a TakeLog after Run sees only this script's lines.
        TakeLog();
        try {
            // Main declares no result type here; the result is still read through Call.
            Compile("function Main;\nbegin\n" + body + "\nend;\n");
            const ScriptValue result = Call("Main");
            // Null becomes "<Null>", so a miss can be told apart from an empty text.
            return result.IsNull() ? "<Null>" : VarToStr(result).ToUtf8();
        } catch (const Exception& e) {
            // Compile and run errors become text with the "error: " prefix, which the conversion
            // test checks with rfind.
            return "error: " + e.Message().ToUtf8();
        }
    }
};

// Each row gives a call, its result and the exact log lines. A hit logs one line with the value. A
// miss answers Null, logs the cause, and lists the tables or the table's keys.
TEST_F(DralRulesTest, TableLookups) {
    struct Row {
        const char* call;
        const char* result;
        Lines log;
    };
    // The hit lines are compared as the host writes them: TableLookup logs with the "Data."
    // prefix, TableLookupDual with "DRAL.". A dual miss reports the joined key with its original
    // case, "A##C".
    const Row rows[] = {
        {"Result := DRAL.TableLookup('Rates', 'Key1')", "0.15", {"Data.TableLookup('Rates', 'Key1') => 0.15"}},
        {"Result := DRAL.TableLookupDual('RATES', 'A', 'B')", "dual", {"DRAL.TableLookupDual('RATES', 'A', 'B') => dual"}},
        {"Result := DRAL.TableLookup('Nope', 'x')",
         "<Null>",
         {"Scripter error => TableLookup(table, key): table \"Nope\" not found.", "List of program tables:",
          "\"rates\"", "\"other\""}},
        {"Result := DRAL.TableLookup('rates', 'Missing')",
         "<Null>",
         {"Scripter error => TableLookup(table, key): Lookup key \"Missing\" not found in table \"rates\".",
          "List of keys in this table (All keys are converted to lower case):", "\"key1\"", "\"a##b\""}},
        {"Result := DRAL.TableLookupDual('rates', 'A', 'C')",
         "<Null>",
         {"Scripter error => TableLookupDual(table, primaryKey, secondaryKey): Lookup key \"A##C\" not found in "
          "table \"rates\".",
          "Key building rule: primaryKey##secondaryKey. All keys are converted to lower case.",
          "List of keys in this table:", "\"key1\"", "\"a##b\""}},
        {"Result := DRAL.TableLookupDual('x', 'A', 'C')",
         "<Null>",
         {"Scripter error => TableLookupDual(table, primaryKey, secondaryKey): table \"x\" not found.",
          "List of program tables:", "\"rates\"", "\"other\""}},
    };
    // All rows run on one fixture, and each Run starts by clearing the log.
    for (const Row& row : rows) {
        EXPECT_EQ(Run(std::string(row.call) + ";"), row.result) << row.call;
        EXPECT_EQ(TakeLog(), row.log) << row.call;
    }
}

TEST_F(DralRulesTest, GlobalPropertiesKeepOneEntryPerNameWithoutRegardToCase) {
    // The first set finds no "foo" in the getter, so it logs the miss and adds the entry as "Foo".
    // The second set, spelled "FOO", finds that entry and keeps the first spelling. The expected
    // lines end in a space.
    EXPECT_EQ(Run("DRAL.GlobalPropertySet('Foo', 1); DRAL.GlobalPropertySet('FOO', 2); Result := 0;"), "0");
    EXPECT_EQ(TakeLog(), (Lines{"Global Property not found in getter: \"foo\"", "Added Global Property Foo:1 ",
                                "Set Global Property Foo:2 "}));
    // One entry, with the first spelling and the last value.
    ASSERT_EQ(project.GlobalScriptProperties().items.size(), 1u);
    EXPECT_EQ(project.GlobalScriptProperties().items[0].name, "Foo");
    EXPECT_EQ(project.GlobalScriptProperties().items[0].value, "2");
    // Two writes raise two events.
    EXPECT_EQ(globalChanges, 2);

    // The stored "2" is read as a number under the lower-case name, so 2 + 1 gives "3".
    EXPECT_EQ(Run("Result := DRAL.GlobalPropertyGetAsNumber('foo') + 1;"), "3");
    // A missing property reads as an empty text and logs two lines.
    EXPECT_EQ(Run("Result := DRAL.GlobalPropertyGetAsString('Missing');"), "");
    EXPECT_EQ(TakeLog(), (Lines{"Global Property not found in getter: \"missing\"", "Global Property Missing does not exist"}));

    // Pushed straight into the list, so no event is raised. "tRUE" shows that the boolean read
    // ignores case.
    project.GlobalScriptProperties().items.push_back({"flag", "tRUE"});
    project.GlobalScriptProperties().items.push_back({"word", "abc"});
    EXPECT_EQ(Run("Result := DRAL.GlobalPropertyGetAsBoolean('FLAG');"), "True");
    // A value that is no number reads as 0 and logs why.
    EXPECT_EQ(Run("Result := DRAL.GlobalPropertyGetAsNumber('word');"), "0");
    EXPECT_EQ(TakeLog(), Lines{"Global Property word:abc does not convert to number"});
    // For a value that is no boolean, the answer is False with its own log line.
    EXPECT_EQ(Run("Result := DRAL.GlobalPropertyGetAsBoolean('word');"), "False");
    EXPECT_EQ(TakeLog(), Lines{"Global Property word:abc does not convert to boolean"});

    // Delete removes every spelling, also next to each other, and logs nothing.
    project.GlobalScriptProperties().items.push_back({"foo", "3"});
    // At this point both "Foo" and "foo" are in the list, apart from each other, and a single
    // delete removes both.
    EXPECT_EQ(Run("DRAL.GlobalPropertyDelete('FOO'); Result := DRAL.GlobalPropertyExists('foo');"), "False");
    EXPECT_EQ(TakeLog(), Lines{});
    EXPECT_EQ(Run("DRAL.GlobalPropertiesDump; Result := 0;"), "0");
    // The dump writes "name : value" lines in stored order and shows that only flag and word are
    // left.
    EXPECT_EQ(TakeLog(), (Lines{"List of global properties:", "flag : tRUE", "word : abc"}));
    // DeleteAll empties the list, so the dump writes only its header.
    EXPECT_EQ(Run("DRAL.GlobalPropertyDeleteAll; DRAL.GlobalPropertiesDump; Result := DRAL.GlobalPropertyExists('flag');"),
              "False");
    EXPECT_EQ(TakeLog(), Lines{"List of global properties:"});
    EXPECT_EQ(globalChanges, 2) << "reads and deletes raise no event";
}

// Adds n = 15, the empty text s, zero = 0 and msg = "none" to the default file data, for the bulk
// rule rows to test.
class DralBulkTest : public DralRulesTest {
protected:
    DralBulkTest() {
        AddDouble(project.defaultFileData, "n", 15);
        AddString(project.defaultFileData, "s", "");
        AddDouble(project.defaultFileData, "zero", 0);
        AddString(project.defaultFileData, "msg", "none");
    }
    // The log between the start and end lines, which must be there.
    Lines Between(const std::string& operation) {
        // Takes the log once. With fewer than two lines it answers the whole log, so the caller's
        // comparison shows what was written.
        Lines log = TakeLog();
        EXPECT_GE(log.size(), 2u);
        if (log.size() < 2) return log;
        EXPECT_EQ(log.front(), operation + " start");
        EXPECT_EQ(log.back(), operation + " end");
        return Lines(log.begin() + 1, log.end() - 1);
    }
    // Only the SetVisibility and SetBackgroundColor lines of a validation run.
    Lines Actions() {
        Lines actions;
        // rfind(prefix, 0) == 0 is a prefix test, so only action lines and errors are kept from
        // the run's log.
        for (const std::string& line : Between("BulkValidation"))
            if (line.rfind("DRAL.SetVisibility", 0) == 0 || line.rfind("DRAL.SetBackgroundColor", 0) == 0 ||
                line.rfind("Error:", 0) == 0)
                actions.push_back(line);
        return actions;
    }
};

TEST_F(DralBulkTest, AlwaysRowWithVisibilityOnlyShowsTheProperty) {
    // As the expected line shows, visibility code 2 in the seventh item becomes SetVisibility with
    // -1.
    EXPECT_EQ(Run("DRAL.BulkValidation([['n', 10, 0, 0, -1, -1, 2, 0]]); Result := 0;"), "0");
    EXPECT_EQ(Between("BulkValidation"), Lines{"DRAL.SetVisibility('n', -1) => success."});
}

TEST_F(DralBulkTest, ValidationConditions) {
    // Each row shows the property when its condition holds and leaves it alone otherwise.
    struct Row {
        const char* rule;
        bool holds;
    };
    // All rules test n = 15 or the text, empty or missing properties. Pairs such as 6 with 15,15
    // (holds) and 6 with 16,20 (does not) check the bounds.
    const Row rows[] = {
        {"'n', 6, 10, 20", true},   {"'n', 6, 15, 15", true},  {"'n', 6, 16, 20", false},
        {"'n', 7, 16, 20", true},   {"'n', 7, 10, 20", false}, {"'n', 0, 15, 0", true},
        {"'n', 3, 15, 0", false},   {"'n', 1, 16, 0", true},   {"'n', 5, 15, 0", true},
        {"'n', 2, 15, 0", false},   {"'n', 4, '15', 0", true}, {"'nope', 8, 0, 0", true},
        {"'s', 8, 0, 0", true},     {"'zero', 8, 0, 0", false}, {"'s', 9, 0, 0", false},
        {"'zero', 9, 0, 0", true},
    };
    for (const Row& row : rows) {
        // The rule gives the first four items. The fixed tail keeps the colour at -1 and uses
        // visibility code 2, so only a holding condition writes a SetVisibility line.
        Run(std::string("DRAL.BulkValidation([[") + row.rule + ", -1, -1, 2, 0]]); Result := 0;");
        const Lines log = Between("BulkValidation");
        // Any SetVisibility line counts as shown.
        const bool shown = std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.find(".SetVisibility(") != std::string::npos;
        });
        EXPECT_EQ(shown, row.holds) << row.rule;
    }
}

TEST_F(DralBulkTest, MalformedRowsAreLoggedAndSkipped) {
    // The rows are: valid; seven items; Null; a number; valid with colour 255 and visibility code
    // 1; opcode 11.
    Run("DRAL.BulkValidation([['n', 10, 0, 0, -1, -1, 2, 0], ['n', 10, 0, 0, -1, -1, 2], Null, 5, "
        "['n', 10, 0, 0, 255, -1, 1, 0], ['n', 11, 0, 0, -1, -1, 2, 0]]); Result := 0;");
    // The three shape errors come before any action, because rows are read before they are
    // applied. The unknown opcode is reported only while applying, after the earlier rows'
    // actions. Code 1 becomes SetVisibility with 0.
    EXPECT_EQ(Actions(), (Lines{"Error: BulkValidation data row has invalid item count",
                                "Error: BulkValidation data row is null",
                                "Error: BulkValidation data row is not an array",
                                "DRAL.SetVisibility('n', -1) => success.", "DRAL.SetVisibility('n', 0) => success.",
                                "DRAL.SetBackgroundColor('n', 255) => success.",
                                "Error: BulkValidation data row has unknown opcode"}));
    // Data that is no array logs one error between the start and end lines.
    Run("DRAL.BulkValidation(5); Result := 0;");
    EXPECT_EQ(Between("BulkValidation"), Lines{"Error: BulkValidation data is not an array"});
    // An empty array writes only the start and end lines.
    Run("DRAL.BulkValidation([]); Result := 0;");
    EXPECT_EQ(Between("BulkValidation"), Lines{});
}

TEST_F(DralBulkTest, ColoursUseTheirLow32BitsAndMinusOneChangesNothing) {
    // 0xFFFFFFFF (opaque white as a 32-bit -1) changes nothing; 0x1000000FF keeps only 255.
    Run("DRAL.BulkValidation([['n', 10, 0, 0, $FFFFFFFF, -1, 0, 0], ['n', 10, 0, 0, 4294967551, -1, 0, 0]]); "
        "Result := 0;");
    // Only the second row acts. Visibility code 0 adds no SetVisibility line.
    EXPECT_EQ(Actions(), Lines{"DRAL.SetBackgroundColor('n', 255) => success."});
}

TEST_F(DralBulkTest, FirstHoldingMessageRowWinsAndIgnoredRowsAreSkipped) {
    // The first row is skipped by its sixth item, True, and 15 does not meet the second row's
    // condition. So the third row is the first that holds, and the always-row after it never sets
    // msg.
    Run("DRAL.BulkDralMessage([['n', 10, 0, 0, 'ignored', True], ['n', 2, 20, 0, 'too big'], "
        "['n', 6, 10, 20, 'in range'], ['n', 10, 0, 0, 'always']], 'msg'); Result := 0;");
    const Lines log = Between("BulkDralMessage");
    ASSERT_FALSE(log.empty());
    // Exactly one set line, for the winning row.
    EXPECT_EQ(std::count(log.begin(), log.end(), "TDataAccessor.BulkDralMessage: SetProperty \"msg\" to \"in range\""), 1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("always") != std::string::npos; }),
              0);
    // The bulk message wrote the value into msg, so a later script reads it back.
    EXPECT_EQ(Run("Result := DRAL.GetProperty('msg');"), "in range");

    // Rows need five items, or six with the ignore flag; four is refused.
    Run("DRAL.BulkDralMessage([['n', 10, 0, 0]], 'msg'); Result := 0;");
    EXPECT_EQ(Between("BulkDralMessage"), Lines{"Error: BulkDralMessage data row has wrong item count"});
}

// 'abc' in the opcode place fails conversion.
TEST_F(DralBulkTest, ConversionErrorWritesTheEndLineAndEndsTheScript) {
    const std::string result =
        Run("DRAL.BulkValidation([['n', 10, 0, 0, -1, -1, 2, 0], ['n', 'abc', 0, 0, -1, -1, 2, 0]]); Result := 0;");
    // The error text has the "error: " prefix added by Run.
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
    // Every row is read before any is applied, so the first row had no effect either.
    EXPECT_EQ(TakeLog(), (Lines{"BulkValidation start", "BulkValidation end"}));
}

}  // namespace
}  // namespace dral
