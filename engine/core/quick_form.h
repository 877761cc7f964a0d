// The quick form of linked code: an operator with the pushes of its operands before it and the
// store or conditional jump after it, decoded once at link time into one fused operation, kept
// by the unit, that the record of its first instruction points to. The machine runs it in one
// step while no per-step work is due, for integer operands only; anything else (another kind, an
// overflow, a slot that is not ready, a value whose release may run host code) leaves the stack
// untouched and the first instruction runs the plain way, so every error, text and position
// still comes from there.
// The operations' shapes are listed in quick_shapes.h.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/quick_shapes.h"

namespace dral {

struct TSimplifiedCode;
class ScriptValue;

// Where an operand pushed by the operation comes from: a slot whose offset is added to 0 (a
// global), the frame base (a local) or the output base (a routine's result), or an Int64
// literal whose value the operand holds.
enum class TQuickBase : std::uint8_t { Absolute, Frame, Output, Literal };

// What takes the operator's result, as the linked code has it: the stack, a variable store, or a
// conditional jump (which takes a comparison's result only). The shape keeps its sink.
enum class TQuickTail : std::uint8_t { Push, StoreLocal, StoreLocalRef, StoreGlobal, JumpIfFalse, JumpIfTrue };

constexpr TQuickSink SinkOf(TQuickTail tail) {
    switch (tail) {
        case TQuickTail::Push: return TQuickSink::Stack;
        case TQuickTail::StoreLocal:
        case TQuickTail::StoreLocalRef: return TQuickSink::Local;
        case TQuickTail::StoreGlobal: return TQuickSink::Global;
        case TQuickTail::JumpIfFalse:
        case TQuickTail::JumpIfTrue: return TQuickSink::Jump;
    }
    return TQuickSink::Stack;
}

struct TQuickOp {
    // Which code of the machine runs the operation (None: no quick form here).
    TQuickShape Shape = TQuickShape::None;
    TQuickOperator Operator = TQuickOperator::None;
    // How many operands the covered instructions push (0 to 3): operand a (and so the result)
    // ends up at the stack top before them + Pushes - 2. Three pushes are a (b Inner c) Operator,
    // with the result of Inner as the operator's operand b.
    std::uint8_t Pushes = 0;
    TQuickBase BaseA = TQuickBase::Absolute;
    TQuickBase BaseB = TQuickBase::Absolute;
    TQuickBase BaseC = TQuickBase::Absolute;
    TQuickOperator Inner = TQuickOperator::None;
    TQuickTail Tail = TQuickTail::Push;
    // Times the operation handed its instructions to the plain steps; at kQuickMissLimit the
    // operands are taken to be of other kinds for good and the quick form is dropped here.
    std::uint8_t Misses = 0;
    // The slots the pushes write that lie above the stack top once the operation is done are
    // left as they are (see QuickSlotsAboveTheTopUnread): only the slots read afterwards are
    // written.
    bool Lean = false;
    std::int32_t Store = 0;
    // The pushed operands: a slot's offset or a literal's value (see the bases).
    std::int64_t A = 0;
    std::int64_t B = 0;
    std::int64_t C = 0;
    // The last instruction the operation covers, and where the run goes on after it (past
    // unconditional jumps); a conditional jump tail goes to Target when taken.
    TSimplifiedCode* Last = nullptr;
    TSimplifiedCode* After = nullptr;
    TSimplifiedCode* Target = nullptr;
    // A loop's step and test (a Pair shape): the test is the operation at After, run in the same
    // step.
    // An element access (Operator None): the array variable is A (BaseA Absolute or Frame), the
    // index operand B, a store's value operand C or the literal Value (held by its push, or the
    // constant's value with the property call in Target).
    const ScriptValue* Value = nullptr;
    // A call (Operator None): the call instruction is Last, the callee's prologue Target, the
    // caller's next instruction After and the call's argument count Store; its pushed operands
    // are A, B and C (Pushes of them). A return: the result's local is A (Pushes 1).
};

constexpr std::uint8_t kQuickMissLimit = 64;

// The operation of every instruction where none starts: [0] in code of the full form, [1] in code
// whose operations are lean. A record points to one of them until the link step gives it its own,
// so that a fused operation's bytes are not in the record of every instruction that has none.
inline TQuickOp kNoQuickOps[2] = {TQuickOp{}, TQuickOp{.Lean = true}};

// Builds the quick operation that starts at `code` (Shape None when no pattern fits).
TQuickOp BuildQuickOp(TSimplifiedCode* code);

// Makes the operation at `code` a loop's step and test where it is the step and the operation it
// goes on to is the test; once every instruction's operation is built.
void PairQuickOp(TSimplifiedCode* code);

// The operation of a step and test back to a single step, for good (its test handed over).
void UnpairQuickOp(TQuickOp& op);

// Whether no step of the linked code `list` (a unit's instructions in order, every jump and call
// target linked) reads a slot above the stack top that a fused operation's push wrote: then the
// operations may leave those slots as they are. The only such read is a call's output pushed
// after its return; the code qualifies when
//  - every inPushOutput follows a call at once (or another inPushOutput after one) and is no
//    jump target, so it reads what the call left at the output base: a host call's output is
//    the host's to write, and
//  - every script routine whose output is pushed that way returns on every path with at least
//    as many values above its locals as the pushes read (a function's `Result` pushed before its
//    return), so its output slots lie below the top when it returns, written by plain pushes;
//    the walk of the routine follows its jumps and the stack effect of each instruction and
//    refuses anything it cannot follow (try statements, a second prologue, host calls in code
//    with with-statement objects);
//  - no inGlobalPrepare but the first instruction raises the top over slots it does not write.
// A procedure called for a value (whose "output" is whatever lies above its locals) fails the
// second rule, and its unit keeps every push written.
bool QuickSlotsAboveTheTopUnread(const std::vector<TSimplifiedCode*>& list);

// A debug build writes this value into every slot a fused operation leaves as it is (unless the
// slot holds a rep) and checks that no step reads it; IsQuickPoison is False in an optimised
// build.
ScriptValue QuickPoison();
bool IsQuickPoison(const ScriptValue& value);
// Ends a debug build's run that read such a slot.
[[noreturn]] void QuickPoisonRead();

// A read of a stack slot, checked in a debug build.
inline const ScriptValue& CheckSlotRead(const ScriptValue& value) {
#ifndef NDEBUG
    if (IsQuickPoison(value)) [[unlikely]] QuickPoisonRead();
#endif
    return value;
}
inline ScriptValue& CheckSlotRead(ScriptValue& value) {
    CheckSlotRead(static_cast<const ScriptValue&>(value));
    return value;
}

}  // namespace dral
