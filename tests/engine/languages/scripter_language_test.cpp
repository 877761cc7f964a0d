// The language-aware scripter: its defaults, the dialect of new units, the creation hook, and
// Pascal units compiled and run by name through it with the scripter's error texts.
#include "engine/languages/scripter_language.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/basic_script.h"
#include "engine/languages/grammar_rules.h"
#include "engine/languages/pascal_script.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// Each helper tells a unit's dialect only from its dynamic type: a TdiVariruScript counts as
// Pascal, a TdiBasicScript as Basic, and any other unit gives false from both.
bool IsPascal(const TdiScript* unit) { return dynamic_cast<const TdiVariruScript*>(unit) != nullptr; }
bool IsBasic(const TdiScript* unit) { return dynamic_cast<const TdiBasicScript*>(unit) != nullptr; }

void SetText(TdiScript& unit, std::string_view text) {
    SetSourceText(unit, text);
}

// A fresh TdiRarorezo already holds exactly one unit and it is Pascal, so a test may use
// CurrentScript() at once without adding a unit; compiled code is not kept by default, and the
// internal class exposes a property named True.
TEST(ScripterLanguageTest, NewScripterIsPascalWithShortCircuitAndExplicitDeclarations) {
    auto scripter = TdiRarorezo::Create();
    EXPECT_EQ(scripter->DefaultLanguage(), slPascal);
    EXPECT_TRUE(scripter->ShortBooleanEval());
    EXPECT_TRUE(scripter->OptionExplicit());
    EXPECT_FALSE(scripter->SaveCompiledCode());
    ASSERT_EQ(scripter->Scripts().Count(), 1);
    EXPECT_TRUE(IsPascal(scripter->CurrentScript()));
    EXPECT_NE(scripter->InternalClass()->PropertyByName("True"), nullptr);
}

// Switching the default after creation leaves the existing first unit Pascal. Scripts().Add() with
// no language follows the new default, while AddScript uses the language it is given. The count of
// 4 is the first unit, the Basic one from Add, and a and b; adding units never moves CurrentScript
// away from the first.
TEST(ScripterLanguageTest, DefaultLanguageGovernsOnlyUnitsMadeAfterwards) {
    auto scripter = TdiRarorezo::Create();
    TdiScript* first = scripter->CurrentScript();
    scripter->SetDefaultLanguage(slBasic);
    EXPECT_TRUE(IsPascal(scripter->CurrentScript()));
    EXPECT_TRUE(IsBasic(scripter->Scripts().Add()));
    TdiScript* a = scripter->AddScript(slPascal);
    TdiScript* b = scripter->AddScript(slPascal);
    EXPECT_TRUE(IsPascal(a));
    EXPECT_NE(a, b);
    EXPECT_EQ(scripter->Scripts().Count(), 4);
    EXPECT_EQ(scripter->CurrentScript(), first);
    EXPECT_TRUE(IsBasic(scripter->AddScript(slBasic)));
}

TEST(ScripterLanguageTest, LanguageToClassGivesPascalForEveryValueButBasic) {
    EXPECT_EQ(TdiBaseScripter::LanguageToClass(slBasic), &TdiBasicScript::Create);
    EXPECT_EQ(TdiBaseScripter::LanguageToClass(slPascal), &TdiVariruScript::Create);
    // A value cast from 7, like any value other than slBasic, gets the Pascal factory instead of
    // an error.
    EXPECT_EQ(TdiBaseScripter::LanguageToClass(static_cast<TScriptLanguage>(7)), &TdiVariruScript::Create);
}

// Every unit compiled its dialect's grammar again (a run unit for each script object or form
// too), since nothing held the compiled rules between units.
TEST(ScripterLanguageTest, EachDialectCompilesItsGrammarOncePerProcess) {
    // Each call builds its own scripter and unit, so the only thing a later call can reuse is what
    // the process keeps across scripters.
    auto run = [](TScriptLanguage language, std::string_view text) {
        auto scripter = TdiRarorezo::Create();
        TdiScript* unit = scripter->AddScript(language);
        SetText(*unit, text);
        unit->Compile();
        return VarToStr(unit->VirtualMachine()->Execute()).ToUtf8();
    };
    // Both dialects run once first, so the counter read next already includes their grammars.
    run(slPascal, "begin end.");
    run(slBasic, "Main = 1");
    const std::int64_t compiled = GrammarsCompiled();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run(slPascal, "begin Result := 2 + 3; end."), "5");
        EXPECT_EQ(run(slBasic, "Main = 2 + 4"), "6");
    }
    // Six more units, three per dialect, leave the counter unchanged, so none of them compiled a
    // grammar again.
    EXPECT_EQ(GrammarsCompiled(), compiled);
}

TEST(ScripterLanguageTest, CreationHookHearsEachScripterOnceItsFirstUnitExists) {
    struct Hook {
        int calls = 0;
        int units = 0;
        // Records how many units the scripter holds when it is reported, to show the hook runs
        // after the first unit exists.
        void Handle(TdiCustomScripter& scripter) {
            ++calls;
            units = scripter.Scripts().Count();
        }
    } hook;
    // Unassigned: nothing is called.
    TdiRarorezo::Create();
    // The hook is global; it is cleared again before the checks, so no later scripter calls into
    // this stack object after the test returns.
    OnGlobalScripterCreate = MakeCallback<&Hook::Handle>(&hook);
    auto one = TdiRarorezo::Create();
    // one and two each call the hook once, and plain adds nothing, giving the expected two calls;
    // units ends as 1 because two held only its first unit when heard.
    auto two = TdiBaseScripter::Create();
    // The base scripter alone does not call it.
    auto plain = TdiCustomScripter::Create();
    OnGlobalScripterCreate = {};
    EXPECT_EQ(hook.calls, 2);
    EXPECT_EQ(hook.units, 1);
}

class PascalScripterTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so scripter must stay declared before unit,
    // whose reference is bound to the scripter's current script.
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TdiScript& unit = *scripter->CurrentScript();
};

TEST_F(PascalScripterTest, RoutinesRunByNameWithArguments) {
    SetText(unit,
            "var calls;\n"
            "function Add(a, b);\nbegin calls := calls + 1; Result := a + b; end;\n"
            "begin calls := 0; end.");
    std::array<ScriptValue, 2> args{ScriptValue::Integer(2), ScriptValue::Integer(3)};
    // No Compile call comes first, yet the routine runs and Compiled() is true afterwards. The
    // second call spells the name in lower case and still finds Add.
    EXPECT_EQ(VarToInteger(scripter->ExecuteSubroutine(UString::FromLatin1("Add"), args)), 5);
    EXPECT_EQ(VarToInteger(scripter->ExecuteSubroutine(UString::FromLatin1("add"), args)), 5);
    EXPECT_TRUE(scripter->Compiled());
}

TEST_F(PascalScripterTest, ErrorsOfANamedUnit) {
    unit.SetUnitName(UString::FromLatin1("U"));
    SetText(unit, "var x;\nbegin x := ; end.");
    try {
        scripter->Compile();
        ADD_FAILURE() << "no exception";
    } catch (const EdiCompileError& e) {
        EXPECT_EQ(e.Message().ToUtf8(), "Unit U: Syntax error.\r\nSource position: 2,12");
    }

    SetText(unit, "function Fail(a);\nbegin\n  Result := a div 0;\nend;\nbegin end.");
    try {
        // The new text replaces the unit's source; this overload takes a single argument instead
        // of an array.
        scripter->ExecuteSubroutine(UString::FromLatin1("Fail"), ScriptValue::Integer(1));
        ADD_FAILURE() << "no exception";
    } catch (const EdiRarorezoRuntime& e) {
        const std::string message = e.Message().ToUtf8();
        // Only the start and end of the message are fixed, the middle is left free. Position 3, 19
        // is the divisor 0 in '  Result := a div 0;'.
        EXPECT_TRUE(message.starts_with("RUNTIME ERROR\r\nFile library U: Division by zero when evaluating "
                                        "instruction OperDiv"))
            << message;
        EXPECT_TRUE(message.ends_with("\r\nPosition: 3, 19")) << message;
    }
}

// An implementation of a forward-declared function keeps the declared result type: Basic took
// the implementation's own, and a class result failed in Pascal as differing from its
// declaration.
struct ForwardRow {
    const char* name;
    TScriptLanguage language;
    const char* source;
    const char* result;
    const char* resultType;
};
// Lets gtest print a failing row by its fields through PrintRow.
void PrintTo(const ForwardRow& row, std::ostream* os) { PrintRow(os, row.name, row.source, row.result, row.resultType); }

class ForwardResultTest : public ::testing::TestWithParam<ForwardRow> {};

TEST_P(ForwardResultTest, ImplementationKeepsTheDeclaredResultType) {
    auto scripter = TdiRarorezo::Create();
    TdiScript* unit = scripter->AddScript(GetParam().language);
    SetText(*unit, GetParam().source);
    // The compile must raise nothing, which MessageOf reports as '(no exception)', before the unit
    // is run.
    const std::string message = MessageOf([&] { unit->Compile(); });
    ASSERT_EQ(message, "(no exception)");
    EXPECT_EQ(VarToStr(unit->VirtualMachine()->Execute()).ToUtf8(), GetParam().result);
    const TdiRoutineInfo* routine = unit->ScriptInfo().RoutineByName(UString(u"F"));
    ASSERT_NE(routine, nullptr);
    // F has a prototype from its forward declaration; the result type must be the forward one,
    // even in rows whose implementation names another type.
    ASSERT_NE(routine->Prototype(), nullptr);
    EXPECT_EQ(routine->GetResultTypeDecl().ToUtf8(), GetParam().resultType);
}

// In the OtherTypeInImplementation rows the implementation names string but returns 2; the run
// still gives 2 and the declared type stays Integer.
INSTANTIATE_TEST_SUITE_P(
    All, ForwardResultTest,
    ::testing::Values(
        ForwardRow{"PascalClassResult", slPascal,
                   "function F: TComponent; forward;\nfunction F: TComponent;\nbegin Result := nil; end;\n"
                   "begin F; Result := 1; end.",
                   "1", "TComponent"},
        ForwardRow{"PascalOtherTypeInImplementation", slPascal,
                   "function F: Integer; forward;\nfunction F: string;\nbegin Result := 2; end;\nbegin Result := F; end.",
                   "2", "Integer"},
        ForwardRow{"BasicClassResult", slBasic,
                   "function F as TComponent forward\r\nfunction F as TComponent\r\nF = nothing\r\nend function\r\n"
                   "F\r\nMain = 1",
                   "1", "TComponent"},
        ForwardRow{"BasicOtherTypeInImplementation", slBasic,
                   "function F as Integer forward\r\nfunction F as String\r\nF = 2\r\nend function\r\nMain = F",
                   "2", "Integer"}),
    RowName());

}  // namespace
}  // namespace dral
