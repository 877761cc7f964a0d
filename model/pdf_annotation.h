// One annotation of a PDF document (a signable document's annotation list), also the object the
// host hands to scripts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"
#include "platform/rt/type_of.h"

namespace dral {

class TJSONPDFAnnotation : public rt::Object {
    DRAL_RT_CLASS(TJSONPDFAnnotation)

public:
    std::string annotationType;
    std::string name;
    std::int32_t linkedImageIndex = 0;
    bool isCheckmarked = false;
    std::string text;
    std::string textFont;
    double textFontSize = 0;
    std::int32_t textMaxCharactersPerLine = 0;
    std::int32_t textMaxLines = 0;
    std::int32_t annotationIndex = 0;
    std::int32_t pageIndex = 0;

    // The empty text, "null", blanks and every text that cannot be read give no annotation;
    // nothing is raised.
    static std::unique_ptr<TJSONPDFAnnotation> FromJSONString(std::string_view text);
    std::string ToJSONString() const;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("annotationType", &TJSONPDFAnnotation::annotationType);
        visit("name", &TJSONPDFAnnotation::name);
        visit("linkedImageIndex", &TJSONPDFAnnotation::linkedImageIndex);
        visit("isCheckmarked", &TJSONPDFAnnotation::isCheckmarked);
        visit("text", &TJSONPDFAnnotation::text);
        visit("textFont", &TJSONPDFAnnotation::textFont);
        visit("textFontSize", &TJSONPDFAnnotation::textFontSize);
        visit("textMaxCharactersPerLine", &TJSONPDFAnnotation::textMaxCharactersPerLine);
        visit("textMaxLines", &TJSONPDFAnnotation::textMaxLines);
        visit("annotationIndex", &TJSONPDFAnnotation::annotationIndex);
        visit("pageIndex", &TJSONPDFAnnotation::pageIndex);
    }
    void WriteJSON(JsonWriter& w) const;
    void ReadJSON(const nlohmann::json& object);
};

}  // namespace dral
