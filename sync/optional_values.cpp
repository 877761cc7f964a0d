// Reading and writing of optional numbers.
#include "sync/optional_values.h"

#include "model/json_document.h"

namespace dral::rt {

// A missing key leaves the target untouched, null clears it, and any other value goes through the
// plain-double reader.
void ReadMember(const nlohmann::json& object, std::string_view key, Nullable<double>& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr) return;
    if (value->is_null()) {
        target.clear();
        return;
    }
    double number = 0;
    dral::ReadMember(object, key, number);
    // Assigned only after that read has returned, so a raised error leaves the target as it was.
    target = Nullable<double>(number);
}

void ReadMember(const nlohmann::json& object, std::string_view key, Nullable<int32_t>& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr) return;
    if (value->is_null()) {
        target.clear();
        return;
    }
    int32_t number = 0;
    dral::ReadMember(object, key, number);
    target = Nullable<int32_t>(number);
}

void WriteMember(JsonWriter& w, std::string_view key, const Nullable<double>& value) {
    w.Key(key);
    // The key is written either way, so an empty optional appears as null and never as an absent
    // member.
    if (value.hasValue()) {
        w.Real(value.fValue);
    } else {
        w.Null();
    }
}

void WriteMember(JsonWriter& w, std::string_view key, const Nullable<int32_t>& value) {
    w.Key(key);
    if (value.hasValue()) {
        w.Integer(value.fValue);
    } else {
        w.Null();
    }
}

}  // namespace dral::rt
