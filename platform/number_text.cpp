// Number text: integers and floats to text and back.
#include "platform/number_text.h"

#include <cmath>
#include <charconv>
#include <cstdlib>
#include <system_error>
#include <limits>
#include <string>

#include "platform/ascii_case.h"
#include "platform/exception.h"
#include "platform/hex_digit.h"

namespace dral {

namespace {

// This is both the count of significant digits and the decimal exponent from which FloatToStr
// switches to E notation.
constexpr int kGeneralPrecision = 15;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

UString Quoted(const char* before, std::u16string_view text, const char* after) {
    UString message = UString::FromUtf8(before);
    message.Append(text);
    message.Append(UString::FromUtf8(after));
    return message;
}

}  // namespace

// to_string yields only ASCII digits and '-', so the Latin-1 conversion is exact.
UString IntToStr(std::int64_t value) {
    std::string digits = std::to_string(value);
    return UString::FromLatin1(digits);
}

UString UIntToStr(std::uint64_t value) { return UString::FromLatin1(std::to_string(value)); }

UString FloatToStr(double value, const FormatSettings& settings) {
    if (std::isnan(value)) return UString(u"NAN");
    if (std::isinf(value)) return UString(value < 0 ? u"-INF" : u"INF");
    // Both +0.0 and -0.0 compare equal to 0 and give "0", since the digit path below cannot handle
    // zero.
    if (value == 0) return UString(u"0");

    // 15 significant digits, correctly rounded, independent of the C locale: "d.ddde+XX".
    char buffer[64];
    // One leading digit plus 14 after the point gives 15 significant digits. For example, 1234.5
    // becomes "1.23450000000000e+03".
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                 kGeneralPrecision - 1);
    std::string text(buffer, written.ptr);
    bool negative = text[0] == '-';
    std::size_t start = negative ? 1 : 0;
    std::size_t e_pos = text.find('e');
    std::string digits;
    for (std::size_t i = start; i < e_pos; ++i) {
        if (text[i] != '.') digits.push_back(text[i]);
    }
    // atoi reads "+03" as 3. The loop after this strips trailing zeros, so 1234.5 leaves digits
    // "12345".
    int exponent = std::atoi(text.c_str() + e_pos + 1);  // value = d.ddd x 10^exponent
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::u16string out;
    if (negative) out.push_back(u'-');
    auto put = [&out](char c) { out.push_back(static_cast<char16_t>(c)); };
    // Exponent 15 or more, or below -4, gives E notation: 1e15 gives "1E15" and 0.00001 gives
    // "1E-5", but 0.0001 (exponent -4) stays fixed.
    if (exponent >= kGeneralPrecision || exponent < -4) {
        put(digits[0]);
        if (digits.size() > 1) {
            out.push_back(settings.DecimalSeparator);
            for (std::size_t i = 1; i < digits.size(); ++i) put(digits[i]);
        }
        put('E');
        if (exponent < 0) put('-');
        for (char c : std::to_string(std::abs(exponent))) put(c);
    } else if (exponent < 0) {
        put('0');
        out.push_back(settings.DecimalSeparator);
        // Puts one zero for each place between the point and the first digit: 0.0025 has exponent
        // -3, which puts two zeros, giving "0.0025".
        for (int i = -1; i > exponent; --i) put('0');
        for (char c : digits) put(c);
    } else {
        // For 1234.5 (exponent 3) this takes four integer digits, "1234", then ".5". For 1e14 the
        // single digit is padded with 14 zeros and no separator follows.
        auto integer_digits = static_cast<std::size_t>(exponent) + 1;
        for (std::size_t i = 0; i < integer_digits; ++i) put(i < digits.size() ? digits[i] : '0');
        if (digits.size() > integer_digits) {
            out.push_back(settings.DecimalSeparator);
            for (std::size_t i = integer_digits; i < digits.size(); ++i) put(digits[i]);
        }
    }
    return UString(out);
}

// scaled holds the value times 10000. For example, 12345 gives "1.2345" and -15000 gives "-1.5".
UString CurrToStr(std::int64_t scaled, const FormatSettings& settings) {
    bool negative = scaled < 0;
    // Unsigned negation makes the minimum int64 value's magnitude exact, with no signed overflow.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::uint64_t whole = magnitude / 10000;
    std::uint64_t fraction = magnitude % 10000;
    std::u16string out;
    if (negative) out.push_back(u'-');
    for (char c : std::to_string(whole)) out.push_back(static_cast<char16_t>(c));
    if (fraction != 0) {
        // Adding 10000 and dropping the leading 1 pads the fraction to four digits: 50 becomes
        // "0050", then "005" once trailing zeros go. The fraction is nonzero here, so stripping
        // always stops before the string is empty.
        std::string decimals = std::to_string(fraction + 10000).substr(1);
        while (decimals.back() == '0') decimals.pop_back();
        out.push_back(settings.DecimalSeparator);
        for (char c : decimals) out.push_back(static_cast<char16_t>(c));
    }
    return UString(out);
}

// Accepts surrounding blanks, an optional sign, digits with an optional separator and fraction (so
// "1." and ".5" pass), and an optional exponent with at least one digit. Nothing else is accepted,
// including '.' when the separator is something else, or INF and NAN.
bool TryStrToFloat(std::u16string_view text, double& value, const FormatSettings& settings) {
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && IsBlank(text[i])) ++i;
    while (end > i && IsBlank(text[end - 1])) --end;
    std::string ascii;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(static_cast<char>(text[i++]));
    bool any_digit = false;
    while (i < end && text[i] >= u'0' && text[i] <= u'9') {
        ascii.push_back(static_cast<char>(text[i++]));
        any_digit = true;
    }
    // The separator is rewritten to '.' because from_chars reads only that.
    if (i < end && text[i] == settings.DecimalSeparator) {
        ascii.push_back('.');
        ++i;
        while (i < end && text[i] >= u'0' && text[i] <= u'9') {
            ascii.push_back(static_cast<char>(text[i++]));
            any_digit = true;
        }
    }
    if (!any_digit) return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(static_cast<char>(text[i++]));
        bool exponent_digit = false;
        while (i < end && text[i] >= u'0' && text[i] <= u'9') {
            ascii.push_back(static_cast<char>(text[i++]));
            exponent_digit = true;
        }
        if (!exponent_digit) return false;
    }
    if (i != end) return false;
    double result = 0;
    const char* first = ascii.c_str();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    auto parsed = std::from_chars(first, ascii.c_str() + ascii.size(), result);
    // from_chars leaves result untouched on a range error. The sign of the exponent then tells the
    // cases apart: "1e-400" gives a signed zero, while "1e400" fails.
    if (parsed.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is no valid number.
        if (ascii.find("e-") == std::string::npos) return false;
        result = ascii[0] == '-' ? -0.0 : 0.0;
    } else if (parsed.ec != std::errc()) {
        return false;
    }
    value = result;
    return true;
}

double StrToFloat(std::u16string_view text, const FormatSettings& settings) {
    double value = 0;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError(Quoted("'", text, "' is not a valid floating point value"));
    return value;
}

// The numeric reading comes first, so any nonzero number, such as "2.5", is true and "0e5" is
// false. Only non-numeric text is compared with the two words.
bool TryStrToBool(std::u16string_view text, bool& value, const FormatSettings& settings) {
    double number = 0;
    if (TryStrToFloat(text, number, settings)) {
        value = number != 0;
        return true;
    }
    if (SameAsciiText(text, u"TRUE")) {
        value = true;
        return true;
    }
    if (SameAsciiText(text, u"FALSE")) {
        value = false;
        return true;
    }
    return false;
}

// Leading blanks are skipped, but a trailing blank fails as a non-digit. The sign comes before the
// '$' or "0x" prefix, and a prefix with no digits after it fails.
bool TryStrToInt64(std::u16string_view text, std::int64_t& value) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) return false;
    // Accumulate the magnitude; hex may fill all 64 bits (as the platform reads "$FFFFFFFFFFFFFFFF").
    std::uint64_t magnitude = 0;
    // A decimal magnitude of up to 2^63 is allowed so that "-9223372036854775808" fits. Positive
    // 2^63 is rejected after the loop.
    const std::uint64_t limit = base == 16 ? std::numeric_limits<std::uint64_t>::max()
                                           : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    for (; i < text.size(); ++i) {
        int digit = HexDigit(text[i]);
        if (digit < 0 || digit >= base) return false;
        // This tests magnitude*base+digit > limit without overflowing. With the decimal limit 2^63
        // and magnitude 922337203685477580, the digit 8 passes (reaching 2^63) but 9 fails.
        if (magnitude > (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) return false;
        magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    if (base == 10 && !negative && magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return false;
    // Negation wraps, so 2^63 becomes the minimum int64 value, and hex "$FFFFFFFFFFFFFFFF" is read
    // as -1.
    auto bits = negative ? 0 - magnitude : magnitude;
    value = static_cast<std::int64_t>(bits);
    return true;
}

// Hex is detected by a '$', 'x' or 'X' anywhere in the text. Since TryStrToInt64 has already
// accepted the text, these can only come from the prefix.
bool TryStrToInt(std::u16string_view text, std::int32_t& value) {
    std::int64_t wide = 0;
    if (!TryStrToInt64(text, wide)) return false;
    // Hex text may spell a negative 32-bit value through its top bit ("$FFFFFFFF" is -1).
    bool is_hex = text.find(u'$') != std::u16string_view::npos || text.find(u'x') != std::u16string_view::npos ||
                  text.find(u'X') != std::u16string_view::npos;
    // Casting through uint32 gives the top bit as the sign: "$80000000" gives the minimum int32
    // value. Decimal "4294967295" falls through and fails the range test.
    if (is_hex && wide >= 0 && wide <= 0xFFFFFFFFll) {
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
        return true;
    }
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(wide);
    return true;
}

std::int64_t StrToInt64(std::u16string_view text) {
    std::int64_t value = 0;
    if (!TryStrToInt64(text, value)) throw EConvertError(Quoted("'", text, "' is not a valid integer value"));
    return value;
}

std::int32_t StrToInt(std::u16string_view text) {
    std::int32_t value = 0;
    if (!TryStrToInt(text, value)) throw EConvertError(Quoted("'", text, "' is not a valid integer value"));
    return value;
}

}  // namespace dral
