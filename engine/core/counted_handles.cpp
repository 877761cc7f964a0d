// The slot table behind counted object handles: one slot per counted handle, found from a value
// by its slot number and from a handle through a map; freed slots are reused.
#include "engine/core/counted_handles.h"

#include <unordered_map>
#include <vector>

namespace dral {

namespace {

struct Slot {
    std::int64_t handle = 0;
    std::int32_t holders = 0;
    CountedHandleOwner owner;
};

struct SlotTable {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;
    std::unordered_map<std::int64_t, std::uint32_t> byHandle;

    ~SlotTable() { gone = true; }
    // Values that outlive the table (static ones released at exit) find it gone and stop.
    static inline bool gone = false;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

ScriptValue MakeCountedHandleValue(std::int64_t handle, std::uint32_t slot) {
    ScriptValue v = ScriptValue::Int64(handle);
    v.managed_ = ScriptValue::kCountedHandle;
    v.slot_ = slot;
    return v;
}

ScriptValue CountedHandleValue(std::int64_t handle, CountedHandleOwner owner) {
    if (handle == 0) return ScriptValue::Int64(0);
    SlotTable& t = Table();
    auto found = t.byHandle.find(handle);
    std::uint32_t index;
    if (found != t.byHandle.end()) {
        index = found->second;
    } else {
        if (t.free.empty()) {
            index = static_cast<std::uint32_t>(t.slots.size());
            t.slots.emplace_back();
        } else {
            index = t.free.back();
            t.free.pop_back();
        }
        t.slots[index] = Slot{handle, 0, owner};
        t.byHandle.emplace(handle, index);
    }
    ++t.slots[index].holders;
    return MakeCountedHandleValue(handle, index);
}

ScriptValue HandleValue(std::int64_t handle) {
    SlotTable& t = Table();
    if (t.byHandle.empty()) return ScriptValue::Int64(handle);
    auto found = t.byHandle.find(handle);
    if (found == t.byHandle.end()) return ScriptValue::Int64(handle);
    ++t.slots[found->second].holders;
    return MakeCountedHandleValue(handle, found->second);
}

void DetachCountedHandles(const void* target) {
    for (Slot& slot : Table().slots)
        if (slot.owner.target == target) slot.owner = {};
}

std::size_t CountedHandleCount() { return Table().byHandle.size(); }

namespace counted_handles {

void AddRef(std::uint32_t slot) {
    if (SlotTable::gone) return;
    ++Table().slots[slot].holders;
}

void Release(std::uint32_t slot) {
    if (SlotTable::gone) return;
    SlotTable& t = Table();
    Slot& entry = t.slots[slot];
    if (--entry.holders > 0) return;
    // The slot is free before the owner runs: releasing the object may release further handles.
    const std::int64_t handle = entry.handle;
    const CountedHandleOwner owner = entry.owner;
    entry = Slot{};
    t.byHandle.erase(handle);
    t.free.push_back(slot);
    if (owner.release) owner.release(owner.target, handle);
}

}  // namespace counted_handles

}  // namespace dral
