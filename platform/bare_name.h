// Whether a name that came from outside (a service, an archive, a script) is a bare file name:
// not empty, not "." or "..", without "/", "\" or NUL. Only bare names are joined to folders.
#pragma once

#include <string_view>

namespace dral {

template <class Char>
bool IsBareName(std::basic_string_view<Char> name) {
    static constexpr Char kSeparators[] = {Char('/'), Char('\\'), Char(0)};
    if (name.empty()) return false;
    if (name.size() <= 2 && name.find_first_not_of(Char('.')) == std::basic_string_view<Char>::npos) return false;
    return name.find_first_of(std::basic_string_view<Char>(kSeparators, 3)) == std::basic_string_view<Char>::npos;
}

}  // namespace dral
