// The compile driver of a script unit (check, scan, resolve), the expansion of source positions
// into line and column, compile and runtime errors with their positions, and the code-building
// operations that need symbol information.
#include "engine/core/script_unit.h"

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/line_breaks.h"
#include "engine/core/virtual_machine.h"

namespace dral {

namespace {

// Holds a flag up for the length of a scope, however it ends.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : flag_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

// --- compile driver ---

void TdiScript::InternalCompile(bool silent) {
    CheckMachine();
    FlagScope silentScope(FSilentCompilation, silent);
    FlagScope compilingScope(FCompiling, true);
    if (RunningMachine()) FatalError(std::string_view(error_text::CannotCompileWhileRunning));
    Host()->BeforeCompile();
    Clear();

    std::int32_t maxInputPos = 0;
    if (!FParser->CheckLanguage(maxInputPos)) {
        CompileError(UString::FromLatin1(error_text::SyntaxError), maxInputPos - 1);
    }
    FParser->ScanSyntaxTree();
    SolveUndefinedReferences();
    // Every reference is resolved into its instruction: the labels' memory is free again before
    // the code stream is written.
    ClearLabelSpecs();

    SetCompiled(!silent);
    FSilentCompiled = true;
    FScriptInfo->SetCodeSize(CodeLine() + 1);
    FScriptInfo->SetUnitName(UnitName());
    if (!silent) {
        // Writing the stream expands the positions, so a normal compile leaves them expanded.
        InternalSaveCodeToStream(FCodeStream);
        RemoveAttachedEvents(false);
    }
}

void TdiScript::ExpandDebugInfo(bool requiresCompilation) {
    if (ExpandedDebugInfo()) return;
    CheckMachine();
    if (requiresCompilation) {
        if (!Compiled()) Compile();
        if (!SolvedAddressing()) VirtualMachine()->SolveAbsoluteAddressing();
    }
    PositionExpander expander(*this);
    expander.ExpandFrom(FirstInstruction());
    expander.Finish();
}

TdiScript::PositionExpander::PositionExpander(TdiScript& unit)
    : unit_(unit), lines_(unit.FParser->Strings()), starts_(lines_.LineStarts()) {}

// Line and column come from the table of line starts, so a walk that goes backward (code
// emitted out of source order) agrees with one that goes forward. Code mostly follows the
// source: the line of the instruction before is tried first, then the next.
void TdiScript::PositionExpander::Expand(TSimplifiedCode& code) {
    const auto onLine = [this](std::size_t line, std::int32_t offset) {
        return offset >= starts_[line] && (line + 1 == starts_.size() || offset < starts_[line + 1]);
    };
    std::int32_t line = 0;
    std::int32_t col = 0;
    const std::int32_t offset = code.vDebugInfo - 1;
    if (!starts_.empty() && !onLine(hint_, offset) && hint_ + 1 < starts_.size() && onLine(hint_ + 1, offset))
        ++hint_;
    if (!starts_.empty() && onLine(hint_, offset)) {
        line = static_cast<std::int32_t>(hint_) + 1;
        col = code.vDebugInfo - starts_[hint_];
    } else {
        LineColOfTextPosition(lines_, code.vDebugInfo, line, col);
        hint_ = static_cast<std::size_t>(line - 1);
    }
    code.vDebugInfo = PackSourcePosition(line, col);
}

void TdiScript::PositionExpander::ExpandFrom(TSimplifiedCode* first) {
    for (TSimplifiedCode* code = first; code; code = code->Next) {
        Expand(*code);
        if (code == unit_.LastInstruction()) break;
    }
}

void TdiScript::PositionExpander::Finish() {
    unit_.SetExpandedDebugInfo(true);
    // Line breakpoints survive a recompile: they install again once the code is also linked
    // (the link step does it when it comes after this).
    if (unit_.SolvedAddressing()) unit_.Breaks().UpdateAll();
}

// --- errors and positions ---

void TdiScript::GetRowColFromSource(std::int32_t pos, std::int32_t& row, std::int32_t& col) const {
    RowColOfTextOffset(FParser->Strings(), pos, row, col);
}

void TdiScript::GetRowColFromInst(const TSimplifiedCode* code, std::int32_t& row,
                                  std::int32_t& col) const {
    if (ExpandedDebugInfo()) {
        ScriptCode::GetRowColFromInst(code, row, col);
        return;
    }
    GetRowColFromSource(code ? code->vDebugInfo : 0, row, col);
}

UString TdiScript::ErrorComplement(std::int32_t pos) const {
    if (ExpandedDebugInfo()) return ScriptCode::ErrorComplement(pos);
    std::int32_t row = 0;
    std::int32_t col = 0;
    GetRowColFromSource(pos, row, col);
    return UString::FromLatin1(".\r\nSource position: " + std::to_string(row) + "," + std::to_string(col));
}

void TdiScript::CompileError(const UString& message, std::int32_t pos) {
    if (FSilentCompilation) return;
    std::int32_t row = 0;
    std::int32_t col = 0;
    GetRowColFromSource(pos, row, col);
    CompileError(message, row, col);
}

void TdiScript::CompileError(const UString& message, std::int32_t row, std::int32_t col) {
    if (FSilentCompilation) return;
    Host()->InternalCompileError(message, row, col, *this);
}

void TdiScript::RuntimeError(const UString& message) { Host()->InternalRuntimeError(message, *this); }

void TdiScript::DoUnknownElement(TElementContext& context) { Host()->DoUnknownElement(context); }

// --- code building with symbol information ---

std::int32_t TdiScript::ParserPosition() const { return FParser->ScanningInputPos(); }

TdiVariableInfo* TdiScript::DeclareVariable(const UString& name, std::int32_t argIndex,
                                            TdiArgumentModifier modifier, bool isGlobal,
                                            std::int32_t sourcePos) {
    if (sourcePos == -1) sourcePos = ParserPosition();
    if (isGlobal && FIsDebugScript && FDebugScriptMainRoutine) {
        // A debug unit runs on the stack of the unit it copies, whose globals end where that
        // unit's frames begin: a global it added would overwrite a slot of a running routine.
        // Its own declarations live in its main routine instead, above the paused frame.
        if (FDebugScriptMainRoutine->VariableByName(name)) {
            CompileError(FillPlaceholders(error_text::RedeclarationOfIdentifier, {name}), sourcePos);
        }
        return FDebugScriptMainRoutine->DeclareVariable(name, sourcePos, argIndex, modifier);
    }
    if (isGlobal) {
        if (FScriptInfo->Globals().FindByName(name)) {
            CompileError(FillPlaceholders(error_text::RedeclarationOfGlobal, {name}), ParserPosition());
        }
        TdiVariableInfo* variable = FScriptInfo->Globals().Add();
        variable->SetVarName(name);
        variable->SetArgIndex(argIndex);
        variable->SetModifier(modifier);
        variable->SetGlobal(true);
        variable->SetDeclarationSourcePos(sourcePos);
        return variable;
    }
    if (!FCurrentRoutine) InternalError(std::string_view("A local variable needs a routine being compiled"));
    if (FCurrentRoutine->VariableByName(name)) {
        CompileError(FillPlaceholders(error_text::RedeclarationOfIdentifier, {name}), sourcePos);
    }
    return FCurrentRoutine->DeclareVariable(name, sourcePos, argIndex, modifier);
}

TdiVariableInfo* TdiScript::RegisterVariableReference(const UString& name) {
    if (FCurrentRoutine) {
        if (TdiVariableInfo* local = FCurrentRoutine->VariableByName(name)) return local;
    }
    if (TdiVariableInfo* global = FScriptInfo->Globals().FindByName(name)) return global;
    if (!Host()->OptionExplicit() || FSilentCompilation) {
        if (!FCurrentRoutine) InternalError(std::string_view("A local variable needs a routine being compiled"));
        return FCurrentRoutine->DeclareVariable(name, ParserPosition(), -1, moNone);
    }
    CompileError(FillPlaceholders(error_text::UndeclaredVariable, {name}), ParserPosition());
    return nullptr;
}

void TdiScript::OptimizeStoreVar(TdiVariableInfo* variable, bool isInitialization) {
    if (variable->Modifier() == moConst && !isInitialization) {
        CompileError(FillPlaceholders(error_text::CannotAssignToConstant, {variable->VarName()}), ParserPosition());
    }
    const std::int32_t index = variable->VarIndex();
    if (variable->Global()) {
        if (variable->Modifier() == moVar) {
            CompileError(FillPlaceholders(error_text::StoreGlobalVarRef, {variable->VarName()}), ParserPosition());
        }
        TSimplifiedCode* store = AppendInstruction(inStoreGlobalVar);
        store->vInteger = index;
        store->vString = variable->VarName();
        store->vDebugInfo = ParserPosition();
        return;
    }
    // The "Ref" form of each store is the next operation code.
    const int byRef = variable->Modifier() == moVar ? 1 : 0;
    auto fused = [byRef](TInstruction plain) { return static_cast<TInstruction>(plain + byRef); };
    // A fused push and store keeps the pushed text followed by the target's name.
    const auto withTarget = [&](const UString& pushed) {
        std::u16string text(pushed.View());
        text += variable->VarName().View();
        return SharedText(text);
    };
    TSimplifiedCode* last = LastInstruction();
    const TInstruction op = last ? last->OpCode : inPrepare;
    if (last && (op == inPushInteger || op == inPushDouble)) {
        last->OpCode = fused(op == inPushInteger ? inStoreVarInteger : inStoreVarDouble);
        last->vInteger = index;
        last->vString = variable->VarName();
        return;
    }
    if (last && (op == inPushString || op == inPushConst)) {
        last->OpCode = fused(op == inPushString ? inStoreVarString : inStoreVarConst);
        last->vInteger = index;
        last->SetInteger3(static_cast<std::int32_t>(last->vString.Length()));
        last->vString = withTarget(last->vString);
        return;
    }
    if (last && op == inPushVar) {
        last->OpCode = fused(inCopyVar);
        last->SetInteger2(index);
        last->SetInteger3(static_cast<std::int32_t>(last->vString.Length()));
        last->vString = withTarget(last->vString);
        return;
    }
    TSimplifiedCode* store = AppendInstruction(fused(inStoreVar));
    store->vInteger = index;
    store->vString = variable->VarName();
    store->vDebugInfo = ParserPosition();
}

// --- hooks of the machine ---

bool TdiScript::HasRoutine(const UString& name) const { return FScriptInfo->RoutineByName(name) != nullptr; }

bool TdiScript::IsByRefArg(const UString& name, std::int32_t index) const {
    TdiRoutineInfo* routine = FScriptInfo->RoutineByName(name);
    return routine && routine->IsByRefArg(index);
}

TSimplifiedCode* TdiScript::FindDebugRoutine(const UString& name) const {
    if (!FIsDebugScript) return nullptr;
    TdiRoutineInfo* routine = FScriptInfo->RoutineByName(name);
    if (!routine) return nullptr;
    // The main block took over the running routine's declaration; calling that routine by name
    // (a watch "Fib(3)" paused in Fib) runs the routine itself, not the watch again.
    if (routine == FDebugScriptMainRoutine && FDebugScriptRunningPrologue) return FDebugScriptRunningPrologue;
    return routine->DeclarationInstruction();
}

}  // namespace dral
