// Reading and writing of the measure library documents through their member lists.
#include "model/measure_documents.h"

#include "model/json_members.h"

namespace dral {

// Each class hands itself to the shared member helpers, so the keys and the member order come from
// its JsonMembers list in the header, and a member added there needs no change in this file.
void MeasureAreaItemClassHandling::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void MeasureAreaItemClassHandling::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void MeasureScopeHandling::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void MeasureScopeHandling::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void FilterPropertyItemRange::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void FilterPropertyItemRange::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void FilterPropertyItem::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void FilterPropertyItem::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

// The same pair serves the nested filter parts; an object such as Filter contains
// FilterPropertiesV1, which contains FilterPropertyItem and its ranges.
void FilterPropertiesV1::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void FilterPropertiesV1::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void Filter::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void Filter::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void ControlTarget::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void ControlTarget::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void AreaTarget::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void AreaTarget::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

// An action keeps its targets, and each target keeps its control targets, so writing one action
// covers the whole nested tree held in its members.
void TransformationActionV1::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TransformationActionV1::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void TransformationV1::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TransformationV1::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void ManualIncentive::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void ManualIncentive::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void CalculatedIncentive::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void CalculatedIncentive::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void AutomaticAreaItemAccessory::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void AutomaticAreaItemAccessory::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

void AutomaticAreaItemReplacement::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void AutomaticAreaItemReplacement::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

// A measure's list holds transformations, incentives and automatic replacements, each of them
// described by its own JsonMembers list.
void Measure::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void Measure::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

// The library document is the `items` array of measures.
void TMeasures::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TMeasures::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

}  // namespace dral
