// The live-object table: handles are handed out in increasing order and never reused.
#include "platform/rt/object.h"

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
};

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
}

const ClassType& Object::rtClass() const { return classOf<Object>(); }

Object* ObjectTable::resolve(Handle handle) {
    if (handle < kFirstHandle) return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto found = t.live.find(handle);
    return found == t.live.end() ? nullptr : found->second;
}

Handle ObjectTable::handleAt(const Object* address) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto found = t.byAddress.find(address);
    return found == t.byAddress.end() ? kNilHandle : found->second;
}

std::size_t ObjectTable::liveCount() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.live.size();
}

}  // namespace dral::rt
