// Statements both dialects compile alike: if, while, repeat, for, case and try statements, and
// the jumps out of them; jumps that leave try statements carry the number of try statements they
// leave, so the machine runs each finally part once.
#include <cmath>
#include <string>

#include "engine/core/error_texts.h"
#include "engine/core/simplified_code.h"
#include "engine/core/value_construction.h"
#include "engine/languages/pascal_literals.h"
#include "engine/languages/dialect_script.h"
#include "engine/languages/dialect_tree.h"
#include "platform/placeholders.h"
#include "platform/utf.h"

namespace dral {

namespace {

// The sibling right after `node` in its parent, or nil.
TNoTerminalNode* NextSibling(const TNoTerminalNode& node) { return node.ParentNode() ? node.NextSibling() : nullptr; }

UString CaseLabel(std::int32_t n, std::u16string_view part, std::int32_t b) {
    return UString(u"@Case" + Utf8ToUtf16(std::to_string(n)) + std::u16string(part) +
                   Utf8ToUtf16(std::to_string(b)));
}

// The step literal of a for loop as the grammar's `step` rule reads it; false when the text is
// beyond the double range.
bool ReadStep(std::u16string_view text, double& step) {
    while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
    NumberLiteral number = ParseNumberLiteral(text);
    switch (number.kind) {
        case NumberLiteral::Float: step = number.value; return true;
        case NumberLiteral::Integer: step = static_cast<double>(number.integer); return true;
        case NumberLiteral::Unsigned: step = static_cast<double>(static_cast<std::uint64_t>(number.integer)); return true;
        default: return false;
    }
}

}  // namespace

// --- helpers ---

TSimplifiedCode* TdiDialectScript::EmitBranch(TInstruction op, const UString& label) {
    // The reference records the instruction last emitted, so the jump goes first.
    TSimplifiedCode* jump = Emit(op);
    jump->vInteger = RegisterReference(label);
    return jump;
}

// `leftTries` counts the try statements, of either kind and whichever part the jump sits in,
// that enclose the jump but not its target (exit: every try statement of the routine, for its
// inRet). The machine leaves them innermost first and runs each finally part left from its
// protected part once; 0 is the plain jump.
void TdiDialectScript::EmitJump(const UString& label, std::int32_t leftTries, const UString& name) {
    // The jump carries the number of try statements it leaves in one byte.
    if (leftTries > 255) {
        CompileError(UString::FromLatin1(error_text::TooManyTryStatementsLeft), ScanningPos());
        return;
    }
    TSimplifiedCode* jump = EmitBranch(inJump, label);
    jump->vByte = static_cast<std::uint8_t>(leftTries < 0 ? 0 : leftTries);
    if (!name.View().empty()) jump->vString = name;
}

TdiVariableInfo* TdiDialectScript::DeclareHiddenVariable(const UString& name) {
    if (!CurrentRoutine()) return nullptr;
    return DeclareVariable(name, -1, moNone, false);
}

void TdiDialectScript::ScanAtLoopHeader(const TNoTerminalNode& header) {
    SyntaxParser().ScanningInputPos = header.InputInitialPos();
}

void TdiDialectScript::EnterLoop(TLoopStatement kind) {
    FLoopFrames.push_back({FCurrentLoop, FLoopTryDepth});
    FCurrentLoop = kind;
    FLoopTryDepth = FTryDepth;
}

void TdiDialectScript::LeaveLoop() {
    if (FLoopFrames.empty()) return;
    FCurrentLoop = FLoopFrames.back().Loop;
    FLoopTryDepth = FLoopFrames.back().TryDepth;
    FLoopFrames.pop_back();
}

// --- if ---

bool TdiDialectScript::HasElsePart(const TNoTerminalNode& ifNode) const {
    for (std::int32_t rule : FRules.ElseParts)
        if (rule >= 0 && ChildOfRule(ifNode, rule)) return true;
    return false;
}

void TdiDialectScript::BeforeIf(TNoTerminalNode&) {
    StackPush(stContext, IntToScriptValue(FCurrentIf));
    FCurrentIf = ++FIfCount;
}

void TdiDialectScript::BeforeThen(TNoTerminalNode& node) {
    TNoTerminalNode* ifNode = node.ParentNode();
    const bool hasElse = ifNode && HasElsePart(*ifNode);
    EmitBranch(inJumpIfFalse, Numbered(hasElse ? u"@Else" : u"@EndIf", FCurrentIf));
}

void TdiDialectScript::AfterThen(TNoTerminalNode& node) {
    TNoTerminalNode* ifNode = node.ParentNode();
    if (ifNode && HasElsePart(*ifNode)) EmitJump(Numbered(u"@EndIf", FCurrentIf), 0, UString());
}

void TdiDialectScript::BeforeElse(TNoTerminalNode&) { DefineReferenceAddress(Numbered(u"@Else", FCurrentIf)); }

void TdiDialectScript::AfterIf(TNoTerminalNode&) {
    DefineReferenceAddress(Numbered(u"@EndIf", FCurrentIf));
    FCurrentIf = StackPopAsInt(stContext);
}

// --- while ---

void TdiDialectScript::BeforeWhile(TNoTerminalNode&) {
    StackPush(stContext, IntToScriptValue(FCurrentWhile));
    // While loops are numbered from the counter base itself: the count is read, then raised.
    FCurrentWhile = FWhileCount++;
    EnterLoop(lsWhile);
}

void TdiDialectScript::BeforeWhileControl(TNoTerminalNode&) {
    DefineReferenceAddress(Numbered(u"@WhileLoop", FCurrentWhile));
}

void TdiDialectScript::AfterWhileControl(TNoTerminalNode& node) {
    if (const TNoTerminalNode* loop = node.ParentNode()) ScanAtLoopHeader(*loop);
    EmitBranch(inJumpIfFalse, Numbered(u"@EndWhile", FCurrentWhile));
}

void TdiDialectScript::AfterWhile(TNoTerminalNode& node) {
    ScanAtLoopHeader(node);
    EmitJump(Numbered(u"@WhileLoop", FCurrentWhile), 0, UString());
    DefineReferenceAddress(Numbered(u"@EndWhile", FCurrentWhile));
    LeaveLoop();
    FCurrentWhile = StackPopAsInt(stContext);
}

// --- repeat ---

void TdiDialectScript::BeforeRepeat(TNoTerminalNode&) {
    StackPush(stContext, IntToScriptValue(FCurrentRepeat));
    FCurrentRepeat = ++FRepeatCount;
    EnterLoop(lsRepeat);
    DefineReferenceAddress(Numbered(u"@RepeatLoop", FCurrentRepeat));
}

void TdiDialectScript::BeforeUntil(TNoTerminalNode&) {
    DefineReferenceAddress(Numbered(u"@RepeatTest", FCurrentRepeat));
}

void TdiDialectScript::AfterUntil(TNoTerminalNode& node) {
    ScanAtLoopHeader(node);
    CloseRepeat(inJumpIfFalse);
}

void TdiDialectScript::CloseRepeat(TInstruction jump) {
    EmitBranch(jump, Numbered(u"@RepeatLoop", FCurrentRepeat));
    DefineReferenceAddress(Numbered(u"@EndRepeat", FCurrentRepeat));
    LeaveLoop();
    FCurrentRepeat = StackPopAsInt(stContext);
}

// --- for ---

void TdiDialectScript::BeforeFor(TNoTerminalNode&) {
    StackPush(stContext, IntToScriptValue(FCurrentFor));
    FCurrentFor = ++FForCount;
    EnterLoop(lsFor);
}

void TdiDialectScript::AfterForControl(TNoTerminalNode& node) {
    const std::int32_t n = FCurrentFor;
    const std::int32_t controlEnd = ScanningPos();
    const TNoTerminalNode* loop = node.ParentNode();
    if (loop) ScanAtLoopHeader(*loop);
    // The end value is computed once, before the first test.
    const UString stopName = Numbered(u"#ForStop", n);
    std::int32_t stopIndex = -1;
    if (TdiVariableInfo* stop = DeclareHiddenVariable(stopName)) {
        stopIndex = stop->VarIndex();
        OptimizeStoreVar(stop, false);
    } else {
        Emit(inDrop)->vInteger = 1;
    }
    DefineReferenceAddress(Numbered(u"@ForLoop", n));

    const UString name = StackPopAsString(stIdentifierList);
    // An undeclared loop variable is reported where the loop's control ends, not at its header.
    SyntaxParser().ScanningInputPos = controlEnd;
    TdiVariableInfo* variable = RegisterVariableReference(name);
    if (loop) ScanAtLoopHeader(*loop);
    ForFrame frame;
    if (variable) {
        frame.Resolved = true;
        frame.VarIndex = variable->VarIndex();
        frame.Global = variable->Global();
        frame.Name = variable->VarName();
        TInstruction store = frame.Global ? inStoreGlobalVar : variable->Modifier() == moVar ? inStoreVarRef : inStoreVar;
        TSimplifiedCode* code = Emit(store);
        code->vInteger = frame.VarIndex;
        code->vString = frame.Name;
    } else {
        // Only a silent compile goes on past an undeclared loop variable.
        Emit(inDrop)->vInteger = 1;
    }

    TNoTerminalNode* forNode = node.ParentNode();
    double step = 1;
    if (node.NoTerminalIndex() == FRules.ForDowntoControl) {
        step = -1;
    } else if (TNoTerminalNode* stepNode = forNode ? ChildOfRule(*forNode, FRules.Step) : nullptr) {
        // AfterStep records the value when the walk reaches the step node.
        if (!ReadStep(stepNode->StrToken(), step)) step = 1;
    }
    frame.Step = step;
    FForFrames.push_back(frame);

    if (variable && stopIndex >= 0) {
        TSimplifiedCode* push = Emit(frame.Global ? inPushGlobalVar : inPushVar);
        push->vInteger = frame.VarIndex;
        push->vString = frame.Name;
        TSimplifiedCode* pushStop = Emit(inPushVar);
        pushStop->vInteger = stopIndex;
        pushStop->vString = stopName;
        Emit(step < 0 ? inOperGE : inOperLE);
        EmitBranch(inJumpIfFalse, Numbered(u"@EndFor", n));
    }
}

void TdiDialectScript::AfterStep(TNoTerminalNode& node) {
    double step = 1;
    if (!ReadStep(node.StrToken(), step)) {
        CompileError(FillPlaceholders(error_text::InvalidNumber, {UString(node.StrToken())}), node.InputInitialPos());
        return;
    }
    if (!FForFrames.empty()) FForFrames.back().Step = step;
}

void TdiDialectScript::AfterFor(TNoTerminalNode& node) {
    const std::int32_t n = FCurrentFor;
    ScanAtLoopHeader(node);
    DefineReferenceAddress(Numbered(u"@ForStep", n));
    if (!FForFrames.empty()) {
        const ForFrame frame = FForFrames.back();
        FForFrames.pop_back();
        if (frame.Resolved) {
            const double step = frame.Step;
            // A whole step beyond the 64-bit range stays a float rather than overflow the cast.
            if (step != std::trunc(step) || std::fabs(step) >= 9.2e18) {
                Emit(inPushDouble)->SetDouble(step);
            } else {
                Emit(inPushInteger)->SetInt64(static_cast<std::int64_t>(std::llround(step)));
            }
            TSimplifiedCode* push = Emit(frame.Global ? inPushGlobalVar : inPushVar);
            push->vInteger = frame.VarIndex;
            push->vString = frame.Name;
            Emit(inOperAdd)->vInteger = kForLoopStep;
            EmitJump(Numbered(u"@ForLoop", n), 0, UString());
        }
    }
    DefineReferenceAddress(Numbered(u"@EndFor", n));
    LeaveLoop();
    FCurrentFor = StackPopAsInt(stContext);
}

// --- case ---

void TdiDialectScript::BeforeCase(TNoTerminalNode&) {
    StackPush(stContext, IntToScriptValue(FCurrentCase));
    FCurrentCase = ++FCaseCount;
    StackPush(stContext, IntToScriptValue(FCaseVarIndex));
}

void TdiDialectScript::AfterCaseExpr(TNoTerminalNode&) {
    TdiVariableInfo* selector = DeclareHiddenVariable(Numbered(u"#Case", FCurrentCase));
    if (!selector) {
        Emit(inDrop)->vInteger = 1;
        return;
    }
    FCaseVarIndex = selector->VarIndex();
    OptimizeStoreVar(selector, false);
}

void TdiDialectScript::BeforeCaseBranch(TNoTerminalNode&) {
    ++FCaseBranchLevel;
    DefineReferenceAddress(CaseLabel(FCurrentCase, u"Branch", FCaseBranchLevel));
}

void TdiDialectScript::AfterCaseTest(TNoTerminalNode& node) {
    const std::int32_t n = FCurrentCase;
    const std::int32_t b = FCaseBranchLevel;
    TNoTerminalNode* next = NextSibling(node);
    const bool anotherTest = next && next->NoTerminalIndex() == FRules.CaseTest;
    // Every test but the last jumps to the match when equal; the last goes on to the next
    // branch when different.
    OptimizeVarTest(FCaseVarIndex, Numbered(u"#Case", n),
                    anotherTest ? CaseLabel(n, u"Match", b) : CaseLabel(n, u"Branch", b + 1), anotherTest);
}

void TdiDialectScript::BeforeCaseMatch(TNoTerminalNode&) {
    DefineReferenceAddress(CaseLabel(FCurrentCase, u"Match", FCaseBranchLevel));
}

void TdiDialectScript::AfterCaseMatch(TNoTerminalNode& node) {
    TNoTerminalNode* next = NextSibling(node);
    if (next && next->NoTerminalIndex() == FRules.CaseBranch) {
        EmitJump(Numbered(u"@EndCase", FCurrentCase), 0, UString());
    } else {
        // No branch node follows (no blank before "end"): the last test's target is here.
        DefineReferenceAddress(CaseLabel(FCurrentCase, u"Branch", FCaseBranchLevel + 1));
    }
}

void TdiDialectScript::AfterCaseBranch(TNoTerminalNode&) { --FCaseBranchLevel; }

void TdiDialectScript::AfterCase(TNoTerminalNode&) {
    DefineReferenceAddress(Numbered(u"@EndCase", FCurrentCase));
    FCaseVarIndex = StackPopAsInt(stContext);
    FCurrentCase = StackPopAsInt(stContext);
}

// --- try ---

void TdiDialectScript::BeforeTry(TNoTerminalNode& node) {
    const bool isExcept = ChildOfRule(node, FRules.Except) != nullptr;
    FTryInstructions.push_back(Emit(isExcept ? inTryExcept : inTryFinally));
    ++FTryDepth;
}

void TdiDialectScript::AfterTryStatements(TNoTerminalNode&) {
    if (FTryInstructions.empty()) return;
    // The handler part starts at the index the next instruction gets.
    FTryInstructions.back()->vInteger = CodeLine() + 1;
}

void TdiDialectScript::AfterTryUpshot(TNoTerminalNode&) {
    if (FTryInstructions.empty()) return;
    FTryInstructions.back()->SetInteger2(CodeLine() + 1);
    FTryInstructions.pop_back();
    --FTryDepth;
}

}  // namespace dral
