// Constant names of integer types ("clBtnFace" for a colour, "DEFAULT_CHARSET" for a character
// set), as form text writes such values: one table per registered integer type.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/rt/type.h"

namespace dral {

struct TIdentMapEntry {
    std::int32_t Value;
    const char* Name;
};

// Gives AType its constant names; the table must outlive the process (a static array).
void RegisterIntegerIdents(const rt::Type& AType, std::span<const TIdentMapEntry> AMap);
// The value of a constant name of AType (ASCII case ignored); false when AType has no such name.
[[nodiscard]] bool IdentToInteger(const rt::Type& AType, std::string_view AIdent, std::int64_t& AValue);

}  // namespace dral
