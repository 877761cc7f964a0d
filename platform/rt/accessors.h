// The generated glue behind members: field and property accessors and method invokers built from
// C++ member pointers. `T` is always the registered (owning) type, so members inherited from a
// C++ base are reached through the right pointer adjustment.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/rt/member.h"
#include "platform/rt/type_of.h"

namespace dral::rt::detail {

// One argument handed to a C++ parameter of type P, taken from its Value. References to stored
// values bind to the Value's storage, so a var parameter writes straight back; object pointers
// passed by reference go through a temporary that is stored back after the call.
template <class P>
struct ArgHolder {
    using U = std::remove_cvref_t<P>;
    static_assert(!std::is_rvalue_reference_v<P>, "rvalue-reference parameters are not supported");

    explicit ArgHolder(Value& value) : value_(value), object_(value.get<U>()) {}
    U& get() { return object_; }
    void commit() {
        if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
            value_.set<U>(object_);
    }

    Value& value_;
    U object_;
};

template <class P>
    requires(!ObjectPointer<std::remove_cvref_t<P>>)
struct ArgHolder<P> {
    using U = std::remove_cvref_t<P>;
    static_assert(!std::is_rvalue_reference_v<P>, "rvalue-reference parameters are not supported");

    explicit ArgHolder(Value& value) : stored_(value.ref<U>()) {}
    U& get() { return stored_; }
    void commit() {}

    U& stored_;
};

template <class P>
constexpr ParamFlag flagOf() {
    if constexpr (std::is_lvalue_reference_v<P>)
        return std::is_const_v<std::remove_reference_t<P>> ? ParamFlag::Const : ParamFlag::Var;
    else
        return ParamFlag::None;
}

template <class... A>
std::vector<Param> paramsOf(std::initializer_list<std::string_view> names) {
    std::vector<Param> params{Param{"", typeRef<std::remove_cvref_t<A>>(), flagOf<A>()}...};
    std::size_t i = 0;
    for (std::string_view name : names) {
        if (i == params.size()) throw Error("more parameter names than parameters");
        if (name.starts_with("out ")) {
            if (params[i].flag != ParamFlag::Var) throw Error("an out parameter must be a reference");
            params[i].flag = ParamFlag::Out;
            name.remove_prefix(4);
        }
        params[i++].name = std::string(name);
    }
    return params;
}

template <class T>
T& self(void* instance) { return *static_cast<T*>(instance); }

template <class R, class F, class... H, std::size_t... I>
void callWith(F&& call, std::tuple<H...>& holders, Value& result, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        call(std::get<I>(holders).get()...);
    } else {
        result.set<std::remove_cvref_t<R>>(call(std::get<I>(holders).get()...));
    }
    (std::get<I>(holders).commit(), ...);
}

inline void checkCount(std::span<Value> args, std::size_t expected) {
    if (args.size() != expected) throw Error("wrong number of arguments");
}

template <class... A, std::size_t... I>
std::tuple<ArgHolder<A>...> holdersFor([[maybe_unused]] std::span<Value> args, std::index_sequence<I...>) {
    return std::tuple<ArgHolder<A>...>{ArgHolder<A>(args[I])...};
}

// Instance method `R (C::*)(A...)` (const or not) of registered type T.
template <class T, class F, class R, class... A>
class MemberInvoker final : public Invoker {
public:
    explicit MemberInvoker(F fn) : fn_(fn) {}
    void invoke(void* instance, std::span<Value> args, Value& result) const override {
        checkCount(args, sizeof...(A));
        T& target = self<T>(instance);
        auto holders = holdersFor<A...>(args, std::index_sequence_for<A...>{});
        callWith<R>([&](auto&... a) -> R { return (target.*fn_)(a...); }, holders, result,
                    std::index_sequence_for<A...>{});
    }

private:
    F fn_;
};

// Class method: a free or static function `R (*)(A...)`.
template <class R, class... A>
class StaticInvoker final : public Invoker {
public:
    explicit StaticInvoker(R (*fn)(A...)) : fn_(fn) {}
    void invoke(void*, std::span<Value> args, Value& result) const override {
        checkCount(args, sizeof...(A));
        auto holders = holdersFor<A...>(args, std::index_sequence_for<A...>{});
        callWith<R>([&](auto&... a) -> R { return fn_(a...); }, holders, result,
                    std::index_sequence_for<A...>{});
    }

private:
    R (*fn_)(A...);
};

// Constructor: `T(A...)`; invoke() leaves nothing behind, construct() hands the object over.
template <class T, class... A>
class ConstructorInvoker final : public Invoker {
public:
    void invoke(void*, std::span<Value>, Value&) const override {
        throw Error("a constructor is called through construct()");
    }
    std::unique_ptr<Object> construct(std::span<Value> args) const override {
        checkCount(args, sizeof...(A));
        auto holders = holdersFor<A...>(args, std::index_sequence_for<A...>{});
        std::unique_ptr<Object> made = std::apply([](auto&... h) { return std::make_unique<T>(h.get()...); }, holders);
        std::apply([](auto&... h) { (h.commit(), ...); }, holders);
        return made;
    }
};

template <class T, class U, class C>
class FieldAccessFor final : public FieldAccess {
public:
    explicit FieldAccessFor(U C::*member) : member_(member) {}
    void get(void* instance, Value& out) const override {
        if constexpr (std::is_array_v<U>) {
            out = Value(typeOf<U>());
            std::memcpy(out.data(), &(self<T>(instance).*member_), sizeof(U));
        } else {
            out.set<U>(self<T>(instance).*member_);
        }
    }
    void set(void* instance, const Value& in) const override {
        if constexpr (std::is_array_v<U>) {
            in.checkType(typeOf<U>());
            std::memcpy(&(self<T>(instance).*member_), in.data(), sizeof(U));
        } else {
            self<T>(instance).*member_ = in.get<U>();
        }
    }

private:
    U C::*member_;
};

// Reads a property through `Getter` (a field pointer, or a member function taking the indexes)
// and writes it through `Setter` (a field pointer, or a member function taking the indexes and
// then the value); either may be std::nullptr_t.
template <class T, class V, class Getter, class Setter, class... I>
class PropertyAccessFor final : public PropertyAccess {
public:
    PropertyAccessFor(Getter getter, Setter setter) : getter_(getter), setter_(setter) {}
    bool readable() const override { return !std::is_null_pointer_v<Getter>; }
    bool writable() const override { return !std::is_null_pointer_v<Setter>; }

    void get(void* instance, std::span<const Value> indexes, Value& out) const override {
        if constexpr (std::is_null_pointer_v<Getter>) {
            throw Error("property is write-only");
        } else {
            checkIndexes(indexes);
            T& target = self<T>(instance);
            if constexpr (std::is_member_object_pointer_v<Getter>)
                out.set<V>(target.*getter_);
            else
                out.set<V>(withIndexes(indexes, [&](const auto&... i) -> decltype(auto) { return (target.*getter_)(i...); },
                                       std::index_sequence_for<I...>{}));
        }
    }
    void set(void* instance, std::span<const Value> indexes, const Value& in) const override {
        if constexpr (std::is_null_pointer_v<Setter>) {
            throw Error("property is read-only");
        } else {
            checkIndexes(indexes);
            T& target = self<T>(instance);
            V value = in.get<V>();
            if constexpr (std::is_member_object_pointer_v<Setter>)
                target.*setter_ = std::move(value);
            else
                withIndexes(indexes, [&](const auto&... i) { (target.*setter_)(i..., std::move(value)); },
                            std::index_sequence_for<I...>{});
        }
    }

private:
    static void checkIndexes(std::span<const Value> indexes) {
        if (indexes.size() != sizeof...(I)) throw Error("wrong number of indexes");
    }
    template <class F, std::size_t... K>
    static decltype(auto) withIndexes([[maybe_unused]] std::span<const Value> indexes, F&& f,
                                      std::index_sequence<K...>) {
        return f(indexes[K].template get<I>()...);
    }

    Getter getter_;
    Setter setter_;
};

// Member-function pointer anatomy, for the const and noexcept variants.
template <class F>
struct MemFn;
template <class C, class R, class... A>
struct MemFn<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct MemFn<R (C::*)(A...) const> : MemFn<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MemFn<R (C::*)(A...) noexcept> : MemFn<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MemFn<R (C::*)(A...) const noexcept> : MemFn<R (C::*)(A...)> {};

}  // namespace dral::rt::detail
