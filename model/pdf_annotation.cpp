// PDF annotations: text conversion.
#include "model/pdf_annotation.h"

#include <exception>

#include "model/json_members.h"

namespace dral {

std::unique_ptr<TJSONPDFAnnotation> TJSONPDFAnnotation::FromJSONString(std::string_view text) {
    // The empty text and the literal "null" give no annotation without being parsed.
    if (text.empty() || text == "null") return nullptr;
    try {
        // Any std::exception from reading, such as malformed JSON, becomes a null result instead
        // of propagating.
        return ReadJsonDocument<TJSONPDFAnnotation>(text);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string TJSONPDFAnnotation::ToJSONString() const { return WriteJsonDocument(*this); }

// Reading and writing both go through the JsonMembers list, so a member added there is covered in
// both directions.
void TJSONPDFAnnotation::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TJSONPDFAnnotation::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

}  // namespace dral
