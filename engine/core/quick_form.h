// The quick form of linked code: an operator with the pushes of its operands before it and the
// store or conditional jump after it, decoded once at link time into one fused operation kept
// in the record of its first instruction. The machine runs it in one step while no per-step work
// is due, for integer operands only; anything else (another kind, an overflow, a slot that is not
// ready, a value whose release may run host code) leaves the stack untouched and the first
// instruction runs the plain way, so every error, text and position still comes from there.
#pragma once

#include <cstdint>

namespace dral {

struct TSimplifiedCode;
class ScriptValue;

// Where an operand pushed by the operation comes from: a slot whose offset is added to 0 (a
// global), the frame base (a local) or the output base (a routine's result), or an Int64
// literal whose value the operand holds.
enum class TQuickBase : std::uint8_t { Absolute, Frame, Output, Literal };

// The fused operator.
enum class TQuickOperator : std::uint8_t {
    None,  // no quick form at this instruction
    Add,
    Subtract,
    Multiply,
    Div,
    Mod,
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
};

// What takes the operator's result: the stack, a variable store, or a conditional jump (which
// takes a comparison's result only).
enum class TQuickTail : std::uint8_t { Push, StoreLocal, StoreLocalRef, StoreGlobal, JumpIfFalse, JumpIfTrue };

// The form of an operation: its pushes (0 to 2, or 3 for a nested operator) and what takes its
// result (0 the stack, 1 a local's store, 2 a conditional jump, 3 a global's store).
constexpr int QuickFormIndex(int pushes, int tail) { return pushes * 4 + tail; }
constexpr int kQuickForms = 16;

// The machine's code for an operator in a form: one case each, 0 for none.
constexpr std::uint8_t QuickShape(TQuickOperator oper, int form) {
    return oper == TQuickOperator::None ? 0
                                        : static_cast<std::uint8_t>((static_cast<int>(oper) - 1) * kQuickForms + form + 1);
}

// A loop's step and test in one operation: an addition or subtraction of two pushed operands
// stored into a variable (1 a local, 3 a global), and the comparison of two pushed operands with
// a conditional jump that the run goes on to (what the end of a for loop compiles to). Their
// shapes follow the single operations'.
constexpr int kQuickPairBase = QuickShape(TQuickOperator::GreaterOrEqual, kQuickForms - 1) + 1;
constexpr std::uint8_t QuickPairShape(TQuickOperator step, int tail, TQuickOperator test) {
    return static_cast<std::uint8_t>(
        kQuickPairBase + ((step == TQuickOperator::Subtract ? 2 : 0) + (tail == 3 ? 1 : 0)) * 6 +
        (static_cast<int>(test) - static_cast<int>(TQuickOperator::Equal)));
}

// A one-index element access on an array variable (a global's or a local's): a load pushes the
// element at an index operand, or a conditional jump takes it (a Boolean element); a store
// writes a value (an operand, or one already on the stack) at an index operand. Their shapes
// follow the loop pairs'.
enum class TQuickElement : std::uint8_t { None, Load, Store };
constexpr int kQuickElementBase = kQuickPairBase + 4 * 6;
// global: the array is a global's; jump: a conditional jump takes the element (else it stays
// pushed).
constexpr std::uint8_t QuickElementLoadShape(bool global, bool jump) {
    return static_cast<std::uint8_t>(kQuickElementBase + (global ? 2 : 0) + (jump ? 1 : 0));
}
// pushes: 2 the operation pushes the value and the index, 1 the index only (the value is on the
// stack), 3 the value is a constant's read (the property call and the push of its output) before
// the index.
constexpr std::uint8_t QuickElementStoreShape(bool global, int pushes) {
    return static_cast<std::uint8_t>(kQuickElementBase + 4 + (global ? 3 : 0) + (pushes - 1));
}

// A call of a script routine known at link time with the pushes of its last arguments before it
// (0 to 3 operands, the slots A, B and C), and the callee's prologue: the run goes on in the
// callee. A return with the push of the routine's result before it (1) or without (0): the run
// goes on in the caller, with the caller's push of the callee's output when one follows. Their
// shapes follow the element accesses'.
constexpr int kQuickCallBase = kQuickElementBase + 10;
constexpr std::uint8_t QuickCallShape(int pushes) { return static_cast<std::uint8_t>(kQuickCallBase + pushes); }
constexpr std::uint8_t QuickReturnShape(int pushes) {
    return static_cast<std::uint8_t>(kQuickCallBase + 4 + pushes);
}
// A local's value copied into another local (what `Result := n` compiles to): the source is A,
// the destination's slot Store.
constexpr std::uint8_t kQuickCopyShape = kQuickCallBase + 6;
static_assert(kQuickCopyShape < 256, "shapes are bytes");

struct TQuickOp {
    // Which code of the machine runs the operation (0: no quick form here).
    std::uint8_t Shape = 0;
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
    // A loop's test that runs in the same step after this, its step (nil for a single one).
    TQuickOp* Then = nullptr;
    // An element access (Operator None): the array variable is A (BaseA Absolute or Frame), the
    // index operand B, a store's value operand C or the literal Value (held by its push, or the
    // constant's value with the property call in Target).
    TQuickElement Element = TQuickElement::None;
    const ScriptValue* Value = nullptr;
    // A call (Operator None): the call instruction is Last, the callee's prologue Target, the
    // caller's next instruction After and the call's argument count Store; its pushed operands
    // are A, B and C (Pushes of them). A return: the result's local is A (Pushes 1).
};

constexpr std::uint8_t kQuickMissLimit = 64;

// Builds the quick operation that starts at `code` (Operator None when no pattern fits).
TQuickOp BuildQuickOp(TSimplifiedCode* code);

// Makes the operation at `code` a loop's step and test where it is the step and the operation it
// goes on to is the test; once every instruction's operation is built.
void PairQuickOp(TSimplifiedCode* code);

// The operation of a step and test back to a single step, for good (its test handed over).
void UnpairQuickOp(TQuickOp& op);

}  // namespace dral
