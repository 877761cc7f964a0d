// Saved code is input like any other: streams made by hand with operands the compiler never
// writes. The loader refuses what it can check; what only the run can show (a loop in the global
// code, a reference ring, a count past the stack's room) ends the run with an error or at the
// host's halt, never in a hang, a wild access or an overflow. Also the run-time faults of scripts
// that a halt or an error could not end cleanly: a finally part that jumps, and the error text of
// a huge text on the stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "platform/byte_stream.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

UString U(std::string_view text) { return UString::FromUtf8(text); }

// One instruction record as the stream holds it.
struct Op {
    TInstruction op;
    std::int32_t vInteger = 0;
    std::int32_t vInteger1 = 0;
    std::int32_t vInteger2 = 0;
    std::int32_t vInteger3 = 0;
    std::uint8_t vByte = 0;
};

std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// A scripter, and streams made of the header and symbol block of a compiled empty program
// followed by hand-made instructions.
struct Host {
    Host() {
        SetSourceText(*scripter, "begin end.");
        scripter->Compile();
        const std::vector<std::uint8_t> valid = Unit().CodeStream().Bytes();
        header.assign(valid.begin(), valid.begin() + 92 + Int32At(valid, 60));
    }
    TdiScript& Unit() { return *scripter->CurrentScript(); }
    TdiVirtualMachine& Machine() { return *Unit().VirtualMachine(); }

    std::vector<std::uint8_t> Stream(const std::vector<Op>& ops) const {
        TMemoryStream stream(header);
        stream.SetPosition(stream.Size());
        for (const Op& op : ops) {
            stream.WriteInt32(0);
            stream.WriteInt32(0);
            stream.WriteUInt8(op.op);
            stream.WriteUInt8(op.vByte);
            stream.WriteUInt16(0);
            stream.WriteInt32(0);
            stream.WriteInt32(op.vInteger);
            stream.WriteInt32(op.vInteger1);
            stream.WriteInt64(static_cast<std::int64_t>(static_cast<std::uint32_t>(op.vInteger2) |
                                                        std::uint64_t{static_cast<std::uint32_t>(op.vInteger3)} << 32));
            stream.WriteInt64(0);
        }
        return stream.Bytes();
    }
    void Load(const std::vector<Op>& ops) {
        TMemoryStream stream(Stream(ops));
        Unit().LoadCodeFromStream(stream);
    }
    std::string LoadMessage(const std::vector<Op>& ops) {
        return MessageOf([&] { Load(ops); });
    }

    std::unique_ptr<TdiRarorezo> scripter = TdiRarorezo::Create();
    std::vector<std::uint8_t> header;
};

// --- operands refused at load ---

struct OperandRow {
    const char* name;
    Op op;
    std::int32_t refused;  // the operand the error names
};
void PrintTo(const OperandRow& row, std::ostream* os) { *os << row.name; }

const OperandRow kRefusedOperands[] = {
    // A host call's index count moved the stack top below the stack (or overflowed doing so).
    {"HostCallIndexCountNegative", {inCallProc, -1, -100000}, -100000},
    {"HostCallIndexCountLowest", {inCallProc, -1, kLowest}, kLowest},
    {"HostCallIndexCountPastTheStack", {inCallProc, -1, 3001}, 3001},
    {"ClassCallIndexCountNegative", {inCallClassProc, 0, -1}, -1},
    // The default-instance index whose unit position has no 32-bit negation.
    {"DefaultInstanceLowest", {inCallProc, kLowest}, kLowest},
    {"PrepareHuge", {inPrepare, kHighest}, kHighest},
    {"PrepareNegative", {inPrepare, -1}, -1},
    {"GlobalPrepareHuge", {inGlobalPrepare, kHighest}, kHighest},
    {"SaveStackValueHuge", {inSaveStackValue, kHighest}, kHighest},
    {"LoadStackValuePastTheTemporaryStack", {inLoadStackValue, 51}, 51},
    {"DropNegative", {inDrop, -1}, -1},
    {"ArrayOfPastTheStack", {inArrayOf, 3001}, 3001},
    // Variable offsets whose sum with a frame base would overflow.
    {"LocalHuge", {inPushVar, kHighest}, kHighest},
    {"LocalLowest", {inStoreVar, kLowest}, kLowest},
    {"GlobalHuge", {inPushGlobalVarByRef, kHighest}, kHighest},
    {"OutputHuge", {inPushOutput, kHighest}, kHighest},
    {"CopyTarget", {inCopyVar, 0, 0, kHighest}, kHighest},
    {"CopyGlobalSource", {inCopyGlobalVar, kLowest}, kLowest},
    {"VarTestVariable", {inVarTestInteger, 0, 0, kHighest}, kHighest},
    {"VarTestVarSecond", {inVarTestVar, 0, 0, 0, kLowest}, kLowest},
    {"VarTestDoubleVariable", {inVarTestDouble, 0, kHighest}, kHighest},
};

class RefusedOperandTest : public ::testing::TestWithParam<OperandRow> {};

TEST_P(RefusedOperandTest, IsTheLoadsErrorAndLeavesTheUnitEmpty) {
    Host host;
    EXPECT_EQ(host.LoadMessage({GetParam().op, {inRet}}),
              "INTERNAL ERROR\r\nInvalid operand " + std::to_string(GetParam().refused) + " of instruction 0");
    EXPECT_FALSE(host.Unit().Compiled());
    EXPECT_EQ(host.Unit().FirstInstruction(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(DamagedCodeTest, RefusedOperandTest, ::testing::ValuesIn(kRefusedOperands), RowName());

TEST(DamagedCodeTest, OperandsAtTheMachinesLimitsLoadAndRunIntoItsChecks) {
    Host host;
    EXPECT_EQ(host.LoadMessage({{inCallProc, -2, 3000}, {inPrepare, 3000}, {inLoadStackValue, 50},
                                {inPushVar, -3000}, {inCopyGlobalVar, 2999, 0, 0}, {inRet}}),
              "(no exception)");
    // Global code asking for the whole stack, then a main block asking for one slot more.
    host.Load({{inGlobalPrepare, 3000}, {inPrepare, 1}, {inRet}});
    EXPECT_EQ(ErrorOf([&] { host.scripter->Execute(); }).rfind("Stack overflow", 0), 0u);
}

// The default instance of the lowest index names nothing (its position was `-index - 2`).
TEST(DamagedCodeTest, TheLowestDefaultInstanceIndexNamesNoInstance) {
    Host host;
    EXPECT_EQ(host.Unit().DefaultInstanceObject(kLowest), nullptr);
    EXPECT_EQ(host.Unit().DefaultInstanceObject(kHighest), nullptr);
}

// Class references of saved code carry the class's registry index; one far outside the registry
// searched outwards from the index one step at a time, two billion steps for INT32_MAX. The
// search starts where the registry's classes lie and still finds the nearest by name.
TEST(DamagedCodeTest, AClassIndexFarOutsideTheRegistryFindsTheClassByName) {
    Host host;
    TdiClasses& classes = *host.scripter->Classes();
    ASSERT_GT(classes.Count(), 1);
    TdiClass* first = classes.GetItem(0);
    TdiClass* last = classes.GetItem(classes.Count() - 1);
    EXPECT_EQ(host.Unit().FindClassNear(kHighest, U(last->Name())), last);
    EXPECT_EQ(host.Unit().FindClassNear(kHighest, U(first->Name())), first);
    EXPECT_EQ(host.Unit().FindClassNear(kLowest, U(first->Name())), first);
    EXPECT_EQ(host.Unit().FindClassNear(kLowest, U(last->Name())), last);
    EXPECT_EQ(host.Unit().FindClassNear(classes.Count(), U(last->Name())), last);
    EXPECT_EQ(host.Unit().FindClassNear(-1, U(first->Name())), first);
    EXPECT_EQ(ErrorOf([&] { host.Unit().FindClassNear(kHighest, U("TNoSuchClass")); }),
              "Error in loaded compiled code: Class \"TNoSuchClass\" not registered");
}

// --- counts the machine checks as it acts: written so that they cannot overflow ---

struct PatchRow {
    const char* name;
    const char* source;
    TInstruction patched;  // the first instruction of this code gets the count
    TInstruction becomes;
};
void PrintTo(const PatchRow& row, std::ostream* os) { *os << row.name; }

const PatchRow kPatches[] = {
    {"RoutinePrologue", "procedure P;\nbegin\nend;\nbegin\n  P;\nend.\n", inPrepare, inPrepare},
    {"GlobalPrologue", "var g;\nbegin\n  g := 1;\nend.\n", inGlobalPrepare, inGlobalPrepare},
    {"TemporaryStackSave", "var g;\nbegin\n  g := 1;\nend.\n", inStoreGlobalVar, inSaveStackValue},
};

class HugeCountTest : public ::testing::TestWithParam<PatchRow> {};

// Code in memory is not checked by the loader (a debugger or a later change could still make
// it so): the machine's own checks refuse a count of INT32_MAX.
TEST_P(HugeCountTest, RaisesStackOverflow) {
    Host host;
    SetSourceText(*host.scripter, GetParam().source);
    host.scripter->Compile();
    TSimplifiedCode* code = host.Unit().FirstInstruction();
    while (code && code->OpCode != GetParam().patched) code = code->Next;
    ASSERT_NE(code, nullptr);
    code->OpCode = GetParam().becomes;
    code->vInteger = kHighest;
    EXPECT_EQ(ErrorOf([&] { host.scripter->Execute(); }).rfind("Stack overflow", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(DamagedCodeTest, HugeCountTest, ::testing::ValuesIn(kPatches), RowName());

// --- global code that loops ---

struct HaltCounter {
    TdiRarorezo* scripter = nullptr;
    int halts = 0;
    void Hook(TdiMachineCall&) {
        ++halts;
        // A run that ignores its halts fails here instead of running on for ever.
        if (halts > 1000) throw Exception(std::string_view("halts ignored"));
        scripter->Halt();
    }
    void Install(TdiVirtualMachine& machine, std::int32_t every) {
        machine.SetYieldHook({[](void* self, TdiMachineCall& m) { static_cast<HaltCounter*>(self)->Hook(m); }, this},
                             every, std::chrono::milliseconds(0));
    }
};

// Global code (before the first routine's prologue) that jumps to itself ran without the yield
// hook and without a halt check: the run never ended.
TEST(DamagedCodeTest, GlobalCodeThatLoopsEndsAtTheHostsHalt) {
    Host host;
    host.Load({{inGlobalPrepare, 1}, {inJump, 1}, {inPrepare, 0}, {inRet}});
    HaltCounter counter{host.scripter.get()};
    counter.Install(host.Machine(), 100);
    EXPECT_EQ(ErrorOf([&] { host.scripter->Execute(); }), "(no exception)");
    EXPECT_EQ(counter.halts, 1);
    EXPECT_FALSE(host.Machine().Initialized()) << "halted global code has not run whole";
    EXPECT_FALSE(host.Machine().Halted());
    // The next run starts the global code again, and halts there again.
    EXPECT_EQ(ErrorOf([&] { host.scripter->Execute(); }), "(no exception)");
    EXPECT_EQ(counter.halts, 2);
}

// --- references stored into their own variable ---

struct RingRow {
    const char* name;
    std::vector<Op> main;  // after the global code's one inGlobalPrepare of two slots
};
void PrintTo(const RingRow& row, std::ostream* os) { *os << row.name; }

const RingRow kRings[] = {
    {"GlobalIntoItself",
     {{inPrepare, 0}, {inPushGlobalVarByRef, 0}, {inStoreGlobalVar, 0}, {inPushGlobalVarByRef, 0}, {inRet}}},
    {"LocalIntoItself", {{inPrepare, 1}, {inPushVarByRef, 0}, {inStoreVar, 0}, {inPushVarByRef, 0}, {inRet}}},
    // G0 refers to G1, then G1 to G0.
    {"RingOfTwoGlobals",
     {{inPrepare, 0}, {inPushGlobalVarByRef, 0}, {inPushGlobalVarByRef, 1}, {inStoreGlobalVar, 0},
      {inStoreGlobalVar, 1}, {inPushGlobalVarByRef, 0}, {inRet}}},
};

class ReferenceRingTest : public ::testing::TestWithParam<RingRow> {};

// The push by reference followed the chain for ever inside one instruction.
TEST_P(ReferenceRingTest, PushByReferenceRaises) {
    Host host;
    std::vector<Op> ops{{inGlobalPrepare, 2}};
    ops.insert(ops.end(), GetParam().main.begin(), GetParam().main.end());
    host.Load(ops);
    EXPECT_EQ(ErrorOf([&] { host.scripter->Execute(); }).rfind("Circular variable reference when evaluating instruction", 0),
              0u);
}

INSTANTIATE_TEST_SUITE_P(DamagedCodeTest, ReferenceRingTest, ::testing::ValuesIn(kRings), RowName());

// --- scripts ---

struct FinallyJumpRow {
    const char* name;
    const char* source;
};
void PrintTo(const FinallyJumpRow& row, std::ostream* os) { *os << row.name; }

const FinallyJumpRow kFinallyJumps[] = {
    {"ContinueWhile",
     "var i;\nbegin\n  i := 0;\n  while true do\n    try\n      while true do i := i + 1;\n"
     "    finally\n      continue;\n    end;\nend.\n"},
    {"ContinueRepeat",
     "var i;\nbegin\n  i := 0;\n  repeat\n    try\n      while true do i := i + 1;\n"
     "    finally\n      continue;\n    end;\n  until false;\nend.\n"},
    {"ContinueFor",
     "var i, j;\nbegin\n  i := 0;\n  for j := 1 to 2000000000 do\n    try\n      while true do i := i + 1;\n"
     "    finally\n      continue;\n    end;\nend.\n"},
    {"ContinueFromTheInnerOfTwoFinallyParts",
     "var i;\nbegin\n  i := 0;\n  while true do\n    try\n      try\n        while true do i := i + 1;\n"
     "      finally\n        continue;\n      end;\n    finally\n      i := 0;\n    end;\nend.\n"},
    {"ContinueInTheRoutineACallMade",
     "var i;\nprocedure Spin;\nbegin\n  while true do\n    try\n      while true do i := i + 1;\n"
     "    finally\n      continue;\n    end;\nend;\nbegin\n  i := 0;\n  Spin;\n  while true do i := i + 1;\nend.\n"},
};

class FinallyJumpTest : public ::testing::TestWithParam<FinallyJumpRow> {};

// The halt ended the inner loop, and the finally part's continue resumed the outer one: Reset
// never ended the run.
TEST_P(FinallyJumpTest, AHaltEndsTheRun) {
    auto scripter = TdiRarorezo::Create();
    SetSourceText(*scripter, GetParam().source);
    scripter->Compile();
    HaltCounter counter{scripter.get()};
    counter.Install(*scripter->CurrentScript()->VirtualMachine(), 1000);
    EXPECT_EQ(ErrorOf([&] { scripter->Execute(); }), "(no exception)");
    EXPECT_EQ(counter.halts, 1);
    // The machine runs again afterwards.
    SetSourceText(*scripter, "var i;\nbegin\n  i := 1;\nend.\n");
    scripter->Compile();
    EXPECT_EQ(ErrorOf([&] { scripter->Execute(); }), "(no exception)");
}

INSTANTIATE_TEST_SUITE_P(DamagedCodeTest, FinallyJumpTest, ::testing::ValuesIn(kFinallyJumps), RowName());

// A finally part that jumps still works when nothing halts.
TEST(DamagedCodeTest, AFinallyPartsContinueResumesTheLoopOfARunningScript) {
    auto scripter = TdiRarorezo::Create();
    SetSourceText(*scripter,
                  "function Count;\nvar i, n;\nbegin\n  n := 0;\n  for i := 1 to 3 do\n    try\n"
                  "      n := n + 1;\n    finally\n      continue;\n    end;\n  Result := n;\nend;\n"
                  "begin\nend.\n");
    scripter->Compile();
    EXPECT_EQ(VarToStr(scripter->ExecuteSubroutine(U("Count"))).ToUtf8(), "3");
}

// The runtime error's text showed the whole text of every value on the top of the stack: a text
// that outgrew its length limit was copied into the message twice, and the program ran out of
// memory. Each value's text is cut with an ellipsis.
TEST(DamagedCodeTest, TheStackContentOfARuntimeErrorCutsLongTexts) {
    auto scripter = TdiRarorezo::Create();
    SetSourceText(*scripter,
                  "var s, i, x;\nbegin\n  s := 'x';\n  for i := 1 to 12 do s := s + s;\n  i := 0;\n"
                  "  x := s + (1 div i);\nend.\n");
    scripter->Compile();
    const std::string message = ErrorOf([&] { scripter->Execute(); });
    const std::string shown = "UnicodeString:" + std::string(200, 'x') + "...";
    EXPECT_NE(message.find("Stack content is: ["), std::string::npos) << message;
    EXPECT_NE(message.find(shown), std::string::npos) << message;
    EXPECT_EQ(message.find(std::string(201, 'x')), std::string::npos);
    EXPECT_LT(message.size(), 1000u);
}

}  // namespace
}  // namespace dral
