// Text helpers of the syntax parser: the case-insensitive comparison that rule names, include
// names and TestInputString use.
#pragma once

#include <string>
#include <string_view>

namespace dral {

// Both texts lower-cased with the locale-aware lower-casing, then compared for equality.
bool IsSameText(std::u16string_view s1, std::u16string_view s2);

// Lower-casing that agrees with IsSameText (keys of name lookups).
std::u16string LowerCaseText(std::u16string_view s);

}  // namespace dral
