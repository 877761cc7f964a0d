// The Math and StrUtils routines called from Pascal scripts: bare names, by-reference variables
// of the script, and errors that leave the script's variables as they were.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <memory>
#include <string>

#include "engine/core/error_texts.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/math_library_routines.h"
#include "engine/libraries/string_utilities_library_routines.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// Each test gets a fresh scripter whose internal class carries the Math and StrUtils routines, so
// script code calls them by bare name.
class LibraryScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DefineMathLibraryMembers(*scripter->InternalClass());
        DefineStrUtilsLibraryMembers(*scripter->InternalClass());
    }

    void SetSource(std::string_view text) {
        SetSourceText(*scripter, text);
    }

    // Runs a routine of the current source by name, with no arguments.
    ScriptValue Run(std::string_view routine) { return scripter->ExecuteSubroutine(UString::FromUtf8(routine)); }

    // The value of `expression` computed by a script function.
    ScriptValue Eval(std::string_view expression) {
        // Replaces the whole source with a function F around the expression and an empty main
        // block, so each call compiles anew.
        SetSource("function F;\nbegin\n  Result := " + std::string(expression) + ";\nend;\nbegin end.");
        return Run("F");
    }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
};

std::string Text(const ScriptValue& v) { return VarToStr(v).ToUtf8(); }

TEST_F(LibraryScriptsTest, ExpressionsOfBothLibraries) {
    struct Row {
        const char* expression;
        const char* text;
    };
    // Expected texts are what VarToStr makes of the result: Min and Max answer integers, RoundTo
    // ties to even, SimpleRoundTo ties away from zero and defaults to two decimals, and soDown,
    // soMatchCase and soWholeWord combine to 210.
    const Row rows[] = {
        {"CompareValue(1, 1 + 1e-13)", "0"},
        {"SimpleRoundTo(1.234)", "1.23"},
        {"SimpleRoundTo(-2.5, 0)", "-3"},
        {"RoundTo(2.5, 0)", "2"},
        {"Power(0, 0)", "1"},
        {"Min(1.9, 1.2)", "1"},
        {"Max(1.9, 1.2)", "2"},
        {"StartsText('ab', 'ABC')", "True"},
        {"StartsStr('ab', 'ABC')", "False"},
        {"StuffString('abcdef', 2, 3, 'XY')", "aXYef"},
        {"PosEx('a', 'banana', 3)", "4"},
        {"PosEx('a', 'banana')", "2"},
        {"SearchBuf('one two one', 11, 0, 0, 'one')", "one two one"},
        {"SearchBuf('one two one', 11, 0, 3, 'one')", "one"},
        {"Soundex('Robert')", "R163"},
        {"Soundex('Lee')", "L000"},
        {"SoundexSimilar('Robert', 'Rupert')", "True"},
        {"WordDelimiters", "-1"},
        {"soDown + soMatchCase * 10 + soWholeWord * 100", "210"},
    };
    // Streaming the expression makes a mismatch name its row.
    for (const Row& row : rows) EXPECT_EQ(Text(Eval(row.expression)), row.text) << row.expression;
    // NaN is checked by its bits, since a NaN never compares equal to itself.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Eval("NaN").DoublePayload()), 0xFFF8000000000000ULL);
    // RandomRange with its bounds reversed still draws from 2 up to 4, the upper bound excluded;
    // fifty draws check the range.
    for (int i = 0; i < 50; ++i) {
        const std::int32_t v = VarToInteger(Eval("RandomRange(5, 2)"));
        ASSERT_TRUE(v >= 2 && v <= 4) << v;
    }
}

TEST_F(LibraryScriptsTest, ByReferenceRoutinesWriteScriptVariables) {
    // The globals s, c, q and r keep their values between calls, so each getter reads what an
    // earlier routine wrote.
    SetSource(
        "var s, c, q, r;\n"
        "procedure Sines;\nbegin\n  SinCos(1, s, c);\nend;\n"
        "procedure Divide(a, b);\nbegin\n  DivMod(a, b, q, r);\nend;\n"
        "function GetS;\nbegin\n  Result := s;\nend;\n"
        "function GetC;\nbegin\n  Result := c;\nend;\n"
        "function GetQ;\nbegin\n  Result := q;\nend;\n"
        "function GetR;\nbegin\n  Result := r;\nend;\n"
        "procedure Mark;\nbegin\n  q := 'q';\n  r := 'r';\nend;\n"
        "begin end.");
    Run("Sines");
    // SinCos works in single precision, so these are the single results widened to doubles and
    // compared exactly.
    EXPECT_EQ(Run("GetS").DoublePayload(), 0.8414709568023682);
    EXPECT_EQ(Run("GetC").DoublePayload(), 0.5403022766113281);

    // Mark fills q and r with text first, so a failed DivMod that leaves them alone stays visible.
    Run("Mark");
    // 65536 divided by 1 gives a quotient too large for the 16-bit result, so DivMod raises
    // Integer overflow before writing either variable.
    std::array<ScriptValue, 2> overflowing{ScriptValue::Integer(65536), ScriptValue::Integer(1)};
    try {
        scripter->ExecuteSubroutine(UString::FromLatin1("Divide"), overflowing);
        ADD_FAILURE() << "no exception";
    } catch (const EdiRarorezoRuntime& e) {
        EXPECT_TRUE(e.Message().ToUtf8().starts_with("RUNTIME ERROR\r\nInteger overflow")) << e.Message().ToUtf8();
    }
    // Both variables still hold the marks after the failed call.
    EXPECT_EQ(Text(Run("GetQ")), "q");
    EXPECT_EQ(Text(Run("GetR")), "r");

    // 100 div 7 is 14 remainder 2, written through the by-reference arguments into the script's
    // globals.
    std::array<ScriptValue, 2> dividing{ScriptValue::Integer(100), ScriptValue::Integer(7)};
    scripter->ExecuteSubroutine(UString::FromLatin1("Divide"), dividing);
    EXPECT_EQ(VarToInteger(Run("GetQ")), 14);
    EXPECT_EQ(VarToInteger(Run("GetR")), 2);
}

TEST_F(LibraryScriptsTest, RoundToBeyondTwentyDigitsRaises) {
    try {
        // RoundTo takes digit counts only up to 20; 21 raises a range check whose text appears
        // inside the runtime error's message.
        Eval("RoundTo(1, 21)");
        ADD_FAILURE() << "no exception";
    } catch (const EdiRarorezoRuntime& e) {
        EXPECT_NE(e.Message().ToUtf8().find(error_text::RangeCheckError), std::string::npos) << e.Message().ToUtf8();
    }
}

}  // namespace
}  // namespace dral
