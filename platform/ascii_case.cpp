// ASCII-only case mapping and comparison; see ascii_case.h.
#include "platform/ascii_case.h"

namespace dral {

namespace {

// Copies the whole text, then maps each code unit in place, so the result always has the input's
// length. With AsciiLower or AsciiUpper as `map`, non-letters pass through unchanged.
template <class Char, class Map>
std::basic_string<Char> Mapped(std::basic_string_view<Char> text, Map map) {
    std::basic_string<Char> out(text);
    for (Char& c : out) c = map(c);
    return out;
}

// Compares lengths first, since folding never changes a length, then unit by unit after lowering
// both. For example, "True" and "TRUE" match, but "Ä" and "ä" do not.
template <class Char>
bool SameFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace

std::string AsciiLowerCase(std::string_view text) { return Mapped(text, AsciiLower<char>); }
std::u16string AsciiLowerCase(std::u16string_view text) { return Mapped(text, AsciiLower<char16_t>); }
std::u16string AsciiUpperCase(std::u16string_view text) { return Mapped(text, AsciiUpper<char16_t>); }

bool SameAsciiText(std::string_view a, std::string_view b) { return SameFolded(a, b); }
bool SameAsciiText(std::u16string_view a, std::u16string_view b) { return SameFolded(a, b); }

// Checks the length first, so substr never has to clip. An empty prefix always matches.
bool StartsWithAsciiText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameFolded(text.substr(0, prefix.size()), prefix);
}
bool StartsWithAsciiText(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && SameFolded(text.substr(0, prefix.size()), prefix);
}

}  // namespace dral
