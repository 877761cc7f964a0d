// Locale-aware lower-casing of user-visible names (property names, table names and keys), the one
// ICU-based case function that every case-insensitive comparison of such names goes through.
#pragma once

#include <string>
#include <string_view>

namespace dral {

// Lower-cases `text` with the rules of the user's locale (ICU's default locale). Invalid UTF-8
// sequences come back as U+FFFD.
std::string AnsiLowerCase(std::string_view utf8);
std::u16string AnsiLowerCase(std::u16string_view utf16);

// True when both texts are equal after AnsiLowerCase.
bool AnsiSameText(std::string_view a, std::string_view b);

}  // namespace dral
