#include "engine/core/quick_form.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/core/class_members.h"
#include "engine/core/simplified_code.h"
#include "engine/core/value.h"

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
    if (!op.After || (!op.Target && SinkOf(op.Tail) == TQuickSink::Jump)) return TQuickOp{};
    op.Shape = QuickShapeOf(TQuickFamily::Operation, op.Operator, op.Pushes, SinkOf(op.Tail));
    return op.Shape == TQuickShape::None ? TQuickOp{} : op;
}

// The array variable of a one-index element access at `code`: a global's or a local's (through a
// reference in it either way).
bool ElementAccess(const TSimplifiedCode* code, bool load, TQuickOp& op) {
    if (!code || code->vByte != 1) return false;
    switch (code->OpCode) {
        case inPushIdxVar: op.BaseA = TQuickBase::Frame; return load;
        case inPushGlobalIdxVar: op.BaseA = TQuickBase::Absolute; return load;
        case inStoreIdxVar:
        case inStoreIdxVarRef: op.BaseA = TQuickBase::Frame; return !load;
        case inStoreGlobalIdxVar: op.BaseA = TQuickBase::Absolute; return !load;
        default: return false;
    }
}

// A push of a value a store can take as it is: a variable's, an output's or a prepared literal.
bool ValueSource(TSimplifiedCode* code, TQuickOp& op) {
    switch (code->OpCode) {
        case inPushVar: op.BaseC = TQuickBase::Frame; break;
        case inPushGlobalVar: op.BaseC = TQuickBase::Absolute; break;
        case inPushOutput: op.BaseC = TQuickBase::Output; break;
        case inPushInteger:
        case inPushDouble:
        case inPushConst: op.Value = &code->Literal; return true;
        default: return false;
    }
    op.C = code->vInteger;
    return true;
}

// A named constant's read (True, False): a call of the constant's getter with no object or
// arguments, whose output the next instruction pushes.
bool ReadsConstant(const TSimplifiedCode* code) {
    return code->OpCode == inCallProc && code->vProc().code == &TdiProperty::ReadConstantProc && code->vInteger1 == 0 &&
           code->vByte == 0 && code->vProc().target;
}

// `a[i]` (pushed, or taken by a conditional jump) and `a[i] := v` with one index operand.
TQuickOp BuildElementOp(TSimplifiedCode* code) {
    TQuickOp op;
    if (OperandSource(code, op.BaseB, op.B) && ElementAccess(code->Next, true, op)) {
        op.A = code->Next->vInteger;
        op.Pushes = 1;
        op.Last = code->Next;
        op.After = PastJumps(op.Last->Next);
        TSimplifiedCode* tail = op.After;
        if (tail && (tail->OpCode == inJumpIfFalse || tail->OpCode == inJumpIfTrue)) {
            op.Tail = tail->OpCode == inJumpIfFalse ? TQuickTail::JumpIfFalse : TQuickTail::JumpIfTrue;
            op.Last = tail;
            op.After = PastJumps(tail->Next);
            op.Target = PastJumps(tail->Target());
            if (!op.After || !op.Target) return TQuickOp{};
            op.Shape = QuickShapeOf(TQuickFamily::ElementLoad, TQuickOperator::None, 1, TQuickSink::Jump);
        } else {
            if (!op.After) return TQuickOp{};
            op.Shape = QuickShapeOf(TQuickFamily::ElementLoad, TQuickOperator::None, 1, TQuickSink::Stack);
        }
        return op;
    }
    op = TQuickOp{};
    TSimplifiedCode* index = code;
    op.Pushes = 1;
    TSimplifiedCode* output = code->Next;
    if (output && ReadsConstant(code) && output->OpCode == inPushOutput && output->vInteger == 0 && output->Next &&
        OperandSource(output->Next, op.BaseB, op.B) && op.BaseB != TQuickBase::Output &&
        ElementAccess(output->Next->Next, false, op)) {
        // (The read moves the output base, so an output index is left to the plain steps.)
        op.Value = &static_cast<const TdiProperty*>(code->vProc().target)->Value();
        op.Target = code;
        index = output->Next;
        op.Pushes = 3;
    } else if (code->Next && ValueSource(code, op) && OperandSource(code->Next, op.BaseB, op.B) &&
        ElementAccess(code->Next->Next, false, op)) {
        index = code->Next;
        op.Pushes = 2;
    } else {
        op.Value = nullptr;
        if (!OperandSource(code, op.BaseB, op.B) || !ElementAccess(code->Next, false, op)) return TQuickOp{};
    }
    op.A = index->Next->vInteger;
    op.Last = index->Next;
    op.After = PastJumps(op.Last->Next);
    if (!op.After) return TQuickOp{};
    op.Shape = QuickShapeOf(TQuickFamily::ElementStore, TQuickOperator::None, op.Pushes, TQuickSink::Stack);
    return op;
}

// A call of a script routine whose prologue the link found, with up to three operand pushes
// before it; or a routine's return, with the push of a local before it.
TQuickOp BuildCallOp(TSimplifiedCode* code) {
    TQuickOp op;
    if (code->OpCode == inRet || (code->OpCode == inPushVar && code->Next && code->Next->OpCode == inRet)) {
        op.Pushes = code->OpCode == inPushVar ? 1 : 0;
        op.A = code->vInteger;
        op.Last = op.Pushes ? code->Next : code;
        op.Shape = QuickShapeOf(TQuickFamily::Return, TQuickOperator::None, op.Pushes, TQuickSink::Stack);
        return op;
    }
    TQuickBase* bases[3] = {&op.BaseA, &op.BaseB, &op.BaseC};
    std::int64_t* operands[3] = {&op.A, &op.B, &op.C};
    TSimplifiedCode* at = code;
    int pushes = 0;
    while (pushes < 3 && at && OperandSource(at, *bases[pushes], *operands[pushes])) {
        ++pushes;
        at = at->Next;
    }
    if (!at || at->OpCode != inCall) return TQuickOp{};
    TSimplifiedCode* entry = at->Target();
    // The run goes on after the callee's prologue (and after the call, in the caller).
    if (!entry || entry->OpCode != inPrepare || !entry->Next || !at->Next) return TQuickOp{};
    op.Pushes = static_cast<std::uint8_t>(pushes);
    op.Last = at;
    op.After = at->Next;
    op.Target = entry;
    op.Store = at->vByte;
    op.Shape = QuickShapeOf(TQuickFamily::Call, TQuickOperator::None, pushes, TQuickSink::Stack);
    return op;
}

}  // namespace

TQuickOp BuildQuickOp(TSimplifiedCode* code) {
    if (TQuickOp element = BuildElementOp(code); element.Shape != TQuickShape::None) return element;
    if (TQuickOp call = BuildCallOp(code); call.Shape != TQuickShape::None) return call;
    if (code->OpCode == inCopyVar) {
        TQuickOp op;
        op.A = code->vInteger;
        op.Store = code->vInteger2();
        op.Last = code;
        op.After = PastJumps(code->Next);
        if (op.After) op.Shape = QuickShapeOf(TQuickFamily::Copy, TQuickOperator::None, 0, TQuickSink::Stack);
        return op;
    }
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
    TQuickOp& step = *code->Quick;
    if (step.Shape == TQuickShape::None || step.Pushes != 2 ||
        (step.Operator != TQuickOperator::Add && step.Operator != TQuickOperator::Subtract) ||
        (step.Tail != TQuickTail::StoreLocal && step.Tail != TQuickTail::StoreGlobal)) {
        return;
    }
    TQuickOp& test = *step.After->Quick;
    if (&test == &step || test.Shape == TQuickShape::None || test.Pushes != 2 ||
        test.Operator < TQuickOperator::Equal || SinkOf(test.Tail) != TQuickSink::Jump) {
        return;
    }
    const TQuickShape pair = QuickShapeOf(TQuickFamily::Pair, step.Operator, 2, SinkOf(step.Tail), test.Operator);
    if (pair == TQuickShape::None) return;
    step.Shape = pair;
}

void UnpairQuickOp(TQuickOp& op) {
    op.Shape = WithShape(op).Shape;
}

namespace {

bool IsCallInstruction(TInstruction code) { return code == inCall || code == inCallProc || code == inCallClassProc; }

// Every instruction a jump, a try statement or a call of the code goes to (the instruction
// table marks the operands the link step turns into targets).
std::unordered_set<const TSimplifiedCode*> JumpTargets(const std::vector<TSimplifiedCode*>& list) {
    std::unordered_set<const TSimplifiedCode*> targets;
    for (const TSimplifiedCode* code : list) {
        if (code->OpCode >= kInstructionCount) continue;
        const std::uint16_t fields = InfoOf(code->OpCode).Fields;
        if (fields & opTarget) targets.insert(code->Target());
        if (fields & opTarget2) targets.insert(code->vPointer2());
    }
    return targets;
}

constexpr std::int32_t kUnfollowed = -1;
// Far more instructions than a routine's walk needs; a walk past it gives up.
constexpr std::size_t kWalkLimit = 1 << 20;

// The fewest values above its locals the routine at `entry` (its prologue) leaves at any of its
// returns, following every path from the prologue with the stack effect of each instruction;
// kUnfollowed for code the walk does not follow (an instruction whose effect it does not know,
// two paths meeting at different depths, a depth below the locals). `withObjects`: the code
// sets with-statement objects, which decide at run time whether a host call takes its object
// from the stack, so the walk does not follow host calls.
std::int32_t LeastReturnDepth(const TSimplifiedCode* entry, bool withObjects) {
    if (!entry || entry->OpCode != inPrepare || entry->vInteger < 0) return kUnfollowed;
    const std::int32_t locals = entry->vInteger;
    std::unordered_map<const TSimplifiedCode*, std::int32_t> depths;
    std::vector<std::pair<const TSimplifiedCode*, std::int32_t>> work{{entry->Next, locals}};
    std::int32_t least = std::numeric_limits<std::int32_t>::max();
    while (!work.empty()) {
        auto [code, depth] = work.back();
        work.pop_back();
        if (!code || depth < locals || depth > (1 << 24)) return kUnfollowed;
        if (auto [at, added] = depths.emplace(code, depth); !added) {
            if (at->second != depth) return kUnfollowed;
            continue;
        }
        if (depths.size() > kWalkLimit) return kUnfollowed;
        const TSimplifiedCode* next = code->Next;
        const TSimplifiedCode* jump = nullptr;
        std::int32_t after = depth;
        switch (code->OpCode) {
            case inRet:
                least = std::min(least, depth - locals);
                continue;
            case inJump:
                if (code->vByte != 0) return kUnfollowed;
                work.emplace_back(code->Target(), depth);
                continue;
            case inJumpIfFalse:
            case inJumpIfTrue:
            case inVarTest:
                after = depth - 1;
                jump = code->Target();
                break;
            case inVarTestInteger:
            case inVarTestDouble:
            case inVarTestString:
            case inVarTestVar: jump = code->Target(); break;
            case inCall: after = depth - code->vByte; break;
            case inDrop:
                if (code->vInteger < 0) return kUnfollowed;
                after = depth - code->vInteger;
                break;
            case inPushIdxVar:
            case inPushGlobalIdxVar: after = depth - code->vByte + 1; break;
            case inStoreIdxVar:
            case inStoreIdxVarRef:
            case inStoreGlobalIdxVar: after = depth - code->vByte - 1; break;
            // A host call pops its indexes, its arguments (a property write's value) and, on no
            // fixed instance, its object; its output lies at the top it had before.
            case inCallProc:
                if (withObjects) return kUnfollowed;
                after = depth - code->vInteger1 - (code->vByte == kPropertyWriteArgs ? 1 : code->vByte) -
                        (code->vInteger == -1 ? 1 : 0);
                break;
            case inCallClassProc: after = depth - code->vInteger1 - code->vByte; break;
            // Instructions whose paths or effects the walk does not follow, and those that raise
            // the top over slots they do not write.
            case inPrepare:
            case inGlobalPrepare:
            case inTestIfFalse:
            case inTestIfTrue:
            case inTryFinally:
            case inTryExcept:
            case inBreakPoint:
            case inAbort:
            case inExecFun:
            case inArrayOf:
            case inSaveStackValue:
            case inLoadStackValue: return kUnfollowed;
            default: {
                if (code->OpCode >= kInstructionCount) return kUnfollowed;
                const InstructionInfo& info = InfoOf(code->OpCode);
                if (info.Pops == kVariableEffect || info.Pushes == kVariableEffect) return kUnfollowed;
                after = depth - info.Pops + info.Pushes;
                break;
            }
        }
        if (jump) work.emplace_back(jump, after);
        work.emplace_back(next, after);
    }
    return least == std::numeric_limits<std::int32_t>::max() ? kUnfollowed : least;
}

constexpr std::int32_t kPoisonCode = 0x7D1A5EED;

}  // namespace

bool QuickSlotsAboveTheTopUnread(const std::vector<TSimplifiedCode*>& list) {
    const std::unordered_set<const TSimplifiedCode*> targets = JumpTargets(list);
    const bool withObjects =
        std::any_of(list.begin(), list.end(), [](const TSimplifiedCode* code) { return code->OpCode == inWithObject; });
    std::unordered_map<const TSimplifiedCode*, std::int32_t> returnDepths;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TSimplifiedCode* code = list[i];
        if (code->OpCode == inGlobalPrepare && i != 0) return false;
        if (code->OpCode != inPushOutput) continue;
        if (targets.contains(code) || code->vInteger < 0) return false;
        // The call this push reads the output of.
        std::size_t at = i;
        while (at > 0 && list[at - 1]->OpCode == inPushOutput && !targets.contains(list[at - 1])) --at;
        if (at == 0 || !IsCallInstruction(list[at - 1]->OpCode)) return false;
        const TSimplifiedCode* call = list[at - 1];
        if (call->OpCode != inCall) continue;
        const TSimplifiedCode* entry = call->Target();
        auto [found, added] = returnDepths.emplace(entry, kUnfollowed);
        if (added) found->second = LeastReturnDepth(entry, withObjects);
        if (found->second == kUnfollowed || found->second <= code->vInteger) return false;
    }
    return true;
}

void QuickPoisonRead() {
    std::fputs("a step read a stack slot that a fused operation left unwritten\n", stderr);
    std::abort();
}

ScriptValue QuickPoison() { return ScriptValue::ErrorCode(kPoisonCode); }

bool IsQuickPoison([[maybe_unused]] const ScriptValue& value) {
#ifdef NDEBUG
    return false;
#else
    return value.Kind() == varError && value.IntegerPayload() == kPoisonCode;
#endif
}

}  // namespace dral
