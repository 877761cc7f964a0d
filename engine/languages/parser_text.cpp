// Text helpers of the syntax parser; see parser_text.h.
#include "engine/languages/parser_text.h"

#include "platform/ascii_case.h"
#include "platform/case_mapping.h"

namespace dral {

namespace {

// An empty text counts as ASCII; any code unit at or above 0x80 sends the text to the locale-aware
// lower-casing.
bool IsAscii(std::u16string_view s) {
    for (char16_t c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::u16string LowerCaseText(std::u16string_view s) {
    return IsAscii(s) ? AsciiLowerCase(s) : AnsiLowerCase(s);
}

bool IsSameText(std::u16string_view s1, std::u16string_view s2) {
    // With both texts ASCII, the comparison folds case in place instead of building two
    // lower-cased copies.
    if (IsAscii(s1) && IsAscii(s2)) return SameAsciiText(s1, s2);
    return LowerCaseText(s1) == LowerCaseText(s2);
}

}  // namespace dral
