// Instruction breakpoints: patching, the per-instruction stack, hits and clean-up.
#include "engine/core/breakpoints.h"

#include <algorithm>

#include "engine/core/line_breaks.h"
#include "engine/core/virtual_machine.h"

namespace dral {

namespace {

// The callback is chosen from the top breakpoint's kind. All three kinds end in NormalBreakProc,
// which hands the hit to the collection.
TMachineProc ProcOf(TdiScriptBreakPoint* breakPoint) {
    switch (breakPoint->Kind()) {
        case TBreakKind::Temporary: return {&TdiScriptBreakPoint::TemporaryBreakProc, breakPoint};
        case TBreakKind::LineTemporary:
            return {&TdiScriptBreakPoint::LineTemporaryBreakProc, breakPoint};
        case TBreakKind::Normal: break;
    }
    return {&TdiScriptBreakPoint::NormalBreakProc, breakPoint};
}

}  // namespace

// --- one breakpoint ---

TdiScriptBreakPoint::~TdiScriptBreakPoint() {
    // The instruction is unpatched first, and then the line breakpoint that owns this one, if any,
    // is told.
    RemoveBreak();
    if (FNotifyBreak) FNotifyBreak->BreakpointDestroyed(this);
}

TdiVirtualMachine* TdiScriptBreakPoint::Machine() const { return &FOwner.Machine(); }

void TdiScriptBreakPoint::SetKind(TBreakKind kind) {
    FKind = kind;
    // The instruction's proc depends on the top breakpoint's kind, so a placed breakpoint is
    // repatched. at() throws if the instruction is not patched.
    if (FBreakInst) FOwner.Repatch(FBreakInst, FOwner.FPatches.at(FBreakInst));
}

void TdiScriptBreakPoint::SetBreakInst(TSimplifiedCode* inst) {
    // Moving to another instruction detaches from the old one first; a null instruction only
    // removes the breakpoint.
    RemoveBreak();
    if (inst) FOwner.Attach(this, inst);
}

void TdiScriptBreakPoint::RemoveBreak() {
    if (FBreakInst) FOwner.Detach(this);
}

void TdiScriptBreakPoint::NormalBreakProc(void* target, TdiMachineCall& call) {
    auto* self = static_cast<TdiScriptBreakPoint*>(target);
    // FBreakInst is null after Detach or Forget, so a late call does nothing.
    if (self->FBreakInst) self->FOwner.Hit(self->FBreakInst);
}
void TdiScriptBreakPoint::TemporaryBreakProc(void* target, TdiMachineCall& call) {
    NormalBreakProc(target, call);
}
void TdiScriptBreakPoint::LineTemporaryBreakProc(void* target, TdiMachineCall& call) {
    NormalBreakProc(target, call);
}

// --- the collection ---

TdiScriptBreakPoints::~TdiScriptBreakPoints() { Clear(); }

TdiScriptBreakPoint* TdiScriptBreakPoints::Add() {
    // FItems owns each breakpoint; the returned pointer stays valid until Delete.
    FItems.push_back(std::make_unique<TdiScriptBreakPoint>(*this));
    return FItems.back().get();
}

void TdiScriptBreakPoints::Delete(TdiScriptBreakPoint* breakPoint) {
    auto it = std::find_if(FItems.begin(), FItems.end(),
                           [&](const auto& item) { return item.get() == breakPoint; });
    // Pointers not in the list are ignored.
    if (it == FItems.end()) return;
    // Taken out of the list first, so that the line breakpoint it notifies finds a
    // consistent collection.
    std::unique_ptr<TdiScriptBreakPoint> owned = std::move(*it);
    // When `owned` goes out of scope, the destructor unpatches the instruction and notifies the
    // line breakpoint.
    FItems.erase(it);
}

TSimplifiedCode* TdiScriptBreakPoints::ResolveTarget(TSimplifiedCode* target) {
    if (!target) return nullptr;
    // A patched prologue is still a prologue: its saved copy tells.
    if (target->OpCode == inPrepare) {
        // A prologue target moves the breakpoint to the next instruction, but only when it is on
        // the same line; otherwise no breakpoint is placed.
        TSimplifiedCode* next = target->Next;
        if (!next || LineNumberFromInstruction(next) != LineNumberFromInstruction(target)) return nullptr;
        return next;
    }
    return target;
}

TdiScriptBreakPoint* TdiScriptBreakPoints::InsertNormalBreak(TSimplifiedCode* target) {
    TSimplifiedCode* inst = ResolveTarget(target);
    // An unresolvable target gives null, and no breakpoint is created.
    if (!inst) return nullptr;
    // The link step walks the list by position and resolves jumps by index, so it must see
    // the code unpatched: link first (a breakpoint set right after a compile).
    if (!FMachine.Script().SolvedAddressing()) FMachine.SolveAbsoluteAddressing();
    TdiScriptBreakPoint* breakPoint = Add();
    breakPoint->SetBreakInst(inst);
    return breakPoint;
}

TdiScriptBreakPoint* TdiScriptBreakPoints::InsertTempBreak(TSimplifiedCode* target) {
    TdiScriptBreakPoint* breakPoint = InsertNormalBreak(target);
    // The breakpoint is created as normal and then switched, which repatches it with the temporary
    // proc.
    if (breakPoint) breakPoint->SetKind(TBreakKind::Temporary);
    return breakPoint;
}

// Only the most recently stacked Normal breakpoint is deleted. The result is false when the
// instruction is unpatched or holds only temporary breakpoints.
bool TdiScriptBreakPoints::RemoveBreakPoint(TSimplifiedCode* target) {
    TSimplifiedCode* inst = ResolveTarget(target);
    if (!inst || inst->OpCode != inBreakPoint) return false;
    auto found = FPatches.find(inst);
    if (found == FPatches.end()) return false;
    const auto& stack = found->second.stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->Kind() == TBreakKind::Normal) {
            Delete(*it);
            return true;
        }
    }
    return false;
}

TdiScriptBreakPoint* TdiScriptBreakPoints::BreakPointByLine(std::int32_t line) const {
    for (const auto& item : FItems) {
        // `line` is one-based, the stored line number plus one, read from the saved copy. The
        // first match in FItems order wins.
        if (item->FOriginalInst && LineNumberFromInstruction(item->FOriginalInst) + 1 == line) {
            return item.get();
        }
    }
    return nullptr;
}

std::vector<TdiScriptBreakPoint*> TdiScriptBreakPoints::BreakPointsAt(const TSimplifiedCode* inst) const {
    auto found = FPatches.find(const_cast<TSimplifiedCode*>(inst));
    // A copy of the stack is returned, so later attaches and detaches do not change it.
    return found == FPatches.end() ? std::vector<TdiScriptBreakPoint*>{} : found->second.stack;
}

void TdiScriptBreakPoints::Attach(TdiScriptBreakPoint* breakPoint, TSimplifiedCode* inst) {
    Patch& patch = FPatches[inst];
    // The first breakpoint on an instruction saves a copy, kept in FSaved until Clear or Forget,
    // and counts the instruction once in PatchedAnywhere. Later ones are only pushed onto the
    // stack.
    if (!patch.original) {
        PatchedAnywhere.fetch_add(1, std::memory_order_relaxed);
        FSaved.push_back(std::make_unique<TSimplifiedCode>(*inst));
        patch.original = FSaved.back().get();
    }
    patch.stack.push_back(breakPoint);
    breakPoint->FBreakInst = inst;
    breakPoint->FOriginalInst = patch.original;
    Repatch(inst, patch);
}

void TdiScriptBreakPoints::Repatch(TSimplifiedCode* inst, const Patch& patch) {
    TdiScriptBreakPoint* top = patch.stack.back();
    inst->OpCode = inBreakPoint;
    // The data and the proc come from the last attached breakpoint.
    inst->vPointer = top;
    inst->SetProc(ProcOf(top));
    // Next points at the saved copy, so after the break proc the original instruction runs.
    inst->Next = patch.original;
}

void TdiScriptBreakPoints::Detach(TdiScriptBreakPoint* breakPoint) {
    TSimplifiedCode* inst = breakPoint->FBreakInst;
    breakPoint->FBreakInst = nullptr;
    auto found = FPatches.find(inst);
    if (found == FPatches.end()) return;
    Patch& patch = found->second;
    std::erase(patch.stack, breakPoint);
    // If other breakpoints remain, the instruction is repatched for the new top.
    if (!patch.stack.empty()) {
        Repatch(inst, patch);
        return;
    }
    TSimplifiedCode* original = patch.original;
    *inst = *original;
    FPatches.erase(found);
    PatchedAnywhere.fetch_sub(1, std::memory_order_relaxed);
    // If the machine was about to run the saved copy, it is sent to the restored instruction
    // instead.
    if (FMachine.NextInstruction() == original) FMachine.SetNextInstruction(inst);
}

void TdiScriptBreakPoints::Hit(TSimplifiedCode* inst) {
    auto found = FPatches.find(inst);
    if (found == FPatches.end()) return;
    // The stack is copied because the Delete calls below change it.
    const std::vector<TdiScriptBreakPoint*> stack = found->second.stack;
    bool normal = false, temporary = false;
    std::vector<TdiScriptBreak*> lines;
    for (TdiScriptBreakPoint* breakPoint : stack) {
        switch (breakPoint->Kind()) {
            case TBreakKind::Normal:
                ++breakPoint->FPassCount;
                normal = true;
                break;
            case TBreakKind::Temporary: temporary = true; break;
            case TBreakKind::LineTemporary:
                // Several line-temporary breakpoints of one line breakpoint notify it only once.
                // For a stack of [Normal, Temporary, LineTemporary A, LineTemporary A], the pass
                // count rises by one, the temporary is deleted, A is notified once, and the run
                // pauses with a breakpoint stop.
                if (breakPoint->FNotifyBreak &&
                    std::find(lines.begin(), lines.end(), breakPoint->FNotifyBreak) == lines.end()) {
                    lines.push_back(breakPoint->FNotifyBreak);
                }
                break;
        }
    }
    // One stop for the whole stack: the temporary breakpoints have done their work, and a
    // normal one still on the instruction must not stop the resumed run a second time (the
    // machine goes on from the saved copy while any breakpoint remains).
    for (TdiScriptBreakPoint* breakPoint : stack) {
        if (breakPoint->Kind() == TBreakKind::Temporary) Delete(breakPoint);
    }
    for (TdiScriptBreak* line : lines) line->TemporaryBreakProc(FMachine);
    if (normal) {
        FMachine.SetPaused(true);
        FMachine.ScripterBreakpointStop();
    } else if (temporary) {
        FMachine.SetPaused(true);
    }
}

void TdiScriptBreakPoints::DropTemporary() {
    // The temporaries are collected first because Delete erases from FItems.
    std::vector<TdiScriptBreakPoint*> temporary;
    for (const auto& item : FItems) {
        if (item->Kind() == TBreakKind::Temporary) temporary.push_back(item.get());
    }
    for (TdiScriptBreakPoint* breakPoint : temporary) Delete(breakPoint);
}

void TdiScriptBreakPoints::Clear() {
    while (!FItems.empty()) Delete(FItems.back().get());
    ClearPatches();
    FSaved.clear();
}

void TdiScriptBreakPoints::ClearPatches() {
    // Each patched instruction added one to PatchedAnywhere, so the count is lowered by the number
    // of patches.
    PatchedAnywhere.fetch_sub(static_cast<std::int32_t>(FPatches.size()), std::memory_order_relaxed);
    FPatches.clear();
}

void TdiScriptBreakPoints::Forget() {
    ClearPatches();
    // FBreakInst is cleared before the deletes so that the destructors skip Detach; the patched
    // instructions are left as they are and only the bookkeeping is dropped.
    for (const auto& item : FItems) item->FBreakInst = nullptr;
    while (!FItems.empty()) Delete(FItems.back().get());
    FSaved.clear();
}

}  // namespace dral
