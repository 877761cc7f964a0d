// Uses clauses of Pascal units meeting the library loader: explicit libraries made by the clause,
// unknown names and circular references as compile errors, and the routines the workbench
// removes from the system library no longer compiling.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/library_startup.h"
#include "engine/libraries/workbench_restrictions.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// A library scripts get only by naming it: Twice(x) doubles x.
class TBarLib : public TdiRarorezoLibrary {
    DRAL_RT_CLASS(TBarLib)
public:
    using TdiRarorezoLibrary::TdiRarorezoLibrary;
    // Init registers Twice on this library's script class as a one-argument routine that returns
    // an integer, and binds it to this instance so that calls reach the member function below.
    void Init() override {
        Scripter().DefineClass(&rtClass())->DefineMethod("Twice", 1, tkInteger, nullptr,
                                                         MakeMachineProc<&TBarLib::Twice>(this), false, 0, "X: Integer");
    }
    // The static local's initializer runs once per process: it defines the base runtime class
    // first and then TBarLib under the name "TBarLib", so repeated calls do nothing.
    static void DefineRtClass() {
        static const bool defined = [] {
            TdiRarorezoLibrary::DefineRtClass();
            rt::ClassBuilder<TBarLib, TdiRarorezoLibrary>("TBarLib", "UsesClauseTest");
            return true;
        }();
        (void)defined;
    }

private:
    // Reads argument 0 as an integer and returns it doubled, so Twice(4) gives 8 and Twice(1)
    // gives 2.
    void Twice(TdiMachineCall& machine) {
        machine.ReturnOutputArg(ScriptValue::Integer(2 * machine.GetInputArgAsInteger(0)));
    }
};

// Returns its first argument unchanged, so each routine defined with it simply hands back what it
// was given, such as 7 for KeepMe(7).
void Echo(TdiMachineCall& machine) { machine.ReturnOutputArg(machine.GetInputArg(0)); }

class UsesClauseTest : public ::testing::Test {
protected:
    // Engine libraries start first, and the static initializer then registers TBarLib once for the
    // whole process, even if the suite is set up again.
    static void SetUpTestSuite() {
        StartEngineLibraries();
        static const bool registered = [] {
            RegisterScripterLibrary(LibraryClassOf<TBarLib>(), true);
            return true;
        }();
        (void)registered;
    }

    void SetText(TdiScript& unit, std::string_view text) {
        SetSourceText(unit, text);
    }
    // The compile error's message, empty when the text compiles.
    std::string CompileMessage(TdiScript& unit, std::string_view text) {
        SetText(unit, text);
        // Only EdiCompileError is turned into a message; any other exception escapes and fails the
        // test.
        try {
            unit.Compile();
        } catch (const EdiCompileError& e) {
            return e.Message().ToUtf8();
        }
        return {};
    }

    // gtest builds a new fixture for each test, so every test starts with its own scripter and
    // none of them sees another's loaded libraries or removed members.
    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
};

TEST_F(UsesClauseTest, ExplicitLibraryExistsOnlyAfterUses) {
    TdiScript& unit = *scripter->CurrentScript();
    // Neither the library's absence nor a failed compile that calls Twice without naming BarLib
    // brings the explicit library into being.
    EXPECT_EQ(scripter->FindLibraryByClass(LibraryClassOf<TBarLib>()), nullptr);
    EXPECT_NE(CompileMessage(unit, "function F; begin result := Twice(4); end; begin end."), "");
    EXPECT_EQ(scripter->FindLibraryByClass(LibraryClassOf<TBarLib>()), nullptr);

    // The unqualified and the qualified call both resolve to BarLib: Twice(4) + BarLib.Twice(1) =
    // 8 + 2 = 10, the value checked when F runs.
    EXPECT_EQ(CompileMessage(unit, "uses BarLib;\nfunction F; begin result := Twice(4) + BarLib.Twice(1); end;\n"
                                   "begin end."),
              "");
    EXPECT_NE(scripter->FindLibraryByClass(LibraryClassOf<TBarLib>()), nullptr);
    // The uses clause yields exactly one used unit, named BarLib and marked IsDefault.
    ASSERT_EQ(unit.UsedUnits().Count(), 1);
    EXPECT_EQ(unit.UsedUnits().GetItem(0)->UnitName, u"BarLib");
    EXPECT_TRUE(unit.UsedUnits().GetItem(0)->IsDefault);
    EXPECT_EQ(VarToInteger(scripter->ExecuteSubroutine(u"F")), 10);
}

TEST_F(UsesClauseTest, UnknownLibraryIsACompileErrorAtTheName) {
    TdiScript& unit = *scripter->CurrentScript();
    EXPECT_EQ(CompileMessage(unit, "uses General,\n  Nope;\nbegin end."),
              "INTERNAL ERROR\r\nLibrary 'Nope' not found.\r\nSource position: 2,3");
    // A silent compile reports nothing.
    SetText(unit, "uses Nope; begin end.");
    // The same unknown name passes SilentCompile without an exception.
    EXPECT_NO_THROW(unit.SilentCompile());
}

TEST_F(UsesClauseTest, UnitNamingItselfIsACircularReference) {
    TdiScript& unit = *scripter->CurrentScript();
    unit.SetUnitName(u"A");
    const std::string message = CompileMessage(unit, "uses A;\nbegin end.");
    // rfind with start 0 only matches at the beginning, so this checks the message's prefix and
    // ignores whatever follows it.
    EXPECT_EQ(message.rfind("Unit A: INTERNAL ERROR\r\nCircular reference for unit A.", 0), 0u) << message;
}

TEST_F(UsesClauseTest, RemovedRoutinesAndClassesNoLongerCompile) {
    TdiClass* system = scripter->SystemLibrary();
    ASSERT_NE(system, nullptr);
    // Stand-ins in case the library does not carry these yet; what counts is their removal.
    for (std::string_view name : {"ChDir", "WriteLn", "KeepMe"})
        system->DefineMethod(std::string(name), 1, tkVariant, nullptr, MakeMachineProc<&Echo>());
    TdiScript& unit = *scripter->CurrentScript();
    // Before removal, both calls compile because the routines defined above exist.
    EXPECT_EQ(CompileMessage(unit, "begin ChDir('x'); WriteLn('y'); end."), "");

    // At least two methods must go, which allows for the library carrying further restricted
    // routines besides ChDir and WriteLn.
    const int before = system->Methods().Count();
    RemoveWorkbenchRestrictedMembers(*scripter);
    EXPECT_LE(system->Methods().Count(), before - 2);
    for (std::string_view name : kWorkbenchRemovedRoutines) EXPECT_EQ(system->MethodByName(name), nullptr) << name;
    for (std::string_view name : kWorkbenchRemovedClasses) EXPECT_EQ(scripter->ClassByName(name), nullptr) << name;

    EXPECT_NE(CompileMessage(unit, "begin ChDir('x'); end."), "");
    // Naming the library explicitly does not bring a removed routine back.
    EXPECT_NE(CompileMessage(unit, "begin General.WriteLn('x'); end."), "");
    // KeepMe is on neither removal list, so it survives, and Echo hands back 7.
    EXPECT_EQ(CompileMessage(unit, "function F; begin result := KeepMe(7); end; begin end."), "");
    EXPECT_EQ(VarToInteger(scripter->ExecuteSubroutine(u"F")), 7);
}

}  // namespace
}  // namespace dral
