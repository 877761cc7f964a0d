// Inputs that review and fuzzing found crashing, hanging or misreading the engine, run as scripts
// with the standard libraries: each ends with its result, or with a runtime error that the host
// reports and that the script's except part catches.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/library_startup.h"
#include "platform/format_settings.h"
#include "platform/string_list.h"
#include "platform/utf.h"

namespace dral {
namespace {

struct FaultScript {
    const char* name;
    const char* body;      // statements of `function F` with the locals i, s and a
    const char* expected;  // the result's text, or "error: " and the message
};

void PrintTo(const FaultScript& row, std::ostream* os) { *os << row.name << ": " << row.body; }

// Host calls that fail the way the C++ library does when memory runs out or a container would
// outgrow its limit.
void FailAllocation(TdiVirtualMachine&) { throw std::bad_alloc(); }
void FailLength(TdiVirtualMachine&) { throw std::length_error("vector::reserve"); }

class FaultScriptTest : public ::testing::TestWithParam<FaultScript> {
protected:
    void SetUp() override {
        StartEngineLibraries();
        scripter = TdiRarorezo::Create();
        scripter->DefineMethod("FailAllocation", 0, tkNone, nullptr, MakeMachineProc<&FailAllocation>(), false, 0, "");
        scripter->DefineMethod("FailLength", 0, tkNone, nullptr, MakeMachineProc<&FailLength>(), false, 0, "");
    }

    // The result of the statements, or "error: " and the runtime error the host receives.
    std::string Eval(const std::string& body) {
        TStringList lines;
        lines.SetText(Utf8ToUtf16("function F;\nvar i, s, a;\nbegin\n" + body + "\nend;\n"));
        scripter->SetSourceCode(lines);
        try {
            scripter->Compile();
            return VarToStr(scripter->ExecuteSubroutine(UString::FromLatin1("F"))).ToUtf8();
        } catch (const EdiRarorezoRuntime& e) {
            return "error: " + e.OriginalMessage().ToUtf8();
        }
    }

    std::unique_ptr<TdiRarorezo> scripter;
    ScopedFormatSettings settings{FormatSettings{}};
};

TEST_P(FaultScriptTest, EndsWithItsResultOrAnErrorTheScriptCatches) {
    const FaultScript& row = GetParam();
    const std::string expected = row.expected;
    const std::string result = Eval(row.body);
    if (!expected.starts_with("error: ")) {
        EXPECT_EQ(result, expected);
        return;
    }
    // The host's message goes on with the failing instruction; it starts with the error's own.
    EXPECT_EQ(result.substr(0, expected.size()), expected) << result;
    EXPECT_EQ(Eval(std::string("try\n") + row.body + "\nexcept\n  Result := 'caught: ' + LastExceptionMessage;\nend;"),
              "caught: " + expected.substr(7));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FaultScriptTest,
    ::testing::Values(
        FaultScript{"ForUpToTheLargestInt64", "Result := 0;\nfor i := 9223372036854775805 to 9223372036854775807 do "
                                              "Result := Result * 10 + 1;",
                    "111"},
        FaultScript{"ForDowntoTheSmallestInt64",
                    "Result := 0;\nfor i := -9223372036854775806 downto -9223372036854775807 - 1 do "
                    "Result := Result * 10 + 1;",
                    "111"},
        FaultScript{"ForUpToTheLargestInteger",
                    "Result := 0;\nfor i := StrToInt('2147483645') to StrToInt('2147483647') do "
                    "Result := Result * 10 + 1;",
                    "111"},
        FaultScript{"ForDowntoTheSmallestInteger",
                    "Result := 0;\nfor i := StrToInt('-2147483646') downto StrToInt('-2147483648') do "
                    "Result := Result * 10 + 1;",
                    "111"},
        FaultScript{"FormatWidthFromAnInt64", "Result := Format('[%*d]', [6, 7]);", "[     7]"},
        FaultScript{"FormatFloatPlaceholdersAfterTheExponent", "Result := FormatFloat('0.0E+00#0', 1234.5);",
                    "1.2E+03"},
        FaultScript{"FreeingArraysNestedAMillionDeep",
                    "a := 0;\nfor i := 1 to 1000000 do a := [a];\na := 0;\nResult := 'freed';", "freed"},
        FaultScript{"ReplaceStrPastTheTextLimit",
                    "Result := Length(ReplaceStr(DupeString('a', 100000), 'a', DupeString('b', 100000)));",
                    "error: Integer overflow"},
        FaultScript{"DupeStringPastTheTextLimit", "Result := Length(DupeString('ab', 600000000));",
                    "error: Out of memory"},
        FaultScript{"AllocationFailureInAHostCall", "FailAllocation;", "error: Out of memory"},
        FaultScript{"LengthFailureInAHostCall", "FailLength;", "error: Integer overflow"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dral
