// The data kind of a member's value, result or argument as the class registry records it. The
// first nineteen kinds of the run-time type layer map onto it ordinal for ordinal.
#pragma once

#include <cstdint>

#include "platform/rt/kinds.h"

namespace dral {

enum TdiTypeKind : std::uint8_t {
    tkNone = 0,
    tkInteger = 1,
    tkChar = 2,
    tkEnumeration = 3,
    tkFloat = 4,
    tkString = 5,
    tkSet = 6,
    tkClass = 7,
    tkMethod = 8,
    tkWChar = 9,
    tkLString = 10,
    tkWString = 11,
    tkVariant = 12,
    tkArray = 13,
    tkRecord = 14,
    tkInterface = 15,
    tkInt64 = 16,
    tkDynArray = 17,
    tkUString = 18,
};

// The kind of the same ordinal; the layer's kinds beyond tkUString (class reference, pointer,
// procedure, managed record) have no engine kind and map to tkNone.
inline TdiTypeKind MapTdiTypeKind(rt::Kind kind) {
    auto ordinal = static_cast<std::uint8_t>(kind);
    return ordinal <= tkUString ? static_cast<TdiTypeKind>(ordinal) : tkNone;
}

}  // namespace dral
