// Object handles whose holders are counted: a script value made for such a handle (kind
// varInt64, the handle as payload, so every reader sees a plain handle) holds one count of the
// handle's slot; when the last of them goes, the slot's owner is told to release the object.
// The counts are single-threaded, like those of texts and arrays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/value.h"

namespace dral {

// Told once, when no counted value holds the handle any more.
struct CountedHandleOwner {
    void (*release)(void* target, std::int64_t handle) = nullptr;
    void* target = nullptr;
};

// Starts counting the values of `handle` (kept by `owner`) and returns the first one. A handle
// counted already keeps its owner and gets one more holder.
ScriptValue CountedHandleValue(std::int64_t handle, CountedHandleOwner owner);
// A value for `handle`: a counted one while the handle is counted, else a plain Int64.
ScriptValue HandleValue(std::int64_t handle);
// The owner goes: its handles stay counted, but their last release tells nobody.
void DetachCountedHandles(const void* target);
// Handles counted at the moment (for tests).
std::size_t CountedHandleCount();

// The value's side of the counting.
ScriptValue MakeCountedHandleValue(std::int64_t handle, std::uint32_t slot);
namespace counted_handles {
void AddRef(std::uint32_t slot);
void Release(std::uint32_t slot);
}  // namespace counted_handles

}  // namespace dral
