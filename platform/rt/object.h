// The base of every host object and the live-object table. Each object gets a handle when it is
// made and leaves the table when it is destroyed; script values carry handles, never addresses,
// so a stale handle resolves to nothing instead of reaching whatever now lives at the address.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dral::rt {

class ClassType;

using Handle = std::uint64_t;

inline constexpr Handle kNilHandle = 0;
// Handles start at 2^32 so that an ordinary 32-bit integer is never taken for an object.
inline constexpr Handle kFirstHandle = Handle(1) << 32;

class Object {
public:
    Object();
    // A copy is a new object with a handle of its own.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    Handle handle() const { return handle_; }
    // The most derived registered class of this object (see DRAL_RT_CLASS).
    virtual const ClassType& rtClass() const;

private:
    Handle handle_;
};

// Resolves live handles. Objects may be made on a worker thread while the user-interface
// thread resolves others, so the table is locked.
class ObjectTable {
public:
    // The live object with that handle, or nullptr for nil, unknown and freed handles.
    static Object* resolve(Handle handle);
    // The handle of the live object at that address; nil for any other address. The address is
    // only compared, never followed, so any pointer may be asked about.
    static Handle handleAt(const Object* address);
};

inline Handle handleOf(const Object* object) { return object ? object->handle() : kNilHandle; }

}  // namespace dral::rt

// Declares inside a host class that its run-time class is the one registered for it.
#define DRAL_RT_CLASS(T)                                                                       \
public:                                                                                        \
    const ::dral::rt::ClassType& rtClass() const override { return ::dral::rt::classOf<T>(); }
