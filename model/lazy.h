// The holder of an association: a reference (`Lazy<T*>`) or a non-owning list of entities
// (`Lazy<std::vector<T*>>`). Without a loader the value is simply there; the object manager
// installs a loader on the holders of the entities it manages, and the first read through the
// entity's getter runs it once. Reading the field through rt gives the value as it is, loaded
// or not. A loader may also bring state the holder keeps alive until the load has run (a stub
// read from a document carries its own description and source).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/callback.h"
#include "platform/rt/well_known.h"

namespace dral {

class LazyBase {
public:
    // Fills the holder (through `SetLoaded`); it may raise, and then the holder stays unloaded
    // so that a later read tries again.
    using Loader = TCallback<void(LazyBase& holder)>;

    bool IsLoaded() const { return !loader_; }
    // Marks the value as still to be loaded by `loader`.
    void SetLoader(Loader loader) {
        loader_ = loader;
        state_.reset();
    }
    // Marks the value as still to be loaded by `state->Load(holder)`; the holder (and its copies)
    // keep `state` until the load has run or another value or loader replaces it.
    template <class S>
    void SetLoader(std::shared_ptr<S> state) {
        loader_ = {[](void* target, LazyBase& holder) { static_cast<S*>(target)->Load(holder); }, state.get()};
        state_ = std::move(state);
    }

protected:
    // The loader is taken off while it runs, so a read of this holder from inside the load sees
    // the value as it is instead of starting the load again; it is put back when it raises.
    void EnsureLoaded() {
        if (!loader_) return;
        Loader loader = loader_;
        // The state lives on while its loader runs, even when the load replaces it.
        std::shared_ptr<void> state = std::move(state_);
        loader_ = {};
        try {
            loader(*this);
        } catch (...) {
            loader_ = loader;
            state_ = std::move(state);
            throw;
        }
    }
    void DropLoader() {
        loader_ = {};
        state_.reset();
    }

private:
    Loader loader_;
    std::shared_ptr<void> state_;
};

template <class T>
class Lazy : public LazyBase {
public:
    using ValueType = T;

    // The value, loading it first when a loader is waiting.
    T& Get() {
        EnsureLoaded();
        return value_;
    }
    // The value as it is, without loading.
    const T& Peek() const { return value_; }
    // Stores a value; a waiting loader is dropped, since the value set wins over the stored one.
    void Set(T value) {
        value_ = std::move(value);
        DropLoader();
    }
    // For loaders: stores the loaded value (the loader is dropped when it returns).
    void SetLoaded(T value) { value_ = std::move(value); }

private:
    T value_{};
};

}  // namespace dral

namespace dral::rt {

// A holder is described as a record named "Lazy<...>" around its value's type, so that walkers
// know the field holds an association; they reach the value through the entity metadata.
template <class T>
struct TypeMaker<Lazy<T>> {
    static const Type& make() {
        RecordBuilder<Lazy<T>> builder("Lazy<" + typeOf<T>().qualifiedName() + ">", "");
        return builder.type();
    }
};

}  // namespace dral::rt
