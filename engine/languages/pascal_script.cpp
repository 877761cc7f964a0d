// The Pascal script unit: construction, handler binding and the unit-level overrides; see
// pascal_script.h.
#include "engine/languages/pascal_script.h"

#include <string>

#include "engine/core/error_texts.h"
#include "engine/languages/dialect_tree.h"
#include "engine/languages/pascal_grammar.h"
#include "engine/languages/pascal_refactor.h"
#include "platform/placeholders.h"
#include "platform/utf.h"

namespace dral {

namespace {

// Built once, on the first call, and every later call answers the same object. It maps the shared
// code's roles for parts of a statement to the Pascal grammar's rules, and its checks to the texts
// of their errors. Only the first else part is given a rule.
const DialectRules& PascalRules() {
    static const DialectRules rules = [] {
        DialectRules r;
        r.Id = prId;
        r.Expression = prExpression;
        r.ArgList = prArgList;
        r.Indexing = prIndexing;
        r.ElseParts[0] = prElse;
        r.Except = prExcept;
        r.Step = prStep;
        r.ForDowntoControl = prForDowntoControl;
        r.CaseTest = prCaseTest;
        r.CaseBranch = prCaseBranch;
        r.WithObj = prWithObj;
        r.Operators = PascalOperators();
        r.ObjectRequiredInWith = error_text::ObjectRequiredInWith;
        r.PropertyNotReadable = error_text::PropertyNotReadable;
        r.InvalidFormDirective = error_text::InvalidFormDirective;
        r.InvalidClassDirective = error_text::InvalidClassDirective;
        return r;
    }();
    return rules;
}

}  // namespace

// The Pascal grammar is loaded before BindHandlers because binding looks up each rule in the
// parser's rule list, which loading fills.
TdiVariruScript::TdiVariruScript(TdiScripts& collection)
    : TdiDialectScript(collection, &TdiVariruRefactor::Create, PascalRules()) {
    LoadPascalGrammar(SyntaxParser());
    BindHandlers();
    // The parser calls this for each remark it skips, with the remark's first and last positions.
    SyntaxParser().OnExtractRemark = MakeCallback<&TdiVariruScript::ExtractSourceRemark>(this);
    // Routines are walked as the parse goes, unless used units (which the walk loads) or
    // directives (which the parse applies, for every routine) stand in the way.
    static constexpr std::int32_t kLoadingRules[] = {prUses, prImports};
    // Both directives begin with "{", the parser's default remark opener, so they reach the walk
    // as remarks and not as rules of the tree.
    static constexpr std::u16string_view kDirectives[] = {u"{$FORM", u"{$CLASS"};
    AllowEarlyWalk(kLoadingRules, kDirectives);
}

TdiVariruScript::~TdiVariruScript() = default;

std::unique_ptr<TdiScript> TdiVariruScript::Create(TdiScripts& collection) {
    return std::make_unique<TdiVariruScript>(collection);
}

// Each binding gives a rule a handler for before and one for after its children are walked.
// ScanNode runs the first with ScanningInputPos at the node's start and the second with it at the
// node's end. An empty handler leaves that side unhandled.
void TdiVariruScript::BindHandlers() {
    TNoTerminals& rules = SyntaxParser().NoTerminals();
    auto bind = [&](PascalRule rule, TNodeScanProc before, TNodeScanProc after) {
        rules[rule]->AssignNodeScanningEvents(before, after);
    };
    using S = TdiVariruScript;
    // Default-constructed and so empty: ScanNode tests each handler and skips an empty one.
    const TNodeScanProc none;
    bind(prMain, MakeCallback<&S::BeforeMain>(this), MakeCallback<&S::AfterMain>(this));
    bind(prUses, none, MakeCallback<&S::AfterUses>(this));
    bind(prImports, none, MakeCallback<&S::AfterImports>(this));
    bind(prSubroutine, MakeCallback<&S::BeforeSubRoutine>(this), MakeCallback<&S::AfterSubRoutine>(this));
    // A routine's code is complete when its walk ends; the program's walk reads it no more.
    rules[prSubroutine]->DropAfterScan = true;
    bind(prInputArgs, none, MakeCallback<&S::AfterInputArgs>(this));
    bind(prVarList, none, MakeCallback<&S::AfterVarList>(this));
    bind(prConstExpr, none, MakeCallback<&S::AfterConstExpr>(this));
    bind(prPushOutput, none, MakeCallback<&S::AfterPushOutput>(this));
    bind(prExpression, MakeCallback<&S::BeforeExpression>(this), MakeCallback<&S::AfterExpression>(this));
    bind(prOperator, none, MakeCallback<&S::AfterOperator>(this));
    bind(prUnary, none, MakeCallback<&S::AfterUnary>(this));
    bind(prLabel, none, MakeCallback<&S::AfterLabel>(this));
    bind(prId, none, MakeCallback<&S::AfterId>(this));
    bind(prReal, none, MakeCallback<&S::AfterReal>(this));
    bind(prHex, none, MakeCallback<&S::AfterHex>(this));
    bind(prString, none, MakeCallback<&S::AfterString>(this));
    bind(prVector, none, MakeCallback<&S::AfterVector>(this));
    bind(prCallCode, MakeCallback<&S::BeforeCallCode>(this), none);
    bind(prCallPtrCode, MakeCallback<&S::BeforeCallPtrCode>(this), none);
    bind(prDataValCode, MakeCallback<&S::BeforeDataValCode>(this), none);
    bind(prDataRefCode, MakeCallback<&S::BeforeDataRefCode>(this), none);
    bind(prArgList, MakeCallback<&S::BeforeArgList>(this), MakeCallback<&S::AfterArgList>(this));
    bind(prIndexing, MakeCallback<&S::BeforeIndexing>(this), MakeCallback<&S::AfterIndexing>(this));
    bind(prGlobalDecl, MakeCallback<&S::BeforeGlobalDecl>(this), none);
    bind(prExternal, none, MakeCallback<&S::AfterExternal>(this));
    bind(prWithObj, none, MakeCallback<&S::AfterWithObj>(this));
    bind(prWith, none, MakeCallback<&S::AfterWith>(this));
    bind(prAsClass, none, MakeCallback<&S::AfterAsClass>(this));
    BindStatementHandlers();
}

void TdiVariruScript::BindStatementHandlers() {
    TNoTerminals& rules = SyntaxParser().NoTerminals();
    auto bind = [&](PascalRule rule, TNodeScanProc before, TNodeScanProc after) {
        rules[rule]->AssignNodeScanningEvents(before, after);
    };
    using S = TdiVariruScript;
    const TNodeScanProc none;
    bind(prFor, MakeCallback<&S::BeforeFor>(this), MakeCallback<&S::AfterFor>(this));
    bind(prForControl, none, MakeCallback<&S::AfterForControl>(this));
    // Both for-control rules share one handler; the downto rule is also named in the dialect rules
    // table.
    bind(prForDowntoControl, none, MakeCallback<&S::AfterForControl>(this));
    bind(prStep, none, MakeCallback<&S::AfterStep>(this));
    bind(prWhile, MakeCallback<&S::BeforeWhile>(this), MakeCallback<&S::AfterWhile>(this));
    bind(prWhileControl, MakeCallback<&S::BeforeWhileControl>(this), MakeCallback<&S::AfterWhileControl>(this));
    bind(prRepeat, MakeCallback<&S::BeforeRepeat>(this), none);
    bind(prUntil, MakeCallback<&S::BeforeUntil>(this), MakeCallback<&S::AfterUntil>(this));
    bind(prIf, MakeCallback<&S::BeforeIf>(this), MakeCallback<&S::AfterIf>(this));
    bind(prThen, MakeCallback<&S::BeforeThen>(this), MakeCallback<&S::AfterThen>(this));
    bind(prElse, MakeCallback<&S::BeforeElse>(this), none);
    bind(prTry, MakeCallback<&S::BeforeTry>(this), none);
    bind(prTryStatements, none, MakeCallback<&S::AfterTryStatements>(this));
    bind(prTryUpshot, none, MakeCallback<&S::AfterTryUpshot>(this));
    bind(prCase, MakeCallback<&S::BeforeCase>(this), MakeCallback<&S::AfterCase>(this));
    bind(prCaseExpr, none, MakeCallback<&S::AfterCaseExpr>(this));
    bind(prCaseBranch, MakeCallback<&S::BeforeCaseBranch>(this), MakeCallback<&S::AfterCaseBranch>(this));
    bind(prCaseTest, none, MakeCallback<&S::AfterCaseTest>(this));
    bind(prCaseMatch, MakeCallback<&S::BeforeCaseMatch>(this), MakeCallback<&S::AfterCaseMatch>(this));
}


// Wraps one assignment into a whole Pascal text: a dummy procedure, a var section declaring the
// variable, and a main block. The placeholders take variable, variable, expression in that order.
// For example, variable X and expression 1+2 give "var X;" and then "X := 1+2;".
UString TdiVariruScript::EncodeSingleAssign(const UString& variable, const UString& expression) {
    return FillPlaceholders("procedure ____Dummy; begin end;\r\nvar %s;\r\nbegin\r\n  %s := %s;\r\nend;",
                {variable, variable, expression});
}

// Exec asks about statement keywords and read asks about the listed constants; every other
// operation answers false, so the name is then not special.
bool TdiVariruScript::SpecialKeyWord(const UString& name, TDataOperation operation) {
    if (operation == doExec) return StatementKeyWord(name);
    if (operation != doRead) return false;
    static constexpr std::u16string_view kConstants[] = {u"TRUE", u"FALSE", u"NULL", u"UNASSIGNED", u"NIL"};
    return EmitCoreConstant(name, kConstants);
}

// The caller passes an upper-cased name, as the comparisons below expect.
bool TdiVariruScript::StatementKeyWord(const UString& name) {
    const std::u16string_view word = name.View();
    // Outside a routine EXIT is not a keyword here, and false lets it be treated as an ordinary
    // name. Inside one it jumps to that routine's numbered end label with the whole current try
    // depth. Break and continue pass only the depth opened inside the loop.
    if (word == u"EXIT") {
        TdiRoutineInfo* routine = CurrentRoutine();
        if (!routine) return false;
        EmitJump(Numbered(u"@EndSub", routine->Index()), FTryDepth, name);
        return true;
    }
    const bool isBreak = word == u"BREAK";
    if (isBreak || word == u"CONTINUE") {
        // The error is reported but true is still answered, so the word is taken as a keyword and
        // not also read as a name.
        if (FCurrentLoop == lsNone) {
            CompileError(UString::FromLatin1(isBreak ? error_text::BreakOutsideLoop : error_text::ContinueOutsideLoop),
                         ScanningPos());
            return true;
        }
        UString label;
        // Break goes to the loop's end label. Continue goes to where the next pass is decided: the
        // step of a for, the top of a while, or the test of a repeat. Any loop state other than
        // for and while counts as repeat.
        switch (FCurrentLoop) {
            case lsFor: label = Numbered(isBreak ? u"@EndFor" : u"@ForStep", FCurrentFor); break;
            case lsWhile: label = Numbered(isBreak ? u"@EndWhile" : u"@WhileLoop", FCurrentWhile); break;
            default: label = Numbered(isBreak ? u"@EndRepeat" : u"@RepeatTest", FCurrentRepeat); break;
        }
        // The loop's labels lie outside every try statement opened inside the loop.
        EmitJump(label, FTryDepth - FLoopTryDepth, UString());
        return true;
    }
    // ABORT is compiled to the abort instruction. NOTHING is accepted and emits no code, and every
    // other word answers false.
    if (word == u"ABORT") {
        Emit(inAbort);
        return true;
    }
    return word == u"NOTHING";
}

}  // namespace dral
