// A script unit (`TdiScript`): its source text, its parser (supplied by the dialect), its
// compiled code, symbol information and machines, the compile driver that turns source into
// code, the code-building operations that need symbol information, and the reaction to source
// changes. `TdiScripts` is the scripter's collection of units.
//
// Dialects derive from TdiScript and hand their parser to its constructor, so everything the
// unit builds at construction exists before the dialect's own constructor loads its grammar and
// binds its handlers; no virtual call is made while the base is being built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/default_instances.h"
#include "engine/core/machine_proc.h"
#include "engine/core/script_code.h"
#include "engine/core/script_host.h"
#include "engine/core/script_info.h"
#include "engine/core/script_parser.h"
#include "engine/core/script_refactor.h"
#include "engine/core/type_kind.h"
#include "platform/byte_stream.h"
#include "platform/callback.h"
#include "platform/components.h"
#include "platform/rt/object.h"
#include "platform/string_list.h"
#include "platform/ustring.h"

namespace dral {

class TdiClass;
class TdiCustomScripter;
class TdiInternalObject;
class TdiMachineCall;
class TdiProperty;
class TdiRarorezoLibrary;
class TScriptBaseObject;
class TdiScriptBasedLibrary;
class TdiVirtualMachine;

struct TdiUsedUnit {
    bool IsDefault = false;
    UString UnitName;
    bool IsScript = false;
    std::int32_t DeclSourcePos = 0;
};

// Units named in a uses clause.
class TdiUsedUnits {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    TdiUsedUnit* GetItem(std::int32_t i);
    TdiUsedUnit* Add();
    // The first entry of that name (ASCII case folded), else nil.
    TdiUsedUnit* FindByName(const UString& name);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TdiUsedUnit>> FItems;
};

class TdiScripts {
public:
    TdiScripts(TdiCustomScripter* scripter, TdiScriptHost* host);
    ~TdiScripts();
    TdiScripts(const TdiScripts&) = delete;
    TdiScripts& operator=(const TdiScripts&) = delete;

    TdiCustomScripter* Scripter() const { return FScripter; }
    TdiScriptHost* Host() const { return FHost; }
    // Class of new units; a plain TdiScript until the scripter sets one.
    TScriptClass ScriptClass() const { return FScriptClass; }
    void SetScriptClass(TScriptClass scriptClass);

    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    TdiScript* GetItem(std::int32_t i) const;
    std::int32_t IndexOf(const TdiScript* script) const;
    // A new unit of the host's default class, else of the collection's script class.
    TdiScript* Add();
    // A new unit of the given class.
    TdiScript* Add(TScriptClass scriptClass);
    void Delete(std::int32_t i);
    // Frees the unit now, or, while one of its machines runs (a script object freed by its own
    // routine), once FreeReleased finds them all returned.
    void Release(TdiScript* unit);
    void FreeReleased();
    void Clear();
    // The first unit with that name (ASCII case folded), else nil.
    TdiScript* FindByUnitName(const UString& name) const;

private:
    TdiCustomScripter* FScripter;
    TdiScriptHost* FHost;
    TScriptClass FScriptClass;
    std::vector<std::unique_ptr<TdiScript>> FItems;
};

// A unit is a live object so that hosts and event handler names can refer to it by handle.
class TdiScript : public ScriptCode, public rt::Object {
public:
    // `parser` and `refactorClass` come from the dialect; nil gives the plain parser and the
    // base refactor (a unit without a dialect).
    explicit TdiScript(TdiScripts& collection, std::unique_ptr<TdiScriptParser> parser = nullptr,
                       TRefactorClass refactorClass = nullptr);
    ~TdiScript() override;

    static std::unique_ptr<TdiScript> Create(TdiScripts& collection);

    TdiScripts& Collection() const { return *FCollection; }
    TdiCustomScripter* Scripter() const { return FCollection->Scripter(); }
    TdiScriptHost* Host() const { return FCollection->Host(); }
    // The scripter's class registry, nil without one.
    TdiClasses* Classes() const override;
    TdiScriptParser& Parser() const { return *FParser; }
    TdiScriptRefactor& Refactor() const { return *FRefactor; }
    TdiScriptInfo& ScriptInfo() const { return *FScriptInfo; }
    TStringList& SourceCode() { return FSourceCode; }
    void SetSourceCode(const TStringList& lines) { FSourceCode.Assign(lines); }
    TdiObjects& DefInstances() const { return *FDefInstances; }
    // The unit's internal instance, item 0 of its default instances, named (like its class)
    // "TdiInternalObject" and its object's handle; its class holds the unit's named objects
    // and properties, which the unit's code alone sees unqualified.
    TdiObject* IntInstance() const { return FIntInstance; }
    TdiClass* InternalClass() const override;
    // The internal class, registered when the unit gets its first member; nil without a registry.
    TdiClass* CheckInternalClass();
    TdiUsedUnits& UsedUnits() { return FUsedUnits; }

    // --- machines ---
    std::int32_t MachineCount() const { return static_cast<std::int32_t>(FVirtualMachines.size()); }
    TdiVirtualMachine* Machine(std::int32_t i) const;
    // Another machine of the unit (nil when no machine class is set).
    TdiVirtualMachine* AddMachine();
    // Raises the internal error when the unit has no machine.
    void CheckMachine() const;

    // --- state ---
    bool SilentCompiled() const { return FSilentCompiled; }
    // Code insight compiles editor text silently and then marks the unit for a fresh compile.
    void SetSilentCompiled(bool value) { FSilentCompiled = value; }
    bool SilentCompilation() const { return FSilentCompilation; }
    bool Compiling() const { return FCompiling; }
    bool IsDebugScript() const { return FIsDebugScript; }
    void SetIsDebugScript(bool value) { FIsDebugScript = value; }
    TdiRoutineInfo* DebugScriptMainRoutine() const { return FDebugScriptMainRoutine; }
    // The routine the unit's main block stands for, and that routine's own prologue in the
    // running unit: a call of it by name from the debug unit goes there, not into the main block.
    void SetDebugScriptMainRoutine(TdiRoutineInfo* routine, TSimplifiedCode* runningPrologue = nullptr) {
        FDebugScriptMainRoutine = routine;
        FDebugScriptRunningPrologue = runningPrologue;
    }
    // Start of the dialect compiler's hidden-name counters.
    std::int32_t CounterInit() const { return FCounterInit; }
    void SetCounterInit(std::int32_t value) { FCounterInit = value; }
    const UString& FileName() const { return FFileName; }
    void SetFileName(const UString& name) { FFileName = name; }
    std::int32_t Refactoring() const { return FRefactoring; }
    // The refactor object's counter of the source changes it is making.
    void ChangeRefactoring(std::int32_t delta) { FRefactoring += delta; }
    TdiRoutineInfo* CurrentRoutine() const { return FCurrentRoutine; }
    void SetCurrentRoutine(TdiRoutineInfo* routine) { FCurrentRoutine = routine; }

    // Fired by the destructor.
    TCallback<void(TdiScript&)> OnDestroy;

    // --- dialect operations ---
    // The dialect's source text of `variable := expression`; a unit without a dialect has none.
    virtual UString EncodeSingleAssign(const UString& variable, const UString& expression);
    virtual std::int32_t DeclareEventHandler(const UString& procName);
    // Empties the unit: code, labels, stacks, symbol information (not in a debug unit) and
    // every machine but the first, which is cleared. Dialects reset their counters after it.
    virtual void Clear();

    // Unsets the scripter's event bindings to this unit: all of them, or only those whose
    // routine the unit's symbol information declares.
    void RemoveAttachedEvents(bool all);

    // The scripter's LoadLibrary for a uses-clause name, silent while this unit compiles
    // silently; nil without a scripter.
    TdiRarorezoLibrary* LoadLibrary(const UString& libraryName, bool isDefault);
    // --- the unit as a library (script_based_library.cpp) ---
    // Registers the unit under AName: compiled first when it is not; a plain unit gets a class
    // "TdiScriptBasedLibrary<AName>", a default instance and a routine AName returning it.
    // An earlier registration with the scripter goes first.
    TdiRarorezoLibrary* SelfRegisterAsLibrary(TdiCustomScripter& AScripter, const UString& AName);
    // Removes the first registration with AScripter named AName (any when empty).
    void SelfUnregisterAsLibrary(TdiCustomScripter& AScripter, const UString& AName);
    // Whether the unit is registered with AScripter, and as which library.
    bool CheckRegisteredAsLibrary(const TdiCustomScripter& AScripter, TdiRarorezoLibrary*& ALibrary) const;
    bool IsRegisteredAsLibrary(const TdiCustomScripter& AScripter) const {
        TdiRarorezoLibrary* library = nullptr;
        return CheckRegisteredAsLibrary(AScripter, library);
    }
    // Every registration of the unit goes (its clearing).
    void UnregisterLibraries();

    // --- script classes and run units (script_run_units.cpp) ---
    // The unit's own default instance (className: the registry class it stands for).
    TdiClass* UsesObject(rt::Object* AObject, const std::string& AName, const std::string& AClassName);
    void UnuseObject(const std::string& AClassName);
    // A named object of this unit: a read-only property of the internal class returning it.
    void AddObject(const std::string& AName, rt::Object* AObject);
    void RemoveObject(std::string_view AName);
    // A property of the internal class with host-callback getter and setter.
    TdiProperty* DefineProp(const std::string& AName, TdiTypeKind ADataType, TMachineProc AGetter,
                            TMachineProc ASetter, const rt::ClassType* APropertyClass = nullptr,
                            bool AIsClassProp = false, int AIndexCount = 0);
    // The class directive: the unit defines the script class AClassName.
    void CompileScriptClass(const UString& AClassName);
    // Only for sbClass: the class (base script: this unit), its "Self", and a default instance
    // of it in this unit so that the class's members compile unqualified.
    void RegisterScriptClass();
    void UnregisterScriptClass();
    // The property "Self" of a script class or form: the object whose run unit runs the code.
    void DefineSelfProperty(TdiClass& AClass);
    static void GetSelfBaseObjectProc(TdiMachineCall& AMachine);
    // The object this unit runs for: its script object, else its form (in a form unit the form it
    // registered; nil in a class unit).
    rt::Object* SelfObject() const;
    // A new unit of the collection running a copy of this unit's last normal compile for
    // AInstance, which becomes its default instance of the script class.
    TdiScript* NewRunUnit(TdiScriptBehavior ABehavior, rt::Object* AInstance);
    // The unit this one was copied from, and the units copied from this one.
    TdiScript* OriginalScript() const { return FOriginalScript; }
    const std::vector<TdiScript*>& DerivedScripts() const { return FDerivedScripts; }
    // Leaves the derived list of the unit copied so far and joins that of AScript (nil: none),
    // whose line breakpoints are then brought up to date in all its derived units.
    void SetOriginalScript(TdiScript* AScript);
    TScriptBaseObject* OriginalObject() const { return FOriginalObject; }
    void SetOriginalObject(TScriptBaseObject* object) { FOriginalObject = object; }
    // The script form this unit runs (nil once freed).
    rt::Object* OriginalForm() const { return rt::ObjectTable::resolve(FOriginalForm); }
    void SetOriginalForm(rt::Object* form) { FOriginalForm = form ? form->handle() : rt::kNilHandle; }
    // Set by the collection while the unit waits to be freed.
    bool ReleasePending() const { return FReleasePending; }
    bool AnyMachineRunning() const;

    // --- the unit as a script form (script_forms.cpp) ---
    // The form directive: the form text (the designer's, else the form file's) and registration.
    void CompileForm(const UString& AFormClass, const UString& AFileName);
    // A new form of the scripter's script form class loaded from the form text (or the
    // designer's form), registered as the form class with this unit as its base unit.
    void RegisterForm();
    // Takes the form class and the unit's default instance of it away.
    void UnregisterForm();
    // The whole text of a form file found along the search path. Only a bare file name is
    // looked up; any other, or one not found: the runtime error "Cannot find form file "%s".".
    UString GetFormFileAsString(const UString& AFileName);
    // The form RegisterForm made (owned by the unit), else nil.
    TComponent* ScriptForm() const { return FScriptForm.get(); }
    // The form a form unit registered (the designer's, else its own), else nil.
    TComponent* RegisteredForm() const;
    // A designer's form and form text, used by registration instead of the unit's own.
    void SetDesignScriptForm(TComponent* form) { FDesignScriptForm = form; }
    void SetDesignFormResource(const UString& text) { FDesignFormResource = text; }

    // Whether external routines of this unit defined methods of the library "_DLL_".
    bool LoadedDLL() const { return FLoadedDLL; }
    void SetLoadedDLL(bool value) { FLoadedDLL = value; }
    // Takes the methods of this unit's external routines away, and the library with the last.
    void DisposeDLL();

    // --- compile driver ---
    void Compile() override { InternalCompile(false); }
    // A compile that reports no errors and leaves Compiled false.
    void SilentCompile() { InternalCompile(true); }
    void ExpandDebugInfo(bool requiresCompilation) override;

    // --- compiled-code stream (code_stream.cpp) ---
    // The code of the last normal compile or load, in the stream format.
    const TMemoryStream& CodeStream() const { return FCodeStream; }
    // Writes the unit's code in the stream format into `stream` (emptied first); a failure is
    // the internal error "Unable to write stream (...)".
    void InternalSaveCodeToStream(TMemoryStream& stream);
    // Compiles when the unit is not compiled, then copies the code stream into `stream`.
    virtual void SaveCodeToStream(TMemoryStream& stream);
    virtual void LoadCodeFromStream(TMemoryStream& stream) { InternalLoadCodeFromStream(stream, true); }
    // Reads code from the stream's position to its end into the unit, which is then compiled but
    // not linked. Any failure leaves the unit cleared.
    void InternalLoadCodeFromStream(TMemoryStream& stream, bool registerBehavior);
    void SaveCodeToFile(const UString& fileName);
    void LoadCodeFromFile(const UString& fileName);

    // --- errors and positions ---
    UString ErrorComplement(std::int32_t pos) const override;
    void GetRowColFromSource(std::int32_t pos, std::int32_t& row, std::int32_t& col) const;
    void GetRowColFromInst(const TSimplifiedCode* code, std::int32_t& row,
                           std::int32_t& col) const override;
    void CompileError(const UString& message, std::int32_t pos) override;
    void CompileError(const UString& message, std::int32_t row, std::int32_t col);
    void RuntimeError(const UString& message) override;
    void DoUnknownElement(TElementContext& context);

    // --- code building with symbol information ---
    std::int32_t ParserPosition() const override;
    // sourcePos -1 means the parser position.
    TdiVariableInfo* DeclareVariable(const UString& name, std::int32_t argIndex,
                                     TdiArgumentModifier modifier, bool isGlobal,
                                     std::int32_t sourcePos = -1);
    // The current routine's variable, else the global; an unknown name is declared as a local
    // unless undeclared names are errors.
    TdiVariableInfo* RegisterVariableReference(const UString& name);
    // Stores the value on top of the stack into `variable`, folding a preceding push into the
    // store where it can.
    void OptimizeStoreVar(TdiVariableInfo* variable, bool isInitialization);

    // --- hooks of the machine ---
    bool HasRoutine(const UString& name) const override;
    // Index >= 0: the scripter's default instance; <= -2: the unit's own (-index - 2).
    rt::Object* DefaultInstanceObject(std::int32_t index) const override;
    bool IsByRefArg(const UString& name, std::int32_t index) const override;
    TSimplifiedCode* FindDebugRoutine(const UString& name) const override;

protected:
    void InternalCompile(bool silent);

private:
    friend class TdiScripts;
    void SourceCodeChange(TStringList&);
    // Detaches from the original, the derived units, the script object and the form.
    void ReleaseRunLinks();
    // The steps of a load between the header and the final re-save (code_stream.cpp).
    void ReadCodeBody(TMemoryStream& stream, bool registerBehavior);
    // Turns the source offsets of the code into packed line and column, one instruction at a
    // time along a walk of the code (expanding them is one walk with writing the code stream).
    class PositionExpander {
    public:
        explicit PositionExpander(TdiScript& unit);
        void Expand(TSimplifiedCode& code);
        // Expands `first` and every instruction after it up to the unit's last one.
        void ExpandFrom(TSimplifiedCode* first);
        // Every instruction is expanded: the unit says so, and line breakpoints install again.
        void Finish();

    private:
        TdiScript& unit_;
        const TStringList& lines_;
        const std::vector<std::int32_t>& starts_;
        std::size_t hint_ = 0;
    };
    TdiVirtualMachine* RunningMachine() const;
    void AddInternalInstance();
    std::string InternalClassName() const;

    TdiScripts* FCollection;
    std::unique_ptr<TdiScriptParser> FParser;
    std::unique_ptr<TdiScriptRefactor> FRefactor;
    std::unique_ptr<TdiScriptInfo> FScriptInfo;
    TStringList FSourceCode;
    std::vector<std::unique_ptr<TdiVirtualMachine>> FVirtualMachines;
    TdiUsedUnits FUsedUnits;
    TMemoryStream FCodeStream;
    std::unique_ptr<TdiObjects> FDefInstances;
    std::unique_ptr<TdiInternalObject> FIntObject;
    TdiObject* FIntInstance = nullptr;
    // The libraries through which the unit is registered (freed by their scripters).
    std::vector<TdiScriptBasedLibrary*> FLibraries;
    // Script classes and run units.
    TdiScript* FOriginalScript = nullptr;
    std::vector<TdiScript*> FDerivedScripts;
    TScriptBaseObject* FOriginalObject = nullptr;
    rt::Handle FOriginalForm = rt::kNilHandle;
    // The class unit's stand-in default instance of its script class.
    std::unique_ptr<TdiInternalObject> FClassInstance;
    bool FReleasePending = false;
    std::unique_ptr<TComponent> FScriptForm;
    TComponent* FDesignScriptForm = nullptr;
    UString FDesignFormResource;
    TdiRoutineInfo* FCurrentRoutine = nullptr;
    TdiRoutineInfo* FDebugScriptMainRoutine = nullptr;
    TSimplifiedCode* FDebugScriptRunningPrologue = nullptr;
    bool FIsDebugScript = false;
    bool FSilentCompiled = false;
    bool FSilentCompilation = false;
    bool FCompiling = false;
    bool FRollbackSourceCode = false;
    bool FClearingScript = false;
    bool FLoadedDLL = false;
    std::int32_t FCounterInit = 0;
    std::int32_t FRefactoring = 0;
    UString FFileName;
};

}  // namespace dral
