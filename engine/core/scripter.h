// `TdiCustomScripter`: the component through which a host uses the engine. It owns the script
// units (each with its machines), the class registry, the named default instances and the
// internal object that carries scripter-wide members; it compiles and runs the current unit,
// runs routines by name, reports errors through its error events and tracks the run state.
//
// Construction is two-phase: the constructor only sets fields, `Init()` then builds the
// scripter in its documented order and may call the virtual hooks of derived scripters.
// Scripters are made through `Create()`, which does both.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/default_instances.h"
#include "engine/core/event_broker.h"
#include "engine/core/host_binding.h"
#include "engine/core/machine_host.h"
#include "engine/core/script_host.h"
#include "engine/core/script_unit.h"
#include "engine/core/scripter_globals.h"
#include "engine/core/scripter_library.h"
#include "engine/core/value.h"
#include "platform/callback.h"
#include "platform/rt/object.h"
#include "platform/string_list.h"

namespace dral {

class TDataModule;
class TdiCustomScripter;
class TdiScriptBreakPoints;
class TdiRarorezoWatches;

// The object behind the internal instance; its registry class holds the scripter-wide members.
class TdiInternalObject : public rt::Object {
    DRAL_RT_CLASS(TdiInternalObject)
};

// Where uses clauses look for libraries.
struct TScripterLibraryOptions {
    bool UseScriptFiles = false;
    UString CompiledFileExt;
    UString SourceFileExt;
    UString FormFileExt;
    TStringList SearchPath;

    void Assign(const TScripterLibraryOptions& source);
};

// The handler may rewrite the message, or clear ShowException to cancel the error quietly (the
// scripter then raises the silent abort `EAbort` instead).
using TScriptErrorEvent = TCallback<void(TdiCustomScripter& sender, UString& msg, std::int32_t row,
                                         std::int32_t col, bool& showException)>;
using TBeforeExecuteEvent = TCallback<void(TdiVirtualMachine& machine, const UString& label)>;
using TScripterNotifyEvent = TCallback<void(TdiCustomScripter& sender)>;
// Sender: the machine whose change altered the scripter's running state.
using TMachineNotifyEvent = TCallback<void(TdiVirtualMachine& sender)>;
using TUnknownElementEvent = TCallback<void(TdiCustomScripter& sender, TElementContext& context)>;
// Asked for a uses-clause name nothing else resolved; the handler may supply a library (one it
// added to the scripter) and set handled.
using TTranslateMethodGetterProc =
    TCallback<void(TdiVirtualMachine& AMachine, rt::Object& AInstance, const rt::Property& APropInfo, ScriptValue& AValue)>;
using TTranslateMethodSetterProc = TCallback<void(TdiVirtualMachine& AMachine, rt::Object& AInstance,
                                                  const rt::Property& APropInfo, const ScriptValue& AValue)>;
using TLoadLibraryEvent = TCallback<void(TdiCustomScripter& sender, const UString& libraryName, bool isDefault,
                                         TdiRarorezoLibrary*& library, bool& handled)>;

class TdiCustomScripter : public TdiScriptHost, public TdiRegistryHost, public TdiMachineHost {
public:
    static std::unique_ptr<TdiCustomScripter> Create();
    TdiCustomScripter();
    ~TdiCustomScripter() override;
    TdiCustomScripter(const TdiCustomScripter&) = delete;
    TdiCustomScripter& operator=(const TdiCustomScripter&) = delete;

    // Builds the scripter: internal classes, options, units, registry, first unit, default
    // instances, built-in classes, internal instance, libraries, True and False. Call once.
    virtual void Init();

    // --- owned parts ---
    TdiScripts& Scripts() const { return *FScripts; }
    TdiClasses* Classes() const override { return FClasses.get(); }
    TdiObjects* ScripterDefaultInstances() const override { return FDefaultInstances.get(); }
    TdiObjects& DefaultInstances() const { return *FDefaultInstances; }
    TdiObject* InternalInstance() const { return FInternalInstance; }
    // The registry class of the internal instance.
    TdiClass* InternalClass() const;
    TScripterLibraryOptions& LibOptions() { return FLibOptions; }
    void SetLibOptions(const TScripterLibraryOptions& value) { FLibOptions.Assign(value); }
    TdiScript* CurrentScript() const { return FCurrentScript; }
    void SetCurrentScript(TdiScript* script) { FCurrentScript = script; }
    // The unit the current one was copied from when it runs a script object or form (so the
    // debugger shows the class's source), else the current unit.
    TdiScript* CurrentDebugScript() const;
    UString ProductVersion() const { return UString::FromLatin1("7.28"); }

    // --- events of host objects (event broker) ---
    TdiRarorezoEventBroker& EventBroker() const { return *FEventBroker; }
    // False only while the scripter is being built or taken down.
    bool HasEventBroker() const { return FEventBroker != nullptr; }
    // On: event properties are imported and scripts read and write them through the two
    // translators below; off: neither.
    bool EventSupport() const { return FEventSupport; }
    void SetEventSupport(bool value);
    TEventSetMode EventSetMode() const { return FEventSetMode; }
    void SetEventSetMode(TEventSetMode value) { FEventSetMode = value; }
    TEventUnsetMode EventUnsetMode() const { return FEventUnsetMode; }
    void SetEventUnsetMode(TEventUnsetMode value) { FEventUnsetMode = value; }
    // The routine name (with handle) of this scripter's binding on top, else "@data-code" of
    // the handler in hexadecimal.
    void TranslateMethodGetter(TdiVirtualMachine& AMachine, rt::Object& AInstance, const rt::Property& APropInfo,
                               ScriptValue& AValue);
    // A routine name binds it (placement by EventSetMode); Unassigned, Null, empty text or an
    // integer 0 clears the event (by EventUnsetMode).
    void TranslateMethodSetter(TdiVirtualMachine& AMachine, rt::Object& AInstance, const rt::Property& APropInfo,
                               const ScriptValue& AValue);
    TTranslateMethodGetterProc OnTranslateMethodGetter;
    TTranslateMethodSetterProc OnTranslateMethodSetter;
    bool ImportsTypeKind(std::uint8_t kind) const override { return kind < 32 && (FTypeInfoFilter >> kind & 1u) != 0; }

    // --- settings ---
    bool OptionExplicit() const override { return FOptionExplicit; }
    void SetOptionExplicit(bool value) { FOptionExplicit = value; }
    bool ShortBooleanEval() const override { return FShortBooleanEval; }
    void SetShortBooleanEval(bool value) { FShortBooleanEval = value; }
    bool PreventStackInitialization() const override { return FPreventStackInitialization; }
    void SetPreventStackInitialization(bool value) { FPreventStackInitialization = value; }
    bool DeferObjectResolution() const override { return FDeferObjectResolution; }
    void SetDeferObjectResolution(bool value) { FDeferObjectResolution = value; }
    bool AutoLoadClassUsingRTTI() const override { return FAutoLoadClassUsingRTTI; }
    void SetAutoLoadClassUsingRTTI(bool value) { FAutoLoadClassUsingRTTI = value; }
    bool AllowDLLCalls() const { return FAllowDLLCalls; }
    void SetAllowDLLCalls(bool value) { FAllowDLLCalls = value; }
    bool LoadFormEvents() const { return FLoadFormEvents; }
    void SetLoadFormEvents(bool value) { FLoadFormEvents = value; }
    bool SaveCompiledCode() const { return FSaveCompiledCode; }
    void SetSaveCompiledCode(bool value) { FSaveCompiledCode = value; }
    TMachineClass MachineClass() const { return FMachineClass; }
    // Class of script forms (DefaultScriptFormClass at Init) and of script objects.
    const rt::ClassType* ScriptFormClass() const { return FScriptFormClass; }
    // Only a class whose objects are script forms: else "Invalid value for property ...".
    void SetScriptFormClass(const rt::ClassType* value);
    const rt::ClassType* ScriptBaseObjectClass() const { return FScriptBaseObjectClass; }
    // The internal error "DefaultScriptFormClass class not specified. ..." without a form class.
    void CheckScriptFormClass() const;
    // Class of the units the collection makes when DefaultScriptClass gives none.
    TScriptClass ScriptClass() const { return FScriptClass; }
    void SetScriptClass(TScriptClass value);

    // --- registration (scripter_registration.cpp) ---
    // A host class with its ancestors and published properties, under `className` or, when
    // that is empty, its own name.
    TdiClass* DefineClass(const rt::ClassType* hostClass, const std::string& className = {});
    TdiClass* AddHostClass(const rt::ClassType* hostClass) { return DefineClass(hostClass); }
    TdiClass* ClassByName(std::string_view name) const;
    // The form's class under AFormClassName, with a read-only property per named component the
    // form owns (the component of that name of the object it is read on).
    TdiClass* DefineFormClass(TComponent& AForm, const std::string& AFormClassName);
    // A named component as a read-only property of the internal class returning it.
    void AddComponent(TComponent& AComp);
    // AddComponent for each component AComp owns, in order (an unnamed one under the empty
    // name); AComp itself is not added.
    void AddComponents(TComponent& AComp);
    // The form as a named component and its class as DefineFormClass makes it; a form without
    // a name is a definition error and registers nothing.
    void AddForm(TComponent& AForm, const std::string& AFormClassName);
    // The same for a data module.
    void AddDataModule(TDataModule& ADataModule, const std::string& ADataModuleClassName);
    // The class carrying the system library's routines; nil when that library was never made.
    TdiClass* SystemLibrary() const { return ClassByName("TdiSystemLibrary"); }
    // Adds a default instance: its members become callable without qualification.
    TdiClass* UsesObject(rt::Object* object, const std::string& name = {}, const std::string& className = {});
    // These forward to the internal class, so what they register is global to all scripts.
    void AddObject(const std::string& name, rt::Object* object);
    void AddConstant(const std::string& name, const ScriptValue& value);
    void AddEnumeration(const rt::Type* typeInfo);
    template <class V>
    void AddVariable(const std::string& name, V& variable) {
        InternalClass()->AddVariable(name, variable);
    }
    TdiProperty* DefineProp(const std::string& name, TdiTypeKind dataType, TMachineProc getter,
                            TMachineProc setter, const rt::ClassType* propertyClass = nullptr,
                            bool isClassProp = false, int indexCount = 0);
    void RemoveProperty(std::string_view name);
    bool PropertyExists(std::string_view name) const;
    TdiMethod* DefineMethod(const std::string& name, int argCount, TdiTypeKind resultDataType,
                            const rt::ClassType* resultClass, TMachineProc proc,
                            bool isClassMethod = false, int defArgCount = 0,
                            std::string_view parameterHints = {});

    // --- libraries (scripter_libraries.cpp) ---
    // One instance of every registered library class that is not loaded explicitly.
    void CreateLibraries();
    // This scripter's instance of exactly that class (descendants do not count), else nil.
    TdiRarorezoLibrary* FindLibraryByClass(TdiLibraryClass libraryClass) const;
    // The existing instance of the class, else a new one added under its library name.
    TdiRarorezoLibrary* AddLibrary(TdiLibraryClass libraryClass, bool isDefault);
    // Appends the library (the scripter frees it), optionally defines the internal routine
    // `name` returning it, runs its Init with `name` as the library under registration, and
    // with `isDefault` makes it a default instance named `libName` (its library name if empty).
    TdiRarorezoLibrary* AddLibraryInstance(std::unique_ptr<TdiRarorezoLibrary> library, const std::string& name,
                                           bool isDefault, bool addMethod, const std::string& libName);
    // Finalizes the library and takes it out of this scripter with its routine and default
    // instance; the caller gets it back.
    std::unique_ptr<TdiRarorezoLibrary> RemoveLibraryInstance(TdiRarorezoLibrary* library, const std::string& name);
    int LibInstanceCount() const { return static_cast<int>(FLibInstances.size()); }
    TdiRarorezoLibrary* LibInstance(int i) const {
        return i >= 0 && i < LibInstanceCount() ? FLibInstances[static_cast<std::size_t>(i)].get() : nullptr;
    }
    // Resolves a uses-clause name: registered libraries, this scripter's units, script files
    // along the search path, then OnLoadLibrary. Unresolved and not silent: the internal error
    // "Library '<name>' not found".
    TdiRarorezoLibrary* LoadLibrary(const UString& libraryName, bool isDefault, bool silent);
    void LoadLibrary2(const UString& libraryName, bool isDefault) { LoadLibrary(libraryName, isDefault, false); }
    // Whether the first unit of that file name (without regard to case) is registered with this
    // scripter, and as which library.
    bool IsFileRegisteredAsLibrary(const UString& fileName, TdiRarorezoLibrary*& library) const;
    // Units LoadLibrary made from script files.
    const std::vector<TdiScript*>& LoadedScripts() const { return FLoadedScripts; }

    // --- files along the search path (scripter_search_path.cpp) ---
    // The full path of dir + file or, failing that, dir + alternative for the first directory of
    // the search path that has one; empty when none has.
    UString FindFileInSearchPath(const UString& fileName, const UString& alternativeFileName) const;
    // A compiled file before a source file within one directory.
    UString FindScriptFile(const UString& fileName) const;
    UString FindFormFile(const UString& fileName) const;

    TLoadLibraryEvent OnLoadLibrary;
    // Always refused: routines are registered with SetProc.
    [[noreturn]] void AddFunction(const std::string& name, const void* address);

    // --- host classes and records from their type descriptors (scripter_host_binding.cpp) ---
    TdiHostBinding& HostBinding() const { return *FHostBinding; }
    TdiClass* DefineClassByRTTI(const rt::ClassType* AClass, std::string AClassName = {},
                                TMemberVisibilities AVisibilityFilter = kPublicAndPublished, bool ARecursive = false,
                                TRedefineOption ARedefine = roNone);
    TdiClass* DefineClassByRTTI(const rt::ClassType* AClass, TRedefineOption ARedefine, bool ARecursive = false,
                                std::string AClassName = {},
                                TMemberVisibilities AVisibilityFilter = kPublicAndPublished);
    TdiClass* DefineRecord(const rt::RecordType* ATypeInfo, std::string ARecordName = {});
    TdiClass* DefineRecordByRTTI(const rt::RecordType* ATypeInfo);
    // Load on demand with AutoLoadClassUsingRTTI set.
    TdiClass* DefineClassByRTTI(const rt::ClassType& AClass) override;

    // --- the current unit (the internal error "Default script is not available" without one) ---
    bool Compiled() const;
    // Nothing when unchanged; True compiles the unit, False clears it.
    void SetCompiled(bool value);
    bool SilentCompiled() const;
    TSimplifiedCode* FirstInstruction() const;
    TdiScriptInfo& ScriptInfo() const;
    TStringList& SourceCode() const;
    void SetSourceCode(const TStringList& lines);
    void GetRowColFromSource(std::int32_t pos, std::int32_t& row, std::int32_t& col) const;
    bool ExpandedDebugInfo() const;
    void ExpandDebugInfo(bool requiresCompilation);
    // These do nothing without a current unit.
    virtual void Compile();
    void SilentCompile();
    std::int32_t DeclareEventHandler(const UString& procName);
    // Empties the code kept for form data, then clears every unit in order.
    virtual void Clear();

    // --- the current machine (also NoMachineError when the unit has none) ---
    virtual ScriptValue Execute(const ScriptValue& input);
    virtual ScriptValue Execute();
    void SolveAbsoluteAddressing();
    TSimplifiedCode* EntryPoint(const UString& name);
    std::int32_t InputArgCount() const;
    ScriptValue GetInputArg(std::int32_t i) const;
    UString GetInputArgAsString(std::int32_t i) const;
    UString GetInputArgAsWideString(std::int32_t i) const;
    std::int64_t GetInputArgAsInt64(std::int32_t i) const;
    std::uint64_t GetInputArgAsUInt64(std::int32_t i) const;
    std::int32_t GetInputArgAsInteger(std::int32_t i) const;
    bool GetInputArgAsBoolean(std::int32_t i) const;
    double GetInputArgAsFloat(std::int32_t i) const;
    double GetInputArgAsDateTime(std::int32_t i) const;
    const rt::ClassType* GetInputArgAsClass(std::int32_t i) const;
    ScriptValue GetArrayIndex(std::int32_t d) const;
    void ReturnOutputArg(const ScriptValue& value);
    void SetInputArg(std::int32_t i, const ScriptValue& value);
    void SetInputArgIfByRef(std::int32_t i, const ScriptValue& value);
    void* CurrentObject() const;
    TdiClass* CurrentClass() const;
    bool Halted() const;
    bool Paused() const;
    TSimplifiedCode* NextInstruction() const;
    const UString& LastExceptionMessage() const;
    std::int32_t LastExceptionLine() const;
    std::int32_t LastExceptionCol() const;
    std::int32_t LastExceptionHelpContext() const;
    const UString& LastExceptionClassName() const;
    bool CallExecHookEvent() const;
    void SetCallExecHookEvent(bool value);
    TMachineProc OnExecHook() const;
    void SetOnExecHook(TMachineProc handler);
    TMachineProc OnPauseChanged() const;
    void SetOnPauseChanged(TMachineProc handler);

    // --- routines by name ---
    // `label` is a routine name or "[handle]name" naming the unit by its handle. A unit without
    // a machine, or the handle 0, runs nothing and answers Unassigned.
    ScriptValue ExecuteSubroutine(const UString& label);
    ScriptValue ExecuteSubroutine(const UString& label, const ScriptValue& input);
    // The arguments are copied; those the routine declares by reference write into the copy.
    ScriptValue ExecuteSubroutine(const UString& label, std::span<const ScriptValue> arguments);
    // Splits "[handle]name": `name` becomes the routine name, `machine` the machine of the unit
    // with that handle, nil for 0 or a handle none of this scripter's units has. A handle that
    // is not an integer raises the conversion error.
    void GetInfoFromRoutineName(UString& name, TdiVirtualMachine*& machine) const;
    // The name event handlers of a unit are run by: "[<handle>]<routine>".
    static UString RoutineNameWithHandle(const TdiScript& script, const UString& routine);

    // --- run state ---
    bool Running() const;
    bool IsAnyRunning() const override { return Running(); }
    // Sets every unit's machine's flag without pause events; while running, the single debug
    // hook then runs with the current machine.
    void SetPaused(bool value) override;
    // The current machine's: True runs its main block, False halts.
    void SetRunning(bool value);
    void Halt();

    // --- debugger (scripter_debugger.cpp): the current machine's commands ---
    TdiScriptBreakPoints& BreakPoints() const;
    TSimplifiedCode* InstructionByLine(std::int32_t row) const;
    std::int32_t DebugExecutionLine() const;
    void DebugTraceInto();
    void DebugStepOver();
    void DebugTraceIntoLine();
    void DebugStepOverLine();
    void DebugRunUntilReturn();
    void DebugRunToPoint(TSimplifiedCode* instruction);
    void DebugRunToLine(std::int32_t line);
    bool DebugToggleBreakPoint(TSimplifiedCode* instruction);
    TSimplifiedCode* DebugToggleBreakLine(std::int32_t line);
    // Runs the text in the current machine's paused frame; False when the unit has no machine.
    bool InProcessExecute(const UString& stub);
    TdiRarorezoWatches& Watches() const { return *FWatches; }
    // Fires OnRunningChanged when Running differs from what was last reported.
    void CheckRunningChanged(TdiVirtualMachine& machine);

    // --- errors ---
    void InternalCompileError(const UString& message, std::int32_t row, std::int32_t col,
                              TdiScript& script) override;
    void InternalRuntimeError(const UString& message, TdiScript& script) override;

    // --- form data: the "PCode" property ---
    // Whether the property is written: the current unit is compiled, SaveCompiledCode is set,
    // and an ancestor's non-empty code differs in size.
    bool ShouldWritePCode(const TdiCustomScripter* ancestor) const;
    bool PCodeEquals(std::span<const std::uint8_t> other) const { return other.size() == FPCode.size(); }
    const std::vector<std::uint8_t>& PCode() const { return FPCode; }
    // A 32-bit little-endian byte count, then the compiled code.
    void WritePCodeProp(std::vector<std::uint8_t>& out);
    // Reads what WritePCodeProp wrote from `data` at `pos` and moves `pos` past it.
    void ReadPCodeProp(std::span<const std::uint8_t> data, std::size_t& pos);
    // After the scripter's form data was read.
    void Loaded();

    // Component name + property name without a leading "On": Button1 + OnClick = Button1Click.
    static UString BuildEventHandlerName(const UString& componentName, const UString& propName);

    // --- events ---
    TScriptErrorEvent OnCompileError;
    TScriptErrorEvent OnRuntimeError;
    TBeforeExecuteEvent OnBeforeExecute;
    TMachineNotifyEvent OnRunningChanged;
    TScripterNotifyEvent OnDebugHook;
    TScripterNotifyEvent OnSingleDebugHook;
    TScripterNotifyEvent OnBreakpointStop;
    TUnknownElementEvent OnUnknownElement;

    // --- what units, registry and machines ask ---
    std::unique_ptr<TdiVirtualMachine> CreateMachine(TdiScript& script) override;
    TScriptClass DefaultScriptClass() const override { return nullptr; }
    void BeforeCompile() override {}
    void BeforeLoadCode() override {}
    void SourceCodeChanged(TdiScript&) override {}
    void ClearCompiledCode() override { FPCode.clear(); }
    void DoUnknownElement(TElementContext& context) override;
    std::string LibraryUnderRegistration() const override { return FLibraryNameUnderRegistration; }
    bool HasDefaultInstanceOfClass(const TdiClass& entry) const override;
    std::string LibraryNameOf(const rt::Object& object) const override;
    TdiClass* UndefinedClass() override;
    void BeforeExecute(TdiVirtualMachine& machine, const UString& label) override;
    ScriptCode* EnterRun(TdiVirtualMachine& machine) override;
    void LeaveRun(ScriptCode* previous) override;
    void MachineRunningChanged(TdiVirtualMachine& machine) override;
    void MachineCleared(TdiVirtualMachine& machine) override;
    void DoBreakpointStop(TdiVirtualMachine&) override { DoBreakpointStop(); }
    void SetRunning(TdiVirtualMachine&, bool value) override { SetRunning(value); }
    bool ReadEventProperty(TdiVirtualMachine& machine, rt::Object& instance, const rt::Property& property,
                           ScriptValue& value) override;
    void WriteEventProperty(TdiVirtualMachine& machine, rt::Object& instance, const rt::Property& property,
                            const ScriptValue& value) override;

protected:
    // Hooks of derived scripters (empty here).
    virtual void DefineInternalClasses() {}
    virtual void DoCompileError(UString& message, std::int32_t row, std::int32_t col,
                                bool& showException, TdiScript& script);
    virtual void DoRunningChanged(TdiVirtualMachine& machine);
    // Whether a handler is assigned.
    bool DoDebugHook(TdiVirtualMachine& machine) override;
    void SingleDebugHook(TdiVirtualMachine& machine) override;
    virtual void DoBreakpointStop();

private:
    TdiScript& CheckScript() const;
    TdiVirtualMachine& CheckMachine() const;
    // The machine of the unit whose handle is given; nil when no unit has it.
    TdiVirtualMachine* MachineOfHandle(std::int64_t handle) const;
    void DefineBuiltInClasses();
    // A new unit holding the file (compiled code when its extension is CompiledFileExt, else
    // source), registered as the library `libraryName`; nothing stays when that fails.
    TdiRarorezoLibrary* LoadScriptFileAsLibrary(const UString& fileName, const UString& libraryName);
    // Frees the library instances from the last to the first without finalizing them.
    void FreeLibInstances();

    // Declaration order is destruction order in reverse: the units go before the registry
    // and default instances they refer to.
    std::unique_ptr<TdiClasses> FClasses;
    std::unique_ptr<TdiObjects> FDefaultInstances;
    std::unique_ptr<TdiInternalObject> FInternalObject;
    // After the registry, whose members it serves, and before the units, whose machines hand
    // back what their runs made.
    std::unique_ptr<TdiHostBinding> FHostBinding;
    // Freed after the units and before the registry, newest first (FreeLibInstances).
    std::vector<std::unique_ptr<TdiRarorezoLibrary>> FLibInstances;
    std::unique_ptr<TdiScripts> FScripts;
    // Before the units go, it restores the events of components bound to their routines.
    std::unique_ptr<TdiRarorezoEventBroker> FEventBroker;
    std::unique_ptr<TdiRarorezoWatches> FWatches;
    std::vector<TdiScript*> FLoadedScripts;
    TdiScript* FCurrentScript = nullptr;
    TdiObject* FInternalInstance = nullptr;
    TScriptClass FScriptClass = nullptr;
    TMachineClass FMachineClass = nullptr;
    const rt::ClassType* FScriptFormClass = nullptr;
    const rt::ClassType* FScriptBaseObjectClass = nullptr;
    TScripterLibraryOptions FLibOptions;
    std::vector<std::uint8_t> FPCode;
    std::string FLibraryNameUnderRegistration;
    std::uint32_t FTypeInfoFilter = 0;
    TEventSetMode FEventSetMode = esReplaceEvent;
    TEventUnsetMode FEventUnsetMode = euReplaceNil;
    bool FEventSupport = false;
    bool FInitialized = false;
    bool FDeferObjectResolution = false;
    bool FOptionExplicit = false;
    bool FShortBooleanEval = false;
    bool FSaveCompiledCode = false;
    bool FAllowDLLCalls = false;
    bool FLastRunning = false;
    bool FLoadFormEvents = false;
    bool FPreventStackInitialization = false;
    bool FAutoLoadClassUsingRTTI = false;
};

}  // namespace dral
