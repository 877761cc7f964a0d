// C++ stand-ins for well-known host types and the descriptors of type families made on first
// use: Nullable<T> and TGUID records, the named floats (TDateTime, TDate, TTime, Currency, Comp),
// sets, fixed arrays, and lists (std::vector of values, of object pointers, of owned objects).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/guid.h"
#include "platform/rt/builder.h"

namespace dral::rt {

// An optional value; its descriptor is a record named "Nullable<System.Double>" and the like.
template <class T>
struct Nullable {
    T fValue{};
    bool fHasValue = false;

    Nullable() = default;
    Nullable(T value) : fValue(std::move(value)), fHasValue(true) {}

    bool hasValue() const { return fHasValue; }
    const T& value() const {
        if (!fHasValue) throw Error("nullable has no value");
        return fValue;
    }
    T valueOr(T fallback) const { return fHasValue ? fValue : fallback; }
    void clear() { *this = Nullable(); }

    friend bool operator==(const Nullable& a, const Nullable& b) {
        return a.fHasValue == b.fHasValue && (!a.fHasValue || a.fValue == b.fValue);
    }
};

// Named floats: distinct C++ types so that members keep their host type names. Extended is
// 64-bit on this target.
struct Extended {
    double value = 0;
};
struct DateTime {
    double value = 0;
};
struct Date {
    double value = 0;
};
struct Time {
    double value = 0;
};
// Fixed point with four decimals, kept as the scaled 64-bit integer.
struct Currency {
    std::int64_t scaled = 0;
};
struct Comp {
    std::int64_t value = 0;
};

// A set over an enumeration of at most 64 values, one bit per ordinal.
template <class E>
struct Set {
    std::uint64_t bits = 0;

    bool contains(E e) const { return bits >> static_cast<unsigned>(e) & 1; }
    void include(E e) { bits |= std::uint64_t(1) << static_cast<unsigned>(e); }
    void exclude(E e) { bits &= ~(std::uint64_t(1) << static_cast<unsigned>(e)); }
    friend bool operator==(const Set&, const Set&) = default;
};

// Registers a C++ type that the type layer only stores and copies (the engine's script value is
// registered this way as the Variant type).
template <class T>
const Type& registerOpaque(Kind kind, std::string name, std::string unitName) {
    if (TypeSlot<T>::type) return *TypeSlot<T>::type;
    const Type& added = TypeRegistry::instance().add(
        std::make_unique<Type>(kind, std::move(name), std::move(unitName), opsFor<T>()));
    TypeSlot<T>::type = &added;
    return added;
}

template <>
struct TypeMaker<TGUID> {
    static const Type& make() {
        RecordBuilder<TGUID> builder("TGUID", "System");
        builder.field("D1", &TGUID::D1).field("D2", &TGUID::D2).field("D3", &TGUID::D3).field("D4", &TGUID::D4);
        return builder.type();
    }
};

template <class T>
struct TypeMaker<Nullable<T>> {
    static const Type& make() {
        RecordBuilder<Nullable<T>> builder("Nullable<" + typeOf<T>().qualifiedName() + ">", "");
        builder.field("fValue", &Nullable<T>::fValue).field("fHasValue", &Nullable<T>::fHasValue);
        return builder.type();
    }
};

template <class U, std::size_t N>
struct TypeMaker<U[N]> {
    static const Type& make() {
        return TypeRegistry::instance().add(std::make_unique<ArrayType>(
            "array[0.." + std::to_string(N - 1) + "] of " + typeOf<U>().name(), opsFor<U[N]>(), typeRef<U>(), N));
    }
};

template <class U, std::size_t N>
struct TypeMaker<std::array<U, N>> {
    static const Type& make() {
        return TypeRegistry::instance().add(std::make_unique<ArrayType>(
            "array[0.." + std::to_string(N - 1) + "] of " + typeOf<U>().name(), opsFor<std::array<U, N>>(),
            typeRef<U>(), N));
    }
};

template <class E>
struct TypeMaker<Set<E>> {
    static const Type& make() {
        return TypeRegistry::instance().add(
            std::make_unique<SetType>("set of " + typeOf<E>().name(), "", opsFor<Set<E>>(), typeRef<E>()));
    }
};

namespace detail {

template <class U>
struct ListOf {
    using List = std::vector<U>;
    using Element = U;
    static constexpr bool kOwns = false;
    static std::string name() { return "TArray<" + typeOf<U>().qualifiedName() + ">"; }
    static void get(const List& list, std::size_t i, Value& out) { out.set<U>(list[i]); }
    static void append(List& list, const Value& item) { list.push_back(item.get<U>()); }
};
template <ObjectPointer U>
struct ListOf<U> {
    using List = std::vector<U>;
    using Element = U;
    static constexpr bool kOwns = false;
    static std::string name() { return "TList<" + typeOf<U>().qualifiedName() + ">"; }
    static void get(const List& list, std::size_t i, Value& out) { out.set<U>(list[i]); }
    static void append(List& list, const Value& item) { list.push_back(item.get<U>()); }
};
template <class C>
    requires std::is_base_of_v<Object, C>
struct ListOf<std::unique_ptr<C>> {
    using List = std::vector<std::unique_ptr<C>>;
    using Element = C*;
    static constexpr bool kOwns = true;
    static std::string name() { return "TObjectList<" + classOf<C>().qualifiedName() + ">"; }
    static void get(const List& list, std::size_t i, Value& out) { out.set<C*>(list[i].get()); }
    static void append(List&, const Value&) { throw Error("an owning list takes objects through adopt()"); }
};

}  // namespace detail

template <class U>
struct TypeMaker<std::vector<U>> {
    using L = detail::ListOf<U>;
    using List = std::vector<U>;

    static const Type& make() {
        ListView view;
        view.count = [](const void* list) { return static_cast<const List*>(list)->size(); };
        view.get = [](const void* list, std::size_t i, Value& out) { L::get(*static_cast<const List*>(list), i, out); };
        view.clear = [](void* list) { static_cast<List*>(list)->clear(); };
        view.append = [](void* list, const Value& item) { L::append(*static_cast<List*>(list), item); };
        if constexpr (L::kOwns) {
            view.adopt = [](void* list, std::unique_ptr<Object> item) {
                using C = std::remove_pointer_t<typename L::Element>;
                if (!item || !classOf<C>().isInstance(*item)) throw Error("object is not a " + classOf<C>().name());
                static_cast<List*>(list)->push_back(std::unique_ptr<C>(static_cast<C*>(item.release())));
            };
        }
        return TypeRegistry::instance().add(
            std::make_unique<ListType>(L::name(), opsFor<List, !L::kOwns>(), typeRef<typename L::Element>(), view, L::kOwns));
    }
};

}  // namespace dral::rt
