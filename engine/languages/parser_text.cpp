// Text helpers of the syntax parser; see parser_text.h.
#include "engine/languages/parser_text.h"

#include "platform/case_mapping.h"

namespace dral {

namespace {

bool IsAscii(std::u16string_view s) {
    for (char16_t c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::u16string LowerCaseText(std::u16string_view s) {
    if (!IsAscii(s)) return AnsiLowerCase(s);
    std::u16string out(s);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return out;
}

bool IsSameText(std::u16string_view s1, std::u16string_view s2) {
    if (IsAscii(s1) && IsAscii(s2)) {
        if (s1.size() != s2.size()) return false;
        for (size_t i = 0; i < s1.size(); ++i) {
            char16_t a = s1[i], b = s2[i];
            if (a >= u'A' && a <= u'Z') a = char16_t(a + 32);
            if (b >= u'A' && b <= u'Z') b = char16_t(b + 32);
            if (a != b) return false;
        }
        return true;
    }
    return LowerCaseText(s1) == LowerCaseText(s2);
}

}  // namespace dral
