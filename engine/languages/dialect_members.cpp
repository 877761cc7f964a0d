// Host members in identifier chains, for both dialects. Properties and methods of known classes
// (bound by class and member index), of the named default instances and of the objects of with
// statements, members of values whose class is unknown at compile time (bound by name when the
// code runs), class references, default properties, the with statement and the "as" cast.
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/default_instances.h"
#include "engine/core/error_texts.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/instruction.h"
#include "engine/languages/dialect_script.h"
#include "engine/languages/dialect_tree.h"
#include "platform/placeholders.h"
#include "platform/utf.h"

namespace dral {

namespace {

UString Number(std::int32_t value) { return UString(Utf8ToUtf16(std::to_string(value))); }

bool ResultsInObject(TdiTypeKind kind) { return kind == tkClass || kind == tkVariant; }

}  // namespace

// --- finding members ---

bool TdiDialectScript::FindWithMember(const UString& name, bool property, MemberMatch& match) {
    // Searches the with objects of the current routine, from the innermost to the outermost, and
    // returns false outside a routine. On a hit it makes the holder's declared class the current
    // class, so the links after this one resolve against that object.
    TdiRoutineInfo* routine = CurrentRoutine();
    if (!routine) return false;
    const std::string key = name.ToUtf8();
    // Innermost with object first: the top of the stack.
    for (const TStackElement* element = GetStack(stTempVariables); element; element = element->Previous()) {
        if (element->Index < 0) continue;
        // The stack entry holds the holder variable's name. An entry whose name no variable has,
        // such as the empty name that AfterWithObj pushes after an error, finds no holder and is
        // skipped.
        TdiVariableInfo* holder = routine->VariableByName(ScriptValueAsString(element->Element));
        TdiClass* entry = holder ? holder->DeclaredClass() : nullptr;
        if (!entry) continue;
        // An object of unknown class cannot be searched by name, so the lookup stops with an
        // error. It does not go on to outer with objects or default instances.
        if (entry == UndefinedClassMarker()) {
            CompileError(UString::FromLatin1(error_text::WithNotSupportingVariables), ScanningPos());
            return false;
        }
        // Only one lookup runs, chosen by `property`. A name that the innermost object has only as
        // a method, when a property is asked for, goes on to the outer with objects.
        TdiProperty* foundProperty = property ? entry->PropertyByName(key) : nullptr;
        TdiMethod* foundMethod = property ? nullptr : entry->MethodByName(key);
        if (!foundProperty && !foundMethod) continue;
        // Resetting the match clears any instance index left over, so EmitMemberCall emits the
        // with-object instruction for this holder and nothing from an earlier search.
        match = MemberMatch();
        match.Property = foundProperty;
        match.Method = foundMethod;
        match.IsProperty = property;
        match.WithVariable = holder;
        FCurrentClass = entry;
        FIsClassReference = false;
        return true;
    }
    return false;
}

// With a current class left by an earlier link, the name is looked up only in that class, among
// its class members when that link was a class reference. Without one, and only at the head of a
// chain, the default instances are searched. For an unknown class it returns true with Property
// left null, and EmitPropertyCode then binds by name.
bool TdiDialectScript::FindPropertyMember(const UString& name, bool hasUpnode, MemberMatch& match) {
    const std::string key = name.ToUtf8();
    match = MemberMatch();
    match.IsProperty = true;
    if (FCurrentClass) {
        // A value of unknown class accepts every name; the member is found when the code runs.
        if (FCurrentClass == UndefinedClassMarker()) return true;
        match.Property = FIsClassReference ? FCurrentClass->ClassPropertyByName(key) : FCurrentClass->PropertyByName(key);
        return match.Property != nullptr;
    }
    // A later link with no current class has nothing to look the name up in, and default instances
    // are only reachable at the head of a chain.
    if (hasUpnode) return false;
    // The unit's own instances first, then the scripter's; each list from its newest instance.
    std::int32_t index = DefInstances().FindInstanceByPropertyName(key, match.Property);
    if (index >= 0) {
        // Unit instance indexes are encoded as -index - 2, which keeps them apart from scripter
        // indexes (0 and up) and from -1, the value a failed search stores. For example, unit
        // instance 0 becomes -2 and instance 3 becomes -5.
        match.InstanceIndex = -index - 2;
        return true;
    }
    // Without a host, or without a scripter instance list, the search counts as failed:
    // InstanceIndex becomes -1 and the result is false.
    TdiObjects* scripterInstances = Host() ? Host()->ScripterDefaultInstances() : nullptr;
    index = scripterInstances ? scripterInstances->FindInstanceByPropertyName(key, match.Property) : -1;
    match.InstanceIndex = index;
    return index >= 0;
}

// Works like FindPropertyMember but with method lookups. IsProperty keeps its default, and unit
// instance indexes get the same -index - 2 encoding.
bool TdiDialectScript::FindMethodMember(const UString& name, bool hasUpnode, MemberMatch& match) {
    const std::string key = name.ToUtf8();
    match = MemberMatch();
    if (FCurrentClass) {
        if (FCurrentClass == UndefinedClassMarker()) return true;
        match.Method = FIsClassReference ? FCurrentClass->ClassMethodByName(key) : FCurrentClass->MethodByName(key);
        return match.Method != nullptr;
    }
    if (hasUpnode) return false;
    std::int32_t index = DefInstances().FindInstanceByMethodName(key, match.Method);
    if (index >= 0) {
        match.InstanceIndex = -index - 2;
        return true;
    }
    TdiObjects* scripterInstances = Host() ? Host()->ScripterDefaultInstances() : nullptr;
    index = scripterInstances ? scripterInstances->FindInstanceByMethodName(key, match.Method) : -1;
    match.InstanceIndex = index;
    return index >= 0;
}

// Returns the class whose default property an indexed link can use, or null. The class comes from
// a variable's declared class, from a class-typed property that is given more indexes than its
// own, or from a class-typed method result. Its default property must take at least one index and
// at most idxCount. For example, with idxCount 2, a default property with 3 indexes gives null.
TdiClass* TdiDialectScript::DefaultPropertyClass(TdiVariableInfo* variable, const MemberMatch* member,
                                                std::int32_t idxCount) {
    TdiClass* entry = nullptr;
    if (variable) {
        TdiClasses* classes = Classes();
        // While the host defers object resolution, a variable's declared class is ignored, so
        // every variable link yields null here.
        const bool deferred = classes && classes->Host() && classes->Host()->DeferObjectResolution();
        if (!deferred) entry = variable->DeclaredClass();
    } else if (member && member->Property) {
        // The property's own indexes come first; only the ones beyond them can be the object's.
        if (member->Property->DataType() == tkClass && member->Property->IndexCount() < idxCount)
            member->Property->UpdateObjectInfo(entry);
    } else if (member && member->Method) {
        if (member->Method->ResultDataType() == tkClass) member->Method->UpdateObjectInfo(entry);
    }
    // The unknown-class marker has no default property to look up.
    if (!entry || entry == UndefinedClassMarker()) return nullptr;
    TdiProperty* property = entry->DefaultProperty();
    // A default property with more indexes than the link has would take values that are not
    // indexes off the stack.
    if (!property || property->IndexCount() < 1 || property->IndexCount() > idxCount) return nullptr;
    return entry;
}

// --- code ---

TSimplifiedCode* TdiDialectScript::EmitMemberCall(const MemberMatch& match, bool classReference) {
    // A with-object member is prefixed by an instruction that names its holder variable by index
    // and name. The call then carries the match's instance index, which is the encoded default
    // instance when there is one.
    if (match.WithVariable) {
        TSimplifiedCode* with = Emit(inWithObject);
        with->vInteger = match.WithVariable->VarIndex();
        with->vString = match.WithVariable->VarName();
    }
    TSimplifiedCode* call = Emit(classReference ? inCallClassProc : inCallProc);
    call->vInteger = match.InstanceIndex;
    return call;
}

void TdiDialectScript::EmitPropertyCode(const ChainLink& link, const MemberMatch& match, std::int32_t idxCount,
                                       bool memberFollows) {
    const UString& name = link.Name;
    TdiProperty* property = match.Property;
    const bool classReference = FIsClassReference && property;
    // Every link that has a member after it is read, even inside an assignment target, because
    // only the last link receives the written value. In `a.b := 1`, a is read and b is written.
    const bool reading = memberFollows || link.Operation != doWrite;
    if (property) {
        // A bound property that ends a statement, or whose address is taken, would be used as a
        // method, so it is rejected.
        if (reading && (link.Operation == doExec || link.Operation == doAddr) && !memberFollows) {
            CompileError(FillPlaceholders(error_text::PropertyCalledAsMethod, {name}), ScanningPos());
            return;
        }
        // A read needs an assigned getter and a write needs an assigned setter. A missing getter
        // uses the dialect's own message text.
        if (reading ? !AssignedMethod(property->Getter()) : !AssignedMethod(property->Setter())) {
            CompileError(FillPlaceholders(reading ? FRules.PropertyNotReadable : error_text::PropertyCannotBeWritten, {name}),
                         ScanningPos());
            return;
        }
        // Properties take exactly their declared number of indexes, with no defaults. A one-index
        // property used with two indexes reports an error that names 1.
        if (property->IndexCount() != idxCount) {
            CompileError(FillPlaceholders(error_text::InvalidPropertyIndexing, {name, Number(property->IndexCount())}),
                         ScanningPos());
            return;
        }
    }
    TSimplifiedCode* call = EmitMemberCall(match, classReference);
    call->vString = name;
    call->vInteger1 = idxCount;
    const TMemberRefKind kind = reading ? mrkPropertyRead : mrkPropertyWrite;
    // vByte is 0 for a read, 1 for a write through a class reference, and 255 for a write on an
    // object.
    if (reading) call->vByte = 0;
    else call->vByte = classReference ? 1 : 255;
    if (property) {
        TdiClass* owner = property->diClass();
        // A class-reference access carries the owner's class index in vInteger, in place of an
        // instance index.
        if (classReference) call->vInteger = owner->Index();
        SetMemberRef(call, kind, property->Index(), owner->Index(), UString::FromUtf8(owner->Name()));
        // As in DefaultPropertyClass, UpdateObjectInfo receives the class variable that it sets,
        // here the current class for the next link.
        if (reading) property->UpdateObjectInfo(FCurrentClass);
    } else {
        // With no property bound, the call keeps only the name and is resolved when the code runs.
        SetLateBoundRef(call, kind);
        // A late-bound read run as a statement is a call: the member may turn out a method.
        if (link.Operation == doExec && !memberFollows) call->vSmallInt = 1;
        // A late-bound result has an unknown class, so every later link in the chain is late bound
        // too.
        if (reading) FCurrentClass = UndefinedClassMarker();
    }
    // A class reference applies to one link only.
    FIsClassReference = false;
    // The result is pushed only when a later link or an expression uses it. Writes and statements
    // push nothing.
    if (reading && (memberFollows || link.Operation == doRead)) Emit(inPushOutput)->vInteger = 0;
}

void TdiDialectScript::EmitMethodCode(const ChainLink& link, const MemberMatch& match, std::int32_t idxCount,
                                     bool memberFollows, bool defaultProperty) {
    const UString& name = link.Name;
    TdiMethod* method = match.Method;
    const std::int32_t argCount = link.ArgCount;
    // A method may not be the last link of an assignment target, unless the write goes through a
    // default property.
    const bool assignTarget = link.Operation == doWrite && !link.HasSubnode && !defaultProperty;
    if (method) {
        const bool valueUsed = link.Operation == doRead || memberFollows;
        if (method->ResultDataType() == tkNone && valueUsed) {
            CompileError(FillPlaceholders(error_text::MethodHasNoResult, {name}), ScanningPos());
            return;
        }
        // A link with a subnode goes on from the method's result, so that result must be an object
        // or a variant.
        if (link.HasSubnode && !ResultsInObject(method->ResultDataType())) {
            CompileError(FillPlaceholders(error_text::MethodResultNotObject, {name}), ScanningPos());
            return;
        }
        if (!AssignedMethod(method->Proc())) {
            CompileError(FillPlaceholders(error_text::MethodNotDefined, {name}), ScanningPos());
            return;
        }
    }
    if (assignTarget) {
        CompileError(FillPlaceholders(error_text::AssignToMethodNotAllowed, {name}), ScanningPos());
        return;
    }
    if (method) {
        // The required count subtracts the defaulted arguments. With 3 arguments of which 1 has a
        // default, 1 argument reports the range 2 to 3, and 4 arguments report too many with 3.
        const std::int32_t all = method->ArgCount();
        const std::int32_t required = all - method->DefArgCount();
        if (argCount < required) {
            if (method->DefArgCount() > 0)
                CompileError(FillPlaceholders(error_text::NotEnoughParametersRange, {name, Number(required), Number(all)}),
                             ScanningPos());
            else
                CompileError(FillPlaceholders(error_text::NotEnoughParameters, {name, Number(all)}), ScanningPos());
            return;
        }
        if (argCount > all) {
            CompileError(FillPlaceholders(error_text::TooManyParameters, {name, Number(all)}), ScanningPos());
            return;
        }
        // Every by-reference parameter must receive a variable. The error is placed just before
        // the first offending argument when that argument's node is found.
        for (std::int32_t i = 0; i < argCount; ++i) {
            if (!method->IsByRefArg(i) || PassedAsVariable(i)) continue;
            TNoTerminalNode* argument = NthExpression(link.ArgList, i, FRules.Expression);
            CompileError(FillPlaceholders(error_text::MethodExpectsVariableReference, {name}),
                         argument ? argument->InputInitialPos() - 1 : ScanningPos());
            return;
        }
    }
    // Indexes after a method name are rejected even when the method is late bound.
    if (idxCount > 0) {
        CompileError(UString::FromLatin1(error_text::MethodIndexationNotSupported), ScanningPos());
        return;
    }
    const bool classReference = FIsClassReference && method;
    // A call on an object carries the argument count in the byte whose largest value marks a
    // property write (a class method's call does not).
    if (!classReference && argCount >= kPropertyWriteArgs) {
        TNoTerminalNode* first = NthExpression(link.ArgList, kPropertyWriteArgs - 1, FRules.Expression);
        CompileError(FillPlaceholders(error_text::MethodArgumentListTooLong, {name}),
                     first ? first->InputInitialPos() - 1 : ScanningPos());
        return;
    }
    // A late-bound method keeps its by-reference pushes: the callee may write any of them.
    if (method) SettleByRefPushes(nullptr, method);
    TSimplifiedCode* call = EmitMemberCall(match, classReference);
    call->vString = name;
    call->vByte = static_cast<std::uint8_t>(argCount);
    // vSmallInt 1 marks the call as a method call, the same mark that a late-bound property
    // statement gets.
    call->vSmallInt = 1;
    if (method) {
        TdiClass* owner = method->diClass();
        if (classReference) call->vInteger = owner->Index();
        SetMemberRef(call, mrkMethodCall, method->Index(), owner->Index(), UString::FromUtf8(owner->Name()));
        // Passes the current class to be updated to the method's result class, as reads do for
        // properties.
        method->UpdateObjectInfo(FCurrentClass);
    } else {
        SetLateBoundRef(call, mrkMethodCall);
        FCurrentClass = UndefinedClassMarker();
    }
    FIsClassReference = false;
    if (memberFollows || link.Operation == doRead) Emit(inPushOutput)->vInteger = 0;
}

// A class name followed by a member makes the next link a class-member lookup. Read alone, it
// pushes a class reference. Any other use, such as a write or a statement, is an error.
void TdiDialectScript::EmitClassCode(const ChainLink& link, TdiClass* entry) {
    if (link.HasSubnode) {
        FCurrentClass = entry;
        FIsClassReference = true;
    } else if (link.Operation == doRead) {
        TSimplifiedCode* push = Emit(inPushClass);
        push->vInteger = entry->Index();
        push->vString = link.Name;
    } else {
        CompileError(FillPlaceholders(error_text::InvalidUseOfClassReference, {link.Name}), ScanningPos());
    }
}

// --- with and as ---

void TdiDialectScript::AfterWithObj(TNoTerminalNode&) {
    // Runs after the with expression, while the current class still describes that object.
    if (!FCurrentClass || FCurrentClass == UndefinedClassMarker()) {
        // A silent compile goes on: an entry that names no variable keeps AfterWith's pops even.
        StackPush(stTempVariables, StringToScriptValue(UString()));
        CompileError(UString::FromLatin1(FCurrentClass ? error_text::UndefinedClassInWith : FRules.ObjectRequiredInWith),
                     ScanningPos());
        return;
    }
    // Each with object gets a new hidden holder, "#With1", "#With2" and so on, numbered by a
    // counter that only increases here. FWithCount keeps the number given last.
    const std::int32_t n = ++FCurrentWith;
    FWithCount = FCurrentWith;
    const UString name(u"#With" + Utf8ToUtf16(std::to_string(n)));
    TdiVariableInfo* holder = DeclareVariable(name, -1, moNone, false);
    // The declared class is what FindWithMember searches. OptimizeStoreVar then emits the store of
    // the object into the holder.
    holder->SetDeclaredClass(FCurrentClass);
    OptimizeStoreVar(holder, false);
    // Pushed last, so the innermost with object sits on top of the stack.
    StackPush(stTempVariables, StringToScriptValue(name));
}

// Pops one entry for each with-object child, matching the pushes of AfterWithObj. The empty-stack
// check keeps an unbalanced stack from being popped.
void TdiDialectScript::AfterWith(TNoTerminalNode& node) {
    for (int i = 0; i < node.Nodes.Count(); ++i)
        if (node.GetItem(i)->NoTerminalIndex() == FRules.WithObj && !EmptyStack(stTempVariables)) StackPop(stTempVariables);
}

// Characters up to and including the space are trimmed from the end of the class name. An unknown
// name still emits a cast, with index -1 and the name, and leaves the chain late bound.
void TdiDialectScript::AfterAsClass(TNoTerminalNode& node) {
    std::u16string text = node.StrToken();
    while (!text.empty() && text.back() <= u' ') text.pop_back();
    const UString className(text);
    if (!FCurrentClass) {
        CompileError(FillPlaceholders(error_text::ObjectRequiredToCast, {className}), ScanningPos());
        return;
    }
    TdiClasses* classes = Classes();
    TdiClass* entry = classes ? classes->ClassByName(className.ToUtf8()) : nullptr;
    TSimplifiedCode* cast = Emit(inCastClass);
    cast->vInteger = entry ? entry->Index() : -1;
    cast->vString = className;
    FCurrentClass = entry ? entry : UndefinedClassMarker();
    FIsClassReference = false;
}

}  // namespace dral
