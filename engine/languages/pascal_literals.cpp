// Literal conversions of the Pascal dialect; see pascal_literals.h.
#include "engine/languages/pascal_literals.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

#include "platform/hex_digit.h"

namespace dral {

namespace {

// A decimal or "$" hexadecimal character code as a 32-bit integer; false when it cannot be read.
bool ReadCharCode(std::u16string_view code, std::uint32_t& value) {
    // Empty text and a lone "$" both fail, so "#" or "#$" with no digits counts as unreadable.
    if (code.empty()) return false;
    if (code[0] == u'$') {
        code.remove_prefix(1);
        if (code.empty()) return false;
        std::uint64_t v = 0;
        for (char16_t c : code) {
            int d = HexDigit(c);
            if (d < 0) return false;
            v = v * 16 + static_cast<std::uint64_t>(d);
            // Checked after each digit, so the 64-bit sum never overflows: "$41" gives 65, while
            // "$100000000" exceeds 32 bits and fails.
            if (v > 0xFFFFFFFFu) return false;
        }
        value = static_cast<std::uint32_t>(v);
        return true;
    }
    std::int64_t v = 0;
    for (char16_t c : code) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
        // Decimal codes stop at the signed 32-bit maximum, a lower limit than the hex branch's; a
        // sign is refused since '+' and '-' are not digits.
        if (v > std::numeric_limits<std::int32_t>::max()) return false;
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

std::int32_t HexToInt(std::u16string_view text, size_t prefixLength) {
    if (text.size() <= prefixLength) return 0;
    std::uint32_t value = 0;
    for (size_t i = prefixLength; i < text.size(); ++i) {
        int d = HexDigit(text[i]);
        // A non-hex unit counts as 0 and the shift drops bits beyond 32, so "$1G" gives 16,
        // "$123456789" gives 0x23456789 and "$FFFFFFFF" casts to -1.
        value = (value << 4) | static_cast<std::uint32_t>(d < 0 ? 0 : d);
    }
    return static_cast<std::int32_t>(value);
}

UString ExtractQuotedString(std::u16string_view text, char16_t delimiter) {
    std::u16string out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char16_t c = text[i];
        if (c == delimiter) {
            ++i;
            while (i < n) {
                if (text[i] == delimiter) {
                    // A doubled delimiter adds one delimiter and stays in the run, so 'it''s'
                    // gives it's; a run with no closing delimiter takes the rest of the text.
                    if (i + 1 < n && text[i + 1] == delimiter) {
                        out.push_back(delimiter);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out.push_back(text[i++]);
            }
        } else if (c == u'#') {
            size_t start = ++i;
            // A code ends at the next "#", "$" or delimiter; the "$" right after "#" marks hex.
            if (i < n && text[i] == u'$') ++i;
            while (i < n && text[i] != u'#' && text[i] != u'$' && text[i] != delimiter) ++i;
            std::uint32_t code = 0;
            // Only the low 16 bits are kept, so "#$10041" gives 'A'; a "#" followed directly by a
            // delimiter gives an empty code and appends ".".
            if (ReadCharCode(text.substr(start, i - start), code))
                out.push_back(static_cast<char16_t>(code & 0xFFFFu));
            else
                out.push_back(u'.');
        } else {
            // Text outside quotes and codes does not occur in literals the grammar accepts.
            ++i;
        }
    }
    return UString(out);
}

NumberLiteral ParseNumberLiteral(std::u16string_view text) {
    NumberLiteral result;
    std::string ascii;
    ascii.reserve(text.size());
    bool isFloat = false;
    for (char16_t c : text) {
        // Any non-ASCII unit makes the literal Invalid; a '.', 'e' or 'E' anywhere routes it to
        // the float branch.
        if (c > 127) return result;
        if (c == u'.' || c == u'e' || c == u'E') isFloat = true;
        ascii.push_back(static_cast<char>(c));
    }
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    bool negative = false;
    if (first < last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // A bare sign is Invalid. The sign is stripped here because from_chars does not take a leading
    // '+'.
    if (first == last) return result;

    if (!isFloat) {
        std::uint64_t magnitude = 0;
        auto [end, ec] = std::from_chars(first, last, magnitude);
        if (ec != std::errc() || end != last) return result;
        if (!negative && magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            result.kind = NumberLiteral::Integer;
            result.integer = static_cast<std::int64_t>(magnitude);
        } else if (negative && magnitude <= std::uint64_t{1} << 63) {
            result.kind = NumberLiteral::Integer;
            result.integer = static_cast<std::int64_t>(~magnitude + 1);
        } else if (!negative) {
            result.kind = NumberLiteral::Unsigned;
            result.integer = static_cast<std::int64_t>(magnitude);
        }
        return result;
    }

    double value = 0;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // Tested before the error code because on out-of-range from_chars still consumes the whole
    // number and leaves `value` unmodified.
    if (end != last) return result;
    if (ec == std::errc::result_out_of_range) {
        // Out of range is overflow or underflow: the order of magnitude of the mantissa plus the
        // exponent tells which. Underflow reads as zero, as a conversion to double rounds it.
        std::string_view s(first, static_cast<size_t>(last - first));
        size_t ePos = s.find_first_of("eE");
        std::string_view mantissa = s.substr(0, ePos);
        long long exponent = 0;
        if (ePos != std::string_view::npos) {
            std::string_view e = s.substr(ePos + 1);
            bool eNeg = !e.empty() && e[0] == '-';
            if (!e.empty() && (e[0] == '-' || e[0] == '+')) e.remove_prefix(1);
            // Once the exponent reaches 100000000 it stops growing, which keeps it within long
            // long.
            for (char d : e) exponent = exponent < 100000000 ? exponent * 10 + (d - '0') : exponent;
            if (eNeg) exponent = -exponent;
        }
        size_t dot = mantissa.find('.');
        std::string_view whole = mantissa.substr(0, dot);
        long long magnitude = 0;  // decimal order of the first non-zero digit, plus one
        size_t nz = whole.find_first_not_of('0');
        if (nz != std::string_view::npos) {
            magnitude = static_cast<long long>(whole.size() - nz);
        } else if (dot != std::string_view::npos) {
            std::string_view frac = mantissa.substr(dot + 1);
            size_t fz = frac.find_first_not_of('0');
            // An all-zero mantissa gets -1000000000, which the capped exponent (always below
            // 1000000000) can never lift above 0.
            magnitude = fz == std::string_view::npos ? -1000000000LL : -static_cast<long long>(fz);
        }
        // Example: "12.5e400" has magnitude 2 and 2 + 400 > 0, so Invalid; "0.0001e-400" has
        // magnitude -3, giving -403, so it reads as 0.
        if (magnitude + exponent > 0) return result;
        value = 0;
    } else if (ec != std::errc()) {
        return result;
    }
    result.kind = NumberLiteral::Float;
    // The sign was stripped before parsing and is applied here, so "-0.0" gives negative zero.
    result.value = negative ? -value : value;
    return result;
}

}  // namespace dral
