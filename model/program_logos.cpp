// Reading and writing of a program's logos.
#include "model/program_logos.h"

#include "model/json_members.h"

namespace dral {

// Both classes pass themselves to the shared helpers, which go by each class's JsonMembers key
// list in program_logos.h, so a new member needs no change here.
void JSONProgramLogo::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void JSONProgramLogo::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
void JSONProgramLogos::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void JSONProgramLogos::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

}  // namespace dral
