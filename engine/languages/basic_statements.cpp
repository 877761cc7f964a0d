// Basic compiler: the statements that differ from the shared ones. The tests of the loops (while
// or until, first or last), elseif parts, `exit sub|function|do|for` and `return`.
#include "engine/core/error_texts.h"
#include "engine/core/value_construction.h"
#include "engine/languages/basic_grammar.h"
#include "engine/languages/basic_script.h"
#include "engine/languages/dialect_tree.h"
#include "platform/placeholders.h"

namespace dral {

namespace {

const UString kExitName = u"EXIT";

// Whether a loop test (`while` or `until` and its condition) is an until test.
bool IsUntilTest(const TNoTerminalNode& test) { return ChildOfRule(test, brUntil) != nullptr; }

}  // namespace

// --- loops ---

void TdiBasicScript::AfterTestLoopExpr(TNoTerminalNode& node) {
    ScanAtLoopHeader(node);
    EmitBranch(IsUntilTest(node) ? inJumpIfTrue : inJumpIfFalse, Numbered(u"@EndWhile", FCurrentWhile));
}

void TdiBasicScript::AfterWhileEndExpr(TNoTerminalNode& node) {
    if (const TNoTerminalNode* loop = node.ParentNode()) ScanAtLoopHeader(*loop);
    EmitBranch(inJumpIfFalse, Numbered(u"@EndWhile", FCurrentWhile));
}

void TdiBasicScript::AfterLoopTestExpr(TNoTerminalNode& node) {
    ScanAtLoopHeader(node);
    CloseRepeat(IsUntilTest(node) ? inJumpIfFalse : inJumpIfTrue);
}

// --- elseif ---

// An elseif part is an if of its own inside the enclosing if's else part.
void TdiBasicScript::BeforeElseIf(TNoTerminalNode&) {
    DefineReferenceAddress(Numbered(u"@Else", FCurrentIf));
    StackPush(stContext, IntToScriptValue(FCurrentIf));
    FCurrentIf = ++FIfCount;
}

void TdiBasicScript::AfterElseIf(TNoTerminalNode&) {
    DefineReferenceAddress(Numbered(u"@EndIf", FCurrentIf));
    FCurrentIf = StackPopAsInt(stContext);
}

// --- exit and return ---

void TdiBasicScript::AfterExitRoutine(TNoTerminalNode& node) {
    TdiRoutineInfo* routine = CurrentRoutine();
    const bool wantsFunction = node.NoTerminalIndex() == brExitFunction;
    if (!routine || routine->IsFunction() != wantsFunction) {
        CompileError(UString::FromLatin1(error_text::InvalidExit), ScanningPos());
        return;
    }
    EmitJump(Numbered(u"@EndSub", routine->Index()), FTryDepth, kExitName);
}

void TdiBasicScript::AfterExitLoop(TNoTerminalNode& node) {
    const bool exitFor = node.NoTerminalIndex() == brExitFor;
    UString label;
    if (exitFor && FCurrentLoop == lsFor) label = Numbered(u"@EndFor", FCurrentFor);
    else if (!exitFor && FCurrentLoop == lsWhile) label = Numbered(u"@EndWhile", FCurrentWhile);
    else if (!exitFor && FCurrentLoop == lsRepeat) label = Numbered(u"@EndRepeat", FCurrentRepeat);
    if (label.View().empty()) {
        CompileError(UString::FromLatin1(error_text::InvalidExit), ScanningPos());
        return;
    }
    // The loop's end lies outside every try statement opened inside the loop.
    EmitJump(label, FTryDepth - FLoopTryDepth, UString());
}

void TdiBasicScript::AfterReturn(TNoTerminalNode& node) {
    TdiRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    if (ChildOfRule(node, brExpression)) {
        if (!routine->IsFunction()) {
            CompileError(UString::FromLatin1(error_text::ReturnValueFromSub), ScanningPos());
            return;
        }
        if (TdiVariableInfo* result = ResultVariable(*routine)) OptimizeStoreVar(result, false);
    }
    EmitJump(Numbered(u"@EndSub", routine->Index()), FTryDepth, kExitName);
}

}  // namespace dral
