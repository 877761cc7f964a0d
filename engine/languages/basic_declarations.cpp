// Basic compiler: the program's structure. The program frame, `dim`, `const` and program-level
// `public`/`private` lists, routine headers with their visibility, arguments and results, forward
// and external routines, the main block and the "#FORM" and "#CLASS" directives.
#include <optional>
#include <string>

#include "engine/core/error_texts.h"
#include "engine/core/value_construction.h"
#include "engine/languages/basic_grammar.h"
#include "engine/languages/basic_script.h"
#include "engine/languages/dialect_tree.h"
#include "engine/languages/pascal_literals.h"
#include "platform/ascii_case.h"
#include "platform/placeholders.h"

namespace dral {

namespace {

// Holds the compiler's handlers for the Basic program frame, declarations, routine headers and
// comment directives; the parser calls them before or after each node of the bound rules.
// BeforeProgram emits a global-prepare instruction with a count of 0, and AfterProgram writes the
// final count of globals into the first instruction. Routine headers pass their name through the
// identifier stack: AfterLabel pops it, enters the routine and makes it current. AfterInputArgs
// and AfterExternal then read that current routine, so the label must be handled before the
// arguments or the external clause. Declarations pop the same stack once per var list or constant.
const UString kMainResultName = u"Main";

// Whether the visibility child of `rule` under `node` says "private".
bool SaysPrivate(const TNoTerminalNode& node, BasicRule rule) {
    TNoTerminalNode* word = ChildOfRule(node, rule);
    if (!word) return false;
    // The token is lowercased, and trailing characters up to and including blank (such as a CR)
    // are dropped. So "Private " gives true, while "Public", "dim" or a missing child give false,
    // which callers treat as public.
    std::u16string text = AsciiLowerCase(word->StrToken());
    while (!text.empty() && text.back() <= u' ') text.pop_back();
    return text == u"private";
}

}  // namespace

// --- program frame ---

void TdiBasicScript::BeforeProgram(TNoTerminalNode& node) {
    // The count of globals is not known yet, so 0 is a placeholder until AfterProgram.
    TSimplifiedCode* code = Emit(inGlobalPrepare);
    code->vInteger = 0;
    code->vDebugInfo = node.InputInitialPos();
}

void TdiBasicScript::AfterProgram(TNoTerminalNode&) {
    // Runs after every declaration has been walked. Three globals declared with dim give 3 in the
    // first instruction's integer.
    if (TSimplifiedCode* first = FirstInstruction()) first->vInteger = ScriptInfo().Globals().Count();
}

void TdiBasicScript::BeforeMain(TNoTerminalNode& node) {
    // AfterLabel pops a name, so pushing the main routine's name here lets the main block go
    // through the same header path as a sub or function.
    StackPush(stIdentifierList, StringToScriptValue(SharedText(kMainRoutineName)));
    AfterLabel(node);
    TdiRoutineInfo* main = CurrentRoutine();
    // AfterLabel enters the main block as a function, so it gets a result variable named "Main".
    // The exception is a debug script's main, where AfterLabel returned before entering a routine.
    if (main && main->IsFunction() && !(IsDebugScript() && DebugScriptMainRoutine()))
        DeclareResult(*main, kMainResultName);
}

// The main block ends the same way a sub or function ends.
void TdiBasicScript::AfterMain(TNoTerminalNode& node) { AfterSubRoutine(node); }

// --- declarations ---

void TdiBasicScript::AfterVarDecl(TNoTerminalNode& node) {
    // This handler serves both dim and the program-level public/private/dim lists. Only a
    // globalvisibility child that reads "private" makes the names private; a plain dim has no such
    // child and stays public.
    const bool isPrivate = SaysPrivate(node, brGlobalVisibility);
    const bool global = Global();
    // Each var list is a separate group: "dim a, b as Integer = 5, c" has two lists, and each list
    // has its own type and initializer.
    for (TNoTerminalNode* list = node.FirstChild(); list; list = list->NextSibling()) {
        if (list->NoTerminalIndex() != brVarList) continue;
        TNoTerminalNode* type = ChildOfRule(*list, brArgType);
        // When an expression child is present, its value is already on the stack by the time this
        // after-handler runs.
        const bool initialised = ChildOfRule(*list, brExpression) != nullptr;
        TdiVariableInfo* first = nullptr;
        for (TNoTerminalNode* id = list->FirstChild(); id; id = id->NextSibling()) {
            if (id->NoTerminalIndex() != brId) continue;
            TdiVariableInfo* variable = DeclareVariable(NodeText(*id), -1, moNone, global, id->InputInitialPos());
            variable->SetVisibility(isPrivate ? vvPrivate : vvPublic);
            if (type) {
                variable->SetTypeDecl(NodeText(*type));
                variable->SetTypeFromString(variable->TypeDecl());
            }
            if (!initialised) continue;
            // The initial value is on the stack once: the first name takes it, every further
            // name a copy of the first.
            if (first) {
                // For "dim a, b = 5": a pops the 5, then b gets a push of a's value, which is
                // stored in turn.
                TSimplifiedCode* push = Emit(first->Global() ? inPushGlobalVar : inPushVar);
                push->vInteger = first->VarIndex();
                push->vString = first->VarName();
            } else {
                first = variable;
            }
            OptimizeStoreVar(variable, false);
        }
        // One identifier-stack entry is dropped per var list, not per name.
        StackPop(stIdentifierList);
    }
}

void TdiBasicScript::AfterConstDecl(TNoTerminalNode& node) {
    TNoTerminalNode* id = ChildOfRule(node, brId);
    if (!id) return;
    // A missing id returns above without popping the identifier stack. Otherwise the value on the
    // stack is stored with the constant flag set.
    TdiVariableInfo* constant = DeclareVariable(NodeText(*id), -1, moConst, Global(), id->InputInitialPos());
    OptimizeStoreVar(constant, true);
    StackPop(stIdentifierList);
}

// --- routines ---

void TdiBasicScript::AfterLabel(TNoTerminalNode& node) {
    // For a sub or function this is the name left by the label; for the main block it is the one
    // pushed by BeforeMain.
    UString name = StackPopAsString(stIdentifierList);
    const bool isMain = node.NoTerminalIndex() == brMain;
    // The label's parent is the sub or function node. The main block has no routine node, so it
    // has no visibility, no declared result type and no forward/external check.
    TNoTerminalNode* routineNode = isMain ? nullptr : node.ParentNode();
    TNoTerminalNode* last =
        routineNode ? routineNode->LastChild() : nullptr;
    // A header whose last child is external or forward declares a routine without a body, e.g.
    // "sub P(a) forward" or "sub Q lib \"x.dll\" (byval t)".
    const bool declarationOnly =
        last && (last->NoTerminalIndex() == brExternal || last->NoTerminalIndex() == brForward);
    const bool isFunction = isMain || (routineNode && routineNode->NoTerminalIndex() == brFunction);

    TSimplifiedCode* declaration = EmitRoutineEntry(name, node, declarationOnly);
    // For a debug script's main, the entry emitted above is all that happens; the routine is not
    // entered or made current here.
    if (isMain && EnterDebugScriptMain(declaration)) return;

    const TdiRoutineVisibility visibility =
        routineNode && SaysPrivate(*routineNode, brSubVisibility) ? rvPrivate : rvPublic;
    TdiRoutineInfo* routine = EnterRoutine(name, declaration, isFunction, declarationOnly);
    // A forward prototype and its implementation must agree. "private sub P forward" followed by
    // "sub P ... end sub" reports an error, because the second header is public.
    if (TdiRoutineInfo* prototype = routine->Prototype(); prototype && prototype->Visibility() != visibility)
        CompileError(FillPlaceholders(error_text::RoutineVisibilityDiffers, {name}), ScanningPos());
    // An implementation of a forward declaration keeps the declared result type (see
    // EnterRoutine); its own header adds none.
    if (isFunction && routineNode && !routine->Prototype())
        if (TNoTerminalNode* resultType = ChildOfRule(*routineNode, brArgType))
            routine->SetResultTypeDecl(NodeText(*resultType));
    routine->SetVisibility(visibility);
    SetCurrentRoutine(routine);
    if (isMain) ScriptInfo().SetMainRoutine(routine);
}

// Only byref and byval children count as arguments, and they are numbered from 0 in order. In
// "(byref a, b as Integer)", a is index 0 and passed by reference, and b is index 1 with type
// Integer.
void TdiBasicScript::AfterInputArgs(TNoTerminalNode& node) {
    TdiRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    std::int32_t argIndex = 0;
    for (TNoTerminalNode* argument = node.FirstChild(); argument; argument = argument->NextSibling()) {
        const bool byRef = argument->NoTerminalIndex() == brByRef;
        if (!byRef && argument->NoTerminalIndex() != brByVal) continue;
        TNoTerminalNode* id = ChildOfRule(*argument, brId);
        if (!id) continue;
        TdiVariableInfo* variable =
            routine->DeclareVariable(NodeText(*id), id->InputInitialPos(), argIndex++, byRef ? moVar : moNone);
        if (TNoTerminalNode* type = ChildOfRule(*argument, brArgType)) {
            variable->SetTypeDecl(NodeText(*type));
            variable->SetTypeFromString(variable->TypeDecl());
        }
        StackPop(stIdentifierList);
    }
    // A function's result variable carries the function's name.
    if (routine->IsFunction()) DeclareResult(*routine, routine->Name());
    // Comparison with a forward prototype happens only after all arguments and the result variable
    // are declared.
    CheckPrototype(*routine);
}

void TdiBasicScript::AfterExternal(TNoTerminalNode& node) {
    TdiRoutineInfo* routine = CurrentRoutine();
    // Only an external clause whose first item is the quoted file name is finished; otherwise
    // nothing is emitted.
    if (!routine || node.Nodes.Count() == 0 || node.GetItem(0)->NoTerminalIndex() != brFilename) return;
    const char16_t quote = SyntaxParser().StringDelimitter;
    TNoTerminalNode* word = ChildOfRule(node, brCallingConvention);
    TNoTerminalNode* alias = ChildOfRule(node, brExternalName);
    // With no calling-convention word, stdcall is used. Without an alias, the routine's own name
    // is the external name: "sub Tone lib \"a.dll\" alias \"Beep\" (byval t)" links to Beep in
    // a.dll.
    FinishExternal(word ? CallingConventionByWord(word->StrToken()) : ccStdCall,
                   ExtractQuotedString(node.GetItem(0)->StrToken(), quote),
                   alias ? ExtractQuotedString(alias->StrToken(), quote) : routine->Name());
}

// --- directives ---

void TdiBasicScript::ExtractSourceRemark(TdiSyntaxParser& parser, std::int32_t startPos, std::int32_t finalPos) {
    const std::u16string& input = parser.Input();
    // Positions are 1-based and inclusive; a span outside the input is ignored.
    if (startPos < 1 || finalPos < startPos || static_cast<size_t>(finalPos) > input.size()) return;
    // With startPos 5 and finalPos 20, the view starts at index 4 and is 16 characters long.
    std::u16string_view comment(input.data() + startPos - 1, static_cast<size_t>(finalPos - startPos + 1));
    std::optional<DirectiveKind> kind;
    if (StartsWithAsciiText(comment, u"#FORM")) kind = DirectiveKind::Form;
    if (StartsWithAsciiText(comment, u"#CLASS")) kind = DirectiveKind::Class;
    if (!kind) return;
    // The argument follows the first blank and runs to the closing carriage return; a directive
    // on the last line has none, and keeps its last character.
    if (!comment.empty() && comment.back() == u'\r') comment.remove_suffix(1);
    // For "#FORM Main\r", the CR is removed, the blank is at index 5 and the argument is "Main". A
    // directive with no blank gets an empty argument.
    const size_t blank = comment.find(u' ');
    ApplyDirective(*kind, blank == std::u16string_view::npos ? std::u16string_view() : comment.substr(blank + 1),
                   startPos);
}

}  // namespace dral
