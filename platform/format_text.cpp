// Format: parses each specifier, checks its argument's tag, and writes numbers from a decimal
// digit string so that floats and currency amounts round the same way (half up on the decimal
// digits, at most 15 significant digits for floats, as FloatToStr shows them).
#include "platform/format_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/exception.h"

namespace dral {

namespace {

constexpr int kFloatDigits = 15;
constexpr int kMaxFloatPrecision = 18;
// Widths and precisions above this are refused: they would only build huge strings.
constexpr int kMaxWidth = 1 << 20;

// A number as decimal digits: value = 0.digits x 10^exponent; no leading or trailing zeros, so
// zero has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.negative = false;
}

Decimal FromDouble(double value) {
    Decimal d;
    if (value == 0) return d;
    d.negative = value < 0;
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                 std::chars_format::scientific, kFloatDigits - 1);
    std::string text(buffer, written.ptr);  // "d.ddde+XX"
    std::size_t e_pos = text.find('e');
    for (std::size_t i = 0; i < e_pos; ++i) {
        if (text[i] != '.') d.digits.push_back(text[i]);
    }
    d.exponent = std::atoi(text.c_str() + e_pos + 1) + 1;
    StripTrailingZeros(d);
    return d;
}

Decimal FromCurrency(std::int64_t scaled) {
    Decimal d;
    d.negative = scaled < 0;
    std::uint64_t magnitude = d.negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    if (magnitude == 0) return d;
    d.digits = std::to_string(magnitude);
    d.exponent = static_cast<int>(d.digits.size()) - 4;
    StripTrailingZeros(d);
    return d;
}

// Keeps the first `count` digits, rounding half up on the next one.
void RoundDigits(Decimal& d, int count) {
    if (count < 0) {
        d.digits.clear();
        d.negative = false;
        return;
    }
    if (static_cast<int>(d.digits.size()) <= count) return;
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

char DigitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
}

void PutAscii(std::u16string& out, std::string_view text) {
    for (char c : text) out.push_back(static_cast<char16_t>(c));
}

// General form with `precision` significant digits: plain while the exponent of d.ddd lies in
// -4..precision-1, else "dE[-]x" (the FloatToStr form).
std::u16string General(Decimal d, int precision, const FormatSettings& settings) {
    RoundDigits(d, precision);
    if (d.digits.empty()) return u"0";
    std::u16string out;
    if (d.negative) out.push_back(u'-');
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
        for (int i = 0; i < d.exponent; ++i) out.push_back(static_cast<char16_t>(DigitAt(d, i)));
        if (count > d.exponent) {
            out.push_back(settings.DecimalSeparator);
            PutAscii(out, std::string_view(d.digits).substr(static_cast<std::size_t>(d.exponent)));
        }
    }
    return out;
}

// "d.ddd" with `precision` significant digits, "E", the exponent's sign and at least three digits.
std::u16string Scientific(Decimal d, int precision, const FormatSettings& settings) {
    RoundDigits(d, precision);
    std::u16string out;
    if (d.negative) out.push_back(u'-');
    out.push_back(static_cast<char16_t>(DigitAt(d, 0)));
    if (precision > 1) {
        out.push_back(settings.DecimalSeparator);
        for (int i = 1; i < precision; ++i) out.push_back(static_cast<char16_t>(DigitAt(d, i)));
    }
    int e = d.digits.empty() ? 0 : d.exponent - 1;
    out.push_back(u'E');
    out.push_back(e < 0 ? u'-' : u'+');
    std::string digits = std::to_string(std::abs(e));
    for (std::size_t i = digits.size(); i < 3; ++i) out.push_back(u'0');
    PutAscii(out, digits);
    return out;
}

// Fixed decimals, optionally with thousand separators; the sign is left to the caller so that
// money can place it. Numbers with more integer digits than a float holds use the general form.
std::u16string FixedMagnitude(Decimal d, int decimals, bool thousands, const FormatSettings& settings) {
    d.negative = false;
    if (d.exponent > kFloatDigits) return General(d, kFloatDigits, settings);
    RoundDigits(d, d.exponent + decimals);
    std::u16string out;
    if (d.digits.empty() || d.exponent <= 0) {
        out.push_back(u'0');
    } else {
        for (int i = 0; i < d.exponent; ++i) {
            if (thousands && i > 0 && (d.exponent - i) % 3 == 0 && settings.ThousandSeparator != 0)
                out.push_back(settings.ThousandSeparator);
            out.push_back(static_cast<char16_t>(DigitAt(d, i)));
        }
    }
    if (decimals > 0) {
        out.push_back(settings.DecimalSeparator);
        int start = d.digits.empty() ? 0 : d.exponent;
        for (int i = 0; i < decimals; ++i) out.push_back(static_cast<char16_t>(d.digits.empty() ? '0' : DigitAt(d, start + i)));
    }
    return out;
}

bool IsZeroAfterRounding(Decimal d, int decimals) {
    if (d.exponent > kFloatDigits) return d.digits.empty();
    RoundDigits(d, d.exponent + decimals);
    return d.digits.empty();
}

std::u16string Fixed(const Decimal& d, int decimals, bool thousands, const FormatSettings& settings) {
    std::u16string magnitude = FixedMagnitude(d, decimals, thousands, settings);
    if (d.negative && !IsZeroAfterRounding(d, decimals)) return u"-" + magnitude;
    return magnitude;
}

std::u16string Money(const Decimal& d, int decimals, const FormatSettings& settings) {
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

std::u16string Digits(std::uint64_t magnitude, int base, int min_digits) {
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    std::u16string out;
    for (int i = static_cast<int>(written.ptr - buffer); i < min_digits; ++i) out.push_back(u'0');
    for (char* p = buffer; p != written.ptr; ++p) {
        char c = *p;
        out.push_back(static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c));
    }
    return out;
}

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

    // A number or "*" (taken from the next argument, which must be an integer); -1 when neither.
    int Number(std::size_t& i) {
        if (i < format_.size() && format_[i] == u'*') {
            ++i;
            const FormatArg& arg = NextArg();
            if (arg.VType != vtInteger) Invalid();
            auto value = static_cast<std::int32_t>(arg.VInteger);
            if (value > kMaxWidth) Invalid();
            return value < 0 ? -1 : value;
        }
        if (i >= format_.size() || format_[i] < u'0' || format_[i] > u'9') return -1;
        int value = 0;
        while (i < format_.size() && format_[i] >= u'0' && format_[i] <= u'9') {
            value = value * 10 + (format_[i++] - u'0');
            if (value > kMaxWidth) Invalid();
        }
        return value;
    }

    std::size_t Specifier(std::size_t i) {
        bool left = false;
        if (i < format_.size() && format_[i] == u'-') {
            left = true;
            ++i;
        }
        int width = Number(i);
        if (i < format_.size() && format_[i] == u':') {
            ++i;
            next_ = width < 0 ? 0 : static_cast<std::size_t>(width);
            if (i < format_.size() && format_[i] == u'-') {
                left = true;
                ++i;
            }
            width = Number(i);
        }
        int precision = -1;
        if (i < format_.size() && format_[i] == u'.') {
            ++i;
            precision = Number(i);
        }
        if (i >= format_.size()) Invalid();
        char16_t type = format_[i++];
        if (type >= u'A' && type <= u'Z') type = static_cast<char16_t>(type + 32);
        std::u16string text = Convert(type, precision);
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
                return Digits(static_cast<std::uint64_t>(arg.VInteger), 16, 2 * static_cast<int>(sizeof(void*)));
            }
            default: Invalid();
        }
    }

    std::u16string Integer(char16_t type, int precision, const FormatArg& arg) {
        if (arg.VType != vtInteger && arg.VType != vtInt64) Invalid();
        bool wide = arg.VType == vtInt64;
        std::int64_t value = wide ? arg.VInteger : static_cast<std::int32_t>(arg.VInteger);
        if (type == u'd') {
            std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
            std::u16string digits = Digits(magnitude, 10, precision);
            return value < 0 ? u"-" + digits : digits;
        }
        std::uint64_t bits = wide ? static_cast<std::uint64_t>(value) : static_cast<std::uint32_t>(value);
        return Digits(bits, type == u'u' ? 10 : 16, precision);
    }

    std::u16string Float(char16_t type, int precision, const FormatArg& arg) {
        Decimal d;
        if (arg.VType == vtExtended) {
            double v = arg.VExtended;
            if (std::isnan(v)) return u"NAN";
            if (std::isinf(v)) return v < 0 ? u"-INF" : u"INF";
            d = FromDouble(v);
        } else if (arg.VType == vtCurrency) {
            d = FromCurrency(arg.VInteger);
        } else {
            Invalid();
        }
        switch (type) {
            case u'e': return Scientific(d, precision < 0 ? kFloatDigits : std::clamp(precision, 1, kMaxFloatPrecision), settings_);
            case u'g': return General(d, precision < 0 ? kFloatDigits : std::clamp(precision, 1, kFloatDigits), settings_);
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
