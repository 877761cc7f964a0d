// The scripter's construction and destruction, its forwarding to the current unit and machine,
// routines run by name, the run state, error reporting through the error events, and the
// compiled code kept for form data.
#include "engine/core/scripter.h"

#include <string>

#include "engine/core/dll_library.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/script_based_object.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/virtual_machine.h"
#include "engine/core/watches.h"
#include "engine/core/object_handles.h"
#include "platform/components.h"
#include "platform/number_text.h"
#include "platform/rt/builder.h"

namespace dral {

namespace {

// Widens narrow text one byte per character; used for the bracketed handle prefix of routine
// names.
UString Latin(std::string_view text) { return UString::FromLatin1(text); }

// Raised by CheckScript whenever the scripter has no current unit, so every guarded accessor
// reports the same internal error.
[[noreturn]] void NoDefaultScript() { InternalError(std::string_view(error_text::DefaultScriptNotAvailable)); }

// The silent abort: the host's error reporting ignores it.
[[noreturn]] void SilentAbort() { throw EAbort(UString::FromLatin1(error_text::OperationAborted)); }

}  // namespace

// --- process-wide state ---

std::unique_ptr<TdiVirtualMachine> CreatePlainMachine(TdiScript& script) {
    // The default machine factory: a plain machine over the given unit. CreateMachine then makes
    // the scripter the machine's host.
    return std::make_unique<TdiVirtualMachine>(script);
}

// Init copies this into each scripter's FMachineClass, so a change here reaches only scripters
// initialized afterwards.
TMachineClass DefaultMachineClass = &CreatePlainMachine;
// Init copies this into FScriptFormClass. While it is null, DefineBuiltInClasses stops before
// defining any form class.
const rt::ClassType* DefaultScriptFormClass = nullptr;
// While this is null, a script's form Create raises a runtime error instead of making a form.
TScriptFormFactory* ScriptFormFactory = nullptr;
TCallback<void(TdiCustomScripter&)> OnGlobalScripterCreate;
// Called by Loaded on every scripter once its form data is read.
TCallback<void(TdiCustomScripter&)> OnGlobalScripterLoaded;

// A function-local static, built on first call and shared by every scripter in the process.
// StartEngineCore calls it so it exists before any scripter needs it.
TdiClass* UndefinedClass() {
    static TdiClass undefined(nullptr);
    return &undefined;
}

void StartEngineCore() {
    // The initializer of a function-local static runs once per process, even when several threads
    // call this at once. Every scripter constructor can therefore call StartEngineCore without
    // registering the classes twice.
    static const bool started = [] {
        rt::ClassBuilder<TdiInternalObject>("TdiInternalObject", "diScripter");
        TdiRarorezoLibrary::DefineRtClass();
        TScriptBaseObject::DefineRtClass();
        // External routines load it by their first declaration, never a new scripter.
        RegisterScripterLibrary(LibraryClassOf<TdiDLL>(), true);
        UndefinedClass();
        return true;
    }();
    (void)started;
}

// Copies each option. The search path is copied through its own Assign, so the two option sets do
// not share one list.
void TScripterLibraryOptions::Assign(const TScripterLibraryOptions& source) {
    UseScriptFiles = source.UseScriptFiles;
    CompiledFileExt = source.CompiledFileExt;
    SourceFileExt = source.SourceFileExt;
    FormFileExt = source.FormFileExt;
    SearchPath.Assign(source.SearchPath);
}

// --- construction ---

std::unique_ptr<TdiCustomScripter> TdiCustomScripter::Create() {
    auto scripter = std::make_unique<TdiCustomScripter>();
    // The constructor only starts the engine core. All fields are set by Init, which Create runs
    // before handing the scripter out.
    scripter->Init();
    return scripter;
}

TdiCustomScripter::TdiCustomScripter() { StartEngineCore(); }

void TdiCustomScripter::Init() {
    // A second call returns at once, so Init sets the scripter up only once.
    if (FInitialized) return;
    FInitialized = true;
    FScriptFormClass = DefaultScriptFormClass;
    FScriptBaseObjectClass = &rt::classOf<TScriptBaseObject>();
    FLastRunning = false;
    FMachineClass = DefaultMachineClass;
    DefineInternalClasses();
    FLibOptions.SearchPath.Clear();
    FLibOptions.SearchPath.Add(u"$(CURDIR)");
    FLibOptions.SearchPath.Add(u"$(APPDIR)");
    FLibOptions.UseScriptFiles = false;
    FScripts = std::make_unique<TdiScripts>(this, this);
    // A unit class set through SetScriptClass before Init is applied here, before the first unit
    // is added.
    if (FScriptClass) FScripts->SetScriptClass(FScriptClass);
    FSaveCompiledCode = false;
    FPCode.clear();
    FDeferObjectResolution = false;
    FClasses = std::make_unique<TdiClasses>(this, this);
    // The host binding is made over the class registry just created, so FClasses must exist first.
    FHostBinding = std::make_unique<TdiHostBinding>(*FClasses);
    // This first unit becomes current. CheckScript and the other guards depend on it.
    FCurrentScript = FScripts->Add();
    FDefaultInstances = std::make_unique<TdiObjects>(FClasses.get());
    FTypeInfoFilter = 0;
    // One bit per accepted type kind: kind k sets bit 1u << k, for the 14 kinds listed. Every
    // kind's value must stay below 32 for the shift to fit.
    for (TdiTypeKind kind : {tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkWChar, tkLString,
                             tkWString, tkVariant, tkArray, tkInt64, tkUString})
        FTypeInfoFilter |= 1u << kind;
    RegisterNotifyEventAdapter();
    FEventBroker = std::make_unique<TdiRarorezoEventBroker>(*this);
    // The notify adapter is registered before the broker is pointed at the shared adapter
    // registry.
    FEventBroker->EventAdapters = &dral::EventAdapters();
    SetEventSupport(true);
    FEventSetMode = esReplaceEvent;
    FEventUnsetMode = euReplaceNil;
    FWatches = std::make_unique<TdiRarorezoWatches>(*this);
    DefineBuiltInClasses();
    FInternalObject = std::make_unique<TdiInternalObject>();
    // InternalClass() reads FInternalInstance, so the enumeration target and the True/False
    // constants below must come after this line. Before it, InternalClass() returns null and
    // AddConstant would dereference null.
    FInternalInstance = FDefaultInstances->Add(FInternalObject.get());
    FHostBinding->SetEnumerationTarget(InternalClass());
    CreateLibraries();
    AddConstant("True", ScriptValue::Boolean(true));
    AddConstant("False", ScriptValue::Boolean(false));
}

namespace {

// TComponent.Create(AOwner): the current class's host class made with that owner; without one
// the script owns the component until it frees it.
void ComponentCreateProc(TdiCustomScripter* scripter, TdiMachineCall& machine) {
    // The first argument is the owner. A nil argument, or an object that is not a component,
    // leaves owner null after the dynamic_cast.
    auto* owner = dynamic_cast<TComponent*>(static_cast<rt::Object*>(machine.GetInputArgAsObject(0)));
    TdiClass* cls = machine.CurrentClass();
    const rt::ClassType* hostClass = cls ? cls->ClassRef() : nullptr;
    // With no current class, or one without a host class, a plain TComponent is made.
    if (!hostClass) hostClass = &rt::classOf<TComponent>();
    std::unique_ptr<TComponent> made = CreateComponent(*hostClass);
    // The raw pointer is taken before ownership moves, either to the owner or to the host binding,
    // so it can still be returned to the script.
    TComponent* component = made.get();
    if (owner)
        owner->InsertComponent(std::move(made));
    else
        scripter->HostBinding().AdoptScriptObject(std::move(made), &machine);
    machine.ReturnOutputArg(ObjectToVar(component));
}

// TScriptBaseObject.Create, inherited by every script class: an object of the current class
// with its own run unit. The script owns it until it frees it.
void ScriptBaseObjectCreateProc(TdiCustomScripter* scripter, TdiMachineCall& machine) {
    // AdoptScriptObject hands back the adopted object, and that object is what the script
    // receives.
    rt::Object* made = scripter->HostBinding().AdoptScriptObject(TScriptBaseObject::CreateFromScript(machine), &machine);
    machine.ReturnOutputArg(ObjectToVar(made));
}

// <script form class>.Create(AOwner): a live script form of the current class, made by the
// script form factory; without an owner the script owns the form until it frees it.
void ScriptFormCreateProc(TdiCustomScripter* scripter, TdiMachineCall& machine) {
    auto* owner = dynamic_cast<TComponent*>(static_cast<rt::Object*>(machine.GetInputArgAsObject(0)));
    // With no factory, the script gets a runtime error and no result.
    if (!ScriptFormFactory) return machine.RuntimeError(UString::FromLatin1(error_text::NoScriptFormFactory));
    std::unique_ptr<TComponent> made = ScriptFormFactory->CreateScriptForm(owner, machine.Machine());
    TComponent* form = made.get();
    // A null form from the factory returns nothing to the script.
    if (!form) return;
    if (owner) {
        // Every form of a class reads the same name: further ones under one owner are numbered.
        const UString name = form->Name();
        UString unique = name;
        // Worked example: a form named "Form1" whose owner already holds a "Form1" becomes
        // "Form1_1", or "Form1_2" if that name is taken too. An empty name skips the loop and is
        // kept as it is.
        for (int n = 1; !name.IsEmpty() && owner->FindComponent(unique.View()); ++n)
            unique = name + UString::FromLatin1("_" + std::to_string(n));
        form->SetName(unique);
        owner->InsertComponent(std::move(made));
    }
    else
        scripter->HostBinding().AdoptScriptObject(std::move(made), &machine);
    machine.ReturnOutputArg(ObjectToVar(form));
}

}  // namespace

// Each Create is bound through a lambda that receives this scripter as its self pointer and casts
// it back. The one-argument ones carry an "AOwner:TComponent" hint; the Create of the base object
// takes no arguments.
void TdiCustomScripter::DefineBuiltInClasses() {
    RegisterComponentTypes();
    TdiClass* component = DefineClass(&rt::classOf<TComponent>());
    // Registered as a class method taking one argument with no defaults, returning an object of
    // TComponent.
    component->DefineMethod("Create", 1, tkClass, &rt::classOf<TComponent>(),
                            TMachineProc{[](void* self, TdiMachineCall& machine) {
                                             ComponentCreateProc(static_cast<TdiCustomScripter*>(self), machine);
                                         },
                                         this},
                            true, 0, "AOwner:TComponent");
    TdiClass* scriptObject = DefineClass(FScriptBaseObjectClass);
    scriptObject->DefineMethod("Create", 0, tkClass, FScriptBaseObjectClass,
                               TMachineProc{[](void* self, TdiMachineCall& machine) {
                                                ScriptBaseObjectCreateProc(static_cast<TdiCustomScripter*>(self), machine);
                                            },
                                            this},
                               true, 0);
    // With no script form class, no form constructor is defined at all.
    if (!FScriptFormClass) return;
    // With its public members (ShowModal, ModalResult) and its ancestors, which scripts may name.
    TdiClass* form = DefineClassByRTTI(FScriptFormClass);
    form->DefineMethod("Create", 1, tkClass, FScriptFormClass,
                       TMachineProc{[](void* self, TdiMachineCall& machine) {
                                        ScriptFormCreateProc(static_cast<TdiCustomScripter*>(self), machine);
                                    },
                                    this},
                       true, 0, "AOwner:TComponent");
}

// For a unit made from another one, the debugger is given that original unit; otherwise it gets
// the current unit itself.
TdiScript* TdiCustomScripter::CurrentDebugScript() const {
    if (FCurrentScript && FCurrentScript->OriginalScript()) return FCurrentScript->OriginalScript();
    return FCurrentScript;
}

void TdiCustomScripter::CheckScriptFormClass() const {
    // Raises the no-form-class error when no form class is set.
    if (!FScriptFormClass) NoScriptFormClassError();
}

void TdiCustomScripter::SetScriptFormClass(const rt::ClassType* value) {
    // Setting the same class again returns before any probe is made. Setting null clears the class
    // without a check.
    if (value == FScriptFormClass) return;
    if (value) {
        // Run-time classes carry no interface table: an instance made and dropped at once tells
        // whether the class makes script forms.
        std::unique_ptr<rt::Object> probe = value->canCreate() ? value->create() : nullptr;
        if (!dynamic_cast<IScriptBasedForm*>(probe.get())) {
            DefinitionError(FillPlaceholders(error_text::InvalidScriptFormClass, {value->name()}));
        }
    }
    FScriptFormClass = value;
}

TdiCustomScripter::~TdiCustomScripter() {
    // The units (and their machines) go first, while the registry and default instances they
    // refer to still exist.
    FCurrentScript = nullptr;
    // Bindings of components to the units' routines come off while the units exist.
    FEventBroker.reset();
    // Watches free their debug units, which live among the units.
    FWatches.reset();
    // The loaded units are dropped after the unit list they belong to.
    FScripts.reset();
    FLoadedScripts.clear();
    FPCode.clear();
    // The host binding was built over the class registry, so it goes before FClasses.
    FHostBinding.reset();
    FreeLibInstances();
    FInternalInstance = nullptr;
    FInternalObject.reset();
    // Default instances were made over the class registry, so they are freed before it. The
    // registry itself goes last.
    FDefaultInstances.reset();
    FClasses.reset();
}

void TdiCustomScripter::SetScriptClass(TScriptClass value) {
    // This may run before Init, while FScripts is still null. The value is kept and applied when
    // Init creates the unit list.
    FScriptClass = value;
    if (FScripts) FScripts->SetScriptClass(value);
}

TdiClass* TdiCustomScripter::InternalClass() const {
    // Null until Init has added the internal instance. AddConstant and DefineMethod below
    // dereference the result, so they need Init to have run.
    return FInternalInstance ? FInternalInstance->diClass() : nullptr;
}

// --- registration on the internal class ---

void TdiCustomScripter::AddConstant(const std::string& name, const ScriptValue& value) {
    InternalClass()->AddConstant(name, value);
}

TdiMethod* TdiCustomScripter::DefineMethod(const std::string& name, int argCount,
                                           TdiTypeKind resultDataType, const rt::ClassType* resultClass,
                                           TMachineProc proc, bool isClassMethod, int defArgCount,
                                           std::string_view parameterHints) {
    return InternalClass()->DefineMethod(name, argCount, resultDataType, resultClass, proc, isClassMethod,
                                         defArgCount, parameterHints);
}

void TdiCustomScripter::AddFunction(const std::string&, const void*) {
    // Always refuses with a definition error that points callers to setting a proc instead.
    DefinitionError(std::string_view(error_text::UseSetProcInstead));
}

// --- guards ---

TdiScript& TdiCustomScripter::CheckScript() const {
    if (!FCurrentScript) NoDefaultScript();
    return *FCurrentScript;
}

TdiVirtualMachine& TdiCustomScripter::CheckMachine() const {
    TdiScript& script = CheckScript();
    TdiVirtualMachine* machine = script.VirtualMachine();
    // A current unit that has no machine raises the no-machine error rather than returning null.
    if (!machine) NoMachineError();
    return *machine;
}

// --- the current unit ---

bool TdiCustomScripter::Compiled() const { return CheckScript().Compiled(); }

void TdiCustomScripter::SetCompiled(bool value) {
    TdiVirtualMachine& machine = CheckMachine();
    // Only the current unit's machine is checked for running. CheckMachine also requires that
    // machine to exist, even when clearing.
    if (machine.Running()) FatalError(std::string_view(error_text::CannotChangeCompiledWhileRunning));
    TdiScript& script = CheckScript();
    // Asking for the state already held does nothing. True compiles the unit; false clears its
    // code.
    if (value == script.Compiled()) return;
    if (value) {
        script.Compile();
    } else {
        script.Clear();
    }
}

bool TdiCustomScripter::SilentCompiled() const { return CheckScript().SilentCompiled(); }

TSimplifiedCode* TdiCustomScripter::FirstInstruction() const { return CheckScript().FirstInstruction(); }
TdiScriptInfo& TdiCustomScripter::ScriptInfo() const { return CheckScript().ScriptInfo(); }
TStringList& TdiCustomScripter::SourceCode() const { return CheckScript().SourceCode(); }
void TdiCustomScripter::SetSourceCode(const TStringList& lines) { CheckScript().SetSourceCode(lines); }

void TdiCustomScripter::GetRowColFromSource(std::int32_t pos, std::int32_t& row, std::int32_t& col) const {
    CheckScript().GetRowColFromSource(pos, row, col);
}

bool TdiCustomScripter::ExpandedDebugInfo() const { return CheckScript().ExpandedDebugInfo(); }
void TdiCustomScripter::ExpandDebugInfo(bool requiresCompilation) {
    CheckScript().ExpandDebugInfo(requiresCompilation);
}

void TdiCustomScripter::Compile() {
    // Unlike the guarded accessors, Compile and SilentCompile do nothing, without any error, when
    // there is no current unit.
    if (FCurrentScript) FCurrentScript->Compile();
}

void TdiCustomScripter::SilentCompile() {
    if (FCurrentScript) FCurrentScript->SilentCompile();
}

std::int32_t TdiCustomScripter::DeclareEventHandler(const UString& procName) {
    // Returns 0 when there is no current unit.
    return FCurrentScript ? FCurrentScript->DeclareEventHandler(procName) : 0;
}

void TdiCustomScripter::Clear() {
    // Drops the kept form code and clears every unit, not only the current one.
    FPCode.clear();
    for (std::int32_t i = 0; i < FScripts->Count(); ++i) FScripts->GetItem(i)->Clear();
}

// --- the current machine ---

ScriptValue TdiCustomScripter::Execute(const ScriptValue& input) { return CheckMachine().Execute(input); }
ScriptValue TdiCustomScripter::Execute() { return Execute(ScriptValue::Null()); }
void TdiCustomScripter::SolveAbsoluteAddressing() { CheckMachine().SolveAbsoluteAddressing(); }
TSimplifiedCode* TdiCustomScripter::EntryPoint(const UString& name) { return CheckMachine().EntryPoint(name); }
std::int32_t TdiCustomScripter::InputArgCount() const { return CheckMachine().InputArgCount(); }
ScriptValue TdiCustomScripter::GetInputArg(std::int32_t i) const { return CheckMachine().GetInputArg(i); }
UString TdiCustomScripter::GetInputArgAsString(std::int32_t i) const {
    return CheckMachine().GetInputArgAsString(i);
}
UString TdiCustomScripter::GetInputArgAsWideString(std::int32_t i) const {
    return CheckMachine().GetInputArgAsWideString(i);
}
std::int64_t TdiCustomScripter::GetInputArgAsInt64(std::int32_t i) const {
    return CheckMachine().GetInputArgAsInt64(i);
}
std::uint64_t TdiCustomScripter::GetInputArgAsUInt64(std::int32_t i) const {
    return CheckMachine().GetInputArgAsUInt64(i);
}
std::int32_t TdiCustomScripter::GetInputArgAsInteger(std::int32_t i) const {
    return CheckMachine().GetInputArgAsInteger(i);
}
bool TdiCustomScripter::GetInputArgAsBoolean(std::int32_t i) const {
    return CheckMachine().GetInputArgAsBoolean(i);
}
double TdiCustomScripter::GetInputArgAsFloat(std::int32_t i) const {
    return CheckMachine().GetInputArgAsFloat(i);
}
// A date-time is a float of days.
double TdiCustomScripter::GetInputArgAsDateTime(std::int32_t i) const {
    return CheckMachine().GetInputArgAsFloat(i);
}
const rt::ClassType* TdiCustomScripter::GetInputArgAsClass(std::int32_t i) const {
    return CheckMachine().GetInputArgAsClass(i);
}
ScriptValue TdiCustomScripter::GetArrayIndex(std::int32_t d) const { return CheckMachine().GetArrayIndex(d); }
void TdiCustomScripter::ReturnOutputArg(const ScriptValue& value) { CheckMachine().ReturnOutputArg(value); }
void TdiCustomScripter::SetInputArg(std::int32_t i, const ScriptValue& value) {
    CheckMachine().SetInputArg(i, value);
}
void TdiCustomScripter::SetInputArgIfByRef(std::int32_t i, const ScriptValue& value) {
    CheckMachine().SetInputArgIfByRef(i, value);
}
void* TdiCustomScripter::CurrentObject() const { return CheckMachine().CurrentObject(); }
TdiClass* TdiCustomScripter::CurrentClass() const { return CheckMachine().CurrentClass(); }
bool TdiCustomScripter::Halted() const { return CheckMachine().Halted(); }
bool TdiCustomScripter::Paused() const { return CheckMachine().Paused(); }
TSimplifiedCode* TdiCustomScripter::NextInstruction() const { return CheckMachine().NextInstruction(); }
const UString& TdiCustomScripter::LastExceptionMessage() const { return CheckMachine().LastExceptionMessage(); }
std::int32_t TdiCustomScripter::LastExceptionLine() const { return CheckMachine().LastExceptionLine(); }
std::int32_t TdiCustomScripter::LastExceptionCol() const { return CheckMachine().LastExceptionCol(); }
std::int32_t TdiCustomScripter::LastExceptionHelpContext() const {
    return CheckMachine().LastExceptionHelpContext();
}
const UString& TdiCustomScripter::LastExceptionClassName() const {
    return CheckMachine().LastExceptionClassName();
}
bool TdiCustomScripter::CallExecHookEvent() const { return CheckMachine().CallExecHookEvent(); }
void TdiCustomScripter::SetCallExecHookEvent(bool value) { CheckMachine().SetCallExecHookEvent(value); }
// These handlers live on the current unit's machine. Switching the current unit changes which
// machine they read and set.
TMachineProc TdiCustomScripter::OnExecHook() const { return CheckMachine().OnExecHook; }
void TdiCustomScripter::SetOnExecHook(TMachineProc handler) { CheckMachine().OnExecHook = handler; }
TMachineProc TdiCustomScripter::OnPauseChanged() const { return CheckMachine().OnPauseChanged; }
void TdiCustomScripter::SetOnPauseChanged(TMachineProc handler) { CheckMachine().OnPauseChanged = handler; }

// --- routines by name ---

UString TdiCustomScripter::RoutineNameWithHandle(const TdiScript& script, const UString& routine) {
    // Worked example: a unit with handle 42 and routine "Foo" gives "[42]Foo". ExecuteSubroutine
    // parses that form back through GetInfoFromRoutineName.
    return Latin("[" + std::to_string(script.handle()) + "]") + routine;
}

TdiVirtualMachine* TdiCustomScripter::MachineOfHandle(std::int64_t handle) const {
    // Handle 0 never matches a unit. Otherwise the units are searched one by one for an equal
    // handle.
    if (handle == 0) return nullptr;
    for (std::int32_t i = 0; i < FScripts->Count(); ++i) {
        TdiScript* script = FScripts->GetItem(i);
        if (static_cast<std::int64_t>(script->handle()) == handle) return script->VirtualMachine();
    }
    return nullptr;
}

void TdiCustomScripter::GetInfoFromRoutineName(UString& name, TdiVirtualMachine*& machine) const {
    const std::u16string_view text = name.View();
    // Worked example: "[42]Foo" has close at 3, so the handle text is "42", the name becomes "Foo"
    // and the machine is that of unit 42. Callers pass only names that start with "[", which
    // substr(1, …) skips.
    const std::size_t close = text.find(u']');
    // Without a "]" the handle text is empty, which the conversion refuses.
    const std::u16string_view handle =
        close == std::u16string_view::npos ? std::u16string_view() : text.substr(1, close - 1);
    const std::int64_t value = StrToInt64(handle);
    // Without a "]", close is npos and close + 1 wraps to 0, so the name is kept whole.
    name = UString(text.substr(close + 1));
    // A handle is looked up among this scripter's units rather than taken as an address, so
    // a stale or made-up handle runs nothing.
    machine = MachineOfHandle(value);
}

ScriptValue TdiCustomScripter::ExecuteSubroutine(const UString& label) {
    return ExecuteSubroutine(label, ScriptValue::Null());
}

ScriptValue TdiCustomScripter::ExecuteSubroutine(const UString& label, const ScriptValue& input) {
    UString name = label;
    TdiVirtualMachine* machine = nullptr;
    // A name starting with "[" is sent to the unit with that handle. Any other name runs on the
    // current unit's machine.
    if (!name.IsEmpty() && name[0] == u'[') {
        GetInfoFromRoutineName(name, machine);
    } else {
        machine = CheckScript().VirtualMachine();
    }
    // An unknown handle, or a unit without a machine, gives an empty value and runs nothing.
    if (!machine) return ScriptValue();
    const ScriptValue result = machine->ExecuteSubroutine(name, input);
    // FreeReleased is called only once the routine has returned and its result is held.
    FScripts->FreeReleased();
    return result;
}

ScriptValue TdiCustomScripter::ExecuteSubroutine(const UString& label, std::span<const ScriptValue> arguments) {
    UString name = label;
    TdiVirtualMachine* machine = nullptr;
    if (!name.IsEmpty() && name[0] == u'[') {
        GetInfoFromRoutineName(name, machine);
    } else {
        machine = CheckScript().VirtualMachine();
    }
    if (!machine) return ScriptValue();
    // The machine takes mutable values, which by-reference arguments may overwrite. The caller's
    // constant values are copied, so those writes stay in the copy and never reach the caller.
    std::vector<ScriptValue> copy(arguments.begin(), arguments.end());
    const ScriptValue result = machine->ExecuteSubroutine(name, std::span<ScriptValue>(copy));
    FScripts->FreeReleased();
    return result;
}

// --- run state ---

bool TdiCustomScripter::Running() const {
    // False before any units exist. Otherwise true when any machine of any unit runs, covering
    // every machine a unit holds and not only its main one.
    if (!FScripts) return false;
    for (std::int32_t i = 0; i < FScripts->Count(); ++i) {
        const TdiScript* script = FScripts->GetItem(i);
        for (std::int32_t m = 0; m < script->MachineCount(); ++m) {
            if (script->Machine(m)->Running()) return true;
        }
    }
    return false;
}

void TdiCustomScripter::SetPaused(bool value) {
    for (std::int32_t i = 0; i < FScripts->Count(); ++i) {
        // The pause flag is set on each unit's main machine.
        if (TdiVirtualMachine* machine = FScripts->GetItem(i)->VirtualMachine()) machine->SetPausedFlag(value);
    }
    // While anything runs, the single-step hook then fires once, for the current unit's machine.
    if (Running() && FCurrentScript && FCurrentScript->VirtualMachine()) {
        SingleDebugHook(*FCurrentScript->VirtualMachine());
    }
}

void TdiCustomScripter::Halt() {
    // The current machine is halted first. The loop skips it, so each machine is halted once.
    TdiVirtualMachine& current = CheckMachine();
    current.Halt();
    for (std::int32_t i = 0; i < FScripts->Count(); ++i) {
        TdiVirtualMachine* machine = FScripts->GetItem(i)->VirtualMachine();
        if (machine && machine != &current) machine->Halt();
    }
}

void TdiCustomScripter::CheckRunningChanged(TdiVirtualMachine& machine) {
    const bool running = Running();
    // Fires only when the combined running state changes. Worked example: with two machines
    // running, one stopping leaves Running() true, so no event fires; the event comes when the
    // last one stops.
    if (running == FLastRunning) return;
    FLastRunning = running;
    DoRunningChanged(machine);
}

void TdiCustomScripter::DoRunningChanged(TdiVirtualMachine& machine) {
    if (OnRunningChanged) OnRunningChanged(machine);
}

bool TdiCustomScripter::DoDebugHook(TdiVirtualMachine&) {
    // The result tells the machine whether a handler took the hook.
    if (!OnDebugHook) return false;
    OnDebugHook(*this);
    return true;
}

void TdiCustomScripter::SingleDebugHook(TdiVirtualMachine&) {
    if (OnSingleDebugHook) OnSingleDebugHook(*this);
}

void TdiCustomScripter::DoBreakpointStop() {
    if (OnBreakpointStop) OnBreakpointStop(*this);
}

// --- what machines ask ---

std::unique_ptr<TdiVirtualMachine> TdiCustomScripter::CreateMachine(TdiScript& script) {
    // With no factory, no machine is made. The host is set only on a machine the factory actually
    // returned.
    if (!FMachineClass) return nullptr;
    std::unique_ptr<TdiVirtualMachine> machine = FMachineClass(script);
    if (machine) machine->SetHost(this);
    return machine;
}

void TdiCustomScripter::BeforeExecute(TdiVirtualMachine& machine, const UString& label) {
    if (OnBeforeExecute) OnBeforeExecute(machine, label);
}

// Machines get this scripter as their host only from CreateMachine, which makes them for units
// of this scripter, so their code is a TdiScript.
ScriptCode* TdiCustomScripter::EnterRun(TdiVirtualMachine& machine) {
    // The caller keeps the returned unit and passes it to LeaveRun, which makes it current again.
    // Nested runs thus restore the current unit in reverse order.
    TdiScript* previous = FCurrentScript;
    FCurrentScript = static_cast<TdiScript*>(&machine.Script());
    return previous;
}

void TdiCustomScripter::LeaveRun(ScriptCode* previous) { FCurrentScript = static_cast<TdiScript*>(previous); }

void TdiCustomScripter::MachineRunningChanged(TdiVirtualMachine& machine) {
    // Machines of debug units never change the reported running state.
    if (!static_cast<TdiScript&>(machine.Script()).IsDebugScript()) CheckRunningChanged(machine);
}

// --- what units and the registry ask ---

void TdiCustomScripter::DoUnknownElement(TElementContext& context) {
    if (OnUnknownElement) OnUnknownElement(*this, context);
}

bool TdiCustomScripter::HasDefaultInstanceOfClass(const TdiClass& entry) const {
    // Compares class entries by identity, one default instance at a time. Returns false before the
    // instances exist.
    if (!FDefaultInstances) return false;
    for (int i = 0; i < FDefaultInstances->Count(); ++i) {
        if (FDefaultInstances->GetItem(i)->diClass() == &entry) return true;
    }
    return false;
}

// Forwards to the single process-wide undefined class.
TdiClass* TdiCustomScripter::UndefinedClass() { return dral::UndefinedClass(); }

// --- errors ---

void TdiCustomScripter::DoCompileError(UString& message, std::int32_t row, std::int32_t col,
                                       bool& showException, TdiScript&) {
    // The handler may rewrite the message or clear showException.
    if (OnCompileError) OnCompileError(*this, message, row, col, showException);
}

void TdiCustomScripter::InternalCompileError(const UString& message, std::int32_t row, std::int32_t col,
                                             TdiScript& script) {
    bool showException = true;
    // The message is prefixed with the unit's name before the handler sees it.
    UString msg = UnitCompileMessage(script.UnitName(), message);
    // Debug units never reach the handler, so their errors are always thrown as compile errors.
    if (!script.IsDebugScript()) DoCompileError(msg, row, col, showException, script);
    // A handler that cleared showException turns the error into the silent abort instead of a
    // compile error.
    if (!showException) SilentAbort();
    throw EdiCompileError(CompileErrorText(msg, row, col));
}

void TdiCustomScripter::InternalRuntimeError(const UString& message, TdiScript& script) {
    std::int32_t row = 0;
    std::int32_t col = 0;
    // Row and column stay 0 when the unit has no machine or the machine has no current
    // instruction.
    if (TdiVirtualMachine* machine = script.VirtualMachine(); machine && machine->CurrentInstruction()) {
        script.GetRowColFromInst(machine->CurrentInstruction(), row, col);
    }
    bool showException = true;
    // With no unit name, the name recorded in the script info is used instead.
    const UString& libraryName = script.UnitName().IsEmpty() ? script.ScriptInfo().UnitName() : script.UnitName();
    UString msg = UnitRuntimeMessage(libraryName, message);
    // As with compile errors, debug units skip the handler and always throw.
    if (!script.IsDebugScript() && OnRuntimeError) OnRuntimeError(*this, msg, row, col, showException);
    if (!showException) SilentAbort();
    throw EdiRarorezoRuntime(&script, row, col, msg);
}

// --- form data ---

bool TdiCustomScripter::ShouldWritePCode(const TdiCustomScripter* ancestor) const {
    // Code is written only when saving is on and the current unit is compiled. If the ancestor
    // holds code, only code that differs from it is written; an ancestor with no code never
    // suppresses it.
    if (!FCurrentScript || !FCurrentScript->Compiled() || !FSaveCompiledCode) return false;
    if (ancestor && !ancestor->FPCode.empty()) return !ancestor->PCodeEquals(FPCode);
    return true;
}

void TdiCustomScripter::WritePCodeProp(std::vector<std::uint8_t>& out) {
    TMemoryStream code;
    CheckScript().SaveCodeToStream(code);
    // The kept copy is what later ShouldWritePCode calls compare against a descendant's code.
    FPCode = code.Bytes();
    // The property is a 4-byte little-endian length followed by the code. Worked example: 300
    // bytes of code, 0x12C, is written as 2C 01 00 00 and then the 300 bytes.
    const auto size = static_cast<std::uint32_t>(FPCode.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
    out.insert(out.end(), FPCode.begin(), FPCode.end());
}

void TdiCustomScripter::ReadPCodeProp(std::span<const std::uint8_t> data, std::size_t& pos) {
    // Checking size < pos first keeps the subtraction from wrapping when pos already lies past the
    // end.
    if (data.size() < pos || data.size() - pos < 4) FatalError(std::string_view(error_text::PCodeTruncated));
    std::uint32_t size = 0;
    // Rebuilds the little-endian length and advances pos past its 4 bytes.
    for (int shift = 0; shift < 32; shift += 8) size |= static_cast<std::uint32_t>(data[pos++]) << shift;
    // A count past the end of the data is refused instead of read beyond it.
    if (data.size() - pos < size) FatalError(std::string_view(error_text::PCodeTruncated));
    // The unit reads exactly the property's bytes: the loader reads instructions to the end of
    // its stream, and whatever follows the property in the form data is no code.
    const std::span<const std::uint8_t> code = data.subspan(pos, size);
    TMemoryStream stream(code);
    CheckScript().LoadCodeFromStream(stream);
    // The kept copy is replaced only after the load returns. If the load throws, the previous copy
    // stays.
    FPCode.assign(code.begin(), code.end());
    // Moves pos past the code so the caller continues with whatever follows the property.
    pos += size;
}

void TdiCustomScripter::Loaded() {
    // Runs the process-wide loaded callback, if one is set, for this scripter.
    if (OnGlobalScripterLoaded) OnGlobalScripterLoaded(*this);
}

UString TdiCustomScripter::BuildEventHandlerName(const UString& componentName, const UString& propName) {
    const std::u16string_view prop = propName.View();
    // Worked example: "Button1" with "OnClick" gives "Button1Click", and "onclick" is treated the
    // same way. A property such as "Caption" is appended whole, giving "Button1Caption".
    const bool startsWithOn = prop.size() >= 2 && (prop[0] == u'o' || prop[0] == u'O') &&
                              (prop[1] == u'n' || prop[1] == u'N');
    return componentName + UString(startsWithOn ? prop.substr(2) : prop);
}

}  // namespace dral
