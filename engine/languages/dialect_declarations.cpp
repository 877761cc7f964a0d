// The program's structure as both dialects compile it: construction and the compile state, used
// libraries, the jump over the routines, routine entry (forward declarations and their
// implementations), external routines, routine exits, results, and the form and class directives.
#include <optional>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/error_texts.h"
#include "engine/core/script_based_library.h"
#include "engine/core/script_host.h"
#include "engine/core/value_construction.h"
#include "engine/languages/dialect_script.h"
#include "engine/languages/dialect_tree.h"
#include "platform/ascii_case.h"
#include "platform/exception.h"
#include "platform/placeholders.h"
#include "platform/text_trim.h"
#include "platform/utf.h"

namespace dral {

namespace {

// Each routine gets its own exit label, built from its index, so two routines never share one.
// AfterSubRoutine defines it just before the result push and the return.
UString EndSubLabel(const TdiRoutineInfo& routine) { return Numbered(u"@EndSub", routine.Index()); }

}  // namespace

TdiDialectScript::TdiDialectScript(TdiScripts& collection, TRefactorClass refactorClass, const DialectRules& rules)
    : TdiGrammarScript(collection, refactorClass), FRules(rules) {}

TdiDialectScript::~TdiDialectScript() = default;

// This resets the state of a previous compile, so the next compile of the same object starts from
// scratch.
void TdiDialectScript::Clear() {
    TdiScript::Clear();
    // Every count and its matching current value start from the same base, so constructs are
    // numbered alike in every compile.
    const std::int32_t base = CounterInit();
    FForCount = FCurrentFor = base;
    FWhileCount = FCurrentWhile = base;
    FRepeatCount = FCurrentRepeat = base;
    FIfCount = FCurrentIf = base;
    FCaseCount = FCurrentCase = base;
    FWithCount = FCurrentWith = base;
    FOperatorCount = FCurrentOperator = base;
    FCaseVarIndex = base;
    FCaseBranchLevel = base;
    FCurrentLoop = lsNone;
    // Cleared so that the first routine of the next compile emits the jump over the routines
    // again.
    FThereIsAnySubrot = false;
    FRoutineFirstLabel = 0;
    FCurrentClass = nullptr;
    FIsClassReference = false;
    FPushVarList = FLastPushVarList = nullptr;
    FPushVarListObjects.clear();
    FArgListFrames.clear();
    FIndexingFrames.clear();
    FTryDepth = FLoopTryDepth = 0;
    FLoopFrames.clear();
    FTryInstructions.clear();
    FForFrames.clear();
    // This forces NodeTextView to read the parser's comment openers again, since they may differ
    // in the next compile.
    FOpenersRead = false;
}

// The raw input span is returned unless it holds a character that could start a comment; only then
// is the slower StrTokenView used. For example, an opener "//" marks '/', so the span "y// note"
// takes StrTokenView.
std::u16string_view TdiDialectScript::NodeTextView(const TNoTerminalNode& node) {
    if (!FOpenersRead) {
        FOpenerFirstChars[0] = FOpenerFirstChars[1] = 0;
        FOpenerFirstOther = false;
        for (const TSyntaxComment& comment : SyntaxParser().Comments().Items()) {
            if (comment.OpenString.empty()) continue;
            // Both cases of the opener's first character are marked, so the test matches whatever
            // case the source uses.
            for (const char16_t c : {AsciiUpper(comment.OpenString[0]), AsciiLower(comment.OpenString[0])}) {
                // c >> 6 picks word 0 for codes 0–63 and word 1 for 64–127, and c & 63 picks the
                // bit. For example, '{' (123) sets bit 59 of word 1. Any non-ASCII first character
                // sets a single flag instead.
                if (c < 128) FOpenerFirstChars[c >> 6] |= std::uint64_t{1} << (c & 63);
                else FOpenerFirstOther = true;
            }
        }
        FOpenersRead = true;
    }
    const std::u16string_view span = node.InputTokenView();
    for (const char16_t c : span) {
        // One marked character is enough to switch to StrTokenView. An ordinary '/' in an
        // expression also takes this path.
        if (c < 128 ? (FOpenerFirstChars[c >> 6] >> (c & 63) & 1) : FOpenerFirstOther) return node.StrTokenView();
    }
    return span;
}

UString TdiDialectScript::NodeText(const TNoTerminalNode& node) { return SharedText(NodeTextView(node)); }

// Each instruction is stamped with the scanning position. Callers may overwrite it, as
// EmitRoutineEntry does with the label's position.
TSimplifiedCode* TdiDialectScript::Emit(TInstruction op) {
    TSimplifiedCode* code = AppendInstruction(op);
    code->vDebugInfo = ScanningPos();
    return code;
}

// Without a host, short-circuit evaluation is off.
bool TdiDialectScript::ShortBooleanEval() const { return Host() && Host()->ShortBooleanEval(); }

TdiClass* TdiDialectScript::UndefinedClassMarker() const {
    TdiClasses* classes = Classes();
    // This is null when there are no classes or they have no host.
    return classes && classes->Host() ? classes->Host()->UndefinedClass() : nullptr;
}

// Code outside any routine is global.
bool TdiDialectScript::Global() const { return CurrentRoutine() == nullptr; }

void TdiDialectScript::AfterId(TNoTerminalNode& node) {
    // The text without a comment glued to it: `x := y// note` names y.
    StackPush(stIdentifierList, StringToScriptValue(NodeText(node)));
}

// --- used libraries ---

void TdiDialectScript::AfterUses(TNoTerminalNode& node) { AddUsedUnits(node, true); }
void TdiDialectScript::AfterImports(TNoTerminalNode& node) { AddUsedUnits(node, false); }

void TdiDialectScript::AddUsedUnits(TNoTerminalNode& node, bool isDefault) {
    // The rule is walked last child first, so the names come off the stack in source order.
    for (TNoTerminalNode* id = node.FirstChild(); id; id = id->NextSibling()) {
        // Separators and other non-identifier children are skipped, so each identifier takes
        // exactly one name off the stack.
        if (id->NoTerminalIndex() != FRules.Id) continue;
        UString name = StackPopAsString(stIdentifierList);
        // The loader's error (an unknown library, a circular reference) becomes a compile error
        // at the name; a silent compile goes on without the library.
        std::optional<UString> loadError;
        TdiRarorezoLibrary* library = nullptr;
        // EAbort is rethrown untouched, so an abort is never turned into a compile error.
        try {
            library = LoadLibrary(name, isDefault);
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& e) {
            loadError = e.Message();
        }
        // CompileError is called outside the try block, so anything it raises is not caught by the
        // Exception handler above.
        if (loadError) CompileError(*loadError, id->InputInitialPos() - 1);
        // The unit is recorded even when loading failed. The library is then null, so IsScript is
        // false.
        TdiUsedUnit* unit = UsedUnits().Add();
        unit->UnitName = name;
        unit->IsDefault = isDefault;
        unit->IsScript = dynamic_cast<TdiScriptBasedLibrary*>(library) != nullptr;
        unit->DeclSourcePos = id->InputInitialPos();
    }
}

// --- routines ---

void TdiDialectScript::BeforeSubRoutine(TNoTerminalNode&) {
    // Only the first routine emits the jump, so all routines lie between it and the main code.
    if (FThereIsAnySubrot) return;
    TSimplifiedCode* jump = Emit(inJump);
    // The main routine's label may not be defined yet; the registered reference is resolved when
    // it is.
    jump->vInteger = RegisterReference(UString(kMainRoutineName));
    FThereIsAnySubrot = true;
}

TSimplifiedCode* TdiDialectScript::EmitRoutineEntry(const UString& name, const TNoTerminalNode& labelNode,
                                                   bool declarationOnly) {
    // A forward declaration emits nothing and returns null. That null declaration instruction is
    // what later marks it as a prototype in EnterRoutine.
    if (declarationOnly) return nullptr;
    DefineReferenceAddress(name);
    // The label count at entry is kept so AfterSubRoutine forgets only the labels resolved inside
    // this routine.
    FRoutineFirstLabel = LabelCount();
    // vInteger of this inPrepare is filled in by AfterSubRoutine with the local variable count,
    // which is only known once the body is compiled.
    TSimplifiedCode* declaration = Emit(inPrepare);
    declaration->vString = name;
    declaration->vDebugInfo = labelNode.InputInitialPos();
    return declaration;
}

bool TdiDialectScript::EnterDebugScriptMain(TSimplifiedCode* declaration) {
    if (!IsDebugScript() || !DebugScriptMainRoutine()) return false;
    TdiRoutineInfo* main = DebugScriptMainRoutine();
    main->SetDeclarationInstruction(declaration);
    SetCurrentRoutine(main);
    return true;
}

TdiRoutineInfo* TdiDialectScript::EnterRoutine(const UString& name, TSimplifiedCode* declaration, bool isFunction,
                                               bool declarationOnly) {
    TdiScriptInfo& info = ScriptInfo();
    // An existing name is a redeclaration, a reimplementation, or the implementation of a forward
    // declaration.
    if (TdiRoutineInfo* existing = info.RoutineByName(name)) {
        if (declarationOnly) {
            CompileError(FillPlaceholders(error_text::IllegalRedeclarationOfRoutine, {name}), ScanningPos());
        } else if (existing->DeclarationInstruction()) {
            CompileError(FillPlaceholders(error_text::IllegalReimplementationOfRoutine, {name}), ScanningPos());
        } else {
            // A forward declaration being implemented: the prototype steps aside under "#". The
            // result type is the declared one; the implementation's own header adds none, and
            // its result compares equal to the prototype's when the type is a class.
            existing->SetName(UString(u"#" + std::u16string(name.View())));
            TdiRoutineInfo* routine = info.DeclareRoutine(name, declaration, isFunction);
            routine->SetPrototype(existing);
            if (isFunction) routine->SetResultTypeDecl(existing->GetResultTypeDecl());
            return routine;
        }
    }
    // A new name (or, in a silent compile, a name whose error was not reported).
    return info.DeclareRoutine(name, declaration, isFunction);
}

void TdiDialectScript::DeclareResult(TdiRoutineInfo& routine, const UString& resultName) {
    // An argument index of -1 marks the result as no parameter; ResultVariable relies on this.
    TdiVariableInfo* result = routine.DeclareVariable(resultName, ScanningPos(), -1, moNone);
    routine.SetResultIndex(result->VarIndex());
    result->SetTypeDecl(routine.GetResultTypeDecl());
    result->SetTypeFromString(result->TypeDecl());
}

void TdiDialectScript::CheckPrototype(TdiRoutineInfo& routine) {
    TdiRoutineInfo* prototype = routine.Prototype();
    if (!prototype) return;
    const TdiVariablesInfo& now = routine.Variables();
    const TdiVariablesInfo& before = prototype->Variables();
    UString message = FillPlaceholders(error_text::ImplementationDiffersFromDeclaration, {routine.Name()});
    // The counts are compared first, so GetItem(i) on the prototype stays in range in the loop
    // below.
    if (now.Count() != before.Count()) {
        CompileError(message, ScanningPos());
        return;
    }
    for (std::int32_t i = 0; i < now.Count(); ++i) {
        // Only the first mismatch is reported, at that variable's declaration.
        if (!now.GetItem(i)->SameDeclaration(*before.GetItem(i))) {
            CompileError(message, now.GetItem(i)->DeclarationSourcePos());
            return;
        }
    }
}

TdiCallingConvention TdiDialectScript::CallingConventionByWord(std::u16string_view word) {
    // Trimmed and lowercased, so " StdCall " gives ccStdCall. An empty or unknown word gives
    // ccRegister.
    const std::u16string text = AsciiLowerCase(Trim(word));
    if (text == u"stdcall") return ccStdCall;
    if (text == u"safecall") return ccSafeCall;
    if (text == u"cdecl") return ccCDecl;
    if (text == u"pascal") return ccPascal;
    return ccRegister;
}

void TdiDialectScript::FinishExternal(TdiCallingConvention convention, const UString& dll,
                                      const UString& externalName) {
    TdiRoutineInfo* routine = CurrentRoutine();
    // Outside a routine this does nothing.
    if (!routine) return;
    routine->SetCallingConvention(convention);
    // An empty DLL name leaves the routine's DLL as it was.
    if (!dll.View().empty()) routine->SetExternalDll(dll);
    routine->SetExternalName(externalName);
    routine->PrepareExternalClass();
    // The "@" prefix is added after PrepareExternalClass, which therefore still sees the plain
    // name. For example, "Beep" becomes "@Beep".
    routine->SetName(UString(u"@" + std::u16string(routine->Name().View())));
}

void TdiDialectScript::AfterSubRoutine(TNoTerminalNode&) {
    TdiRoutineInfo* routine = CurrentRoutine();
    // A forward declaration has no declaration instruction and gets no exit code.
    if (!routine || !routine->DeclarationInstruction()) return;
    // The exit label lies before the result push, so code jumping there still returns the
    // function's result.
    DefineReferenceAddress(EndSubLabel(*routine));
    if (routine->IsFunction()) {
        TSimplifiedCode* push = Emit(inPushVar);
        push->vInteger = routine->ResultIndex();
        if (TdiVariableInfo* result = ResultVariable(*routine)) push->vString = result->VarName();
    }
    // The local count is patched into the entry's inPrepare now that the body has declared all its
    // locals.
    routine->DeclarationInstruction()->vInteger = routine->LocalVarCount();
    Emit(inRet);
    ForgetResolvedLabels(FRoutineFirstLabel);
}

TdiVariableInfo* TdiDialectScript::ResultVariable(const TdiRoutineInfo& routine) {
    const TdiVariablesInfo& variables = routine.Variables();
    for (std::int32_t i = 0; i < variables.Count(); ++i) {
        TdiVariableInfo* variable = variables.GetItem(i);
        // Parameters are excluded even when their variable index equals the result index.
        if (variable->ArgIndex() < 0 && variable->VarIndex() == routine.ResultIndex()) return variable;
    }
    return nullptr;
}

void TdiDialectScript::AfterPushOutput(TNoTerminalNode& node) {
    TNoTerminalNodes* siblings = node.OwnerNodes();
    // With no owner list, n is 0 and nothing is emitted.
    const int n = siblings ? siblings->Count() : 0;
    // For example, five siblings emit inPushOutput with 0, 1 and 2.
    for (int i = 0; i < n - 2; ++i) Emit(inPushOutput)->vInteger = i;
}

// --- directives ---

void TdiDialectScript::ApplyDirective(DirectiveKind kind, std::u16string_view argument, std::int32_t commentPos) {
    // The argument is trimmed so spaces around the directive text do not count.
    argument = Trim(argument);
    // Errors point at the comment; the scanning position is not set while the parser runs.
    // The same comment may be met again after backtracking, so recording the directive must
    // tolerate repeats.
    if (kind == DirectiveKind::Form) {
        // The argument is split at the first comma, so "TMainForm, main.dfm" gives class
        // "TMainForm" and file "main.dfm". Without a comma the file name is empty and the
        // directive is rejected.
        size_t comma = argument.find(u',');
        std::u16string_view className = Trim(argument.substr(0, comma));
        std::u16string_view fileName =
            comma == std::u16string_view::npos ? std::u16string_view() : Trim(argument.substr(comma + 1));
        if (className.empty() || fileName.empty()) {
            CompileError(UString::FromLatin1(FRules.InvalidFormDirective), commentPos);
            return;
        }
        // A unit that is already a form of this class ignores the directive, which keeps a repeat
        // after backtracking harmless.
        if (ScriptInfo().Behavior() == sbForm && ScriptInfo().ScriptClassName() == UString(className)) return;
        // In a normal compile, errors from CompileForm propagate to the caller.
        if (!SilentCompilation()) return CompileForm(UString(className), UString(fileName));
        // Editor services compile silently: a form file that cannot be read or registered then
        // leaves the unit a form without its class, and the compile goes on.
        try {
            CompileForm(UString(className), UString(fileName));
        } catch (const Exception&) {
            // The unit is marked a form of the named class by hand, as CompileForm would have
            // done.
            ScriptInfo().SetScriptClassName(UString(className));
            ScriptInfo().SetBehavior(sbForm);
        }
    } else {
        // A class directive takes the whole trimmed argument as the class name.
        if (argument.empty()) {
            CompileError(UString::FromLatin1(FRules.InvalidClassDirective), commentPos);
            return;
        }
        CompileScriptClass(UString(argument));
    }
}

}  // namespace dral
