// Line breakpoints of a script unit: each names a source line and re-creates its instruction
// breakpoints in the unit's machine whenever the unit's code is rebuilt, so they survive
// recompiles. A run-to-line breakpoint (AutoDestroy) stops once and frees itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace dral {

class ScriptCode;
class TdiScriptBreakPoint;
class TdiScriptBreaks;
class TdiMachineCall;
class TdiVirtualMachine;

class TdiScriptBreak {
public:
    TdiScriptBreak(TdiScriptBreaks& owner, bool autoDestroy) : FOwner(owner), FAutoDestroy(autoDestroy) {}
    ~TdiScriptBreak();
    TdiScriptBreak(const TdiScriptBreak&) = delete;
    TdiScriptBreak& operator=(const TdiScriptBreak&) = delete;

    // 1-based source line; -1 until set.
    std::int32_t Line() const { return FLine; }
    // Stores a different line and re-installs the breakpoint there.
    void SetLine(std::int32_t value);
    bool AutoDestroy() const { return FAutoDestroy; }
    const std::vector<TdiScriptBreakPoint*>& BreakList() const { return FBreakList; }

    void UpdateBreakPoints();
    void RemoveBreakPoints();
    // A run-to-line stop: pauses the scripter without a pause event, restores the code and
    // frees this line breakpoint.
    void TemporaryBreakProc(TdiMachineCall& call);
    // Frees this line breakpoint (it leaves its collection).
    void Free();
    // An instruction breakpoint it created is going away.
    void BreakpointDestroyed(TdiScriptBreakPoint* breakPoint);

private:
    TdiScriptBreaks& FOwner;
    std::int32_t FLine = -1;
    std::vector<TdiScriptBreakPoint*> FBreakList;
    bool FAutoDestroy = false;

    void InstallIn(ScriptCode& unit);
};

class TdiScriptBreaks {
public:
    explicit TdiScriptBreaks(ScriptCode& script) : FScript(script) {}
    ~TdiScriptBreaks();
    TdiScriptBreaks(const TdiScriptBreaks&) = delete;
    TdiScriptBreaks& operator=(const TdiScriptBreaks&) = delete;

    ScriptCode& Script() const { return FScript; }
    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    TdiScriptBreak* GetItem(std::int32_t i) const { return FItems[i].get(); }
    TdiScriptBreak* Add(bool autoDestroy = false);
    void Delete(TdiScriptBreak* item);
    TdiScriptBreak* FindByLine(std::int32_t line) const;
    // Frees the line's breakpoint when there is one, else adds one there.
    void ToggleBreak(std::int32_t line);
    // Re-installs every line breakpoint; the unit calls it after each compile, once its debug
    // information is expanded.
    void UpdateAll();
    // Frees the run-to-line breakpoints (their run has ended without reaching them).
    void DropAutoDestroy();

    // Units derived from this one (script-based classes), in which line breakpoints install
    // too, and the unit this one derives from, whose breakpoints UpdateAll refreshes first.
    std::vector<ScriptCode*> DerivedUnits;
    TdiScriptBreaks* OriginalBreaks = nullptr;

private:
    ScriptCode& FScript;
    std::vector<std::unique_ptr<TdiScriptBreak>> FItems;
};

}  // namespace dral
