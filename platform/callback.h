// Bound callbacks: a two-word {function, target} pair for events and handlers, comparable and
// free of heap use, so hot paths never go through std::function.
#pragma once

#include <utility>

namespace dral {

template <class Signature>
struct TCallback;

// A callback of signature R(Args...) acting for `target` (may be null for free functions).
template <class R, class... Args>
struct TCallback<R(Args...)> {
    using Code = R (*)(void* target, Args... args);
    Code code = nullptr;
    void* target = nullptr;

    explicit operator bool() const { return code != nullptr; }
    R operator()(Args... args) const { return code(target, std::forward<Args>(args)...); }
    friend bool operator==(const TCallback&, const TCallback&) = default;
};

// Deduces the signature from the member-function pointer; MakeCallback below is the entry point.
// The target is stored as the class that declares the method, so a derived object binds the
// methods it inherits.
template <auto Method, class T, class C, class R, class... Args>
TCallback<R(Args...)> MakeCallbackImpl(T* target, R (C::*)(Args...)) {
    C* owner = target;
    return {[](void* self, Args... args) -> R {
                return (static_cast<C*>(self)->*Method)(std::forward<Args>(args)...);
            },
            owner};
}

// MakeCallback<&TFoo::Handler>(foo): a callback that calls foo->Handler(args...).
template <auto Method, class T>
auto MakeCallback(T* target) {
    return MakeCallbackImpl<Method>(target, Method);
}

}  // namespace dral
