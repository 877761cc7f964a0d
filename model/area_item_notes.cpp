// Reading and writing of area-item notes.
#include "model/area_item_notes.h"

#include "model/json_members.h"

namespace dral {

// Each note class reads and writes itself through the shared member helpers, passing itself, so a
// member added to its JsonMembers list needs no change in these one-line bodies.
void TAreaItemPhotoNote::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TAreaItemPhotoNote::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
void TAreaItemTextNote::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TAreaItemTextNote::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
void TAreaItemNotes::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TAreaItemNotes::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

}  // namespace dral
