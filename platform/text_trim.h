// Trimming as the usual Trim does it: blanks and control characters (every unit up to " ") at
// both ends go.
#pragma once

#include <string_view>

namespace dral {

inline std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
    return s;
}

}  // namespace dral
