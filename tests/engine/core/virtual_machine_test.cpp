// The machine on hand-built lists: runs started by the host, results, host callbacks and their
// accessors, runtime-error texts, halting, nested runs and runaway recursion.
#include "engine/core/virtual_machine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "code_assembler.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

// Builds a zero-based Integer array from the list. ExecuteSubroutine takes its arguments in this
// form in these tests.
ScriptValue Ints(std::initializer_list<std::int32_t> values) {
    std::vector<ScriptValue> items;
    for (std::int32_t v : values) items.push_back(ScriptValue::Integer(v));
    return MakeScriptArray(std::span<const ScriptValue>(items));
}

std::string Utf8(const UString& s) { return s.ToUtf8(); }

// Each test gets a fresh code object, a CodeAssembler writing into it and a machine running it.
// Members are built in declaration order, so code exists before the other two.
class MachineTest : public ::testing::Test {
protected:
    ScriptCode code;
    CodeAssembler a{code};
    TdiVirtualMachine machine{code};
};

// Global code: one global set to 10, then the main block.
TEST_F(MachineTest, GlobalCodeRunsOnceAndGlobalsSurviveRunsButLocalsDoNot) {
    // Global code: one global slot, set to 10 before any routine runs.
    a.Op(inGlobalPrepare, 1);
    a.Int(10);
    a.Op(inStoreGlobalVar, 0);
    a.Prepare("Main", 0);
    a.Op(inRet);
    // Bump: G0 := G0 + 1; result G0.
    a.Prepare("Bump", 1);
    a.Op(inPushGlobalVar, 0);
    a.Int(1);
    a.Op(inOperAdd);
    a.Op(inStoreGlobalVar, 0);
    a.Op(inPushGlobalVar, 0);
    a.Op(inStoreVar, 0);
    a.Op(inPushVar, 0);
    a.Op(inRet);
    // OldLocal: result is the local's value before it is set to 5.
    a.Prepare("OldLocal", 1);
    a.Op(inPushVar, 0);
    a.Op(inStoreVarInteger, 0).SetInt64(5);
    a.Op(inRet);
    a.Finish();

    // Global code ran once, so the first run gives 10 + 1 = 11 and the second gives 12. The second
    // run, called as "bump", also shows that names are matched regardless of case.
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("Bump"))), 11);
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("bump"))), 12);
    // Both runs return Null. The local starts as Null on each run, so the 5 stored by the first
    // run does not carry over into the second.
    EXPECT_TRUE(machine.ExecuteSubroutine(U("OldLocal")).IsNull());
    EXPECT_TRUE(machine.ExecuteSubroutine(U("OldLocal")).IsNull());
    // After its runs the machine stays initialized but is no longer running.
    EXPECT_TRUE(machine.Initialized());
    EXPECT_FALSE(machine.Running());
}

TEST_F(MachineTest, ResultsOfFunctionsProceduresAndRoutinesLeavingSeveralValues) {
    a.Op(inGlobalPrepare, 0);
    a.Prepare("Main", 0);
    a.Op(inRet);
    AssembleAdd(a);
    a.Prepare("Proc", 0);
    a.Op(inRet);
    a.Prepare("Two", 0);
    a.Int(1);
    a.Str("b");
    a.Op(inRet);
    a.Finish();

    // The arguments are passed as one array value, and Add's sum comes back as an Integer.
    ScriptValue sum = machine.ExecuteSubroutine(U("Add"), Ints({2, 3}));
    EXPECT_EQ(sum.Kind(), varInteger);
    EXPECT_EQ(sum.IntegerPayload(), 5);
    EXPECT_TRUE(machine.ExecuteSubroutine(U("Proc")).IsNull());
    // Two leaves two values, which come back as an array with bounds 0..1 holding 1 and 'b'.
    ScriptValue two = machine.ExecuteSubroutine(U("Two"));
    ASSERT_TRUE(two.IsArray());
    EXPECT_EQ(ScriptArrayLow(two), 0);
    EXPECT_EQ(ScriptArrayHigh(two), 1);
    EXPECT_EQ(Utf8(VarToStr(ScriptArrayGet(two, std::vector<std::int32_t>{1}))), "b");
    // The runs leave the stack as they found it.
    EXPECT_EQ(machine.StackTop(), 0);
}

TEST_F(MachineTest, UnknownSubroutineIsARuntimeError) {
    a.Prepare("Main", 0);
    a.Op(inRet);
    a.Finish();
    // The message gives the name as the caller spelled it.
    EXPECT_EQ(MessageOf([&] { machine.ExecuteSubroutine(U("Nope")); }),
              "RUNTIME ERROR\r\nSubroutine 'Nope' does not exist in script\r\nPosition: 0, 0");
}

TEST_F(MachineTest, HostCallbackReadsArgumentsAndItsLastResultWins) {
    // The callback sees two arguments and returns twice. Only the second result, 7 * 10 + 8 = 78,
    // reaches inPushOutput.
    Callback add{[](TdiMachineCall& m) {
        EXPECT_EQ(m.InputArgCount(), 2);
        m.ReturnOutputArg(ScriptValue::Integer(-1));
        m.ReturnOutputArg(
            ScriptValue::Integer(m.GetInputArgAsInteger(0) * 10 + m.GetInputArgAsInteger(1)));
    }};
    a.Prepare("F", 1);
    a.Const(kConstNull);  // the object: none
    a.Int(7);
    a.Int(8);
    // The two arguments sit above the object: 7 is argument 0 and 8 is argument 1.
    a.Host(add.Proc(), 2);
    a.Op(inPushOutput, 0);
    a.Op(inStoreVar, 0);
    a.Op(inPushVar, 0);
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("F"))), 78);
}

TEST_F(MachineTest, PropertyWriteSeesCount255AndTheValueAsArgumentZero) {
    std::int32_t count = 0;
    std::string written;
    // With a count of 255, the value pushed before the object is read as argument 0.
    Callback setter{[&](TdiMachineCall& m) {
        count = m.InputArgCount();
        written = Utf8(m.GetInputArgAsString(0));
    }};
    a.Prepare("P", 0);
    a.Str("new value");
    a.Const(kConstNull);  // the object, above the value
    a.Host(setter.Proc(), 255, 0, "Caption");
    a.Op(inRet);
    a.Finish();
    machine.ExecuteSubroutine(U("P"));
    EXPECT_EQ(count, 255);
    EXPECT_EQ(written, "new value");
    EXPECT_EQ(machine.StackTop(), 0);
}

TEST_F(MachineTest, SetInputArgWritesThroughReferencesAndRefusesValues) {
    std::string refused;
    // Argument 0 was pushed as a reference to local 0, so writing it sets the local to 42.
    // Argument 1 is the plain value 5, so writing it raises; MessageOf captures the message and
    // the callback goes on.
    Callback setBoth{[&](TdiMachineCall& m) {
        m.SetInputArg(0, ScriptValue::Integer(42));
        refused = MessageOf([&] { m.SetInputArg(1, ScriptValue::Integer(1)); });
    }};
    a.Prepare("F", 1);
    a.Const(kConstNull);
    a.Op(inPushVarByRef, 0);
    a.Int(5);
    a.Host(setBoth.Proc(), 2);
    a.Op(inPushVar, 0);
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("F"))), 42);
    EXPECT_NE(refused.find("Method expects argument 1 as variable reference"), std::string::npos)
        << refused;
}

TEST_F(MachineTest, ArgumentsPastTheStackReadAsNull) {
    Callback probe{[](TdiMachineCall& m) {
        // An index past the whole stack and a large negative array index both read as Null instead
        // of raising.
        EXPECT_TRUE(m.GetInputArg(TdiVirtualMachine::kStackSize + 5).IsNull());
        EXPECT_TRUE(m.GetArrayIndex(-100000).IsNull());
        // Index equal to the count reads the slot above the arguments, without error.
        EXPECT_NO_THROW(m.GetInputArg(m.InputArgCount()));
    }};
    a.Prepare("F", 0);
    a.Const(kConstNull);
    a.Int(1);
    a.Host(probe.Proc(), 1);
    a.Op(inRet);
    a.Finish();
    machine.ExecuteSubroutine(U("F"));
}

// The runtime-error text of a failing host call, with a named unit and expanded positions.
TEST_F(MachineTest, RuntimeErrorTextNamesInstructionOperandsStackAndPosition) {
    // The unit name and the expanded debug info add the 'File library Lib' prefix and the source
    // position lines to the expected message.
    code.SetUnitName(U("Lib"));
    Callback boom{[](TdiMachineCall&) { RaiseRuntimeError(std::string_view("Boom")); }};
    // Four globals: 1, 2, 3 and 'x'. The expected message lists them as stack content, from the
    // last one stored down.
    a.Op(inGlobalPrepare, 4);
    for (int i = 0; i < 3; ++i) {
        a.Int(i + 1);
        a.Op(inStoreGlobalVar, i);
    }
    a.Str("x");
    a.Op(inStoreGlobalVar, 3);
    a.Prepare("Main", 0);
    a.Op(inRet);
    a.Prepare("Fail", 0);
    a.Const(kConstNull);
    a.Int(9);
    // Row 3, column 7 is packed into the failing instruction. The raised error's Row() and Col()
    // and the last-exception accessors all report that position.
    a.Host(boom.Proc(), 1, 0, "Boom").vDebugInfo = PackSourcePosition(3, 7);
    a.Op(inRet);
    a.Finish();
    code.SetExpandedDebugInfo(true);
    machine.SetPreventStackInitialization(true);

    std::string message;
    try {
        machine.ExecuteSubroutine(U("Fail"), ScriptValue::Null());
    } catch (const EdiRarorezoRuntime& e) {
        message = e.Message().ToUtf8();
        EXPECT_EQ(e.Row(), 3);
        EXPECT_EQ(e.Col(), 7);
    }
    EXPECT_EQ(message,
              "RUNTIME ERROR\r\nFile library Lib: Boom when evaluating instruction CallProc "
              "($FFFFFFFF,$1,$0,$0,'Boom').\r\nStack content is: [UnicodeString:x,3,2,1]"
              ".\r\nSource position: 3,7\r\nPosition: 3, 7");
    // After the error the machine keeps the inner message and class name apart from the formatted
    // text, and it is no longer running.
    EXPECT_EQ(Utf8(machine.LastExceptionMessage()), "Boom");
    EXPECT_EQ(Utf8(machine.LastExceptionClassName()), "EdiRuntimeError");
    EXPECT_EQ(machine.LastExceptionLine(), 3);
    EXPECT_EQ(machine.LastExceptionCol(), 7);
    EXPECT_FALSE(machine.Running());
}

TEST_F(MachineTest, StackContentShowsTheTopFourThenDots) {
    Callback boom{[](TdiMachineCall&) { RaiseRuntimeError(std::string_view("E")); }};
    a.Op(inGlobalPrepare, 5);
    a.Prepare("Main", 0);
    a.Op(inRet);
    a.Prepare("Fail", 0);
    a.Const(kConstNull);
    a.Host(boom.Proc(), 0, 0, "Swap");
    a.Op(inRet);
    a.Finish();
    std::string message = MessageOf([&] { machine.ExecuteSubroutine(U("Fail")); });
    // There are five Null globals, but only four are shown and the dots mark that more follow.
    EXPECT_NE(message.find("Stack content is: [Null,Null,Null,Null...]"), std::string::npos) << message;
}

TEST_F(MachineTest, HaltFromACallbackEndsTheRunAndRefusesNewRunsMeanwhile) {
    std::string refused;
    // Halting inside the host call ends the run before the next instruction. A run started while
    // the halt is pending is refused with ExecutionBeingHalted.
    Callback halt{[&](TdiMachineCall& m) {
        m.Machine().Halt();
        refused = MessageOf([&] { m.Machine().ExecuteSubroutine(U("Main")); });
    }};
    a.Op(inGlobalPrepare, 1);
    a.Prepare("Main", 0);
    a.Op(inRet);
    a.Prepare("H", 0);
    a.Const(kConstNull);
    a.Host(halt.Proc(), 0);
    a.Int(99);  // never reached
    a.Op(inStoreGlobalVar, 0);
    a.Op(inRet);
    a.Finish();
    machine.SetPreventStackInitialization(true);
    EXPECT_TRUE(machine.ExecuteSubroutine(U("H")).IsNull());
    EXPECT_EQ(refused, error_text::ExecutionBeingHalted);
    // Global 0 stays Null because the store of 99 never ran. Once the run is over the halt flag is
    // cleared, and Main runs again.
    EXPECT_TRUE(machine.StackSlot(0).IsNull());
    EXPECT_FALSE(machine.Halted());
    EXPECT_NO_THROW(machine.ExecuteSubroutine(U("Main")));
}

TEST_F(MachineTest, NestedRunFromACallbackRestoresStackTopAndNextInstruction) {
    std::int32_t topBefore = -1, topAfter = -2;
    Callback reenter{[&](TdiMachineCall& m) {
        // The nested run of Add must leave the stack top where it found it, so the outer routine's
        // 100 is still below the result: 100 + 5 = 105.
        topBefore = m.Machine().StackTop();
        ScriptValue inner = m.Machine().ExecuteSubroutine(U("Add"), Ints({2, 3}));
        topAfter = m.Machine().StackTop();
        m.ReturnOutputArg(inner);
    }};
    a.Prepare("Main", 0);
    a.Op(inRet);
    AssembleAdd(a);
    a.Prepare("Outer", 1);
    a.Int(100);
    a.Const(kConstNull);
    a.Host(reenter.Proc(), 0);
    a.Op(inPushOutput, 0);
    a.Op(inOperAdd);
    a.Op(inStoreVar, 0);
    a.Op(inPushVar, 0);
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("Outer"))), 105);
    EXPECT_EQ(topBefore, topAfter);
}

// A callback that has handed back its result and then runs a routine keeps that result: the
// nested run starts above the call's output slot, not on it.
TEST_F(MachineTest, NestedRunFromACallbackKeepsTheResultItAlreadyReturned) {
    Callback returnFirst{[&](TdiMachineCall& m) {
        m.ReturnOutputArg(ScriptValue::Integer(7));
        EXPECT_EQ(VarToInteger(m.Machine().ExecuteSubroutine(U("Add"), Ints({2, 3}))), 5);
    }};
    AssembleAdd(a);
    a.Prepare("Outer", 0);
    a.Const(kConstNull);
    a.Host(returnFirst.Proc(), 0);
    a.Op(inPushOutput, 0);
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("Outer"))), 7);
}

// The typed readers nothing else in the engine calls: characters, the value itself, array
// indexes as integer and text, and the variant spelling of the result writer.
TEST_F(MachineTest, TypedAccessorsReadArgumentsAndIndexes) {
    // Host(probe.Proc(), 3, 2) takes three arguments and two array indexes, pushed after the
    // object in that order: 'x', 'y' and 42, then 3 and 'key'. A one-character text reads as that
    // character.
    Callback probe{[](TdiMachineCall& m) {
        EXPECT_EQ(m.GetInputArgAsChar(0), u'x');
        EXPECT_EQ(m.GetInputArgAsWideChar(1), u'y');
        EXPECT_EQ(VarToInteger(m.GetInputArgAsVariant(2)), 42);
        EXPECT_EQ(m.GetArrayIndexAsInteger(0), 3);
        EXPECT_EQ(Utf8(m.GetArrayIndexAsString(1)), "key");
        m.ReturnOutputArgAsVariant(ScriptValue::Integer(9));
    }};
    a.Prepare("F", 0);
    a.Const(kConstNull);
    a.Str("x");
    a.Str("y");
    a.Int(42);
    a.Int(3);
    a.Str("key");
    a.Host(probe.Proc(), 3, 2);
    a.Op(inPushOutput, 0);
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("F"))), 9);
}

TEST_F(MachineTest, RunawayRecursionEndsInAStackOverflowError) {
    a.Prepare("Main", 0);
    a.Op(inRet);
    // No arguments, no locals: only the nesting cap stops it.
    a.Prepare("Bare", 0);
    a.Call("Bare", 0);
    a.Op(inRet);
    // Deep(n): if n > 0 then Deep(n - 1): one slot per level.
    a.Prepare("Deep", 0);
    // Offset -1 reads the routine's single argument, n. It is counted down by one on each level.
    a.Op(inPushVar, -1);
    a.Int(0);
    a.Op(inOperGreater);
    a.To(inJumpIfFalse, "DeepEnd");
    a.Op(inPushVar, -1);
    a.Int(1);
    a.Op(inOperSub);
    a.Call("Deep", 1);
    a.Label("DeepEnd");
    a.Op(inRet);
    a.Finish();
    for (const char* name : {"Bare", "Deep"}) {
        std::string message = MessageOf([&] {
            machine.ExecuteSubroutine(U(name), ScriptValue::Integer(100000));
        });
        EXPECT_NE(message.find("Stack overflow when evaluating instruction Call"), std::string::npos)
            << name << ": " << message;
        // After the overflow the machine is not running and its debug stack level is back at 0.
        // The Deep(100) run that follows completes, which shows the machine is still usable.
        EXPECT_FALSE(machine.Running());
        EXPECT_EQ(machine.DebugStackLevel(), 0);
    }
    EXPECT_TRUE(machine.ExecuteSubroutine(U("Deep"), ScriptValue::Integer(100)).IsNull());
}

TEST_F(MachineTest, ExecHookFiresAfterEveryInstructionWhenEnabled) {
    int steps = 0;
    Callback hook{[&](TdiMachineCall&) { ++steps; }};
    a.Prepare("Main", 0);
    a.Int(1);
    a.Op(inDrop, 1);
    a.Op(inRet);
    a.Finish();
    // Setting OnExecHook alone does nothing: the hook fires only after SetCallExecHookEvent(true).
    machine.OnExecHook = hook.Proc();
    machine.Execute();
    EXPECT_EQ(steps, 0);
    machine.SetCallExecHookEvent(true);
    machine.Execute();
    // Main has four instructions (Prepare, PushInteger, Drop and Ret), so the hook is called four
    // times.
    EXPECT_EQ(steps, 4);
}

// The conditional jump after a comparison is a step of its own for the hook.
TEST_F(MachineTest, ExecHookSeesTheJumpAfterAComparison) {
    std::vector<TInstruction> seen;
    Callback hook{[&](TdiMachineCall& m) { seen.push_back(m.Machine().CurrentInstruction()->OpCode); }};
    a.Prepare("Main", 0);
    a.Int(1);
    a.Int(2);
    a.Op(inOperLess);
    a.To(inJumpIfFalse, "end");
    a.Label("end");
    a.Op(inRet);
    a.Finish();
    machine.OnExecHook = hook.Proc();
    machine.SetCallExecHookEvent(true);
    machine.Execute();
    EXPECT_EQ(seen, (std::vector<TInstruction>{inPrepare, inPushInteger, inPushInteger, inOperLess, inJumpIfFalse,
                                               inRet}));
}

// Per-step work sees the stack top as each step left it.
TEST_F(MachineTest, ExecHookSeesTheStackTopEachStepLeft) {
    std::vector<std::int32_t> tops;
    Callback hook{[&](TdiMachineCall& m) { tops.push_back(m.Machine().StackTop()); }};
    a.Prepare("Main", 1);
    a.Int(1);
    a.Int(2);
    a.Op(inDuplicate);
    a.Op(inOperAdd);
    a.Op(inOperMul);
    a.Op(inStoreVar, 0);
    a.Op(inRet);
    a.Finish();
    machine.OnExecHook = hook.Proc();
    machine.SetCallExecHookEvent(true);
    machine.Execute();
    // Prepare with one local leaves the top at 1. Pushing 1 and 2 makes it 2 and then 3, and
    // Duplicate makes it 4. Add (2 + 2) brings it to 3 and Mul (1 * 4) to 2. Storing into the
    // local leaves 1, and Ret keeps it at 1.
    EXPECT_EQ(tops, (std::vector<std::int32_t>{1, 2, 3, 4, 3, 2, 1, 1}));
}

// An operator failing halfway through an expression leaves values above the routine's own; the
// except part goes on at the level its try statement started from, on every pass of the loop,
// and a host call after it finds its argument where the loop put it.
TEST_F(MachineTest, AnOperatorFailingInALoopLeavesTheStackWhereTheExceptPartExpectsIt) {
    std::vector<std::int32_t> tops;
    std::vector<std::int64_t> arguments;
    Callback probe{[&](TdiMachineCall& m) {
        tops.push_back(m.Machine().StackTop());
        arguments.push_back(m.GetInputArgAsInt64(0));
    }};
    a.Prepare("Main", 0);
    a.Op(inRet);
    a.Prepare("F", 1);
    // Local 0 counts the passes from 0 up to 3.
    a.Int(0);
    a.Op(inStoreVar, 0);
    a.Label("test");
    a.Op(inPushVar, 0);
    a.Int(3);
    a.Op(inOperLess);
    a.To(inJumpIfFalse, "done");
    a.Try(inTryExcept, "exc", "end");
    a.Int(7);
    a.Int(8);
    a.Op(inPushVar, 0);
    a.Int(0);
    a.Op(inOperDiv);  // division by zero with three values below the operands
    // The except part adds one to the counter. The 7, 8 and the operands left by the failed
    // division must already be gone when the probe runs.
    a.Label("exc");
    a.Op(inPushVar, 0);
    a.Int(1);
    a.Op(inOperAdd);
    a.Op(inStoreVar, 0);
    a.Label("end");
    // The object and the counter for the probe. On each pass it must see the top at 1, the local
    // alone, and the counters 1, 2 and 3.
    a.Const(kConstNull);
    a.Op(inPushVar, 0);
    a.Host(probe.Proc(), 1);
    a.To(inJump, "test");
    a.Label("done");
    a.Op(inPushVar, 0);
    a.Op(inRet);
    a.Finish();
    // Three passes, each ending in a failed division, give 3, and the stack ends empty.
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("F"))), 3);
    EXPECT_EQ(arguments, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(tops, (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_EQ(machine.StackTop(), 0);
}

TEST_F(MachineTest, ExecHookSeesATextAppendAsTwoStepsWithTheOldTextBetween) {
    // g := 'a'; g := g + 'b'; g := g + 'c': after each step the hook reads g.
    std::vector<std::string> seen;
    Callback hook{[&](TdiMachineCall& m) { seen.push_back(VarToStr(m.Machine().StackSlot(0)).ToUtf8()); }};
    a.Op(inGlobalPrepare, 1);
    a.Prepare("Main", 0);
    a.Str("a");
    a.Op(inStoreGlobalVar, 0);
    for (const char* tail : {"b", "c"}) {
        a.Op(inPushGlobalVar, 0);
        a.Str(tail);
        a.Op(inOperAdd);
        a.Op(inStoreGlobalVar, 0);
    }
    a.Op(inRet);
    a.Finish();
    machine.OnExecHook = hook.Proc();
    machine.SetCallExecHookEvent(true);
    machine.Execute();
    // Twelve steps: Prepare, push 'a' and store, then push, push, add and store twice, then Ret.
    // The global changes only at each store. The add's result sits on the stack, so the hook still
    // reads the old text right after it.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "", "a", "a", "a", "a", "ab", "ab", "ab", "ab", "abc", "abc"}));
}

TEST_F(MachineTest, ClearRunsGlobalCodeAgain) {
    a.Op(inGlobalPrepare, 1);
    a.Op(inPushGlobalVar, 0);
    a.Op(inPushConst).vByte = kConstNull;
    a.Op(inDrop, 2);
    a.Int(1);
    a.Op(inStoreGlobalVar, 0);
    a.Prepare("Main", 1);
    a.Op(inPushGlobalVar, 0);
    a.Int(1);
    a.Op(inOperAdd);
    a.Op(inStoreGlobalVar, 0);
    a.Op(inPushGlobalVar, 0);
    a.Op(inRet);
    a.Finish();
    // Global code sets the global to 1 and Main adds one per run, giving 2 and then 3.
    EXPECT_EQ(VarToInteger(machine.Execute()), 2);
    EXPECT_EQ(VarToInteger(machine.Execute()), 3);
    // Clear makes the next Execute run the global code again, so the global is reset to 1 and Main
    // gives 2.
    machine.Clear();
    EXPECT_EQ(VarToInteger(machine.Execute()), 2);
}

}  // namespace
}  // namespace dral

namespace dral {
namespace {

// A unit whose routine "Swap" declares both arguments by reference.
class ByRefCode : public ScriptCode {
public:
    // Every argument of a routine whose name is exactly "Swap" counts as passed by reference.
    // Other routines have none.
    bool IsByRefArg(const UString& name, std::int32_t) const override { return name.ToUtf8() == "Swap"; }
};

TEST(HostRuns, ArgumentsDeclaredByReferenceAreWrittenBack) {
    ByRefCode code;
    CodeAssembler a(code);
    a.Prepare("Main", 0);
    a.Op(inRet);
    a.Prepare("Swap", 1);  // t := x; x := y; y := t
    // The arguments sit at offsets -2 and -1 and the one local at 0. The three copies go x into t,
    // then y into x, then t into y.
    a.Op(inCopyVar, -2).SetInteger2(0);
    a.Op(inCopyVarRef, -1).SetInteger2(-2);
    a.Op(inCopyVarRef, 0).SetInteger2(-1);
    a.Op(inRet);
    a.Finish();
    TdiVirtualMachine machine(code);
    std::vector<ScriptValue> arguments{ScriptValue::Integer(1), StringToScriptValue(U("two"))};
    EXPECT_TRUE(machine.ExecuteSubroutine(U("Swap"), std::span<ScriptValue>(arguments)).IsNull());
    // Because both arguments are passed by reference, the host's vector receives the swapped
    // values.
    EXPECT_EQ(VarToStr(arguments[0]).ToUtf8(), "two");
    EXPECT_EQ(VarToInteger(arguments[1]), 1);
    EXPECT_EQ(machine.StackTop(), 0);
}

}  // namespace
}  // namespace dral

namespace dral {
namespace {

// A machine whose debug hook records where it paused and resumes at once.
class RecordingMachine : public TdiVirtualMachine {
public:
    using TdiVirtualMachine::TdiVirtualMachine;
    std::vector<std::int32_t> pausedAtLines;
    void DoDebugHook() override {
        // Adds one to the line of the next instruction so that the recorded numbers match the rows
        // given to PackSourcePosition. It then clears the pause so the run continues.
        pausedAtLines.push_back(LineNumberFromInstruction(NextInstruction()) + 1);
        SetPaused(false);
    }
};

TEST(Stepping, AutoPausePausesWhenTheLineChangesAtOrAboveTheLevel) {
    ScriptCode code;
    CodeAssembler a(code);
    a.Prepare("Main", 0).vDebugInfo = PackSourcePosition(1, 1);
    a.Int(1).vDebugInfo = PackSourcePosition(2, 1);
    a.Op(inDrop, 1).vDebugInfo = PackSourcePosition(2, 3);
    a.Int(2).vDebugInfo = PackSourcePosition(3, 1);
    a.Op(inDrop, 1).vDebugInfo = PackSourcePosition(3, 3);
    a.Op(inRet).vDebugInfo = PackSourcePosition(4, 1);
    a.Finish();
    RecordingMachine machine(code);
    // Stepping from line 2: the first instruction of line 3 is where it stops, once.
    machine.SetAutoPause(true, 2, 1);
    machine.Execute();
    EXPECT_EQ(machine.pausedAtLines, (std::vector<std::int32_t>{3}));
    // The hook cleared the pause, so the machine is not left paused after the run.
    EXPECT_FALSE(machine.Paused());
    // Deeper than the allowed level nothing pauses.
    machine.pausedAtLines.clear();
    machine.SetAutoPause(true, 2, 0);
    machine.Execute();
    EXPECT_TRUE(machine.pausedAtLines.empty());
}

}  // namespace
}  // namespace dral
