// Host classes and records made visible to scripts from their run-time type descriptors: the
// class walk that defines members, the record wrappers that carry record values as objects, the
// conversions between script values and typed host values, and the shared machine callbacks
// (the generic procedures) that find a member by name and invoke it at run time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/type_kind.h"
#include "engine/core/value.h"
#include "platform/rt/object.h"
#include "platform/rt/structured_type.h"
#include "platform/rt/type_of.h"
#include "platform/rt/value.h"

namespace dral {

class TdiClass;
class TdiClasses;
class TdiMachineCall;

enum TRedefineOption : std::uint8_t { roNone = 0, roInclude = 1, roOverwrite = 2 };

// A set of member visibilities: bit (1 << visibility).
using TMemberVisibilities = std::uint8_t;
constexpr TMemberVisibilities VisibilityBit(rt::Visibility v) { return TMemberVisibilities(1u << unsigned(v)); }
inline constexpr TMemberVisibilities kPublicAndPublished =
    VisibilityBit(rt::Visibility::Public) | VisibilityBit(rt::Visibility::Published);

// The choices of one class definition; the same options serve every class the call reaches
// (ancestors and recursion included).
class TDefineClassOptions {
public:
    bool Recursive = false;
    TMemberVisibilities VisibilityFilter = kPublicAndPublished;
    TRedefineOption Redefine = roNone;
    std::vector<const rt::Property*> Properties;
    std::vector<const rt::Field*> Fields;
    bool CustomProperties = false;
    bool CustomFields = false;

    bool Visible(const rt::Member& member) const {
        return (VisibilityFilter & VisibilityBit(member.visibility())) != 0;
    }
};

// Base of the objects through which record values travel in scripts.
class TdiRecordWrapper : public rt::Object {
    DRAL_RT_CLASS(TdiRecordWrapper)
};

// One record value, copied in; member access changes the copy in place.
class TGenericRecordWrapper : public TdiRecordWrapper {
    DRAL_RT_CLASS(TGenericRecordWrapper)

public:
    TGenericRecordWrapper() = default;
    explicit TGenericRecordWrapper(const rt::Value& AValue);

    const rt::RecordType* RecordType() const { return FRecordType; }
    const rt::Value& RecordValue() const { return FRecordValue; }
    void* Rec() { return FRecordValue.data(); }
    // The field of that name read from the wrapped record; empty when the record has none.
    rt::Value GetFieldValue(std::string_view AName) const;
    // The record type's name; empty without a record type.
    std::string RecordName() const;

private:
    const rt::RecordType* FRecordType = nullptr;
    rt::Value FRecordValue;
};

// Registers the wrapper classes with the run-time type layer (idempotent).
void RegisterRecordWrapperClasses();

// Type mapping between host descriptors and the registry's kinds and classes.
TdiTypeKind ScrTypeKind(const rt::Type* AType);
const rt::ClassType* ScrClassType(const rt::Type* AType);
std::string ScrClassName(const rt::Type* AType);
// Converts a script value for a parameter, property or field of type AType into `out`.
void ScrPrepareValue(const rt::Type* AType, const ScriptValue& AValue, rt::Value& out);
rt::Value ScrPrepareValue(const rt::Type* AType, const ScriptValue& AValue);

// The binding of one scripter: defines classes and records in its registry and serves as the
// target of the generic procedures bound to their members. It also owns the objects scripts make
// (constructor calls, record wrappers): those a script may free; everything else is the host's.
class TdiHostBinding {
public:
    explicit TdiHostBinding(TdiClasses& AClasses);
    ~TdiHostBinding();
    TdiHostBinding(const TdiHostBinding&) = delete;
    TdiHostBinding& operator=(const TdiHostBinding&) = delete;

    TdiClasses& Classes() const { return FClasses; }
    // Where a recursive definition puts the values of the enumerations it meets, as constants.
    void SetEnumerationTarget(TdiClass* AClass) { FEnumerationTarget = AClass; }

    TdiClass* DefineClass(const rt::ClassType* AClass, const TDefineClassOptions& Options, std::string AName);
    TdiClass* DefineClassByRTTI(const rt::ClassType* AClass, std::string AClassName = {},
                                TMemberVisibilities AVisibilityFilter = kPublicAndPublished, bool ARecursive = false,
                                TRedefineOption ARedefine = roNone);
    TdiClass* DefineClassByRTTI(const rt::ClassType* AClass, TRedefineOption ARedefine, bool ARecursive = false,
                                std::string AClassName = {},
                                TMemberVisibilities AVisibilityFilter = kPublicAndPublished);
    TdiClass* DefineRecord(const rt::RecordType* ATypeInfo, std::string ARecordName);
    TdiClass* DefineRecordByRTTI(const rt::RecordType* ATypeInfo);

    // Machine-side conversions of typed host values. A record becomes a new wrapper that
    // `AMaker` made.
    void ReturnOutputArgValue(TdiMachineCall& AMachine, const rt::Value& AValue);
    void SetInputArgValue(TdiMachineCall& AMachine, std::int32_t i, const rt::Value& AValue);
    ScriptValue ToScriptValue(const rt::Value& AValue, const TdiMachineCall* AMaker = nullptr);

    // The generic procedures.
    void GenericMethodMachineProc(TdiMachineCall& AMachine);
    void GenericPropGetterMachineProc(TdiMachineCall& AMachine);
    void GenericPropSetterMachineProc(TdiMachineCall& AMachine);
    void GenericIdxPropGetterMachineProc(TdiMachineCall& AMachine);
    void GenericIdxPropSetterMachineProc(TdiMachineCall& AMachine);
    void GenericFieldGetterMachineProc(TdiMachineCall& AMachine);
    void GenericFieldSetterMachineProc(TdiMachineCall& AMachine);
    void GenericRecordMethodMachineProc(TdiMachineCall& AMachine);
    void GenericRecordFieldGetterMachineProc(TdiMachineCall& AMachine);
    void GenericRecordFieldSetterMachineProc(TdiMachineCall& AMachine);
    void RecordCreateProc(TdiMachineCall& AMachine);
    void RecordFreeProc(TdiMachineCall& AMachine);
    // `Free` of host classes: frees an object a script made, refuses one the host owns.
    void ObjectFreeProc(TdiMachineCall& AMachine);

    // Objects scripts made; `AMaker` is the machine whose run made the object (nil: none).
    rt::Object* AdoptScriptObject(std::unique_ptr<rt::Object> AObject, const TdiMachineCall* AMaker = nullptr);
    // A new record wrapper of `AValue`, and the first of the counted values that hold it: the
    // wrapper is freed when the last value holding it goes.
    ScriptValue NewRecordWrapper(const rt::Value& AValue, const TdiMachineCall* AMaker);
    // Frees a script-made object (its handle then resolves to nil); false for any other object.
    bool FreeScriptObject(const rt::Object* AObject);
    bool FreeScriptObject(rt::Handle AHandle);
    // Frees every script-made object; runs when the binding goes.
    void ReleaseScriptObjects();
    // Frees the objects a machine made; the scripter calls it when that machine is cleared.
    void ReleaseScriptObjects(const TdiMachineCall& AMaker);
    std::size_t ScriptObjectCount() const { return FScriptObjects.size(); }

private:
    struct NameKey {
        const void* owner;
        std::u16string name;
        bool operator==(const NameKey&) const = default;
    };
    struct NameKeyHash {
        std::size_t operator()(const NameKey& k) const;
    };

    // The methods of that name of the class (inherited ones included) or the record type; kept
    // per actual host type and case-folded name, so a lookup allocates nothing once warm.
    const std::vector<const rt::Method*>& MethodsNamed(const rt::StructuredType& owner, const UString& name);
    void InvokeChosen(TdiMachineCall& AMachine, const std::vector<const rt::Method*>& candidates,
                      rt::Object* self, void* recordData);
    // The steps of DefineClass: the members of each kind, and the types they refer to.
    void DefineClassMethods(TdiClass& entry, const rt::ClassType& AClass, const TDefineClassOptions& Options);
    void DefineClassProperties(TdiClass& entry, const rt::ClassType& AClass, const TDefineClassOptions& Options);
    void DefineClassFields(TdiClass& entry, const rt::ClassType& AClass, const TDefineClassOptions& Options);
    void DefineReferencedType(const rt::Type* type, const TDefineClassOptions& Options);

    struct ScriptObject {
        std::unique_ptr<rt::Object> object;
        const TdiMachineCall* maker;
    };

    TdiClasses& FClasses;
    TdiClass* FEnumerationTarget = nullptr;
    std::unordered_map<rt::Handle, ScriptObject> FScriptObjects;
    std::unordered_map<NameKey, std::vector<const rt::Method*>, NameKeyHash> FMethodCache;
    NameKey FProbe;
};

}  // namespace dral
