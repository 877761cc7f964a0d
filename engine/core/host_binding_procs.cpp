// The generic procedures: machine callbacks shared by every member defined from type
// descriptors. Each finds its member by name on the current object's actual class (or the
// record type of a wrapper), converts the arguments, invokes and converts the result back.
#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/host_binding.h"
#include "engine/core/machine_call.h"
#include "engine/core/object_handles.h"
#include "engine/core/value_constants.h"

namespace dral {

namespace {

// The unit's runtime error, its message `pattern` filled with the UTF-8 `args`; it always raises.
[[noreturn]] void Fail(TdiMachineCall& m, std::string_view pattern, std::initializer_list<std::string_view> args) {
    // The message is built once and used twice: the machine records it as its runtime error, and
    // then the same text is raised, so this helper never returns to its caller.
    const UString message = UString::FromUtf8(FillPlaceholders(pattern, args));
    m.RuntimeError(message);
    RaiseRuntimeError(message);
}

// The machine's current object is taken to be a host object. It is nil when the call has no
// object, for example a call made through a class.
rt::Object* CurrentHostObject(TdiMachineCall& m) { return static_cast<rt::Object*>(m.CurrentObject()); }

UString MemberName(TdiMachineCall& m) {
    // A method call names its member as the current method. Property and field accesses leave that
    // name empty and give it as the current property instead, so this fallback works for every
    // procedure.
    UString name = m.CurrentMethodName();
    return name.IsEmpty() ? m.CurrentPropertyName() : name;
}

// The current object, which a property or field access needs; nil is the runtime error that
// names the member.
rt::Object& RequireObject(TdiMachineCall& m, bool isMethod) {
    rt::Object* object = CurrentHostObject(m);
    // Only property and field accesses call this with isMethod false. Method calls without an
    // object are sorted out later, in InvokeChosen or through the class of the call.
    if (!object) {
        const std::string name = MemberName(m).ToUtf8();
        Fail(m, isMethod ? error_text::ObjectRequiredForMethod : error_text::ObjectRequiredForProperty, {name});
    }
    return *object;
}

[[noreturn]] void MemberMissing(TdiMachineCall& m, const std::string& member, const std::string& owner) {
    Fail(m, error_text::HostMemberNotFound, {member, owner});
}

// The property is looked up on the class the object reports through rtClass(), not on the registry
// class the script went through. A name that class lacks raises the error that names both the
// member and the class.
const rt::Property& PropertyOf(TdiMachineCall& m, const rt::Object& object) {
    const rt::ClassType& cls = object.rtClass();
    const std::string name = m.CurrentPropertyName().ToUtf8();
    const rt::Property* property = cls.propertyByName(name);
    if (!property) MemberMissing(m, name, cls.name());
    return *property;
}

// This is the same lookup as PropertyOf, but among the class's fields, which the registry defines
// as properties.
const rt::Field& FieldOf(TdiMachineCall& m, const rt::Object& object) {
    const rt::ClassType& cls = object.rtClass();
    const std::string name = m.CurrentPropertyName().ToUtf8();
    const rt::Field* field = cls.fieldByName(name);
    if (!field) MemberMissing(m, name, cls.name());
    return *field;
}

}  // namespace

// An overload is chosen by argument count alone: the first candidate whose parameter count equals
// the number of input arguments wins. For example, with candidates (x) and (x, y) and two
// arguments, the second runs. Two overloads with the same count are never told apart by type.
void TdiHostBinding::InvokeChosen(TdiMachineCall& AMachine, const std::vector<const rt::Method*>& candidates,
                                  rt::Object* self, void* recordData) {
    const std::int32_t n = AMachine.InputArgCount();
    const rt::Method* method = nullptr;
    for (const rt::Method* candidate : candidates)
        if (static_cast<std::int32_t>(candidate->params().size()) == n) {
            method = candidate;
            break;
        }
    if (!method) {
        // No overload takes this many arguments: nothing runs and the call's value is Null.
        AMachine.ReturnOutputArg(NullValue);
        return;
    }
    const auto& params = method->params();
    // Each input argument is converted to its parameter's declared type. The converted values stay
    // in args so that by-reference values can be copied back after the call.
    rt::Args args;
    for (std::int32_t i = 0; i < n; ++i) {
        rt::Value& arg = args.emplace_back();
        ScrPrepareValue(params[static_cast<std::size_t>(i)].type.get(), AMachine.GetInputArg(i), arg);
    }
    rt::Value result;
    // A constructor's new object is adopted with this machine as its maker. A script may therefore
    // free it, and it is released when that machine is cleared.
    if (method->isConstructor()) {
        rt::Object* made = AdoptScriptObject(method->construct(args), &AMachine);
        AMachine.ReturnOutputArg(ObjectToVar(made));
    } else {
        void* instance = nullptr;
        // A class method runs with a null instance. Otherwise a record's data pointer comes first;
        // an object is mapped by instanceOf to the pointer the method expects. With neither, the
        // call fails.
        if (!method->isClassMethod()) {
            if (recordData)
                instance = recordData;
            else if (self)
                instance = method->instanceOf(*self);
            else
                Fail(AMachine, error_text::ObjectRequiredForMethod, {method->name()});
        }
        method->invoke(instance, args, result);
        // A value is returned only when the result type maps to a kind other than tkNone, so a
        // procedure leaves the call's output as it is.
        if (ScrTypeKind(method->resultType()) != tkNone) ReturnOutputArgValue(AMachine, result);
    }
    // By-reference parameters write their possibly changed values back into the caller's argument
    // slots. This runs for constructors as well as methods.
    for (std::int32_t i = 0; i < n; ++i)
        if (params[static_cast<std::size_t>(i)].byReference())
            SetInputArgValue(AMachine, i, args[static_cast<std::size_t>(i)]);
}

void TdiHostBinding::GenericMethodMachineProc(TdiMachineCall& AMachine) {
    // An object supplies its own class. Without one, the registry class the call came through
    // supplies the host class through ClassRef, which is the case for constructors and class
    // methods.
    rt::Object* object = CurrentHostObject(AMachine);
    const rt::ClassType* hostClass = nullptr;
    if (object) {
        hostClass = &object->rtClass();
    } else if (TdiClass* cls = AMachine.CurrentClass()) {
        hostClass = cls->ClassRef();
    }
    const UString name = MemberName(AMachine);
    if (!hostClass) Fail(AMachine, error_text::HostClassRequired, {name.ToUtf8()});
    InvokeChosen(AMachine, MethodsNamed(*hostClass, name), object, nullptr);
}

void TdiHostBinding::GenericPropGetterMachineProc(TdiMachineCall& AMachine) {
    rt::Object& object = RequireObject(AMachine, false);
    const rt::Property& property = PropertyOf(AMachine, object);
    // A method-typed (event) property is read through ReadEventProperty. It does not go through
    // the plain value conversion.
    if (ScrTypeKind(property.type()) == tkMethod) return AMachine.ReturnOutputArg(ReadEventProperty(AMachine, object, property));
    rt::Value value;
    property.get(property.instanceOf(object), value);
    ReturnOutputArgValue(AMachine, value);
}

void TdiHostBinding::GenericPropSetterMachineProc(TdiMachineCall& AMachine) {
    rt::Object& object = RequireObject(AMachine, false);
    const rt::Property& property = PropertyOf(AMachine, object);
    if (ScrTypeKind(property.type()) == tkMethod) return WriteEventProperty(AMachine, object, property, AMachine.GetInputArg(0));
    rt::Value value;
    ScrPrepareValue(property.type(), AMachine.GetInputArg(0), value);
    property.set(property.instanceOf(object), value);
}

void TdiHostBinding::GenericIdxPropGetterMachineProc(TdiMachineCall& AMachine) {
    rt::Object& object = RequireObject(AMachine, false);
    const rt::Property& property = PropertyOf(AMachine, object);
    // An indexed event property reads as Null. Its setter likewise drops the write.
    if (ScrTypeKind(property.type()) == tkMethod) {
        AMachine.ReturnOutputArg(NullValue);
        return;
    }
    if (!property.readable()) Fail(AMachine, error_text::IndexedPropertyAccessorMissing, {});
    rt::Args indexes;
    // The number of indexes comes from the property's declaration, not from the call. Index i is
    // read from the call's array index i and converted to its declared type.
    for (std::size_t i = 0; i < property.indexes().size(); ++i)
        ScrPrepareValue(property.indexes()[i].type.get(), AMachine.GetArrayIndex(static_cast<std::int32_t>(i)),
                        indexes.emplace_back());
    rt::Value value;
    property.get(property.instanceOf(object), indexes, value);
    ReturnOutputArgValue(AMachine, value);
}

void TdiHostBinding::GenericIdxPropSetterMachineProc(TdiMachineCall& AMachine) {
    rt::Object& object = RequireObject(AMachine, false);
    const rt::Property& property = PropertyOf(AMachine, object);
    if (ScrTypeKind(property.type()) == tkMethod) return;
    if (!property.writable()) Fail(AMachine, error_text::IndexedPropertyAccessorMissing, {});
    rt::Args indexes;
    for (std::size_t i = 0; i < property.indexes().size(); ++i)
        ScrPrepareValue(property.indexes()[i].type.get(), AMachine.GetArrayIndex(static_cast<std::int32_t>(i)),
                        indexes.emplace_back());
    rt::Value value;
    // The assigned value is input argument 0. The indexes arrive separately, as array indexes.
    ScrPrepareValue(property.type(), AMachine.GetInputArg(0), value);
    property.set(property.instanceOf(object), indexes, value);
}

void TdiHostBinding::GenericFieldGetterMachineProc(TdiMachineCall& AMachine) {
    rt::Object& object = RequireObject(AMachine, false);
    const rt::Field& field = FieldOf(AMachine, object);
    rt::Value value;
    // Fields have no readability check: the getter and the setter both work directly on the
    // storage that instanceOf finds.
    field.get(field.instanceOf(object), value);
    ReturnOutputArgValue(AMachine, value);
}

void TdiHostBinding::GenericFieldSetterMachineProc(TdiMachineCall& AMachine) {
    rt::Object& object = RequireObject(AMachine, false);
    const rt::Field& field = FieldOf(AMachine, object);
    rt::Value value;
    ScrPrepareValue(field.type(), AMachine.GetInputArg(0), value);
    field.set(field.instanceOf(object), value);
}

void TdiHostBinding::GenericRecordMethodMachineProc(TdiMachineCall& AMachine) {
    // Only a generic record wrapper with a record type can run record methods. Nil, any other
    // object, or a wrapper without a type raises the error. The method runs on Rec(), the
    // wrapper's own value, so any changes it makes stay in that value.
    auto* wrapper = dynamic_cast<TGenericRecordWrapper*>(CurrentHostObject(AMachine));
    if (!wrapper || !wrapper->RecordType())
        Fail(AMachine, error_text::RecordMethodWithoutTypeInfo, {});
    InvokeChosen(AMachine, MethodsNamed(*wrapper->RecordType(), MemberName(AMachine)), nullptr, wrapper->Rec());
}

namespace {

// The caller must already have checked that the wrapper has a record type.
const rt::Field* RecordFieldOf(TdiMachineCall& m, TGenericRecordWrapper& wrapper) {
    const std::string name = m.CurrentPropertyName().ToUtf8();
    const rt::Field* field = wrapper.RecordType()->fieldByName(name);
    if (!field) MemberMissing(m, name, wrapper.RecordType()->name());
    return field;
}

}  // namespace

void TdiHostBinding::GenericRecordFieldGetterMachineProc(TdiMachineCall& AMachine) {
    auto* wrapper = dynamic_cast<TGenericRecordWrapper*>(CurrentHostObject(AMachine));
    // Unlike the record method procedure, this returns quietly on nil or on a wrapper without a
    // type. The read then gives no output, and the setter below drops the write.
    if (!wrapper || !wrapper->RecordType()) return;
    rt::Value value;
    RecordFieldOf(AMachine, *wrapper)->get(wrapper->Rec(), value);
    ReturnOutputArgValue(AMachine, value);
}

void TdiHostBinding::GenericRecordFieldSetterMachineProc(TdiMachineCall& AMachine) {
    auto* wrapper = dynamic_cast<TGenericRecordWrapper*>(CurrentHostObject(AMachine));
    if (!wrapper || !wrapper->RecordType()) return;
    const rt::Field* field = RecordFieldOf(AMachine, *wrapper);
    rt::Value value;
    ScrPrepareValue(field->type(), AMachine.GetInputArg(0), value);
    // The field is written into the wrapper's own record value.
    field->set(wrapper->Rec(), value);
}

void TdiHostBinding::RecordCreateProc(TdiMachineCall& AMachine) {
    TdiClass* cls = AMachine.CurrentClass();
    // Create works only through a record class. rt::Value(*RecordRef()) makes a new value of that
    // record type, and the binding owns the wrapper, with this machine as its maker.
    if (!cls || !cls->RecordRef())
        Fail(AMachine, error_text::HostClassRequired, {MemberName(AMachine).ToUtf8()});
    AMachine.ReturnOutputArg(NewRecordWrapper(rt::Value(*cls->RecordRef()), &AMachine));
}

void TdiHostBinding::RecordFreeProc(TdiMachineCall& AMachine) {
    auto* wrapper = dynamic_cast<TGenericRecordWrapper*>(CurrentHostObject(AMachine));
    // Free on anything other than a generic record wrapper does nothing. The result of
    // FreeScriptObject is not checked, so freeing a wrapper the binding does not own is silent
    // too.
    if (wrapper) FreeScriptObject(wrapper);
}

void TdiHostBinding::ObjectFreeProc(TdiMachineCall& AMachine) {
    rt::Object* object = CurrentHostObject(AMachine);
    // Free on nil does nothing. An object the binding did not adopt raises the error that names
    // its class and is not deleted.
    if (!object) return;
    if (!FreeScriptObject(object))
        Fail(AMachine, error_text::CannotFreeHostObject, {object->rtClass().name()});
}

}  // namespace dral
