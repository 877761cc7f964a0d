// `TdiDialectScript`: what the two dialects' compilers share. The compile state (construct
// counters, the static class of the chain being compiled, the bookkeeping of arguments passed by
// reference) and the handlers both dialects bind to their own rules: statements
// (dialect_statements.cpp), expressions and name resolution (dialect_expressions.cpp), host
// members and with statements (dialect_members.cpp), used units, routine frames and directives
// (dialect_declarations.cpp). A dialect tells the shared handlers its rule indexes, operator
// table and texts through `DialectRules`, and binds the handlers in its own constructor.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/languages/grammar_script.h"
#include "engine/languages/pascal_operators.h"

namespace dral {

class TNoTerminalNode;
class TdiClass;
class TdiMethod;
class TdiProperty;

enum TLoopStatement : std::uint8_t { lsNone, lsFor, lsWhile, lsRepeat };
// How a link of an identifier chain is used: called as a statement, taken as a pointer, read
// as a value, or assigned to.
enum TDataOperation : std::uint8_t { doExec, doAddr, doRead, doWrite };

// The rules of a dialect's grammar that the shared handlers look at (-1: the dialect has none),
// and the few things in which the dialects' shared handlers differ.
struct DialectRules {
    std::int32_t Id = -1;
    std::int32_t Expression = -1;
    // The hexadecimal literal's prefix: "$" or "0x".
    std::int32_t HexPrefixLength = 1;
    std::int32_t ArgList = -1;
    std::int32_t Indexing = -1;
    // The parts after an if's then part that make it jump over them (else, one-line else, elseif).
    std::int32_t ElseParts[3] = {-1, -1, -1};
    std::int32_t Except = -1;
    std::int32_t Step = -1;
    std::int32_t ForDowntoControl = -1;
    std::int32_t CaseTest = -1;
    std::int32_t CaseBranch = -1;
    std::int32_t WithObj = -1;
    // The chain rule of `new` clauses: its links call the class's Create.
    std::int32_t NewCall = -1;
    std::span<const PascalOperator> Operators;
    std::string_view ObjectRequiredInWith;
    std::string_view PropertyNotReadable;
    std::string_view InvalidFormDirective;
    std::string_view InvalidClassDirective;
};

class TdiDialectScript : public TdiGrammarScript {
public:
    ~TdiDialectScript() override;

    void Clear() override;

    // The dialect's constants (Pascal also its statement keywords) by upper-cased name; true
    // when the name was a keyword and its code was emitted.
    virtual bool SpecialKeyWord(const UString& name, TDataOperation operation) = 0;

protected:
    TdiDialectScript(TdiScripts& collection, TRefactorClass refactorClass, const DialectRules& rules);

    // --- used units, routine frames and directives (dialect_declarations.cpp) ---
    void AfterUses(TNoTerminalNode& node);
    void AfterImports(TNoTerminalNode& node);
    void AddUsedUnits(TNoTerminalNode& node, bool isDefault);
    void BeforeSubRoutine(TNoTerminalNode& node);
    void AfterSubRoutine(TNoTerminalNode& node);
    void AfterPushOutput(TNoTerminalNode& node);
    void AfterId(TNoTerminalNode& node);
    // The routine's label and its declaration instruction (inPrepare) at the label's node; nil
    // for a declaration only (forward or external).
    TSimplifiedCode* EmitRoutineEntry(const UString& name, const TNoTerminalNode& labelNode, bool declarationOnly);
    // In a debug script the main block is the prepared main routine: true when it took over.
    bool EnterDebugScriptMain(TSimplifiedCode* declaration);
    // Declares the routine `name` with its declaration instruction (nil for a declaration only),
    // implementing its forward declaration when there is one; raises the redeclaration errors.
    TdiRoutineInfo* EnterRoutine(const UString& name, TSimplifiedCode* declaration, bool isFunction,
                                 bool declarationOnly);
    // "Implementation of routine '%s' differs from previous declaration" when the arguments and
    // result of a forward-declared routine's implementation differ from its prototype's.
    void CheckPrototype(TdiRoutineInfo& routine);
    // The calling convention a word names (any ASCII case); register for any other word.
    static TdiCallingConvention CallingConventionByWord(std::u16string_view word);
    // Makes the current routine an external one of `dll`; the name becomes "@" + name.
    void FinishExternal(TdiCallingConvention convention, const UString& dll, const UString& externalName);
    // A function's result variable, nil before it is declared.
    static TdiVariableInfo* ResultVariable(const TdiRoutineInfo& routine);
    // The result variable `resultName` of a function (argument index -1).
    void DeclareResult(TdiRoutineInfo& routine, const UString& resultName);
    enum class DirectiveKind : std::uint8_t { Form, Class };
    // A form or class directive with its argument (the text after the first blank); errors are
    // reported at `commentPos`, the comment's start.
    void ApplyDirective(DirectiveKind kind, std::u16string_view argument, std::int32_t commentPos);
    bool Global() const;

    // --- statements (dialect_statements.cpp) ---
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
    // The end of a loop with the test last: `jump` back to its start, then its end label.
    void CloseRepeat(TInstruction jump);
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
    // Whether an if (or elseif) node has a part its then part jumps over.
    bool HasElsePart(const TNoTerminalNode& ifNode) const;
    // A jump of kind `op` to a label.
    TSimplifiedCode* EmitBranch(TInstruction op, const UString& label);
    // inJump to a label, leaving `leftTries` try statements on the way.
    void EmitJump(const UString& label, std::int32_t leftTries, const UString& name);
    // A hidden variable of the current routine (nil outside routines).
    TdiVariableInfo* DeclareHiddenVariable(const UString& name);
    void EnterLoop(TLoopStatement kind);
    void LeaveLoop();

    // --- expressions and name resolution (dialect_expressions.cpp) ---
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
    void BeforeNewCallCode(TNoTerminalNode& node);
    void EmitPendingOperator(std::int64_t entry);
    // Turns back into plain pushes the by-reference pushes of the last argument list whose
    // parameter the callee (a routine or a method; neither: no callee) does not declare by
    // reference.
    void SettleByRefPushes(const TdiRoutineInfo* routine, const TdiMethod* method);
    // Whether the argument at this 0-based position of the last argument list is a whole
    // variable (one of its by-reference pushes), so it may stand for a var parameter.
    bool PassedAsVariable(std::int32_t position) const;

    // --- host members, with and casts (dialect_members.cpp) ---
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
    // One link of an identifier chain compiled in named steps (dialect_expressions.cpp).
    struct DataElement;
    void MakeDataElementCode(TNoTerminalNode& node, TDataOperation operation);
    bool ReadDataElement(TDataOperation operation, DataElement& e);
    bool ResolveNewClause(DataElement& e);
    void FindDataElement(DataElement& e);
    bool DeclareUnknownElement(DataElement& e);
    void SetAsideDefaultPropertyIndexes(DataElement& e);
    void EmitVariableElementCode(const DataElement& e, bool memberFollows);
    void EmitRoutineElementCode(const DataElement& e);
    void EmitDefaultPropertyLink(const DataElement& e);
    void AfterWithObj(TNoTerminalNode& node);
    void AfterWith(TNoTerminalNode& node);
    void AfterAsClass(TNoTerminalNode& node);

    // Emits the constant `name` when it is one of `constants` (upper case, in core-constant order).
    bool EmitCoreConstant(const UString& name, std::span<const std::u16string_view> constants);

    // A node's text without a comment glued to it (`x := y// note` names y): its whole span when
    // no character of it begins a comment opener. NodeText gives the unit's shared string of it
    // (see SharedText), so a name read many times is copied once.
    std::u16string_view NodeTextView(const TNoTerminalNode& node);
    UString NodeText(const TNoTerminalNode& node);

    // An instruction at the parser's scanning position.
    TSimplifiedCode* Emit(TInstruction op);
    // What a loop emits to test and to jump back takes the position of the loop's header (the
    // `while`, `for` or `until` word) rather than the scanning position after its body, which
    // may lie on the line after the loop or on an empty line: the debugger stops there and marks
    // the line executable.
    void ScanAtLoopHeader(const TNoTerminalNode& header);
    std::int32_t ScanningPos() const { return SyntaxParser().ScanningInputPos; }
    bool ShortBooleanEval() const;

    // The class of late-bound values, nil without a registry that offers one.
    TdiClass* UndefinedClassMarker() const;

    const DialectRules& FRules;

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
    // The first label made inside the routine being compiled.
    std::size_t FRoutineFirstLabel = 0;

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

    // The first characters of the comment openers in either case, read once a compile: ASCII
    // ones by bit, any other only as "some".
    std::uint64_t FOpenerFirstChars[2] = {0, 0};
    bool FOpenerFirstOther = false;
    bool FOpenersRead = false;
};

}  // namespace dral
