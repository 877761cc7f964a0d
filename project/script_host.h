// `TScriptHost`: the workbench's script host without a window. It owns the Pascal scripter, the
// debugging project, the host object `DRAL` and the objects scripts see beside it (`State`,
// `DynamicUIConfiguration`, `Utilities`, the colour, annotation and state constants), sets them
// up in the workbench's fixed order, and offers the run and debug steps the window's commands
// call: compiling with the editor's executable lines and breakpoints as line sets, the six
// entry runs with their log lines, stepping, pausing and halting, and the run state the
// commands enable themselves by. What the window shows reaches it through callbacks.
//
// Lines here are counted from 0, as the editor counts them; the engine counts from 1.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "platform/callback.h"
#include "platform/ustring.h"

namespace dral {

class IMessageDialog;
class JSONAuditStepStateData;
class JSONDynamicUIConfiguration;
class TDataAccessor;
class TDataAccessorUtilities;
class TdiCustomScripter;
class TdiMachineCall;
class TdiRarorezo;
class TProject;

// What the six entry runs differ in.
struct TEntryRun {
    enum class Result { None, IsComplete, HandleState };
    const char* routine;
    // The log line before the run.
    const char* startLine;
    // Audit-step runs clear the step's HTML before the call and may open its info window after.
    bool auditStep;
    Result result;
};

inline constexpr TEntryRun kRunCalculate{"Calculate", "Processing procedure Calculate", false,
                                         TEntryRun::Result::None};
inline constexpr TEntryRun kRunIsComplete{"IsComplete", "Processing function IsComplete", true,
                                          TEntryRun::Result::IsComplete};
inline constexpr TEntryRun kRunHandleState{"HandleState", "Processing function HandleState", true,
                                           TEntryRun::Result::HandleState};
inline constexpr TEntryRun kRunHandleClicked{"HandleClicked", "Processing procedure HandleClicked", true,
                                             TEntryRun::Result::None};
inline constexpr TEntryRun kRunHandleClickedLeft{"HandleClickedLeft", "Processing procedure HandleClickedLeft",
                                                 true, TEntryRun::Result::None};
inline constexpr TEntryRun kRunHandleClickedInfo{"HandleClickedInfo", "Processing procedure HandleClickedInfo",
                                                 true, TEntryRun::Result::None};

// What a compile leaves for the editor to draw.
struct TCompiledLines {
    // Lines that hold code a breakpoint can stop at, ascending.
    std::vector<int> executable;
    // The breakpoint lines the engine took, ascending; a line without code is not among them.
    std::vector<int> breakpoints;
};

// Which debug commands act in a run state. "Run Calculate" acts when idle or paused, like the
// steps; the other five entry runs and the breakpoint toggle always act and are not listed.
struct TDebugCommandStates {
    bool run, stepOver, traceInto, runTo, runUntilReturn, showExecutionPoint, pause, reset;
    friend bool operator==(const TDebugCommandStates&, const TDebugCommandStates&) = default;
};

// The states with nothing running (`running` false) or with a run paused or unpaused.
TDebugCommandStates DebugCommandStates(bool running, bool paused);

// A compile or runtime error as the scripter reports it: its message and its position in the
// engine's counting (row from 1).
using TScriptErrorCallback = TCallback<void(const std::string& message, int row, int col)>;

class TScriptHost {
public:
    // Creates the scripter and the project, hooks the scripter's debug hook and error events,
    // removes the workbench's restricted routines and classes, and registers the objects,
    // classes and constants. The engine libraries and the screen binding, when wanted, are
    // started before. The types of the model and project layers must be registered.
    explicit TScriptHost(IMessageDialog& messages);
    // The scripter goes first: its machines may still refer to the objects registered with it.
    ~TScriptHost();
    TScriptHost(const TScriptHost&) = delete;
    TScriptHost& operator=(const TScriptHost&) = delete;

    TdiRarorezo& Scripter() { return *scripter_; }
    const TdiRarorezo& Scripter() const { return *scripter_; }
    TProject& Project() { return *project_; }
    TDataAccessor& Accessor() { return *accessor_; }
    JSONAuditStepStateData& State() { return *state_; }
    JSONDynamicUIConfiguration& DynamicUIConfiguration() { return *dynamicUIConfiguration_; }
    TDataAccessorUtilities& Utilities() { return *utilities_; }

    // --- what the window shows ---
    // Log lines go through the project's OnLog (sender: the project), as the host object's do;
    // set it with Project().SetOnLog.
    // A compile or runtime error, after its log line.
    TScriptErrorCallback OnScriptError;
    // The debug hook: called again and again while a run is paused, until the pause ends.
    // Unset, a pause ends at once.
    TCallback<void()> OnPause;
    // Called now and then during an unpaused run (the machine's yield hook).
    TCallback<void(TdiMachineCall& call)> OnYield;
    // A run this host started has ended, normally or by an exception, before its result is
    // logged.
    TCallback<void()> OnRunEnded;
    // An audit-step run asked for its info window: the HTML it left.
    TCallback<void(const std::string& html)> OnShowAuditStepInfo;

    // --- compiling ---
    // Halts a run. False: the halted run is still unwinding below the caller (it was paused in
    // the debug hook), and its code cannot be replaced before it has ended.
    bool Halt();
    // Compiles `source`, sets the breakpoints on `breakpointLines` and answers the lines the
    // editor marks. A compile error is logged, reported through OnScriptError and raises the
    // silent abort.
    TCompiledLines Compile(const UString& source, const std::vector<int>& breakpointLines);
    bool Compiled() const;

    // --- breakpoints ---
    // Toggles the engine's breakpoint on `line`; answers whether the line now counts as having
    // one. A line without code counts until the next compile, which drops it.
    bool ToggleBreakpoint(int line);
    // The lines that count as having a breakpoint, ascending.
    const std::vector<int>& Breakpoints() const { return breakpoints_; }

    // --- running ---
    bool Running() const;
    bool Paused() const;
    TDebugCommandStates CommandStates() const { return DebugCommandStates(Running(), Paused()); }
    // The line of the next instruction of a run; -1: none.
    int ExecutionLine() const;
    // Whether a run is paused at a line of the compiled code, where watches can be evaluated.
    bool PausedAtCode() const;

    // Starts entry run `run` with its log lines: the start line, the result lines, and for an
    // audit-step run the info window when the script asked for it. Called while a run is
    // paused (from the debug hook), it lets that run go on instead, whatever it runs, and
    // answers nothing. A runtime error is logged and raises the silent abort.
    std::optional<ScriptValue> ExecuteEntryRun(const TEntryRun& run);
    // The result lines of `run` (none for the procedures).
    void LogEntryResult(const TEntryRun& run, const ScriptValue& result);
    // Step over or trace into the line of a paused run; with nothing running, starts the main
    // block paused, so it stops after its first instruction.
    void Step(bool traceInto);
    // Runs to `line`; with nothing running, starts the main block.
    void RunToLine(int line);
    void RunUntilReturn();
    void Pause();
    // Calls OnShowAuditStepInfo when the last audit-step run asked for its info window.
    void ProcessOpenInfo();

private:
    // Runs `start`, which starts a script run and returns when it has ended, with the yield
    // hook set; OnRunEnded follows in any case.
    template <class Start>
    void RunScript(Start&& start);
    void Log(std::string_view line);
    void RegisterScriptObjects();
    void DebugHook(TdiCustomScripter& sender);
    void ScriptError(TdiCustomScripter& sender, UString& msg, std::int32_t row, std::int32_t col,
                     bool& showException);
    void Yield(TdiMachineCall& call);

    std::unique_ptr<TProject> project_;
    std::unique_ptr<TDataAccessor> accessor_;
    std::unique_ptr<JSONAuditStepStateData> state_;
    std::unique_ptr<JSONDynamicUIConfiguration> dynamicUIConfiguration_;
    std::unique_ptr<TDataAccessorUtilities> utilities_;
    std::unique_ptr<TdiRarorezo> scripter_;
    std::vector<int> breakpoints_;
};

}  // namespace dral
