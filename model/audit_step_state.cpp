// The audit-step state: defaults and text conversion.
#include "model/audit_step_state.h"

#include "model/json_members.h"

namespace dral {

// Sets only the members that differ from their zero values, so isCompleted, isEnabled,
// isLeftButtonVisible and leftButtonText stay false or empty in a new state.
std::unique_ptr<JSONAuditStepStateData> JSONAuditStepStateData::NewDefault() {
    auto state = std::make_unique<JSONAuditStepStateData>();
    state->isVisible = true;
    state->isRightButtonVisible = true;
    state->isInfoButtonVisible = true;
    state->rightButtonText = "Open...";
    state->infoButtonText = "Info...";
    state->leftButtonGlyph = "H";
    state->rightButtonGlyph = "H";
    state->infoButtonGlyph = "q";
    return state;
}

std::unique_ptr<JSONAuditStepStateData> JSONAuditStepStateData::FromJSONString(std::string_view text) {
    // An empty text is the only input that bypasses the JSON reader.
    if (text.empty()) return NewDefault();
    return ReadJsonDocument<JSONAuditStepStateData>(text);
}

std::string JSONAuditStepStateData::ToJSONString() const { return WriteJsonDocument(*this); }

// Writing and reading both walk JsonMembers, so a member added there is written and read alike.
void JSONAuditStepStateData::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void JSONAuditStepStateData::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

}  // namespace dral
