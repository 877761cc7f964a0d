// From C++ types to descriptors: `typeOf<T>()` for registered and built-in types, `classOf<T>()`
// for host classes, `typeRef<T>()` for lazy references, and how values of each C++ type are kept
// in a Value (object pointers are stored as `Object*` and checked against the class on read).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/rt/object.h"
#include "platform/rt/structured_type.h"
#include "platform/rt/type_registry.h"
#include "platform/rt/value.h"

namespace dral::rt {

// The descriptor registered for a C++ type; set by the builders and the built-in registration.
template <class T>
struct TypeSlot {
    static inline const Type* type = nullptr;
};

// Specialised for C++ type families whose descriptor is made on first use (lists, arrays, sets,
// nullables): `static const Type& make()`.
template <class T>
struct TypeMaker;

template <class T>
concept ObjectPointer = std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>;

template <class T>
const ClassType& classOf() {
    TypeRegistry::instance();
    const Type* type = TypeSlot<std::remove_cv_t<T>>::type;
    if (!type) RaiseNotRegistered("class", typeid(T));
    return static_cast<const ClassType&>(*type);
}

template <class T>
const Type& typeOf() {
    using U = std::remove_cv_t<T>;
    if constexpr (ObjectPointer<U>) {
        return classOf<std::remove_cv_t<std::remove_pointer_t<U>>>();
    } else {
        TypeRegistry::instance();
        if (const Type* type = TypeSlot<U>::type) return *type;
        if constexpr (requires { TypeMaker<U>::make(); }) {
            static const Type& made = TypeMaker<U>::make();
            return made;
        } else {
            RaiseNotRegistered("type", typeid(U));
        }
    }
}

template <class T>
TypeRef typeRef() {
    return TypeRef{[]() -> const Type* { return &typeOf<T>(); }};
}

// Storage operations of a C++ type kept by value. A type that cannot be copied (a list that owns
// its objects) raises Error when a copy is asked for.
template <class S, bool Copyable = std::is_copy_constructible_v<S>>
TypeOps opsFor() {
    TypeOps ops;
    ops.size = sizeof(S);
    ops.align = alignof(S);
    if constexpr (std::is_array_v<S>) {
        static_assert(std::is_trivially_copyable_v<S>);
        ops.construct = [](void* at) { std::memset(at, 0, sizeof(S)); };
        ops.copy = [](void* at, const void* from) { std::memcpy(at, from, sizeof(S)); };
        ops.move = [](void* at, void* from) { std::memcpy(at, from, sizeof(S)); };
        ops.destroy = [](void*) {};
    } else {
        ops.construct = [](void* at) {
            std::memset(at, 0, sizeof(S));
            ::new (at) S{};
        };
        if constexpr (Copyable)
            ops.copy = [](void* at, const void* from) { ::new (at) S(*static_cast<const S*>(from)); };
        else
            ops.copy = [](void*, const void*) { throw Error("values of this type cannot be copied"); };
        ops.move = [](void* at, void* from) { ::new (at) S(std::move(*static_cast<S*>(from))); };
        ops.destroy = [](void* at) { std::destroy_at(static_cast<S*>(at)); };
    }
    return ops;
}

template <class U>
struct ValueTraits {
    static U get(const Value& value) { return value.ref<U>(); }
    static void set(Value& value, U item) {
        const Type& type = typeOf<U>();
        if (value.type() == &type && !std::is_array_v<U>)
            *static_cast<U*>(value.data()) = std::move(item);
        else
            value.emplace<U>(type, std::move(item));
    }
};

template <ObjectPointer U>
struct ValueTraits<U> {
    using C = std::remove_cv_t<std::remove_pointer_t<U>>;
    static U get(const Value& value) {
        Object* object = value.asObject();
        if (!object) return nullptr;
        if (!classOf<C>().isInstance(*object))
            throw Error("object is not a " + classOf<C>().name());
        return static_cast<U>(object);
    }
    static void set(Value& value, U item) {
        value.setObject(classOf<C>(), const_cast<Object*>(static_cast<const Object*>(item)));
    }
};

}  // namespace dral::rt
