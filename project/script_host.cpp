// The script host: set-up in the workbench's fixed order, compiling, the entry runs and the
// debug steps.
#include "project/script_host.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "engine/core/machine_proc.h"
#include "engine/core/scripter.h"
#include "engine/core/simplified_code.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/workbench_restrictions.h"
#include "model/audit_step_state.h"
#include "model/dynamic_ui_configuration.h"
#include "model/pdf_annotation.h"
#include "platform/exception.h"
#include "platform/string_list.h"
#include "project/data_accessor.h"
#include "project/data_accessor_utilities.h"
#include "project/project.h"

namespace dral {

namespace {

// ARGB colours, unsigned 32-bit.
struct ColourConstant {
    const char* name;
    std::uint32_t argb;
};
// Each entry becomes a LongWord constant, so the full unsigned 32-bit value, with alpha in the top
// byte, reaches scripts unchanged.
constexpr ColourConstant kColourConstants[] = {
    {"StrelbyBrandGreen", 0xFF009900},   {"StrelbyLightGreen", 0xFFD6EFD5},  {"StrelbyPrimaryBlue", 0xFF007FCF},
    {"StrelbyLightBlue", 0xFFBAE2FB},    {"StrelbyDarkGray", 0xFF222222},    {"StrelbyMediumGray", 0xFF777777},
    {"StrelbyLightGray", 0xFFCCCCCC},    {"StrelbyVeryLightGray", 0xFFEEEEEE}, {"StrelbyDangerRed", 0xFFCC0000},
    {"StrelbyActiveYellow", 0xFFFFF7CC},
};

struct TextConstant {
    const char* name;
    const char* text;
};
// Registered as text constants built from Latin-1, so these texts must stay within Latin-1.
constexpr TextConstant kAnnotationConstants[] = {
    {"CPDFAnnotationSignature", "signature"},
    {"CPDFAnnotationCheckmark", "checkmark"},
    {"CPDFAnnotationText", "text"},
    {"CPDFAnnotationDate", "date"},
};

// 8-bit integers: the negative ones signed, the rest unsigned.
struct SmallConstant {
    const char* name;
    std::int8_t value;
};
// Several names share a value (valIgnore, valDontChange and valIsEmpty are all -1; hisUnchanged,
// valDefault and valEquals are all 0), so scripts can tell them apart only by name, not by value.
constexpr SmallConstant kStateConstants[] = {
    {"CRecommnededInstallationStateNotInstalled", 0},
    {"CRecommnededInstallationStateInstalled", 1},
    {"CRecommnededInstallationStateInstalledFailed", 2},
    {"hisUnchanged", 0},
    {"hisAssessed", 1},
    {"hisNotInstalled", 2},
    {"hisInstalled", 3},
    {"hisInstallFailed", 4},
    {"hisNotInspected", 5},
    {"hisInspected", 6},
    {"hisInspectFailed", 7},
    {"hisNotInstalledCallback", 8},
    {"hisInstalledCallback", 9},
    {"hisInstallCallbackFailed", 10},
    {"hisCreated", 11},
    {"hisDeleted", 12},
    {"hisRecovered", 13},
    {"valTrue", 2},
    {"valDefault", 0},
    {"valFalse", 1},
    {"valIgnore", -1},
    {"valDontChange", -1},
    {"valIsEmpty", -1},
    {"valEquals", 0},
    {"valLess", 1},
    {"valGreater", 2},
    {"valNotEqual", 3},
    {"valLessOrEqual", 4},
    {"valGreaterOrEqual", 5},
    {"valInRange", 6},
    {"valNotInRange", 7},
    {"valIsNullOrEmpty", 8},
    {"valIsNotNullOrEmpty", 9},
    {"valAlways", 10},
};

// Each class from its description with the public and published members, no renaming, no
// redefinition; recursively, its members' classes come too.
template <class T>
void DefineClass(TdiCustomScripter& scripter, bool recursive) {
    // The empty second argument keeps the class's own name; with recursive set, the classes of its
    // members are defined too.
    scripter.DefineClassByRTTI(&rt::classOf<T>(), "", kPublicAndPublished, recursive, roNone);
}

// Null when no script is current or the current one has no machine; callers treat null as not
// paused and as no next instruction.
const TdiVirtualMachine* CurrentMachine(const TdiCustomScripter& scripter) {
    const TdiScript* script = scripter.CurrentScript();
    return script ? script->VirtualMachine() : nullptr;
}

}  // namespace

// Traced: running and paused gives every flag true except pause; running unpaused gives only pause
// and reset; idle gives only run, the two steps and runTo.
TDebugCommandStates DebugCommandStates(bool running, bool paused) {
    const bool idleOrPaused = !running || paused;
    return {.run = idleOrPaused,
            .stepOver = idleOrPaused,
            .traceInto = idleOrPaused,
            .runTo = idleOrPaused,
            .runUntilReturn = running && paused,
            .showExecutionPoint = running && paused,
            .pause = running && !paused,
            .reset = running};
}

// The scripter is created in the initializer list, so it exists before the hooks and registrations
// below use it.
TScriptHost::TScriptHost(IMessageDialog& messages) : scripter_(TdiRarorezo::Create()) {
    project_ = std::make_unique<TProject>(messages);
    scripter_->OnDebugHook = MakeCallback<&TScriptHost::DebugHook>(this);
    scripter_->OnCompileError = MakeCallback<&TScriptHost::ScriptError>(this);
    // Runtime errors share the compile-error handler, so both kinds are logged and passed to
    // OnScriptError in the same way.
    scripter_->OnRuntimeError = scripter_->OnCompileError;
    RemoveWorkbenchRestrictedMembers(*scripter_);
    RegisterScriptObjects();
}

// Members are destroyed in reverse declaration order and scripter_ is declared last, so the
// objects registered with it outlive it either way.
TScriptHost::~TScriptHost() { scripter_.reset(); }

// The objects, constants and classes scripts see beside the script library, in the order the
// workbench has always registered them.
void TScriptHost::RegisterScriptObjects() {
    TdiCustomScripter& scripter = *scripter_;
    // Each exposed object starts from an empty JSON string, and AddObject receives only its raw
    // pointer; the unique_ptr member keeps ownership.
    dynamicUIConfiguration_ = JSONDynamicUIConfiguration::FromJSONString("");
    DefineClass<JSONDynamicUIConfiguration>(scripter, false);
    scripter.AddObject("DynamicUIConfiguration", dynamicUIConfiguration_.get());

    state_ = JSONAuditStepStateData::FromJSONString("");
    DefineClass<JSONAuditStepStateData>(scripter, false);
    scripter.AddObject("State", state_.get());

    accessor_ = std::make_unique<TDataAccessor>();
    // The project is linked with the accessor before scripts can reach the accessor as DRAL.
    project_->SetAccessorOwner(*accessor_);
    DefineClass<TDataAccessor>(scripter, false);
    scripter.AddObject("DRAL", accessor_.get());

    for (const ColourConstant& colour : kColourConstants)
        scripter.AddConstant(colour.name, ScriptValue::LongWord(colour.argb));
    for (const TextConstant& annotation : kAnnotationConstants)
        scripter.AddConstant(annotation.name, ScriptValue::Text(UString::FromLatin1(annotation.text)));
    DefineClass<TJSONPDFAnnotation>(scripter, false);
    // Only the bulk result and the utilities are defined recursively; every other class here is
    // defined without its members' classes.
    DefineClass<TDataAccessorBulkResult>(scripter, true);
    // TRegEx is a record, not a class, so it is defined through DefineRecordByRTTI with its type
    // cast to a record type.
    scripter.DefineRecordByRTTI(static_cast<const rt::RecordType*>(&rt::typeOf<TRegEx>()));
    // A negative value becomes a ShortInt and the rest become Bytes: valIgnore (-1) is a ShortInt,
    // hisRecovered (13) a Byte.
    for (const SmallConstant& constant : kStateConstants) {
        scripter.AddConstant(constant.name, constant.value < 0
                                                ? ScriptValue::ShortInt(constant.value)
                                                : ScriptValue::Byte(static_cast<std::uint8_t>(constant.value)));
    }

    utilities_ = std::make_unique<TDataAccessorUtilities>();
    DefineClass<TDataAccessorUtilities>(scripter, true);
    // The sample utilities are appended before the object is exposed, so scripts see them from the
    // first run on.
    AppendSampleUtilities(*utilities_);
    scripter.AddObject("Utilities", utilities_.get());
}

void TScriptHost::Log(std::string_view line) {
    // When no OnLog handler is set, the line is dropped.
    if (const TProjectLogEvent& log = project_->OnLog()) log(project_.get(), line);
}

// --- compiling ------------------------------------------------------------------------------

bool TScriptHost::Halt() {
    scripter_->Halt();
    // The answer is read after Halt returns: a run paused in the debug hook is still on the stack
    // below the caller and still counts as running.
    return !scripter_->Running();
}

// A fresh compile has no breakpoints, so toggling sets them.
TCompiledLines TScriptHost::Compile(const UString& source, const std::vector<int>& breakpointLines) {
    // The source is split into lines; the scripter takes the list, and its Count bounds the
    // executable lines collected below.
    TStringList lines;
    lines.SetText(source.View());
    scripter_->SetSourceCode(lines);
    scripter_->Compile();
    scripter_->SolveAbsoluteAddressing();
    TCompiledLines compiled;
    for (int line : breakpointLines) {
        if (scripter_->DebugToggleBreakLine(line + 1)) compiled.breakpoints.push_back(line);
    }
    // Kept sorted so that ToggleBreakpoint can find and insert lines with lower_bound.
    std::sort(compiled.breakpoints.begin(), compiled.breakpoints.end());
    breakpoints_ = compiled.breakpoints;
    if (!scripter_->ExpandedDebugInfo()) scripter_->ExpandDebugInfo(true);
    TSimplifiedCode* const first = scripter_->FirstInstruction();
    // Walks the instruction chain from the first; a line that is negative, past the source or not
    // executable is skipped, and lines shared by several instructions collapse after the sort and
    // unique.
    for (TSimplifiedCode* code = first; code; code = code->Next) {
        const int line = LineNumberFromInstruction(code);
        if (line >= 0 && line < lines.Count() && InstructionIsExecutable(first, code))
            compiled.executable.push_back(line);
    }
    std::sort(compiled.executable.begin(), compiled.executable.end());
    compiled.executable.erase(std::unique(compiled.executable.begin(), compiled.executable.end()),
                              compiled.executable.end());
    return compiled;
}

bool TScriptHost::Compiled() const { return scripter_->Compiled(); }

bool TScriptHost::ToggleBreakpoint(int line) {
    // The engine's answer is ignored here, so a line without code still counts in breakpoints_
    // until the next compile rebuilds the list.
    scripter_->DebugToggleBreakLine(line + 1);
    const auto at = std::lower_bound(breakpoints_.begin(), breakpoints_.end(), line);
    if (at != breakpoints_.end() && *at == line) {
        breakpoints_.erase(at);
        return false;
    }
    breakpoints_.insert(at, line);
    return true;
}

// --- run state ------------------------------------------------------------------------------

bool TScriptHost::Running() const { return scripter_->Running(); }

bool TScriptHost::Paused() const {
    const TdiVirtualMachine* machine = CurrentMachine(*scripter_);
    return machine && machine->Paused();
}

int TScriptHost::ExecutionLine() const {
    const TdiVirtualMachine* machine = CurrentMachine(*scripter_);
    return LineNumberFromInstruction(machine ? machine->NextInstruction() : nullptr);
}

bool TScriptHost::PausedAtCode() const {
    const TdiVirtualMachine* machine = CurrentMachine(*scripter_);
    // All five must hold: running, compiled, an engine execution line other than -1, a current
    // machine and a next instruction.
    return scripter_->Running() && scripter_->Compiled() && scripter_->DebugExecutionLine() != -1 && machine &&
           machine->NextInstruction();
}

// --- running --------------------------------------------------------------------------------

template <class Start>
void TScriptHost::RunScript(Start&& start) {
    // The yield hook is set only when OnYield is assigned and the current script has a machine;
    // otherwise this host gets no yield calls.
    if (OnYield) {
        if (TdiScript* script = scripter_->CurrentScript(); script && script->VirtualMachine())
            script->VirtualMachine()->SetYieldHook(MakeMachineProc<&TScriptHost::Yield>(this));
    }
    try {
        start();
    } catch (...) {
        if (OnRunEnded) OnRunEnded();
        throw;
    }
    if (OnRunEnded) OnRunEnded();
}

void TScriptHost::Yield(TdiMachineCall& call) { OnYield(call); }

std::optional<ScriptValue> TScriptHost::ExecuteEntryRun(const TEntryRun& run) {
    // The pause is cleared first, so that a run already going, paused in the debug hook, resumes
    // instead of being started again.
    scripter_->SetPaused(false);
    if (scripter_->Running()) {
        // Called from the paused run's debug hook: the paused run goes on, whatever it runs.
        scripter_->SetRunning(true);
        return std::nullopt;
    }
    Log(run.startLine);
    // Only audit-step runs reset the HTML and the open-info flag; a Calculate run leaves the last
    // step's values in place.
    if (run.auditStep) {
        project_->FAuditScriptHTML.clear();
        project_->FAuditScriptOpenInfo = false;
    }
    ScriptValue result;
    RunScript([&] { result = scripter_->ExecuteSubroutine(UString::FromLatin1(run.routine)); });
    // This runs after RunScript has returned, so OnRunEnded always comes before the result lines.
    LogEntryResult(run, result);
    // Only the run that started here: one that resumed a paused run returned above.
    if (run.auditStep) ProcessOpenInfo();
    return result;
}

void TScriptHost::LogEntryResult(const TEntryRun& run, const ScriptValue& result) {
    switch (run.result) {
        case TEntryRun::Result::None:
            break;
        case TEntryRun::Result::IsComplete:
            Log("IsComplete result: " + VarToStr(result).ToUtf8());
            break;
        case TEntryRun::Result::HandleState: {
            Log("HandleState state object: ");
            // JsonMembers visits each member through a pointer to member; Boolean members print as
            // True or False, and any other member is appended as is, so it must concatenate with
            // std::string.
            JSONAuditStepStateData::JsonMembers([&](const char* name, auto member) {
                const auto& value = state_.get()->*member;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>) {
                    Log(std::string("State.") + name + " = " + (value ? "True" : "False"));
                } else {
                    Log(std::string("State.") + name + " = " + value);
                }
            });
            break;
        }
    }
}

void TScriptHost::Step(bool traceInto) {
    // The pause flag is set on both paths: a running run moves one line, and an idle one starts
    // paused.
    scripter_->SetPaused(true);
    if (scripter_->Running()) {
        if (traceInto) {
            scripter_->DebugTraceIntoLine();
        } else {
            scripter_->DebugStepOverLine();
        }
    } else {
        // The main block starts with the pause set, so it stops after its first instruction.
        RunScript([this] { scripter_->SetRunning(true); });
    }
}

void TScriptHost::RunToLine(int line) {
    // With nothing running this starts the main block, which returns when the run has ended.
    if (scripter_->Running()) {
        scripter_->DebugRunToLine(line + 1);
    } else {
        RunScript([&] { scripter_->DebugRunToLine(line + 1); });
    }
}

void TScriptHost::RunUntilReturn() { scripter_->DebugRunUntilReturn(); }

void TScriptHost::Pause() { scripter_->SetPaused(true); }

void TScriptHost::ProcessOpenInfo() {
    // The open-info flag is cleared at the start of every audit-step run, so only a request made
    // during the last such run opens the window.
    if (project_->FAuditScriptOpenInfo && OnShowAuditStepInfo) OnShowAuditStepInfo(project_->FAuditScriptHTML);
}

// --- scripter events ------------------------------------------------------------------------

// Without a pause handler nobody could end the pause, so the run goes on.
void TScriptHost::DebugHook(TdiCustomScripter&) {
    if (OnPause) {
        OnPause();
    } else {
        // Clearing the pause here lets the run continue as soon as the hook returns.
        scripter_->SetPaused(false);
    }
}

void TScriptHost::ScriptError(TdiCustomScripter&, UString& msg, std::int32_t row, std::int32_t col,
                              bool& showException) {
    // Converted to UTF-8 once, for both the log line and the callback.
    const std::string message = msg.ToUtf8();
    Log("Script Error => " + message + " in row: " + std::to_string(row) + ", col: " + std::to_string(col));
    // Cleared so the error reaches the user only through the log line and OnScriptError.
    showException = false;
    if (OnScriptError) OnScriptError(message, row, col);
}

}  // namespace dral
