// Pascal compiler: the program's structure. Global and local declarations, routine headers with
// their arguments and results, forward and external routines, the main block and the directives
// read from comments.

#include "engine/core/error_texts.h"
#include "engine/core/value_construction.h"
#include "engine/languages/pascal_grammar.h"
#include "engine/languages/pascal_literals.h"
#include "engine/languages/pascal_script.h"
#include "engine/languages/dialect_tree.h"
#include "platform/ascii_case.h"
#include "platform/exception.h"
#include "platform/placeholders.h"
#include "platform/utf.h"

namespace dral {

namespace {

// The name of the variable that holds a function's value, declared for each function and for the
// main block when it is one.
const UString kResultName = u"Result";

}  // namespace

// --- libraries and declarations ---

void TdiVariruScript::BeforeGlobalDecl(TNoTerminalNode& node) {
    // Counts the names of every declaration under the node, one per constant expression and one
    // per identifier of each variable list, so "const A = 1; var x, y: Integer;" gives 3 as the
    // operand of inGlobalPrepare.
    std::int32_t names = 0;
    for (TNoTerminalNode* decl = node.FirstChild(); decl; decl = decl->NextSibling()) {
        for (TNoTerminalNode* item = decl->FirstChild(); item; item = item->NextSibling()) {
            if (item->NoTerminalIndex() == prConstExpr) ++names;
            else if (item->NoTerminalIndex() == prVarList) names += CountChildren(item, prId);
        }
    }
    TSimplifiedCode* code = Emit(inGlobalPrepare);
    code->vInteger = names;
    code->vDebugInfo = node.InputInitialPos();
}

void TdiVariruScript::AfterVarList(TNoTerminalNode& node) {
    TNoTerminalNode* type = nullptr;
    // A type is read only when the list's last child is the type node; otherwise the variables are
    // declared without one.
    if (TNoTerminalNode* last = node.LastChild(); last && last->NoTerminalIndex() == prVarType) type = last;
    // An array only when the type node has exactly one child and that child is the array
    // declaration.
    const bool isArray = type && type->Nodes.Count() == 1 && type->GetItem(0)->NoTerminalIndex() == prArrayDecl;
    const bool global = Global();
    bool anyArray = false;
    for (TNoTerminalNode* id = node.FirstChild(); id; id = id->NextSibling()) {
        if (id->NoTerminalIndex() != prId) continue;
        UString name = NodeText(*id);
        TdiVariableInfo* variable = DeclareVariable(name, -1, moNone, global, id->InputInitialPos());
        if (type) {
            variable->SetTypeDecl(NodeText(*type));
            variable->SetTypeFromString(variable->TypeDecl());
        }
        if (isArray) {
            // The size literal is on the stack; every variable of the list gets an array of it.
            Emit(inInitArray)->vInteger = 1;
            // Each variable's store targets the global or the local slot, as Global() says.
            TSimplifiedCode* store = Emit(global ? inStoreGlobalVar : inStoreVar);
            store->vInteger = variable->VarIndex();
            store->vString = name;
            anyArray = true;
        }
    }
    // The size literal is dropped once, after the last variable got its array, and only if some
    // variable was stored.
    if (anyArray) Emit(inDrop)->vInteger = 1;
    // Only the top name goes: the other names of the list, an array's element type and a
    // function's result type stay on the stack, unread, until the unit is cleared.
    StackPop(stIdentifierList);
}

void TdiVariruScript::AfterConstExpr(TNoTerminalNode& node) {
    // A constant expression without a name child declares nothing.
    TNoTerminalNode* nameNode = ChildOfRule(node, prConstName);
    if (!nameNode) return;
    TdiVariableInfo* constant =
        DeclareVariable(NodeText(*nameNode), -1, moConst, Global(), nameNode->InputInitialPos());
    OptimizeStoreVar(constant, true);
}

// --- routines ---

void TdiVariruScript::AfterLabel(TNoTerminalNode& node) {
    // Pops the routine name pushed on the identifier stack: for the main block, BeforeMain pushed
    // it just before.
    UString name = StackPopAsString(stIdentifierList);
    const bool isMain = node.NoTerminalIndex() == prMain;
    TNoTerminalNode* parent = node.ParentNode();
    // The label's grandparent is the subroutine node, where the external and forward clauses are
    // looked for; the main block has none.
    TNoTerminalNode* subroutine = isMain || !parent ? nullptr : parent->ParentNode();
    const bool declarationOnly =
        subroutine && (ChildOfRule(*subroutine, prExternal) || ChildOfRule(*subroutine, prForward));
    // The main block counts as a function, so BeforeMain can give it a Result.
    const bool isFunction = isMain || (parent && parent->NoTerminalIndex() == prFunction);

    TSimplifiedCode* declaration = EmitRoutineEntry(name, node, declarationOnly);
    // When the debug script takes over the main block, no routine is entered and the current
    // routine stays as it was.
    if (isMain && EnterDebugScriptMain(declaration)) return;

    TdiRoutineInfo* routine = EnterRoutine(name, declaration, isFunction, declarationOnly);
    // The result type is taken only for a routine without a prototype, so a later body does not
    // replace its forward declaration's type.
    if (isFunction && subroutine && !routine->Prototype())
        if (TNoTerminalNode* resultType = ChildOfRule(*subroutine, prId))
            routine->SetResultTypeDecl(NodeText(*resultType));
    SetCurrentRoutine(routine);
    if (isMain) ScriptInfo().SetMainRoutine(routine);
}

void TdiVariruScript::AfterInputArgs(TNoTerminalNode& node) {
    TdiRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    // The index runs across groups: "(a, b: Integer; var c: string)" gives a 0, b 1 and c 2, c by
    // reference.
    std::int32_t argIndex = 0;
    for (TNoTerminalNode* group = node.FirstChild(); group; group = group->NextSibling()) {
        const bool byRef = group->NoTerminalIndex() == prByRef;
        if (!byRef && group->NoTerminalIndex() != prByVal) continue;
        TNoTerminalNode* type = ChildOfRule(*group, prVarType);
        for (TNoTerminalNode* varName = group->FirstChild(); varName; varName = varName->NextSibling()) {
            if (varName->NoTerminalIndex() != prVarName) continue;
            TdiVariableInfo* argument = routine->DeclareVariable(NodeText(*varName), varName->InputInitialPos(),
                                                                 argIndex, byRef ? moVar : moNone);
            if (type) {
                argument->SetTypeDecl(NodeText(*type));
                argument->SetTypeFromString(argument->TypeDecl());
            }
            // Each argument name pops one entry of the identifier stack.
            StackPop(stIdentifierList);
            ++argIndex;
        }
    }
    // Result is declared after every argument, so the arguments come first.
    if (routine->IsFunction()) DeclareResult(*routine, kResultName);

    // The prototype is checked once the arguments and Result are known.
    CheckPrototype(*routine);
}

void TdiVariruScript::AfterExternal(TNoTerminalNode& node) {
    TdiRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    TNoTerminalNode* word = ChildOfRule(node, prCallingConvention);
    // A declaration without a calling-convention word gets ccRegister.
    const TdiCallingConvention convention = word ? CallingConventionByWord(word->StrToken()) : ccRegister;
    TNoTerminalNode* file = ChildOfRule(node, prFilename);
    TNoTerminalNode* externalName = ChildOfRule(node, prConstName);
    // Without a file name the file is empty, and without an external name the export takes the
    // routine's own name.
    FinishExternal(convention,
                   file ? ExtractQuotedString(file->InputTokenView(), SyntaxParser().StringDelimitter) : UString(),
                   externalName ? NodeText(*externalName) : routine->Name());
}

void TdiVariruScript::BeforeMain(TNoTerminalNode& node) {
    // Pushes the main name so that AfterLabel pops it as it does a routine label.
    StackPush(stIdentifierList, StringToScriptValue(SharedText(kMainRoutineName)));
    AfterLabel(node);
    TdiRoutineInfo* main = CurrentRoutine();
    // Result is not declared for a debug script that has its own main routine.
    if (main && main->IsFunction() && !(IsDebugScript() && DebugScriptMainRoutine())) DeclareResult(*main, kResultName);
}

// The main block is closed as any subroutine is.
void TdiVariruScript::AfterMain(TNoTerminalNode& node) { AfterSubRoutine(node); }

// --- directives ---

void TdiVariruScript::ExtractSourceRemark(TdiSyntaxParser& parser, std::int32_t startPos, std::int32_t finalPos) {
    const std::u16string& input = parser.Input();
    // Positions are 1-based and inclusive; a pair outside the input, or reversed, is ignored.
    if (startPos < 1 || finalPos < startPos || static_cast<size_t>(finalPos) > input.size()) return;
    std::u16string_view comment(input.data() + startPos - 1, static_cast<size_t>(finalPos - startPos + 1));
    enum { None, Form, Class } directive = None;
    if (StartsWithAsciiText(comment, u"{$FORM")) directive = Form;
    if (StartsWithAsciiText(comment, u"{$CLASS")) directive = Class;
    if (directive == None) return;

    // The argument follows the first blank and ends before the closing brace; a directive
    // without a blank has an empty argument.
    std::u16string_view argument;
    // For "{$FORM Main}" the blank is at 6, so the argument starts at 7 and runs 12 - 1 - 7 = 4
    // characters: "Main"; "{$FORM }" gives an empty one.
    size_t blank = comment.find(u' ');
    if (blank != std::u16string_view::npos && comment.size() >= 1 && blank + 1 <= comment.size() - 1)
        argument = comment.substr(blank + 1, comment.size() - 1 - (blank + 1));
    // The comment's start position goes along with the directive.
    ApplyDirective(directive == Form ? DirectiveKind::Form : DirectiveKind::Class, argument, startPos);
}

}  // namespace dral
