// Script arrays whose one element sits at the top (2147483647) or the bottom (-2147483648) of the
// 32-bit index range, and bounds and counts at those limits, handed from scripts to every routine
// that walks an array or takes such a bound: the host object's logging and bulk rules, the
// system, math and string libraries, element access and the script's own for loop. Each gives its
// documented result or error; walking past the last index is what the sanitizers would report.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dral_test_host.h"
#include "engine/core/error_texts.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_conversions.h"
#include "engine/libraries/math_library.h"
#include "engine/libraries/string_utilities_library.h"
#include "engine/libraries/system_library.h"
#include "platform/exception.h"
#include "platform/format_settings.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

using Lines = std::vector<std::string>;

class ArrayBoundsScriptTest : public ::testing::Test, public testing::DralTestHost {
protected:
    ScopedFormatSettings pinned{FormatSettings{}};

    // The standard libraries join this scripter only: registered process-wide they would reach
    // the scripters of every later test in the program.
    ArrayBoundsScriptTest() {
        scripter->AddLibrary(LibraryClassOf<TdiSystemLibrary>(), true);
        scripter->AddLibrary(LibraryClassOf<TdiMathLibrary>(), true);
        scripter->AddLibrary(LibraryClassOf<TdiStrUtilsLibrary>(), true);
        AddDouble(project.areaItemData, "n", 7);
        AddString(project.areaItemData, "m", "");
    }

    // Runs `body` as the statements of function Main (locals `a`, `t` and `s`; `a` and `t` start
    // as one-element arrays at the top index, `a` holding 'x'); its result as text or
    // "error: " and the message.
    std::string Run(const std::string& body) {
        TakeLog();
        try {
            Compile("function Main;\nvar a, t, s;\nbegin\n"
                    "  a := VarArrayCreate([2147483647, 2147483647], 12); a[2147483647] := 'x';\n"
                    "  t := VarArrayCreate([2147483647, 2147483647], 12);\n" +
                    body + "\nend;\n");
            return VarToStr(Call("Main")).ToUtf8();
        } catch (const EdiRarorezoRuntime& e) {
            return "error: " + e.OriginalMessage().ToUtf8();
        } catch (const Exception& e) {
            return "error: " + e.Message().ToUtf8();
        }
    }
};

struct BoundRow {
    const char* name;
    std::string body;
    std::string result;
    Lines log;
};

void PrintTo(const BoundRow& row, std::ostream* os) { PrintRow(os, row.name, row.body, row.result, row.log); }

class ArrayBoundsTable : public ArrayBoundsScriptTest, public ::testing::WithParamInterface<BoundRow> {};

TEST_P(ArrayBoundsTable, GivesTheDocumentedResult) {
    const BoundRow& row = GetParam();
    const std::string result = Run(row.body);
    if (row.result.starts_with("error: "))
        EXPECT_EQ(result.substr(0, row.result.size()), row.result);
    else
        EXPECT_EQ(result, row.result);
    EXPECT_EQ(TakeLog(), row.log);
}

const std::string kBottom = "VarArrayCreate([-2147483648, -2147483648], 12)";
const std::string kBadIndex = std::string("error: ") + error_text::VariantBadIndex;

INSTANTIATE_TEST_SUITE_P(
    Rows, ArrayBoundsTable,
    ::testing::Values(
        // --- the host object ---
        BoundRow{"LogStringAtTheTop", "DRAL.LogString(a);", "", {"DRAL.LogString IsArray:", "2147483647: x"}},
        BoundRow{"LogStringAtTheBottom", "s := " + kBottom + "; s[-2147483648] := 'y'; DRAL.LogString(s);", "",
                 {"DRAL.LogString IsArray:", "-2147483648: y"}},
        BoundRow{"LogStringOfANestedArrayAtTheTop", "t[2147483647] := a; DRAL.LogString(t);", "",
                 {"DRAL.LogString IsArray:", "[2147483647,2147483647]: x"}},
        BoundRow{"LogStringOfANestedArrayAtTheBottom",
                 "s := " + kBottom + "; s[-2147483648] := 5; DRAL.LogString([s]);", "",
                 {"DRAL.LogString IsArray:", "[0,-2147483648]: 5"}},
        BoundRow{"BulkValidationTableAtTheTop", "t[2147483647] := ['n', 10, 0, 0, 255, -1, 2, 0]; DRAL.BulkValidation(t);",
                 "",
                 {"BulkValidation start", "DRAL.SetVisibility('n', -1) => success.",
                  "DRAL.SetBackgroundColor('n', 255) => success.", "BulkValidation end"}},
        BoundRow{"BulkValidationTableAtTheBottom",
                 "s := " + kBottom + "; s[-2147483648] := ['n', 10, 0, 0, -1, -1, 1, 0]; DRAL.BulkValidation(s);", "",
                 {"BulkValidation start", "DRAL.SetVisibility('n', 0) => success.", "BulkValidation end"}},
        BoundRow{"BulkDralMessageTableAtTheTop", "t[2147483647] := ['x', 10, 0, 0, 'hello']; DRAL.BulkDralMessage(t, 'm');",
                 "",
                 {"BulkDralMessage start", "TDataAccessor.BulkDralMessage: SetProperty \"m\" to \"hello\"",
                  "DRAL.SetProperty('m', 'hello') => success.", "BulkDralMessage end"}},
        // A row is read by the fixed indexes 0 to 4 whatever its bounds, so a one-element row at
        // the top is a row of the wrong size.
        BoundRow{"BulkDralMessageRowAtTheTop", "DRAL.BulkDralMessage([a], 'm');", "",
                 {"BulkDralMessage start", "Error: BulkDralMessage data row has wrong item count",
                  "BulkDralMessage end"}},
        BoundRow{"OverrideValueListItemsAtTheTop", "Result := DRAL.OverrideValueListItems('n', a);", "True",
                 {"DRAL.OverrideValueListItems -> function was called. No execution in IDE. Property exists. items "
                  "is an Array. ValueList cannot be checked"}},
        // --- array bounds, elements and the value conversions over elements ---
        BoundRow{"BoundsAtTheTop",
                 "Result := IntToStr(Low(a)) + ' ' + IntToStr(High(a)) + ' ' + IntToStr(VarArrayLowBound(a, 1)) + ' ' + "
                 "IntToStr(VarArrayHighBound(a, 1)) + ' ' + IntToStr(Length(a));",
                 "2147483647 2147483647 2147483647 2147483647 1", {}},
        BoundRow{"BoundsAtTheBottom",
                 "s := " + kBottom + "; Result := IntToStr(Low(s)) + ' ' + IntToStr(High(s)) + ' ' + IntToStr(Length(s));",
                 "-2147483648 -2147483648 1", {}},
        // The index after the top is no longer an Integer: its conversion refuses it.
        BoundRow{"ElementPastTheTop", "Result := a[2147483647 + 1];",
                 "error: Overflow while converting variant of type (Int64) into type (Integer)", {}},
        BoundRow{"ElementBelowTheBottom", "s := " + kBottom + "; Result := s[-2147483647];", kBadIndex, {}},
        BoundRow{"ArrayOverTheWholeRangeIsRefused", "t := VarArrayCreate([-2147483648, 2147483647], 12);",
                 std::string("error: ") + error_text::VariantArrayCreate, {}},
        BoundRow{"BoundsArrayAtTheBottom",
                 "s := VarArrayCreate([-2147483648, -2147483647], 12); s[-2147483648] := 2147483647; "
                 "s[-2147483647] := 2147483647; Result := High(VarArrayCreate(s, 12));",
                 "2147483647", {}},
        BoundRow{"SetOfAnArrayAtTheTop", "t[2147483647] := 31; Result := SetOf(t);", "-2147483648", {}},
        BoundRow{"FormatOverAnArrayAtTheTop", "Result := Format('[%s]', a);", "[x]", {}},
        BoundRow{"ScriptForLoopToTheTop", "for s := Low(a) to High(a) do Result := a[s];", "x", {}},
        BoundRow{"ScriptDowntoLoopToTheBottom",
                 "t := " + kBottom + "; t[-2147483648] := 'y'; for s := High(t) downto Low(t) do Result := t[s];", "y",
                 {}},
        // --- widths, positions and counts a script chooses ---
        BoundRow{"CopyFromTheTop", "Result := '[' + Copy('abc', 2147483647, 2147483647) + ']';", "[]", {}},
        BoundRow{"CopyFromTheBottom", "Result := Copy('abc', -2147483648, 2147483647);", "abc", {}},
        BoundRow{"CopyCountAtTheBottom", "Result := '[' + Copy('abc', 2, -2147483648) + ']';", "[]", {}},
        BoundRow{"DeleteAtTheTop", "s := 'abc'; Delete(s, 2147483647, 2147483647); Result := s;", "abc", {}},
        BoundRow{"DeleteCountAtTheTop", "s := 'abc'; Delete(s, 2, 2147483647); Result := s;", "a", {}},
        BoundRow{"DeleteAtTheBottom", "s := 'abc'; Delete(s, -2147483648, -2147483648); Result := s;", "abc", {}},
        BoundRow{"InsertAtTheTop", "s := 'abc'; Insert('x', s, 2147483647); Result := s;", "abcx", {}},
        BoundRow{"InsertAtTheBottom", "s := 'abc'; Insert('x', s, -2147483648); Result := s;", "xabc", {}},
        BoundRow{"DupeStringAtTheBottom", "Result := '[' + DupeString('ab', -2147483648) + ']';", "[]", {}},
        BoundRow{"DupeStringOfNothingAtTheTop", "Result := '[' + DupeString('', 2147483647) + ']';", "[]", {}},
        BoundRow{"DupeStringTooLongAtTheTop", "Result := DupeString('ab', 2147483647);",
                 std::string("error: ") + error_text::OutOfMemory, {}},
        BoundRow{"RightStrAtTheBottom", "Result := '[' + RightStr('abc', -2147483648) + ']';", "[]", {}},
        BoundRow{"RightStrAtTheTop", "Result := RightStr('abc', 2147483647);", "abc", {}},
        BoundRow{"MidStrFromTheBottom", "Result := MidStr('abc', -2147483648, 2147483647);", "abc", {}},
        BoundRow{"PosExFromTheTop", "Result := PosEx('a', 'abc', 2147483647);", "0", {}},
        BoundRow{"RandomRangeOverTheWholeRange",
                 "Result := InRange(RandomRange(-2147483648, 2147483647), -2147483648, 2147483647);", "True", {}},
        BoundRow{"IntPowerAtTheBottom", "Result := IntPower(1, -2147483648);", "1", {}}),
    RowName());

// A host hands an argument array whose one element sits at the top index to a script routine:
// the element becomes the routine's one argument.
TEST_F(ArrayBoundsScriptTest, ArgumentsArrayAtTheTopFromTheHost) {
    Compile("function Twice(x);\nbegin\n  Result := x * 2;\nend;\n");
    ScriptValue arguments = MakeScriptArray(std::vector<ScriptArrayBound>{{2147483647, 1}});
    const std::int32_t top[] = {2147483647};
    ScriptArrayPut(arguments, top, ScriptValue::Integer(21));
    EXPECT_EQ(VarToStr(scripter->ExecuteSubroutine(UString::FromLatin1("Twice"), arguments)).ToUtf8(), "42");
}

}  // namespace
}  // namespace dral
