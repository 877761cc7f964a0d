// Calls between script routines, try-finally and try-except blocks, the silent abort, array
// building and the with-object of host calls, on hand-built lists.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "code_assembler.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/object_handles.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "platform/rt/object.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

// Globals(n) emits a global prepare with n globals and an empty Main. Tests read those globals
// afterwards as stack slots 0 to n-1.
class ControlTest : public ::testing::Test {
protected:
    ScriptCode code;
    CodeAssembler a{code};
    TdiVirtualMachine machine{code};

    void Globals(std::int32_t n) {
        a.Op(inGlobalPrepare, n);
        a.Prepare("Main", 0);
        a.Op(inRet);
    }
};

TEST_F(ControlTest, CallPopsTheArgumentsAndPushOutputReadsTheResult) {
    std::vector<std::int32_t> tops;
    // The probe records the stack top each time its host call runs.
    Callback top{[&](TdiMachineCall& m) { tops.push_back(m.Machine().StackTop()); }};
    Globals(0);
    AssembleAdd(a);
    a.Prepare("F", 0);
    a.Int(2);
    a.Int(3);
    Probe(a, top);
    // The Add routine built by AssembleAdd gets the pushed 2 and 3, and F returns its result, 5.
    a.Call("Add", 2);
    a.Op(inPushOutput, 0);
    Probe(a, top);  // a host call sets the output base anew, so it comes after inPushOutput
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("F"))), 5);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[1], tops[0] - 2 + 1);  // two arguments gone, one result pushed
}

TEST_F(ControlTest, RetInsideTryFinallyRunsTheFinallyBlockThenEndsTheRoutine) {
    // The first stored value, 1 in global 0, survives. The store in the finally block puts 2 in
    // global 1, and the code after the statement never runs, so the 3 is never stored.
    Globals(2);
    a.Prepare("F", 0);
    a.Try(inTryFinally, "fin", "end");
    a.Int(1);
    a.Op(inStoreGlobalVar, 0);
    a.Op(inRet);
    a.Label("fin");
    a.Int(2);
    a.Op(inStoreGlobalVar, 1);
    a.Label("end");
    a.Int(3);  // after the statement: not reached
    a.Op(inStoreGlobalVar, 0);
    a.Op(inRet);
    a.Finish();
    machine.ExecuteSubroutine(U("F"));
    EXPECT_EQ(VarToInteger(machine.StackSlot(0)), 1);
    EXPECT_EQ(VarToInteger(machine.StackSlot(1)), 2);
}

TEST_F(ControlTest, TryFinallyWithoutErrorContinuesAfterTheStatement) {
    // Without an error, control falls through the finally block into the code after the statement,
    // and the routine returns "after".
    Globals(2);
    a.Prepare("F", 0);
    a.Try(inTryFinally, "fin", "end");
    a.Int(1);
    a.Op(inStoreGlobalVar, 0);
    a.Label("fin");
    a.Int(2);
    a.Op(inStoreGlobalVar, 1);
    a.Label("end");
    a.Str("after");
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToStr(machine.ExecuteSubroutine(U("F"))).ToUtf8(), "after");
    EXPECT_EQ(VarToInteger(machine.StackSlot(0)), 1);
    EXPECT_EQ(VarToInteger(machine.StackSlot(1)), 2);
}

TEST_F(ControlTest, ErrorPassesThroughFinallyIntoAnOuterExcept) {
    // The two differing start values keep the equality check from passing if neither probe ran.
    std::int32_t topBeforeTry = -1, topInExcept = -2;
    std::string message, className;
    Callback before{[&](TdiMachineCall& m) { topBeforeTry = m.Machine().StackTop(); }};
    Callback boom{[](TdiMachineCall&) { RaiseRuntimeError(std::string_view("Boom")); }};
    Callback inExcept{[&](TdiMachineCall& m) {
        topInExcept = m.Machine().StackTop();
        message = m.Machine().LastExceptionMessage().ToUtf8();
        className = m.Machine().LastExceptionClassName().ToUtf8();
    }};
    Globals(2);
    a.Prepare("F", 1);
    // The 100 pushed before the try is the baseline, and the stack must come back to it when the
    // except block is entered.
    a.Int(100);
    Probe(a, before);
    a.Try(inTryExcept, "exc", "end");
    a.Int(5);
    a.Int(6);
    a.Try(inTryFinally, "fin", "fend");
    a.Int(7);
    // This position is what LastExceptionLine and LastExceptionCol report afterwards.
    Probe(a, boom).vDebugInfo = PackSourcePosition(4, 9);
    a.Label("fin");
    a.Str("f");
    a.Op(inStoreGlobalVar, 0);
    a.Label("fend");
    a.Label("exc");
    Probe(a, inExcept);
    a.Int(1);
    a.Op(inStoreGlobalVar, 1);
    a.Label("end");
    // This drops the 100, once both the finally block and the except block have run.
    a.Op(inDrop, 1);
    a.Str("done");
    a.Op(inRet);
    a.Finish();
    EXPECT_EQ(VarToStr(machine.ExecuteSubroutine(U("F"))).ToUtf8(), "done");
    EXPECT_EQ(VarToStr(machine.StackSlot(0)).ToUtf8(), "f");
    EXPECT_EQ(VarToInteger(machine.StackSlot(1)), 1);
    EXPECT_EQ(message, "Boom");
    EXPECT_EQ(className, "EdiRuntimeError");
    EXPECT_EQ(topInExcept, topBeforeTry);
    EXPECT_EQ(machine.LastExceptionLine(), 4);
    EXPECT_EQ(machine.LastExceptionCol(), 9);
    // No try-except is still active once the routine returns.
    EXPECT_EQ(machine.InTryExcept(), 0);
}

TEST_F(ControlTest, ErrorInACalledRoutineReachesTheCallersExceptUnchanged) {
    std::string message;
    Callback boom{[](TdiMachineCall&) { RaiseRuntimeError(std::string_view("Inner")); }};
    Callback inExcept{[&](TdiMachineCall& m) { message = m.Machine().LastExceptionMessage().ToUtf8(); }};
    Globals(0);
    a.Prepare("Fail", 0);
    Probe(a, boom);
    a.Op(inRet);
    a.Prepare("F", 0);
    a.Try(inTryExcept, "exc", "end");
    // The error rises inside Fail. The caller's except block sees the original message, and
    // unwinding brings the debug stack level back to 0.
    a.Call("Fail", 0);
    a.Label("exc");
    Probe(a, inExcept);
    a.Label("end");
    a.Op(inRet);
    a.Finish();
    EXPECT_TRUE(machine.ExecuteSubroutine(U("F")).IsNull());
    EXPECT_EQ(message, "Inner");
    EXPECT_EQ(machine.DebugStackLevel(), 0);
}

TEST_F(ControlTest, ErrorOutsideTryBlocksAfterACompletedTryIsARuntimeError) {
    Callback boom{[](TdiMachineCall&) { RaiseRuntimeError(std::string_view("Late")); }};
    Globals(0);
    a.Prepare("F", 0);
    // The try-except finishes without an error, so the probe after it runs outside any handler.
    a.Try(inTryExcept, "exc", "end");
    a.Int(1);
    a.Op(inDrop, 1);
    a.Label("exc");
    a.Label("end");
    Probe(a, boom);
    a.Op(inRet);
    a.Finish();
    try {
        machine.ExecuteSubroutine(U("F"));
        ADD_FAILURE() << "no error";
    } catch (const EdiRarorezoRuntime& e) {
        // The error escapes as a runtime error, and its message adds the name of the instruction
        // being evaluated to the raised text.
        EXPECT_NE(e.Message().ToUtf8().find("Late when evaluating instruction CallClassProc"), std::string::npos);
    }
}

TEST_F(ControlTest, AbortTravelsUnchangedAndTryExceptCatchesIt) {
    std::string className;
    Callback inExcept{[&](TdiMachineCall& m) { className = m.Machine().LastExceptionClassName().ToUtf8(); }};
    Globals(0);
    a.Prepare("Abort", 0);
    a.Op(inAbort);
    a.Op(inRet);
    a.Prepare("Caught", 0);
    a.Try(inTryExcept, "exc", "end");
    a.Op(inAbort);
    a.Label("exc");
    Probe(a, inExcept);
    a.Label("end");
    a.Op(inRet);
    a.Finish();
    // With no handler, the abort reaches the host as EAbort, and the machine is no longer running
    // afterwards.
    EXPECT_THROW(machine.ExecuteSubroutine(U("Abort")), EAbort);
    EXPECT_FALSE(machine.Running());
    machine.ExecuteSubroutine(U("Caught"));
    EXPECT_EQ(className, "EAbort");
}

// The test checks that inInitArray leaves a two-element array: the pushed 10 at index 0, and at
// index 1 an array with bounds 0 to 10. inArrayOf with a count of 0 yields an empty array.
TEST_F(ControlTest, InitArrayAndArrayOfBuildArrays) {
    Globals(0);
    a.Prepare("Init", 0);
    a.Int(10);
    a.Op(inInitArray);
    a.Op(inRet);
    a.Prepare("None", 0);
    a.Op(inArrayOf, 0);
    a.Op(inRet);
    a.Finish();
    ScriptValue both = machine.ExecuteSubroutine(U("Init"));
    ASSERT_EQ(ScriptArrayHigh(both), 1);
    EXPECT_EQ(VarToInteger(ScriptArrayGet(both, std::vector<std::int32_t>{0})), 10);
    const ScriptValue& array = ScriptArrayGet(both, std::vector<std::int32_t>{1});
    EXPECT_EQ(ScriptArrayLow(array), 0);
    EXPECT_EQ(ScriptArrayHigh(array), 10);
    ScriptValue none = machine.ExecuteSubroutine(U("None"));
    ASSERT_TRUE(none.IsArray());
    EXPECT_EQ(ScriptValueLength(none), 0);
}

using WithObjectTest = ControlTest;

TEST_F(WithObjectTest, TheWithObjectReachesTheNextHostCallEvenPastABreakpoint) {
    auto object = std::make_unique<rt::Object>();
    void* seen = nullptr;
    int breaks = 0;
    Callback member{[&](TdiMachineCall& m) { seen = m.CurrentObject(); }};
    Callback onBreak{[&](TdiMachineCall&) { ++breaks; }};
    Globals(0);
    a.Prepare("F", 0);
    // Operand -1 makes the routine's argument the with-object for the next host call. The
    // breakpoint in between must not consume it.
    a.Op(inWithObject, -1);
    a.Op(inBreakPoint).SetProc(onBreak.Proc());
    TSimplifiedCode& call = a.Op(inCallProc, -1);
    call.SetProc(member.Proc());
    call.vSmallInt = 1;
    call.vString = U("Run");
    a.Op(inRet);
    a.Finish();
    machine.ExecuteSubroutine(U("F"), ObjectToVar(object.get()));
    EXPECT_EQ(seen, static_cast<void*>(object.get()));
    EXPECT_EQ(breaks, 1);
    // After the call and the return, the stack top is back at 0.
    EXPECT_EQ(machine.StackTop(), 0);
}

TEST_F(WithObjectTest, ANilWithObjectIsAnObjectRequiredError) {
    Callback member{[](TdiMachineCall&) { ADD_FAILURE() << "called without object"; }};
    Globals(0);
    a.Prepare("F", 0);
    a.Op(inWithObject, -1);
    TSimplifiedCode& call = a.Op(inCallProc, -1);
    call.SetProc(member.Proc());
    call.vSmallInt = 1;
    call.vString = U("Run");
    call.vDebugInfo = PackSourcePosition(2, 5);
    a.Op(inRet);
    a.Finish();
    code.SetExpandedDebugInfo(true);
    // A nil constant, a null object handle and a plain large integer each fail in the same way,
    // before the handler is ever called.
    for (ScriptValue object : {CoreConst[kConstNil], ObjectToVar(nullptr), ScriptValue::Int64(std::int64_t{1} << 40)}) {
        try {
            machine.ExecuteSubroutine(U("F"), object);
            ADD_FAILURE() << "no error";
        } catch (const EdiRarorezoRuntime& e) {
            EXPECT_EQ(e.OriginalMessage().ToUtf8(),
                      "Object or Record required to access method: 'Run'.\r\nSource position: 2,5");
        }
    }
}

// Without a with-object, a host call uses the value on top of the stack as its object. A string on
// top gives it a nil object.
TEST_F(WithObjectTest, AHostCallTakesItsObjectFromTheStackAndIgnoresNonObjects) {
    auto object = std::make_unique<rt::Object>();
    std::vector<void*> seen;
    Callback member{[&](TdiMachineCall& m) { seen.push_back(m.CurrentObject()); }};
    Globals(0);
    a.Prepare("F", 0);
    a.Op(inPushVar, -1);
    a.Host(member.Proc(), 0);
    a.Str("letters");
    a.Host(member.Proc(), 0);
    a.Op(inRet);
    a.Finish();
    machine.ExecuteSubroutine(U("F"), ObjectToVar(object.get()));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], static_cast<void*>(object.get()));
    EXPECT_EQ(seen[1], nullptr);
}

}  // namespace
}  // namespace dral
