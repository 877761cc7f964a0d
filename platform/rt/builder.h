// Registration builders. Parameter, result, field and property types are deduced from C++ member
// pointers (a `T&` parameter is Var, `const T&` Const); overloaded member functions are picked
// with rt::overload<Signature>(&T::f). Registration runs once at start-up, in a fixed order:
//
//   rt::ClassBuilder<TShape>("TShape", "UShapes")
//       .attr<DisplayName>("Shape")                    // class attribute (no member yet)
//       .field("FName", &TShape::FName)
//       .visibility(rt::Visibility::Published)
//       .property("Name", &TShape::name, &TShape::setName).attr<DisplayName>("Name")
//       .property("Points", &TShape::point, &TShape::setPoint).asDefault()   // indexed
//       .method("Move", &TShape::move, {"DX", "DY"})
//       .constructor<std::string>("Create", {"AName"});
//
// `attr` attaches to the member added last, or to the type itself before any member.
// Registering a C++ type a second time changes nothing.
#pragma once

#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/rt/accessors.h"

namespace dral::rt {

// Picks one overload of a member function: rt::overload<int(int) const>(&T::get).
template <class Signature, class C>
constexpr auto overload(Signature C::*member) {
    return member;
}
template <class Signature>
constexpr auto overload(Signature* function) {
    return function;
}

namespace detail {

template <class Tuple, class Seq>
struct DropLastImpl;
template <class Tuple, std::size_t... K>
struct DropLastImpl<Tuple, std::index_sequence<K...>> {
    using type = std::tuple<std::tuple_element_t<K, Tuple>...>;
};
template <class Tuple>
using DropLast = typename DropLastImpl<Tuple, std::make_index_sequence<std::tuple_size_v<Tuple> - 1>>::type;

template <class Tuple>
using Decayed = decltype(std::apply([](auto... a) { return std::tuple<std::remove_cvref_t<decltype(a)>...>{}; },
                                    std::declval<Tuple>()));

// Value type and index types of a property's read and write accessors.
template <class A>
struct ReaderInfo;
template <class A>
struct WriterInfo;

template <class U, class C>
    requires(!std::is_function_v<U>)
struct ReaderInfo<U C::*> {
    using Value = U;
    using Indexes = std::tuple<>;
};
template <class U, class C>
    requires(!std::is_function_v<U>)
struct WriterInfo<U C::*> : ReaderInfo<U C::*> {};

template <class A>
    requires std::is_member_function_pointer_v<A>
struct ReaderInfo<A> {
    using Value = std::remove_cvref_t<typename MemFn<A>::Result>;
    using Indexes = Decayed<typename MemFn<A>::Args>;
};
template <class A>
    requires std::is_member_function_pointer_v<A>
struct WriterInfo<A> {
    using Args = typename MemFn<A>::Args;
    using Value = std::remove_cvref_t<std::tuple_element_t<std::tuple_size_v<Args> - 1, Args>>;
    using Indexes = Decayed<DropLast<Args>>;
};

template <class G, class S>
struct PropertyShape {
    using Info = std::conditional_t<std::is_null_pointer_v<G>, WriterInfo<S>, ReaderInfo<G>>;
    using Value = typename Info::Value;
    using Indexes = typename Info::Indexes;
};

template <class T, class V, class G, class S, class Indexes>
struct MakeAccess;
template <class T, class V, class G, class S, class... I>
struct MakeAccess<T, V, G, S, std::tuple<I...>> {
    static std::unique_ptr<PropertyAccess> make(G g, S s) {
        return std::make_unique<PropertyAccessFor<T, V, G, S, I...>>(g, s);
    }
    static std::vector<Param> indexes() {
        std::vector<Param> list{Param{"", typeRef<I>(), ParamFlag::None}...};
        for (std::size_t k = 0; k < list.size(); ++k)
            list[k].name = list.size() == 1 ? "Index" : "Index" + std::to_string(k + 1);
        return list;
    }
};

template <class T, class F, class R, class Args>
struct MakeMemberMethod;
template <class T, class F, class R, class... A>
struct MakeMemberMethod<T, F, R, std::tuple<A...>> {
    static std::unique_ptr<Invoker> invoker(F fn) { return std::make_unique<MemberInvoker<T, F, R, A...>>(fn); }
    static std::vector<Param> params(std::initializer_list<std::string_view> names) { return paramsOf<A...>(names); }
};

template <class R>
TypeRef resultRef() {
    if constexpr (std::is_void_v<R>)
        return {};
    else
        return typeRef<std::remove_cvref_t<R>>();
}

}  // namespace detail

template <class Derived, class T, class Descriptor>
class MembersBuilder {
public:
    // Visibility of the members added from here on (like a section of a class declaration).
    Derived& visibility(Visibility visibility) {
        visibility_ = visibility;
        return self();
    }

    template <class U, class C>
    Derived& field(std::string name, U C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        auto field = std::make_unique<Field>(std::move(name), visibility_, typeRef<U>(),
                                             std::make_unique<detail::FieldAccessFor<T, U, C>>(member));
        last_ = &type_->addField(std::move(field));
        return self();
    }

    // One accessor: a field pointer gives a read-write property, a member function a read-only one.
    template <class G>
    Derived& property(std::string name, G getter) {
        if constexpr (std::is_member_object_pointer_v<G>)
            return property(std::move(name), getter, getter);
        else
            return property(std::move(name), getter, nullptr);
    }

    // A getter and a setter (either may be nullptr); a getter taking arguments makes the
    // property indexed, with those arguments as its indexes.
    template <class G, class S>
    Derived& property(std::string name, G getter, S setter) {
        using Shape = detail::PropertyShape<G, S>;
        using V = typename Shape::Value;
        using Make = detail::MakeAccess<T, V, G, S, typename Shape::Indexes>;
        auto property = std::make_unique<Property>(std::move(name), visibility_, typeRef<V>(), Make::indexes(),
                                                   Make::make(getter, setter));
        last_ = &type_->addProperty(std::move(property));
        return self();
    }

    // Marks the property added last as the type's default (indexed) property.
    Derived& asDefault() {
        auto* property = dynamic_cast<Property*>(last_);
        if (!property || !property->isIndexed()) throw Error("only an indexed property can be the default");
        property->setDefault();
        return self();
    }

    // A member function is an instance method; a free or static function a class method.
    template <class F>
    Derived& method(std::string name, F fn, std::initializer_list<std::string_view> paramNames = {}) {
        if constexpr (std::is_member_function_pointer_v<F>) {
            using Info = detail::MemFn<F>;
            using R = typename Info::Result;
            using Make = detail::MakeMemberMethod<T, F, R, typename Info::Args>;
            add(std::make_unique<Method>(std::move(name), visibility_,
                                         std::is_void_v<R> ? MethodKind::Procedure : MethodKind::Function,
                                         Make::params(paramNames), detail::resultRef<R>(), Make::invoker(fn)));
        } else {
            addStatic(std::move(name), fn, paramNames);
        }
        return self();
    }

    template <class A, class... X>
    Derived& attr(X&&... args) {
        auto attribute = std::make_unique<const A>(std::forward<X>(args)...);
        if (last_)
            last_->addAttribute(std::move(attribute));
        else
            type_->addAttribute(std::move(attribute));
        return self();
    }

    const Descriptor& type() const { return *type_; }

protected:
    // Registers the descriptor for T, or builds a throw-away one when T is registered already.
    void install(std::unique_ptr<Descriptor> descriptor) {
        type_ = descriptor.get();
        if (TypeSlot<T>::type) {
            scratch_ = std::move(descriptor);
            return;
        }
        TypeRegistry::instance().add(std::move(descriptor));
        TypeSlot<T>::type = type_;
    }

    void add(std::unique_ptr<Method> method) { last_ = &type_->addMethod(std::move(method)); }

    Descriptor* type_ = nullptr;

private:
    template <class R, class... A>
    void addStatic(std::string name, R (*fn)(A...), std::initializer_list<std::string_view> paramNames) {
        add(std::make_unique<Method>(std::move(name), visibility_,
                                     std::is_void_v<R> ? MethodKind::ClassProcedure : MethodKind::ClassFunction,
                                     detail::paramsOf<A...>(paramNames), detail::resultRef<R>(),
                                     std::make_unique<detail::StaticInvoker<R, A...>>(fn)));
    }

    Derived& self() { return static_cast<Derived&>(*this); }

    std::unique_ptr<Descriptor> scratch_;
    Member* last_ = nullptr;
    Visibility visibility_ = Visibility::Public;
};

// A host class T deriving (in C++) from Base; Base is registered too (rt::Object is the root).
template <class T, class Base = Object>
class ClassBuilder : public MembersBuilder<ClassBuilder<T, Base>, T, ClassType> {
    static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<Base, T>);

public:
    ClassBuilder(std::string name, std::string unitName) {
        ClassType::Hooks hooks;
        hooks.isInstance = [](const Object& object) { return dynamic_cast<const T*>(&object) != nullptr; };
        hooks.instanceData = [](Object& object) -> void* { return static_cast<T*>(&object); };
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            hooks.create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
        TypeRef parent{[]() -> const Type* { return &classOf<Base>(); }};
        this->install(std::make_unique<ClassType>(std::move(name), std::move(unitName),
                                                  std::is_same_v<T, Object> ? TypeRef{} : parent, hooks));
    }

    // A constructor `T(A...)`, named like the host's constructors ("Create").
    template <class... A>
    ClassBuilder& constructor(std::string name = "Create", std::initializer_list<std::string_view> paramNames = {}) {
        this->add(std::make_unique<Method>(std::move(name), Visibility::Public, MethodKind::Constructor,
                                           detail::paramsOf<A...>(paramNames), typeRef<T*>(),
                                           std::make_unique<detail::ConstructorInvoker<T, A...>>()));
        return *this;
    }
};

// A record (a C++ value type). Its values are zero-filled when made.
template <class T>
class RecordBuilder : public MembersBuilder<RecordBuilder<T>, T, RecordType> {
public:
    RecordBuilder(std::string name, std::string unitName) {
        this->install(std::make_unique<RecordType>(std::move(name), std::move(unitName), opsFor<T>()));
    }
};

// An integer type with a name of its own (a C++ enumeration without value names, such as a
// colour), so that its values keep their host type name and their registered constant names.
template <class E>
const OrdinalType& registerIntegerType(std::string name, std::string unitName) {
    static_assert(std::is_enum_v<E>);
    using U = std::underlying_type_t<E>;
    static_assert(sizeof(U) <= 4, "64-bit integer types have kind Int64");
    if (TypeSlot<E>::type) return static_cast<const OrdinalType&>(*TypeSlot<E>::type);
    constexpr bool isSigned = std::is_signed_v<U>;
    constexpr OrdinalKind storage = sizeof(U) == 1   ? (isSigned ? OrdinalKind::S8 : OrdinalKind::U8)
                                    : sizeof(U) == 2 ? (isSigned ? OrdinalKind::S16 : OrdinalKind::U16)
                                                     : (isSigned ? OrdinalKind::S32 : OrdinalKind::U32);
    const Type& added = TypeRegistry::instance().add(std::make_unique<OrdinalType>(
        Kind::Integer, std::move(name), std::move(unitName), opsFor<E>(), storage,
        static_cast<std::int64_t>(std::numeric_limits<U>::min()), static_cast<std::int64_t>(std::numeric_limits<U>::max())));
    TypeSlot<E>::type = &added;
    return static_cast<const OrdinalType&>(added);
}

// An enumeration with its value names in ordinal order.
template <class E>
const EnumType& registerEnum(std::string name, std::string unitName, std::vector<std::string> valueNames) {
    static_assert(std::is_enum_v<E>);
    if (TypeSlot<E>::type) return static_cast<const EnumType&>(*TypeSlot<E>::type);
    constexpr OrdinalKind storage = sizeof(E) == 1   ? OrdinalKind::U8
                                    : sizeof(E) == 2 ? OrdinalKind::U16
                                    : sizeof(E) == 4 ? OrdinalKind::U32
                                                     : OrdinalKind::U64;
    const Type& added = TypeRegistry::instance().add(std::make_unique<EnumType>(
        std::move(name), std::move(unitName), opsFor<E>(), storage, std::move(valueNames), false));
    TypeSlot<E>::type = &added;
    return static_cast<const EnumType&>(added);
}

}  // namespace dral::rt
