// The system library's routines called through their registered handlers on a machine: the
// registration records, results by routine, by-reference write-back, errors, text files and
// the objects scripts make and free.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/object_handles.h"
#include "engine/core/script_code.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/libraries/system_library_routines.h"
#include "engine/libraries/text_file_class.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "platform/random.h"
#include "tests/engine/core/code_assembler.h"
#include "tests/fixtures/scratch_dir.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

// Every argument of every routine travels by reference, so routines that write arguments back
// write into the caller's vector.
class ByRefCode : public ScriptCode {
public:
    // Tests the system library's routines by running their registered handlers on a virtual
    // machine over hand-assembled code. SetUp defines the routines on a TdiSystemLibrary class and
    // assembles Call0 to Call5, one subroutine per argument count, each ending in a shared host
    // instruction. CallWith patches that instruction to the named routine and runs it. ByRefCode
    // makes every argument by reference, so the machine writes changed arguments back into the
    // vector CallWith passes, and CallWith copies them to the caller's arguments. Errors are
    // reported from the machine's last-exception class and message. SystemFilesTest adds a scratch
    // folder for the text-file routines, and the ownership tests add a TObject class for Free.
    bool IsByRefArg(const UString&, std::int32_t) const override { return true; }
};

// A machine whose input query answers from the test.
class DialogMachine : public TdiVirtualMachine {
public:
    using TdiVirtualMachine::TdiVirtualMachine;
    // Records every shown message and every input query as "caption|prompt|value", in call order.
    std::vector<std::string> shown;
    // The answer InputQuery gives. It starts false so the write-back on cancel can be checked.
    bool accept = false;
    void PerformShowMessage(const UString& message) override { shown.push_back(message.ToUtf8()); }
    // Writes "typed" into value whether or not the query is accepted.
    bool PerformInputQuery(const UString& caption, const UString& prompt, UString& value) override {
        shown.push_back(caption.ToUtf8() + "|" + prompt.ToUtf8() + "|" + value.ToUtf8());
        value = U("typed");
        return accept;
    }
};

// Gives the "Kind:text" form the ResultRow expectations use, and "Array" for arrays.
std::string Show(const ScriptValue& v) {
    if (v.IsArray()) return "Array";
    return KindName(v.Kind()).ToUtf8() + ":" + VarToStr(v).ToUtf8();
}

ScriptValue Str(std::string_view s) { return ScriptValue::Text(U(s)); }
ScriptValue Int(std::int32_t i) { return ScriptValue::Integer(i); }
ScriptValue Dbl(double d) { return ScriptValue::Double(d); }
// Builds a script array from the given elements, as used for Format arguments and bounds lists.
ScriptValue Arr(std::vector<ScriptValue> elements) { return MakeScriptArray(std::span<const ScriptValue>(elements)); }

// calls has one slot for each argument count from 0 to kMaxArgs.
constexpr int kMaxArgs = 5;

class SystemRoutinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = classes.Add();
        library->SetName("TdiSystemLibrary");
        DefineSystemRoutines(*library);
        // Gives the code the registry that holds the library class.
        code.SetClasses(&classes);
        // CallN(object, a1..aN): calls the patched host instruction on the object with the
        // arguments passed by reference, and returns the call's result slot.
        a.Op(inGlobalPrepare, 0);
        a.Prepare("Main", 0);
        a.Op(inRet);
        // Parameters are addressed by negative offsets. With n = 2, the object is at -3 and the
        // arguments at -2 and -1, pushed by reference in that order.
        for (int n = 0; n <= kMaxArgs; ++n) {
            a.Prepare("Call" + std::to_string(n), 0);
            a.Op(inPushVar, -(n + 1));
            for (int i = 0; i < n; ++i) a.Op(inPushVarByRef, -(n - i));
            // A routine that sets no result leaves "untouched" as the call's answer, which the
            // Delete check below relies on.
            a.Str("untouched");
            a.Op(inDrop, 1);
            // Keeps the host instruction for this argument count so that CallWith can patch it
            // later.
            calls[n] = &a.Host({}, static_cast<std::uint8_t>(n), 0, "Routine");
            a.Op(inPushOutput, 0);
            a.Op(inRet);
        }
        a.Finish();
    }

    // Runs routine `name` with `args` (written back where the routine does) on `object`.
    ScriptValue CallWith(std::string_view name, std::vector<ScriptValue>& args, const ScriptValue& object = {}) {
        // Searches the library first and then objectClass, which only the ownership tests set, for
        // Free.
        TdiMethod* method = library->MethodByName(name);
        if (!method) method = objectClass ? objectClass->MethodByName(name) : nullptr;
        EXPECT_NE(method, nullptr) << name;
        const int n = static_cast<int>(args.size());
        // The same instruction serves every routine with n arguments, so each call sets both its
        // procedure and its name again.
        calls[n]->SetProc(MachineProcOf(method->Proc()));
        calls[n]->vString = U(name);
        // The object comes first, then the arguments, matching the parameter layout assembled in
        // SetUp. The default object is an empty value.
        std::vector<ScriptValue> all{object};
        all.insert(all.end(), args.begin(), args.end());
        ScriptValue result = machine.ExecuteSubroutine(U("Call" + std::to_string(n)), std::span<ScriptValue>(all));
        // The machine writes by-reference results into all, so they are copied back after the run.
        for (int i = 0; i < n; ++i) args[i] = all[i + 1];
        return result;
    }
    // Takes its arguments by value, so any write-back is dropped.
    ScriptValue Call(std::string_view name, std::vector<ScriptValue> args = {}) { return CallWith(name, args); }
    std::string Error(std::string_view name, std::vector<ScriptValue> args = {}) {
        return ErrorOf([&] { Call(name, args); });
    }
    // The error a call raised as the machine recorded it: class name and original message
    // (outside a try block the machine wraps it in its runtime error with the position).
    template <class F>
    std::string ErrorOf(F&& action) {
        // Reports what the machine recorded rather than the caught exception's own text, and
        // answers "(no exception)" when the action completes.
        try {
            action();
        } catch (const Exception& e) {
            return machine.LastExceptionClassName().ToUtf8() + ": " + machine.LastExceptionMessage().ToUtf8();
        }
        return "(no exception)";
    }

    TdiClasses classes{nullptr};
    TdiClass* library = nullptr;
    TdiClass* objectClass = nullptr;
    // Must stay declared before a and machine, which take it by reference during construction.
    ByRefCode code;
    CodeAssembler a{code};
    DialogMachine machine{code};
    TSimplifiedCode* calls[kMaxArgs + 1] = {};
    // Fixed format settings keep texts such as "2/29/2024" and "0.1" the same on every system.
    ScopedFormatSettings settings{FormatSettings{}};
};

// The 90 routines keep their registration order. DecodeTime takes its time by value and its four
// parts by reference. AssignFile writes a TFileClass object into its first argument.
TEST_F(SystemRoutinesTest, RegistrationRecordsKeepTheirOrderKindsAndHints) {
    const TdiMethods& methods = library->Methods();
    ASSERT_EQ(methods.Count(), 90);
    EXPECT_EQ(methods.GetItem(0)->Name(), "UpperCase");
    EXPECT_EQ(methods.GetItem(69)->Name(), "Chdir") << "registered with this spelling";
    EXPECT_EQ(methods.GetItem(89)->Name(), "FileSize");

    TdiMethod* copy = library->MethodByName("Copy");
    EXPECT_EQ(copy->ArgCount(), 3);
    EXPECT_EQ(copy->DefArgCount(), 1);
    EXPECT_EQ(copy->ArgDefs().GetItem(2)->Name(), "Count");
    EXPECT_EQ(library->MethodByName("Int")->ResultDataType(), tkInteger) << "registered so, returns a float";
    EXPECT_EQ(library->MethodByName("Odd")->ResultDataType(), tkEnumeration);
    EXPECT_EQ(library->MethodByName("Random")->DefArgCount(), 1);
    TdiMethod* input = library->MethodByName("InputQuery");
    EXPECT_EQ(input->ResultDataType(), tkString);
    EXPECT_TRUE(input->IsByRefArg(2));
    EXPECT_FALSE(input->IsByRefArg(1));
    TdiMethod* decode = library->MethodByName("DecodeTime");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(decode->IsByRefArg(i), i > 0) << i;
    EXPECT_EQ(library->MethodByName("CompareText")->ArgDefs().GetItem(1)->Name(), "S2");
    TdiMethod* assign = library->MethodByName("AssignFile");
    EXPECT_EQ(assign->ResultClass(), &rt::classOf<TFileClass>());
    EXPECT_TRUE(assign->IsByRefArg(0));
    EXPECT_EQ(library->MethodByName("Machine")->ResultClass(), nullptr);
    for (const char* name : {"Inc", "Dec", "Delete"}) EXPECT_TRUE(library->MethodByName(name)->IsByRefArg(0)) << name;
    EXPECT_TRUE(library->MethodByName("Insert")->IsByRefArg(1));

    const TdiProperties& properties = library->Properties();
    ASSERT_EQ(properties.Count(), 5);
    EXPECT_EQ(properties.GetItem(0)->Name(), "LastExceptionMessage");
    EXPECT_EQ(properties.GetItem(4)->Name(), "LastExceptionCol");
    EXPECT_EQ(properties.GetItem(1)->DataType(), tkInteger);
    // A property without setter code cannot be written.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(properties.GetItem(i)->Setter().code) << "read-only";

    // Registering a second time keeps one entry per routine name.
    DefineSystemRoutines(*library);
    EXPECT_EQ(library->Methods().Count(), 90) << "defining again replaces each routine";
}

struct ResultRow {
    const char* label;
    const char* routine;
    std::vector<ScriptValue> args;
    // When the call raises, this holds the recorded error instead of the result.
    std::string expected;  // "Kind:text" of the result, or "ErrorClass: message"
};

// Dates are built with EncodeDate, so they do not depend on how text is parsed. NaN and infinity
// drive the floating-point error rows.
TEST_F(SystemRoutinesTest, ResultsByRoutine) {
    const double jan31 = EncodeDate(2024, 1, 31);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // CompareStr answers the difference of the first differing characters ('a' minus 'A' is 97 -
    // 65 = 32), or 1 when only the length differs. IncMonth from 31 January by one month clamps to
    // 29 February and keeps the 12:00 from the +0.5. Round breaks ties to even. 1e19 exceeds the
    // 2^63 that the Int64 result can hold. SetOf over 0, 2 and 33 expects 7 = 1 + 4 + 2, so
    // element 33 sets bit 1. 100000 × 100000 elements is too large an array.
    const std::vector<ResultRow> rows = {
        {"UpperCaseOnlyAsciiLetters", "UpperCase", {Str("abc\xc3\xa9")}, "UnicodeString:ABC\xc3\xa9"},
        {"LowerCase", "LowerCase", {Str("AbC")}, "UnicodeString:abc"},
        {"AnsiUpperCaseByLocale", "AnsiUpperCase", {Str("abc\xc3\xa9")}, "UnicodeString:ABC\xc3\x89"},
        {"AnsiLowerCaseByLocale", "AnsiLowerCase", {Str("\xc3\x89X")}, "UnicodeString:\xc3\xa9x"},
        {"CompareStrOrdinal", "CompareStr", {Str("abc"), Str("abd")}, "Integer:-1"},
        {"CompareStrLengths", "CompareStr", {Str("abcd"), Str("abc")}, "Integer:1"},
        {"CompareStrCase", "CompareStr", {Str("a"), Str("A")}, "Integer:32"},
        {"CompareTextIgnoresCase", "CompareText", {Str("aBc"), Str("AbC")}, "Integer:0"},
        {"AnsiCompareTextIgnoresCase", "AnsiCompareText", {Str("\xc3\xa9t\xc3\xa9"), Str("\xc3\x89T\xc3\x89")}, "Integer:0"},
        {"AnsiCompareStrTellsCase", "AnsiCompareStr", {Str("a"), Str("A")}, "Integer:-1"},
        {"AnsiCompareStrEqual", "AnsiCompareStr", {Str("x"), Str("x")}, "Integer:0"},
        {"TrimBlanksAndControls", "Trim", {Str(" \t x y\r\n")}, "UnicodeString:x y"},
        {"TrimLeft", "TrimLeft", {Str("  x ")}, "UnicodeString:x "},
        {"TrimRight", "TrimRight", {Str("  x ")}, "UnicodeString:  x"},
        {"IdentWithUnderscoreAndDigits", "IsValidIdent", {Str("_a1")}, "Boolean:True"},
        {"IdentStartingWithDigit", "IsValidIdent", {Str("1a")}, "Boolean:False"},
        {"IdentWithDot", "IsValidIdent", {Str("a.b")}, "Boolean:False"},
        {"IdentEmpty", "IsValidIdent", {Str("")}, "Boolean:False"},
        {"IdentWithNonAsciiLetters", "IsValidIdent", {Str("\xc3\xa9t\xc3\xa9")}, "Boolean:True"},
        {"IdentWithNonAsciiDigit", "IsValidIdent", {Str("a\xd9\xa3")}, "Boolean:True"},
        {"IdentStartingWithNonAsciiDigit", "IsValidIdent", {Str("\xd9\xa3" "a")}, "Boolean:False"},
        {"CopyRestWithoutCount", "Copy", {Str("abcdef"), Int(3)}, "UnicodeString:cdef"},
        {"CopyPastTheEnd", "Copy", {Str("abc"), Int(5), Int(2)}, "UnicodeString:"},
        {"CopyStartBelowOne", "Copy", {Str("abc"), Int(0), Int(2)}, "UnicodeString:ab"},
        {"PosFound", "Pos", {Str("cd"), Str("abcdef")}, "Integer:3"},
        {"PosOfEmpty", "Pos", {Str(""), Str("abc")}, "Integer:0"},
        {"LengthOfText", "Length", {Str("abc")}, "Integer:3"},
        {"LengthOfArray", "Length", {Arr({Int(1), Int(2)})}, "Integer:2"},
        {"ChrAscii", "Chr", {Int(65)}, "UnicodeString:A"},
        {"ChrAbove255", "Chr", {Int(256)}, "UnicodeString:\xc4\x80"},
        {"OrdOfEmptyText", "Ord", {Str("")}, "Int64:0"},
        {"OrdOfLetter", "Ord", {Str("A")}, "Int64:65"},
        {"OrdOfFloat", "Ord", {Dbl(3.7)}, "Int64:0"},
        {"OrdOfInteger", "Ord", {Int(7)}, "Int64:7"},
        {"VarToStrOfNull", "VarToStr", {NullValue}, "UnicodeString:"},
        {"IntToStr", "IntToStr", {ScriptValue::Int64(-12345678901)}, "UnicodeString:-12345678901"},
        {"IntToHexPadded", "IntToHex", {Int(255), Int(4)}, "UnicodeString:00FF"},
        {"IntToHexOf32Bits", "IntToHex", {Int(-1), Int(0)}, "UnicodeString:FFFFFFFF"},
        {"StrToIntHex", "StrToInt", {Str("$1F")}, "Integer:31"},
        {"StrToIntBad", "StrToInt", {Str("x1")}, "EConvertError: 'x1' is not a valid integer value"},
        {"StrToIntDefFallsBack", "StrToIntDef", {Str("x1"), Int(7)}, "Integer:7"},
        {"FloatToStr", "FloatToStr", {Dbl(0.1)}, "UnicodeString:0.1"},
        {"FormatFloat", "FormatFloat", {Str("0.00"), Dbl(2.5)}, "UnicodeString:2.50"},
        {"StrToFloat", "StrToFloat", {Str("1.5")}, "Double:1.5"},
        {"FormatOverAnArray", "Format", {Str("%d-%s"), Arr({Int(5), Str("x")})}, "UnicodeString:5-x"},
        {"FormatWithoutAnArray", "Format", {Str("%d"), Int(5)},
         std::string("EdiRuntimeError: ") + error_text::FormatExpectsVector},
        {"FormatOfNull", "Format", {Str("%s"), Arr({NullValue})},
         std::string("EdiRuntimeError: ") + error_text::IllegalFormatArgument},
        {"FormatMismatch", "Format", {Str("%d"), Arr({Str("x")})},
         "EConvertError: Format '%d' invalid or incompatible with argument"},
        {"EncodeDate", "EncodeDate", {Int(2024), Int(2), Int(29)}, "Date:2/29/2024"},
        {"EncodeDateInvalid", "EncodeDate", {Int(2023), Int(2), Int(29)},
         "EConvertError: Invalid argument to date encode"},
        {"EncodeTime", "EncodeTime", {Int(13), Int(5), Int(0), Int(0)}, "Date:12/30/1899 1:05:00 PM"},
        {"DayOfWeekMonday", "DayOfWeek", {Dbl(EncodeDate(2024, 1, 1))}, "Word:2"},
        {"IncMonthClampsTheDay", "IncMonth", {Dbl(jan31 + 0.5), Int(1)}, "Date:2/29/2024 12:00:00 PM"},
        {"IncMonthBackOverAYear", "IncMonth", {Dbl(jan31), Int(-13)}, "Date:12/31/2022"},
        {"IncMonthOutOfTheCalendar", "IncMonth", {Dbl(jan31), Int(2147483647)},
         "EConvertError: Invalid argument to date encode"},
        {"IsLeapYear1900", "IsLeapYear", {Int(1900)}, "Boolean:False"},
        {"IsLeapYear2000", "IsLeapYear", {Int(2000)}, "Boolean:True"},
        {"DateToStr", "DateToStr", {Dbl(jan31)}, "UnicodeString:1/31/2024"},
        {"StrToDate", "StrToDate", {Str("1/31/2024")}, "Date:1/31/2024"},
        {"StrToDateBad", "StrToDate", {Str("31.1.2024")}, "EConvertError: '31.1.2024' is not a valid date"},
        {"StrToTime", "StrToTime", {Str("1:45 PM")}, "Date:12/30/1899 1:45:00 PM"},
        {"StrToDateTime", "StrToDateTime", {Str("1/31/2024 13:45:30")}, "Date:1/31/2024 1:45:30 PM"},
        {"FormatDateTime", "FormatDateTime", {Str("yyyy-mm-dd"), Dbl(jan31)}, "UnicodeString:2024-01-31"},
        {"RoundTiesToEvenDown", "Round", {Dbl(2.5)}, "Int64:2"},
        {"RoundTiesToEvenUp", "Round", {Dbl(3.5)}, "Int64:4"},
        {"RoundNegativeTie", "Round", {Dbl(-2.5)}, "Int64:-2"},
        {"TruncTowardZero", "Trunc", {Dbl(-2.7)}, "Int64:-2"},
        {"RoundNaN", "Round", {Dbl(nan)}, "EInvalidOp: Invalid floating point operation"},
        {"TruncInfinity", "Trunc", {Dbl(inf)}, "EInvalidOp: Invalid floating point operation"},
        {"RoundBeyond64Bits", "Round", {Dbl(1e19)}, "EInvalidOp: Invalid floating point operation"},
        {"TruncLargest", "Trunc", {Dbl(-9223372036854775808.0)}, "Int64:-9223372036854775808"},
        {"AbsIsAFloat", "Abs", {Int(-3)}, "Double:3"},
        {"IntIsAFloat", "Int", {Dbl(2.7)}, "Double:2"},
        {"Frac", "Frac", {Dbl(-2.5)}, "Double:-0.5"},
        {"Sqr", "Sqr", {Int(3)}, "Double:9"},
        {"SqrtOfNegative", "Sqrt", {Int(-1)}, "EInvalidOp: Invalid floating point operation"},
        {"LnOfZero", "Ln", {Int(0)}, "EZeroDivide: Floating point division by zero"},
        {"ExpOverflows", "Exp", {Int(1000)}, "EOverflow: Floating point overflow"},
        {"ExpOfNaNPassesThrough", "Exp", {Dbl(nan)}, "Double:NAN"},
        {"OddOfNegative", "Odd", {Int(-3)}, "Boolean:True"},
        {"VarIsNullOfNull", "VarIsNull", {NullValue}, "Boolean:True"},
        {"VarIsNullOfEmpty", "VarIsNull", {ScriptValue()}, "Boolean:False"},
        {"AssignedNil", "Assigned", {Int(0)}, "Boolean:False"},
        {"HighOfArray", "High", {Arr({Int(1), Int(2), Int(3)})}, "Integer:2"},
        {"LowOfArray", "Low", {Arr({Int(1)})}, "Integer:0"},
        {"HighBound", "VarArrayHighBound", {Arr({Int(1), Int(2)}), Int(1)}, "Integer:1"},
        {"HighBoundOfMissingDimension", "VarArrayHighBound", {Arr({Int(1)}), Int(2)},
         "EVariantBadIndexError: Variant or safe array index out of bounds"},
        {"LowBoundOfNoArray", "VarArrayLowBound", {Int(1), Int(1)}, "EVariantError: Variant is not an array"},
        {"SetOfElements", "SetOf", {Arr({Int(0), Int(2), Int(33)})}, "Integer:7"},
        {"ArrayOfOddBounds", "VarArrayCreate", {Arr({Int(0)}), Int(12)},
         "EdiRuntimeError: Error creating variant or safe array"},
        {"ArrayOfInvertedBounds", "VarArrayCreate", {Arr({Int(5), Int(1)}), Int(12)},
         "EdiRuntimeError: Error creating variant or safe array"},
        {"ArrayTooLarge", "VarArrayCreate", {Arr({Int(0), Int(2000000000)}), Int(12)},
         "EdiRuntimeError: Error creating variant or safe array"},
        {"ArrayTooLargeInTwoDimensions", "VarArrayCreate", {Arr({Int(0), Int(99999), Int(0), Int(99999)}), Int(12)},
         "EdiRuntimeError: Error creating variant or safe array"},
        {"ArrayOfTextElements", "VarArrayCreate", {Arr({Int(0), Int(1)}), Int(varUString)},
         "EdiRuntimeError: Error creating variant or safe array"},
        {"ArrayOfNoBoundsArray", "VarArrayCreate", {Int(3), Int(12)},
         std::string("EdiRuntimeError: ") + error_text::InvalidArrayDimension},
        {"RaiseWithTheScriptsText", "Raise", {Str("boom")}, "EdiRuntimeError: boom"},
        {"CreateOleObjectOfUnknownClass", "CreateOleObject", {Str("Word.Application")},
         "EOleSysError: Invalid class string"},
        {"GetActiveOleObjectNoneRunning", "GetActiveOleObject", {Str("Word.Application")},
         "EOleSysError: Operation unavailable"},
        {"ChdirToNowhere", "Chdir", {Str("/nonexistent/folder")}, "EInOutError: File not found"},
    };
    // got stays empty only when the call raises, because Show always answers at least "Kind:".
    for (const ResultRow& row : rows) {
        std::string got;
        const std::string error = ErrorOf([&] { got = Show(Call(row.routine, row.args)); });
        EXPECT_EQ(got.empty() ? error : got, row.expected) << row.label;
    }
}

// Bounds come in low/high pairs per dimension: [0, 2] gives 3 elements, and [1, 2, 0, 3] gives 2 ×
// 4 = 8 elements over two dimensions. A bounds argument made of nested arrays is refused.
TEST_F(SystemRoutinesTest, TwoDimensionalBoundsAndAWellFormedArray) {
    std::vector<ScriptValue> args{Arr({Int(0), Int(2)}), Int(12)};
    ScriptValue array = CallWith("VarArrayCreate", args);
    ASSERT_TRUE(array.IsArray());
    EXPECT_EQ(array.ArrayPayload()->ElementCount(), 3u);
    EXPECT_EQ(ScriptArrayLow(array), 0);
    EXPECT_EQ(ScriptArrayHigh(array), 2);

    ScriptValue nested = MakeScriptArray({{0, 2}, {0, 2}});
    EXPECT_EQ(Error("VarArrayCreate", {nested, Int(12)}),
              std::string("EdiRuntimeError: ") + error_text::InvalidArrayDimension);
    ScriptValue grid = Call("VarArrayCreate", {Arr({Int(1), Int(2), Int(0), Int(3)}), Int(varInteger)});
    ASSERT_TRUE(grid.IsArray());
    EXPECT_EQ(grid.ArrayPayload()->DimensionCount(), 2);
    EXPECT_EQ(grid.ArrayPayload()->ElementCount(), 8u);
    EXPECT_EQ(Show(Call("VarArrayLowBound", {grid, Int(2)})), "Integer:0");
    EXPECT_EQ(Show(Call("VarArrayHighBound", {grid, Int(1)})), "Integer:2");
}

// Delete from start 2 with count 2 removes "bc". A start past the length leaves the text
// unchanged, and a count past the end deletes to the end. Insert at 99 appends. Inc at the top and
// Dec at the bottom of the 32-bit range raise overflow, and the test checks the top value is left
// unchanged.
TEST_F(SystemRoutinesTest, RoutinesWriteBackTheirByReferenceArguments) {
    std::vector<ScriptValue> del{Str("abcdef"), Int(2), Int(2)};
    EXPECT_EQ(CallWith("Delete", del).TextView(), u"untouched") << "no result";
    EXPECT_EQ(Show(del[0]), "UnicodeString:adef");
    std::vector<ScriptValue> delOutside{Str("abc"), Int(4), Int(1)};
    CallWith("Delete", delOutside);
    EXPECT_EQ(Show(delOutside[0]), "UnicodeString:abc");
    std::vector<ScriptValue> delToEnd{Str("abc"), Int(2), Int(100)};
    CallWith("Delete", delToEnd);
    EXPECT_EQ(Show(delToEnd[0]), "UnicodeString:a");

    std::vector<ScriptValue> ins{Str("xy"), Str("abc"), Int(1)};
    CallWith("Insert", ins);
    EXPECT_EQ(Show(ins[1]), "UnicodeString:xyabc");
    std::vector<ScriptValue> append{Str("xy"), Str("abc"), Int(99)};
    CallWith("Insert", append);
    EXPECT_EQ(Show(append[1]), "UnicodeString:abcxy");

    std::vector<ScriptValue> x{Int(5)};
    CallWith("Inc", x);
    EXPECT_EQ(Show(x[0]), "Integer:6");
    CallWith("Dec", x);
    CallWith("Dec", x);
    EXPECT_EQ(Show(x[0]), "Integer:4");
    std::vector<ScriptValue> top{Int(2147483647)};
    EXPECT_EQ(ErrorOf([&] { CallWith("Inc", top); }), "EIntOverflow: Integer overflow");
    EXPECT_EQ(Show(top[0]), "Integer:2147483647") << "unchanged after the overflow";
    std::vector<ScriptValue> bottom{Int(-2147483647 - 1)};
    EXPECT_EQ(ErrorOf([&] { CallWith("Dec", bottom); }), "EIntOverflow: Integer overflow");

    // Adds 13:05:07.250 to the date so that DecodeDate ignores the time part and DecodeTime
    // reports the 250 milliseconds.
    std::vector<ScriptValue> date{Dbl(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 7, 250)), Int(0), Int(0), Int(0)};
    CallWith("DecodeDate", date);
    EXPECT_EQ(Show(date[1]) + " " + Show(date[2]) + " " + Show(date[3]), "Word:2024 Word:2 Word:29");
    std::vector<ScriptValue> time{date[0], Int(0), Int(0), Int(0), Int(0)};
    CallWith("DecodeTime", time);
    EXPECT_EQ(Show(time[1]) + " " + Show(time[2]) + " " + Show(time[3]) + " " + Show(time[4]),
              "Word:13 Word:5 Word:7 Word:250");
}

// The second query shows "typed" as its starting value because the first, cancelled query had
// already written it back into the same vector.
TEST_F(SystemRoutinesTest, DialogsGoThroughTheMachineAndInputQueryWritesBackWhenCancelled) {
    Call("ShowMessage", {Str("hello")});
    std::vector<ScriptValue> query{Str("Title"), Str("Name?"), Str("old")};
    EXPECT_EQ(Show(CallWith("InputQuery", query)), "Boolean:False");
    EXPECT_EQ(Show(query[2]), "UnicodeString:typed");
    machine.accept = true;
    EXPECT_EQ(Show(CallWith("InputQuery", query)), "Boolean:True");
    EXPECT_EQ(machine.shown, (std::vector<std::string>{"hello", "Title|Name?|old", "Title|Name?|typed"}));
}

// Seeding with 42 makes the draws repeat across runs. Only ranges are checked: a float in [0, 1)
// without an argument, and an integer in [0, 10) with 10.
TEST_F(SystemRoutinesTest, RandomDrawsFromTheProcessGenerator) {
    RandomSeed(42);
    for (int i = 0; i < 200; ++i) {
        const double f = VarToFloat(Call("Random"));
        EXPECT_TRUE(f >= 0 && f < 1) << f;
        const ScriptValue n = Call("Random", {Int(10)});
        EXPECT_EQ(n.Kind(), varInteger);
        EXPECT_TRUE(n.IntegerPayload() >= 0 && n.IntegerPayload() < 10) << n.IntegerPayload();
    }
}

class SystemFilesTest : public SystemRoutinesTest {
protected:
    void SetUp() override {
        // The base SetUp must run first so that the machine and library exist before any file
        // call.
        SystemRoutinesTest::SetUp();
        path = (dir / "notes.txt").string();
    }

    // The empty first argument is the by-reference file variable that AssignFile fills with the
    // new file object.
    ScriptValue Assign(const std::string& name) {
        std::vector<ScriptValue> args{ScriptValue(), Str(name)};
        CallWith("AssignFile", args);
        return args[0];
    }

    ScratchDir dir{"dral_files"};
    std::string path;
};

// Write adds no line break, so "aé" and "42" share a line. FilePos counts bytes: "aé" is 3 UTF-8
// bytes, "42" plus its line end adds 3, and "last" plus its line end adds 5, giving 11. Appending
// "more" and its line end brings FileSize to 16.
TEST_F(SystemFilesTest, TextFilesRoundTripLineByLine) {
    ScriptValue f = Assign(path);
    EXPECT_NE(VarToObject(f), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path)) << "assigning does not open";
    EXPECT_EQ(Error("ReadLn", {f}), "EInOutError: File not open");
    Call("Rewrite", {f});
    Call("Write", {f, Str("a\xc3\xa9")});
    Call("WriteLn", {f, Int(42)});
    Call("WriteLn", {f, Str("last")});
    EXPECT_EQ(Show(Call("FilePos", {f})), "Integer:11");
    EXPECT_EQ(Error("ReadLn", {f}), "EInOutError: File not open for input");
    Call("CloseFile", {f});
    EXPECT_EQ(Error("CloseFile", {f}), "EInOutError: File not open");

    Call("Append", {f});
    Call("WriteLn", {f, Str("more")});
    Call("CloseFile", {f});

    Call("Reset", {f});
    EXPECT_EQ(Show(Call("FileSize", {f})), "Integer:16");
    std::vector<std::string> lines;
    while (!VarToBoolean(Call("EOF", {f}))) lines.push_back(VarToStr(Call("ReadLn", {f})).ToUtf8());
    EXPECT_EQ(lines, (std::vector<std::string>{"a\xc3\xa9" "42", "last", "more"}));
    // Reading past the end answers empty text instead of raising.
    EXPECT_EQ(Show(Call("ReadLn", {f})), "UnicodeString:") << "at the end: empty";
    EXPECT_EQ(Error("WriteLn", {f, Str("x")}), "EInOutError: File not open for output");
    Call("CloseFile", {f});

    // CR LF, a lone CR and a missing final line end each close a line.
    std::ofstream(dir / "crlf.txt", std::ios::binary) << "one\r\ntwo\rthree";
    ScriptValue g = Assign((dir / "crlf.txt").string());
    Call("Reset", {g});
    std::string read;
    for (int i = 0; i < 3; ++i) read += VarToStr(Call("ReadLn", {g})).ToUtf8() + "|";
    EXPECT_EQ(read, "one|two|three|");
    EXPECT_TRUE(VarToBoolean(Call("EOF", {g})));
}

// The two AssignFile calls with possible names each leave an owned object, whether or not their
// files open later. The one with a name of 300 characters raises and keeps none, so the count is
// 2. ReadLn on an integer finds no file object at all.
TEST_F(SystemFilesTest, OpeningErrorsAndNamesTooLong) {
    EXPECT_EQ(Error("Reset", {Assign((dir / "missing.txt").string())}), "EInOutError: File not found");
    EXPECT_EQ(Error("Rewrite", {Assign((dir / "no" / "such.txt").string())}), "EInOutError: File not found");
    std::vector<ScriptValue> args{ScriptValue(), Str(std::string(300, 'x'))};
    EXPECT_EQ(ErrorOf([&] { CallWith("AssignFile", args); }), "EInOutError: File not found");
    EXPECT_EQ(code.OwnedObjectCount(), 2u) << "no half-made object is kept";
    EXPECT_EQ(Error("ReadLn", {Int(12345)}), "EInOutError: File not open") << "no file object";
}

// The unit owns the file objects: clearing it frees them (and closes their files), and a
// script's own Free frees at once without a second free later.
TEST_F(SystemFilesTest, TheUnitOwnsFileObjectsAndFreeDoesNotFreeTwice) {
    // Free comes from the TObject members, which CallWith finds through objectClass.
    objectClass = classes.Add();
    objectClass->SetName("TObject");
    DefineTObjectMembers(*objectClass);
    ScriptValue kept = Assign(path);
    ScriptValue freed = Assign(path);
    Call("Rewrite", {freed});
    EXPECT_EQ(code.OwnedObjectCount(), 2u);
    std::vector<ScriptValue> none;
    // Freeing drops the owned count from 2 to 1 and leaves the handle naming nothing. A second
    // Free on that handle raises, and Free on nil does nothing. FreeOwnedObjects then frees the
    // object that was kept.
    CallWith("Free", none, freed);
    EXPECT_EQ(code.OwnedObjectCount(), 1u);
    EXPECT_EQ(VarToObject(freed), nullptr) << "the handle now names nothing";
    EXPECT_EQ(ErrorOf([&] { CallWith("Free", none, freed); }),
              std::string("EdiRuntimeError: ") + error_text::InvalidObjectHandle);
    EXPECT_NO_THROW(CallWith("Free", none, ScriptValue::Int64(0))) << "nil frees nothing";
    code.FreeOwnedObjects();
    EXPECT_EQ(VarToObject(kept), nullptr);
}

// An object the code does not own cannot be freed from a script. The error names its class, and
// the object stays reachable through its handle.
TEST_F(SystemRoutinesTest, FreeRefusesObjectsTheHostOwns) {
    objectClass = classes.Add();
    objectClass->SetName("TObject");
    DefineTObjectMembers(*objectClass);
    RegisterFileClass();
    TFileClass hostOwned;
    std::vector<ScriptValue> none;
    EXPECT_EQ(ErrorOf([&] { CallWith("Free", none, ObjectToVar(&hostOwned)); }),
              "EdiRuntimeError: " + FillPlaceholders(error_text::CannotFreeHostObject, {"TFileClass"}));
    EXPECT_EQ(VarToObject(ObjectToVar(&hostOwned)), &hostOwned) << "still alive";
}

}  // namespace
}  // namespace dral
