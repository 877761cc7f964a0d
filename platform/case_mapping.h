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

// Simple case folding per character for case-insensitive searching: the result has the same
// length as `text`, so a position found in it is the same position in `text` (a character whose
// folding would change its length stays as it is).
std::u16string FoldCaseKeepingLength(std::u16string_view utf16);
// Upper case, keeping the length the same way (positions found in it are positions in `utf16`).
std::u16string UpperCaseKeepingLength(std::u16string_view utf16);

// Upper-casing with the rules of the user's locale.
std::u16string AnsiUpperCase(std::u16string_view utf16);

// Locale-aware ordering (the locale's collation): negative, zero or positive. The Text form
// ignores case (and only case) differences.
int AnsiCompareStr(std::u16string_view a, std::u16string_view b);
int AnsiCompareText(std::u16string_view a, std::u16string_view b);

// True when both texts are equal after AnsiLowerCase.
bool AnsiSameText(std::string_view a, std::string_view b);

}  // namespace dral
