// Line breakpoints: installing them in a unit's machine, run-to-line stops, clean-up.
#include "engine/core/line_breaks.h"

#include <algorithm>

#include "engine/core/breakpoints.h"
#include "engine/core/script_code.h"
#include "engine/core/virtual_machine.h"

namespace dral {

// Destroying a line breakpoint deletes the instruction breakpoints it installed, so no machine is
// left holding one that would notify a freed object.
TdiScriptBreak::~TdiScriptBreak() { RemoveBreakPoints(); }

void TdiScriptBreak::SetLine(std::int32_t value) {
    // Setting the line it already has keeps the installed breakpoints and does no reinstall.
    if (value == FLine) return;
    FLine = value;
    UpdateBreakPoints();
}

// Removing first means repeated calls after each recompile leave one instruction breakpoint per
// unit rather than piling up duplicates. It installs in the owner's unit, then in each derived
// unit.
void TdiScriptBreak::UpdateBreakPoints() {
    RemoveBreakPoints();
    InstallIn(FOwner.Script());
    for (ScriptCode* unit : FOwner.DerivedUnits) InstallIn(*unit);
}

void TdiScriptBreak::InstallIn(ScriptCode& unit) {
    TdiVirtualMachine* machine = unit.VirtualMachine();
    // A unit without a machine, or one not yet compiled with expanded debug information and solved
    // addressing, is skipped silently; it gets its breakpoint at the next UpdateAll.
    if (!machine || !unit.ExpandedDebugInfo() || !unit.Compiled() || !unit.SolvedAddressing()) return;
    TSimplifiedCode* inst = machine->InstructionByLine(FLine);
    if (!inst) return;
    TdiScriptBreakPoint* breakPoint = machine->BreakPoints().InsertNormalBreak(inst);
    if (!breakPoint) return;
    // Registering this object as the notify target is what makes deleting the instruction
    // breakpoint call BreakpointDestroyed here.
    breakPoint->SetNotifyBreak(this);
    FBreakList.push_back(breakPoint);
    if (FAutoDestroy) breakPoint->SetKind(TBreakKind::LineTemporary);
}

void TdiScriptBreak::RemoveBreakPoints() {
    while (!FBreakList.empty()) {
        TdiScriptBreakPoint* breakPoint = FBreakList.back();
        // Deleting it calls BreakpointDestroyed, which takes it off the list.
        breakPoint->Machine()->BreakPoints().Delete(breakPoint);
        // The pop only happens when the deletion did not call back; it keeps the loop moving
        // either way.
        if (!FBreakList.empty() && FBreakList.back() == breakPoint) FBreakList.pop_back();
    }
}

void TdiScriptBreak::BreakpointDestroyed(TdiScriptBreakPoint* breakPoint) {
    std::erase(FBreakList, breakPoint);
}

// Free destroys this object, so nothing may touch its members after that call.
void TdiScriptBreak::TemporaryBreakProc(TdiMachineCall& call) {
    call.Machine().ScripterPauseAll();
    Free();
}

void TdiScriptBreak::Free() { FOwner.Delete(this); }

// --- the collection ---

TdiScriptBreaks::~TdiScriptBreaks() {
    while (!FItems.empty()) Delete(FItems.back().get());
}

TdiScriptBreak* TdiScriptBreaks::Add(bool autoDestroy) {
    FItems.push_back(std::make_unique<TdiScriptBreak>(*this, autoDestroy));
    return FItems.back().get();
}

void TdiScriptBreaks::Delete(TdiScriptBreak* item) {
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == item; });
    if (it == FItems.end()) return;
    // The item is moved out before erasing, so its destructor, which removes its instruction
    // breakpoints, runs only after it has left FItems, when owned goes out of scope. A pointer not
    // in the collection is ignored.
    std::unique_ptr<TdiScriptBreak> owned = std::move(*it);
    FItems.erase(it);
}

TdiScriptBreak* TdiScriptBreaks::FindByLine(std::int32_t line) const {
    for (const auto& item : FItems) {
        if (item->Line() == line) return item.get();
    }
    return nullptr;
}

void TdiScriptBreaks::ToggleBreak(std::int32_t line) {
    // A run-to-line breakpoint on the line is left alone: the toggle concerns the user's own.
    for (const auto& item : FItems) {
        if (item->Line() == line && !item->AutoDestroy()) {
            Delete(item.get());
            return;
        }
    }
    // Add defaults to autoDestroy false, so a toggle always creates a user breakpoint.
    Add()->SetLine(line);
}

void TdiScriptBreaks::DropAutoDestroy() {
    // Walking backwards means a deletion at i shifts no entry still to be visited; the size check
    // guards against a deletion having removed more than one item.
    for (std::size_t i = FItems.size(); i-- > 0;) {
        if (i < FItems.size() && FItems[i]->AutoDestroy()) Delete(FItems[i].get());
    }
}

void TdiScriptBreaks::UpdateAll() {
    // The breakpoints of the unit this one derives from are refreshed before this unit's own.
    if (OriginalBreaks) OriginalBreaks->UpdateAll();
    // Copied: a line breakpoint never frees itself while installing, but stay safe.
    std::vector<TdiScriptBreak*> items;
    for (const auto& item : FItems) items.push_back(item.get());
    for (TdiScriptBreak* item : items) item->UpdateBreakPoints();
}

}  // namespace dral
