// The Basic script unit: construction, handler binding and the unit-level overrides; see
// basic_script.h.
#include "engine/languages/basic_script.h"

#include "engine/core/error_texts.h"
#include "engine/languages/basic_grammar.h"
#include "engine/languages/basic_refactor.h"
#include "platform/placeholders.h"

namespace dral {

namespace {

// Built once by the lambda, this maps the roles the shared dialect code looks for onto Basic rule
// indexes and error texts.
const DialectRules& BasicRules() {
    static const DialectRules rules = [] {
        DialectRules r;
        r.Id = brId;
        r.Expression = brExpression;
        // The Basic hex prefix is the two characters "0x", as in the <hex> rule.
        r.HexPrefixLength = 2;
        r.ArgList = brArgList;
        r.Indexing = brIndexing;
        // Basic has three else-like parts: a block else, a single-line else and elseif.
        r.ElseParts[0] = brElse;
        r.ElseParts[1] = brElseSingle;
        r.ElseParts[2] = brElseif;
        r.Except = brExcept;
        r.Step = brStep;
        r.CaseTest = brCaseTest;
        r.CaseBranch = brCaseBranch;
        r.WithObj = brWithObj;
        r.NewCall = brNewCall;
        r.Operators = BasicOperators();
        r.ObjectRequiredInWith = error_text::ObjectOrVariableRequiredInWith;
        r.PropertyNotReadable = error_text::PropertyCannotBeRead;
        r.InvalidFormDirective = error_text::BasicInvalidFormDirective;
        r.InvalidClassDirective = error_text::BasicInvalidClassDirective;
        return r;
    }();
    return rules;
}

}  // namespace

TdiBasicScript::TdiBasicScript(TdiScripts& collection)
    : TdiDialectScript(collection, &TdiBasicRefactor::Create, BasicRules()) {
    // The grammar must be loaded before BindHandlers, because binding looks rules up by index in
    // the parser's loaded rules.
    LoadBasicGrammar(SyntaxParser());
    BindHandlers();
    // Comment spans the parser extracts are passed to ExtractSourceRemark, which applies #FORM and
    // #CLASS directives.
    SyntaxParser().OnExtractRemark = MakeCallback<&TdiBasicScript::ExtractSourceRemark>(this);
    // Routines are walked as the parse goes, unless used units (which the walk loads) or
    // directives (which the parse applies, for every routine) stand in the way.
    static constexpr std::int32_t kLoadingRules[] = {brUses, brImports};
    static constexpr std::u16string_view kDirectives[] = {u"#FORM", u"#CLASS"};
    AllowEarlyWalk(kLoadingRules, kDirectives);
}

TdiBasicScript::~TdiBasicScript() = default;

std::unique_ptr<TdiScript> TdiBasicScript::Create(TdiScripts& collection) {
    return std::make_unique<TdiBasicScript>(collection);
}

void TdiBasicScript::BindHandlers() {
    TNoTerminals& rules = SyntaxParser().NoTerminals();
    // Attaches the before and after handlers to one rule index of the loaded grammar.
    auto bind = [&](BasicRule rule, TNodeScanProc before, TNodeScanProc after) {
        rules[rule]->AssignNodeScanningEvents(before, after);
    };
    using S = TdiBasicScript;
    // An empty procedure, used where a rule needs no handler on that side.
    const TNodeScanProc none;
    bind(brProgram, MakeCallback<&S::BeforeProgram>(this), MakeCallback<&S::AfterProgram>(this));
    bind(brMain, MakeCallback<&S::BeforeMain>(this), MakeCallback<&S::AfterMain>(this));
    bind(brUses, none, MakeCallback<&S::AfterUses>(this));
    bind(brImports, none, MakeCallback<&S::AfterImports>(this));
    bind(brSubRoutine, MakeCallback<&S::BeforeSubRoutine>(this), MakeCallback<&S::AfterSubRoutine>(this));
    // Subs and functions share handlers; AfterLabel and AfterInputArgs tell them apart by the rule
    // of the routine node.
    bind(brFunction, MakeCallback<&S::BeforeSubRoutine>(this), MakeCallback<&S::AfterSubRoutine>(this));
    // A routine's code is complete when its walk ends; the program's walk reads it no more.
    rules[brSubRoutine]->DropAfterScan = true;
    rules[brFunction]->DropAfterScan = true;
    bind(brInputArgs, none, MakeCallback<&S::AfterInputArgs>(this));
    bind(brVarDecl, none, MakeCallback<&S::AfterVarDecl>(this));
    // Global declarations and dim share one handler, which reads the optional visibility child.
    bind(brGlobalDecl, none, MakeCallback<&S::AfterVarDecl>(this));
    bind(brConstDecl, none, MakeCallback<&S::AfterConstDecl>(this));
    // The statement and assign rules get empty handlers on both sides.
    bind(brStatement, none, none);
    bind(brAssign, none, none);
    bind(brPushOutput, none, MakeCallback<&S::AfterPushOutput>(this));
    bind(brFor, MakeCallback<&S::BeforeFor>(this), MakeCallback<&S::AfterFor>(this));
    bind(brForControl, none, MakeCallback<&S::AfterForControl>(this));
    bind(brStep, none, MakeCallback<&S::AfterStep>(this));
    // The do-loop with its test first and the while...end while loop share the same loop frame
    // handlers. Only their test handlers differ in which jump they emit.
    bind(brTestLoop, MakeCallback<&S::BeforeWhile>(this), MakeCallback<&S::AfterWhile>(this));
    bind(brTestLoopExpr, MakeCallback<&S::BeforeWhileControl>(this), MakeCallback<&S::AfterTestLoopExpr>(this));
    bind(brLoopTest, MakeCallback<&S::BeforeRepeat>(this), none);
    bind(brLoopTestExpr, MakeCallback<&S::BeforeUntil>(this), MakeCallback<&S::AfterLoopTestExpr>(this));
    bind(brWhileend, MakeCallback<&S::BeforeWhile>(this), MakeCallback<&S::AfterWhile>(this));
    bind(brWhileendExpr, MakeCallback<&S::BeforeWhileControl>(this), MakeCallback<&S::AfterWhileEndExpr>(this));
    bind(brIf, MakeCallback<&S::BeforeIf>(this), MakeCallback<&S::AfterIf>(this));
    bind(brThen, MakeCallback<&S::BeforeThen>(this), MakeCallback<&S::AfterThen>(this));
    bind(brThenSingle, MakeCallback<&S::BeforeThen>(this), MakeCallback<&S::AfterThen>(this));
    bind(brElseif, MakeCallback<&S::BeforeElseIf>(this), MakeCallback<&S::AfterElseIf>(this));
    bind(brElse, MakeCallback<&S::BeforeElse>(this), none);
    bind(brElseSingle, MakeCallback<&S::BeforeElse>(this), none);
    bind(brExpression, MakeCallback<&S::BeforeExpression>(this), MakeCallback<&S::AfterExpression>(this));
    bind(brOperator, none, MakeCallback<&S::AfterOperator>(this));
    bind(brUnary, none, MakeCallback<&S::AfterUnary>(this));
    // The header is entered as soon as the name is read, before its arguments, so AfterInputArgs
    // and AfterExternal find the routine current.
    bind(brLabel, none, MakeCallback<&S::AfterLabel>(this));
    bind(brId, none, MakeCallback<&S::AfterId>(this));
    bind(brReal, none, MakeCallback<&S::AfterReal>(this));
    bind(brHex, none, MakeCallback<&S::AfterHex>(this));
    bind(brString, none, MakeCallback<&S::AfterString>(this));
    bind(brVector, none, MakeCallback<&S::AfterVector>(this));
    bind(brCallCode, MakeCallback<&S::BeforeCallCode>(this), none);
    bind(brDataValCode, MakeCallback<&S::BeforeDataValCode>(this), none);
    bind(brDataRefCode, MakeCallback<&S::BeforeDataRefCode>(this), none);
    bind(brNewCallCode, MakeCallback<&S::BeforeNewCallCode>(this), none);
    bind(brArgList, MakeCallback<&S::BeforeArgList>(this), MakeCallback<&S::AfterArgList>(this));
    bind(brIndexing, MakeCallback<&S::BeforeIndexing>(this), MakeCallback<&S::AfterIndexing>(this));
    bind(brTry, MakeCallback<&S::BeforeTry>(this), none);
    bind(brTryStatements, none, MakeCallback<&S::AfterTryStatements>(this));
    bind(brTryUpshot, none, MakeCallback<&S::AfterTryUpshot>(this));
    bind(brCase, MakeCallback<&S::BeforeCase>(this), MakeCallback<&S::AfterCase>(this));
    bind(brCaseExpr, none, MakeCallback<&S::AfterCaseExpr>(this));
    bind(brCaseBranch, MakeCallback<&S::BeforeCaseBranch>(this), MakeCallback<&S::AfterCaseBranch>(this));
    bind(brCaseTest, none, MakeCallback<&S::AfterCaseTest>(this));
    bind(brCaseMatch, MakeCallback<&S::BeforeCaseMatch>(this), MakeCallback<&S::AfterCaseMatch>(this));
    bind(brExitSub, none, MakeCallback<&S::AfterExitRoutine>(this));
    bind(brExitFunction, none, MakeCallback<&S::AfterExitRoutine>(this));
    bind(brExitDo, none, MakeCallback<&S::AfterExitLoop>(this));
    bind(brExitFor, none, MakeCallback<&S::AfterExitLoop>(this));
    bind(brReturn, none, MakeCallback<&S::AfterReturn>(this));
    bind(brWith, none, MakeCallback<&S::AfterWith>(this));
    bind(brWithObj, none, MakeCallback<&S::AfterWithObj>(this));
    bind(brExternal, none, MakeCallback<&S::AfterExternal>(this));
}

UString TdiBasicScript::EncodeSingleAssign(const UString& variable, const UString& expression) {
    // The result is a Basic program text. For variable "x" and expression "1+2" it gives "SUB
    // ____Dummy____ END SUB\r\nDIM x\r\nx = 1+2".
    return FillPlaceholders("SUB ____Dummy____ END SUB\r\nDIM %s\r\n%s = %s", {variable, variable, expression});
}

bool TdiBasicScript::SpecialKeyWord(const UString& name, TDataOperation operation) {
    // Only reads are special; a write or other operation with one of these names returns false.
    if (operation != doRead) return false;
    static constexpr std::u16string_view kConstants[] = {u"TRUE", u"FALSE", u"NULL", u"EMPTY", u"NOTHING"};
    // The five names are passed to EmitCoreConstant, whose result is returned as is.
    return EmitCoreConstant(name, kConstants);
}

}  // namespace dral
