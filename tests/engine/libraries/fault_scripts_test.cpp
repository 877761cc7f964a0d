// Inputs that review and fuzzing found crashing, hanging or misreading the engine, run as scripts
// with the standard libraries: each ends with its result, or with a runtime error that the host
// reports and that the script's except part catches.
#include <gtest/gtest.h>

#include <fstream>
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
#include "platform/text_file.h"
#include "platform/utf.h"
#include "tests/fixtures/scratch_dir.h"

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
void FailAllocation(TdiMachineCall&) { throw std::bad_alloc(); }
void FailLength(TdiMachineCall&) { throw std::length_error("vector::reserve"); }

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

// A script file that starts with a byte-order mark reads as the text after the mark.
TEST(ScriptFileTest, AByteOrderMarkIsSkipped) {
    StartEngineLibraries();
    ScratchDir dir;
    const std::string source = "function F;\nbegin\n  Result := 'r\xC3\xA9sum\xC3\xA9';\nend;\n";
    std::u16string utf16 = Utf8ToUtf16(source);
    struct Encoding {
        const char* name;
        std::string bytes;
    };
    std::string little = "\xFF\xFE";
    std::string big = "\xFE\xFF";
    for (char16_t unit : utf16) {
        little += static_cast<char>(unit & 0xFF);
        little += static_cast<char>(unit >> 8);
        big += static_cast<char>(unit >> 8);
        big += static_cast<char>(unit & 0xFF);
    }
    for (const Encoding& encoding : {Encoding{"utf-8", "\xEF\xBB\xBF" + source}, Encoding{"utf-16le", little},
                                     Encoding{"utf-16be", big}, Encoding{"no mark", source}}) {
        SCOPED_TRACE(encoding.name);
        const std::string path = (dir / encoding.name).string();
        std::ofstream(path, std::ios::binary) << encoding.bytes;
        const UString text = LoadTextFile(UString::FromUtf8(path));
        auto scripter = TdiRarorezo::Create();
        TStringList lines;
        lines.SetText(text.View());
        scripter->SetSourceCode(lines);
        scripter->Compile();
        EXPECT_EQ(VarToStr(scripter->ExecuteSubroutine(UString::FromLatin1("F"))).ToUtf8(), "r\xC3\xA9sum\xC3\xA9");
    }
    try {
        LoadTextFile(UString::FromUtf8((dir / "missing").string()));
        ADD_FAILURE() << "a missing file loads";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
    }
}

}  // namespace
}  // namespace dral
