// The members of a script-visible class: properties, methods and the argument definitions of a
// method, each held in an owning collection that knows its class. Lookups by name run from the
// newest item to the oldest through a case-folded index.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/class_link.h"
#include "engine/core/machine_proc.h"
#include "engine/core/name_index.h"
#include "engine/core/type_kind.h"
#include "engine/core/value.h"
#include "platform/rt/structured_type.h"
#include "platform/rt/well_known.h"

namespace dral {

class TdiClass;
class TdiCustomScripter;
class TdiMachineCall;

enum TdiArgumentModifier : std::uint8_t { moNone = 0, moConst = 1, moVar = 2 };

// Older spellings of the shared helpers in machine_proc.h, kept for code that already uses them.
inline bool ProcAssigned(const TGenericProc& proc) { return AssignedMethod(proc); }
inline TMachineProc ToMachineProc(const TGenericProc& proc) { return MachineProcOf(proc); }

// A counted one-byte string as host variables of that type hold it.
struct TShortString {
    std::uint8_t Length = 0;
    char Chars[255] = {};
};

// Owning, index-keeping storage shared by the member collections.
template <class Item>
class TdiItemList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    Item* GetItem(int i) const { return i >= 0 && i < Count() ? items_[static_cast<std::size_t>(i)].get() : nullptr; }
    // From the end: the item asked about is nearly always the one just appended.
    int IndexOfItem(const Item* item) const {
        for (int i = Count() - 1; i >= 0; --i)
            if (items_[static_cast<std::size_t>(i)].get() == item) return i;
        return -1;
    }

protected:
    std::vector<std::unique_ptr<Item>> items_;
};

class TdiDataDef {
public:
    TdiDataDef() = default;
    TdiDataDef(std::string name, TdiTypeKind dataType, TdiArgumentModifier modifier)
        : FName(std::move(name)), FDataType(dataType), FModifier(modifier) {}

    const std::string& Name() const { return FName; }
    TdiTypeKind DataType() const { return FDataType; }
    TdiArgumentModifier Modifier() const { return FModifier; }
    void SetModifier(TdiArgumentModifier modifier) { FModifier = modifier; }
    const std::string& DataTypeName() const { return FDataTypeName; }
    const std::string& DefaultValueText() const { return FDefaultValueText; }
    void SetName(std::string name) { FName = std::move(name); }
    void SetDataTypeName(std::string name) { FDataTypeName = std::move(name); }
    void Assign(const TdiDataDef& source) { *this = source; }

private:
    friend class TdiMethod;
    std::string FName;
    TdiTypeKind FDataType = tkNone;
    TdiArgumentModifier FModifier = moNone;
    std::string FDataTypeName;
    std::string FDefaultValueText;
};

class TdiDataDefs : public TdiItemList<TdiDataDef> {
public:
    TdiDataDef* Add(std::string name = {}, TdiTypeKind dataType = tkNone, TdiArgumentModifier modifier = moNone);
    void Delete(int i);
    void Assign(const TdiDataDefs& source);
};

class TdiProperties;
class TdiMethods;

// An event-typed property of a host object read or written through the translators of the
// machine's host; without them a read gives Null and a write does nothing.
ScriptValue ReadEventProperty(TdiMachineCall& machine, rt::Object& object, const rt::Property& info);
void WriteEventProperty(TdiMachineCall& machine, rt::Object& object, const rt::Property& info, const ScriptValue& value);

class TdiProperty {
public:
    explicit TdiProperty(TdiProperties& collection);
    ~TdiProperty();
    TdiProperty(const TdiProperty&) = delete;
    TdiProperty& operator=(const TdiProperty&) = delete;

    TdiCustomScripter* Scripter() const { return FScripter; }
    const std::string& Name() const { return FName; }
    void SetName(std::string name);
    TdiTypeKind DataType() const { return FDataType; }
    void SetDataType(TdiTypeKind kind) { FDataType = kind; }
    const TGenericProc& Getter() const { return FGetter; }
    void SetGetter(TGenericProc getter) { FGetter = getter; }
    const TGenericProc& Setter() const { return FSetter; }
    void SetSetter(TGenericProc setter) { FSetter = setter; }
    const rt::ClassType* PropertyClass() const { return FPropertyClass; }
    void SetPropertyClass(const rt::ClassType* value) { FPropertyClass = value; }
    const std::string& PropertyClassName() const { return FPropertyClassName; }
    void SetPropertyClassName(std::string name) { FPropertyClassName = std::move(name); }
    const ScriptValue& Value() const { return FValue; }
    void SetValue(ScriptValue value) { FValue = std::move(value); }
    bool IsClassProp() const { return FIsClassProp; }
    void SetIsClassProp(bool value) { FIsClassProp = value; }
    const rt::Property* PropInfo() const { return FPropInfo; }
    void SetPropInfo(const rt::Property* info) { FPropInfo = info; }
    const rt::Type* PropType() const { return FPropType; }
    void SetPropType(const rt::Type* type) { FPropType = type; }
    int IndexCount() const { return FIndexCount; }
    void SetIndexCount(int count) { FIndexCount = count; }
    const std::string& LibContext() const { return FLibContext; }
    bool Writeable() const { return GetWriteable(); }
    std::string PropTypeName() const { return GetPropTypeName(); }

    TdiClass* diClass() const;
    int Index() const;
    TdiClass* VirtualClass() const { return FVirtualClass.get(); }
    void SetVirtualClass(TdiClass* value) { FVirtualClass = value; }

    void Assign(const TdiProperty& source);
    void UpdateObjectInfo(TdiClass*& ACurrentClass);
    std::string GetPropTypeName() const;
    bool GetWriteable() const { return AssignedMethod(FSetter); }
    void SetPropExtra(TGenericProc AGetter, TGenericProc ASetter, const ScriptValue& AValue);

    // Host values behind constants, host objects and host variables. A bound variable is a
    // stable cell the host owns; the property reads it at the moment of each read.
    using BoundCell = std::variant<std::monostate, ScriptValue*, rt::Extended*, double*, float*, UString*,
                                   TShortString*, std::u16string*, std::int32_t*, bool*>;
    void BindVariable(BoundCell cell) { FVariable = cell; }
    // The value a read of a constant, host object or bound variable gives.
    ScriptValue ReadBoundValue() const;
    // Converts and stores an assigned value into the bound variable.
    void WriteBoundValue(const ScriptValue& value) const;

    // Machine callbacks bound to this property: host objects and constants answer the stored
    // value; the host-variable pairs read and write the bound variable.
    void GetHostObjectPropProc(TdiMachineCall& machine);
    // The getter of constants (`property` is the TdiProperty). The machine recognises it by its
    // address and reads the property's value without the host-call set-up.
    static void ReadConstantProc(void* property, TdiMachineCall& machine);
    void GetVarVariablePropProc(TdiMachineCall& machine);
    void SetVarVariablePropProc(TdiMachineCall& machine);
    void GetExtVariablePropProc(TdiMachineCall& machine);
    void SetExtVariablePropProc(TdiMachineCall& machine);
    void GetDblVariablePropProc(TdiMachineCall& machine);
    void SetDblVariablePropProc(TdiMachineCall& machine);
    void GetSglVariablePropProc(TdiMachineCall& machine);
    void SetSglVariablePropProc(TdiMachineCall& machine);
    void GetStrVariablePropProc(TdiMachineCall& machine);
    void SetStrVariablePropProc(TdiMachineCall& machine);
    void GetShortStrVariablePropProc(TdiMachineCall& machine);
    void SetShortStrVariablePropProc(TdiMachineCall& machine);
    void GetWStrVariablePropProc(TdiMachineCall& machine);
    void SetWStrVariablePropProc(TdiMachineCall& machine);
    void GetIntVariablePropProc(TdiMachineCall& machine);
    void SetIntVariablePropProc(TdiMachineCall& machine);
    void GetBoolVariablePropProc(TdiMachineCall& machine);
    void SetBoolVariablePropProc(TdiMachineCall& machine);
    // Published properties (AddByRTTI): read and write the current object's property by kind.
    void RTTIGetterProc(TdiMachineCall& machine);
    void RTTISetterProc(TdiMachineCall& machine);

private:
    friend class TdiClass;
    friend class TdiProperties;

    TdiProperties* FCollection;
    TdiCustomScripter* FScripter = nullptr;
    std::string FName;
    TdiTypeKind FDataType = tkNone;
    TGenericProc FGetter;
    TGenericProc FSetter;
    const rt::ClassType* FPropertyClass = nullptr;
    std::string FPropertyClassName;
    TdiClassLink FVirtualClass;
    const rt::Property* FPropInfo = nullptr;
    const rt::Type* FPropType = nullptr;
    ScriptValue FValue;
    bool FIsClassProp = false;
    int FIndexCount = 0;
    std::string FLibContext;
    BoundCell FVariable;
};

class TdiProperties : public TdiItemList<TdiProperty> {
public:
    explicit TdiProperties(TdiClass* owner) : FClass(owner) {}

    TdiClass* diClass() const { return FClass; }
    TdiProperty* Add();
    // Appends a property for a published host property, read and written by kind.
    TdiProperty* AddByRTTI(const rt::Property* APropInfo);
    void Delete(int i);
    void Clear();
    void Assign(const TdiProperties& source);
    int IndexOf(std::string_view AName) const { return index_.Last(AName); }
    TdiProperty* PropertyByName(std::string_view AName) const { return GetItem(IndexOf(AName)); }
    TdiProperty* ClassPropertyByName(std::string_view AName) const;

private:
    friend class TdiProperty;
    void Renamed(const TdiProperty& item, std::string_view oldName);

    TdiClass* FClass;
    NameIndex index_;
};

class TdiMethod {
public:
    explicit TdiMethod(TdiMethods& collection);
    TdiMethod(const TdiMethod&) = delete;
    TdiMethod& operator=(const TdiMethod&) = delete;

    TdiCustomScripter* Scripter() const { return FScripter; }
    const std::string& Name() const { return FName; }
    void SetName(std::string name);
    const TGenericProc& Proc() const { return FProc; }
    void SetProc(TGenericProc proc) { FProc = proc; }
    TdiTypeKind ResultDataType() const { return FResultDataType; }
    void SetResultDataType(TdiTypeKind kind) { FResultDataType = kind; }
    const rt::Type* ResultType() const { return FResultType; }
    void SetResultType(const rt::Type* type) { FResultType = type; }
    int ArgCount() const { return FArgCount; }
    void SetArgCount(int value);
    int DefArgCount() const { return FDefArgCount; }
    void SetDefArgCount(int value) { FDefArgCount = value; }
    const TdiDataDefs& ArgDefs() const { return FArgDefs; }
    TdiDataDefs& ArgDefs() { return FArgDefs; }
    void SetArgDefs(const TdiDataDefs& value) { FArgDefs.Assign(value); }
    bool IsClassMethod() const { return FIsClassMethod; }
    void SetIsClassMethod(bool value) { FIsClassMethod = value; }
    const void* Code() const { return FCode; }
    void SetCode(const void* code) { FCode = code; }
    std::int32_t ByRefArgMask() const { return FByRefArgMask; }
    void SetByRefArgMask(std::int32_t mask) { FByRefArgMask = mask; }
    const rt::ClassType* ResultClass() const { return FResultClass; }
    void SetResultClass(const rt::ClassType* value) { FResultClass = value; }
    const std::string& ResultClassName() const { return FResultClassName; }
    void SetResultClassName(std::string name) { FResultClassName = std::move(name); }
    const std::string& LibContext() const { return FLibContext; }
    std::string ResultTypeName() const { return GetResultTypeName(); }
    bool ReturnsLibrary() const { return GetReturnsLibrary(); }

    TdiClass* diClass() const;
    int Index() const;
    TdiClass* ResultVirtualClass() const { return FResultVirtualClass.get(); }
    void SetResultVirtualClass(TdiClass* value) { FResultVirtualClass = value; }

    void Assign(const TdiMethod& source);
    void UpdateObjectInfo(TdiClass*& ACurrentClass);
    void AdjustArgDefsCount();
    void UpdateParameterHints(std::string_view AParameterHints);
    void SetVarArgs(std::span<const std::uint8_t> indexes);
    void SetVarArgs(std::initializer_list<std::uint8_t> indexes) {
        SetVarArgs(std::span<const std::uint8_t>(indexes.begin(), indexes.size()));
    }
    bool IsByRefArg(int n) const;
    std::string GetResultTypeName() const;
    bool GetReturnsLibrary() const;

private:
    friend class TdiClass;

    TdiMethods* FCollection;
    TdiCustomScripter* FScripter = nullptr;
    std::string FName;
    TGenericProc FProc;
    TdiTypeKind FResultDataType = tkNone;
    const rt::Type* FResultType = nullptr;
    int FArgCount = 0;
    const void* FCode = nullptr;
    TdiDataDefs FArgDefs;
    bool FIsClassMethod = false;
    std::int32_t FByRefArgMask = 0;
    int FDefArgCount = 0;
    const rt::ClassType* FResultClass = nullptr;
    std::string FResultClassName;
    TdiClassLink FResultVirtualClass;
    std::string FLibContext;
};

class TdiMethods : public TdiItemList<TdiMethod> {
public:
    explicit TdiMethods(TdiClass* owner) : FClass(owner) {}

    TdiClass* diClass() const { return FClass; }
    TdiMethod* Add();
    void Delete(int i);
    void Clear();
    void Assign(const TdiMethods& source);
    int IndexOf(std::string_view AName) const { return index_.Last(AName); }
    TdiMethod* MethodByName(std::string_view AName) const { return GetItem(IndexOf(AName)); }
    TdiMethod* ClassMethodByName(std::string_view AName) const;

private:
    friend class TdiMethod;
    void Renamed(const TdiMethod& item, std::string_view oldName);

    TdiClass* FClass;
    NameIndex index_;
};

// True when the class or one of its ancestors carries that registered name (the engine's own
// base classes are recognised by name so the registry needs none of their code).
bool InheritsFromClassNamed(const rt::ClassType* type, std::string_view name);

}  // namespace dral
