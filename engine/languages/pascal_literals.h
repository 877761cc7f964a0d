// Literal texts of the Pascal dialect turned into values: hexadecimal and decimal numbers,
// floating-point numbers and quoted strings with character codes. None of them depends on the
// system locale.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ustring.h"

namespace dral {

// A prefix ("$", or "0x" with `prefixLength` 2) followed by hexadecimal digits (either case),
// folded four bits per digit into 32 bits with unsigned arithmetic: digits beyond the eighth push
// the first ones out. A text no longer than its prefix gives 0.
std::int32_t HexToInt(std::u16string_view text, size_t prefixLength = 1);

// The value of a string literal's source text: quoted parts (a doubled delimiter stands for one),
// "#" decimal and "#$" hexadecimal character codes; a code that cannot be read appends ".".
UString ExtractQuotedString(std::u16string_view text, char16_t delimiter = u'\'');

// A number literal as the compiler pushes it.
struct NumberLiteral {
    enum Kind : std::uint8_t { Invalid, Integer, Unsigned, Float } kind = Invalid;
    std::int64_t integer = 0;    // Integer; Unsigned holds the same bits
    double value = 0;            // Float
};
// Reads `[+|-]digits[.digits][e[+|-]digits]`. Without fraction and exponent: a signed 64-bit
// integer, else an unsigned 64-bit one; a float otherwise. A value beyond both integer ranges,
// or a float beyond the double range, is Invalid; a float too small for a double reads as 0.
NumberLiteral ParseNumberLiteral(std::u16string_view text);

}  // namespace dral
