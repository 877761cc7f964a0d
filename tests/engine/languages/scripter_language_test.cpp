// The language-aware scripter: its defaults, the dialect of new units, the creation hook, and
// Pascal units compiled and run by name through it with the scripter's error texts.
#include "engine/languages/scripter_language.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/basic_script.h"
#include "engine/languages/pascal_script.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

bool IsPascal(const TdiScript* unit) { return dynamic_cast<const TdiVariruScript*>(unit) != nullptr; }
bool IsBasic(const TdiScript* unit) { return dynamic_cast<const TdiBasicScript*>(unit) != nullptr; }

void SetText(TdiScript& unit, std::string_view text) {
    SetSourceText(unit, text);
}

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
    EXPECT_EQ(TdiBaseScripter::LanguageToClass(static_cast<TScriptLanguage>(7)), &TdiVariruScript::Create);
}

TEST(ScripterLanguageTest, CreationHookHearsEachScripterOnceItsFirstUnitExists) {
    struct Hook {
        int calls = 0;
        int units = 0;
        void Handle(TdiCustomScripter& scripter) {
            ++calls;
            units = scripter.Scripts().Count();
        }
    } hook;
    // Unassigned: nothing is called.
    TdiRarorezo::Create();
    OnGlobalScripterCreate = MakeCallback<&Hook::Handle>(&hook);
    auto one = TdiRarorezo::Create();
    auto two = TdiBaseScripter::Create();
    // The base scripter alone does not call it.
    auto plain = TdiCustomScripter::Create();
    OnGlobalScripterCreate = {};
    EXPECT_EQ(hook.calls, 2);
    EXPECT_EQ(hook.units, 1);
}

class PascalScripterTest : public ::testing::Test {
protected:
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TdiScript& unit = *scripter->CurrentScript();
};

TEST_F(PascalScripterTest, RoutinesRunByNameWithArguments) {
    SetText(unit,
            "var calls;\n"
            "function Add(a, b);\nbegin calls := calls + 1; Result := a + b; end;\n"
            "begin calls := 0; end.");
    std::array<ScriptValue, 2> args{ScriptValue::Integer(2), ScriptValue::Integer(3)};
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
        scripter->ExecuteSubroutine(UString::FromLatin1("Fail"), ScriptValue::Integer(1));
        ADD_FAILURE() << "no exception";
    } catch (const EdiRarorezoRuntime& e) {
        const std::string message = e.Message().ToUtf8();
        EXPECT_TRUE(message.starts_with("RUNTIME ERROR\r\nFile library U: Division by zero when evaluating "
                                        "instruction OperDiv"))
            << message;
        EXPECT_TRUE(message.ends_with("\r\nPosition: 3, 19")) << message;
    }
}

}  // namespace
}  // namespace dral
