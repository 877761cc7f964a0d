// Format: parses each specifier, checks its argument's tag, and writes numbers from their
// decimal digits (decimal_digits.h).
#include "platform/format_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/ascii_case.h"
#include "platform/decimal_digits.h"
#include "platform/exception.h"

namespace dral {

namespace {

// Cap on the significant digits of "e" and on the decimals of "f", "n" and "m"; larger precisions
// are clamped to it, not refused.
constexpr int kMaxFloatPrecision = 18;
// Widths and precisions above this are refused: they would only build huge strings.
constexpr int kMaxWidth = 1 << 20;

// Widens each byte to one UTF-16 unit, so it suits only ASCII text such as to_string output.
void PutAscii(std::u16string& out, std::string_view text) {
    for (char c : text) out.push_back(static_cast<char16_t>(c));
}

// "d.ddd" with `precision` significant digits, "E", the exponent's sign and at least three digits.
std::u16string Scientific(DecimalDigits d, int precision, const FormatSettings& settings) {
    RoundDigits(d, precision);
    std::u16string out;
    if (d.negative) out.push_back(u'-');
    out.push_back(static_cast<char16_t>(DigitAt(d, 0)));
    if (precision > 1) {
        out.push_back(settings.DecimalSeparator);
        for (int i = 1; i < precision; ++i) out.push_back(static_cast<char16_t>(DigitAt(d, i)));
    }
    // The value reads as 0.digits times ten to the exponent, so the first digit's power is
    // exponent - 1: 1234.5 (digits "12345", exponent 4) at precision 3 rounds to "123" and prints
    // "1.23E+003"; a zero with no digits gets exponent 0.
    int e = d.digits.empty() ? 0 : d.exponent - 1;
    out.push_back(u'E');
    out.push_back(e < 0 ? u'-' : u'+');
    std::string digits = std::to_string(std::abs(e));
    // Pads the exponent with zeros to three digits: 5 gives "005", while 1234 stays "1234".
    for (std::size_t i = digits.size(); i < 3; ++i) out.push_back(u'0');
    PutAscii(out, digits);
    return out;
}

// Fixed decimals, optionally with thousand separators; the sign is left to the caller so that
// money can place it. Numbers with more integer digits than a float holds use the general form.
std::u16string FixedMagnitude(DecimalDigits d, int decimals, bool thousands, const FormatSettings& settings) {
    d.negative = false;
    // Integer parts longer than kFloatDigits switch to GeneralText, which then ignores both
    // `decimals` and `thousands`.
    if (d.exponent > kFloatDigits) return GeneralText(d, kFloatDigits, settings);
    // Rounds to the integer digits plus the decimals: 1234.567 with 2 decimals has exponent 4,
    // keeps 6 digits "123457" and prints "1234.57".
    RoundDigits(d, d.exponent + decimals);
    std::u16string out;
    // An exponent of zero or below means the value is under one, so the integer part is a single
    // "0".
    if (d.digits.empty() || d.exponent <= 0) {
        out.push_back(u'0');
    } else {
        for (int i = 0; i < d.exponent; ++i) {
            // A separator goes before digit i when the digits left are a multiple of three: seven
            // integer digits get them before i = 1 and i = 4, "1,234,567"; a ThousandSeparator of
            // 0 turns grouping off.
            if (thousands && i > 0 && (d.exponent - i) % 3 == 0 && settings.ThousandSeparator != 0)
                out.push_back(settings.ThousandSeparator);
            out.push_back(static_cast<char16_t>(DigitAt(d, i)));
        }
    }
    if (decimals > 0) {
        out.push_back(settings.DecimalSeparator);
        // Digit index i sits i places after the point's start, so fractional digits begin at index
        // exponent; 0.05 (digits "5", exponent -1) with 2 decimals reads indices -1 and 0.
        int start = d.digits.empty() ? 0 : d.exponent;
        for (int i = 0; i < decimals; ++i) out.push_back(static_cast<char16_t>(d.digits.empty() ? '0' : DigitAt(d, start + i)));
    }
    return out;
}

// Repeats FixedMagnitude's rounding so callers can drop the sign of a negative that prints as
// zero: -0.004 with 2 decimals gives "0.00", not "-0.00".
bool IsZeroAfterRounding(DecimalDigits d, int decimals) {
    if (d.exponent > kFloatDigits) return d.digits.empty();
    RoundDigits(d, d.exponent + decimals);
    return d.digits.empty();
}

std::u16string Fixed(const DecimalDigits& d, int decimals, bool thousands, const FormatSettings& settings) {
    std::u16string magnitude = FixedMagnitude(d, decimals, thousands, settings);
    if (d.negative && !IsZeroAfterRounding(d, decimals)) return u"-" + magnitude;
    return magnitude;
}

// Positive amounts and amounts that round to zero use CurrencyFormat; negatives use NegCurrFormat.
// Out-of-range settings fall to the default layouts, "$1" and "($1)". The amount always carries
// thousand separators.
std::u16string Money(const DecimalDigits& d, int decimals, const FormatSettings& settings) {
    std::u16string amount = FixedMagnitude(d, decimals, true, settings);
    std::u16string symbol(settings.CurrencyString.View());
    if (!d.negative || IsZeroAfterRounding(d, decimals)) {
        switch (settings.CurrencyFormat) {
            case 1: return amount + symbol;
            case 2: return symbol + u" " + amount;
            case 3: return amount + u" " + symbol;
            default: return symbol + amount;
        }
    }
    switch (settings.NegCurrFormat) {
        case 1: return u"-" + symbol + amount;
        case 2: return symbol + u"-" + amount;
        case 3: return symbol + amount + u"-";
        case 4: return u"(" + amount + symbol + u")";
        case 5: return u"-" + amount + symbol;
        case 6: return amount + u"-" + symbol;
        case 7: return amount + symbol + u"-";
        case 8: return u"-" + amount + u" " + symbol;
        case 9: return u"-" + symbol + u" " + amount;
        case 10: return amount + u" " + symbol + u"-";
        case 11: return symbol + u" " + amount + u"-";
        case 12: return symbol + u" -" + amount;
        case 13: return amount + u"- " + symbol;
        case 14: return u"(" + symbol + u" " + amount + u")";
        case 15: return u"(" + amount + u" " + symbol + u")";
        default: return u"(" + symbol + amount + u")";
    }
}

// Writes the magnitude in base 10 or 16, zero-padded on the left to min_digits (a negative
// min_digits adds none), with hex letters in upper case: 255, base 16, 4 digits gives "00FF". A
// 64-bit value needs at most 20 characters, so the buffer suffices.
std::u16string Digits(std::uint64_t magnitude, int base, int min_digits) {
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    std::u16string out;
    for (int i = static_cast<int>(written.ptr - buffer); i < min_digits; ++i) out.push_back(u'0');
    for (char* p = buffer; p != written.ptr; ++p) out.push_back(static_cast<char16_t>(AsciiUpper(*p)));
    return out;
}

// Runs one pass over the format: out_ collects the text, and next_ is the index of the argument
// the next specifier or "*" takes. It keeps references to the format, arguments and settings, so
// those must outlive it; Format creates it and runs it in one expression.
class Formatter {
public:
    Formatter(std::u16string_view format, std::span<const FormatArg> args, const FormatSettings& settings)
        : format_(format), args_(args), settings_(settings) {}

    UString Run() {
        std::size_t i = 0;
        while (i < format_.size()) {
            char16_t c = format_[i++];
            if (c != u'%') {
                out_.push_back(c);
                continue;
            }
            // "%%" writes one percent sign; a "%" at the very end reaches Specifier with nothing
            // left and fails there.
            if (i < format_.size() && format_[i] == u'%') {
                out_.push_back(u'%');
                ++i;
                continue;
            }
            i = Specifier(i);
        }
        return UString(out_);
    }

private:
    // The message quotes the whole format string, not only the specifier that failed.
    [[noreturn]] void Invalid() const {
        UString message(u"Format '");
        message.Append(format_);
        message.Append(u"' invalid or incompatible with argument");
        throw EConvertError(message);
    }

    const FormatArg& NextArg() {
        if (next_ >= args_.size()) {
            UString message(u"No argument for format '");
            message.Append(format_);
            message.Append(u"'");
            throw EConvertError(message);
        }
        return args_[next_++];
    }

    // A number or "*" (taken from the next argument, an integer of either width whose value fits
    // 32 bits); -1 when neither.
    int Number(std::size_t& i) {
        // A negative "*" value counts as absent, like a missing number; a value above kMaxWidth or
        // below the 32-bit minimum is refused.
        if (i < format_.size() && format_[i] == u'*') {
            ++i;
            const FormatArg& arg = NextArg();
            if (arg.VType != vtInteger && arg.VType != vtInt64) Invalid();
            if (arg.VInteger < std::numeric_limits<std::int32_t>::min() || arg.VInteger > kMaxWidth) Invalid();
            auto value = static_cast<int>(arg.VInteger);
            return value < 0 ? -1 : value;
        }
        // With no digit here nothing is consumed and -1 means absent.
        if (i >= format_.size() || format_[i] < u'0' || format_[i] > u'9') return -1;
        int value = 0;
        while (i < format_.size() && format_[i] >= u'0' && format_[i] <= u'9') {
            value = value * 10 + (format_[i++] - u'0');
            // Checked after each digit, so the value never grows past kMaxWidth * 10 + 9 and
            // cannot overflow.
            if (value > kMaxWidth) Invalid();
        }
        return value;
    }

    // Parses [-][index:][-][width][.precision]type. The first number is the width unless a ":"
    // follows, in which case it was the argument index.
    std::size_t Specifier(std::size_t i) {
        bool left = false;
        if (i < format_.size() && format_[i] == u'-') {
            left = true;
            ++i;
        }
        int width = Number(i);
        if (i < format_.size() && format_[i] == u':') {
            ++i;
            // The index moves next_, so later specifiers continue from it: "%1:s %s" takes
            // arguments 1 and then 2; "%:s" restarts at 0.
            next_ = width < 0 ? 0 : static_cast<std::size_t>(width);
            if (i < format_.size() && format_[i] == u'-') {
                left = true;
                ++i;
            }
            width = Number(i);
        }
        // -1 means no precision; "%.f" is also -1, because Number finds no digit after the point.
        int precision = -1;
        if (i < format_.size() && format_[i] == u'.') {
            ++i;
            precision = Number(i);
        }
        if (i >= format_.size()) Invalid();
        char16_t type = format_[i++];
        // Type letters are case-insensitive, so "%D" works like "%d".
        type = AsciiLower(type);
        std::u16string text = Convert(type, precision);
        // Width only pads with spaces, on the left or with "-" on the right; it never truncates.
        // 42 under "%5d" gives "   42", under "%-5d" gives "42   ".
        if (width > static_cast<int>(text.size())) {
            std::u16string pad(static_cast<std::size_t>(width) - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        out_ += text;
        return i;
    }

    std::u16string Convert(char16_t type, int precision) {
        switch (type) {
            case u'd':
            case u'u':
            case u'x': return Integer(type, precision, NextArg());
            case u'e':
            case u'f':
            case u'g':
            case u'n':
            case u'm': return Float(type, precision, NextArg());
            case u's': return Text(precision, NextArg());
            case u'p': {
                const FormatArg& arg = NextArg();
                if (arg.VType != vtPointer) Invalid();
                // The address is written in hex, zero-padded to two digits per byte of a pointer,
                // 16 on a 64-bit build.
                return Digits(static_cast<std::uint64_t>(arg.VInteger), 16, 2 * static_cast<int>(sizeof(void*)));
            }
            default: Invalid();
        }
    }

    std::u16string Integer(char16_t type, int precision, const FormatArg& arg) {
        if (arg.VType != vtInteger && arg.VType != vtInt64) Invalid();
        bool wide = arg.VType == vtInt64;
        // A vtInteger argument is narrowed to its 32-bit value before use.
        std::int64_t value = wide ? arg.VInteger : static_cast<std::int32_t>(arg.VInteger);
        if (type == u'd') {
            // Negating in unsigned arithmetic keeps the most negative int64 from overflowing. The
            // precision is a minimum digit count, applied after the sign: "%.4d" of -5 gives
            // "-0005".
            std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
            std::u16string digits = Digits(magnitude, 10, precision);
            return value < 0 ? u"-" + digits : digits;
        }
        // "u" and "x" reinterpret the bits at the argument's own width: a 32-bit -1 prints as
        // "4294967295" or "FFFFFFFF", and a 64-bit -1 as sixteen F's.
        std::uint64_t bits = wide ? static_cast<std::uint64_t>(value) : static_cast<std::uint32_t>(value);
        return Digits(bits, type == u'u' ? 10 : 16, precision);
    }

    std::u16string Float(char16_t type, int precision, const FormatArg& arg) {
        DecimalDigits d;
        if (arg.VType == vtExtended) {
            double v = arg.VExtended;
            // NaN and infinities print as fixed words whatever the type letter or precision; the
            // width still pads them.
            if (std::isnan(v)) return u"NAN";
            if (std::isinf(v)) return v < 0 ? u"-INF" : u"INF";
            d = DecimalFromDouble(v);
        } else if (arg.VType == vtCurrency) {
            d = DecimalFromCurrency(arg.VInteger);
        } else {
            Invalid();
        }
        switch (type) {
            // Without a precision, "e" and "g" use kFloatDigits significant digits, "f" and "n"
            // use 2 decimals, and "m" uses CurrencyDecimals clamped to 0..18. Given precisions are
            // clamped to 1..18, 1..kFloatDigits, or at most 18.
            case u'e': return Scientific(d, precision < 0 ? kFloatDigits : std::clamp(precision, 1, kMaxFloatPrecision), settings_);
            case u'g': return GeneralText(d, precision < 0 ? kFloatDigits : std::clamp(precision, 1, kFloatDigits), settings_);
            case u'f': return Fixed(d, precision < 0 ? 2 : std::min(precision, kMaxFloatPrecision), false, settings_);
            case u'n': return Fixed(d, precision < 0 ? 2 : std::min(precision, kMaxFloatPrecision), true, settings_);
            default:
                return Money(d, precision < 0 ? std::clamp(settings_.CurrencyDecimals, 0, kMaxFloatPrecision)
                                              : std::min(precision, kMaxFloatPrecision),
                             settings_);
        }
    }

    std::u16string Text(int precision, const FormatArg& arg) {
        std::u16string text;
        switch (arg.VType) {
            case vtString:
            case vtAnsiString:
            case vtWideString:
            case vtUnicodeString: text = arg.VText.ToU16String(); break;
            case vtChar:
            case vtWideChar: text.assign(1, arg.VChar); break;
            default: Invalid();
        }
        // The precision truncates the string to that many UTF-16 units: "%.3s" of "abcdef" gives
        // "abc". Characters count as one-unit strings.
        if (precision >= 0 && precision < static_cast<int>(text.size())) text.resize(static_cast<std::size_t>(precision));
        return text;
    }

    std::u16string_view format_;
    std::span<const FormatArg> args_;
    const FormatSettings& settings_;
    std::size_t next_ = 0;
    std::u16string out_;
};

}  // namespace

UString Format(std::u16string_view format, std::span<const FormatArg> args, const FormatSettings& settings) {
    return Formatter(format, args, settings).Run();
}

}  // namespace dral
