// The live-object table: handles are handed out in increasing order and never reused.
#include "platform/rt/object.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/rt/type_of.h"

namespace dral::rt {
namespace {

struct Table {
    std::mutex mutex;
    Handle next = kFirstHandle;
    std::unordered_map<Handle, Object*> live;
    std::unordered_map<const Object*, Handle> byAddress;
    // Objects destroyed so far; raised under the lock, read without it.
    std::atomic<std::uint64_t> destroyed{0};
};

// The last handle a thread resolved to a live object, and the destroyed count it was found at.
// Handles are never reused, so while no object has been destroyed since, the handle still names
// that object: code calling members of one object in a loop skips the lock and the search.
struct LastResolved {
    Handle handle = kNilHandle;
    Object* object = nullptr;
    std::uint64_t destroyed = 0;
};
thread_local LastResolved lastResolved;

Table& table() {
    static Table instance;
    return instance;
}

Handle enter(Object* object) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Handle handle = t.next++;
    t.live.emplace(handle, object);
    t.byAddress[object] = handle;
    return handle;
}

}  // namespace

Object::Object() : handle_(enter(this)) {}

Object::Object(const Object&) : handle_(enter(this)) {}

Object::~Object() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.live.erase(handle_);
    t.byAddress.erase(this);
    t.destroyed.fetch_add(1, std::memory_order_release);
}

const ClassType& Object::rtClass() const { return classOf<Object>(); }

Object* ObjectTable::resolve(Handle handle) {
    if (handle < kFirstHandle) return nullptr;
    Table& t = table();
    LastResolved& last = lastResolved;
    if (handle == last.handle && t.destroyed.load(std::memory_order_acquire) == last.destroyed) return last.object;
    std::lock_guard lock(t.mutex);
    auto found = t.live.find(handle);
    if (found == t.live.end()) return nullptr;
    last = {handle, found->second, t.destroyed.load(std::memory_order_relaxed)};
    return found->second;
}

Handle ObjectTable::handleAt(const Object* address) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto found = t.byAddress.find(address);
    return found == t.byAddress.end() ? kNilHandle : found->second;
}

}  // namespace dral::rt
