// The compiled code of one script unit and the operations that build it: the instruction list in
// its arena, labels with forward references, host-member references and the four compile stacks.
// The script unit derives from this class and overrides the hooks at the end (errors, positions,
// symbol information); on its own it serves hand-built code.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/kept_blocks.h"
#include "engine/core/recycling_memory.h"
#include "engine/core/shared_texts.h"
#include "engine/core/simplified_code.h"
#include "engine/core/value.h"
#include "platform/rt/object.h"
#include "platform/ustring.h"

namespace dral {

class TdiVirtualMachine;
class TdiScriptBreaks;
class TdiClasses;
class TdiClass;
class TdiMethod;
class TdiProperty;
class TdiObjects;
namespace rt {
class Object;
}

// Names of registries, routines and labels compare folding ASCII A-Z only (platform/ascii_case.h).
// Hash and equality that fold while they look, so lookups by name allocate nothing.
struct FoldedNameHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const;
};
struct FoldedNameEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};
template <class T>
using FoldedNameMap = std::unordered_map<std::u16string, T, FoldedNameHash, FoldedNameEqual>;

enum TStackType : std::uint8_t {
    stPendingOperators = 0,
    stIdentifierList = 1,
    stContext = 2,
    stTempVariables = 3,
};
inline constexpr int kStackTypeCount = 4;
std::string_view StackTypeName(TStackType st);

// One element of a compile stack. `Index` is -1 for a delimiter (a null value), 0 for an element
// right above a delimiter or at the bottom, otherwise the index of the element below plus 1.
// A stack's elements lie side by side from the bottom (`Depth` 0) up, so the element below is the
// one before; pointers to elements hold until the stack next changes.
struct TStackElement {
    ScriptValue Element;
    std::int32_t Index = 0;
    std::int32_t Depth = 0;
    const TStackElement* Previous() const { return Depth > 0 ? this - 1 : nullptr; }
};

// A pending reference of a label: the index and record of the instruction that refers to it.
struct TAddress {
    std::int32_t Address = 0;
    TSimplifiedCode* Code = nullptr;
};

struct TLabelSpec {
    explicit TLabelSpec(std::pmr::memory_resource* memory) : Name(memory), Refs(memory) {}
    // Set once: the unit's label index keeps a view of it (ForgetResolvedLabels files a label it
    // moves again). It lives in the labels' memory, like the references.
    std::pmr::u16string Name;
    std::int32_t Address = -1;  // index of the last instruction emitted before the label
    std::pmr::vector<TAddress> Refs;
};
using pLabelSpec = TLabelSpec*;

class ScriptCode {
public:
    ScriptCode();
    virtual ~ScriptCode();
    ScriptCode(const ScriptCode&) = delete;
    ScriptCode& operator=(const ScriptCode&) = delete;

    // --- instruction list ---
    TSimplifiedCode* FirstInstruction() const { return FFirstInstruction; }
    TSimplifiedCode* LastInstruction() const { return FLastInstruction; }
    // Index of the last appended instruction; -1 for an empty list.
    std::int32_t CodeLine() const { return FCodeLine; }
    TSimplifiedCode* AppendInstruction(TInstruction op);
    // Links an existing record after the last one; its Next is left as it is.
    void AppendInstruction(TSimplifiedCode* code);
    // Unlinks the last instruction (the list must hold at least two) without freeing it.
    TSimplifiedCode* RemoveLastInstruction();
    // Frees the whole list; the unit is then empty and unlinked. Before a compile the records
    // end as the new code takes their places (InstructionArena::Recycle).
    void DisposeCode(bool recompiling = false);

    // --- host-member references (vSave2 / vString2 of inCallProc and inCallClassProc) ---
    static void SetMemberRef(TSimplifiedCode* code, TMemberRefKind kind, std::int32_t memberIndex,
                             std::int32_t classIndex, const UString& className);
    // A member looked up by name when the instruction runs.
    static void SetLateBoundRef(TSimplifiedCode* code, TMemberRefKind kind);

    // --- compile stacks ---
    void StackPush(TStackType st, const ScriptValue& value) { StackPush(st, ScriptValue(value)); }
    void StackPush(TStackType st, ScriptValue&& value);
    void StackPushDelimitter(TStackType st);
    bool EmptyStack(TStackType st) const { return FStack[st].empty(); }
    ScriptValue StackPop(TStackType st);
    UString StackPopAsString(TStackType st);
    double StackPopAsDouble(TStackType st);
    std::int32_t StackPopAsInt(TStackType st);
    bool StackPopAsBool(TStackType st);
    ScriptValue StackView(TStackType st);
    std::int32_t StackViewAsInt(TStackType st);
    bool StackDelimitterFound(TStackType st);
    // The top element, nil for an empty stack.
    const TStackElement* GetStack(TStackType st) const { return FStack[st].empty() ? nullptr : &FStack[st].back(); }
    void ClearStacks();

    // --- labels ---
    pLabelSpec NewLabelSpec(const UString& name);
    pLabelSpec FindLabelSpec(const UString& name) const;
    std::int32_t RegisterReference(const UString& name);
    void DefineReferenceAddress(const UString& name);
    void SolveReference(pLabelSpec label);
    void ClearLabelSpecs();
    // Number of labels made so far in this compile.
    std::size_t LabelCount() const;
    // Takes the labels made since `first` out of the index by name when they are the compiler's
    // own ("@" names, numbered once per compile), placed, and with every reference resolved:
    // nothing names them again. Called at the end of each routine, it keeps the index and the
    // list at the size of one routine's labels rather than the whole unit's, and the next
    // routine's labels reuse the memory (see RecyclingMemory). The labels that stay keep their
    // order; the list's indexes from `first` on change.
    void ForgetResolvedLabels(std::size_t first);
    void SolveUndefinedReferences();
    const std::pmr::deque<TLabelSpec>& LabelSpecs() const;

    // Appends inVarTest: jump to the label when local `varIndex` compared with the popped value
    // gives `expected`.
    void OptimizeVarTest(std::int32_t varIndex, const UString& varName, const UString& labelName,
                         bool expected);

    // --- instruction texts ---
    // The one string of `text` among the unit's instruction texts (names, literals).
    // Instructions with the same text share one string, and the table keeps the texts of the
    // code before for the next compile (see DisposeCode), which finds them instead of making
    // each again; the old instructions, ended as their records are reused, free none either.
    UString SharedText(std::u16string_view text);
    // The table's size, for tests.
    std::size_t SharedTextCount() const { return FSharedTexts.Count(); }

    // --- fused operations (quick_form.h) ---
    // Points `code` to its fused operation, kept by the unit: every record with none shares the
    // one of its form. Operations stay where they are until the code is disposed of, and their
    // memory is reused by the next code's, so a record left pointing at one never dangles.
    void SetQuickOp(TSimplifiedCode* code, const TQuickOp& op);

    // --- state ---
    bool Compiled() const { return FCompiled; }
    void SetCompiled(bool value) { FCompiled = value; }
    bool SolvedAddressing() const { return FSolvedAddressing; }
    void SetSolvedAddressing(bool value) { FSolvedAddressing = value; }
    bool ExpandedDebugInfo() const { return FExpandedDebugInfo; }
    void SetExpandedDebugInfo(bool value) { FExpandedDebugInfo = value; }
    const UString& UnitName() const { return FUnitName; }
    void SetUnitName(const UString& name) { FUnitName = name; }
    // The machine whose current instruction runtime errors are reported at.
    TdiVirtualMachine* VirtualMachine() const { return FVirtualMachine; }
    void SetVirtualMachine(TdiVirtualMachine* machine) { FVirtualMachine = machine; }
    // The unit's line breakpoints (they outlive recompiles).
    TdiScriptBreaks& Breaks();
    // Routine prologues by folded name, first in list order (filled by linking).
    TSimplifiedCode* FindEntryPoint(const UString& name) const;
    void RebuildEntryPoints();
    // The parser position compile errors of code building are reported at (the script unit
    // answers its parser's scanning position).
    virtual std::int32_t ParserPosition() const { return 0; }

    // The class registry the code refers to (the scripter's) and the named default instances of
    // the scripter and of the unit, which fixed objects of host calls index.
    // Virtual so that a script unit answers its scripter's registry.
    virtual TdiClasses* Classes() const { return FClasses; }
    void SetClasses(TdiClasses* classes) { FClasses = classes; }
    void SetDefaultInstances(TdiObjects* scripterInstances, TdiObjects* unitInstances) {
        FScripterInstances = scripterInstances;
        FUnitInstances = unitInstances;
    }
    TdiObjects* ScripterInstances() const { return FScripterInstances; }
    TdiObjects* UnitInstances() const { return FUnitInstances; }
    // The object of a host call's fixed default instance: `index` >= 0 names item `index` of the
    // scripter's instances, <= -2 item -index - 2 of the unit's; nil otherwise.
    virtual rt::Object* DefaultInstanceObject(std::int32_t index) const;
    // The class of the unit's own internal instance: members the code records on a class named
    // "TdiInternalObject<n>" are this unit's, whichever unit compiled the code.
    virtual TdiClass* InternalClass() const { return nullptr; }
    // A registry class, or a method or property of `owner`, found by name (without regard to
    // case) at the recorded index or else at the nearest index around it, so that code whose
    // registry shifted since it was compiled still finds its members. Nothing found is the
    // runtime error of loaded code.
    TdiClass* FindClassNear(std::int32_t index, const UString& name);
    TdiMethod* FindMethodNear(TdiClass* owner, std::int32_t index, const UString& name);
    TdiProperty* FindPropertyNear(TdiClass* owner, std::int32_t index, const UString& name);

    // --- objects the unit's scripts made (text files, created instances) ---
    // The unit owns them until a script frees one or the unit is cleared or destroyed.
    rt::Object* AdoptObject(std::unique_ptr<rt::Object> object);
    // Takes an owned object back from the unit (the caller then frees it); nil for any other.
    std::unique_ptr<rt::Object> ReleaseObject(const rt::Object* object);
    void FreeOwnedObjects();
    std::size_t OwnedObjectCount() const { return FOwnedObjects.size(); }

    // --- hooks the script unit overrides ---
    // Compiles the unit's source; hand-built code is complete, so the default only marks it.
    virtual void Compile() { FCompiled = true; }
    // Turns character positions into packed line and column; hand-built code carries packed
    // positions already.
    virtual void ExpandDebugInfo(bool requiresCompilation) { FExpandedDebugInfo = true; }
    // Raises the unit's runtime error at the machine's current instruction.
    virtual void RuntimeError(const UString& message);
    // Reports a compile error at a source position.
    virtual void CompileError(const UString& message, std::int32_t pos);
    // ".\r\nSource position: row,column" of a position.
    virtual UString ErrorComplement(std::int32_t pos) const;
    // 1-based row and column of an instruction.
    virtual void GetRowColFromInst(const TSimplifiedCode* code, std::int32_t& row,
                                   std::int32_t& col) const;
    // Whether the symbol information has a routine of that name.
    virtual bool HasRoutine(const UString& name) const { return FindEntryPoint(name) != nullptr; }
    // Whether argument `index` of routine `name` is declared by reference.
    virtual bool IsByRefArg(const UString& name, std::int32_t index) const { return false; }
    // Number of global variable slots.
    virtual std::int32_t GlobalCount() const;
    // A debug unit's call to a routine of the paused unit: that routine's prologue, else nil.
    virtual TSimplifiedCode* FindDebugRoutine(const UString& name) const { return nullptr; }

private:
    InstructionArena FArena;
    TSimplifiedCode* FFirstInstruction = nullptr;
    TSimplifiedCode* FLastInstruction = nullptr;
    std::int32_t FCodeLine = -1;
    std::vector<TStackElement> FStack[kStackTypeCount];
    // The labels of a compile: a unit makes thousands, each with its references and its entry
    // in the index by name (a view of the label's own name). All of it comes from one memory,
    // where what a routine's forgotten labels held is used again by the next routine's, and
    // which goes at once when the labels are cleared.
    // The compiler's own "@" labels have an index of their own: it holds one routine's labels
    // at a time (see ForgetResolvedLabels) and stays in the cache, while the other names (the
    // routines, which stay for the calls after them) would make every lookup of an "@" label
    // walk past entries long out of the cache.
    struct LabelTable {
        using Index = std::pmr::unordered_map<std::u16string_view, TLabelSpec*, FoldedNameHash, FoldedNameEqual>;
        explicit LabelTable(std::pmr::memory_resource* blocks) : Memory(blocks) {}
        Index& IndexOf(std::u16string_view name) { return !name.empty() && name.front() == u'@' ? ByCompilerName : ByName; }
        RecyclingMemory Memory;
        std::pmr::deque<TLabelSpec> Labels{&Memory};
        Index ByName{&Memory};
        Index ByCompilerName{&Memory};
    };
    SharedTexts FSharedTexts;
    std::deque<TQuickOp> FQuickOps;
    std::size_t FQuickOpsUsed = 0;
    // Where the labels' memory comes from, kept for the next compile (before FLabels: it
    // outlives the table).
    KeptBlocks FLabelBlocks;
    std::unique_ptr<LabelTable> FLabels;
    FoldedNameMap<TSimplifiedCode*> FEntryPoints;
    bool FCompiled = false;
    bool FSolvedAddressing = false;
    bool FExpandedDebugInfo = false;
    UString FUnitName;
    TdiVirtualMachine* FVirtualMachine = nullptr;
    TdiClasses* FClasses = nullptr;
    TdiObjects* FScripterInstances = nullptr;
    TdiObjects* FUnitInstances = nullptr;

    std::unordered_map<std::uint64_t, std::unique_ptr<rt::Object>> FOwnedObjects;

    TStackElement& TopOrError(TStackType st);

    // Last, so that line breakpoints go (restoring their instructions) before the code.
    std::unique_ptr<TdiScriptBreaks> FBreaks;
};

}  // namespace dral
