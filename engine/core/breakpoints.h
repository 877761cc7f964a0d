// Instruction breakpoints. A breakpoint patches one compiled instruction in place into
// inBreakPoint whose Next is a saved copy of the unpatched instruction, so a hit runs the break
// procedure, then the instruction's own operation from the copy, then its successor. Several
// breakpoints on one instruction share one saved copy and one patch (a stack), so they can be
// removed in any order. Saved copies live until the collection is cleared: the machine may be
// paused on one while its breakpoint goes away.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/simplified_code.h"

namespace dral {

class TdiMachineCall;
class TdiVirtualMachine;
class TdiScriptBreak;
class TdiScriptBreakPoints;

enum class TBreakKind : std::uint8_t {
    Normal,         // counts a pass, pauses, fires the breakpoint-stop event
    Temporary,      // pauses once and frees itself (run to point)
    LineTemporary,  // hands the stop to its line breakpoint (run to line)
};

class TdiScriptBreakPoint {
public:
    TdiScriptBreakPoint(TdiScriptBreakPoints& owner) : FOwner(owner) {}
    ~TdiScriptBreakPoint();
    TdiScriptBreakPoint(const TdiScriptBreakPoint&) = delete;
    TdiScriptBreakPoint& operator=(const TdiScriptBreakPoint&) = delete;

    // The instruction as it was before patching (nil while nothing is patched).
    const TSimplifiedCode* OriginalInst() const { return FOriginalInst; }
    TSimplifiedCode* BreakInst() const { return FBreakInst; }
    std::int32_t PassCount() const { return FPassCount; }
    void SetPassCount(std::int32_t value) { FPassCount = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    bool AutoDestroy() const { return FAutoDestroy; }
    void SetAutoDestroy(bool value) { FAutoDestroy = value; }
    TdiScriptBreak* NotifyBreak() const { return FNotifyBreak; }
    void SetNotifyBreak(TdiScriptBreak* value) { FNotifyBreak = value; }
    TBreakKind Kind() const { return FKind; }
    // Changes what a hit does; the patched instruction's procedure follows.
    void SetKind(TBreakKind kind);
    TdiVirtualMachine* Machine() const;

    // Moves this breakpoint onto `inst` (undoing its previous patch first).
    void SetBreakInst(TSimplifiedCode* inst);
    // Undoes this breakpoint's patch; the instruction is restored once no breakpoint is left
    // on it, and a machine about to run the saved copy runs the restored instruction instead.
    void RemoveBreak();

    // The procedures a patched instruction calls (target: the breakpoint).
    static void NormalBreakProc(void* target, TdiMachineCall& call);
    static void TemporaryBreakProc(void* target, TdiMachineCall& call);
    static void LineTemporaryBreakProc(void* target, TdiMachineCall& call);

private:
    friend class TdiScriptBreakPoints;
    TdiScriptBreakPoints& FOwner;
    const TSimplifiedCode* FOriginalInst = nullptr;
    TSimplifiedCode* FBreakInst = nullptr;
    std::int32_t FPassCount = 0;
    bool FEnabled = true;
    bool FAutoDestroy = false;
    TBreakKind FKind = TBreakKind::Normal;
    TdiScriptBreak* FNotifyBreak = nullptr;
};

class TdiScriptBreakPoints {
public:
    explicit TdiScriptBreakPoints(TdiVirtualMachine& machine) : FMachine(machine) {}
    ~TdiScriptBreakPoints();
    TdiScriptBreakPoints(const TdiScriptBreakPoints&) = delete;
    TdiScriptBreakPoints& operator=(const TdiScriptBreakPoints&) = delete;

    TdiVirtualMachine& Machine() const { return FMachine; }
    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    TdiScriptBreakPoint* GetItem(std::int32_t i) const { return FItems[i].get(); }
    // A new breakpoint that patches nothing yet.
    TdiScriptBreakPoint* Add();
    // Frees the breakpoint (restoring its instruction first).
    void Delete(TdiScriptBreakPoint* breakPoint);

    // Nil for nil. A routine prologue passes the breakpoint on to its next instruction when
    // that lies on the same line, else nothing is set.
    TdiScriptBreakPoint* InsertNormalBreak(TSimplifiedCode* target);
    // As InsertNormalBreak, then the breakpoint stops once and frees itself; nil (and nothing
    // patched) when no breakpoint could be set.
    TdiScriptBreakPoint* InsertTempBreak(TSimplifiedCode* target);
    // Removes the newest normal breakpoint on the target (same prologue rule); False when the
    // target holds none.
    bool RemoveBreakPoint(TSimplifiedCode* target);
    // The first breakpoint whose saved instruction lies on `line` (1-based), or nil.
    TdiScriptBreakPoint* BreakPointByLine(std::int32_t line) const;
    // The breakpoints on one instruction, oldest first (empty when unpatched).
    std::vector<TdiScriptBreakPoint*> BreakPointsAt(const TSimplifiedCode* inst) const;

    // Frees the temporary breakpoints (a run that never reached them has ended).
    void DropTemporary();
    // Frees every breakpoint, restoring the code, then the saved copies. The code must still
    // exist.
    void Clear();
    // Frees everything without touching the code (the code is being disposed).
    void Forget();
    // Whether no instruction of any unit is patched now: the quick form of linked code runs only
    // then, since a patch may sit on any instruction a fused operation covers.
    static bool NonePatched() { return PatchedAnywhere.load(std::memory_order_relaxed) == 0; }

private:
    friend class TdiScriptBreakPoint;
    struct Patch {
        TSimplifiedCode* original = nullptr;        // saved copy, owned by FSaved
        std::vector<TdiScriptBreakPoint*> stack;    // oldest first
    };

    TdiVirtualMachine& FMachine;
    std::vector<std::unique_ptr<TdiScriptBreakPoint>> FItems;
    std::unordered_map<TSimplifiedCode*, Patch> FPatches;
    std::vector<std::unique_ptr<TSimplifiedCode>> FSaved;

    inline static std::atomic<std::int32_t> PatchedAnywhere{0};
    void ClearPatches();

    static TSimplifiedCode* ResolveTarget(TSimplifiedCode* target);
    void Attach(TdiScriptBreakPoint* breakPoint, TSimplifiedCode* inst);
    void Detach(TdiScriptBreakPoint* breakPoint);
    void Repatch(TSimplifiedCode* inst, const Patch& patch);
    // A patched instruction ran: counts, frees and pauses for every breakpoint on it.
    void Hit(TSimplifiedCode* inst);
};

}  // namespace dral
