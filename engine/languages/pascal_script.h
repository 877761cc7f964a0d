// `TdiVariruScript`: the script unit of the Pascal dialect. It loads the Pascal grammar into its
// parser, binds its code generators to the grammar's rules and keeps the compile state they
// share: construct counters, the static class of the chain being compiled and the bookkeeping of
// arguments passed by reference. Declarations and routines are in pascal_declarations.cpp,
// expressions and name resolution in pascal_expressions.cpp, host members and with statements in
// pascal_members.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/languages/grammar_script.h"

namespace dral {

class TNoTerminalNode;
class TdiClass;
class TdiMethod;
class TdiProperty;

enum TLoopStatement : std::uint8_t { lsNone, lsFor, lsWhile, lsRepeat };
// How a link of an identifier chain is used: called as a statement, taken as a pointer, read
// as a value, or assigned to.
enum TDataOperation : std::uint8_t { doExec, doAddr, doRead, doWrite };

class TdiVariruScript : public TdiGrammarScript {
public:
    explicit TdiVariruScript(TdiScripts& collection);
    ~TdiVariruScript() override;

    // The scripter's script class for Pascal units.
    static std::unique_ptr<TdiScript> Create(TdiScripts& collection);

    UString EncodeSingleAssign(const UString& variable, const UString& expression) override;
    void Clear() override;

    // Constants (and, for statements, the statement keywords) by upper-cased name; true when
    // the name was a keyword and its code was emitted.
    bool SpecialKeyWord(const UString& name, TDataOperation operation);

private:
    // --- declarations and routines (pascal_declarations.cpp) ---
    void BindHandlers();
    void BeforeGlobalDecl(TNoTerminalNode& node);
    void AfterUses(TNoTerminalNode& node);
    void AfterImports(TNoTerminalNode& node);
    void AddUsedUnits(TNoTerminalNode& node, bool isDefault);
    void BeforeSubRoutine(TNoTerminalNode& node);
    void AfterSubRoutine(TNoTerminalNode& node);
    void AfterExternal(TNoTerminalNode& node);
    void AfterInputArgs(TNoTerminalNode& node);
    void AfterConstExpr(TNoTerminalNode& node);
    void AfterVarList(TNoTerminalNode& node);
    void AfterPushOutput(TNoTerminalNode& node);
    void AfterLabel(TNoTerminalNode& node);
    void AfterId(TNoTerminalNode& node);
    void BeforeMain(TNoTerminalNode& node);
    void AfterMain(TNoTerminalNode& node);
    void ExtractSourceRemark(TdiSyntaxParser& parser, std::int32_t startPos, std::int32_t finalPos);
    void DeclareResult(TdiRoutineInfo& routine);
    bool Global() const;

    // --- statements (pascal_statements.cpp) ---
    void BindStatementHandlers();
    void BeforeIf(TNoTerminalNode& node);
    void BeforeThen(TNoTerminalNode& node);
    void AfterThen(TNoTerminalNode& node);
    void BeforeElse(TNoTerminalNode& node);
    void AfterIf(TNoTerminalNode& node);
    void BeforeWhile(TNoTerminalNode& node);
    void BeforeWhileControl(TNoTerminalNode& node);
    void AfterWhileControl(TNoTerminalNode& node);
    void AfterWhile(TNoTerminalNode& node);
    void BeforeRepeat(TNoTerminalNode& node);
    void BeforeUntil(TNoTerminalNode& node);
    void AfterUntil(TNoTerminalNode& node);
    void BeforeFor(TNoTerminalNode& node);
    void AfterForControl(TNoTerminalNode& node);
    void AfterStep(TNoTerminalNode& node);
    void AfterFor(TNoTerminalNode& node);
    void BeforeCase(TNoTerminalNode& node);
    void AfterCaseExpr(TNoTerminalNode& node);
    void BeforeCaseBranch(TNoTerminalNode& node);
    void AfterCaseTest(TNoTerminalNode& node);
    void BeforeCaseMatch(TNoTerminalNode& node);
    void AfterCaseMatch(TNoTerminalNode& node);
    void AfterCaseBranch(TNoTerminalNode& node);
    void AfterCase(TNoTerminalNode& node);
    void BeforeTry(TNoTerminalNode& node);
    void AfterTryStatements(TNoTerminalNode& node);
    void AfterTryUpshot(TNoTerminalNode& node);
    // exit, break, continue, abort and nothing (upper-cased); true when `name` is one of them.
    bool StatementKeyWord(const UString& name);
    // A jump of kind `op` to a label.
    TSimplifiedCode* EmitBranch(TInstruction op, const UString& label);
    // inJump to a label, leaving `leftTries` try statements on the way.
    void EmitJump(const UString& label, std::int32_t leftTries, const UString& name);
    // A hidden variable of the current routine (nil outside routines).
    TdiVariableInfo* DeclareHiddenVariable(const UString& name);
    void EnterLoop(TLoopStatement kind);
    void LeaveLoop();

    // --- expressions and name resolution (pascal_expressions.cpp) ---
    void BeforeExpression(TNoTerminalNode& node);
    void AfterExpression(TNoTerminalNode& node);
    void AfterOperator(TNoTerminalNode& node);
    void AfterUnary(TNoTerminalNode& node);
    void AfterReal(TNoTerminalNode& node);
    void AfterHex(TNoTerminalNode& node);
    void AfterString(TNoTerminalNode& node);
    void AfterVector(TNoTerminalNode& node);
    void BeforeArgList(TNoTerminalNode& node);
    void AfterArgList(TNoTerminalNode& node);
    void BeforeIndexing(TNoTerminalNode& node);
    void AfterIndexing(TNoTerminalNode& node);
    void BeforeCallCode(TNoTerminalNode& node);
    void BeforeCallPtrCode(TNoTerminalNode& node);
    void BeforeDataValCode(TNoTerminalNode& node);
    void BeforeDataRefCode(TNoTerminalNode& node);
    void MakeDataElementCode(TNoTerminalNode& node, TDataOperation operation);
    void EmitPendingOperator(std::int64_t entry);
    // Turns back into plain pushes the by-reference pushes of the last argument list whose
    // parameter the callee (a routine or a method; neither: no callee) does not declare by
    // reference.
    void SettleByRefPushes(const TdiRoutineInfo* routine, const TdiMethod* method);
    // Whether the argument at this 0-based position of the last argument list is a whole
    // variable (one of its by-reference pushes), so it may stand for a var parameter.
    bool PassedAsVariable(std::int32_t position) const;

    // --- host members, with and casts (pascal_members.cpp) ---
    // One link of an identifier chain as name resolution sees it.
    struct ChainLink {
        UString Name;
        TNoTerminalNode* ArgList = nullptr;
        std::int32_t ArgCount = 0;
        bool HasArglist = false;
        bool HasSubnode = false;
        TDataOperation Operation = doRead;
    };
    // A host member found for a link: late-bound when neither member is set. A member of a with
    // object is called on that object; otherwise `InstanceIndex` is the default-instance index
    // (-1: the object on the machine's stack).
    struct MemberMatch {
        TdiProperty* Property = nullptr;
        TdiMethod* Method = nullptr;
        TdiVariableInfo* WithVariable = nullptr;
        std::int32_t InstanceIndex = -1;
        bool IsProperty = false;
    };
    void BindMemberHandlers();
    bool FindWithMember(const UString& name, bool property, MemberMatch& match);
    bool FindPropertyMember(const UString& name, bool hasUpnode, MemberMatch& match);
    bool FindMethodMember(const UString& name, bool hasUpnode, MemberMatch& match);
    // The class whose default property indexes after this link apply to, nil for none.
    TdiClass* DefaultPropertyClass(TdiVariableInfo* variable, const MemberMatch* member, std::int32_t idxCount);
    void EmitPropertyCode(const ChainLink& link, const MemberMatch& match, std::int32_t idxCount, bool memberFollows);
    void EmitMethodCode(const ChainLink& link, const MemberMatch& match, std::int32_t idxCount, bool memberFollows,
                        bool defaultProperty);
    void EmitClassCode(const ChainLink& link, TdiClass* entry);
    TSimplifiedCode* EmitMemberCall(const MemberMatch& match, bool classReference);
    void AfterWithObj(TNoTerminalNode& node);
    void AfterWith(TNoTerminalNode& node);
    void AfterAsClass(TNoTerminalNode& node);

    // An instruction at the parser's scanning position.
    TSimplifiedCode* Emit(TInstruction op);
    std::int32_t ScanningPos() const { return SyntaxParser().ScanningInputPos; }
    bool ShortBooleanEval() const;

    // The class of late-bound values, nil without a registry that offers one.
    TdiClass* UndefinedClassMarker() const;

    std::int32_t FForCount = 0, FCurrentFor = 0;
    std::int32_t FWhileCount = 0, FCurrentWhile = 0;
    std::int32_t FRepeatCount = 0, FCurrentRepeat = 0;
    std::int32_t FIfCount = 0, FCurrentIf = 0;
    std::int32_t FCaseCount = 0, FCurrentCase = 0;
    std::int32_t FWithCount = 0, FCurrentWith = 0;
    std::int32_t FOperatorCount = 0, FCurrentOperator = 0;
    std::int32_t FCaseVarIndex = 0;
    std::int32_t FCaseBranchLevel = 0;
    TLoopStatement FCurrentLoop = lsNone;
    TdiClass* FCurrentClass = nullptr;
    bool FIsClassReference = false;
    bool FThereIsAnySubrot = false;

    // By-reference pushes of an argument list (instructions that may be turned back into plain
    // pushes once the callee is known). The lists live until the unit is cleared.
    using PushList = std::vector<TSimplifiedCode*>;
    std::vector<std::unique_ptr<PushList>> FPushVarListObjects;
    PushList* FPushVarList = nullptr;
    PushList* FLastPushVarList = nullptr;

    // What an argument or index list saves on entry and restores on exit.
    struct ArgListFrame {
        PushList* PushVarList = nullptr;
        bool HasArguments = false;
        TdiClass* CurrentClass = nullptr;
        bool IsClassReference = false;
    };
    struct IndexingFrame {
        bool HasIndexes = false;
        TdiClass* CurrentClass = nullptr;
        bool IsClassReference = false;
        PushList* LastPushVarList = nullptr;
    };
    std::vector<ArgListFrame> FArgListFrames;

    // Statements: try statements open in the routine being compiled and, for the innermost loop,
    // how many were open when it began, so break, continue and exit know how many they leave.
    std::int32_t FTryDepth = 0;
    std::int32_t FLoopTryDepth = 0;
    struct LoopFrame {
        TLoopStatement Loop = lsNone;
        std::int32_t TryDepth = 0;
    };
    std::vector<LoopFrame> FLoopFrames;
    std::vector<TSimplifiedCode*> FTryInstructions;
    // The loop variable and step of each open for loop, for the step code after the body.
    struct ForFrame {
        bool Resolved = false;  // arguments have negative indexes
        std::int32_t VarIndex = 0;
        bool Global = false;
        UString Name;
        double Step = 1;
    };
    std::vector<ForFrame> FForFrames;
    std::vector<IndexingFrame> FIndexingFrames;
};

}  // namespace dral
