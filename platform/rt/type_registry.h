// The process-wide list of type descriptors, in registration order. The built-in types come
// first (created with the list), then each module's records, enumerations and classes as its
// start-up registration runs; derived types (lists, arrays, nullables) join when first used.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/rt/type.h"

namespace dral::rt {

class TypeRegistry {
public:
    static TypeRegistry& instance();

    // Takes the descriptor over and returns it; its address stays valid for the process.
    const Type& add(std::unique_ptr<Type> type);
    // The first type, in registration order, whose simple or qualified name equals `name`
    // (ASCII case ignored); nullptr when none.
    const Type* find(std::string_view name) const;
    std::vector<const Type*> types() const;

private:
    TypeRegistry();

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Type>> types_;
};

// Raises Error for a C++ type looked up before its descriptor was registered (its layer's types
// were not opened yet): "class not registered: dral::TIBF_File", the type named as the source
// spells it. `kind` is "class" or "type".
[[noreturn]] void RaiseNotRegistered(const char* kind, const std::type_info& type);

}  // namespace dral::rt
