#include "engine/core/quick_form.h"

#include "engine/core/simplified_code.h"

namespace dral {

namespace {

// Unconditional jumps that leave no try statement are passed at once; a chain is followed a
// few jumps deep (a jump onto itself stays as it is).
TSimplifiedCode* PastJumps(TSimplifiedCode* code) {
    for (int hops = 0; code && code->OpCode == inJump && code->vByte == 0 && hops < 4; ++hops) {
        code = code->Target();
    }
    return code;
}

// A push the operation can take as an operand: of a variable, an output or an Int64 literal
// (integer literals are Int64 unless unsigned, which the plain push keeps).
bool OperandSource(const TSimplifiedCode* code, TQuickBase& base, std::int64_t& operand) {
    operand = code->vInteger;
    switch (code->OpCode) {
        case inPushVar: base = TQuickBase::Frame; return true;
        case inPushGlobalVar: base = TQuickBase::Absolute; return true;
        case inPushOutput: base = TQuickBase::Output; return true;
        case inPushInteger:
            if (code->Literal.Kind() != varInt64) return false;
            base = TQuickBase::Literal;
            operand = code->Literal.Int64Payload();
            return true;
        default: return false;
    }
}

TQuickOperator OperatorOf(TInstruction code) {
    switch (code) {
        case inOperAdd: return TQuickOperator::Add;
        case inOperSub: return TQuickOperator::Subtract;
        case inOperMul: return TQuickOperator::Multiply;
        case inOperDiv: return TQuickOperator::Div;
        case inOperMod: return TQuickOperator::Mod;
        case inOperEqual: return TQuickOperator::Equal;
        case inOperNE: return TQuickOperator::NotEqual;
        case inOperLess: return TQuickOperator::Less;
        case inOperLE: return TQuickOperator::LessOrEqual;
        case inOperGreater: return TQuickOperator::Greater;
        case inOperGE: return TQuickOperator::GreaterOrEqual;
        default: return TQuickOperator::None;
    }
}

// The tail after the operator `last`: a conditional jump takes a comparison, a variable store any
// other result; without either the result stays pushed. Sets Tail, Store, Last, After, Target.
void SetTail(TQuickOp& op, TSimplifiedCode* last, bool comparison) {
    op.Last = last;
    op.After = PastJumps(last->Next);
    TSimplifiedCode* tail = op.After;
    if (tail && comparison && (tail->OpCode == inJumpIfFalse || tail->OpCode == inJumpIfTrue)) {
        op.Tail = tail->OpCode == inJumpIfFalse ? TQuickTail::JumpIfFalse : TQuickTail::JumpIfTrue;
        op.Last = tail;
        op.After = PastJumps(tail->Next);
        op.Target = PastJumps(tail->Target());
    } else if (tail && !comparison &&
               (tail->OpCode == inStoreVar || tail->OpCode == inStoreVarRef || tail->OpCode == inStoreGlobalVar)) {
        op.Tail = tail->OpCode == inStoreVar      ? TQuickTail::StoreLocal
                  : tail->OpCode == inStoreVarRef ? TQuickTail::StoreLocalRef
                                                  : TQuickTail::StoreGlobal;
        op.Store = tail->vInteger;
        op.Last = tail;
        op.After = PastJumps(tail->Next);
    }
}

// Sets the shape from the operator, the pushes and the tail. An operation that would end the
// code (no instruction after it, or a jump to nowhere) is left to the plain steps, so a quick
// run always has an instruction to go on with.
TQuickOp WithShape(TQuickOp op) {
    if (!op.After || (!op.Target && (op.Tail == TQuickTail::JumpIfFalse || op.Tail == TQuickTail::JumpIfTrue))) {
        return TQuickOp{};
    }
    int tail = 0;
    switch (op.Tail) {
        case TQuickTail::Push: tail = 0; break;
        case TQuickTail::StoreLocal:
        case TQuickTail::StoreLocalRef: tail = 1; break;
        case TQuickTail::JumpIfFalse:
        case TQuickTail::JumpIfTrue: tail = 2; break;
        case TQuickTail::StoreGlobal: tail = 3; break;
    }
    op.Shape = QuickShape(op.Operator, QuickFormIndex(op.Pushes, tail));
    return op;
}

}  // namespace

TQuickOp BuildQuickOp(TSimplifiedCode* code) {
    TQuickOp op;
    TQuickBase bases[2] = {TQuickBase::Absolute, TQuickBase::Absolute};
    std::int64_t operands[2] = {0, 0};
    int loads = 0;
    TSimplifiedCode* at = code;
    while (loads < 2 && at && OperandSource(at, bases[loads], operands[loads])) {
        ++loads;
        at = at->Next;
    }
    if (!at) return TQuickOp{};
    if (loads == 2) {
        // a (b Inner c) Operator: a third load, an integer operator on b and c, and the operator
        // that takes a and that result.
        TSimplifiedCode* inner = at->Next;
        TSimplifiedCode* outer = inner ? inner->Next : nullptr;
        if (outer && OperandSource(at, op.BaseC, op.C)) {
            const TQuickOperator innerOper = OperatorOf(inner->OpCode);
            const TQuickOperator outerOper = OperatorOf(outer->OpCode);
            if (innerOper != TQuickOperator::None && innerOper < TQuickOperator::Equal &&
                outerOper != TQuickOperator::None) {
                op.Operator = outerOper;
                op.Inner = innerOper;
                op.Pushes = 3;
                op.BaseA = bases[0];
                op.A = operands[0];
                op.BaseB = bases[1];
                op.B = operands[1];
                SetTail(op, outer, outerOper >= TQuickOperator::Equal);
                return WithShape(op);
            }
        }
        op = TQuickOp{};
    }
    const TQuickOperator oper = OperatorOf(at->OpCode);
    if (oper == TQuickOperator::None) return TQuickOp{};
    op.Operator = oper;
    op.Pushes = static_cast<std::uint8_t>(loads);
    // Two loads are operands a and b; one load is b with a on top of the stack; none takes both
    // from the stack.
    if (loads == 2) {
        op.BaseA = bases[0];
        op.A = operands[0];
    }
    if (loads >= 1) {
        op.BaseB = bases[loads - 1];
        op.B = operands[loads - 1];
    }
    SetTail(op, at, oper >= TQuickOperator::Equal);
    // An operator alone is one plain step already.
    if (loads == 0 && op.Tail == TQuickTail::Push) return TQuickOp{};
    return WithShape(op);
}

void PairQuickOp(TSimplifiedCode* code) {
    TQuickOp& step = code->Quick;
    if (!step.Shape || step.Pushes != 2 ||
        (step.Operator != TQuickOperator::Add && step.Operator != TQuickOperator::Subtract) ||
        (step.Tail != TQuickTail::StoreLocal && step.Tail != TQuickTail::StoreGlobal)) {
        return;
    }
    TQuickOp& test = step.After->Quick;
    if (&test == &step || !test.Shape || test.Pushes != 2 || test.Operator < TQuickOperator::Equal ||
        (test.Tail != TQuickTail::JumpIfFalse && test.Tail != TQuickTail::JumpIfTrue)) {
        return;
    }
    step.Then = &test;
    step.Shape = QuickPairShape(step.Operator, step.Tail == TQuickTail::StoreGlobal ? 3 : 1, test.Operator);
}

void UnpairQuickOp(TQuickOp& op) {
    op.Then = nullptr;
    op.Shape = WithShape(op).Shape;
}

}  // namespace dral
