// Numbers as decimal digit strings, the common ground of Format and FormatFloat: floats become at
// most 15 significant digits (as FloatToStr shows them), currency amounts their exact digits,
// and rounding works half up on those decimal digits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/format_settings.h"

namespace dral {

// value = 0.digits x 10^exponent; no leading or trailing zeros, so zero has no digits and is
// never negative.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

inline constexpr int kFloatDigits = 15;

// A finite double.
DecimalDigits DecimalFromDouble(double value);
// A currency amount scaled by 10,000.
DecimalDigits DecimalFromCurrency(std::int64_t scaled);
// Keeps the first `count` digits (none when count < 0), rounding half up on the next one.
void RoundDigits(DecimalDigits& d, int count);
// The digit at `index` (0 is the first), '0' outside the digits.
char DigitAt(const DecimalDigits& d, int index);
// General form with `precision` significant digits: plain while the exponent of d.ddd lies in
// -4..precision-1, else "dE[-]x".
std::u16string GeneralText(DecimalDigits d, int precision, const FormatSettings& settings);

}  // namespace dral
