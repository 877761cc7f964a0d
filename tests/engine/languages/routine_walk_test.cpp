// Routines walked while the parse goes on: the first error a compile reports (a syntax error
// further on before an error the walk of an earlier routine met), what the host's compile-error
// handler is told, routines calling earlier and later ones, a silent compile that stops at a
// syntax error, and directives or used units after which the walk waits for the parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/script_info.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

class RoutineWalkTest : public ::testing::Test {
protected:
    void Use(TScriptLanguage language) {
        scripter->SetOptionExplicit(true);
        scripter->SetCurrentScript(scripter->AddScript(language));
        basic = language == slBasic;
        scripter->OnCompileError = MakeCallback<&RoutineWalkTest::Told>(this);
    }
    void Told(TdiCustomScripter&, UString& message, std::int32_t row, std::int32_t col, bool&) {
        told.push_back(message.ToUtf8() + " at " + std::to_string(row) + "," + std::to_string(col));
    }
    // The compile's error message (empty when it compiles) and the main block's result. "{fill}"
    // in the text stands for forty routines doing nothing, one a line in Pascal, two in Basic:
    // enough for the routines before them to be walked while the parse goes on.
    std::string Compile(std::string_view text) {
        told.clear();
        SetSourceText(*scripter->CurrentScript(), Filled(text));
        try {
            scripter->Compile();
        } catch (const Exception& e) {
            return e.Message().ToUtf8();
        }
        return {};
    }
    std::string Run(std::string_view text) {
        const std::string error = Compile(text);
        if (!error.empty()) return error;
        return VarToStr(scripter->ExecuteSubroutine(UString())).ToUtf8();
    }

    std::string Filled(std::string_view text) const {
        std::string result(text);
        const size_t at = result.find("{fill}");
        if (at == std::string::npos) return result;
        std::string fill;
        for (int i = 0; i < 40; ++i) {
            const std::string name = "Fill" + std::to_string(i);
            fill += basic ? "sub " + name + "\nend sub\n" : "procedure " + name + "; begin end;\n";
        }
        return result.replace(at, 6, fill);
    }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    bool basic = false;
    std::vector<std::string> told;
};

struct FirstErrorCase {
    const char* name;
    TScriptLanguage language;
    const char* source;
    const char* told;  // the one error the host's handler is told, with its row and column
};
void PrintTo(const FirstErrorCase& row, std::ostream* os) { PrintRow(os, row.name, row.source, row.told); }

class FirstErrorTest : public RoutineWalkTest, public ::testing::WithParamInterface<FirstErrorCase> {};

TEST_P(FirstErrorTest, ReportedOnce) {
    Use(GetParam().language);
    EXPECT_NE(Compile(GetParam().source), "");
    EXPECT_EQ(told, std::vector<std::string>{GetParam().told});
}

INSTANTIATE_TEST_SUITE_P(
    Compile, FirstErrorTest,
    ::testing::Values(
        FirstErrorCase{"PascalSyntaxErrorAfterWalkError", slPascal,
                       "procedure A;\nbegin\n  zz := 1;\nend;\n{fill}procedure B;\nbegin\nend;\n"
                       "procedure C;\nbegin\n  x := ;\nend;\nbegin\nend.",
                       "Syntax error at 50,8"},
        FirstErrorCase{"PascalWalkErrorWithoutSyntaxError", slPascal,
                       "procedure A;\nbegin\nend;\nprocedure B;\nbegin\n  zz := 1;\nend;\n{fill}"
                       "procedure C;\nbegin\nend;\nbegin\nend.",
                       "Unknown identifier or variable is not declared: 'zz' at 6,6"},
        FirstErrorCase{"PascalSyntaxErrorInFirstRoutine", slPascal,
                       "procedure A;\nbegin\n  x := ;\nend;\n{fill}procedure B;\nbegin\n  zz := 1;\nend;\nbegin\nend.",
                       "Syntax error at 3,8"},
        FirstErrorCase{"PascalSyntaxErrorInMain", slPascal,
                       "procedure A;\nbegin\n  zz := 1;\nend;\n{fill}begin\n  A(;\nend.", "Syntax error at 46,5"},
        FirstErrorCase{"PascalUnknownRoutineAfterRoutines", slPascal,
                       "procedure A;\nbegin\nend;\nprocedure B;\nbegin\n  Nowhere(1);\nend;\n{fill}begin\n  B;\nend.",
                       "Unknown method or routine: 'Nowhere' at 6,13"},
        FirstErrorCase{"BasicSyntaxErrorAfterWalkError", slBasic,
                       "sub A\n  zz = 1\nend sub\n{fill}sub B\nend sub\nfunction C\n  C = \nend function\n",
                       "Syntax error at 88,4"},
        FirstErrorCase{"BasicWalkErrorWithoutSyntaxError", slBasic,
                       "sub A\nend sub\nfunction B\n  B = zz\nend function\n{fill}sub C\nend sub\n",
                       "Unknown identifier or variable is not declared: 'zz' at 4,8"},
        FirstErrorCase{"BasicSyntaxErrorInMain", slBasic, "sub A\n  zz = 1\nend sub\n{fill}A(\n",
                       "Syntax error at 85,1"}),
    RowName());

// Routines call earlier ones and, declared forward, later ones, with arguments by reference.
TEST_F(RoutineWalkTest, RoutinesCallEarlierAndLaterOnes) {
    Use(slPascal);
    EXPECT_EQ(Run("procedure AddTwo(var a);\nbegin\n  a := a + 2;\nend;\n{fill}"
                  "function Later(z); forward;\nfunction Twice(x);\nvar y;\nbegin\n  y := x;\n  AddTwo(y);\n  Result := Later(y) * 2;\nend;\n"
                  "function Later(z);\nbegin\n  Result := z + 1;\nend;\n"
                  "begin\n  Result := Twice(3);\nend."),
              "12");
    Use(slBasic);
    EXPECT_EQ(Run("sub AddTwo(byref a)\n  a = a + 2\nend sub\n{fill}"
                  "function Later(z) forward\nfunction Twice(x)\n  dim y\n  y = x\n  AddTwo(y)\n  Twice = Later(y) * 2\nend function\n"
                  "function Later(z)\n  Later = z + 1\nend function\n"
                  "Main = Twice(3)\n"),
              "12");
}

// A silent compile goes on after a syntax error: the routines before it are compiled, the ones
// after it are not, and no error reaches the host.
TEST_F(RoutineWalkTest, SilentCompileCoversRoutinesBeforeASyntaxError) {
    Use(slPascal);
    SetSourceText(*scripter->CurrentScript(),
                  Filled("procedure A;\nbegin\n  zz := 1;\nend;\n{fill}procedure B;\nbegin\n  x := ;\nend;\n"
                         "procedure C;\nbegin\nend;\nbegin\nend."));
    scripter->CurrentScript()->SilentCompile();
    const TdiScriptInfo& info = scripter->CurrentScript()->ScriptInfo();
    EXPECT_NE(info.RoutineByName(UString(u"A")), nullptr);
    EXPECT_EQ(info.RoutineByName(UString(u"C")), nullptr);
    EXPECT_TRUE(told.empty());
}

// A directive after the routines applies to them all, and a used unit that cannot be loaded is
// the first error even when a routine after it has one.
TEST_F(RoutineWalkTest, DirectivesAndUsedUnitsKeepTheirOrder) {
    Use(slPascal);
    EXPECT_EQ(Compile("procedure A;\nbegin\n  zz := 1;\nend;\n{fill}{$CLASS}\nbegin\nend."),
              "Invalid CLASS directive syntax. Correct syntax is \"$CLASS CLASSNAME\".\r\nSource position: 45,2");
    const std::string missing = Compile("uses NoSuchUnit;\nprocedure A;\nbegin\n  zz := 1;\nend;\n{fill}begin\nend.");
    EXPECT_NE(missing.find("NoSuchUnit"), std::string::npos) << missing;
    EXPECT_EQ(told.size(), 1u);
}

}  // namespace
}  // namespace dral
