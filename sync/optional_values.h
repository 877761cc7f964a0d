// Optional numbers of the wire models (a value plus a flag that says whether there is one),
// written as the number or as null and read from either. The overloads live in the namespace
// of rt::Nullable so that the member lists of json_members.h find them.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"
#include "platform/rt/well_known.h"

namespace dral::rt {

// A missing member keeps the value; null clears it; a number sets it; anything else raises
// EJsonDocumentError naming the key (so does a fraction or an out-of-range value for an integer).
void ReadMember(const nlohmann::json& object, std::string_view key, Nullable<double>& target);
void ReadMember(const nlohmann::json& object, std::string_view key, Nullable<int32_t>& target);
void WriteMember(JsonWriter& w, std::string_view key, const Nullable<double>& value);
void WriteMember(JsonWriter& w, std::string_view key, const Nullable<int32_t>& value);

}  // namespace dral::rt
