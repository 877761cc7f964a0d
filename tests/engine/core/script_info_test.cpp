// Symbol information of a script unit: slots and masks, name lookups, type codes, copying,
// routine pointers, and live variable access through the unit's machine (hand-built code).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "code_assembler.h"
#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/script_info.h"
#include "engine/core/script_unit.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

// A host whose registry knows one class, TFoo.
class RegistryHost : public TdiScriptHost {
public:
    // The only registered class is TFoo; type tests that pass "tfoo" find it here, so class lookup
    // ignores case.
    RegistryHost() { classes.Add()->SetName("TFoo"); }
    TdiClasses* Classes() const override { return &classes; }
    // Mutable because Classes() is const but hands out a non-const pointer to this list.
    mutable TdiClasses classes{nullptr};
};

class ScriptInfoTest : public ::testing::Test {
protected:
    RegistryHost host;
    // Construction follows declaration order: host before scripts, the first unit, then a
    // reference to that unit's symbol information.
    TdiScripts scripts{nullptr, &host};
    TdiScript* unit = scripts.Add();
    TdiScriptInfo& info = unit->ScriptInfo();
};

// Two arguments (arg indexes 0 and 1) and two locals (-1). Argument slots count back from -1, so a
// gets -2 and b gets -1; locals count up from 0. Only b is passed by reference, so the mask is bit
// 1, which is 2.
TEST_F(ScriptInfoTest, ArgumentsBeforeLocalsGiveSlotsAndMask) {
    TdiRoutineInfo* r = info.DeclareRoutine(U("R"), nullptr, false);
    TdiVariableInfo* a = r->DeclareVariable(U("a"), 1, 0, moNone);
    TdiVariableInfo* b = r->DeclareVariable(U("b"), 2, 1, moVar);
    TdiVariableInfo* x = r->DeclareVariable(U("x"), 3, -1, moNone);
    TdiVariableInfo* y = r->DeclareVariable(U("y"), 4, -1, moNone);
    EXPECT_EQ(r->ArgCount(), 2);
    EXPECT_EQ(r->ByRefArgMask(), 2);
    EXPECT_EQ(r->LocalVarCount(), 2);
    EXPECT_EQ(a->VarIndex(), -2);
    EXPECT_EQ(b->VarIndex(), -1);
    EXPECT_EQ(x->VarIndex(), 0);
    EXPECT_EQ(y->VarIndex(), 1);
    EXPECT_FALSE(r->IsByRefArg(0));
    EXPECT_TRUE(r->IsByRefArg(1));
    // Bit 33 mod 32 is set, but the routine has no argument 33.
    EXPECT_FALSE(r->IsByRefArg(33));
    EXPECT_EQ(x->routine(), r);
    EXPECT_EQ(x->ScriptInfo(), &info);
    EXPECT_EQ(x->Script(), unit);
}

// Regression: argument 33 passed by reference set bit 1 and so made by-value argument 1 a
// reference, letting the callee overwrite the caller's variable.
TEST_F(ScriptInfoTest, ArgumentsFrom32OnAnswerFromTheirOwnModifier) {
    // Declares 34 arguments, p0..p33, with only p33 passed by reference; 33 mod 32 = 1, so p33
    // shares a mask bit with p1.
    TdiRoutineInfo* r = info.DeclareRoutine(U("Wide"), nullptr, false);
    for (int i = 0; i < 34; ++i) {
        r->DeclareVariable(U("p" + std::to_string(i)), 0, i, i == 33 ? moVar : moNone);
    }
    EXPECT_TRUE(r->IsByRefArg(33));
    EXPECT_FALSE(r->IsByRefArg(1));
    EXPECT_FALSE(r->IsByRefArg(32));
    EXPECT_FALSE(r->IsByRefArg(34));
    // The 32-bit mask keeps its stored form.
    EXPECT_EQ(r->ByRefArgMask(), 2);
    // The unit-level query finds the routine by name whatever the case.
    EXPECT_FALSE(unit->IsByRefArg(U("wide"), 1));
    EXPECT_TRUE(unit->IsByRefArg(U("WIDE"), 33));
}

// Among duplicate names, routine lookup returns the one declared first, while variable lookup
// returns the newest.
TEST_F(ScriptInfoTest, RoutinesFoundFirstVariablesLast) {
    TdiRoutineInfo* first = info.DeclareRoutine(U("Twice"), nullptr, false);
    TdiRoutineInfo* second = info.DeclareRoutine(U("twice"), nullptr, true);
    EXPECT_EQ(info.RoutineByName(U("TWICE")), first);
    EXPECT_EQ(info.Routines().IndexOf(U("Nope")), -1);
    EXPECT_EQ(info.RoutineByName(U("Nope")), nullptr);
    TdiVariableInfo* v1 = first->DeclareVariable(U("v"), 0, -1, moNone);
    TdiVariableInfo* v2 = first->DeclareVariable(U("V"), 0, -1, moNone);
    EXPECT_EQ(first->VariableByName(U("v")), v2);
    EXPECT_EQ(first->VariableByName(U("w")), nullptr);
    // A forward declaration takes "#" once implemented: lookups follow renames.
    first->SetName(U("#Twice"));
    EXPECT_TRUE(first->Internal());
    EXPECT_EQ(info.RoutineByName(U("Twice")), second);
    v2->SetVarName(U("w"));
    EXPECT_EQ(first->VariableByName(U("v")), v1);
    EXPECT_EQ(first->VariableByName(U("W")), v2);
}

// Short variable lists are searched one by one, longer ones through a hashed index built when
// a list first outgrows the short form: both answer alike, newest first, whatever the case,
// after renames of the newest item and of an older one.
class VariableLookupTest : public ScriptInfoTest, public ::testing::WithParamInterface<int> {};

// Lengths 3 to 40 lie on both sides of 16, so the same expectations cover both the one-by-one
// search and the hashed index.
TEST_P(VariableLookupTest, NewestOfANameWhateverTheListsLength) {
    const int count = GetParam();
    TdiRoutineInfo* r = info.DeclareRoutine(U("Many"), nullptr, false);
    std::vector<TdiVariableInfo*> items;
    for (int i = 0; i < count; ++i) items.push_back(r->DeclareVariable(U("Item" + std::to_string(i)), 0, -1, moNone));
    EXPECT_EQ(r->VariableByName(U("ITEM0")), items[0]);
    EXPECT_EQ(r->VariableByName(U("item" + std::to_string(count - 1))), items.back());
    // Neither a name one past the last item nor the bare prefix "Item" may match.
    EXPECT_EQ(r->VariableByName(U("Item" + std::to_string(count))), nullptr);
    EXPECT_EQ(r->VariableByName(U("Item")), nullptr);
    // The same name again, in another case: the newer one answers.
    TdiVariableInfo* again = r->DeclareVariable(U("iTEM1"), 0, -1, moNone);
    EXPECT_EQ(r->VariableByName(U("Item1")), again);
    // The newest renamed, then an older one.
    again->SetVarName(U("Fresh"));
    EXPECT_EQ(r->VariableByName(U("item1")), items[1]);
    EXPECT_EQ(r->VariableByName(U("FRESH")), again);
    items[0]->SetVarName(U("Renamed"));
    EXPECT_EQ(r->VariableByName(U("Item0")), nullptr);
    EXPECT_EQ(r->VariableByName(U("renamed")), items[0]);
    // Added after the renames.
    TdiVariableInfo* last = r->DeclareVariable(U("Renamed"), 0, -1, moNone);
    EXPECT_EQ(r->VariableByName(U("RENAMED")), last);
    // again was appended at position count, after items 0..count-1, and keeps that place after its
    // rename.
    EXPECT_EQ(r->Variables().IndexOf(U("fresh")), count);
}

INSTANTIATE_TEST_SUITE_P(ListLengths, VariableLookupTest, ::testing::Values(3, 15, 16, 17, 40));

// The main routine is matched by name regardless of case, and the stored name takes the routine's
// own spelling ("Main"). An unknown name clears both the routine and the name.
TEST_F(ScriptInfoTest, MainRoutineByNameAndClear) {
    TdiRoutineInfo* main = info.DeclareRoutine(U("Main"), nullptr, false);
    info.SetMainRoutineName(U("main"));
    EXPECT_EQ(info.MainRoutine(), main);
    EXPECT_EQ(info.MainRoutineName().ToUtf8(), "Main");
    info.SetMainRoutineName(U("Nobody"));
    EXPECT_EQ(info.MainRoutine(), nullptr);
    EXPECT_TRUE(info.MainRoutineName().IsEmpty());

    info.SetMainRoutine(main);
    info.SetCodeSize(12);
    info.SetUnitName(U("U"));
    info.SetBehavior(sbForm);
    info.Globals().Add()->SetVarName(U("g"));
    // Clear empties routines and globals, resets the unit name and behavior, and drops the main
    // routine, but keeps the code size of 12.
    info.Clear();
    EXPECT_EQ(info.Routines().Count(), 0);
    EXPECT_EQ(info.Globals().Count(), 0);
    EXPECT_EQ(info.CodeSize(), 12);
    EXPECT_TRUE(info.UnitName().IsEmpty());
    EXPECT_EQ(info.Behavior(), sbNormal);
    // Regression: the main routine was freed with the routines but stayed pointed to.
    EXPECT_EQ(info.MainRoutine(), nullptr);
}

// A table's records share one memory, given back once routines and globals are both empty:
// whichever way the table is emptied, the records left and the ones declared after read back
// whole (the sanitized build reports any record read from memory given back).
TEST_F(ScriptInfoTest, RecordsStayWholeWhicheverWayTheTableIsEmptied) {
    // Each routine gets 3 argument variables and there are 20 globals; the prefix keeps the
    // records of one fill apart from the next.
    const auto fill = [this](const std::string& prefix) {
        for (int r = 0; r < 40; ++r) {
            TdiRoutineInfo* routine = info.DeclareRoutine(U(prefix + "R" + std::to_string(r)), nullptr, true);
            for (int v = 0; v < 3; ++v) routine->DeclareVariable(U(prefix + "v" + std::to_string(v)), 0, v, moNone);
        }
        for (int g = 0; g < 20; ++g) info.Globals().Add()->SetVarName(U(prefix + "g" + std::to_string(g)));
    };
    // Also checks that each variable still points back to its own routine.
    const auto routinesRead = [this](const std::string& prefix) {
        ASSERT_EQ(info.Routines().Count(), 40);
        for (int r = 0; r < 40; ++r) {
            const TdiRoutineInfo& routine = *info.Routines().GetItem(r);
            EXPECT_EQ(routine.Name().ToUtf8(), prefix + "R" + std::to_string(r));
            ASSERT_EQ(routine.Variables().Count(), 3);
            EXPECT_EQ(routine.Variables().GetItem(2)->VarName().ToUtf8(), prefix + "v2");
            EXPECT_EQ(routine.Variables().GetItem(2)->routine(), &routine);
        }
    };
    const auto globalsRead = [this](const std::string& prefix) {
        ASSERT_EQ(info.Globals().Count(), 20);
        for (int g = 0; g < 20; ++g) EXPECT_EQ(info.Globals().GetItem(g)->VarName().ToUtf8(), prefix + "g" + std::to_string(g));
    };
    enum class Emptying { RoutinesFirst, GlobalsFirst, Whole };
    // Each emptying order is followed by a second fill, and both fills must read back intact. The
    // copy taken before the emptying must still read the first fill.
    for (const Emptying emptying : {Emptying::RoutinesFirst, Emptying::GlobalsFirst, Emptying::Whole}) {
        SCOPED_TRACE(static_cast<int>(emptying));
        fill("A");
        TdiScriptInfo copy;
        copy.SetRoutines(info.Routines());
        switch (emptying) {
            case Emptying::RoutinesFirst:
                info.Routines().Clear();
                globalsRead("A");
                info.Globals().Clear();
                break;
            case Emptying::GlobalsFirst:
                info.Globals().Clear();
                routinesRead("A");
                info.Routines().Clear();
                break;
            case Emptying::Whole: info.Clear(); break;
        }
        fill("B");
        routinesRead("B");
        globalsRead("B");
        // Leaves the table empty, so the next pass starts from the same state.
        info.Clear();
        // The copy has records of its own.
        ASSERT_EQ(copy.Routines().Count(), 40);
        EXPECT_EQ(copy.Routines().GetItem(39)->Variables().GetItem(0)->VarName().ToUtf8(), "Av0");
        EXPECT_EQ(copy.RoutineByName(U("AR7")), copy.Routines().GetItem(7));
    }
    // A routine of no table keeps its variables on the heap.
    TdiRoutineInfo alone(nullptr);
    alone.DeclareVariable(U("x"), 0, -1, moNone);
    EXPECT_EQ(alone.VariableByName(U("X"))->VarName().ToUtf8(), "x");
}

struct SystemTypeCase {
    const char* name;
    const char* typeDecl;
    bool declaredClass;
    std::int32_t code;
};
void PrintTo(const SystemTypeCase& row, std::ostream* os) {
    PrintRow(os, row.name, row.typeDecl, row.declaredClass, row.code);
}

class SystemTypeTest : public ScriptInfoTest, public ::testing::WithParamInterface<SystemTypeCase> {};

// A class row passes "tfoo" to SetTypeFromString, which resolves through the host registry. The
// type text, set separately, must stay exactly as declared.
TEST_P(SystemTypeTest, PullsTheCodeOfTheDeclaredType) {
    const SystemTypeCase& c = GetParam();
    TdiVariableInfo* v = info.Globals().Add();
    v->SetTypeDecl(U(c.typeDecl));
    v->SetTypeFromString(U(c.declaredClass ? "tfoo" : c.typeDecl));
    EXPECT_EQ(v->DeclaredClass() != nullptr, c.declaredClass);
    EXPECT_EQ(v->SystemType(), c.code);
    // SetTypeFromString never touches the declared text.
    EXPECT_EQ(v->TypeDecl().ToUtf8(), c.typeDecl);
}

// Upper and lower case give the same code, PChar and PWideChar share one code, and an unknown type
// gives -1.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemTypeTest,
    ::testing::Values(SystemTypeCase{"Integer", "Integer", false, 0},
                      SystemTypeCase{"UpperCase", "INTEGER", false, 0},
                      SystemTypeCase{"DateTime", "TDateTime", false, 1112},
                      SystemTypeCase{"PChar", "pchar", false, 10},
                      SystemTypeCase{"PWideChar", "PWideChar", false, 10},
                      SystemTypeCase{"String", "string", false, 17},
                      SystemTypeCase{"Double", "Double", false, 912},
                      SystemTypeCase{"Comp", "Comp", false, 1212},
                      SystemTypeCase{"Byte", "Byte", false, 502},
                      SystemTypeCase{"RegisteredClass", "TFoo", true, 7},
                      SystemTypeCase{"UnknownType", "TBar", false, -1}),
    RowName());

// An Integer result still reports tkVariant as its result kind. Assign copies the name, function
// flag, arguments, mask and result class, but the copy comes out public with no prototype. Its
// variables lose their type text and system type, become public, and point back to the copy.
TEST_F(ScriptInfoTest, ResultTypeAndAssign) {
    TdiRoutineInfo* f = info.DeclareRoutine(U("F"), nullptr, true);
    f->SetResultTypeDecl(U("Integer"));
    EXPECT_EQ(f->ResultTypeKind(), tkVariant);
    EXPECT_EQ(f->ResultClass(), nullptr);
    f->SetResultTypeDecl(U("TFoo"));
    EXPECT_EQ(f->GetResultClassName().ToUtf8(), "TFoo");
    f->SetVisibility(rvPrivate);
    f->SetPrototype(f);
    TdiVariableInfo* arg = f->DeclareVariable(U("a"), 5, 0, moVar);
    arg->SetTypeDecl(U("Integer"));
    arg->PullSystemType();
    arg->SetVisibility(vvPrivate);

    TdiRoutineInfo* copy = info.DeclareRoutine(U("G"), nullptr, false);
    copy->Assign(*f);
    EXPECT_EQ(copy->Name().ToUtf8(), "F");
    EXPECT_TRUE(copy->IsFunction());
    EXPECT_EQ(copy->ArgCount(), 1);
    EXPECT_EQ(copy->ByRefArgMask(), 1);
    EXPECT_EQ(copy->ResultClass(), f->ResultClass());
    EXPECT_EQ(copy->Visibility(), rvPublic);
    EXPECT_EQ(copy->Prototype(), nullptr);
    TdiVariableInfo* copied = copy->Variables().GetItem(0);
    EXPECT_TRUE(copied->SameDeclaration(*arg));
    EXPECT_TRUE(copied->TypeDecl().IsEmpty());
    EXPECT_EQ(copied->SystemType(), 0);
    EXPECT_EQ(copied->Visibility(), vvPublic);
    EXPECT_EQ(copied->routine(), copy);
}

// The code is 1 global prologue plus two routines of 2 instructions each, 5 in all. Prologue "a"
// attaches to routine A regardless of case, and prologue B, which has no declaration, gets a new
// routine entry.
TEST_F(ScriptInfoTest, UpdateRoutineInfoPointersConnectsPrologues) {
    TdiRoutineInfo* a = info.DeclareRoutine(U("A"), nullptr, false);
    CodeAssembler asm_(*unit);
    asm_.Op(inGlobalPrepare, 0);
    TSimplifiedCode& prologueA = asm_.Prepare("a", 0);
    asm_.Op(inRet);
    TSimplifiedCode& prologueB = asm_.Prepare("B", 0);
    asm_.Op(inRet);
    info.UpdateRoutineInfoPointers();
    EXPECT_EQ(info.CodeSize(), 5);
    EXPECT_EQ(a->DeclarationInstruction(), &prologueA);
    ASSERT_EQ(info.Routines().Count(), 2);
    EXPECT_EQ(info.Routines().GetItem(1)->DeclarationInstruction(), &prologueB);
}

// Live values: a global G (initialised to 42 by the global code), routine A with local x and
// routine B with local y; B calls the host, which reads and writes variables meanwhile.
class LiveValueTest : public ScriptInfoTest {
protected:
    Callback hook;
    TdiVariableInfo* g = nullptr;
    TdiVariableInfo* x = nullptr;
    TdiVariableInfo* y = nullptr;

    // The global code stores 42 into global slot 0. B stores 7 into its local y (slot 0), pushes
    // null, calls the hook with no arguments, and then returns y, so a value the hook writes
    // becomes B's result.
    void SetUp() override {
        g = info.Globals().Add();
        g->SetVarName(U("G"));
        g->SetGlobal(true);
        x = info.DeclareRoutine(U("A"), nullptr, false)->DeclareVariable(U("x"), 0, -1, moNone);
        y = info.DeclareRoutine(U("B"), nullptr, false)->DeclareVariable(U("y"), 0, -1, moNone);
        CodeAssembler a(*unit);
        a.Op(inGlobalPrepare, 1);
        a.Int(42);
        a.Op(inStoreGlobalVar, 0);
        a.Prepare("A", 1);
        a.Op(inRet);
        a.Prepare("B", 1);
        a.Op(inStoreVarInteger, 0).SetInt64(7);
        a.Const(kConstNull);
        a.Host(hook.Proc(), 0);
        a.Op(inPushVar, 0);
        a.Op(inRet);
        a.Finish();
    }
};

// Reading a global runs the global code the first time, so the value is 42 even before any routine
// has run; later writes go straight through.
TEST_F(LiveValueTest, GlobalReadRunsTheGlobalCodeOnce) {
    TdiVirtualMachine* machine = unit->VirtualMachine();
    EXPECT_FALSE(machine->Initialized());
    EXPECT_EQ(VarToInteger(g->GetValue()), 42);
    EXPECT_TRUE(machine->Initialized());
    g->SetValue(ScriptValue::Integer(5));
    EXPECT_EQ(VarToInteger(g->GetValue()), 5);
}

// x belongs to A, so it is unavailable both while nothing runs and while B runs; reads and writes
// give different messages. y, the local of the running B, reads the stored 7, and the hook's write
// of 99 is what B returns.
TEST_F(LiveValueTest, LocalsOnlyWhileTheirRoutineRuns) {
    std::string whileIdle = MessageOf([&] { x->GetValue(); });
    EXPECT_EQ(whileIdle, "ScriptInfo ERROR\r\nVariable 'x' is only available while routine 'A' is running");
    std::string otherRoutine;
    std::string otherRoutineWrite;
    std::int32_t seen = 0;
    hook.body = [&](TdiMachineCall&) {
        otherRoutine = MessageOf([&] { x->GetValue(); });
        otherRoutineWrite = MessageOf([&] { x->SetValue(ScriptValue::Integer(1)); });
        seen = VarToInteger(y->GetValue());
        y->SetValue(ScriptValue::Integer(99));
    };
    EXPECT_EQ(VarToInteger(unit->VirtualMachine()->ExecuteSubroutine(U("B"))), 99);
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(otherRoutine,
              "ScriptInfo ERROR\r\nVariable 'x' of routine 'A' is not available during execution of routine 'B'");
    EXPECT_EQ(otherRoutineWrite,
              "ScriptInfo ERROR\r\nVariable 'x' is not available during execution of routine 'B'");
}

// A unit whose code is running refuses to change, compile or clear, and its source goes back
// to the running text.
TEST_F(LiveValueTest, RunningUnitRefusesChangeCompileAndClear) {
    TStringList running;
    running.Add(u"running text");
    // Setting the source clears the unit, so the code is built again afterwards.
    unit->SetSourceCode(running);
    SetUp();
    std::string change;
    std::string compile;
    std::string clear;
    // Each refusal is taken while B is still running, and afterwards the source and the compiled
    // state must be unchanged.
    hook.body = [&](TdiMachineCall&) {
        TStringList edited;
        edited.Add(u"edited");
        change = MessageOf([&] { unit->SetSourceCode(edited); });
        compile = MessageOf([&] { unit->Compile(); });
        clear = MessageOf([&] { unit->Clear(); });
    };
    unit->VirtualMachine()->ExecuteSubroutine(U("B"));
    EXPECT_EQ(change, error_text::CannotChangeSourceWhileRunning);
    EXPECT_EQ(compile, error_text::CannotCompileWhileRunning);
    EXPECT_EQ(clear, error_text::CannotClearWhileRunning);
    ASSERT_EQ(unit->SourceCode().Count(), 1);
    EXPECT_TRUE(unit->SourceCode()[0] == u"running text");
    EXPECT_TRUE(unit->Compiled());
}

// The host creates no machine, so the unit has none, and every operation that needs one raises the
// same internal error.
TEST_F(ScriptInfoTest, UnitWithoutMachineClassRaisesNoMachine) {
    struct NoMachineHost : TdiScriptHost {
        std::unique_ptr<TdiVirtualMachine> CreateMachine(TdiScript&) override { return nullptr; }
    } noMachine;
    TdiScripts others(nullptr, &noMachine);
    TdiScript* bare = others.Add();
    EXPECT_EQ(bare->VirtualMachine(), nullptr);
    std::string expected = std::string(error_text::InternalErrorHeader) + error_text::NoMachine;
    EXPECT_EQ(MessageOf([&] { bare->Compile(); }), expected);
    EXPECT_EQ(MessageOf([&] { bare->Clear(); }), expected);
    EXPECT_EQ(MessageOf([&] { bare->ExpandDebugInfo(false); }), expected);
}


// Code building with symbol information: a unit compiling routine R with local x, argument v
// passed by reference, constant c and global g.
class SymbolCodeTest : public ScriptInfoTest {
protected:
    TdiRoutineInfo* r = nullptr;
    TdiVariableInfo* v = nullptr;
    TdiVariableInfo* x = nullptr;
    TdiVariableInfo* c = nullptr;
    TdiVariableInfo* g = nullptr;

    // The current routine must be set first, so that the non-global declarations go into R. v is
    // argument 0 passed by reference, x is a local, c is a constant, and g is a global.
    void SetUp() override {
        r = info.DeclareRoutine(U("R"), nullptr, false);
        unit->SetCurrentRoutine(r);
        v = unit->DeclareVariable(U("v"), 0, moVar, false, 1);
        x = unit->DeclareVariable(U("x"), -1, moNone, false, 2);
        c = unit->DeclareVariable(U("c"), -1, moConst, false, 3);
        g = unit->DeclareVariable(U("g"), -1, moNone, true, 4);
    }
    // Returns the compile error's message, or "(no error)" when the action raises none.
    std::string CompileMessage(const std::function<void()>& action) {
        try {
            action();
        } catch (const EdiCompileError& e) {
            return e.Message().ToUtf8();
        }
        return "(no error)";
    }
};

// A pushed integer followed by a store folds into one inStoreVarInteger that keeps the push's
// debug info (17). For copies and strings, vString joins the source text and the target name, and
// vInteger3 holds the source length: "y"+"v" gives 1, "abc"+"x" gives 3.
TEST_F(SymbolCodeTest, PushesFoldIntoStores) {
    CodeAssembler a(*unit);
    a.Int(5).vDebugInfo = 17;
    unit->OptimizeStoreVar(x, false);
    TSimplifiedCode* last = unit->LastInstruction();
    EXPECT_EQ(unit->CodeLine(), 0);
    EXPECT_EQ(last->OpCode, inStoreVarInteger);
    EXPECT_EQ(last->vInteger, x->VarIndex());
    EXPECT_EQ(last->valueInt64(), 5);
    EXPECT_EQ(last->vDebugInfo, 17);

    a.Op(inPushVar, x->VarIndex()).vString = U("y");
    unit->OptimizeStoreVar(v, false);
    last = unit->LastInstruction();
    EXPECT_EQ(last->OpCode, inCopyVarRef);
    EXPECT_EQ(last->vString.ToUtf8(), "yv");
    EXPECT_EQ(last->vInteger3(), 1);
    EXPECT_EQ(last->vInteger2(), v->VarIndex());

    a.Str("abc");
    unit->OptimizeStoreVar(x, false);
    EXPECT_EQ(unit->LastInstruction()->OpCode, inStoreVarString);
    EXPECT_EQ(unit->LastInstruction()->vString.ToUtf8(), "abcx");
    EXPECT_EQ(unit->LastInstruction()->vInteger3(), 3);

    // A computed value stored into by-reference v becomes inStoreVarRef; a store into g uses its
    // global slot, 0.
    a.Op(inOperAdd);
    unit->OptimizeStoreVar(v, false);
    EXPECT_EQ(unit->LastInstruction()->OpCode, inStoreVarRef);
    a.Int(1);
    unit->OptimizeStoreVar(g, false);
    EXPECT_EQ(unit->LastInstruction()->OpCode, inStoreGlobalVar);
    EXPECT_EQ(unit->LastInstruction()->vInteger, 0);
    // A constant takes its value only where it is declared.
    a.Int(2);
    unit->OptimizeStoreVar(c, true);
    EXPECT_EQ(unit->LastInstruction()->OpCode, inStoreVarInteger);
}

// Assigning to a constant, redeclaring a local or global in any case, and storing into a global
// marked by-reference each raise a compile error. References to known names resolve to the
// existing variables regardless of case.
TEST_F(SymbolCodeTest, DeclarationAndReferenceErrors) {
    EXPECT_EQ(CompileMessage([&] { unit->OptimizeStoreVar(c, false); }),
              "Cannot assign a value to constant 'c'.\r\nSource position: 1,1");
    EXPECT_EQ(CompileMessage([&] { unit->DeclareVariable(U("X"), -1, moNone, false, 0); }),
              "Redeclaration of identifier 'X'.\r\nSource position: 1,1");
    EXPECT_EQ(CompileMessage([&] { unit->DeclareVariable(U("G"), -1, moNone, true); }),
              "Redeclaration of global identifier 'G'.\r\nSource position: 1,1");
    g->SetModifier(moVar);
    EXPECT_EQ(CompileMessage([&] { unit->OptimizeStoreVar(g, false); }),
              "Internal error: Trying to generate StoreGlobalVarRef(g).\r\nSource position: 1,1");
    EXPECT_EQ(unit->RegisterVariableReference(U("X")), x);
    EXPECT_EQ(unit->RegisterVariableReference(U("G")), g);
    // Without the explicit option an unknown name becomes a local of the routine.
    TdiVariableInfo* fresh = unit->RegisterVariableReference(U("fresh"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->ArgIndex(), -1);
    EXPECT_EQ(r->VariableByName(U("FRESH")), fresh);
}

// The message takes the library name whether it was set on the symbol information or on the unit
// itself.
TEST_F(ScriptInfoTest, RuntimeErrorNamesTheLibraryFromTheDeclaredUnitName) {
    info.SetUnitName(U("Lib"));
    EXPECT_EQ(MessageOf([&] { unit->RuntimeError(U("boom")); }),
              "RUNTIME ERROR\r\nFile library Lib: boom\r\nPosition: 0, 0");
    unit->SetUnitName(U("Own"));
    EXPECT_EQ(MessageOf([&] { unit->RuntimeError(U("boom")); }),
              "RUNTIME ERROR\r\nFile library Own: boom\r\nPosition: 0, 0");
}

// The debug unit gets the paused unit's routines twice; only the copy taken after
// UpdateRoutineInfoPointers carries the prologue pointers. Its call to "helper" then resolves to
// that prologue regardless of case.
TEST_F(ScriptInfoTest, DebugUnitCallsReachThePausedUnitsPrologues) {
    CodeAssembler a(*unit);
    TSimplifiedCode& prologue = a.Prepare("Helper", 0);
    TdiScript* debug = scripts.Add();
    debug->SetIsDebugScript(true);
    debug->ScriptInfo().SetRoutines(info.Routines());
    info.UpdateRoutineInfoPointers();
    debug->ScriptInfo().SetRoutines(info.Routines());
    TSimplifiedCode* call = debug->AppendInstruction(inCall);
    debug->RegisterReference(U("helper"));
    debug->SolveUndefinedReferences();
    EXPECT_EQ(call->RoutineTarget(), &prologue);
    // A plain unit reports the unknown routine.
    unit->AppendInstruction(inCall);
    unit->RegisterReference(U("Missing"));
    EXPECT_EQ(MessageOf([&] { unit->SolveUndefinedReferences(); }),
              "Unknown method ou subroutine: 'Missing'.\r\nSource position: 1,1");
}

}  // namespace
}  // namespace dral
