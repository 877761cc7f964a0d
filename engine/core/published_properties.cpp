// Properties taken from a host class's published properties: appended by AddByRTTI and read and
// written on the machine's current object by the property's kind.
#include "engine/core/class_members.h"
#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/core/object_handles.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_conversions.h"
#include "engine/core/value_type.h"
#include "engine/core/virtual_machine.h"
#include "platform/rt/type_of.h"

namespace dral {

TdiProperty* TdiProperties::AddByRTTI(const rt::Property* APropInfo) {
    // The property is appended first, and its library context comes from the owning class only
    // when the collection has one.
    TdiProperty* property = Add();
    if (FClass) FClass->SetLibContext(property);
    const rt::Type* type = APropInfo->type();
    property->SetName(APropInfo->name());
    property->SetDataType(MapTdiTypeKind(type->kind()));
    // Each callback is bound with this property as its target, so the shared getter and setter
    // procs read this property's FPropInfo and FDataType; a property that is not readable or not
    // writable keeps that callback unassigned.
    if (APropInfo->readable()) property->SetGetter(GenericProc(MakeMachineProc<&TdiProperty::RTTIGetterProc>(property)));
    if (APropInfo->writable()) property->SetSetter(GenericProc(MakeMachineProc<&TdiProperty::RTTISetterProc>(property)));
    property->SetPropInfo(APropInfo);
    // Only class-typed properties record a property class; every other kind stores null.
    property->SetPropertyClass(type->kind() == rt::Kind::Class ? type->as<rt::ClassType>() : nullptr);
    return property;
}

namespace {

// The instance pointer of the current object for the published property; an object of a class
// without the property (or nil) is the runtime error that names it.
void* InstanceFor(TdiMachineCall& machine, const rt::Property& info) {
    auto* object = static_cast<rt::Object*>(machine.CurrentObject());
    const auto* owner = info.owner() ? info.owner()->as<rt::ClassType>() : nullptr;
    // The nil check must come before the owner check, which dereferences the object; both report
    // to the machine and then raise, so neither falls through.
    if (!object) {
        const UString message =
            UString::FromUtf8(FillPlaceholders(error_text::ObjectRequiredForProperty, {info.name()}));
        machine.RuntimeError(message);
        RaiseRuntimeError(message);
    }
    // A property without an owner class skips the class test.
    if (owner && !owner->isInstance(*object)) {
        const UString message = UString::FromUtf8(
            FillPlaceholders(error_text::HostMemberNotFound, {info.name(), object->rtClass().name()}));
        machine.RuntimeError(message);
        RaiseRuntimeError(message);
    }
    // This is the address that rt::Property get and set take for this object.
    return info.instanceOf(*object);
}

ScriptValue TextOf(const rt::Value& value) {
    UString text;
    // Text that cannot be read becomes Null, not an empty string.
    return value.getText(text) ? ScriptValue::Text(std::move(text)) : NullValue;
}

EnumNameLookup NamesOf(const rt::Type* type) {
    const auto* e = type ? type->as<rt::EnumType>() : nullptr;
    // A type that is not an enumeration gives an empty lookup.
    if (!e) return {};
    return [e](const UString& name) { return static_cast<std::int32_t>(e->valueOf(name.ToUtf8())); };
}

}  // namespace

ScriptValue ReadEventProperty(TdiMachineCall& machine, rt::Object& object, const rt::Property& info) {
    TdiMachineHost* host = machine.Machine().Host();
    ScriptValue value = NullValue;
    // Without a host, or when the host does not supply the value, the read yields Null.
    if (host && host->ReadEventProperty(machine.Machine(), object, info, value)) return value;
    return NullValue;
}

void WriteEventProperty(TdiMachineCall& machine, rt::Object& object, const rt::Property& info,
                        const ScriptValue& value) {
    // Without a host the write is dropped.
    if (TdiMachineHost* host = machine.Machine().Host()) host->WriteEventProperty(machine.Machine(), object, info, value);
}

namespace {

// The current object, checked as InstanceFor checks it.
rt::Object& EventOwner(TdiMachineCall& machine, const rt::Property& info) {
    // Called only for its checks: it raises on a nil object or one of another class, so the next
    // line dereferences only a checked object.
    InstanceFor(machine, info);
    return *static_cast<rt::Object*>(machine.CurrentObject());
}

}  // namespace

void TdiProperty::RTTIGetterProc(TdiMachineCall& machine) {
    // A property without published info reads as Null.
    if (!FPropInfo) return machine.ReturnOutputArg(NullValue);
    const rt::Property& info = *FPropInfo;
    const rt::Type* type = info.type();
    // Event properties go to the host before the unreadable kinds are filtered and before any
    // value is read from the instance.
    if (FDataType == tkMethod) return machine.ReturnOutputArg(ReadEventProperty(machine, EventOwner(machine, info), info));
    // These kinds return Null without touching the current object, so a nil object raises no error
    // for them.
    if (FDataType == tkArray || FDataType == tkRecord || FDataType == tkInterface || FDataType == tkDynArray ||
        FDataType == tkNone) {
        return machine.ReturnOutputArg(NullValue);
    }
    rt::Value value;
    info.get(InstanceFor(machine, info), value);
    switch (FDataType) {
        case tkClass:
            return machine.ReturnOutputArg(ObjectToVar(value.asObject()));
        case tkEnumeration:
            // Boolean enumerations become Boolean values; any other enumeration gives its ordinal,
            // so an ordinal of 2 gives Int64 2.
            if (const auto* e = type->as<rt::EnumType>(); e && e->isBoolean())
                return machine.ReturnOutputArg(ScriptValue::Boolean(value.asOrdinal() != 0));
            return machine.ReturnOutputArg(ScriptValue::Int64(value.asOrdinal()));
        case tkSet:
            return machine.ReturnOutputArg(
                ScriptValue::Int64(static_cast<std::int64_t>(static_cast<const rt::SetType*>(type)->read(value.data()))));
        case tkFloat:
            return machine.ReturnOutputArg(ScriptValue::Double(value.asFloat()));
        case tkString:
        case tkLString:
        case tkUString:
        case tkWString:
            return machine.ReturnOutputArg(TextOf(value));
        case tkVariant:
            // Only variants whose type is ScriptValue itself pass through; any other variant type
            // reads as Null.
            return machine.ReturnOutputArg(type == &rt::typeOf<ScriptValue>() ? value.get<ScriptValue>() : NullValue);
        default:
            // Remaining kinds, such as integers, characters and Int64, are read as their ordinal.
            return machine.ReturnOutputArg(ScriptValue::Int64(value.asOrdinal()));
    }
}

void TdiProperty::RTTISetterProc(TdiMachineCall& machine) {
    if (!FPropInfo) return;
    const rt::Property& info = *FPropInfo;
    const rt::Type* type = info.type();
    rt::Value value;
    // Most cases first rebuild the value with the property's type so that setOrdinal, setFloat or
    // write have storage of the right shape.
    switch (FDataType) {
        case tkInteger:
        case tkChar:
        case tkWChar:
            value = rt::Value(*type);
            value.setOrdinal(machine.GetInputArgAsInteger(0));
            break;
        case tkInt64:
            value = rt::Value(*type);
            value.setOrdinal(machine.GetInputArgAsInt64(0));
            break;
        case tkEnumeration:
            value = rt::Value(*type);
            // Enumerations and set elements accept names as well as numbers, looked up through the
            // element type's names.
            value.setOrdinal(VarToEnumOrdinal(machine.GetInputArg(0), NamesOf(type)));
            break;
        case tkSet: {
            value = rt::Value(*type);
            const auto* set = static_cast<const rt::SetType*>(type);
            set->write(value.data(), VarToSet(machine.GetInputArg(0), NamesOf(set->elementType())));
            break;
        }
        case tkClass:
            value.setObject(*type->as<rt::ClassType>(), static_cast<rt::Object*>(machine.GetInputArgAsObject(0)));
            break;
        case tkFloat:
            value = rt::Value(*type);
            value.setFloat(machine.GetInputArgAsFloat(0));
            break;
        case tkString:
        case tkLString:
        case tkUString:
        case tkWString: {
            // When the text cannot be converted to the property's string type, the property is
            // left unwritten.
            if (!value.setText(*type, machine.GetInputArgAsString(0))) return;
            break;
        }
        case tkVariant:
            if (type != &rt::typeOf<ScriptValue>()) return;
            value.set<ScriptValue>(machine.GetInputArg(0));
            break;
        case tkMethod:
            // Event properties are written through the host and never reach the set below.
            return WriteEventProperty(machine, EventOwner(machine, info), info, machine.GetInputArg(0));
        default:
            // Records, arrays and interfaces are not written.
            return;
    }
    // The argument is converted before the object is checked, so a conversion error is raised
    // ahead of a missing-object error.
    info.set(InstanceFor(machine, info), value);
}

}  // namespace dral
