// A reference to a class-registry entry that cannot dangle: it keeps the entry's object handle
// and resolves it on use, so an entry removed meanwhile (a script unit unregistering its class)
// reads as nil.
#pragma once

#include "platform/rt/object.h"

namespace dral {

class TdiClass;

class TdiClassLink {
public:
    TdiClassLink() = default;
    TdiClassLink(TdiClass* entry) { *this = entry; }
    TdiClassLink& operator=(TdiClass* entry);

    TdiClass* get() const;
    explicit operator bool() const { return get() != nullptr; }
    rt::Handle handle() const { return handle_; }

private:
    rt::Handle handle_ = rt::kNilHandle;
};

}  // namespace dral
