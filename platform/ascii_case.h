// Case of the ASCII letters only: A-Z and a-z change, every other code unit stays as it is.
// Registry names, keywords, directives, format letters and key words such as "True" compare this
// way; locale-aware case is case_mapping.h's.
#pragma once

#include <string>
#include <string_view>

namespace dral {

// One code unit (char, unsigned char or char16_t).
template <class Char>
constexpr Char AsciiUpper(Char c) {
    return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - ('a' - 'A')) : c;
}
template <class Char>
constexpr Char AsciiLower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c + ('a' - 'A')) : c;
}
template <class Char>
constexpr bool IsAsciiLetter(Char c) {
    return (c >= Char('A') && c <= Char('Z')) || (c >= Char('a') && c <= Char('z'));
}

// Whole texts (the result as long as the input), then comparisons once ASCII letters are folded:
// SameAsciiText for equality, StartsWithAsciiText for `text` beginning with `prefix`.
std::string AsciiLowerCase(std::string_view text);
std::u16string AsciiLowerCase(std::u16string_view text);
std::u16string AsciiUpperCase(std::u16string_view text);
bool SameAsciiText(std::string_view a, std::string_view b);
bool SameAsciiText(std::u16string_view a, std::u16string_view b);
bool StartsWithAsciiText(std::string_view text, std::string_view prefix);
bool StartsWithAsciiText(std::u16string_view text, std::u16string_view prefix);

}  // namespace dral
