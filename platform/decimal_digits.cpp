// Decimal digit strings of doubles and currency amounts.
#include "platform/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace dral {

namespace {

// Keeps two invariants: no digit string ends in 0, and zero, which has no digits, is never
// negative.
void StripTrailingZeros(DecimalDigits& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.negative = false;
}

void PutAscii(std::u16string& out, std::string_view text) {
    for (char c : text) out.push_back(static_cast<char16_t>(c));
}

}  // namespace

DecimalDigits DecimalFromDouble(double value) {
    DecimalDigits d;
    // Both 0 and -0 give the empty, non-negative zero.
    if (value == 0) return d;
    d.negative = value < 0;
    char buffer[64];
    // Scientific form with 14 digits after the point gives 15 significant digits; 123.45 is
    // written as "1.23450000000000e+02".
    auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                 kFloatDigits - 1);
    std::string text(buffer, written.ptr);  // "d.ddde+XX"
    std::size_t e_pos = text.find('e');
    for (std::size_t i = 0; i < e_pos; ++i) {
        if (text[i] != '.') d.digits.push_back(text[i]);
    }
    // The exponent of d.ddd plus one gives that of 0.ddd, so the example becomes digits "12345"
    // with exponent 3.
    d.exponent = std::atoi(text.c_str() + e_pos + 1) + 1;
    StripTrailingZeros(d);
    return d;
}

DecimalDigits DecimalFromCurrency(std::int64_t scaled) {
    DecimalDigits d;
    d.negative = scaled < 0;
    // Negating in unsigned arithmetic keeps the most negative amount from overflowing.
    std::uint64_t magnitude = d.negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    if (magnitude == 0) {
        d.negative = false;
        return d;
    }
    d.digits = std::to_string(magnitude);
    // Four of the digits are decimals: 12345 (meaning 1.2345) gives "12345" with exponent 1.
    d.exponent = static_cast<int>(d.digits.size()) - 4;
    StripTrailingZeros(d);
    return d;
}

void RoundDigits(DecimalDigits& d, int count) {
    if (count < 0) {
        d.digits.clear();
        d.negative = false;
        return;
    }
    if (static_cast<int>(d.digits.size()) <= count) return;
    // Rounding up drops trailing 9s and bumps the digit before them, and a string of all 9s
    // becomes "1" one place higher. So 999 rounded to two digits gives 1000, and 1995 rounded to
    // three gives 2000.
    bool up = d.digits[static_cast<std::size_t>(count)] >= '5';
    d.digits.resize(static_cast<std::size_t>(count));
    if (up) {
        while (!d.digits.empty() && d.digits.back() == '9') d.digits.pop_back();
        if (d.digits.empty()) {
            d.digits = "1";
            ++d.exponent;
        } else {
            ++d.digits.back();
        }
    }
    StripTrailingZeros(d);
}

char DigitAt(const DecimalDigits& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
}

std::u16string GeneralText(DecimalDigits d, int precision, const FormatSettings& settings) {
    // d is a copy, so rounding leaves the caller's digits alone; a negative precision yields "0".
    RoundDigits(d, precision);
    if (d.digits.empty()) return u"0";
    std::u16string out;
    if (d.negative) out.push_back(u'-');
    // e is the exponent in d.ddd form. At 15 digits, 1e20 has e 20 and shows "1E20", and 0.00001
    // has e -5 and shows "1E-5", while 0.0001 has e -4 and stays "0.0001".
    int e = d.exponent - 1;
    int count = static_cast<int>(d.digits.size());
    if (e >= precision || e < -4) {
        out.push_back(static_cast<char16_t>(d.digits[0]));
        if (count > 1) {
            out.push_back(settings.DecimalSeparator);
            PutAscii(out, std::string_view(d.digits).substr(1));
        }
        out.push_back(u'E');
        if (e < 0) out.push_back(u'-');
        PutAscii(out, std::to_string(std::abs(e)));
    } else if (d.exponent <= 0) {
        out.push_back(u'0');
        out.push_back(settings.DecimalSeparator);
        for (int i = d.exponent; i < 0; ++i) out.push_back(u'0');
        PutAscii(out, d.digits);
    } else {
        // DigitAt pads the integer part with zeros, so 1200, held as digits "12" with exponent 4,
        // prints as 1200.
        for (int i = 0; i < d.exponent; ++i) out.push_back(static_cast<char16_t>(DigitAt(d, i)));
        if (count > d.exponent) {
            out.push_back(settings.DecimalSeparator);
            PutAscii(out, std::string_view(d.digits).substr(static_cast<std::size_t>(d.exponent)));
        }
    }
    return out;
}

}  // namespace dral
