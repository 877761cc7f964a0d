// Reading and writing of a program's lookup tables.
#include "model/program_lookup_tables.h"

#include "model/json_members.h"

namespace dral {

// The five classes differ only in the type passed on. The keys and their order come from each
// class's JsonMembers list in the header, so adding a member to a table class needs no change in
// this file.
void JSONProgramLookupTableSimpleItem::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void JSONProgramLookupTableSimpleItem::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
void JSONProgramLookupTableSimple::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void JSONProgramLookupTableSimple::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
void JSONProgramLookupTableDualItem::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void JSONProgramLookupTableDualItem::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
void JSONProgramLookupTableDual::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void JSONProgramLookupTableDual::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
// The root of the lookup-table document. Its two lists hold the simple and dual table classes
// above.
void JSONProgramLookupTables::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void JSONProgramLookupTables::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

}  // namespace dral
