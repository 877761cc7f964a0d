// The type list and the built-in types, registered first and always in the same order.
#include "platform/rt/type_registry.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "platform/ascii_case.h"
#include "platform/rt/type_of.h"
#include "platform/ustring.h"
#include "platform/rt/well_known.h"

namespace dral::rt {
namespace {

constexpr const char* kSystem = "System";

// Stores the descriptor's address in T's slot before the list takes it over; moving the unique_ptr
// does not move the Type, so the slot stays valid.
template <class T>
void addBuiltin(std::vector<std::unique_ptr<Type>>& types, std::unique_ptr<Type> type) {
    TypeSlot<T>::type = type.get();
    types.push_back(std::move(type));
}

// Ordinal descriptor whose bounds are T's numeric limits widened to 64 bits; for std::int16_t the
// range is -32768..32767.
template <class T>
std::unique_ptr<Type> ordinal(Kind kind, const char* name, OrdinalKind storage) {
    return std::make_unique<OrdinalType>(kind, name, kSystem, opsFor<T>(), storage,
                                         static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                                         static_cast<std::int64_t>(std::numeric_limits<T>::max()));
}

template <class T>
std::unique_ptr<Type> floating(const char* name, FloatKind storage) {
    return std::make_unique<FloatType>(name, kSystem, opsFor<T>(), storage);
}

template <class T>
std::unique_ptr<Type> text(const char* name, StringEncoding encoding) {
    return std::make_unique<StringType>(Kind::UString, name, kSystem, opsFor<T>(), encoding);
}

}  // namespace

// A function-local static is built once, on the first call, and C++ makes that first call
// thread-safe. typeOf and classOf call this before reading a TypeSlot, so every built-in slot is
// filled by then.
TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

// No lock is taken here, since no other thread can reach the registry until the static finishes
// constructing.
TypeRegistry::TypeRegistry() {
    // The root class: every object counts as an instance, an object's instance data is the object
    // itself, and creation makes a plain Object. It is registered with an empty parent reference.
    ClassType::Hooks root;
    root.isInstance = [](const Object&) { return true; };
    root.instanceData = [](Object& object) -> void* { return &object; };
    root.create = []() { return std::make_unique<Object>(); };
    addBuiltin<Object>(types_, std::make_unique<ClassType>("TObject", kSystem, TypeRef{}, root));

    addBuiltin<bool>(types_, std::make_unique<EnumType>("Boolean", kSystem, opsFor<bool>(), OrdinalKind::U8,
                                                        std::vector<std::string>{"False", "True"}, true));
    addBuiltin<std::int32_t>(types_, ordinal<std::int32_t>(Kind::Integer, "Integer", OrdinalKind::S32));
    addBuiltin<std::uint32_t>(types_, ordinal<std::uint32_t>(Kind::Integer, "Cardinal", OrdinalKind::U32));
    addBuiltin<std::int16_t>(types_, ordinal<std::int16_t>(Kind::Integer, "SmallInt", OrdinalKind::S16));
    addBuiltin<std::uint16_t>(types_, ordinal<std::uint16_t>(Kind::Integer, "Word", OrdinalKind::U16));
    addBuiltin<std::int8_t>(types_, ordinal<std::int8_t>(Kind::Integer, "ShortInt", OrdinalKind::S8));
    addBuiltin<std::uint8_t>(types_, ordinal<std::uint8_t>(Kind::Integer, "Byte", OrdinalKind::U8));
    addBuiltin<std::int64_t>(types_, ordinal<std::int64_t>(Kind::Int64, "Int64", OrdinalKind::S64));
    addBuiltin<std::uint64_t>(types_, ordinal<std::uint64_t>(Kind::Int64, "UInt64", OrdinalKind::U64));
    addBuiltin<char>(types_, ordinal<char>(Kind::Char, "AnsiChar", OrdinalKind::U8));
    addBuiltin<char16_t>(types_, ordinal<char16_t>(Kind::WChar, "Char", OrdinalKind::U16));

    addBuiltin<float>(types_, floating<float>("Single", FloatKind::Single));
    addBuiltin<double>(types_, floating<double>("Double", FloatKind::Double));
    addBuiltin<Extended>(types_, floating<Extended>("Extended", FloatKind::Extended));
    addBuiltin<Currency>(types_, floating<Currency>("Currency", FloatKind::Currency));
    addBuiltin<Comp>(types_, floating<Comp>("Comp", FloatKind::Comp));
    // These three share Double storage with each other, but as distinct C++ types they get their
    // own slots and descriptors.
    addBuiltin<DateTime>(types_, floating<DateTime>("TDateTime", FloatKind::Double));
    addBuiltin<Date>(types_, floating<Date>("TDate", FloatKind::Double));
    addBuiltin<Time>(types_, floating<Time>("TTime", FloatKind::Double));

    // The script string comes first, so "string" names it.
    addBuiltin<UString>(types_, text<UString>("string", StringEncoding::Utf16));
    // These share the name "string" but differ in encoding. A name lookup returns the first match
    // and so never reaches them; typeOf reaches them through their slots.
    addBuiltin<std::u16string>(types_, text<std::u16string>("string", StringEncoding::Utf16));
    addBuiltin<std::string>(types_, text<std::string>("string", StringEncoding::Utf8));
}

// The vector holds pointers, so growing it does not move any Type and the returned reference stays
// valid. No TypeSlot is set here; the caller does that.
const Type& TypeRegistry::add(std::unique_ptr<Type> type) {
    std::lock_guard lock(mutex_);
    types_.push_back(std::move(type));
    return *types_.back();
}

// A linear scan that checks both the simple and the qualified name. The first match wins, so a
// built-in shadows any later type of the same name.
const Type* TypeRegistry::find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& type : types_)
        if (SameAsciiText(type->name(), name) || SameAsciiText(type->qualifiedName(), name)) return type.get();
    return nullptr;
}

// Copies the pointers under the lock, so the caller can iterate while other threads keep adding.
std::vector<const Type*> TypeRegistry::types() const {
    std::lock_guard lock(mutex_);
    std::vector<const Type*> all;
    for (const auto& type : types_) all.push_back(type.get());
    return all;
}

// __cxa_demangle returns a malloc'd buffer, which is freed through std::free. When status is not 0
// or the result is null, the raw type_info name is used.
void RaiseNotRegistered(const char* kind, const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    const std::string name = status == 0 && demangled ? demangled.get() : type.name();
    throw Error(std::string(kind) + " not registered: " + name);
}

}  // namespace dral::rt
