// The Pascal script unit: construction, handler binding and the unit-level overrides; see
// pascal_script.h.
#include "engine/languages/pascal_script.h"

#include "engine/core/class_registry.h"
#include "engine/core/script_host.h"
#include "engine/languages/pascal_grammar.h"
#include "engine/languages/pascal_refactor.h"
#include "platform/placeholders.h"

namespace dral {

TdiVariruScript::TdiVariruScript(TdiScripts& collection)
    : TdiGrammarScript(collection, &TdiVariruRefactor::Create) {
    LoadPascalGrammar(SyntaxParser());
    BindHandlers();
    BindMemberHandlers();
    SyntaxParser().OnExtractRemark = MakeCallback<&TdiVariruScript::ExtractSourceRemark>(this);
}

TdiVariruScript::~TdiVariruScript() = default;

std::unique_ptr<TdiScript> TdiVariruScript::Create(TdiScripts& collection) {
    return std::make_unique<TdiVariruScript>(collection);
}

void TdiVariruScript::BindHandlers() {
    TNoTerminals& rules = SyntaxParser().NoTerminals();
    auto bind = [&](PascalRule rule, TNodeScanProc before, TNodeScanProc after) {
        rules[rule]->AssignNodeScanningEvents(before, after);
    };
    using S = TdiVariruScript;
    const TNodeScanProc none;
    bind(prMain, MakeCallback<&S::BeforeMain>(this), MakeCallback<&S::AfterMain>(this));
    bind(prUses, none, MakeCallback<&S::AfterUses>(this));
    bind(prImports, none, MakeCallback<&S::AfterImports>(this));
    bind(prSubroutine, MakeCallback<&S::BeforeSubRoutine>(this), MakeCallback<&S::AfterSubRoutine>(this));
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
    BindStatementHandlers();
}

UString TdiVariruScript::EncodeSingleAssign(const UString& variable, const UString& expression) {
    return FillPlaceholders("procedure ____Dummy; begin end;\r\nvar %s;\r\nbegin\r\n  %s := %s;\r\nend;",
                {variable, variable, expression});
}

void TdiVariruScript::Clear() {
    TdiScript::Clear();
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
    FThereIsAnySubrot = false;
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
}

TSimplifiedCode* TdiVariruScript::Emit(TInstruction op) {
    TSimplifiedCode* code = AppendInstruction(op);
    code->vDebugInfo = ScanningPos();
    return code;
}

bool TdiVariruScript::ShortBooleanEval() const { return Host() && Host()->ShortBooleanEval(); }

TdiClass* TdiVariruScript::UndefinedClassMarker() const {
    TdiClasses* classes = Classes();
    return classes && classes->Host() ? classes->Host()->UndefinedClass() : nullptr;
}

}  // namespace dral
