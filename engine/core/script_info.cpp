// Symbol information: collections with hashed name lookups, declaration, copying, type codes
// and live variable access through the unit's machine.
#include "engine/core/script_info.h"

#include <array>
#include <string_view>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/script_unit.h"
#include "engine/core/value_construction.h"
#include "engine/core/virtual_machine.h"
#include "platform/ascii_case.h"
#include "platform/string_list.h"

namespace dral {

namespace {

// Compares names with the case folding of FoldedNameEqual, the same that SymbolNameIndex hashes
// and compares by.
bool SameName(const UString& a, const UString& b) { return FoldedNameEqual{}(a.View(), b.View()); }

// The same comparison inline, for the searches that try many names in a row: most differ in
// length or first character.
bool SameNameInline(std::u16string_view a, std::u16string_view b) {
    // A length mismatch rejects most candidates before any character is read.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// Fills the pattern's placeholders with `args` in order and raises the result as a script info
// error.
[[noreturn]] void RaiseInfoError(std::string_view pattern, std::initializer_list<std::string_view> args) {
    ScriptInfoError(std::string_view(FillPlaceholders(pattern, args)));
}

// A record in `memory` (a table's), or on the heap when there is none.
template <class Record, class Owner>
SymbolRecordPtr<Record> MakeSymbolRecord(std::pmr::memory_resource* memory, Owner&& owner) {
    // Without a table memory, a plain new is paired with the default deleter, whose false flag
    // makes it delete.
    if (!memory) return SymbolRecordPtr<Record>(new Record(std::forward<Owner>(owner)));
    void* room = memory->allocate(sizeof(Record), alignof(Record));
    // The record is built in place in the table's memory. The deleter made with true only runs the
    // destructor, and the space comes back when the table releases its memory as a whole.
    return SymbolRecordPtr<Record>(::new (room) Record(std::forward<Owner>(owner)), SymbolRecordDeleter<Record>(true));
}

// The table memory of a routine's variables: its table's, if it belongs to one.
std::pmr::memory_resource* MemoryOfRoutine(TdiRoutineInfo* routine) {
    // A free-standing routine (no collection) gives nil, so its variables come from the heap.
    TdiRoutinesInfo* routines = routine ? routine->Collection() : nullptr;
    return routines ? routines->ScriptInfo()->SymbolMemory() : nullptr;
}

std::pmr::memory_resource* HeapIfNone(std::pmr::memory_resource* memory) {
    // The pmr vectors need some resource: nil from the helpers above becomes the global new/delete
    // resource.
    return memory ? memory : std::pmr::new_delete_resource();
}

}  // namespace

// --- name index ---

void SymbolNameIndex::Add(const UString& name, std::int32_t position) {
    // The table and its map are made on first use. The map is re-made after each Clear, in the
    // same memory.
    if (!table_) table_ = std::make_unique<Table>();
    if (!table_->Entries) table_->Entries.emplace(&table_->Memory);
    Positions& entries = *table_->Entries;
    auto it = entries.find(name.View());
    // The key is copied into the table memory only for a new name; later positions under the same
    // name reuse it.
    if (it == entries.end()) it = entries.try_emplace(std::pmr::u16string(name.View(), &table_->Memory)).first;
    // Positions are appended in call order, so front() is the first filed and back() the last.
    it->second.push_back(position);
}

void SymbolNameIndex::Clear() {
    if (!table_) return;
    // The map is destroyed before its memory is released, because its nodes live in that memory.
    // The table itself stays, so its kept blocks serve the next fill.
    table_->Entries.reset();
    table_->Memory.release();
}

std::pmr::vector<std::int32_t>* SymbolNameIndex::Find(const UString& name) const {
    if (!table_ || !table_->Entries) return nullptr;
    const auto it = table_->Entries->find(name.View());
    // An empty list counts as absent: RenameNewest can pop a name's only position.
    return it == table_->Entries->end() || it->second.empty() ? nullptr : &it->second;
}

// Example: positions under "" are [3, 5]. Renaming position 5 pops it and files 5 under the new
// name. If position 3 were renamed instead, back() is 5 and the call gives false.
bool SymbolNameIndex::RenameNewest(const UString& oldName, const UString& newName, std::int32_t position) {
    std::pmr::vector<std::int32_t>* positions = Find(oldName);
    if (!positions || positions->back() != position) return false;
    positions->pop_back();
    Add(newName, position);
    return true;
}

std::int32_t SymbolNameIndex::First(const UString& name) const {
    const auto* positions = Find(name);
    return positions ? positions->front() : -1;
}

std::int32_t SymbolNameIndex::Last(const UString& name) const {
    const auto* positions = Find(name);
    return positions ? positions->back() : -1;
}

// --- variables ---

TdiVariablesInfo::TdiVariablesInfo(TdiScriptInfo* scriptOwner)
    : FScriptInfo(scriptOwner),
      FMemory(scriptOwner ? scriptOwner->SymbolMemory() : nullptr),
      FItems(HeapIfNone(FMemory)) {}

TdiVariablesInfo::TdiVariablesInfo(TdiRoutineInfo* routineOwner)
    : FRoutine(routineOwner), FMemory(MemoryOfRoutine(routineOwner)), FItems(HeapIfNone(FMemory)) {}

TdiVariableInfo* TdiVariablesInfo::GetItem(std::int32_t i) const {
    // Any index out of range, -1 from IndexOf included, gives nil, so FindByName answers nil for
    // an unknown name.
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

TdiVariableInfo* TdiVariablesInfo::Add() {
    // A routine's arguments and locals are mostly a few: room for them at once.
    if (FItems.empty()) FItems.reserve(8);
    FItems.push_back(MakeSymbolRecord<TdiVariableInfo>(FMemory, *this));
    // An empty name is indexed too, so a later rename only has to rebuild.
    if (!FIndexStale) FIndex.Add(UString(), Count() - 1);
    return FItems.back().get();
}

void TdiVariablesInfo::Clear() {
    FItems.clear();
    FIndex.Clear();
    // The empty index is left stale rather than current, so a cleared list is not indexed again
    // until a long list is searched.
    FIndexStale = true;
    // Only the globals' list has a table owner. A routine's variables leave releasing the memory
    // to the routines' Clear.
    if (FScriptInfo) FScriptInfo->ReleaseSymbolMemoryWhenEmpty();
}

void TdiVariablesInfo::Assign(const TdiVariablesInfo& source) {
    // Without this check, Clear would empty the source before it is copied.
    if (&source == this) return;
    Clear();
    // Each copy is the newest item when Assign renames it, so the index follows along without a
    // rebuild.
    for (const auto& item : source.FItems) Add()->Assign(*item);
}

void TdiVariablesInfo::Renamed(std::int32_t position, const UString& oldName, const UString& newName) {
    // Only a rename of the last item keeps the index current. Renaming item 2 of 5, or an item
    // whose name has a later position filed, marks it stale.
    if (FIndexStale || position != Count() - 1 || !FIndex.RenameNewest(oldName, newName, position))
        FIndexStale = true;
}

std::int32_t TdiVariablesInfo::IndexOf(const UString& name) const {
    // Short lists are searched from the back, so with duplicate names the latest declared wins,
    // the same answer FIndex.Last gives for long lists.
    if (Count() <= kLinearSearchCount) {
        const std::u16string_view key = name.View();
        for (std::int32_t i = Count() - 1; i >= 0; --i)
            if (SameNameInline(FItems[static_cast<std::size_t>(i)]->VarName().View(), key)) return i;
        return -1;
    }
    // IndexOf is const; the index and its flag are mutable, so the rebuild can happen inside a
    // lookup.
    if (FIndexStale) {
        FIndex.Clear();
        for (std::int32_t i = 0; i < Count(); ++i) FIndex.Add(FItems[static_cast<std::size_t>(i)]->VarName(), i);
        FIndexStale = false;
    }
    return FIndex.Last(name);
}

std::int32_t TdiVariablesInfo::IndexOfItem(const TdiVariableInfo* item) const {
    // From the newest: compilers ask for the item they just declared.
    for (std::int32_t i = Count() - 1; i >= 0; --i) {
        if (FItems[static_cast<std::size_t>(i)].get() == item) return i;
    }
    return -1;
}

void TdiVariableInfo::SetVarName(const UString& name) {
    UString oldName = FVarName;
    FVarName = name;
    // The old name is kept so the index can re-file the position under the new one. Index() is a
    // search from the newest item.
    FCollection->Renamed(Index(), oldName, FVarName);
}

std::int32_t TdiVariableInfo::VarIndex() const {
    if (OwnedByTable()) return Index();
    TdiRoutineInfo* owner = FCollection->RoutineOwner();
    // Example: a routine with 2 arguments and 1 local. Items 0 and 1 (the arguments) get -2 and
    // -1, and item 2 (the local) gets 0.
    return Index() - (owner ? owner->ArgCount() : 0);
}

TdiScriptInfo* TdiVariableInfo::ScriptInfo() const {
    if (TdiScriptInfo* table = FCollection->ScriptOwner()) return table;
    TdiRoutineInfo* owner = FCollection->RoutineOwner();
    return owner ? owner->ScriptInfo() : nullptr;
}

TdiRoutineInfo* TdiVariableInfo::routine() const {
    // A global's routine is the table's main routine, which may be nil.
    if (TdiScriptInfo* table = FCollection->ScriptOwner()) return table->MainRoutine();
    return FCollection->RoutineOwner();
}

TdiScript* TdiVariableInfo::Script() const {
    // A global reaches its unit through its own table, so a table without a main routine still
    // has one.
    TdiScriptInfo* table = ScriptInfo();
    return table ? table->Script() : nullptr;
}

TdiVirtualMachine* TdiVariableInfo::Machine() const {
    TdiScript* script = Script();
    return script ? script->VirtualMachine() : nullptr;
}

std::int32_t TdiVariableInfo::LocalSlot(TdiVirtualMachine* machine, bool writing) const {
    TdiRoutineInfo* owner = FCollection->RoutineOwner();
    const std::string name = FVarName.ToUtf8();
    const std::string routineName = owner ? owner->Name().ToUtf8() : std::string();
    TSimplifiedCode* prepare = machine ? machine->PrepareInstruction() : nullptr;
    if (!prepare) RaiseInfoError(error_text::VariableOnlyWhileRunning, {name, routineName});
    // The variable is reachable only while the machine's prepare instruction is an inPrepare
    // naming this variable's routine, that is, while its frame is current. A routine-less variable
    // always fails here.
    if (prepare->OpCode != inPrepare || !owner || !SameName(prepare->vString, owner->Name())) {
        const std::string running = prepare->vString.ToUtf8();
        // A write and a read name the mismatch with different texts; the read also names the
        // variable's own routine.
        if (writing) RaiseInfoError(error_text::VariableNotAvailable, {name, running});
        RaiseInfoError(error_text::VariableOfRoutineNotAvailable, {name, routineName, running});
    }
    // Example: a local with VarIndex 0 in a frame whose StackBase is 40 is slot 40; the routine's
    // first of two arguments is slot 38.
    return machine->Frame().StackBase + VarIndex();
}

ScriptValue TdiVariableInfo::GetValue() const {
    TdiVirtualMachine* machine = Machine();
    if (OwnedByTable()) {
        // A global of a unit without a machine reads as an empty value. A machine not yet
        // initialized runs its script initialization first, so the global holds its start value.
        if (!machine) return ScriptValue();
        if (!machine->Initialized()) machine->InitializeScript(true);
        return Deref(machine->StackSlot(VarIndex()));
    }
    // A local needs a running machine: with none, LocalSlot raises the only-while-running error.
    return Deref(machine->StackSlot(LocalSlot(machine, false)));
}

void TdiVariableInfo::SetValue(const ScriptValue& value) {
    TdiVirtualMachine* machine = Machine();
    // The slot takes a plain copy: a reference handed in by the host could outlive its cell, and
    // the cell it designates may be held by the slot being overwritten.
    if (OwnedByTable()) {
        // Writing a global of a unit without a machine does nothing.
        if (!machine) return;
        if (!machine->Initialized()) machine->InitializeScript(true);
        machine->SetStackSlot(VarIndex(), ScriptValue(Deref(value)));
        return;
    }
    machine->SetStackSlot(LocalSlot(machine, true), ScriptValue(Deref(value)));
}

void TdiVariableInfo::SetTypeFromString(const UString& typeText) {
    TdiScript* script = Script();
    TdiClasses* classes = script ? script->Classes() : nullptr;
    // Without a registry, or for an unknown name, the declared class becomes nil.
    FDeclaredClass = classes ? classes->ClassByName(typeText.ToUtf8()) : nullptr;
    // The system type is recomputed from TypeDecl, not from `typeText`, so TypeDecl should be set
    // first.
    PullSystemType();
}

UString TdiVariableInfo::GetDeclaredClassName() const {
    TdiClass* declared = DeclaredClass();
    return declared ? UString::FromUtf8(declared->Name()) : UString();
}

bool TdiVariableInfo::SameDeclaration(const TdiVariableInfo& other) const {
    // Type text, source position, global flag and visibility are not compared.
    return SameName(FVarName, other.FVarName) && FArgIndex == other.FArgIndex &&
           FModifier == other.FModifier && DeclaredClass() == other.DeclaredClass();
}

std::int32_t SystemTypeOfTypeText(const UString& typeText) {
    struct Entry {
        std::u16string_view text;
        std::int32_t code;
    };
    // Matching is case folded and the first entry wins. For example, "LongInt" gives 100,
    // "Integer" gives 0, and "TForm" gives -1.
    static constexpr std::array<Entry, 32> kTable{{
        {u"integer", 0},      {u"boolean", 1},    {u"char", 2},        {u"extended", 3},
        {u"shortstring", 4},  {u"pointer", 5},    {u"pchar", 10},      {u"pansichar", 6},
        {u"tobject", 7},      {u"class", 8},      {u"widechar", 9},    {u"pwidechar", 10},
        {u"ansistring", 11},  {u"currency", 12},  {u"variant", 13},    {u"interface", 14},
        {u"widestring", 15},  {u"int64", 16},     {u"longint", 100},   {u"cardinal", 200},
        {u"longword", 300},   {u"single", 400},   {u"byte", 502},      {u"shortint", 602},
        {u"word", 709},       {u"smallint", 809}, {u"string", 17},     {u"double", 912},
        {u"real", 1012},      {u"tdatetime", 1112}, {u"comp", 1212},   {u"", -1},
    }};
    for (const Entry& entry : kTable) {
        // The entry with empty text never matches, so an empty type text also gives -1.
        if (!entry.text.empty() && FoldedNameEqual{}(entry.text, typeText.View())) return entry.code;
    }
    return -1;
}

void TdiVariableInfo::PullSystemType() {
    FSystemType = SystemTypeOfTypeText(FTypeDecl);
    // An unknown type text with a declared class takes the code of "tobject".
    if (FSystemType == -1 && DeclaredClass()) FSystemType = 7;
}

void TdiVariableInfo::Assign(const TdiVariableInfo& source) {
    // TypeDecl, SystemType and visibility are not copied. SetVarName keeps the collection's index
    // in step.
    SetVarName(source.FVarName);
    FDeclarationSourcePos = source.FDeclarationSourcePos;
    FArgIndex = source.FArgIndex;
    FModifier = source.FModifier;
    FDeclaredClass = source.DeclaredClass();
    FGlobal = source.FGlobal;
}

// --- routines ---

TdiRoutineInfo* TdiRoutinesInfo::GetItem(std::int32_t i) const {
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

TdiRoutineInfo* TdiRoutinesInfo::Add() {
    // Routine records always come from the owning table's memory.
    FItems.push_back(MakeSymbolRecord<TdiRoutineInfo>(FScriptInfo->SymbolMemory(), this));
    // A routine list's index starts current and is kept current while routines are only appended
    // and then named.
    if (!FIndexStale) FIndex.Add(UString(), Count() - 1);
    return FItems.back().get();
}

TdiRoutinesInfo::TdiRoutinesInfo(TdiScriptInfo& owner) : FScriptInfo(&owner), FItems(owner.SymbolMemory()) {}

void TdiRoutinesInfo::Clear() {
    FItems.clear();
    FIndex.Clear();
    // An empty index matches the empty list, so it is current, unlike the variables' list.
    FIndexStale = false;
    FScriptInfo->ReleaseSymbolMemoryWhenEmpty();
}

void TdiRoutinesInfo::Assign(const TdiRoutinesInfo& source) {
    if (&source == this) return;
    Clear();
    // The same add-then-assign order as the variables' Assign keeps each rename on the newest
    // item.
    for (const auto& item : source.FItems) Add()->Assign(*item);
}

void TdiRoutinesInfo::Renamed(std::int32_t position, const UString& oldName, const UString& newName) {
    if (FIndexStale || position != Count() - 1 || !FIndex.RenameNewest(oldName, newName, position))
        FIndexStale = true;
}

// There is no linear path here: the whole index is rebuilt when stale, and First makes the
// earliest declared routine win among duplicates.
std::int32_t TdiRoutinesInfo::IndexOf(const UString& name) const {
    if (FIndexStale) {
        FIndex.Clear();
        for (std::int32_t i = 0; i < Count(); ++i) FIndex.Add(FItems[static_cast<std::size_t>(i)]->Name(), i);
        FIndexStale = false;
    }
    return FIndex.First(name);
}

std::int32_t TdiRoutinesInfo::IndexOfItem(const TdiRoutineInfo* item) const {
    // From the newest: compilers ask for the item they just declared.
    for (std::int32_t i = Count() - 1; i >= 0; --i) {
        if (FItems[static_cast<std::size_t>(i)].get() == item) return i;
    }
    return -1;
}

void TdiRoutinesInfo::GetNames(TStringList& names) const {
    // The clear and the refill run inside one update of the list.
    names.BeginUpdate();
    names.Clear();
    for (const auto& item : FItems) names.Add(item->Name().ToU16String());
    names.EndUpdate();
}

void TdiRoutineInfo::SetName(const UString& name) {
    UString oldName = FName;
    FName = name;
    // A free-standing routine has no collection and no index to keep.
    if (FCollection) FCollection->Renamed(Index(), oldName, FName);
}

TdiScriptInfo* TdiRoutineInfo::ScriptInfo() const { return FCollection ? FCollection->ScriptInfo() : nullptr; }

TdiVariableInfo* TdiRoutineInfo::DeclareVariable(const UString& name, std::int32_t sourcePos,
                                                 std::int32_t argIndex, TdiArgumentModifier modifier) {
    TdiVariableInfo* variable = FVariables.Add();
    variable->SetVarName(name);
    variable->SetDeclarationSourcePos(sourcePos);
    variable->SetArgIndex(argIndex);
    variable->SetModifier(modifier);
    // Any argIndex of 0 or above counts as an argument, and a negative one makes a local.
    // Arguments are expected before locals for VarIndex and IsByRefArg to hold.
    if (argIndex >= 0) ++FArgCount;
    if (modifier == moVar && argIndex >= 0) {
        // The bit is set through unsigned arithmetic so bit 31 can be set. Example: argIndex 1
        // sets bit 1 (mask 2), and argIndex 33 sets bit 1 as well, since 33 % 32 is 1.
        FByRefArgMask = static_cast<std::int32_t>(static_cast<std::uint32_t>(FByRefArgMask) |
                                                  (1u << (argIndex % 32)));
    }
    return variable;
}

bool TdiRoutineInfo::IsByRefArg(std::int32_t n) const {
    if (n < 0) return false;
    if (n < FArgCount) {
        const TdiVariableInfo* argument = FVariables.GetItem(n);
        // The variable at position n answers only if it really is argument n.
        if (argument && argument->ArgIndex() == n) return argument->Modifier() == moVar;
    }
    if (n >= 32) return false;
    // Mask fallback: with a mask of 2, n = 1 is by reference and n = 0 is not.
    return ((static_cast<std::uint32_t>(FByRefArgMask) >> n) & 1u) != 0;
}

const rt::ClassType* TdiRoutineInfo::ResultClassRef() const {
    TdiClass* resultClass = ResultClass();
    return resultClass ? resultClass->ClassRef() : nullptr;
}

UString TdiRoutineInfo::GetResultClassName() const {
    TdiClass* resultClass = ResultClass();
    return resultClass ? UString::FromUtf8(resultClass->Name()) : UString();
}

void TdiRoutineInfo::SetResultTypeDecl(const UString& text) {
    FResultTypeDecl = text;
    // The text is stored first and then resolved to a class through the unit's registry.
    SetTypeFromString(text);
}

void TdiRoutineInfo::SetTypeFromString(const UString& typeText) {
    TdiScriptInfo* table = ScriptInfo();
    TdiScript* script = table ? table->Script() : nullptr;
    TdiClasses* classes = script ? script->Classes() : nullptr;
    // Unlike a variable's SetTypeFromString, a missing registry leaves the previous result class
    // in place.
    if (!classes) return;
    FResultClass = classes->ClassByName(typeText.ToUtf8());
}

void TdiRoutineInfo::Assign(const TdiRoutineInfo& source) {
    if (&source == this) return;
    FVariables.Assign(source.FVariables);
    SetName(source.FName);
    FDeclarationInstruction = source.FDeclarationInstruction;
    FIsFunction = source.FIsFunction;
    FArgCount = source.FArgCount;
    FByRefArgMask = source.FByRefArgMask;
    FResultIndex = source.FResultIndex;
    FCallingConvention = source.FCallingConvention;
    FExternalDll = source.FExternalDll;
    FExternalName = source.FExternalName;
    FResultTypeDecl = source.FResultTypeDecl;
    FResultClass = source.ResultClass();
}

// --- table ---

TdiScriptInfo::TdiScriptInfo() : FRoutines(*this), FGlobals(this) {}

void TdiScriptInfo::ReleaseSymbolMemoryWhenEmpty() {
    // The lists' own memory goes too: they start again empty, without room.
    if (FRoutines.Count() != 0 || FGlobals.Count() != 0) return;
    // The lists' buffers live in the symbol memory, so they are swapped for empty vectors on the
    // same allocator before the memory is released. Only the call that finds both lists empty does
    // this: when TdiScriptInfo::Clear runs, the globals' Clear, not the routines'.
    decltype(FRoutines.FItems)(FRoutines.FItems.get_allocator()).swap(FRoutines.FItems);
    decltype(FGlobals.FItems)(FGlobals.FItems.get_allocator()).swap(FGlobals.FItems);
    FSymbolMemory.release();
}

UString TdiScriptInfo::MainRoutineName() const { return FMainRoutine ? FMainRoutine->Name() : UString(); }

void TdiScriptInfo::Clear() {
    FRoutines.Clear();
    FGlobals.Clear();
    FFormResource = UString();
    FScriptClassName = UString();
    FUnitName = UString();
    // CodeSize is left as it is.
    FBehavior = sbNormal;
    // The main routine was one of the routines just freed.
    FMainRoutine = nullptr;
}

TdiRoutineInfo* TdiScriptInfo::DeclareRoutine(const UString& name, TSimplifiedCode* declInst,
                                              bool isFunction) {
    TdiRoutineInfo* routine = FRoutines.Add();
    // The routine is the newest item when it is named, so the routines' index stays current.
    routine->SetName(name);
    routine->SetDeclarationInstruction(declInst);
    routine->SetIsFunction(isFunction);
    return routine;
}

TdiRoutineInfo* TdiScriptInfo::RoutineByName(const UString& name) const {
    // An unknown name gives -1 from IndexOf, which GetItem turns into nil.
    return FRoutines.GetItem(FRoutines.IndexOf(name));
}

void TdiScriptInfo::UpdateRoutineInfoPointers() {
    // The count starts from 0 even without a unit.
    FCodeSize = 0;
    if (!FScript) return;
    for (TSimplifiedCode* code = FScript->FirstInstruction(); code; code = code->Next) {
        ++FCodeSize;
        if (code->OpCode == inPrepare) {
            // An existing routine is re-pointed at its inPrepare. An unknown name is declared as a
            // new routine that is not a function.
            if (TdiRoutineInfo* routine = RoutineByName(code->vString)) {
                routine->SetDeclarationInstruction(code);
            } else {
                DeclareRoutine(code->vString, code, false);
            }
        }
        // The walk stops at LastInstruction, counting it, even when later instructions are linked
        // after it.
        if (code == FScript->LastInstruction()) break;
    }
}

}  // namespace dral
