// Reading and writing of a program's value-list documents.
#include "model/value_list_models.h"

#include "model/json_members.h"

namespace dral {

// These four classes are the documents held as JSON text in the program's value-list columns. Each
// method passes the object to the shared helpers, which are keyed by the class's JsonMembers list.
void TQDEModel_ValueListValue::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TQDEModel_ValueListValue::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
void TQDEModel_ValueListValues::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TQDEModel_ValueListValues::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
// Nothing here stops two entries in one `items` list from naming the same ValueListTypeName.
void TQDEModel_ValueListOverrideManualEntry::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TQDEModel_ValueListOverrideManualEntry::ReadJSON(const nlohmann::json& object) {
    ReadJsonMembers(object, *this);
}
void TQDEModel_ValueListOverrideManualEntries::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TQDEModel_ValueListOverrideManualEntries::ReadJSON(const nlohmann::json& object) {
    ReadJsonMembers(object, *this);
}

}  // namespace dral
