// Host callbacks: the two-word {function, target} pair through which the virtual machine calls
// every host getter, setter, method and library routine with the call at hand
// (`TdiMachineCall`, machine_call.h). Comparable, trivially copyable, no heap.
#pragma once

namespace dral {

class TdiMachineCall;

// A callback the machine calls with the call as the only argument; `target` is the object it
// acts for (may be null for free routines).
struct TMachineProc {
    using Code = void (*)(void* target, TdiMachineCall& call);
    Code code = nullptr;
    void* target = nullptr;

    void operator()(TdiMachineCall& call) const { code(target, call); }
    friend bool operator==(const TMachineProc&, const TMachineProc&) = default;
};

// The same pair stored under a parameterless type (event handlers, registry bookkeeping).
struct TGenericProc {
    using Code = void (*)();
    Code code = nullptr;
    void* target = nullptr;

    friend bool operator==(const TGenericProc&, const TGenericProc&) = default;
};

// The same pair retyped to the parameterless procedure type (never called through that type).
inline TGenericProc GenericProc(const TMachineProc& proc) {
    return {reinterpret_cast<TGenericProc::Code>(proc.code), proc.target};
}

// The inverse: a stored callback retyped back to the procedure the machine calls.
inline TMachineProc MachineProcOf(const TGenericProc& proc) {
    return {reinterpret_cast<TMachineProc::Code>(proc.code), proc.target};
}

// A callback counts as assigned when its code is set. The target may rightly be null: free
// routines bound with MakeMachineProc<f>() have none, and requiring one would make every library
// routine look unassigned.
inline bool AssignedMethod(const TMachineProc& m) { return m.code != nullptr; }
inline bool AssignedMethod(const TGenericProc& m) { return m.code != nullptr; }

// Same code and same target.
inline bool SameMethod(const TMachineProc& a, const TMachineProc& b) { return a == b; }
inline bool SameMethod(const TGenericProc& a, const TGenericProc& b) { return a == b; }

// Binds a member function `void T::f(TdiMachineCall&)` of `target` as a machine callback:
//   MakeMachineProc<&TFoo::GetBar>(foo)
template <auto Method, class T>
TMachineProc MakeMachineProc(T* target) {
    return {[](void* self, TdiMachineCall& call) { (static_cast<T*>(self)->*Method)(call); }, target};
}

// Binds a free function `void f(TdiMachineCall&)`.
template <void (*Function)(TdiMachineCall&)>
TMachineProc MakeMachineProc() {
    return {[](void*, TdiMachineCall& call) { Function(call); }, nullptr};
}

}  // namespace dral
