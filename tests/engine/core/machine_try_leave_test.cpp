// Jumps out of try statements (inJump with a count of try statements to leave): break,
// continue and exit inside protected parts run each finally part once and leave the blocks.
#include <string>

#include <gtest/gtest.h>

#include "code_assembler.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

// Global `slot` := global `slot` + 1.
void Count(CodeAssembler& a, std::int32_t slot) {
    a.Op(inPushGlobalVar, slot);
    a.Int(1);
    a.Op(inOperAdd);
    a.Op(inStoreGlobalVar, slot);
}

// Routine prologue that zeroes the three counters.
void Routine(CodeAssembler& a, std::string_view name, std::int32_t locals) {
    a.Prepare(name, locals);
    for (std::int32_t slot = 0; slot < 3; ++slot) {
        a.Int(0);
        a.Op(inStoreGlobalVar, slot);
    }
}

// A jump that leaves `tries` enclosing try statements.
void Leave(CodeAssembler& a, std::string_view label, std::uint8_t tries) {
    a.To(inJump, label).vByte = tries;
}

class TryLeaveTest : public ::testing::Test {
protected:
    ScriptCode code;
    CodeAssembler a{code};
    TdiVirtualMachine machine{code};

    void SetUp() override {
        a.Op(inGlobalPrepare, 3);
        a.Prepare("Main", 0);
        a.Op(inRet);
    }
    std::int32_t Global(std::int32_t slot) { return VarToInteger(machine.StackSlot(slot)); }
};

// while i < limit do try
//   inc(body); if i = stopAt then break; inc(i); continue
// finally inc(finally) end;  Result := i
void BreakAndContinueLoop(CodeAssembler& a, std::int64_t limit, std::int64_t stopAt) {
    Routine(a, "Loop", 1);
    a.Int(0);
    a.Op(inStoreVar, 0);
    a.Label("test");
    a.Op(inPushVar, 0);
    a.Int(limit);
    a.Op(inOperLess);
    a.To(inJumpIfFalse, "done");
    a.Try(inTryFinally, "fin", "end");
    Count(a, 1);
    a.Op(inPushVar, 0);
    a.Int(stopAt);
    a.Op(inOperEqual);
    a.To(inJumpIfFalse, "next");
    Leave(a, "done", 1);  // break
    a.Label("next");
    a.Op(inPushVar, 0);
    a.Int(1);
    a.Op(inOperAdd);
    a.Op(inStoreVar, 0);
    Leave(a, "test", 1);  // continue
    a.Label("fin");
    Count(a, 0);
    a.Label("end");
    a.To(inJump, "test");
    a.Label("done");
    a.Op(inPushVar, 0);
    a.Op(inRet);
}

TEST_F(TryLeaveTest, BreakAndContinueRunTheFinallyPartOnceAndLeaveTheBlock) {
    BreakAndContinueLoop(a, 10, 3);
    a.Finish();
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("Loop"))), 3);
    EXPECT_EQ(Global(1), 4);  // bodies run: i = 0, 1, 2 continue, i = 3 breaks
    EXPECT_EQ(Global(0), 4);  // one finally per body
    EXPECT_EQ(machine.DebugStackLevel(), 0);
}

TEST_F(TryLeaveTest, ContinueDoesNotNestTheLoopInsideTheTryBlock) {
    // Far more iterations than the machine's nesting cap: re-entering the try statement from
    // inside its own block would end in a stack overflow.
    BreakAndContinueLoop(a, 5000, -1);
    a.Finish();
    EXPECT_EQ(VarToInteger(machine.ExecuteSubroutine(U("Loop"))), 5000);
    EXPECT_EQ(Global(0), 5000);
}

TEST_F(TryLeaveTest, ABreakOutOfTryExceptLeavesTheHandlerBehind) {
    std::string caught;
    Callback boom{[](TdiMachineCall&) { RaiseRuntimeError(std::string_view("After break")); }};
    Callback inExcept{[&](TdiMachineCall& m) { caught = m.Machine().LastExceptionMessage().ToUtf8(); }};
    Routine(a, "F", 0);
    a.Try(inTryExcept, "exc", "end");
    Leave(a, "out", 1);
    a.Label("exc");
    Probe(a, inExcept);
    a.Label("end");
    a.Op(inRet);
    a.Label("out");
    Probe(a, boom);  // outside the statement: the except part must not see it
    a.Op(inRet);
    a.Finish();
    EXPECT_THROW(machine.ExecuteSubroutine(U("F")), EdiRarorezoRuntime);
    EXPECT_EQ(caught, "");
    EXPECT_EQ(machine.InTryExcept(), 0);
}

TEST_F(TryLeaveTest, ExitLeavesNestedTryStatementsRunningEachFinallyOnce) {
    // try try try exit finally inc(g0) end except end finally inc(g1) end; g2 := 9
    Routine(a, "F", 0);
    a.Try(inTryFinally, "fin1", "end1");
    a.Try(inTryExcept, "exc2", "end2");
    a.Try(inTryFinally, "fin3", "end3");
    a.Op(inJump, 9999).vByte = 3;  // exit: a target past the code ends the routine
    a.Label("fin3");
    Count(a, 0);
    a.Label("end3");
    a.Label("exc2");
    a.Label("end2");
    a.Int(9);
    a.Op(inStoreGlobalVar, 2);  // after the inner statements: skipped by the exit
    a.Label("fin1");
    Count(a, 1);
    a.Label("end1");
    a.Int(9);
    a.Op(inStoreGlobalVar, 2);
    a.Op(inRet);
    a.Finish();
    machine.ExecuteSubroutine(U("F"));
    EXPECT_EQ(Global(0), 1);
    EXPECT_EQ(Global(1), 1);
    EXPECT_EQ(Global(2), 0);
    EXPECT_EQ(machine.InTryExcept(), 0);
}

TEST_F(TryLeaveTest, AJumpOutOfAFinallyPartDoesNotSwallowTheError) {
    Callback boom{[](TdiMachineCall&) { RaiseRuntimeError(std::string_view("Kept")); }};
    Routine(a, "F", 0);
    a.Try(inTryFinally, "fin", "end");
    Probe(a, boom);
    a.Label("fin");
    Count(a, 0);
    Leave(a, "out", 1);
    a.Label("end");
    a.Op(inRet);
    a.Label("out");
    Count(a, 1);
    a.Op(inRet);
    a.Finish();
    EXPECT_THROW(machine.ExecuteSubroutine(U("F")), EdiRarorezoRuntime);
    EXPECT_EQ(Global(0), 1);
    EXPECT_EQ(Global(1), 0);
}

}  // namespace
}  // namespace dral
