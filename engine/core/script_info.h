// Symbol information of a script unit: its routines with their arguments and locals, its global
// variables, and live access to a variable's value in the unit's running machine. Compilers fill
// it while they emit code; the machine, code insight and script-based libraries read it.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/class_link.h"
#include "engine/core/class_members.h"
#include "engine/core/kept_blocks.h"
#include "engine/core/native_call.h"
#include "engine/core/script_code.h"
#include "engine/core/type_kind.h"
#include "engine/core/value.h"
#include "platform/ustring.h"

namespace dral {

class TdiScript;
class TdiScriptInfo;
class TdiRoutineInfo;
class TdiVariableInfo;
class TStringList;
class TdiMachineCall;
class TdiVirtualMachine;
namespace rt {
class ClassType;
}  // namespace rt

enum TdiScriptBehavior : std::uint8_t { sbNormal = 0, sbClass = 1, sbForm = 2 };
enum TdiCallingConvention : std::uint8_t {
    ccStdCall = 0,
    ccRegister = 1,
    ccPascal = 2,
    ccCDecl = 3,
    ccSafeCall = 4,
};
enum TdiRoutineVisibility : std::uint8_t { rvPublic = 0, rvPrivate = 1 };
enum TdiVariableVisibility : std::uint8_t { vvPublic = 0, vvPrivate = 1 };

// Owns a routine or variable record of a table. A table's records live in the table's own
// memory (see TdiScriptInfo::SymbolMemory), and end there without being freed one by one;
// records with no table come from the heap.
template <class Record>
class SymbolRecordDeleter {
public:
    SymbolRecordDeleter() = default;
    explicit SymbolRecordDeleter(bool inTable) : inTable_(inTable) {}
    void operator()(Record* record) const {
        if (inTable_) std::destroy_at(record);
        else delete record;
    }

private:
    bool inTable_ = false;
};
template <class Record>
using SymbolRecordPtr = std::unique_ptr<Record, SymbolRecordDeleter<Record>>;

// Positions of names (ASCII case folded) in an append-only list, so that both search orders
// (first declared, last declared) are one hash lookup. Renames and copies rebuild it.
class SymbolNameIndex {
public:
    void Add(const UString& name, std::int32_t position);
    void Clear();
    std::int32_t First(const UString& name) const;
    // Re-files the newest entry under a new name; false when `position` is not the newest
    // entry of `oldName` (the caller then rebuilds).
    bool RenameNewest(const UString& oldName, const UString& newName, std::int32_t position);
    std::int32_t Last(const UString& name) const;

private:
    using Positions = std::pmr::unordered_map<std::pmr::u16string, std::pmr::vector<std::int32_t>, FoldedNameHash,
                                              FoldedNameEqual>;
    // The entries (names and position lists) come from one memory, which a clear gives back at
    // once and the next entries fill again: a unit's routines file thousands of names at every
    // compile, and a heap block each made the clear free them one by one.
    struct Table {
        KeptBlocks Blocks;
        std::pmr::monotonic_buffer_resource Memory{&Blocks};
        std::optional<Positions> Entries;
    };
    // The positions filed under the name; nil when none.
    std::pmr::vector<std::int32_t>* Find(const UString& name) const;
    std::unique_ptr<Table> table_;
};

// A routine's arguments and locals, or the unit's globals; owns its items.
class TdiVariablesInfo {
public:
    explicit TdiVariablesInfo(TdiScriptInfo* scriptOwner);
    explicit TdiVariablesInfo(TdiRoutineInfo* routineOwner);
    TdiVariablesInfo(const TdiVariablesInfo&) = delete;
    TdiVariablesInfo& operator=(const TdiVariablesInfo&) = delete;

    // Exactly one of the two owners is set.
    TdiScriptInfo* ScriptOwner() const { return FScriptInfo; }
    TdiRoutineInfo* RoutineOwner() const { return FRoutine; }

    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    TdiVariableInfo* GetItem(std::int32_t i) const;
    TdiVariableInfo* Add();
    void Clear();
    // Replaces the items with copies (each Assign'ed) of `source`'s.
    void Assign(const TdiVariablesInfo& source);
    // Searches from the last variable to the first; -1 if none.
    std::int32_t IndexOf(const UString& name) const;
    TdiVariableInfo* FindByName(const UString& name) const { return GetItem(IndexOf(name)); }
    std::int32_t IndexOfItem(const TdiVariableInfo* item) const;

private:
    friend class TdiVariableInfo;
    friend class TdiScriptInfo;
    // Naming the item just added keeps the index; any other rename rebuilds it on next use, so
    // declaring n symbols one after another stays linear.
    void Renamed(std::int32_t position, const UString& oldName, const UString& newName);

    // Most routines hold a handful of variables: up to this many are searched one by one, and
    // the hashed index is built only for longer lists (stale until then).
    static constexpr std::int32_t kLinearSearchCount = 16;

    TdiScriptInfo* FScriptInfo = nullptr;
    TdiRoutineInfo* FRoutine = nullptr;
    // The table's memory when the owner belongs to one, else nil (the heap).
    std::pmr::memory_resource* FMemory;
    std::pmr::vector<SymbolRecordPtr<TdiVariableInfo>> FItems;
    mutable SymbolNameIndex FIndex;
    mutable bool FIndexStale = true;
};

class TdiVariableInfo {
public:
    explicit TdiVariableInfo(TdiVariablesInfo& collection) : FCollection(&collection) {}

    const UString& VarName() const { return FVarName; }
    void SetVarName(const UString& name);
    std::int32_t DeclarationSourcePos() const { return FDeclarationSourcePos; }
    void SetDeclarationSourcePos(std::int32_t pos) { FDeclarationSourcePos = pos; }
    std::int32_t ArgIndex() const { return FArgIndex; }
    void SetArgIndex(std::int32_t index) { FArgIndex = index; }
    TdiArgumentModifier Modifier() const { return FModifier; }
    void SetModifier(TdiArgumentModifier modifier) { FModifier = modifier; }
    TdiClass* DeclaredClass() const { return FDeclaredClass.get(); }
    void SetDeclaredClass(TdiClass* value) { FDeclaredClass = value; }
    bool Global() const { return FGlobal; }
    void SetGlobal(bool value) { FGlobal = value; }
    const UString& TypeDecl() const { return FTypeDecl; }
    void SetTypeDecl(const UString& text) { FTypeDecl = text; }
    std::int32_t SystemType() const { return FSystemType; }
    void SetSystemType(std::int32_t code) { FSystemType = code; }
    TdiVariableVisibility Visibility() const { return FVisibility; }
    void SetVisibility(TdiVariableVisibility value) { FVisibility = value; }

    TdiVariablesInfo& Collection() const { return *FCollection; }
    std::int32_t Index() const { return FCollection->IndexOfItem(this); }
    // Stack slot: a global's index among the globals; for a routine's variable its index minus
    // the routine's ArgCount, relative to the frame base (arguments negative, locals from 0).
    std::int32_t VarIndex() const;
    bool Internal() const { return !FVarName.IsEmpty() && FVarName[0] == u'#'; }
    TdiScriptInfo* ScriptInfo() const;
    // The owning routine; for a global the table's main routine.
    TdiRoutineInfo* routine() const;
    TdiScript* Script() const;

    // The variable's value in the running unit (see script_info.cpp for when it is available).
    ScriptValue GetValue() const;
    void SetValue(const ScriptValue& value);

    // Resolves the declared class by name through the unit's registry, then PullSystemType.
    void SetTypeFromString(const UString& typeText);
    void SetDeclaredClassName(const UString& name) { SetTypeFromString(name); }
    UString GetDeclaredClassName() const;
    // Same name (ASCII case folded), argument index, modifier and declared class.
    bool SameDeclaration(const TdiVariableInfo& other) const;
    // SystemType from TypeDecl: the code native calls pass values by.
    void PullSystemType();
    // Copies name, position, argument index, modifier, declared class and global flag.
    void Assign(const TdiVariableInfo& source);

private:
    TdiVariablesInfo* FCollection;
    UString FVarName;
    std::int32_t FDeclarationSourcePos = 0;
    std::int32_t FArgIndex = 0;
    TdiArgumentModifier FModifier = moNone;
    TdiClassLink FDeclaredClass;
    bool FGlobal = false;
    UString FTypeDecl;
    std::int32_t FSystemType = 0;
    TdiVariableVisibility FVisibility = vvPublic;

    bool OwnedByTable() const { return FCollection->ScriptOwner() != nullptr; }
    // The machine of the unit, or nil.
    TdiVirtualMachine* Machine() const;
    // Slot of a routine variable in `machine`'s current frame; raises when the routine is not
    // the one running.
    std::int32_t LocalSlot(TdiVirtualMachine* machine, bool writing) const;
};

// The unit's routines in declaration order; owns them.
class TdiRoutinesInfo {
public:
    explicit TdiRoutinesInfo(TdiScriptInfo& owner);
    TdiRoutinesInfo(const TdiRoutinesInfo&) = delete;
    TdiRoutinesInfo& operator=(const TdiRoutinesInfo&) = delete;

    TdiScriptInfo* ScriptInfo() const { return FScriptInfo; }
    std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
    TdiRoutineInfo* GetItem(std::int32_t i) const;
    TdiRoutineInfo* Add();
    void Clear();
    void Assign(const TdiRoutinesInfo& source);
    // First match from index 0; -1 if none.
    std::int32_t IndexOf(const UString& name) const;
    std::int32_t IndexOfItem(const TdiRoutineInfo* item) const;
    void GetNames(TStringList& names) const;

private:
    friend class TdiRoutineInfo;
    friend class TdiScriptInfo;
    // Naming the item just added keeps the index; any other rename rebuilds it on next use, so
    // declaring n symbols one after another stays linear.
    void Renamed(std::int32_t position, const UString& oldName, const UString& newName);

    TdiScriptInfo* FScriptInfo;
    std::pmr::vector<SymbolRecordPtr<TdiRoutineInfo>> FItems;
    mutable SymbolNameIndex FIndex;
    mutable bool FIndexStale = false;
};

class TdiRoutineInfo {
public:
    // A routine of `collection`, or a free-standing one (no table) when it is null.
    explicit TdiRoutineInfo(TdiRoutinesInfo* collection) : FCollection(collection), FVariables(this) {}
    TdiRoutineInfo(const TdiRoutineInfo&) = delete;
    TdiRoutineInfo& operator=(const TdiRoutineInfo&) = delete;

    TdiVariablesInfo& Variables() { return FVariables; }
    const TdiVariablesInfo& Variables() const { return FVariables; }
    void SetVariables(const TdiVariablesInfo& source) { FVariables.Assign(source); }
    const UString& Name() const { return FName; }
    void SetName(const UString& name);
    TSimplifiedCode* DeclarationInstruction() const { return FDeclarationInstruction; }
    void SetDeclarationInstruction(TSimplifiedCode* code) { FDeclarationInstruction = code; }
    bool IsFunction() const { return FIsFunction; }
    void SetIsFunction(bool value) { FIsFunction = value; }
    std::int32_t ArgCount() const { return FArgCount; }
    void SetArgCount(std::int32_t count) { FArgCount = count; }
    std::int32_t ByRefArgMask() const { return FByRefArgMask; }
    void SetByRefArgMask(std::int32_t mask) { FByRefArgMask = mask; }
    std::int32_t ResultIndex() const { return FResultIndex; }
    void SetResultIndex(std::int32_t index) { FResultIndex = index; }
    TdiRoutineInfo* Prototype() const { return FPrototype; }
    void SetPrototype(TdiRoutineInfo* routine) { FPrototype = routine; }
    TdiCallingConvention CallingConvention() const { return FCallingConvention; }
    void SetCallingConvention(TdiCallingConvention value) { FCallingConvention = value; }
    const UString& ExternalDll() const { return FExternalDll; }
    void SetExternalDll(const UString& name) { FExternalDll = name; }
    const UString& ExternalName() const { return FExternalName; }
    void SetExternalName(const UString& name) { FExternalName = name; }
    TdiRoutineVisibility Visibility() const { return FVisibility; }
    void SetVisibility(TdiRoutineVisibility value) { FVisibility = value; }

    TdiRoutinesInfo* Collection() const { return FCollection; }
    TdiScriptInfo* ScriptInfo() const;
    std::int32_t Index() const { return FCollection ? FCollection->IndexOfItem(this) : -1; }

    TdiVariableInfo* DeclareVariable(const UString& name, std::int32_t sourcePos, std::int32_t argIndex,
                                     TdiArgumentModifier modifier);
    // Searches from the last variable to the first.
    TdiVariableInfo* VariableByName(const UString& name) const { return FVariables.FindByName(name); }
    std::int32_t LocalVarCount() const { return FVariables.Count() - FArgCount; }
    // Whether argument n is passed by reference. A declared argument answers from its own
    // modifier; the 32-bit mask (which streams keep) only answers for arguments below 32 that
    // the routine does not list, so argument 33 never borrows bit 1.
    bool IsByRefArg(std::int32_t n) const;
    bool Internal() const { return !FName.IsEmpty() && FName[0] == u'#'; }

    TdiClass* ResultClass() const { return FResultClass.get(); }
    const rt::ClassType* ResultClassRef() const;
    TdiTypeKind ResultTypeKind() const { return tkVariant; }
    UString GetResultClassName() const;
    const UString& GetResultTypeDecl() const { return FResultTypeDecl; }
    void SetResultTypeDecl(const UString& text);
    void SetResultClassName(const UString& name) { SetTypeFromString(name); }
    void SetTypeFromString(const UString& typeText);

    // Copies everything but Prototype and Visibility (ResultTypeDecl as text only).
    void Assign(const TdiRoutineInfo& source);

    // --- external routines (dll_library.cpp, external_call.cpp) ---
    // Makes the routine a method of its scripter's library "_DLL_" under its name without a
    // leading "@"; nothing without a scripter.
    void PrepareExternalClass();
    // The method's callback: converts the arguments by their declared types, calls the native
    // routine, returns its result and writes the by-reference arguments back.
    void DispatchDllCall(TdiMachineCall& call);

private:
    TdiRoutinesInfo* FCollection;
    TdiVariablesInfo FVariables;
    UString FName;
    TSimplifiedCode* FDeclarationInstruction = nullptr;
    bool FIsFunction = false;
    std::int32_t FArgCount = 0;
    std::int32_t FByRefArgMask = 0;
    std::int32_t FResultIndex = 0;
    TdiRoutineInfo* FPrototype = nullptr;
    TdiCallingConvention FCallingConvention = ccStdCall;
    UString FExternalDll;
    UString FExternalName;
    UString FResultTypeDecl;
    TdiClassLink FResultClass;
    TdiRoutineVisibility FVisibility = rvPublic;
    // The native call interface, kept from the first call on.
    std::unique_ptr<TNativeCallCache> FNativeCallCache;
};

class TdiScriptInfo {
public:
    TdiScriptInfo();
    TdiScriptInfo(const TdiScriptInfo&) = delete;
    TdiScriptInfo& operator=(const TdiScriptInfo&) = delete;

    TdiRoutinesInfo& Routines() { return FRoutines; }
    const TdiRoutinesInfo& Routines() const { return FRoutines; }
    void SetRoutines(const TdiRoutinesInfo& source) { FRoutines.Assign(source); }
    TdiVariablesInfo& Globals() { return FGlobals; }
    const TdiVariablesInfo& Globals() const { return FGlobals; }
    void SetGlobals(const TdiVariablesInfo& source) { FGlobals.Assign(source); }
    std::int32_t CodeSize() const { return FCodeSize; }
    void SetCodeSize(std::int32_t size) { FCodeSize = size; }
    TdiScript* Script() const { return FScript; }
    void SetScript(TdiScript* script) { FScript = script; }
    TdiRoutineInfo* MainRoutine() const { return FMainRoutine; }
    void SetMainRoutine(TdiRoutineInfo* routine) { FMainRoutine = routine; }
    UString MainRoutineName() const;
    void SetMainRoutineName(const UString& name) { FMainRoutine = RoutineByName(name); }
    const UString& ScriptClassName() const { return FScriptClassName; }
    void SetScriptClassName(const UString& name) { FScriptClassName = name; }
    const UString& FormResource() const { return FFormResource; }
    void SetFormResource(const UString& text) { FFormResource = text; }
    TdiScriptBehavior Behavior() const { return FBehavior; }
    void SetBehavior(TdiScriptBehavior value) { FBehavior = value; }
    bool IsClass() const { return FBehavior == sbClass; }
    bool IsForm() const { return FBehavior == sbForm; }
    const UString& UnitName() const { return FUnitName; }
    void SetUnitName(const UString& name) { FUnitName = name; }

    // Empties routines and globals and the texts, behaviour back to sbNormal. CodeSize stays;
    // the main routine is dropped with the routines it pointed into.
    void Clear();
    // Appends a routine; never looks for an existing one.
    TdiRoutineInfo* DeclareRoutine(const UString& name, TSimplifiedCode* declInst, bool isFunction);
    // The first routine declared with that name, else nil.
    TdiRoutineInfo* RoutineByName(const UString& name) const;
    // Counts the unit's instructions and connects every routine to its inPrepare (after code
    // has been read back).
    void UpdateRoutineInfoPointers();

    // Where the routine and variable records of the table and their lists live: filled in the
    // order they are declared, so that the walks in declaration order (writing the code stream,
    // code insight) go through memory in order. Once routines and globals are both empty it is
    // given back whole, and the next compile fills the same blocks.
    std::pmr::memory_resource* SymbolMemory() { return &FSymbolMemory; }

private:
    friend class TdiRoutinesInfo;
    friend class TdiVariablesInfo;
    // Gives the memory back once routines and globals are both empty.
    void ReleaseSymbolMemoryWhenEmpty();

    // Before the routines and globals: their records end before the memory goes.
    KeptBlocks FSymbolBlocks;
    std::pmr::monotonic_buffer_resource FSymbolMemory{&FSymbolBlocks};
    TdiRoutinesInfo FRoutines;
    std::int32_t FCodeSize = 0;
    TdiVariablesInfo FGlobals;
    TdiScript* FScript = nullptr;
    TdiRoutineInfo* FMainRoutine = nullptr;
    UString FScriptClassName;
    UString FFormResource;
    TdiScriptBehavior FBehavior = sbNormal;
    UString FUnitName;
};

// SystemType code of a declared type text (ASCII case folded); -1 outside the table.
std::int32_t SystemTypeOfTypeText(const UString& typeText);

}  // namespace dral
