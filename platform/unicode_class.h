// Unicode character classes of single UTF-16 units, for identifiers that may hold letters and
// digits beyond ASCII.
#pragma once

namespace dral {

// ICU's alphabetic and decimal-digit properties.
bool IsUnicodeLetter(char16_t c);
bool IsUnicodeDigit(char16_t c);

}  // namespace dral
