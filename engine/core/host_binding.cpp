// Host binding through run-time type descriptors: type mapping, value conversion, record
// wrappers and the objects scripts own, the class and record walks, and the generic procedures.
#include "engine/core/host_binding.h"

#include <functional>
#include <limits>

#include "engine/core/class_registry.h"
#include "engine/core/counted_handles.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/core/object_handles.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/value_type.h"
#include "platform/ascii_case.h"
#include "platform/exception.h"
#include "platform/rt/builder.h"

namespace dral {

// --- record wrappers ---

void RegisterRecordWrapperClasses() {
    // The static's initializer runs once, so the two wrapper classes are registered on the first
    // call only and every later call does nothing. The base class is built before the derived one
    // that names it.
    static const bool done = [] {
        rt::ClassBuilder<TdiRecordWrapper>("TdiRecordWrapper", "HostBinding");
        rt::ClassBuilder<TGenericRecordWrapper, TdiRecordWrapper>("TGenericRecordWrapper", "HostBinding");
        return true;
    }();
    (void)done;
}

// The record type is kept only when the value's type is a record type. Otherwise it is nil, and
// then every field read yields an empty value and the record name is empty.
TGenericRecordWrapper::TGenericRecordWrapper(const rt::Value& AValue)
    : FRecordType(AValue.type() ? AValue.type()->as<rt::RecordType>() : nullptr), FRecordValue(AValue) {}

rt::Value TGenericRecordWrapper::GetFieldValue(std::string_view AName) const {
    rt::Value value;
    // An unknown field name, or a wrapper with no record type, leaves the default-constructed
    // value as the result.
    const rt::Field* field = FRecordType ? FRecordType->fieldByName(AName) : nullptr;
    // Reading a field leaves the record as it is.
    if (field) field->get(const_cast<void*>(FRecordValue.data()), value);
    return value;
}

std::string TGenericRecordWrapper::RecordName() const { return FRecordType ? FRecordType->name() : std::string(); }

// --- type mapping ---

TdiTypeKind ScrTypeKind(const rt::Type* AType) {
    // A nil type maps to tkNone. Records map to tkClass along with classes, because ScrClassType
    // hands scripts the generic wrapper class for every record type.
    if (!AType) return tkNone;
    switch (AType->kind()) {
        case rt::Kind::Class:
        case rt::Kind::Record:
            return tkClass;
        default:
            return MapTdiTypeKind(AType->kind());
    }
}

const rt::ClassType* ScrClassType(const rt::Type* AType) {
    if (!AType) return nullptr;
    // Every record type shares the one generic wrapper class. Registering first makes sure classOf
    // finds it.
    if (AType->kind() == rt::Kind::Record) {
        RegisterRecordWrapperClasses();
        return &rt::classOf<TGenericRecordWrapper>();
    }
    if (const auto* cls = AType->as<rt::ClassType>()) return cls;
    // A type that is neither a record nor a class is looked up by name in the registry, and it is
    // used only if the entry found there is a class.
    const rt::Type* found = rt::TypeRegistry::instance().find(AType->name());
    return found ? found->as<rt::ClassType>() : nullptr;
}

std::string ScrClassName(const rt::Type* AType) {
    // Only a record type yields a name here; a class or any other type gives an empty string.
    return AType && AType->kind() == rt::Kind::Record ? AType->name() : std::string();
}

namespace {

[[noreturn]] void CannotCast(const rt::Type& type) {
    // Raises the variant type-cast error, naming Variant as the source and the target type's name.
    throw EVariantTypeCastError(FillPlaceholders(error_text::VariantCouldNotConvert, {"Variant", type.name()}));
}

// Empty and Null count as unfilled. Callers let only these through for kinds that have no
// conversion, and give a default value instead.
bool IsFilled(const ScriptValue& v) { return !v.IsEmpty() && !v.IsNull(); }

// Integer, floating-point and Boolean parameters take a text only when it reads as a number:
// the typed conversion raises its conversion error where the engine's own conversions would
// read letters as 0. Values of other kinds keep those conversions.
std::int64_t OrdinalArgument(const ScriptValue& v) { return v.IsText() ? ScriptValueAsInt64(v) : VarToInt64(v); }
double FloatArgument(const ScriptValue& v) { return v.IsText() ? ScriptValueAsDouble(v) : VarToFloat(v); }
// A non-text value is true whenever its float value is nonzero, so 0.5 becomes true.
bool BooleanArgument(const ScriptValue& v) { return v.IsText() ? ScriptValueAsBool(v) : VarToFloat(v) != 0; }

// The variant kind whose name a conversion to an integer of this storage reports.
TVarType VariantKindOf(rt::OrdinalKind storage) {
    switch (storage) {
        case rt::OrdinalKind::S8: return varShortInt;
        case rt::OrdinalKind::U8: return varByte;
        case rt::OrdinalKind::S16: return varSmallint;
        case rt::OrdinalKind::U16: return varWord;
        case rt::OrdinalKind::S32: return varInteger;
        case rt::OrdinalKind::U32: return varLongWord;
        case rt::OrdinalKind::S64: return varInt64;
        // U64 leaves the switch and reaches the final return. Every other storage returns its own
        // kind.
        case rt::OrdinalKind::U64: break;
    }
    return varUInt64;
}

bool IsFloatKind(TVarType kind) {
    // The kinds whose values IntegerArgument reads as a double and rounds, instead of converting
    // as an ordinal.
    return kind == varSingle || kind == varDouble || kind == varCurrency || kind == varDate;
}

// An integer parameter takes only a value its width holds, as the platform's conversion of a
// variant to that integer type does: a value outside raises the overflow error, where a plain
// store would hand the host its low bits (4294967295 arriving as -1). A fraction is rounded
// first (ties to even). UInt64 keeps the 64 bits of a negative value, as the platform's integer
// conversions do.
std::int64_t IntegerArgument(const ScriptValue& v, const rt::OrdinalType& type) {
    const rt::OrdinalKind storage = type.storage();
    auto overflow = [&]() {
        throw EVariantOverflowError(FillPlaceholders(
            error_text::VariantConvertOverflow, {KindName(v.Kind()).ToUtf8(), KindName(VariantKindOf(storage)).ToUtf8()}));
    };
    std::int64_t number = 0;
    if (v.Kind() == varUInt64) {
        const std::uint64_t wide = v.UInt64Payload();
        // A UInt64 payload passes unchanged into UInt64 storage. For any other storage, a payload
        // above the Int64 maximum already overflows.
        if (storage == rt::OrdinalKind::U64) return static_cast<std::int64_t>(wide);
        if (wide > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) overflow();
        number = static_cast<std::int64_t>(wide);
    } else if (IsFloatKind(v.Kind())) {
        const double d = ScriptValueAsDouble(v);
        // The negated test also rejects NaN; the accepted range is from -2^63 inclusive up to 2^63
        // exclusive. Example: 2.5 passes and is rounded to 2.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) overflow();
        number = RoundToInt64(d);
    } else {
        try {
            number = OrdinalArgument(v);
        } catch (const EVariantOverflowError&) {
            overflow();
        }
    }
    // UInt64 storage skips the range check, so a negative number keeps its bits.
    if (storage == rt::OrdinalKind::U64) return number;
    // Example: with S8 storage, 200 is above the maximum of 127 and raises the overflow error
    // instead of storing -56.
    if (number < type.minValue() || number > type.maxValue()) overflow();
    return number;
}

}  // namespace

void ScrPrepareValue(const rt::Type* AType, const ScriptValue& AValue, rt::Value& out) {
    // Builds in out a host value of AType from a script value, raising the platform's conversion
    // errors where the value does not fit. A nil type raises the cast error naming the engine's
    // variant type.
    if (!AType) CannotCast(rt::typeOf<ScriptValue>());
    const ScriptValue value = Deref(AValue);
    const rt::Type& type = *AType;
    switch (type.kind()) {
        case rt::Kind::Class: {
            const auto& cls = static_cast<const rt::ClassType&>(type);
            // Handles resolve through the live-object table: an unknown handle is nil.
            auto* object = static_cast<rt::Object*>(VarToIntObject(value));
            // A nil or unknown handle passes as a nil object. A live object of the wrong class
            // raises instead.
            if (object && !cls.isInstance(*object))
                RaiseRuntimeError(FillPlaceholders(error_text::ObjectNotOfExpectedClass, {cls.name()}));
            out.setObject(cls, object);
            return;
        }
        case rt::Kind::Enumeration:
        case rt::Kind::Integer:
        case rt::Kind::Int64:
            out = rt::Value(type);
            // Boolean enumerations read through BooleanArgument. Other enumerations take the raw
            // 64-bit ordinal with no range check, and integer kinds go through IntegerArgument's
            // width check.
            if (const auto* e = type.as<rt::EnumType>(); e && e->isBoolean())
                out.setOrdinal(BooleanArgument(value) ? 1 : 0);
            else if (type.kind() == rt::Kind::Enumeration)
                out.setOrdinal(VarToInt64(value));
            else
                out.setOrdinal(IntegerArgument(value, *type.as<rt::OrdinalType>()));
            return;
        case rt::Kind::Char:
        case rt::Kind::WChar:
            out = rt::Value(type);
            // A text supplies its character; any other value supplies its ordinal.
            out.setOrdinal(value.IsText() ? VarToWideChar(value) : VarToInt64(value));
            return;
        case rt::Kind::Record:
            // A wrapper's record is passed only when the wrapper holds exactly this record type.
            // Empty or Null gives a default record, and anything else raises.
            if (auto* wrapper = dynamic_cast<TGenericRecordWrapper*>(static_cast<rt::Object*>(VarToIntObject(value)));
                wrapper && wrapper->RecordType() == &type) {
                out = wrapper->RecordValue();
                return;
            }
            if (IsFilled(value)) CannotCast(type);
            out = rt::Value(type);
            return;
        case rt::Kind::Set:
            out = rt::Value(type);
            // The value's integer is written as the set's bit mask.
            static_cast<const rt::SetType&>(type).write(out.data(), static_cast<std::uint64_t>(VarToInt64(value)));
            return;
        case rt::Kind::Float:
            out = rt::Value(type);
            out.setFloat(FloatArgument(value));
            return;
        case rt::Kind::String:
        case rt::Kind::LString:
        case rt::Kind::WString:
        case rt::Kind::UString:
            // When setText reports failure, the cast error is raised for the target string type.
            if (!out.setText(type, VarToStr(value))) CannotCast(type);
            return;
        case rt::Kind::Variant:
            // Only the engine's own variant type is accepted; any other variant type raises.
            if (&type != &rt::typeOf<ScriptValue>()) CannotCast(type);
            out.set<ScriptValue>(value);
            return;
        default:
            // Kinds with no conversion accept only Empty or Null, and give a default value of the
            // type.
            if (IsFilled(value)) CannotCast(type);
            out = rt::Value(type);
            return;
    }
}

rt::Value ScrPrepareValue(const rt::Type* AType, const ScriptValue& AValue) {
    // Returns the value instead of filling a caller's one; it raises just as the filling overload
    // does.
    rt::Value out;
    ScrPrepareValue(AType, AValue, out);
    return out;
}

// --- the binding ---

TdiHostBinding::TdiHostBinding(TdiClasses& AClasses) : FClasses(AClasses) { RegisterRecordWrapperClasses(); }

TdiHostBinding::~TdiHostBinding() {
    // Values that still hold wrappers may outlive the binding: their last release finds nothing.
    DetachCountedHandles(this);
    // Then every object still held in the table is destroyed.
    ReleaseScriptObjects();
}

std::size_t TdiHostBinding::NameKeyHash::operator()(const NameKey& k) const {
    // Combines the owner address and the uppercased name by XOR.
    return std::hash<const void*>()(k.owner) ^ std::hash<std::u16string>()(k.name);
}

const std::vector<const rt::Method*>& TdiHostBinding::MethodsNamed(const rt::StructuredType& owner,
                                                                   const UString& name) {
    // The key is the owner plus the ASCII-uppercased name, so lookups that differ only in case
    // share one cache entry. The reused probe member avoids building a key for each hit.
    FProbe.owner = &owner;
    FProbe.name.assign(name.View());
    for (char16_t& c : FProbe.name) c = AsciiUpper(c);
    auto found = FMethodCache.find(FProbe);
    if (found != FMethodCache.end()) return found->second;
    // On a miss, the original-case UTF-8 name is passed to methodsByName. An owner that is neither
    // a class nor a record caches an empty list.
    const std::string utf8 = name.ToUtf8();
    std::vector<const rt::Method*> methods;
    if (const auto* cls = dynamic_cast<const rt::ClassType*>(&owner))
        methods = cls->methodsByName(utf8);
    else if (const auto* rec = dynamic_cast<const rt::RecordType*>(&owner))
        methods = rec->methodsByName(utf8);
    // The returned reference points into the map. References to map elements stay valid across
    // later insertions.
    return FMethodCache.emplace(FProbe, std::move(methods)).first->second;
}

ScriptValue TdiHostBinding::ToScriptValue(const rt::Value& AValue, const TdiMachineCall* AMaker) {
    const rt::Type* type = AValue.type();
    // A value without a type becomes Null.
    if (!type) return ScriptValue::Null();
    switch (type->kind()) {
        case rt::Kind::Record:
            // Each record value becomes a new wrapper owned by the binding, reached through a
            // counted handle.
            return NewRecordWrapper(AValue, AMaker);
        case rt::Kind::Class:
            return ObjectToVar(AValue.asObject());
        case rt::Kind::Enumeration:
            if (const auto* e = type->as<rt::EnumType>(); e && e->isBoolean())
                return ScriptValue::Boolean(AValue.asOrdinal() != 0);
            // Boolean enumerations become Boolean; the others become Int64.
            return ScriptValue::Int64(AValue.asOrdinal());
        case rt::Kind::Integer:
        case rt::Kind::Int64:
        case rt::Kind::Char:
        case rt::Kind::WChar:
            return ScriptValue::Int64(AValue.asOrdinal());
        case rt::Kind::Set:
            // Only the low 32 bits of the set reach the script.
            return ScriptValue::Integer(static_cast<std::int32_t>(
                static_cast<const rt::SetType*>(type)->read(AValue.data()) & 0xFFFFFFFFu));
        case rt::Kind::Float: {
            const auto* f = static_cast<const rt::FloatType*>(type);
            // Currency keeps its scaled integer. The three date and time types are told apart from
            // plain floats by the identity of their type.
            if (f->storage() == rt::FloatKind::Currency)
                return ScriptValue::CurrencyScaled(static_cast<const rt::Currency*>(AValue.data())->scaled);
            if (type == &rt::typeOf<rt::DateTime>() || type == &rt::typeOf<rt::Date>() ||
                type == &rt::typeOf<rt::Time>())
                return ScriptValue::Date(AValue.asFloat());
            return ScriptValue::Double(AValue.asFloat());
        }
        case rt::Kind::String:
        case rt::Kind::LString:
        case rt::Kind::WString:
        case rt::Kind::UString: {
            UString text;
            // Text the value cannot give back becomes Null.
            return AValue.getText(text) ? ScriptValue::Text(std::move(text)) : ScriptValue::Null();
        }
        case rt::Kind::Variant:
            if (type == &rt::typeOf<ScriptValue>()) return AValue.get<ScriptValue>();
            return ScriptValue::Null();
        default:
            return ScriptValue::Null();
    }
}

void TdiHostBinding::ReturnOutputArgValue(TdiMachineCall& AMachine, const rt::Value& AValue) {
    AMachine.ReturnOutputArg(ToScriptValue(AValue, &AMachine));
}

void TdiHostBinding::SetInputArgValue(TdiMachineCall& AMachine, std::int32_t i, const rt::Value& AValue) {
    const rt::Type* type = AValue.type();
    // A plain 32-bit integer stays an Integer rather than widening to Int64. Non-Boolean
    // enumerations become Int64, and everything else, records included, goes through
    // ToScriptValue.
    if (type && type == &rt::typeOf<std::int32_t>())
        AMachine.SetInputArg(i, ScriptValue::Integer(AValue.get<std::int32_t>()));
    else if (type && type->kind() == rt::Kind::Enumeration && !type->as<rt::EnumType>()->isBoolean())
        AMachine.SetInputArg(i, ScriptValue::Int64(AValue.asOrdinal()));
    else
        AMachine.SetInputArg(i, ToScriptValue(AValue, &AMachine));
}

// --- objects scripts made ---

rt::Object* TdiHostBinding::AdoptScriptObject(std::unique_ptr<rt::Object> AObject, const TdiMachineCall* AMaker) {
    rt::Object* object = AObject.get();
    // A null object stores nothing and returns nil. The maker is recorded so that
    // ReleaseScriptObjects(maker) can find what that call made.
    if (object) FScriptObjects.emplace(object->handle(), ScriptObject{std::move(AObject), AMaker});
    return object;
}

namespace {

void ReleaseCountedWrapper(void* binding, std::int64_t handle) {
    // This callback runs when the counted handle's last reference is released; the binding arrives
    // untyped.
    static_cast<TdiHostBinding*>(binding)->FreeScriptObject(static_cast<rt::Handle>(handle));
}

}  // namespace

ScriptValue TdiHostBinding::NewRecordWrapper(const rt::Value& AValue, const TdiMachineCall* AMaker) {
    rt::Object* wrapper = AdoptScriptObject(std::make_unique<TGenericRecordWrapper>(AValue), AMaker);
    // The binding's table owns the wrapper. The counted handle frees it through
    // ReleaseCountedWrapper when the handle's last reference goes.
    return CountedHandleValue(static_cast<std::int64_t>(wrapper->handle()), {&ReleaseCountedWrapper, this});
}

bool TdiHostBinding::FreeScriptObject(const rt::Object* AObject) {
    // A nil object frees nothing and returns false.
    return AObject && FreeScriptObject(AObject->handle());
}

bool TdiHostBinding::FreeScriptObject(rt::Handle AHandle) {
    // A handle not in the table, for example one already freed, returns false.
    auto found = FScriptObjects.find(AHandle);
    if (found == FScriptObjects.end()) return false;
    // Out of the table before the destructor runs: it may free further script objects.
    std::unique_ptr<rt::Object> owned = std::move(found->second.object);
    // The object held in owned is destroyed when the function returns, after the entry is gone.
    FScriptObjects.erase(found);
    return true;
}

void TdiHostBinding::ReleaseScriptObjects() {
    while (!FScriptObjects.empty()) FreeScriptObject(FScriptObjects.begin()->first);
}

void TdiHostBinding::ReleaseScriptObjects(const TdiMachineCall& AMaker) {
    // Handles are collected first, since freeing erases entries. A handle already freed by an
    // earlier destructor just returns false.
    std::vector<rt::Handle> made;
    for (const auto& [handle, entry] : FScriptObjects)
        if (entry.maker == &AMaker) made.push_back(handle);
    for (rt::Handle handle : made) FreeScriptObject(handle);
}

}  // namespace dral
