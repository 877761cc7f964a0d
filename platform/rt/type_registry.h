// The process-wide list of type descriptors, in registration order. The built-in types come
// first (created with the list), then each module's records, enumerations and classes as its
// start-up registration runs; derived types (lists, arrays, nullables) join when first used.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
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

}  // namespace dral::rt
