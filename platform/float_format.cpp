// FormatFloat: picture formats with sections for positive, negative and zero values.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/decimal_digits.h"
#include "platform/number_text.h"

namespace dral {

namespace {

// What one section asks for, read in a first pass over it.
struct Picture {
    // Set when an "E" or "e" followed by a sign appears outside quotes; Read stops there, so
    // placeholders after the exponent are not counted in any field.
    int int_places = 0;      // "0" and "#" before the decimal point
    int int_min = 0;         // integer digits always written (from the first "0" on)
    int dec_places = 0;      // "0" and "#" after the decimal point
    int dec_min = 0;         // decimals always written (up to the last "0")
    bool thousands = false;  // a "," anywhere
    bool scientific = false;
};

// Splits off section `index` (0 positive, 1 negative, 2 zero); quoted ";" do not split.
std::u16string_view Section(std::u16string_view format, int index, bool& present) {
    // The loop runs one step past the end (i == size) so the last section closes like one ending
    // at ";": for "0.00;(0.00);zero", index 1 gives "(0.00)", and index 2 of "0.00" gives present
    // false. A quote left open keeps the rest of the format in one section.
    std::size_t start = 0;
    int current = 0;
    char16_t quote = 0;
    for (std::size_t i = 0; i <= format.size(); ++i) {
        bool end = i == format.size();
        if (!end && quote != 0) {
            if (format[i] == quote) quote = 0;
            continue;
        }
        if (!end && (format[i] == u'"' || format[i] == u'\'')) {
            quote = format[i];
            continue;
        }
        if (end || format[i] == u';') {
            if (current == index) {
                present = true;
                return format.substr(start, i - start);
            }
            ++current;
            start = i + 1;
        }
    }
    present = false;
    return {};
}

bool IsExponentAt(std::u16string_view s, std::size_t i) {
    // An "E" with no sign right after it is not an exponent, and Write copies it as a literal.
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

Picture Read(std::u16string_view s) {
    Picture p;
    bool after_point = false;
    // first_zero is the integer placeholder index of the first "0", and every placeholder from
    // there on is written even when it is zero: "#,##0" gives int_places 4 and int_min 1, "0##"
    // gives int_min 3.
    int first_zero = -1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u'"' || c == u'\'') {
            std::size_t close = s.find(c, i + 1);
            // An unclosed quote swallows the rest of the section.
            i = close == std::u16string_view::npos ? s.size() : close;
        } else if (IsExponentAt(s, i)) {
            p.scientific = true;
            break;
        } else if (c == u'.') {
            after_point = true;
        } else if (c == u',') {
            p.thousands = true;
        } else if (c == u'0' || c == u'#') {
            if (after_point) {
                ++p.dec_places;
                // dec_min is the position of the last "0": ".0#0#" gives dec_places 4 and dec_min
                // 3. Prepare trims trailing decimal zeros down to it, so "0.0#" shows 1.5 as "1.5"
                // and 1 as "1.0".
                if (c == u'0') p.dec_min = p.dec_places;
            } else {
                if (c == u'0' && first_zero < 0) first_zero = p.int_places;
                ++p.int_places;
            }
        }
    }
    if (first_zero >= 0) p.int_min = p.int_places - first_zero;
    return p;
}

class PictureWriter {
public:
    PictureWriter(std::u16string_view section, const Picture& picture, const FormatSettings& settings)
        : s_(section), p_(picture), settings_(settings) {}

    // Digits of the magnitude laid out for this picture.
    void Prepare(DecimalDigits d) {
        // The sign is left to FormatFloat, which picks a section or adds "-"; only the magnitude
        // is laid out here.
        d.negative = false;
        if (p_.scientific) {
            // d.exponent counts the digits before the point. 1234.5 with "0.00E+00" rounds to
            // three digits "123", exponent_ becomes 4 - 1 = 3, and the parts are "1" and "23",
            // written as "1.23E+03". Leading integer zeros are then dropped while more than
            // int_min remain.
            int significant = std::max(1, p_.int_places + p_.dec_places);
            RoundDigits(d, significant);
            int int_digits = std::max(1, p_.int_places);
            exponent_ = d.digits.empty() ? 0 : d.exponent - int_digits;
            for (int i = 0; i < int_digits; ++i) int_digits_.push_back(DigitAt(d, i));
            while (static_cast<int>(int_digits_.size()) > p_.int_min && int_digits_[0] == '0') int_digits_.erase(0, 1);
            for (int i = 0; i < p_.dec_places; ++i) dec_digits_.push_back(DigitAt(d, int_digits + i));
        } else {
            // Fixed pictures keep every integer digit and round at the last decimal place:
            // d.exponent + dec_places digits, so "0" keeps both digits of 12.5.
            RoundDigits(d, d.exponent + p_.dec_places);
            for (int i = 0; i < d.exponent; ++i) int_digits_.push_back(DigitAt(d, i));
            for (int i = 0; i < p_.dec_places; ++i) dec_digits_.push_back(DigitAt(d, d.exponent + i));
            // A value that rounded away gets no integer digits. The int_min padding below restores
            // the zeros the picture asks for, so "#" writes nothing for zero and "0" writes "0".
            if (d.digits.empty()) int_digits_.clear();
        }
        while (static_cast<int>(int_digits_.size()) < p_.int_min) int_digits_.insert(int_digits_.begin(), '0');
        while (static_cast<int>(dec_digits_.size()) > p_.dec_min && dec_digits_.back() == '0') dec_digits_.pop_back();
    }

    std::u16string Write() {
        int int_seen = 0;
        int dec_seen = 0;
        bool after_point = false;
        for (std::size_t i = 0; i < s_.size(); ++i) {
            char16_t c = s_[i];
            if (c == u'"' || c == u'\'') {
                std::size_t close = s_.find(c, i + 1);
                if (close == std::u16string_view::npos) close = s_.size();
                out_ += s_.substr(i + 1, close - i - 1);
                i = close;
            } else if (p_.scientific && IsExponentAt(s_, i)) {
                i = Exponent(i);
            } else if (c == u'.') {
                // The separator is written only when a decimal digit is kept, so "0.##" shows 5 as
                // "5"; decimal placeholders past the kept digits write nothing.
                if (!after_point && !dec_digits_.empty()) out_.push_back(settings_.DecimalSeparator);
                after_point = true;
            } else if (c == u',') {
                // Placement comes from the integer digits.
            } else if (c == u'0' || c == u'#') {
                if (after_point) {
                    if (dec_seen < static_cast<int>(dec_digits_.size()))
                        out_.push_back(static_cast<char16_t>(dec_digits_[static_cast<std::size_t>(dec_seen)]));
                    ++dec_seen;
                } else {
                    IntegerPlace(int_seen++);
                }
            } else {
                out_.push_back(c);
            }
        }
        return out_;
    }

private:
    // Integer placeholder `k` from the left: the first one also takes the digits the picture has
    // no place for. Placeholders the picture did not count (those after the exponent's four
    // digits) write nothing.
    void IntegerPlace(int k) {
        // With "#,##0" and the digits "1234567", k 0 has from_right 3. It first writes j 6, 5 and
        // 4 ("1,23"), then Digit(3) writes "4,". k 1 to 3 write "5", "6" and "7", giving
        // "1,234,567".
        int count = static_cast<int>(int_digits_.size());
        int from_right = p_.int_places - 1 - k;
        if (k == 0) {
            for (int j = count - 1; j > from_right; --j) Digit(j);
        }
        if (from_right >= 0 && from_right < count) Digit(from_right);
    }

    // Writes the integer digit `j` places from the right, then a thousand separator when due.
    void Digit(int j) {
        out_.push_back(static_cast<char16_t>(int_digits_[int_digits_.size() - 1 - static_cast<std::size_t>(j)]));
        // A separator follows each digit whose place from the right is a non-zero multiple of
        // three. Scientific pictures and a zero ThousandSeparator get none.
        if (p_.thousands && !p_.scientific && j > 0 && j % 3 == 0 && settings_.ThousandSeparator != 0)
            out_.push_back(settings_.ThousandSeparator);
    }

    std::size_t Exponent(std::size_t i) {
        out_.push_back(s_[i]);
        // Only "E+" writes a sign for a positive exponent; both forms write "-" for a negative
        // one.
        bool always_sign = s_[i + 1] == u'+';
        if (exponent_ < 0) out_.push_back(u'-');
        else if (always_sign) out_.push_back(u'+');
        std::size_t k = i + 2;
        int min_digits = 0;
        // Up to four "0" after the sign set the minimum width: exponent 3 with "E+00" writes
        // "E+03". Longer exponents are written in full.
        while (k < s_.size() && s_[k] == u'0' && min_digits < 4) {
            ++min_digits;
            ++k;
        }
        std::string digits = std::to_string(std::abs(exponent_));
        for (int n = static_cast<int>(digits.size()); n < min_digits; ++n) out_.push_back(u'0');
        for (char ch : digits) out_.push_back(static_cast<char16_t>(ch));
        // Returns the last character consumed, so the caller's ++i resumes after the exponent
        // digits.
        return k - 1;
    }

    std::u16string_view s_;
    const Picture& p_;
    const FormatSettings& settings_;
    std::string int_digits_;
    std::string dec_digits_;
    int exponent_ = 0;
    std::u16string out_;
};

// Uses the chosen section's picture to decide whether the value shows as zero; a scientific
// picture counts only an exact zero.
bool RoundsToZero(DecimalDigits d, const Picture& p) {
    if (p.scientific) return d.digits.empty();
    RoundDigits(d, d.exponent + p.dec_places);
    return d.digits.empty();
}

}  // namespace

UString FormatFloat(std::u16string_view format, double value, const FormatSettings& settings) {
    // NaN and infinities bypass the format entirely.
    if (std::isnan(value)) return UString(u"NAN");
    if (std::isinf(value)) return UString(value < 0 ? u"-INF" : u"INF");
    DecimalDigits d = DecimalFromDouble(value);
    bool present = false;
    std::u16string_view positive = Section(format, 0, present);
    bool minus = false;
    std::u16string_view section = positive;
    // A negative value uses the negative section when it is present and not empty; otherwise the
    // positive section is written with "-" before it.
    if (d.negative) {
        std::u16string_view negative = Section(format, 1, present);
        if (present && !negative.empty()) section = negative;
        else minus = true;
    }
    Picture picture = Read(section);
    // A value that rounds to zero switches to the zero section, or back to the positive one, and
    // drops the minus, so -0.001 with "0.00" gets no "-".
    if (d.digits.empty() || RoundsToZero(d, picture)) {
        std::u16string_view zero = Section(format, 2, present);
        if (present && !zero.empty()) section = zero;
        else section = positive;
        minus = false;
        picture = Read(section);
    }
    // An empty picture, or more integer digits than a float holds, use the general form.
    if (section.empty() || (!picture.scientific && d.exponent > 18))
        return UString(GeneralText(d, kFloatDigits, settings));
    PictureWriter writer(section, picture, settings);
    writer.Prepare(d);
    std::u16string text = writer.Write();
    return UString(minus ? u"-" + text : text);
}

}  // namespace dral
