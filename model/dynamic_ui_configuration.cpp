// The user-interface switches: defaults and text conversion.
#include "model/dynamic_ui_configuration.h"

#include "model/json_members.h"

namespace dral {

// All other members keep their zero values.
std::unique_ptr<JSONDynamicUIConfiguration> JSONDynamicUIConfiguration::NewDefault() {
    auto configuration = std::make_unique<JSONDynamicUIConfiguration>();
    configuration->isEnabledPhotoButton = true;
    return configuration;
}

std::unique_ptr<JSONDynamicUIConfiguration> JSONDynamicUIConfiguration::FromJSONString(std::string_view text) {
    // Only these two exact texts; " null" or "NULL" go to the JSON reader.
    if (text.empty() || text == "null") return NewDefault();
    return ReadJsonDocument<JSONDynamicUIConfiguration>(text);
}

std::string JSONDynamicUIConfiguration::ToJSONString() const { return WriteJsonDocument(*this); }

// Both directions go through the header's JsonMembers list, so a member absent from that list is
// neither written nor read.
void JSONDynamicUIConfiguration::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void JSONDynamicUIConfiguration::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

}  // namespace dral
