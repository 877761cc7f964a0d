// The state of an audit step: the script object "State" that an audit-step script reads and
// changes (completion, enabling, visibility, and its three buttons' texts and icon-font glyphs).
// Members start at their zero values; the defaults of a new state come from NewDefault.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"
#include "platform/rt/type_of.h"

namespace dral {

class JSONAuditStepStateData : public rt::Object {
    DRAL_RT_CLASS(JSONAuditStepStateData)

public:
    bool isCompleted = false;
    bool isEnabled = false;
    bool isVisible = false;
    bool isLeftButtonVisible = false;
    bool isRightButtonVisible = false;
    bool isInfoButtonVisible = false;
    std::string leftButtonText;
    std::string rightButtonText;
    std::string infoButtonText;
    // Single characters of an icon font.
    std::string leftButtonGlyph;
    std::string rightButtonGlyph;
    std::string infoButtonGlyph;

    // Visible with the right and info buttons, "Open..." and "Info...", glyphs "H", "H", "q".
    static std::unique_ptr<JSONAuditStepStateData> NewDefault();
    // The empty text gives NewDefault(); any other text is read as a JSON document (so "null" and
    // blanks give no state, and a text that is not a JSON object raises EJsonDocumentError).
    static std::unique_ptr<JSONAuditStepStateData> FromJSONString(std::string_view text);
    std::string ToJSONString() const;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("isCompleted", &JSONAuditStepStateData::isCompleted);
        visit("isEnabled", &JSONAuditStepStateData::isEnabled);
        visit("isVisible", &JSONAuditStepStateData::isVisible);
        visit("isLeftButtonVisible", &JSONAuditStepStateData::isLeftButtonVisible);
        visit("isRightButtonVisible", &JSONAuditStepStateData::isRightButtonVisible);
        visit("isInfoButtonVisible", &JSONAuditStepStateData::isInfoButtonVisible);
        visit("leftButtonText", &JSONAuditStepStateData::leftButtonText);
        visit("rightButtonText", &JSONAuditStepStateData::rightButtonText);
        visit("infoButtonText", &JSONAuditStepStateData::infoButtonText);
        visit("leftButtonGlyph", &JSONAuditStepStateData::leftButtonGlyph);
        visit("rightButtonGlyph", &JSONAuditStepStateData::rightButtonGlyph);
        visit("infoButtonGlyph", &JSONAuditStepStateData::infoButtonGlyph);
    }
    void WriteJSON(JsonWriter& w) const;
    void ReadJSON(const nlohmann::json& object);
};

}  // namespace dral
