// Method-pointer types (kind Method): the event types of host properties. An event value is a
// TCallback, a {code, data} pair; the descriptor reads and writes any of them as the untyped
// TMethod, so code that only knows the descriptor (the event broker, the form-text reader) can
// swap handlers without knowing the event's signature.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/callback.h"
#include "platform/rt/accessors.h"
#include "platform/rt/member.h"

namespace dral::rt {

// The untyped form of an event value: code and the object it runs for (its data).
struct TMethod {
    using CodePointer = void (*)();
    CodePointer Code = nullptr;
    void* Data = nullptr;

    friend bool operator==(const TMethod&, const TMethod&) = default;
};

inline constexpr TMethod NilMethod{};
// Both parts set.
inline bool AssignedMethod(const TMethod& method) { return method.Code && method.Data; }
inline bool SameMethod(const TMethod& a, const TMethod& b) { return a == b; }

class MethodType : public Type {
public:
    struct Access {
        TMethod (*read)(const void* at) = nullptr;
        void (*write)(void* at, TMethod method) = nullptr;
    };

    MethodType(std::string name, std::string unitName, TypeOps ops, std::vector<Param> params, TypeRef result,
               Access access)
        : Type(Kind::Method, std::move(name), std::move(unitName), ops),
          params_(std::move(params)), result_(result), access_(access) {}

    // The event's own parameters, as a handler receives them.
    const std::vector<Param>& params() const { return params_; }
    // Null for procedure events.
    const Type* resultType() const { return result_.get(); }

    TMethod read(const void* at) const { return access_.read(at); }
    void write(void* at, TMethod method) const { access_.write(at, method); }

private:
    std::vector<Param> params_;
    TypeRef result_;
    Access access_;
};

// Registers TCallback<R(A...)> as the method type `name` with its parameter names in order.
template <class R, class... A>
const MethodType& registerMethodType(std::string name, std::string unitName,
                                     std::initializer_list<std::string_view> paramNames) {
    using Event = TCallback<R(A...)>;
    if (TypeSlot<Event>::type) return static_cast<const MethodType&>(*TypeSlot<Event>::type);
    MethodType::Access access;
    access.read = [](const void* at) {
        const auto& event = *static_cast<const Event*>(at);
        return TMethod{reinterpret_cast<TMethod::CodePointer>(event.code), event.target};
    };
    access.write = [](void* at, TMethod method) {
        auto& event = *static_cast<Event*>(at);
        event.code = reinterpret_cast<typename Event::Code>(method.Code);
        event.target = method.Data;
    };
    TypeRef result{};
    if constexpr (!std::is_void_v<R>) result = typeRef<R>();
    const Type& added = TypeRegistry::instance().add(std::make_unique<MethodType>(
        std::move(name), std::move(unitName), opsFor<Event>(), detail::paramsOf<A...>(paramNames), result, access));
    TypeSlot<Event>::type = &added;
    return static_cast<const MethodType&>(added);
}

}  // namespace dral::rt
