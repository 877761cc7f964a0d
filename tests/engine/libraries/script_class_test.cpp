// Script classes: a unit declaring {$CLASS TCounter} defines a class whose objects each run their
// own copy of the unit (separate globals, "Self"), made from the class unit's last normal
// compile; objects and their run units go together exactly once, also when an object frees
// itself from one of its own routines or the scripter goes first.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/line_breaks.h"
#include "engine/core/script_based_object.h"
#include "engine/core/virtual_machine.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/library_startup.h"
#include "platform/components.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

constexpr const char* kCounterSource =
    "{$CLASS TCounter}\n"
    "var Count;\n"
    "procedure Add(n); begin Count := Count + n; end;\n"
    "function Value; begin result := Count; end;\n"
    "function Me; begin result := Self; end;\n"
    "procedure Done; begin Self.Free; Count := -1; end;\n"
    "begin Count := 10; end.\n";

class ScriptClassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartEngineLibraries(); }
    void SetUp() override {
        counter = scripter->Scripts().Add();
        counter->SetUnitName(UString(u"Counter"));
        SetSourceText(*counter, kCounterSource);
        baseUnits = scripter->Scripts().Count();
    }
    // Runs `body` as the routine Run of the current unit, which uses the class unit.
    std::string Run(const std::string& body) {
        SetSourceText(*scripter, "uses Counter;\nfunction Run; var a, b; begin\n" + body + "\nend;\nbegin end.\n");
        scripter->Compile();
        return VarToStr(scripter->ExecuteSubroutine(UString(u"Run"))).ToUtf8();
    }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    TdiScript* counter = nullptr;
    int baseUnits = 0;
};

TEST_F(ScriptClassTest, TwoObjectsKeepSeparateGlobals) {
    EXPECT_EQ(Run("a := TCounter.Create; b := TCounter.Create;\n"
                  "a.Add(2); b.Add(5); a.Add(1);\n"
                  "result := IntToStr(a.Value) + ',' + IntToStr(b.Value) + ',' + IntToStr(a.Me.Value);\n"
                  "a.Free; b.Free;"),
              "13,15,13");
    // Each object's run unit went with it.
    EXPECT_EQ(scripter->Scripts().Count(), baseUnits);
    EXPECT_TRUE(counter->DerivedScripts().empty());
}

// An object the host gave the class unit is there for the code of every object of the class,
// which runs in a run unit of its own.
TEST_F(ScriptClassTest, ObjectsSeeTheNamedObjectsOfTheClassUnit) {
    TComponent named;
    named.SetName(UString(u"Named"));
    counter->AddObject("Host", &named);
    SetSourceText(*counter, "{$CLASS TCounter}\nfunction HostName; begin result := Host.Name; end;\nbegin end.\n");
    EXPECT_EQ(Run("a := TCounter.Create; result := a.HostName; a.Free;"), "Named");
}

TEST_F(ScriptClassTest, ClassDirectiveRegistersTheClassUntilTheUnitIsCleared) {
    counter->Compile();
    TdiClass* cls = scripter->ClassByName("TCounter");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->BaseScript(), counter);
    EXPECT_EQ(cls->ClassRef(), &rt::classOf<TScriptBaseObject>());
    EXPECT_NE(cls->ClassMethodByName("Create"), nullptr);
    counter->Clear();
    EXPECT_EQ(scripter->ClassByName("TCounter"), nullptr);
    // Only the unit's own internal instance is left.
    ASSERT_EQ(counter->DefInstances().Count(), 1);
    EXPECT_EQ(counter->DefInstances().GetItem(0), counter->IntInstance());
    // A host class's name stays the host class's.
    SetSourceText(*counter, "{$CLASS TComponent}\nbegin end.\n");
    counter->Compile();
    counter->Clear();
    ASSERT_NE(scripter->ClassByName("TComponent"), nullptr);
    EXPECT_EQ(scripter->ClassByName("TComponent")->BaseScript(), nullptr);
}

TEST_F(ScriptClassTest, RunUnitDerivesFromTheClassUnit) {
    Run("a := TCounter.Create; result := a.Value;");
    ASSERT_EQ(counter->DerivedScripts().size(), 1u);
    TdiScript* run = counter->DerivedScripts().front();
    EXPECT_EQ(run->OriginalScript(), counter);
    EXPECT_EQ(run->ScriptInfo().Behavior(), sbClass);
    EXPECT_NE(run->OriginalObject(), nullptr);
    TdiScript* user = scripter->CurrentScript();
    scripter->SetCurrentScript(run);
    EXPECT_EQ(scripter->CurrentDebugScript(), counter);
    scripter->SetCurrentScript(user);
    EXPECT_EQ(scripter->CurrentDebugScript(), user);
    // Clearing the unit that made the object frees the object and, with it, its run unit.
    user->Clear();
    EXPECT_EQ(scripter->Scripts().Count(), baseUnits);
}

TEST_F(ScriptClassTest, LineBreakpointOfTheClassUnitStopsInObjects) {
    struct Stops {
        TdiScript* debugUnit = nullptr;
        int count = 0;
        void Stop(TdiCustomScripter& sender) {
            ++count;
            debugUnit = sender.CurrentDebugScript();
        }
    } stops;
    scripter->OnBreakpointStop = MakeCallback<&Stops::Stop>(&stops);
    counter->Compile();
    counter->Breaks().ToggleBreak(3);  // the body of Add
    EXPECT_EQ(Run("a := TCounter.Create; b := TCounter.Create; a.Add(1); b.Add(1); result := a.Value;"), "11");
    EXPECT_EQ(stops.count, 2);
    EXPECT_EQ(stops.debugUnit, counter);
}

TEST_F(ScriptClassTest, ObjectFreedByItsOwnRoutineFreesItsUnitAfterTheCall) {
    EXPECT_EQ(Run("a := TCounter.Create; a.Done; result := 'after';"), "after");
    EXPECT_EQ(scripter->Scripts().Count(), baseUnits);
}

TEST_F(ScriptClassTest, ObjectsCopyTheLastNormalCompile) {
    counter->Compile();
    // A silent compile (the editor's) replaces the instruction list, not the copied code.
    SetSourceText(*counter, std::string(kCounterSource) + "\n");
    counter->SilentCompile();
    EXPECT_EQ(Run("a := TCounter.Create; a.Add(1); result := a.Value;"), "11");
}

TEST_F(ScriptClassTest, LoadedCodeRegistersTheClass) {
    counter->Compile();
    TMemoryStream code;
    counter->SaveCodeToStream(code);
    counter->Clear();
    ASSERT_EQ(scripter->ClassByName("TCounter"), nullptr);
    code.SetPosition(0);
    counter->LoadCodeFromStream(code);
    TdiClass* cls = scripter->ClassByName("TCounter");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->BaseScript(), counter);
    EXPECT_EQ(Run("a := TCounter.Create; a.Add(4); result := a.Value;"), "14");
}

TEST_F(ScriptClassTest, ObjectsOutlivingTheirScripterGoWithIt) {
    Run("a := TCounter.Create; b := TCounter.Create; result := 0;");
    EXPECT_EQ(scripter->Scripts().Count(), baseUnits + 2);
    scripter.reset();  // the sanitizers see a double or missing free
}

TEST_F(ScriptClassTest, BasicClassDirective) {
    TdiScript* basic = scripter->AddScript(slBasic);
    basic->SetUnitName(UString(u"Tally"));
    SetSourceText(*basic,
                  "#CLASS TTally\r\ndim Count\r\nsub Add(n)\r\n Count = Count + n\r\nend sub\r\n"
                  "function Value\r\n Value = Count\r\nend function\r\nCount = 100\r\n");
    SetSourceText(*scripter, "uses Tally;\nfunction Run; var a, b; begin a := TTally.Create; b := TTally.Create;\n"
                             "a.Add(1); b.Add(2); result := IntToStr(a.Value) + ',' + IntToStr(b.Value); end;\nbegin end.\n");
    scripter->Compile();
    EXPECT_EQ(VarToStr(scripter->ExecuteSubroutine(UString(u"Run"))).ToUtf8(), "101,102");
}

TEST_F(ScriptClassTest, FormRunUnitCopiesTheCurrentClassUnit) {
    counter->Compile();
    counter->ScriptInfo().SetFormResource(UString(u"object Form1: TForm end"));
    TComponent form;
    TdiScript* made = nullptr;
    Callback makeRun{[&](TdiMachineCall& m) { made = m.Machine().CreateFormRunScript(&form); }};
    scripter->ClassByName("TCounter")->DefineMethod("MakeRun", 0, tkNone, nullptr, makeRun.Proc(), true);
    scripter->ClassByName("TComponent")->DefineMethod("MakeRun", 0, tkNone, nullptr, makeRun.Proc(), true);
    Run("TCounter.MakeRun;");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->OriginalScript(), counter);
    EXPECT_EQ(made->OriginalForm(), &form);
    EXPECT_EQ(made->ScriptInfo().Behavior(), sbForm);
    EXPECT_EQ(made->ScriptInfo().FormResource().ToUtf8(), "object Form1: TForm end");
    EXPECT_EQ(made->DefInstances().FindInstanceByClassName("TCounter")->Instance(), &form);
    scripter->Scripts().Release(made);
    EXPECT_EQ(ErrorOf([&] { Run("TComponent.MakeRun;"); }), "Cannot create script form: BaseScript not assigned.");
}

TEST_F(ScriptClassTest, CreatingWithoutAClassUnitIsARuntimeError) {
    EXPECT_EQ(ErrorOf([&] { Run("a := TScriptBaseObject.Create;"); }),
              "Cannot create script-based object: BaseScript not assigned.");
}

}  // namespace
}  // namespace dral
