// Parsing and member reading of JSON documents.
#include "model/json_document.h"

#include <charconv>
#include <limits>

namespace dral {

namespace {

// Only space, tab, carriage return and line feed count as blanks; an empty text is blank as well,
// since the loop then never runs.
bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

// Reads `digits` decimal digits at `pos`; false when they are not all there. A sign is no digit:
// from_chars alone would take "-001" as a year, which is written back as "-0001" and then no
// longer reads.
bool ReadDigits(std::string_view text, size_t& pos, size_t digits, int& value) {
    // The length test comes first, so a text that ends early, such as "2023-03-2", fails here
    // instead of indexing past its end.
    if (pos + digits > text.size()) return false;
    for (size_t i = pos; i < pos + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    auto [end, error] = std::from_chars(text.data() + pos, text.data() + pos + digits, value);
    if (error != std::errc() || end != text.data() + pos + digits) return false;
    pos += digits;
    return true;
}

template <class Integer>
void ReadIntegerValue(const nlohmann::json& value, std::string_view key, Integer& target) {
    // The parser keeps a non-negative integer as unsigned and a negative one as signed, so each
    // kind is checked against the type's range; for int32_t, 3000000000 exceeds 2147483647 and is
    // refused.
    if (value.is_number_unsigned()) {
        auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<Integer>::max())) ThrowInvalidMember(key);
        target = static_cast<Integer>(v);
    } else if (value.is_number_integer()) {
        auto v = value.get<int64_t>();
        // For uint32_t the minimum is 0, so -1 is refused; the upper test casts both sides to
        // uint64_t so that it compares values of one width.
        if (v < static_cast<int64_t>(std::numeric_limits<Integer>::min()) ||
            (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<Integer>::max()))) {
            ThrowInvalidMember(key);
        }
        target = static_cast<Integer>(v);
    } else {
        ThrowInvalidMember(key);
    }
}

template <class Integer>
void ReadInteger(const nlohmann::json& object, std::string_view key, Integer& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr || value->is_null()) return;
    ReadIntegerValue(*value, key, target);
}

}  // namespace

std::optional<nlohmann::json> ParseJsonDocument(std::string_view text) {
    // Blank text is settled before parsing; with exceptions off, malformed text comes back as a
    // discarded value, which is neither null nor an object and so reaches the throw below.
    if (IsBlank(text)) return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_null()) return std::nullopt;
    if (!value.is_object()) throw EJsonDocumentError(kInvalidJsonObjectMessage);
    return value;
}

std::optional<JsonDateTime> ParseJsonDateTime(std::string_view text) {
    JsonDateTime t;
    size_t pos = 0;
    auto expect = [&](char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    // The date is required; a bare "2023-03-20" skips the time block and leaves t's time fields as
    // constructed.
    if (!ReadDigits(text, pos, 4, t.year) || !expect('-') || !ReadDigits(text, pos, 2, t.month) ||
        !expect('-') || !ReadDigits(text, pos, 2, t.day)) {
        return std::nullopt;
    }
    if (expect('T')) {
        if (!ReadDigits(text, pos, 2, t.hour) || !expect(':') || !ReadDigits(text, pos, 2, t.minute)) {
            return std::nullopt;
        }
        if (expect(':')) {
            if (!ReadDigits(text, pos, 2, t.second)) return std::nullopt;
            if (expect('.')) {
                // Milliseconds from the first three fraction digits; later digits are dropped.
                size_t start = pos;
                // The scale goes 100, 10, 1 and then stays 0, so ".1234" adds 100 + 20 + 3 + 0 =
                // 123 and ".5" adds 500.
                int scale = 100;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    t.millisecond += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
                // A dot with no digit after it, as in "14:05:09.", is refused.
                if (pos == start) return std::nullopt;
            }
        }
        // The "Z" is optional and only follows a time; after a bare date it is left unread and
        // fails the end test below.
        expect('Z');
    }
    // Any trailing text, such as an offset "+01:00", makes the whole value unreadable.
    if (pos != text.size()) return std::nullopt;
    // Month and day need at least 1 while hour, minute and second may be 0; the year is taken as
    // any four digits.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 59) {
        return std::nullopt;
    }
    return t;
}

[[noreturn]] void ThrowInvalidMember(std::string_view key) {
    throw EJsonDocumentError("Invalid value for member \"" + std::string(key) + "\"");
}

const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view key) {
    // For a value that is not an object, find yields end, so every lookup on it gives null.
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void ReadMember(const nlohmann::json& object, std::string_view key, std::string& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr || value->is_null()) return;
    if (!value->is_string()) ThrowInvalidMember(key);
    target = value->get<std::string>();
}

void ReadMember(const nlohmann::json& object, std::string_view key, bool& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr || value->is_null()) return;
    if (!value->is_boolean()) ThrowInvalidMember(key);
    target = value->get<bool>();
}

void ReadMember(const nlohmann::json& object, std::string_view key, int32_t& target) {
    ReadInteger(object, key, target);
}

void ReadIntegerElement(const nlohmann::json& value, std::string_view key, int32_t& target) {
    ReadIntegerValue(value, key, target);
}

void ReadMember(const nlohmann::json& object, std::string_view key, int64_t& target) {
    ReadInteger(object, key, target);
}

void ReadMember(const nlohmann::json& object, std::string_view key, uint32_t& target) {
    ReadInteger(object, key, target);
}

void ReadMember(const nlohmann::json& object, std::string_view key, double& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr || value->is_null()) return;
    // Any JSON number is taken, so an integer 3 reads as 3.0.
    if (!value->is_number()) ThrowInvalidMember(key);
    target = value->get<double>();
}

void ReadMember(const nlohmann::json& object, std::string_view key, JsonDateTime& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr || value->is_null()) return;
    if (!value->is_string()) ThrowInvalidMember(key);
    // get_ref reads the stored string in place and is valid only because is_string was checked
    // just above.
    std::optional<JsonDateTime> parsed = ParseJsonDateTime(value->get_ref<const std::string&>());
    if (!parsed) ThrowInvalidMember(key);
    target = *parsed;
}

void ReadMember(const nlohmann::json& object, std::string_view key, std::vector<std::string>& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr || value->is_null()) return;
    if (!value->is_array()) ThrowInvalidMember(key);
    // Elements are collected apart first, so an invalid element such as the 1 in ["a", 1] throws
    // with target left as it was.
    std::vector<std::string> items;
    items.reserve(value->size());
    for (const nlohmann::json& element : *value) {
        if (!element.is_string()) ThrowInvalidMember(key);
        items.push_back(element.get<std::string>());
    }
    target = std::move(items);
}

void WriteMember(JsonWriter& w, std::string_view key, const std::vector<std::string>& values) {
    // An empty list is written as [] and never as null.
    w.Key(key).BeginArray();
    for (const std::string& value : values) w.String(value);
    w.EndArray();
}

}  // namespace dral
