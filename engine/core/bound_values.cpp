// Members bound to host values: constants, host objects, enumerations and host variables, with
// the machine callbacks that read and write them.
#include <algorithm>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "platform/ascii_case.h"

namespace dral {

namespace {

// Overloaded merges the lambdas below into one visitor for std::visit, so each alternative of the
// bound cell gets its own conversion; the deduction guide that follows lets it be built from the
// lambdas alone.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Each byte of Chars up to Length is taken as a Latin-1 character, so byte 0xE9 reads back as
// U+00E9.
UString ShortStringText(const TShortString& s) { return UString::FromLatin1(std::string_view(s.Chars, s.Length)); }

// One byte per character: characters beyond that range become '?'.
void StoreShortString(TShortString& s, const UString& text) {
    std::u16string_view view = text.View();
    // Text longer than the Chars buffer is cut to the buffer's size, and Length then records how
    // much was kept.
    s.Length = static_cast<std::uint8_t>(std::min<std::size_t>(view.size(), sizeof s.Chars));
    // For "Añ€", 'A' (0x41) and 'ñ' (0xF1) are stored as they are, while '€' (U+20AC) becomes '?'.
    for (std::size_t i = 0; i < s.Length; ++i) s.Chars[i] = view[i] <= 0xFF ? static_cast<char>(view[i]) : '?';
}

}  // namespace

// With no cell bound (monostate), the property's own FValue is returned, which is how constants
// and host-object properties read. Otherwise the pointed variable is read and converted by its C++
// type: Extended and float go through double, and std::u16string becomes a varOleStr text.
ScriptValue TdiProperty::ReadBoundValue() const {
    return std::visit(Overloaded{
                          [&](std::monostate) { return FValue; },
                          [](ScriptValue* v) { return *v; },
                          [](rt::Extended* v) { return DoubleToScriptValue(v->value); },
                          [](double* v) { return DoubleToScriptValue(*v); },
                          [](float* v) { return DoubleToScriptValue(*v); },
                          [](UString* v) { return StringToScriptValue(*v); },
                          [](TShortString* v) { return StringToScriptValue(ShortStringText(*v)); },
                          [](std::u16string* v) { return ScriptValue::Text(UString(*v), varOleStr); },
                          [](std::int32_t* v) { return IntToScriptValue(*v); },
                          [](bool* v) { return BoolToScriptValue(*v); },
                      },
                      FVariable);
}

// Each write converts the incoming value to the cell's type through the VarTo* conversions; a
// float is narrowed from double. With no cell bound, the write is ignored, so FValue stays
// unchanged.
void TdiProperty::WriteBoundValue(const ScriptValue& value) const {
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](ScriptValue* v) { *v = value; },
                   [&](rt::Extended* v) { v->value = VarToFloat(value); },
                   [&](double* v) { *v = VarToFloat(value); },
                   [&](float* v) { *v = static_cast<float>(VarToFloat(value)); },
                   [&](UString* v) { *v = VarToStr(value); },
                   [&](TShortString* v) { StoreShortString(*v, VarToStr(value)); },
                   [&](std::u16string* v) { *v = VarToStr(value).ToU16String(); },
                   [&](std::int32_t* v) { *v = VarToInteger(value); },
                   [&](bool* v) { *v = VarToBoolean(value); },
               },
               FVariable);
}

// FValue here is the Int64 handle that AddHostObjectProp stored, not the object's address.
void TdiProperty::GetHostObjectPropProc(TdiMachineCall& machine) { machine.ReturnOutputArg(FValue); }
// A static form with the property passed as the untyped target, so that AddConstant can build a
// TMachineProc from it directly.
void TdiProperty::ReadConstantProc(void* property, TdiMachineCall& machine) {
    machine.ReturnOutputArg(static_cast<const TdiProperty*>(property)->FValue);
}

// Every overload reads and writes through the bound cell, which knows the variable's type.
#define DRAL_BOUND_VARIABLE_PROCS(Get, Set)                                                        \
    void TdiProperty::Get(TdiMachineCall& machine) { machine.ReturnOutputArg(ReadBoundValue()); } \
    void TdiProperty::Set(TdiMachineCall& machine) { WriteBoundValue(machine.GetInputArg(0)); }
// The pairs have identical bodies; the separate names only give each AddVariable overload procs of
// its own, while the cell decides the conversion.
DRAL_BOUND_VARIABLE_PROCS(GetVarVariablePropProc, SetVarVariablePropProc)
DRAL_BOUND_VARIABLE_PROCS(GetExtVariablePropProc, SetExtVariablePropProc)
DRAL_BOUND_VARIABLE_PROCS(GetDblVariablePropProc, SetDblVariablePropProc)
DRAL_BOUND_VARIABLE_PROCS(GetSglVariablePropProc, SetSglVariablePropProc)
DRAL_BOUND_VARIABLE_PROCS(GetStrVariablePropProc, SetStrVariablePropProc)
DRAL_BOUND_VARIABLE_PROCS(GetShortStrVariablePropProc, SetShortStrVariablePropProc)
DRAL_BOUND_VARIABLE_PROCS(GetWStrVariablePropProc, SetWStrVariablePropProc)
DRAL_BOUND_VARIABLE_PROCS(GetIntVariablePropProc, SetIntVariablePropProc)
DRAL_BOUND_VARIABLE_PROCS(GetBoolVariablePropProc, SetBoolVariablePropProc)
#undef DRAL_BOUND_VARIABLE_PROCS

void TdiClass::AddObject(const std::string& AName, rt::Object* AObject) { AddHostObjectProp(AName, AObject); }

void TdiClass::AddHostObjectProp(const std::string& AName, rt::Object* AObject) {
    // The property is typed tkClass with the object's class info, or with none when AObject is
    // null.
    TdiProperty* property =
        SetProp(AName, tkClass, {}, {}, AObject ? &AObject->rtClass() : nullptr, false, 0);
    // The handle, not the address: a host object freed before the script reads it gives nil.
    property->SetPropExtra(GenericProc(MakeMachineProc<&TdiProperty::GetHostObjectPropProc>(property)), {},
                           Int64ToScriptValue(static_cast<std::int64_t>(rt::handleOf(AObject))));
}

void TdiClass::AddConstant(const std::string& AName, const ScriptValue& AValue) {
    TdiProperty* property = SetProp(AName, tkVariant, {}, {}, nullptr, false, 0);
    // No setter is registered; the value sits in FValue and ReadConstantProc returns it.
    property->SetPropExtra(GenericProc(TMachineProc{&TdiProperty::ReadConstantProc, property}), {}, AValue);
}

void TdiClass::AddEnumeration(const rt::Type* ATypeInfo) {
    const auto* enumeration = ATypeInfo ? ATypeInfo->as<rt::EnumType>() : nullptr;
    // A null type, or one that is not an enumeration, is an internal error.
    if (!enumeration) InternalError(std::string_view(error_text::InvalidTypeInfoAddEnumeration));
    // Boolean enumerations add no constants at all.
    if (enumeration->isBoolean()) return;
    // Every ordinal from min to max becomes a constant; an enumeration with values 0..2 named a, b
    // and c gives a=0, b=1 and c=2.
    for (std::int64_t ordinal = enumeration->minValue(); ordinal <= enumeration->maxValue(); ++ordinal) {
        std::string name(enumeration->valueName(ordinal));
        // Values named True or False, in any ASCII case, are skipped in other enumerations as
        // well.
        if (SameAsciiText(name, "True") || SameAsciiText(name, "False")) continue;
        AddConstant(name, IntToScriptValue(static_cast<std::int32_t>(ordinal)));
    }
}

// A failure in SetProp or in binding the cell is reported as a DefinitionError with the
// unassigned-or-not-variant text.
TdiProperty* TdiClass::BindVariable(const std::string& AName, TdiProperty::BoundCell cell) {
    try {
        TdiProperty* property = SetProp(AName, tkVariant, {}, {}, nullptr, false, 0);
        property->BindVariable(cell);
        return property;
    } catch (...) {
        DefinitionError(std::string_view(error_text::VariableUnassignedOrNotVariant));
    }
}

// Each overload binds the address of AVar, so later reads and writes go through that pointer, and
// the variable must outlive the property. Getter and setter are both registered, and the initial
// FValue is Empty.
#define DRAL_ADD_VARIABLE(CType, Get, Set)                                                                        \
    void TdiClass::AddVariable(const std::string& AName, CType& AVar) {                                           \
        TdiProperty* property = BindVariable(AName, &AVar);                                                       \
        try {                                                                                                     \
            property->SetPropExtra(GenericProc(MakeMachineProc<&TdiProperty::Get>(property)),                   \
                                   GenericProc(MakeMachineProc<&TdiProperty::Set>(property)), ScriptValue());   \
        } catch (...) {                                                                                           \
            DefinitionError(std::string_view(error_text::VariableUnassignedOrNotVariant));                        \
        }                                                                                                         \
    }
DRAL_ADD_VARIABLE(ScriptValue, GetVarVariablePropProc, SetVarVariablePropProc)
DRAL_ADD_VARIABLE(rt::Extended, GetExtVariablePropProc, SetExtVariablePropProc)
DRAL_ADD_VARIABLE(double, GetDblVariablePropProc, SetDblVariablePropProc)
DRAL_ADD_VARIABLE(float, GetSglVariablePropProc, SetSglVariablePropProc)
DRAL_ADD_VARIABLE(UString, GetStrVariablePropProc, SetStrVariablePropProc)
DRAL_ADD_VARIABLE(TShortString, GetShortStrVariablePropProc, SetShortStrVariablePropProc)
DRAL_ADD_VARIABLE(std::u16string, GetWStrVariablePropProc, SetWStrVariablePropProc)
DRAL_ADD_VARIABLE(std::int32_t, GetIntVariablePropProc, SetIntVariablePropProc)
DRAL_ADD_VARIABLE(bool, GetBoolVariablePropProc, SetBoolVariablePropProc)
#undef DRAL_ADD_VARIABLE

}  // namespace dral
