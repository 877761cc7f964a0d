// Integers and floats to text and back, in the platform's forms: floats in general format with
// 15 significant digits ("0.1", "1E20", "1.5E-7"), the decimal separator from the settings, and
// hexadecimal integers written with a leading "$".
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/format_settings.h"
#include "platform/ustring.h"

namespace dral {

UString IntToStr(std::int64_t value);
UString UIntToStr(std::uint64_t value);

// General format, 15 significant digits: plain digits while the decimal exponent (d.ddd x 10^e) lies in
// -4..14, exponent form (mantissa, "E", "-" only for negative exponents, no leading zeros)
// otherwise. NaN and infinities give "NAN", "INF" and "-INF".
UString FloatToStr(double value, const FormatSettings& settings = CurrentFormatSettings());
// A currency amount held as a 64-bit integer scaled by 10,000: up to four decimals, trailing
// zeros dropped.
UString CurrToStr(std::int64_t scaled, const FormatSettings& settings = CurrentFormatSettings());

// Picture formatting: up to three sections "positive;negative;zero" (an empty or missing negative
// section writes the positive one after "-", a missing zero section the positive one; a value that
// rounds to zero takes the zero section). In a section "0" writes a digit or 0, "#" a digit or
// nothing, the first "." places the decimal separator, any "," turns on thousand separators,
// "E+" "E-" "e+" "e-" with up to four "0" write an exponent, quoted text is literal and other
// characters are copied. An empty format gives the general form of FloatToStr.
UString FormatFloat(std::u16string_view format, double value,
                    const FormatSettings& settings = CurrentFormatSettings());

// Text to float: optional blanks around, optional sign, digits with at most one decimal
// separator (from the settings), optional exponent "E"/"e" with optional sign. At least one
// digit; nothing else may follow.
bool TryStrToFloat(std::u16string_view text, double& value,
                   const FormatSettings& settings = CurrentFormatSettings());
// As TryStrToFloat; raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::u16string_view text, const FormatSettings& settings = CurrentFormatSettings());

// Text to Boolean: a number (as TryStrToFloat reads it) is True when not zero; otherwise "True"
// or "False" in any case. Anything else fails.
bool TryStrToBool(std::u16string_view text, bool& value,
                  const FormatSettings& settings = CurrentFormatSettings());

// Text to integer: optional leading blanks, optional sign, decimal digits or "$"/"0x" and hex
// digits; nothing may follow. Fails outside the 64-bit range.
bool TryStrToInt64(std::u16string_view text, std::int64_t& value);
// As TryStrToInt64 limited to 32 bits.
bool TryStrToInt(std::u16string_view text, std::int32_t& value);
// Raise EConvertError "'<text>' is not a valid integer value".
std::int64_t StrToInt64(std::u16string_view text);
std::int32_t StrToInt(std::u16string_view text);

}  // namespace dral
