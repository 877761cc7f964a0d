// Expressions of both dialects (operators with precedence and short-circuit labels, literals,
// array literals) and the resolution of identifier chains: each link tried as a variable,
// routine, host member, class, typecast or constant in a fixed order, with arguments passed by
// reference and indexes handed to a default property.
#include <algorithm>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/error_texts.h"
#include "engine/core/value_construction.h"
#include "engine/languages/pascal_literals.h"
#include "engine/languages/pascal_operators.h"
#include "engine/languages/dialect_script.h"
#include "engine/languages/dialect_tree.h"
#include "platform/ascii_case.h"
#include "platform/hex_digit.h"
#include "platform/placeholders.h"
#include "platform/utf.h"

namespace dral {

namespace {

// A pending operator: its instruction in the high 32 bits, its number in the unit (which names a
// short-circuit label) in the low 32, so neither runs into the other however long the unit.
ScriptValue PendingOperator(TInstruction code, std::int32_t number) {
    return ScriptValue::Int64(static_cast<std::int64_t>((std::uint64_t{static_cast<std::uint32_t>(code)} << 32) |
                                                        static_cast<std::uint32_t>(number)));
}
TInstruction PendingOperatorCode(std::int64_t entry) {
    return static_cast<TInstruction>(static_cast<std::uint64_t>(entry) >> 32);
}
std::int32_t PendingOperatorNumber(std::int64_t entry) {
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(entry) & 0xFFFFFFFFu);
}

UString OperLabel(std::int32_t number) { return Numbered(u"@Oper", number); }

// The longest argument or index list: calls and element accesses carry the count in one byte.
constexpr std::int32_t kMaxListCount = 255;

std::u16string_view TrimRight(std::u16string_view text) {
    while (!text.empty() && text.back() < 33) text.remove_suffix(1);
    return text;
}

// The string literal's own characters: quoted parts and character codes, with comments between
// them left out and a comment glued to its end cut off.
std::u16string StringLiteralText(std::u16string_view text, char16_t delimiter, TSyntaxComments& comments) {
    std::u16string out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char16_t c = text[i];
        if (c == delimiter) {
            out.push_back(text[i++]);
            while (i < n) {
                out.push_back(text[i]);
                if (text[i++] == delimiter) {
                    if (i < n && text[i] == delimiter) {
                        out.push_back(text[i++]);
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == u'#') {
            out.push_back(text[i++]);
            bool hex = i < n && text[i] == u'$';
            if (hex) out.push_back(text[i++]);
            while (i < n && (hex ? HexDigit(text[i]) >= 0 : (text[i] >= u'0' && text[i] <= u'9'))) out.push_back(text[i++]);
            continue;
        }
        bool skipped = false;
        for (int k = 0; k < comments.Count() && !skipped; ++k) {
            const TSyntaxComment& pair = comments.GetItem(k);
            if (pair.OpenString.empty() || text.substr(i, pair.OpenString.size()) != pair.OpenString) continue;
            size_t close = text.find(pair.CloseString, i + pair.OpenString.size());
            if (close == std::u16string_view::npos) return out;
            i = close + pair.CloseString.size();
            skipped = true;
        }
        if (!skipped) break;
    }
    return out;
}

}  // namespace

// --- expressions ---

void TdiDialectScript::BeforeExpression(TNoTerminalNode&) { StackPushDelimitter(stPendingOperators); }

void TdiDialectScript::EmitPendingOperator(std::int64_t entry) {
    const TInstruction code = PendingOperatorCode(entry);
    Emit(code);
    if (ShortBooleanEval() && (code == inOperOr || code == inOperAnd))
        DefineReferenceAddress(OperLabel(PendingOperatorNumber(entry)));
}

void TdiDialectScript::AfterOperator(TNoTerminalNode& node) {
    const PascalOperator* op = FindOperator(FRules.Operators, NodeTextView(node));
    if (!op) return;  // the operator rule only produces symbols of the table
    const std::int32_t n = ++FOperatorCount;
    FCurrentOperator = n;
    while (!StackDelimitterFound(stPendingOperators)) {
        const std::int64_t top = StackView(stPendingOperators).Int64Payload();
        if (OperatorLevel(FRules.Operators, PendingOperatorCode(top)) > op->Level) break;
        StackPop(stPendingOperators);
        EmitPendingOperator(top);
    }
    if (ShortBooleanEval() && (op->Code == inOperOr || op->Code == inOperAnd)) {
        TSimplifiedCode* test = Emit(op->Code == inOperOr ? inTestIfTrue : inTestIfFalse);
        test->vInteger = RegisterReference(OperLabel(n));
    }
    StackPush(stPendingOperators, PendingOperator(op->Code, n));
}

void TdiDialectScript::AfterUnary(TNoTerminalNode& node) {
    const std::int32_t n = ++FOperatorCount;
    FCurrentOperator = n;
    std::u16string text = AsciiUpperCase(TrimRight(NodeTextView(node)));
    TInstruction code;
    if (text == u"-") code = inOperNeg;
    else if (text == u"NOT") code = inOperNot;
    else return;  // "+" changes nothing
    StackPush(stPendingOperators, PendingOperator(code, n));
}

void TdiDialectScript::AfterExpression(TNoTerminalNode&) {
    while (!StackDelimitterFound(stPendingOperators)) EmitPendingOperator(StackPop(stPendingOperators).Int64Payload());
    StackPop(stPendingOperators);
}

// --- literals ---

void TdiDialectScript::AfterReal(TNoTerminalNode& node) {
    const std::u16string_view text = NodeTextView(node);
    NumberLiteral number = ParseNumberLiteral(text);
    if (number.kind == NumberLiteral::Invalid) {
        CompileError(FillPlaceholders(error_text::InvalidNumber, {UString(text)}), node.InputInitialPos());
        // A silent compile goes on: the push keeps the stack shape the rest of the code expects.
        Emit(inPushInteger);
        return;
    }
    if (number.kind == NumberLiteral::Float) {
        Emit(inPushDouble)->SetDouble(number.value);
        return;
    }
    TSimplifiedCode* push = Emit(inPushInteger);
    push->SetInt64(number.integer);
    push->vByte = number.kind == NumberLiteral::Unsigned ? 1 : 0;
}

void TdiDialectScript::AfterHex(TNoTerminalNode& node) {
    Emit(inPushInteger)->SetInt64(HexToInt(NodeTextView(node), FRules.HexPrefixLength));
}

void TdiDialectScript::AfterString(TNoTerminalNode& node) {
    TdiSyntaxParser& parser = SyntaxParser();
    const std::u16string_view span = node.InputTokenView();
    const char16_t delimiter = parser.StringDelimitter;
    // One quoted part and nothing after it (the usual literal): its text is what lies between.
    if (span.size() >= 2 && span.front() == delimiter && span.back() == delimiter &&
        span.substr(1, span.size() - 2).find(delimiter) == std::u16string_view::npos) {
        Emit(inPushString)->vString = SharedText(span.substr(1, span.size() - 2));
        return;
    }
    std::u16string literal = StringLiteralText(span, delimiter, parser.Comments());
    Emit(inPushString)->vString = SharedText(ExtractQuotedString(literal, delimiter).View());
}

void TdiDialectScript::AfterVector(TNoTerminalNode& node) {
    Emit(inArrayOf)->vInteger = CountChildren(&node, FRules.Expression);
}

// --- argument and index lists ---

void TdiDialectScript::BeforeArgList(TNoTerminalNode& node) {
    ArgListFrame frame;
    frame.PushVarList = FPushVarList;
    frame.HasArguments = CountChildren(&node, FRules.Expression) > 0;
    frame.CurrentClass = FCurrentClass;
    frame.IsClassReference = FIsClassReference;
    FArgListFrames.push_back(frame);
    // Empty lists hold no pushes, so only lists with arguments get bookkeeping.
    if (frame.HasArguments) {
        FPushVarListObjects.push_back(std::make_unique<PushList>());
        FPushVarList = FPushVarListObjects.back().get();
    } else {
        FPushVarList = nullptr;
    }
}

void TdiDialectScript::AfterArgList(TNoTerminalNode&) {
    if (FArgListFrames.empty()) return;
    ArgListFrame frame = FArgListFrames.back();
    FArgListFrames.pop_back();
    if (frame.HasArguments) {
        FIsClassReference = frame.IsClassReference;
        FCurrentClass = frame.CurrentClass;
    }
    FLastPushVarList = FPushVarList;
    FPushVarList = frame.PushVarList;
}

void TdiDialectScript::BeforeIndexing(TNoTerminalNode& node) {
    FIndexingFrames.push_back(
        {CountChildren(&node, FRules.Expression) > 0, FCurrentClass, FIsClassReference, FLastPushVarList});
}

void TdiDialectScript::AfterIndexing(TNoTerminalNode&) {
    if (FIndexingFrames.empty()) return;
    IndexingFrame frame = FIndexingFrames.back();
    FIndexingFrames.pop_back();
    if (!frame.HasIndexes) return;
    FCurrentClass = frame.CurrentClass;
    FIsClassReference = frame.IsClassReference;
    FLastPushVarList = frame.LastPushVarList;
}

// --- identifier chains ---

void TdiDialectScript::BeforeCallCode(TNoTerminalNode& node) { MakeDataElementCode(node, doExec); }
void TdiDialectScript::BeforeCallPtrCode(TNoTerminalNode& node) { MakeDataElementCode(node, doAddr); }
void TdiDialectScript::BeforeDataValCode(TNoTerminalNode& node) { MakeDataElementCode(node, doRead); }
void TdiDialectScript::BeforeDataRefCode(TNoTerminalNode& node) { MakeDataElementCode(node, doWrite); }
void TdiDialectScript::BeforeNewCallCode(TNoTerminalNode& node) { MakeDataElementCode(node, doRead); }

void TdiDialectScript::SettleByRefPushes(const TdiRoutineInfo* routine, const TdiMethod* method) {
    if (!FLastPushVarList) return;
    for (TSimplifiedCode* push : *FLastPushVarList) {
        const std::int32_t position = push->vInteger2();
        if (routine && routine->IsByRefArg(position)) continue;
        if (method && method->IsByRefArg(position)) continue;
        push->OpCode = push->OpCode == inPushGlobalVarByRef ? inPushGlobalVar : inPushVar;
    }
}

bool TdiDialectScript::PassedAsVariable(std::int32_t position) const {
    if (!FLastPushVarList) return false;
    return std::ranges::any_of(*FLastPushVarList,
                               [position](const TSimplifiedCode* push) { return push->vInteger2() == position; });
}

bool TdiDialectScript::EmitCoreConstant(const UString& name, std::span<const std::u16string_view> constants) {
    for (size_t i = 0; i < constants.size(); ++i) {
        if (name.View() != constants[i]) continue;
        TSimplifiedCode* push = Emit(inPushConst);
        push->vByte = static_cast<std::uint8_t>(i);
        push->vString = name;
        return true;
    }
    return false;
}

// One data element as it is compiled: its link of the identifier chain, the indexes after it,
// what its name turned out to be and the default property its indexes may go to.
struct TdiDialectScript::DataElement {
    enum Kind { ekNone, ekVariable, ekRoutine, ekProperty, ekMethod, ekClass, ekTypecast, ekKeyword };
    TNoTerminalNode* linkNode = nullptr;
    ChainLink link;
    std::int32_t idxCount = 0;
    bool hasUpnode = false;
    // A write to a bare name: the one use that may declare a variable implicitly.
    bool plainTarget = false;
    Kind kind = ekNone;
    TdiVariableInfo* variable = nullptr;
    TdiRoutineInfo* routine = nullptr;
    TdiClass* classEntry = nullptr;
    MemberMatch member;
    TdiClass* defaultClass = nullptr;
    TdiProperty* defaultProperty = nullptr;
};

// Reads the link's name, argument list and indexes from the tree; false (with the error
// reported) when a list is too long.
bool TdiDialectScript::ReadDataElement(TDataOperation operation, DataElement& e) {
    ChainLink& link = e.link;
    link.Name = StackPopAsString(stIdentifierList);
    link.Operation = operation;
    // One pass over the link's children: its first argument list and index list, and whether a
    // further link of the chain follows.
    const std::int32_t linkRule = e.linkNode->NoTerminalIndex();
    TNoTerminalNode* indexing = nullptr;
    link.ArgList = nullptr;
    link.HasSubnode = false;
    for (TNoTerminalNode* child = e.linkNode->FirstChild(); child; child = child->NextSibling()) {
        const std::int32_t rule = child->NoTerminalIndex();
        if (rule == FRules.ArgList && !link.ArgList) link.ArgList = child;
        else if (rule == FRules.Indexing && !indexing) indexing = child;
        if (rule == linkRule) link.HasSubnode = true;
    }
    link.ArgCount = CountChildren(link.ArgList, FRules.Expression);
    e.idxCount = CountChildren(indexing, FRules.Expression);
    for (auto [list, count] : {std::pair{link.ArgList, link.ArgCount}, std::pair{indexing, e.idxCount}}) {
        if (count <= kMaxListCount) continue;
        TNoTerminalNode* first = NthExpression(list, kMaxListCount, FRules.Expression);
        CompileError(FillPlaceholders(error_text::ArgumentListTooLong, {link.Name}),
                     first ? first->InputInitialPos() - 1 : ScanningPos());
        return false;
    }
    // Empty parentheses count as an argument list; a comment after the name does not.
    link.HasArglist = link.ArgCount > 0 || (link.ArgList && !TrimRight(NodeTextView(*link.ArgList)).empty());
    TNoTerminalNode* up = e.linkNode->ParentNode();
    e.hasUpnode = up && up->NoTerminalIndex() == linkRule;
    e.plainTarget = operation == doWrite && !link.HasArglist && !link.HasSubnode;
    return true;
}

// A `new` clause names a class whose Create it calls; false (with the error reported) when
// there is no such class or method.
bool TdiDialectScript::ResolveNewClause(DataElement& e) {
    TdiClasses* classes = Classes();
    TdiClass* entry = classes && !e.hasUpnode ? classes->ClassByName(e.link.Name.ToUtf8()) : nullptr;
    e.member.Method = entry ? entry->ClassMethodByName("Create") : nullptr;
    if (!e.member.Method) {
        CompileError(FillPlaceholders(error_text::UnknownClassOrCreateMethod, {e.link.Name}), ScanningPos());
        FLastPushVarList = nullptr;
        return false;
    }
    FCurrentClass = entry;
    FIsClassReference = true;
    e.link.Name = UString::FromUtf8(e.member.Method->Name());
    e.kind = DataElement::ekMethod;
    return true;
}

// Looks the name up: variables, routines, with members, members, classes, typecasts, special
// keywords in that order; when nothing is found the unknown-element handler may add something
// and ask for a second look.
void TdiDialectScript::FindDataElement(DataElement& e) {
    const UString& name = e.link.Name;
    const bool hasArglist = e.link.HasArglist;
    const bool hasSubnode = e.link.HasSubnode;
    const bool hasUpnode = e.hasUpnode;
    const TDataOperation operation = e.link.Operation;
    TdiClasses* classes = Classes();
    using Kind = DataElement::Kind;
    Kind& kind = e.kind;
    for (int pass = 1; pass <= 2 && kind == Kind::ekNone; ++pass) {
        if (!hasArglist && !hasUpnode) {
            if (TdiRoutineInfo* current = CurrentRoutine()) e.variable = current->VariableByName(name);
            if (!e.variable) e.variable = ScriptInfo().Globals().FindByName(name);
            if (e.variable) kind = Kind::ekVariable;
        }
        if (kind == Kind::ekNone && !hasUpnode && !e.plainTarget) {
            e.routine = ScriptInfo().RoutineByName(name);
            if (e.routine) kind = Kind::ekRoutine;
        }
        // Members of the with objects come before any other member or class.
        if (kind == Kind::ekNone && !hasUpnode && !FCurrentClass) {
            if (!hasArglist && FindWithMember(name, true, e.member)) kind = Kind::ekProperty;
            else if (FindWithMember(name, false, e.member)) kind = Kind::ekMethod;
        }
        if (kind == Kind::ekNone && !hasArglist && FindPropertyMember(name, hasUpnode, e.member))
            kind = Kind::ekProperty;
        if (kind == Kind::ekNone && FindMethodMember(name, hasUpnode, e.member)) kind = Kind::ekMethod;
        if (kind == Kind::ekNone && classes && !hasUpnode && !hasArglist && (hasSubnode || operation == doRead)) {
            e.classEntry = classes->ClassByName(name.ToUtf8());
            if (e.classEntry) kind = Kind::ekClass;
        }
        if (kind == Kind::ekNone && classes && !hasUpnode && e.link.ArgCount == 1) {
            e.classEntry = classes->ClassByName(name.ToUtf8());
            if (e.classEntry) kind = Kind::ekTypecast;
        }
        if (kind == Kind::ekNone && !hasArglist && !hasSubnode && operation != doWrite &&
            SpecialKeyWord(UString(AsciiUpperCase(name.View())), operation))
            kind = Kind::ekKeyword;
        if (kind == Kind::ekNone && pass == 1) {
            TElementContext context;
            context.HasArgList = hasArglist;
            context.HasUpnode = hasUpnode;
            context.HasSubNode = hasSubnode;
            context.Operation = operation;
            context.ArgCount = e.link.ArgCount;
            context.IdxCount = e.idxCount;
            context.ElementName = name;
            context.CurrentClass = FCurrentClass;
            DoUnknownElement(context);
            if (!context.RepeatChecking) break;
        }
    }
}

// A name found nowhere: a plain assignment declares it as a variable unless declarations are
// explicit; anything else is an error (reported; false).
bool TdiDialectScript::DeclareUnknownElement(DataElement& e) {
    const UString& name = e.link.Name;
    const bool explicitDeclarations = Host() && Host()->OptionExplicit();
    if (!explicitDeclarations && e.plainTarget && !e.hasUpnode) {
        e.variable = DeclareVariable(name, -1, moNone, false, e.linkNode->InputInitialPos());
        e.kind = DataElement::ekVariable;
        return true;
    }
    std::string_view message;
    if (e.hasUpnode) {
        if (e.link.HasArglist)
            message = FCurrentClass ? error_text::UnknownMemberMethod : error_text::ObjectRequiredForMemberMethod;
        else
            message = FCurrentClass ? error_text::UnknownMemberIdentifier : error_text::ObjectRequiredForMember;
    } else {
        message = e.link.HasArglist ? error_text::UnknownMethodOrRoutine : error_text::UnknownIdentifier;
    }
    CompileError(FillPlaceholders(message, {name}), ScanningPos());
    FLastPushVarList = nullptr;
    return false;
}

// Indexes after an object go to its class's default property: they are set aside while the
// object itself is computed and come back for the default property's own link.
void TdiDialectScript::SetAsideDefaultPropertyIndexes(DataElement& e) {
    using Kind = DataElement::Kind;
    if (e.idxCount <= 0 || (e.kind != Kind::ekVariable && e.kind != Kind::ekProperty && e.kind != Kind::ekMethod))
        return;
    e.defaultClass = DefaultPropertyClass(e.variable, e.kind == Kind::ekVariable ? nullptr : &e.member, e.idxCount);
    e.defaultProperty = e.defaultClass ? e.defaultClass->DefaultProperty() : nullptr;
    if (e.defaultProperty) {
        Emit(inSaveStackValue)->vInteger = e.defaultProperty->IndexCount();
        e.idxCount -= e.defaultProperty->IndexCount();
    }
}

// A variable read (whole, as a by-reference argument, or indexed), stored to, or wrongly called.
void TdiDialectScript::EmitVariableElementCode(const DataElement& e, bool memberFollows) {
    const UString& name = e.link.Name;
    const TDataOperation operation = e.link.Operation;
    TdiVariableInfo* variable = e.variable;
    const std::int32_t idxCount = e.idxCount;
    const bool global = variable->Global();
    if (memberFollows || operation == doRead) {
        TNoTerminalNode* expression = e.linkNode->ParentNode();
        TNoTerminalNode* list = expression ? expression->ParentNode() : nullptr;
        const bool wholeArgument = operation == doRead && !memberFollows && idxCount == 0 && FPushVarList &&
                                   expression->NoTerminalIndex() == FRules.Expression &&
                                   expression->Nodes.Count() == 1 && list &&
                                   list->NoTerminalIndex() == FRules.ArgList;
        if (wholeArgument) {
            std::int32_t position = 0;
            for (TNoTerminalNode* item = list->FirstChild(); item && item != expression; item = item->NextSibling())
                if (item->NoTerminalIndex() == FRules.Expression) ++position;
            TSimplifiedCode* push = Emit(global ? inPushGlobalVarByRef : inPushVarByRef);
            push->vInteger = variable->VarIndex();
            push->vString = name;
            push->SetInteger2(position);
            FPushVarList->push_back(push);
        } else if (idxCount == 0) {
            TSimplifiedCode* push = Emit(global ? inPushGlobalVar : inPushVar);
            push->vInteger = variable->VarIndex();
            push->vString = name;
        } else {
            TSimplifiedCode* push = Emit(global ? inPushGlobalIdxVar : inPushIdxVar);
            push->vInteger = variable->VarIndex();
            push->vString = name;
            push->vByte = static_cast<std::uint8_t>(idxCount);
        }
        TdiClasses* classes = Classes();
        const bool deferred = classes && classes->Host() && classes->Host()->DeferObjectResolution();
        FCurrentClass = variable->DeclaredClass() && !deferred ? variable->DeclaredClass() : UndefinedClassMarker();
    } else if (operation == doExec) {
        CompileError(FillPlaceholders(error_text::VariableCannotBeCalled, {name}), ScanningPos());
    } else if (operation == doWrite) {
        if (idxCount == 0) {
            OptimizeStoreVar(variable, false);
        } else {
            TInstruction op = global ? inStoreGlobalIdxVar : variable->Modifier() == moVar ? inStoreIdxVarRef : inStoreIdxVar;
            TSimplifiedCode* store = Emit(op);
            store->vInteger = variable->VarIndex();
            store->vString = name;
            store->vByte = static_cast<std::uint8_t>(idxCount);
        }
    }
}

// A call of a script routine, after its arguments are checked against its parameters.
void TdiDialectScript::EmitRoutineElementCode(const DataElement& e) {
    const UString& name = e.link.Name;
    const bool hasSubnode = e.link.HasSubnode;
    const std::int32_t argCount = e.link.ArgCount;
    TdiRoutineInfo* routine = e.routine;
    if (e.link.Operation == doWrite && !hasSubnode) {
        CompileError(FillPlaceholders(error_text::AssignToRoutine, {name}), ScanningPos());
        return;
    }
    if (argCount != routine->ArgCount()) {
        UString expected(Utf8ToUtf16(std::to_string(routine->ArgCount())));
        CompileError(FillPlaceholders(argCount < routine->ArgCount() ? error_text::NotEnoughParametersForSubroutine
                                                         : error_text::TooManyParametersForSubroutine,
                          {name, expected}),
                     ScanningPos());
        return;
    }
    for (std::int32_t i = 0; i < argCount; ++i) {
        if (!routine->IsByRefArg(i) || PassedAsVariable(i)) continue;
        TNoTerminalNode* argument = NthExpression(e.link.ArgList, i, FRules.Expression);
        CompileError(FillPlaceholders(error_text::SubroutineExpectsVariableReference, {name}),
                     argument ? argument->InputInitialPos() - 1 : ScanningPos());
    }
    if (e.idxCount > 0) {
        CompileError(UString::FromLatin1(error_text::CallIndexationNotSupported), ScanningPos());
    }
    SettleByRefPushes(routine, nullptr);
    TSimplifiedCode* call = Emit(inCall);
    call->vInteger = RegisterReference(name);
    call->vByte = static_cast<std::uint8_t>(argCount);
    call->vString = name;
    if (hasSubnode || e.link.Operation == doRead) Emit(inPushOutput)->vInteger = 0;
    // A member after a function result is bound through its declared class, late
    // when it declares none; a procedure has no value to take a member of.
    if (routine->IsFunction())
        FCurrentClass = routine->ResultClass() ? routine->ResultClass() : UndefinedClassMarker();
    else
        FCurrentClass = nullptr;
}

// The default property's own link, with the indexes set aside for it.
void TdiDialectScript::EmitDefaultPropertyLink(const DataElement& e) {
    TdiProperty* defaultProperty = e.defaultProperty;
    Emit(inLoadStackValue)->vInteger = defaultProperty->IndexCount();
    ChainLink defaultLink;
    defaultLink.Name = UString::FromUtf8(defaultProperty->Name());
    defaultLink.HasSubnode = e.link.HasSubnode;
    defaultLink.Operation = e.link.Operation;
    MemberMatch match;
    match.Property = defaultProperty;
    match.IsProperty = true;
    FCurrentClass = e.defaultClass;
    FIsClassReference = false;
    EmitPropertyCode(defaultLink, match, defaultProperty->IndexCount(), e.link.HasSubnode);
}

// Compiles one link of an identifier chain: finds what its name stands for and emits the code
// that reads, writes, calls or takes the address of it.
void TdiDialectScript::MakeDataElementCode(TNoTerminalNode& node, TDataOperation operation) {
    DataElement e;
    e.linkNode = node.ParentNode();
    if (!e.linkNode) return;
    if (!ReadDataElement(operation, e)) return;
    if (!e.hasUpnode) {
        FCurrentClass = nullptr;
        FIsClassReference = false;
    }
    const bool newClause = FRules.NewCall >= 0 && e.linkNode->NoTerminalIndex() == FRules.NewCall;
    if (newClause && !ResolveNewClause(e)) return;
    FindDataElement(e);
    if (e.kind == DataElement::ekNone && !DeclareUnknownElement(e)) return;
    SetAsideDefaultPropertyIndexes(e);
    const bool memberFollows = e.link.HasSubnode || e.defaultProperty;

    switch (e.kind) {
        case DataElement::ekVariable: EmitVariableElementCode(e, memberFollows); break;
        case DataElement::ekRoutine: EmitRoutineElementCode(e); break;
        case DataElement::ekProperty: EmitPropertyCode(e.link, e.member, e.idxCount, memberFollows); break;
        case DataElement::ekMethod:
            EmitMethodCode(e.link, e.member, e.idxCount, memberFollows, e.defaultProperty != nullptr);
            break;
        case DataElement::ekClass: EmitClassCode(e.link, e.classEntry); break;
        case DataElement::ekTypecast:
            // The argument's value already is the object; only its static class changes.
            SettleByRefPushes(nullptr, nullptr);
            FCurrentClass = e.classEntry;
            FIsClassReference = false;
            break;
        case DataElement::ekNone:
        case DataElement::ekKeyword: break;
    }
    FLastPushVarList = nullptr;
    if (e.defaultProperty) EmitDefaultPropertyLink(e);
}

}  // namespace dral
