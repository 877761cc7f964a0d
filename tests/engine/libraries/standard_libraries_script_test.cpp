// The three standard libraries as a fresh scripter makes them: routines reached by bare name and
// through the library's name, exceptions raised and caught in the script, and the clashing IfThen
// of Math and StrUtils resolved to the newest library.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/library_startup.h"
#include "platform/format_settings.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

class StandardLibrariesScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartEngineLibraries();
        scripter = TdiRarorezo::Create();
    }

    // The result of function F, or "error: " and the message.
    std::string Eval(const std::string& body) {
        SetSourceText(*scripter, "function F;\nbegin\n" + body + "\nend;\n");
        try {
            scripter->Compile();
            return VarToStr(scripter->ExecuteSubroutine(UString::FromLatin1("F"))).ToUtf8();
        } catch (const EdiRarorezoRuntime& e) {
            return "error: " + e.OriginalMessage().ToUtf8();
        } catch (const Exception& e) {
            return "error: " + e.Message().ToUtf8();
        }
    }

    std::unique_ptr<TdiRarorezo> scripter;
    ScopedFormatSettings settings{FormatSettings{}};
};

TEST_F(StandardLibrariesScriptTest, RoutinesOfEveryLibraryFromScripts) {
    struct Row {
        const char* body;
        const char* expected;
    };
    const Row rows[] = {
        {"Result := IntToStr(42) + Copy('abcdef', 3);", "42cdef"},
        {"Result := General.Copy('abc', 2, 1);", "b"},
        {"Result := Format('%d-%s', [5, 'x']);", "5-x"},
        {"Result := Power(0, 0);", "1"},
        {"Result := Math.Power(2, 10);", "1024"},
        {"Result := PosEx('a', 'banana', 3);", "4"},
        {"Result := StrUtils.StuffString('abcdef', 2, 3, 'XY');", "aXYef"},
        // StrUtils comes last, so the bare name is its text IfThen.
        {"Result := IfThen(True, 1, 2);", "1"},
        {"try Raise('boom'); except Result := LastExceptionMessage; end;", "boom"},
    };
    for (const Row& row : rows) EXPECT_EQ(Eval(row.body), row.expected) << row.body;
    const std::string overflow = Eval("Result := 2147483647; Inc(Result);");
    EXPECT_EQ(overflow.rfind("error: Integer overflow", 0), 0u) << overflow;
}

}  // namespace
}  // namespace dral
