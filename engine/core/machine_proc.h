// Host callbacks: the two-word {function, target} pair through which the virtual machine calls
// every host getter, setter, method and library routine. Comparable, trivially copyable, no heap.
#pragma once

namespace dral {

class TdiVirtualMachine;

// A callback the machine calls with itself as the only argument; `target` is the object it
// acts for (may be null for free routines).
struct TMachineProc {
    using Code = void (*)(void* target, TdiVirtualMachine& machine);
    Code code = nullptr;
    void* target = nullptr;

    void operator()(TdiVirtualMachine& machine) const { code(target, machine); }
    friend bool operator==(const TMachineProc&, const TMachineProc&) = default;
};

// The same pair stored under a parameterless type (event handlers, registry bookkeeping).
struct TGenericProc {
    using Code = void (*)();
    Code code = nullptr;
    void* target = nullptr;

    friend bool operator==(const TGenericProc&, const TGenericProc&) = default;
};

// Binds a member function `void T::f(TdiVirtualMachine&)` of `target` as a machine callback:
//   MakeMachineProc<&TFoo::GetBar>(foo)
template <auto Method, class T>
TMachineProc MakeMachineProc(T* target) {
    return {[](void* self, TdiVirtualMachine& machine) { (static_cast<T*>(self)->*Method)(machine); },
            target};
}

// Binds a free function `void f(TdiVirtualMachine&)`.
template <void (*Function)(TdiVirtualMachine&)>
TMachineProc MakeMachineProc() {
    return {[](void*, TdiVirtualMachine& machine) { Function(machine); }, nullptr};
}

}  // namespace dral
