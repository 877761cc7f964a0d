// Reading and writing of signable documents.
#include "model/signable_documents.h"

#include "model/json_members.h"

namespace dral {

// As with the other documents, both classes pass themselves to the shared helpers, which go by
// each class's JsonMembers key list in signable_documents.h.
void TSignableDocument::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TSignableDocument::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
void TSignableDocuments::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TSignableDocuments::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

}  // namespace dral
