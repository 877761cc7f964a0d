// Compact writer of the program's JSON documents: one line, no white space, 7-bit ASCII (every
// character outside printable ASCII as an upper-case \u escape, surrogate pairs beyond U+FFFF,
// "/" as "\/"), members in the order the caller writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"

namespace dral {

// A date-time as stored, taken as UTC: written as "2023-03-20T14:05:09.123Z".
struct JsonDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const JsonDateTime&, const JsonDateTime&) = default;
};

// Between the stored date-time value and its parts, without any time-zone conversion.
// A value outside the years 1..9999 gives nothing.
bool TryJsonDateTimeFromDateTime(TDateTime value, JsonDateTime& parts);
// Invalid parts (month 13, February 30 ...) give nothing.
bool TryDateTimeFromJsonDateTime(const JsonDateTime& parts, TDateTime& value);

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The member key, used exactly as given; the next value call writes its value.
    JsonWriter& Key(std::string_view key);

    JsonWriter& String(std::string_view utf8);
    JsonWriter& Boolean(bool value);
    JsonWriter& Integer(int64_t value);
    JsonWriter& Unsigned(uint64_t value);
    // General format with 15 significant digits and "." ("0.1", "1E20"); NaN and the infinities
    // have no JSON form and are written as null.
    JsonWriter& Real(double value);
    // A number the caller formatted by a rule of its own document kind, written as given; the
    // text must be a JSON number.
    JsonWriter& Number(std::string_view text);
    JsonWriter& DateTime(const JsonDateTime& value);
    JsonWriter& Null();

    const std::string& Text() const { return text_; }
    std::string Take() { return std::move(text_); }

private:
    void BeforeValue();

    std::string text_;
    // One flag per open object or array: whether it holds a member yet (to place commas).
    std::vector<bool> hasMember_;
    bool afterKey_ = false;
};

// Appends `utf8` as a quoted JSON string with the escapes above. Bytes that are not valid UTF-8
// are written as U+FFFD so the output is always valid JSON.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace dral
