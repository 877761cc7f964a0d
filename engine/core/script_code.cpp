// Instruction list, labels, member references and compile stacks of a unit's compiled code.
#include "engine/core/script_code.h"

#include <string>

#include "engine/core/breakpoints.h"
#include "engine/core/default_instances.h"
#include "engine/core/error_texts.h"
#include "engine/core/line_breaks.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "platform/ascii_case.h"

namespace dral {

// Each code unit is folded with AsciiUpper before it is mixed in, so names that differ only in the
// case of A-Z hash alike, which FoldedNameEqual needs for its matches to land in one bucket.
std::size_t FoldedNameHash::operator()(std::u16string_view name) const {
    std::size_t h = 1469598103934665603ull;
    for (char16_t c : name) h = (h ^ AsciiUpper(c)) * 1099511628211ull;
    return h;
}

bool FoldedNameEqual::operator()(std::u16string_view a, std::u16string_view b) const {
    // Folding never changes the length, so names of different lengths can be rejected before any
    // folding.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

std::string_view StackTypeName(TStackType st) {
    static constexpr std::string_view kNames[] = {"stPendingOperators", "stIdentifierList",
                                                  "stContext", "stTempVariables"};
    // A value outside the four stack types gives an empty name rather than reading past the table.
    return st < kStackTypeCount ? kNames[st] : std::string_view();
}

// --- arena ---

TSimplifiedCode* InstructionArena::Allocate() {
    // PlaceOf maps the record index to its chunk and slot; a chunk is allocated only when the next
    // record is the first slot of a chunk not yet there.
    const Place place = PlaceOf(used_);
    if (place.slot == 0 && place.chunk == chunks_.size()) {
        chunks_.push_back(std::make_unique_for_overwrite<Slot[]>(ChunkSize(place.chunk)));
    }
    std::byte* room = chunks_[place.chunk][place.slot].bytes;
    // Records below live_ still hold an instruction of earlier code (kept by Recycle), so that
    // object is ended before a new one is built in its room.
    if (used_ < live_) std::destroy_at(std::launder(reinterpret_cast<TSimplifiedCode*>(room)));
    TSimplifiedCode* code = std::construct_at(reinterpret_cast<TSimplifiedCode*>(room));
    ++used_;
    // live_ counts the records constructed in the chunks, used_ those handed out to the current
    // code; live_ never falls below used_ here.
    live_ = std::max(live_, used_);
    return code;
}

// Ends the records from `from` up to live_ and frees the chunks past the one holding record from -
// 1; with from 0, filled is 0 and every chunk goes.
void InstructionArena::EndFrom(std::size_t from) {
    for (std::size_t i = from; i < live_; ++i) std::destroy_at(Record(i));
    live_ = std::min(live_, from);
    const std::size_t filled = from == 0 ? 0 : PlaceOf(from - 1).chunk + 1;
    if (chunks_.size() > filled) chunks_.resize(filled);
}

// Every record is ended, but the chunks that held used records stay allocated for later codes.
void InstructionArena::Reset() {
    EndFrom(used_);
    for (std::size_t i = 0; i < live_; ++i) std::destroy_at(Record(i));
    used_ = live_ = 0;
}

// Only the records past used_ end now; the rest stay constructed so that Allocate ends each one as
// the next compile takes its place.
void InstructionArena::Recycle() {
    EndFrom(used_);
    used_ = 0;
}

// --- instruction list ---

ScriptCode::ScriptCode() = default;

ScriptCode::~ScriptCode() {
    // The objects scripts made go before the compile stacks are cleared and before any member is
    // destroyed.
    FreeOwnedObjects();
    ClearStacks();
}

// --- objects the unit owns ---

rt::Object* ScriptCode::AdoptObject(std::unique_ptr<rt::Object> object) {
    rt::Object* adopted = object.get();
    // A null object is ignored and nil returned; owned objects are keyed by their handle.
    if (adopted) FOwnedObjects.emplace(adopted->handle(), std::move(object));
    return adopted;
}

std::unique_ptr<rt::Object> ScriptCode::ReleaseObject(const rt::Object* object) {
    if (!object) return nullptr;
    auto found = FOwnedObjects.find(object->handle());
    // An object the unit does not own gives nil and stays with its current owner.
    if (found == FOwnedObjects.end()) return nullptr;
    std::unique_ptr<rt::Object> owned = std::move(found->second);
    FOwnedObjects.erase(found);
    return owned;
}

void ScriptCode::FreeOwnedObjects() {
    // One at a time and out of the table first: a destructor may free further objects.
    while (!FOwnedObjects.empty()) {
        auto first = FOwnedObjects.begin();
        std::unique_ptr<rt::Object> owned = std::move(first->second);
        FOwnedObjects.erase(first);
    }
}

// The new record becomes the head of an empty list; FCodeLine becomes its index, so the first
// append on an empty list turns -1 into 0.
TSimplifiedCode* ScriptCode::AppendInstruction(TInstruction op) {
    TSimplifiedCode* code = FArena.Allocate();
    code->OpCode = op;
    ++FCodeLine;
    if (FLastInstruction) {
        FLastInstruction->Next = code;
    } else {
        FFirstInstruction = code;
    }
    FLastInstruction = code;
    return code;
}

void ScriptCode::AppendInstruction(TSimplifiedCode* code) {
    // Counted like an allocated record, so CodeLine stays the index of the last record linked.
    ++FCodeLine;
    if (FLastInstruction) {
        FLastInstruction->Next = code;
    } else {
        FFirstInstruction = code;
    }
    FLastInstruction = code;
}

TSimplifiedCode* ScriptCode::RemoveLastInstruction() {
    TSimplifiedCode* removed = FLastInstruction;
    TSimplifiedCode* before = FFirstInstruction;
    if (!removed || before == removed) {
        InternalError(std::string_view("RemoveLastInstruction needs at least two instructions"));
    }
    while (before->Next != removed) before = before->Next;
    FLastInstruction = before;
    --FCodeLine;
    return removed;
}

TdiScriptBreaks& ScriptCode::Breaks() {
    // Made on first use and bound to this code.
    if (!FBreaks) FBreaks = std::make_unique<TdiScriptBreaks>(*this);
    return *FBreaks;
}

void ScriptCode::DisposeCode(bool recompiling) {
    // Breakpoints patch records about to be freed: dropped without restoring anything.
    if (FVirtualMachine) FVirtualMachine->BreakPoints().Forget();
    // The texts that no instruction of the code going now holds (nor anything else) go; the
    // ones it holds stay for the next code, which mostly has the same names and literals. With
    // no code (a compile right after a source change cleared the unit), the texts stay as the
    // code before left them.
    if (FFirstInstruction) FSharedTexts.DropUnused();
    FFirstInstruction = nullptr;
    FLastInstruction = nullptr;
    // Back to the empty-list index, so the next append is index 0.
    FCodeLine = -1;
    FEntryPoints.clear();
    FQuickOpsUsed = 0;
    // A recompile keeps every record constructed for the new code's Allocate calls; a plain
    // disposal ends them all now.
    if (recompiling) {
        FArena.Recycle();
    } else {
        FArena.Reset();
    }
    FSolvedAddressing = false;
}

// --- instruction texts ---

UString ScriptCode::SharedText(std::u16string_view text) { return FSharedTexts.Get(text); }

// --- fused operations ---

void ScriptCode::SetQuickOp(TSimplifiedCode* code, const TQuickOp& op) {
    if (op.Shape == TQuickShape::None) {
        // A record without a fused operation points at one of two shared constant entries chosen
        // by Lean, so nothing is stored for it.
        code->Quick = &kNoQuickOps[op.Lean ? 1 : 0];
        return;
    }
    // A deque keeps the addresses of earlier entries when it grows; after DisposeCode resets the
    // count to 0, the next code overwrites entry 0 first instead of adding one.
    if (FQuickOpsUsed == FQuickOps.size()) FQuickOps.emplace_back();
    TQuickOp* kept = &FQuickOps[FQuickOpsUsed++];
    *kept = op;
    code->Quick = kept;
}

// --- member references ---

void ScriptCode::SetMemberRef(TSimplifiedCode* code, TMemberRefKind kind, std::int32_t memberIndex,
                              std::int32_t classIndex, const UString& className) {
    // The proc is cleared so the member is reached through the encoded kind and indexes; the class
    // name stored beside them lets it be matched by name.
    code->SetProc({});
    code->SetSave2(EncodeMemberRef(kind, memberIndex, classIndex));
    code->SetString2(className);
}

void ScriptCode::SetLateBoundRef(TSimplifiedCode* code, TMemberRefKind kind) {
    // Only the kind is stored: no indexes, as the member is found by name when the instruction
    // runs.
    code->SetProc({});
    code->SetSave2(kind);
}

// --- compile stacks ---

void ScriptCode::StackPush(TStackType st, ScriptValue&& value) {
    std::vector<TStackElement>& stack = FStack[st];
    std::int32_t index = 0;
    // Example: pushing a and b gives indexes 0 and 1; a delimiter then gets -1 and the next value
    // c starts again at 0.
    if (value.IsNull()) index = -1;
    else if (!stack.empty() && stack.back().Index >= 0) index = stack.back().Index + 1;
    stack.push_back({std::move(value), index, static_cast<std::int32_t>(stack.size())});
}

void ScriptCode::StackPushDelimitter(TStackType st) { StackPush(st, NullValue); }

TStackElement& ScriptCode::TopOrError(TStackType st) {
    if (FStack[st].empty()) {
        // The message names the empty stack by StackTypeName.
        RuntimeError(UString::FromLatin1(std::string(error_text::EmptyCompileStack) +
                                         std::string(StackTypeName(st))));
        // RuntimeError always raises; this keeps the compiler content.
        InternalError(std::string_view(error_text::EmptyCompileStack));
    }
    return FStack[st].back();
}

ScriptValue ScriptCode::StackPop(TStackType st) {
    // The value is moved out before the element is dropped.
    ScriptValue value = std::move(TopOrError(st).Element);
    FStack[st].pop_back();
    return value;
}

UString ScriptCode::StackPopAsString(TStackType st) {
    // Names are pushed as texts: handed over without a conversion.
    if (const ScriptValue& top = TopOrError(st).Element; top.IsText()) {
        UString text = top.TextPayload();
        FStack[st].pop_back();
        return text;
    }
    return ScriptValueAsString(StackPop(st));
}
double ScriptCode::StackPopAsDouble(TStackType st) { return VarToFloat(StackPop(st)); }
std::int32_t ScriptCode::StackPopAsInt(TStackType st) {
    return ScriptValueAsInteger(StackPop(st));
}
bool ScriptCode::StackPopAsBool(TStackType st) { return ScriptValueAsBool(StackPop(st)); }
// Returns a copy, leaving the stack as it is.
ScriptValue ScriptCode::StackView(TStackType st) { return TopOrError(st).Element; }
std::int32_t ScriptCode::StackViewAsInt(TStackType st) {
    return ScriptValueAsInteger(TopOrError(st).Element);
}
// A delimiter is exactly a null element on top.
bool ScriptCode::StackDelimitterFound(TStackType st) { return TopOrError(st).Element.IsNull(); }

void ScriptCode::ClearStacks() {
    for (auto& stack : FStack) stack.clear();
}

// --- labels ---

pLabelSpec ScriptCode::NewLabelSpec(const UString& name) {
    // The table is made with the first label of a compile and takes its blocks from FLabelBlocks.
    if (!FLabels) FLabels = std::make_unique<LabelTable>(&FLabelBlocks);
    // Labels live in a deque, so adding one leaves the addresses held by the index and by callers'
    // pLabelSpecs valid.
    TLabelSpec* label = &FLabels->Labels.emplace_back(&FLabels->Memory);
    // The name is set before the index entry because the entry's key is a view of this string.
    label->Name = name.View();
    // A second label with a name already indexed stays out of the index: lookups keep finding the
    // first one.
    FLabels->IndexOf(label->Name).try_emplace(label->Name, label);
    return label;
}

pLabelSpec ScriptCode::FindLabelSpec(const UString& name) const {
    // No table yet means no label has been made this compile.
    if (!FLabels) return nullptr;
    const LabelTable::Index& index = FLabels->IndexOf(name.View());
    auto it = index.find(name.View());
    return it == index.end() ? nullptr : it->second;
}

const std::pmr::deque<TLabelSpec>& ScriptCode::LabelSpecs() const {
    static const std::pmr::deque<TLabelSpec> kNone;
    return FLabels ? FLabels->Labels : kNone;
}

std::int32_t ScriptCode::RegisterReference(const UString& name) {
    pLabelSpec label = FindLabelSpec(name);
    if (!label) label = NewLabelSpec(name);
    // A placed label is a backward jump: with the label placed after instruction 9, the target is
    // 10, written straight into the last appended instruction.
    if (label->Address >= 0) {
        std::int32_t target = label->Address + 1;
        if (FLastInstruction) FLastInstruction->vInteger = target;
        return target;
    }
    // A forward jump is recorded with the referring instruction and patched when the label is
    // placed; 0 is returned until then.
    label->Refs.push_back({FCodeLine, FLastInstruction});
    return 0;
}

void ScriptCode::DefineReferenceAddress(const UString& name) {
    pLabelSpec label = FindLabelSpec(name);
    if (!label) label = NewLabelSpec(name);
    // The label is placed after the last instruction emitted, so jumps to it land at Address + 1,
    // the next instruction appended.
    label->Address = FCodeLine;
    SolveReference(label);
}

void ScriptCode::SolveReference(pLabelSpec label) {
    for (const TAddress& ref : label->Refs) {
        // References made while the list was empty have no record to patch and are skipped.
        if (ref.Code) ref.Code->vInteger = label->Address + 1;
    }
    label->Refs.clear();
}

void ScriptCode::ClearLabelSpecs() { FLabels.reset(); }

std::size_t ScriptCode::LabelCount() const { return FLabels ? FLabels->Labels.size() : 0; }

void ScriptCode::ForgetResolvedLabels(std::size_t first) {
    if (!FLabels) return;
    auto& labels = FLabels->Labels;
    // The labels that stay move down over the forgotten ones, and their index entries (views of
    // the names) follow them.
    std::size_t kept = first;
    for (std::size_t i = first; i < labels.size(); ++i) {
        TLabelSpec& label = labels[i];
        const std::u16string_view name = label.Name;
        LabelTable::Index& index = FLabels->IndexOf(name);
        // Only the compiler's "@" labels that are placed and have no pending reference are
        // forgotten.
        if (!name.empty() && name.front() == u'@' && label.Address >= 0 && label.Refs.empty()) {
            index.erase(name);
            continue;
        }
        if (kept != i) {
            const auto entry = index.find(name);
            // The entry is moved only when it points at this label; a duplicate name's entry
            // belongs to an earlier label and stays.
            const bool indexed = entry != index.end() && entry->second == &label;
            if (indexed) index.erase(entry);
            TLabelSpec& to = labels[kept];
            to = std::move(label);
            if (indexed) index.try_emplace(to.Name, &to);
        }
        ++kept;
    }
    // Everything past the kept labels now holds moved-from or forgotten entries.
    labels.erase(labels.begin() + static_cast<std::ptrdiff_t>(kept), labels.end());
}

void ScriptCode::SolveUndefinedReferences() {
    if (!FLabels) return;
    for (TLabelSpec& label : FLabels->Labels) {
        // Labels still holding references at the end of a compile are either routines of a paused
        // unit or errors.
        if (label.Refs.empty()) continue;
        const UString name(std::u16string_view(label.Name));
        if (TSimplifiedCode* prologue = FindDebugRoutine(name)) {
            for (const TAddress& ref : label.Refs) {
                if (ref.Code) ref.Code->SetRoutineTarget(prologue);
            }
            label.Refs.clear();
            continue;
        }
        // The error is reported at the source position of the first instruction that referred to
        // the name.
        std::int32_t pos = label.Refs.front().Code ? label.Refs.front().Code->vDebugInfo : 0;
        CompileError(UString::FromUtf8(FillPlaceholders(error_text::UnknownMethodOrSubroutine,
                                                        {name.ToUtf8()})),
                     pos);
        // A silent compilation goes on; the reference stays unresolved.
    }
}

void ScriptCode::OptimizeVarTest(std::int32_t varIndex, const UString& varName,
                                 const UString& labelName, bool expected) {
    // Appended before the reference is registered, so the pending reference records this
    // instruction.
    TSimplifiedCode* code = AppendInstruction(inVarTest);
    code->vInteger = RegisterReference(labelName);
    code->vByte = expected ? 1 : 0;
    code->SetInteger2(varIndex);
    code->vString = varName;
    code->vDebugInfo = ParserPosition();
}

// --- entry points ---

TSimplifiedCode* ScriptCode::FindEntryPoint(const UString& name) const {
    auto it = FEntryPoints.find(name.View());
    return it == FEntryPoints.end() ? nullptr : it->second;
}

void ScriptCode::RebuildEntryPoints() {
    FEntryPoints.clear();
    for (TSimplifiedCode* code = FFirstInstruction; code; code = code->Next) {
        // try_emplace keeps the first prologue of a name in list order.
        if (code->OpCode == inPrepare) FEntryPoints.try_emplace(std::u16string(code->vString.View()), code);
        // The walk stops at the last instruction because a record past it may still be linked
        // after RemoveLastInstruction.
        if (code == FLastInstruction) break;
    }
}

std::int32_t ScriptCode::GlobalCount() const {
    for (TSimplifiedCode* code = FFirstInstruction; code; code = code->Next) {
        // Only the part before the first routine prologue is searched; a unit with no global
        // prepare has 0 globals.
        if (code->OpCode == inGlobalPrepare) return code->vInteger;
        if (code->OpCode == inPrepare || code == FLastInstruction) break;
    }
    return 0;
}

rt::Object* ScriptCode::DefaultInstanceObject(std::int32_t index) const {
    const TdiObject* item = nullptr;
    if (index >= 0 && FScripterInstances) item = FScripterInstances->GetItem(index);
    // Example: index -2 is the unit's item 0 and -5 its item 3; -1 names nothing.
    if (index <= -2 && FUnitInstances) item = FUnitInstances->GetItem(-index - 2);
    return item ? item->Instance() : nullptr;
}

// --- errors and positions ---

void ScriptCode::GetRowColFromInst(const TSimplifiedCode* code, std::int32_t& row,
                                   std::int32_t& col) const {
    // The positions are 0-based, the reported row and column 1-based.
    row = LineNumberFromInstruction(code) + 1;
    col = ColNumberFromInstruction(code) + 1;
}

UString ScriptCode::ErrorComplement(std::int32_t pos) const {
    std::string text = ".\r\nSource position: " + std::to_string(LineNumberFromDebugInfo(pos) + 1) +
                       "," + std::to_string(ColNumberFromDebugInfo(pos) + 1);
    return UString::FromLatin1(text);
}

void ScriptCode::RuntimeError(const UString& message) {
    std::int32_t row = 0;
    std::int32_t col = 0;
    // With no machine or no current instruction, the error is reported at row 0, column 0.
    if (FVirtualMachine && FVirtualMachine->CurrentInstruction()) {
        GetRowColFromInst(FVirtualMachine->CurrentInstruction(), row, col);
    }
    RaiseUnitRuntimeError(FUnitName, message, row, col);
}

void ScriptCode::CompileError(const UString& message, std::int32_t pos) {
    std::int32_t row = LineNumberFromDebugInfo(pos) + 1;
    std::int32_t col = ColNumberFromDebugInfo(pos) + 1;
    RaiseUnitCompileError(FUnitName, message, row, col);
}

}  // namespace dral
