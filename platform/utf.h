// Conversion between UTF-8 (data at rest) and UTF-16 (script text). Lossless for valid input;
// each invalid sequence (or lone surrogate) becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace dral {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace dral
