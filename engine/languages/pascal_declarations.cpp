// Pascal compiler: the program's structure. Used libraries, global and local declarations,
// routines with their arguments and results, forward and external routines, the main block and
// the directives read from comments.
#include <optional>

#include "engine/core/error_texts.h"
#include "engine/core/script_based_library.h"
#include "engine/core/value_construction.h"
#include "engine/languages/pascal_grammar.h"
#include "engine/languages/pascal_literals.h"
#include "engine/languages/pascal_script.h"
#include "engine/languages/pascal_tree.h"
#include "platform/ascii_case.h"
#include "platform/exception.h"
#include "platform/placeholders.h"
#include "platform/utf.h"

namespace dral {

namespace {

const UString kMainName = u"___MAIN___";
const UString kResultName = u"Result";

UString TokenText(const TNoTerminalNode& node) { return UString(node.StrToken()); }

UString EndSubLabel(const TdiRoutineInfo& routine) {
    return UString(u"@EndSub" + Utf8ToUtf16(std::to_string(routine.Index())));
}

}  // namespace

bool TdiVariruScript::Global() const { return CurrentRoutine() == nullptr; }

void TdiVariruScript::AfterId(TNoTerminalNode& node) {
    // The text without a comment glued to it: `x := y// note` names y.
    StackPush(stIdentifierList, StringToScriptValue(TokenText(node)));
}

// --- libraries and declarations ---

void TdiVariruScript::AfterUses(TNoTerminalNode& node) { AddUsedUnits(node, true); }
void TdiVariruScript::AfterImports(TNoTerminalNode& node) { AddUsedUnits(node, false); }

void TdiVariruScript::AddUsedUnits(TNoTerminalNode& node, bool isDefault) {
    // The rule is walked last child first, so the names come off the stack in source order.
    for (int i = 0; i < node.Nodes.Count(); ++i) {
        TNoTerminalNode* id = node.GetItem(i);
        if (id->NoTerminalIndex() != prId) continue;
        UString name = StackPopAsString(stIdentifierList);
        // The loader's error (an unknown library, a circular reference) becomes a compile error
        // at the name; a silent compile goes on without the library.
        std::optional<UString> loadError;
        TdiRarorezoLibrary* library = nullptr;
        try {
            library = LoadLibrary(name, isDefault);
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& e) {
            loadError = e.Message();
        }
        if (loadError) CompileError(*loadError, id->InputInitialPos() - 1);
        TdiUsedUnit* unit = UsedUnits().Add();
        unit->UnitName = name;
        unit->IsDefault = isDefault;
        unit->IsScript = dynamic_cast<TdiScriptBasedLibrary*>(library) != nullptr;
        unit->DeclSourcePos = id->InputInitialPos();
    }
}

void TdiVariruScript::BeforeGlobalDecl(TNoTerminalNode& node) {
    std::int32_t names = 0;
    for (int i = 0; i < node.Nodes.Count(); ++i) {
        TNoTerminalNode* decl = node.GetItem(i);
        for (int j = 0; j < decl->Nodes.Count(); ++j) {
            TNoTerminalNode* item = decl->GetItem(j);
            if (item->NoTerminalIndex() == prConstExpr) {
                ++names;
            } else if (item->NoTerminalIndex() == prVarList) {
                for (int k = 0; k < item->Nodes.Count(); ++k)
                    if (item->GetItem(k)->NoTerminalIndex() == prId) ++names;
            }
        }
    }
    TSimplifiedCode* code = Emit(inGlobalPrepare);
    code->vInteger = names;
    code->vDebugInfo = node.InputInitialPos();
}

void TdiVariruScript::AfterVarList(TNoTerminalNode& node) {
    TNoTerminalNode* type = nullptr;
    if (node.Nodes.Count() > 0) {
        TNoTerminalNode* last = node.GetItem(node.Nodes.Count() - 1);
        if (last->NoTerminalIndex() == prVarType) type = last;
    }
    const bool isArray = type && type->Nodes.Count() == 1 && type->GetItem(0)->NoTerminalIndex() == prArrayDecl;
    const bool global = Global();
    bool anyArray = false;
    for (int i = 0; i < node.Nodes.Count(); ++i) {
        TNoTerminalNode* id = node.GetItem(i);
        if (id->NoTerminalIndex() != prId) continue;
        UString name = TokenText(*id);
        TdiVariableInfo* variable = DeclareVariable(name, -1, moNone, global, id->InputInitialPos());
        if (type) {
            variable->SetTypeDecl(TokenText(*type));
            variable->SetTypeFromString(variable->TypeDecl());
        }
        if (isArray) {
            // The size literal is on the stack; every variable of the list gets an array of it.
            Emit(inInitArray)->vInteger = 1;
            TSimplifiedCode* store = Emit(global ? inStoreGlobalVar : inStoreVar);
            store->vInteger = variable->VarIndex();
            store->vString = name;
            anyArray = true;
        }
    }
    if (anyArray) Emit(inDrop)->vInteger = 1;
    // Only the top name goes: the other names of the list, an array's element type and a
    // function's result type stay on the stack, unread, until the unit is cleared.
    StackPop(stIdentifierList);
}

void TdiVariruScript::AfterConstExpr(TNoTerminalNode& node) {
    TNoTerminalNode* nameNode = ChildOfRule(node, prConstName);
    if (!nameNode) return;
    TdiVariableInfo* constant =
        DeclareVariable(TokenText(*nameNode), -1, moConst, Global(), nameNode->InputInitialPos());
    OptimizeStoreVar(constant, true);
}

// --- routines ---

void TdiVariruScript::BeforeSubRoutine(TNoTerminalNode&) {
    if (FThereIsAnySubrot) return;
    TSimplifiedCode* jump = Emit(inJump);
    jump->vInteger = RegisterReference(kMainName);
    FThereIsAnySubrot = true;
}

void TdiVariruScript::AfterLabel(TNoTerminalNode& node) {
    UString name = StackPopAsString(stIdentifierList);
    const bool isMain = node.NoTerminalIndex() == prMain;
    TNoTerminalNode* parent = node.ParentNode();
    TNoTerminalNode* subroutine = isMain || !parent ? nullptr : parent->ParentNode();
    const bool declarationOnly =
        subroutine && (ChildOfRule(*subroutine, prExternal) || ChildOfRule(*subroutine, prForward));
    const bool isFunction = isMain || (parent && parent->NoTerminalIndex() == prFunction);

    TSimplifiedCode* declaration = nullptr;
    if (!declarationOnly) {
        DefineReferenceAddress(name);
        declaration = Emit(inPrepare);
        declaration->vString = name;
        declaration->vDebugInfo = node.InputInitialPos();
    }

    if (isMain && IsDebugScript() && DebugScriptMainRoutine()) {
        TdiRoutineInfo* main = DebugScriptMainRoutine();
        main->SetDeclarationInstruction(declaration);
        SetCurrentRoutine(main);
        return;
    }

    TdiScriptInfo& info = ScriptInfo();
    TdiRoutineInfo* routine = nullptr;
    if (TdiRoutineInfo* existing = info.RoutineByName(name)) {
        if (declarationOnly) {
            CompileError(FillPlaceholders(error_text::IllegalRedeclarationOfRoutine, {name}), ScanningPos());
        } else if (existing->DeclarationInstruction()) {
            CompileError(FillPlaceholders(error_text::IllegalReimplementationOfRoutine, {name}),
                         ScanningPos());
        } else {
            // A forward declaration being implemented: the prototype steps aside under "#".
            existing->SetName(UString(u"#" + std::u16string(name.View())));
            routine = info.DeclareRoutine(name, declaration, isFunction);
            routine->SetPrototype(existing);
        }
    }
    if (!routine) {
        // A new name (or, in a silent compile, a name whose error was not reported).
        routine = info.DeclareRoutine(name, declaration, isFunction);
        if (isFunction && subroutine)
            if (TNoTerminalNode* resultType = ChildOfRule(*subroutine, prId))
                routine->SetResultTypeDecl(TokenText(*resultType));
    }
    SetCurrentRoutine(routine);
    if (isMain) info.SetMainRoutine(routine);
}

void TdiVariruScript::DeclareResult(TdiRoutineInfo& routine) {
    TdiVariableInfo* result =
        routine.DeclareVariable(kResultName, ScanningPos(), -1, moNone);
    routine.SetResultIndex(result->VarIndex());
    result->SetTypeDecl(routine.GetResultTypeDecl());
    result->SetTypeFromString(result->TypeDecl());
}

void TdiVariruScript::AfterInputArgs(TNoTerminalNode& node) {
    TdiRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    std::int32_t argIndex = 0;
    for (int i = 0; i < node.Nodes.Count(); ++i) {
        TNoTerminalNode* group = node.GetItem(i);
        const bool byRef = group->NoTerminalIndex() == prByRef;
        if (!byRef && group->NoTerminalIndex() != prByVal) continue;
        TNoTerminalNode* type = ChildOfRule(*group, prVarType);
        for (int j = 0; j < group->Nodes.Count(); ++j) {
            TNoTerminalNode* varName = group->GetItem(j);
            if (varName->NoTerminalIndex() != prVarName) continue;
            TdiVariableInfo* argument = routine->DeclareVariable(TokenText(*varName), varName->InputInitialPos(),
                                                                 argIndex, byRef ? moVar : moNone);
            if (type) {
                argument->SetTypeDecl(TokenText(*type));
                argument->SetTypeFromString(argument->TypeDecl());
            }
            StackPop(stIdentifierList);
            ++argIndex;
        }
    }
    if (routine->IsFunction()) DeclareResult(*routine);

    if (TdiRoutineInfo* prototype = routine->Prototype()) {
        const TdiVariablesInfo& now = routine->Variables();
        const TdiVariablesInfo& before = prototype->Variables();
        UString message = FillPlaceholders(error_text::ImplementationDiffersFromDeclaration, {routine->Name()});
        if (now.Count() != before.Count()) {
            CompileError(message, ScanningPos());
            return;
        }
        for (std::int32_t i = 0; i < now.Count(); ++i) {
            if (!now.GetItem(i)->SameDeclaration(*before.GetItem(i))) {
                CompileError(message, now.GetItem(i)->DeclarationSourcePos());
                return;
            }
        }
    }
}

void TdiVariruScript::AfterExternal(TNoTerminalNode& node) {
    TdiRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    TdiCallingConvention convention = ccRegister;
    if (TNoTerminalNode* word = ChildOfRule(node, prCallingConvention)) {
        const std::u16string text = AsciiLowerCase(word->StrToken());
        if (text == u"stdcall") convention = ccStdCall;
        else if (text == u"safecall") convention = ccSafeCall;
        else if (text == u"cdecl") convention = ccCDecl;
        else if (text == u"pascal") convention = ccPascal;
    }
    routine->SetCallingConvention(convention);
    if (TNoTerminalNode* file = ChildOfRule(node, prFilename))
        routine->SetExternalDll(ExtractQuotedString(file->InputTokenView(), SyntaxParser().StringDelimitter));
    TNoTerminalNode* externalName = ChildOfRule(node, prConstName);
    routine->SetExternalName(externalName ? TokenText(*externalName) : routine->Name());
    routine->PrepareExternalClass();
    routine->SetName(UString(u"@" + std::u16string(routine->Name().View())));
}

void TdiVariruScript::AfterSubRoutine(TNoTerminalNode&) {
    TdiRoutineInfo* routine = CurrentRoutine();
    if (!routine || !routine->DeclarationInstruction()) return;
    DefineReferenceAddress(EndSubLabel(*routine));
    if (routine->IsFunction()) {
        TSimplifiedCode* push = Emit(inPushVar);
        push->vInteger = routine->ResultIndex();
        push->vString = kResultName;
    }
    routine->DeclarationInstruction()->vInteger = routine->LocalVarCount();
    Emit(inRet);
}

void TdiVariruScript::BeforeMain(TNoTerminalNode& node) {
    StackPush(stIdentifierList, StringToScriptValue(kMainName));
    AfterLabel(node);
    TdiRoutineInfo* main = CurrentRoutine();
    if (main && main->IsFunction() && !(IsDebugScript() && DebugScriptMainRoutine())) DeclareResult(*main);
}

void TdiVariruScript::AfterMain(TNoTerminalNode& node) { AfterSubRoutine(node); }

void TdiVariruScript::AfterPushOutput(TNoTerminalNode& node) {
    TNoTerminalNodes* siblings = node.OwnerNodes();
    const int n = siblings ? siblings->Count() : 0;
    for (int i = 0; i < n - 2; ++i) Emit(inPushOutput)->vInteger = i;
}

// --- directives ---

void TdiVariruScript::ExtractSourceRemark(TdiSyntaxParser& parser, std::int32_t startPos, std::int32_t finalPos) {
    const std::u16string& input = parser.Input();
    if (startPos < 1 || finalPos < startPos || static_cast<size_t>(finalPos) > input.size()) return;
    std::u16string_view comment(input.data() + startPos - 1, static_cast<size_t>(finalPos - startPos + 1));
    enum { None, Form, Class } directive = None;
    if (StartsWithAsciiText(comment, u"{$FORM")) directive = Form;
    if (StartsWithAsciiText(comment, u"{$CLASS")) directive = Class;
    if (directive == None) return;

    // The argument follows the first blank and ends before the closing brace; a directive
    // without a blank has an empty argument.
    std::u16string_view argument;
    size_t blank = comment.find(u' ');
    if (blank != std::u16string_view::npos && comment.size() >= 1 && blank + 1 <= comment.size() - 1)
        argument = comment.substr(blank + 1, comment.size() - 1 - (blank + 1));
    auto trim = [](std::u16string_view s) {
        while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
        while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
        return s;
    };
    argument = trim(argument);

    // Errors point at the comment; the scanning position is not set while the parser runs.
    // The same comment may be met again after backtracking, so recording the directive must
    // tolerate repeats.
    if (directive == Form) {
        size_t comma = argument.find(u',');
        std::u16string_view className = trim(argument.substr(0, comma));
        std::u16string_view fileName =
            comma == std::u16string_view::npos ? std::u16string_view() : trim(argument.substr(comma + 1));
        if (className.empty() || fileName.empty()) {
            CompileError(UString::FromLatin1(error_text::InvalidFormDirective), startPos);
            return;
        }
        // FIXME: reading the form file and registering the form come with script forms.
        ScriptInfo().SetScriptClassName(UString(className));
        ScriptInfo().SetBehavior(sbForm);
    } else {
        if (argument.empty()) {
            CompileError(UString::FromLatin1(error_text::InvalidClassDirective), startPos);
            return;
        }
        // FIXME: registering the script class comes with script-based classes.
        ScriptInfo().SetScriptClassName(UString(argument));
        ScriptInfo().SetBehavior(sbClass);
    }
}

}  // namespace dral
