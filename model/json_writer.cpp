// Compact ASCII JSON writer.
#include "model/json_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/format_settings.h"
#include "platform/number_text.h"
#include "platform/utf.h"

namespace dral {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `pos`, advancing past it; malformed input (bad lead byte,
// truncated or overlong sequence, surrogate, beyond U+10FFFF) consumes one byte and yields U+FFFD.
char32_t DecodeUtf8(std::string_view s, size_t& pos) {
    // Bytes are read as unsigned so that comparisons with 0x80 and the bit masks below hold
    // whether plain char is signed or not.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // `minimum` is the smallest code point that needs this many bytes, so a smaller result is an
    // overlong form and is rejected below.
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // For example "é" is C3 A9: C3 & 0x1F = 0x03, A9 & 0x3F = 0x29, cp = 0x03 << 6 | 0x29 = 0xE9,
    // which is at least 0x80, so it is accepted and `pos` moves by 2.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + static_cast<size_t>(length) > s.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        unsigned char next = byte(pos + static_cast<size_t>(i));
        // Only the lead is consumed on failure, so the offending byte is examined again as a lead
        // of its own on the next call.
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // For example C0 80 builds cp 0, below the minimum 0x80, so it is replaced instead of
    // smuggling in a NUL.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += static_cast<size_t>(length);
    return cp;
}

void AppendUnicodeEscape(std::string& out, unsigned unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", unit);
    out += buffer;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = DecodeUtf8(utf8, pos);
        // The named escapes are checked before the ranges below, and `continue` skips those ranges
        // for them.
        switch (cp) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '/': out += "\\/"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (cp >= 32 && cp <= 127) {
            out += static_cast<char>(cp);
        } else if (cp <= 0xFFFF) {
            AppendUnicodeEscape(out, static_cast<unsigned>(cp));
        } else {
            char32_t v = cp - 0x10000;
            AppendUnicodeEscape(out, static_cast<unsigned>(0xD800 + (v >> 10)));
            AppendUnicodeEscape(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        }
    }
    out += '"';
}

// After a key, the value follows the colon with no comma. Otherwise the innermost container gets a
// comma before each member but its first, and is then marked non-empty. At top level (empty stack)
// nothing is written, so values written there run together.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasMember_.empty()) {
        if (hasMember_.back()) text_ += ',';
        hasMember_.back() = true;
    }
}

// BeforeValue runs before the push, so the comma decision belongs to the enclosing container, not
// the new one.
JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    text_ += '{';
    hasMember_.push_back(false);
    return *this;
}

// Pops the innermost flag, so each End call must close the most recently opened container.
JsonWriter& JsonWriter::EndObject() {
    hasMember_.pop_back();
    text_ += '}';
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    text_ += '[';
    hasMember_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    hasMember_.pop_back();
    text_ += ']';
    return *this;
}

// The comma goes before the key, and `afterKey_` keeps the following value from adding another, so
// a key and its value count as one member.
JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    AppendJsonString(text_, key);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
    BeforeValue();
    AppendJsonString(text_, utf8);
    return *this;
}

JsonWriter& JsonWriter::Boolean(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Integer(int64_t value) {
    BeforeValue();
    text_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Unsigned(uint64_t value) {
    BeforeValue();
    text_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Real(double value) {
    // Null runs BeforeValue itself, so returning before the call below keeps the separator from
    // being written twice.
    if (!std::isfinite(value)) return Null();
    BeforeValue();
    // Fifteen significant digits round the reals nearest the largest double up past it
    // (1.79769313486232E308), a text that reads back as infinity and so loses the value; those
    // few are written as the largest fifteen-digit number below it instead.
    constexpr double kLargestFifteenDigits = 1.79769313486231e308;
    value = std::clamp(value, -kLargestFifteenDigits, kLargestFifteenDigits);
    // JSON numbers never follow the regional settings.
    static const FormatSettings invariant;
    // FloatToStr yields UTF-16 text, which is converted back to the UTF-8 of `text_`.
    text_ += Utf16ToUtf8(FloatToStr(value, invariant).View());
    return *this;
}

JsonWriter& JsonWriter::Number(std::string_view text) {
    BeforeValue();
    text_ += text;
    return *this;
}

bool TryJsonDateTimeFromDateTime(TDateTime value, JsonDateTime& parts) {
    TDateTime first = 0, last = 0;
    TryEncodeDate(1, 1, 1, first);
    TryEncodeDate(9999, 12, 31, last);
    // Guards the decoding below against values far outside any calendar date.
    if (!std::isfinite(value) || value <= first - 1 || value >= last + 1) return false;
    JsonDateTime p;
    DecodeDate(value, p.year, p.month, p.day);
    if (p.year == 0) return false;  // rounded across the first or last day
    DecodeTime(value, p.hour, p.minute, p.second, p.millisecond);
    parts = p;
    return true;
}

bool TryDateTimeFromJsonDateTime(const JsonDateTime& p, TDateTime& value) {
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(p.year, p.month, p.day, date) ||
        !TryEncodeTime(p.hour, p.minute, p.second, p.millisecond, time)) {
        return false;
    }
    // Before 1899-12-30 the fraction still counts forward from midnight of the day.
    value = date >= 0 ? date + time : date - time;
    return true;
}

JsonWriter& JsonWriter::DateTime(const JsonDateTime& v) {
    BeforeValue();
    char buffer[40];
    // The precision in %.4d and %.2d pads with zeros, so 2023-3-5 becomes 2023-03-05; the parts
    // are printed without checking their ranges.
    std::snprintf(buffer, sizeof buffer, "\"%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ\"", v.year, v.month,
                  v.day, v.hour, v.minute, v.second, v.millisecond);
    text_ += buffer;
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    text_ += "null";
    return *this;
}

}  // namespace dral
