// Source positions of compiled code: one 32-bit value holds the 1-based line in bits 0-19 and
// the 1-based column in bits 20-31. These decode it to 0-based line and column.
#pragma once

#include <cstdint>

namespace dral {

inline std::int32_t LineNumberFromDebugInfo(std::int32_t debug_info) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(debug_info) & 0xFFFFFu) - 1;
}

inline std::int32_t ColNumberFromDebugInfo(std::int32_t debug_info) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(debug_info) >> 20) - 1;
}

}  // namespace dral
