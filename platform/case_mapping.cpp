// ICU implementation of the locale-aware lower-casing.
#include "platform/case_mapping.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace dral {

std::string AnsiLowerCase(std::string_view utf8) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    text.toLower(icu::Locale::getDefault());
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::u16string AnsiLowerCase(std::u16string_view utf16) {
    icu::UnicodeString text(utf16.data(), static_cast<int32_t>(utf16.size()));
    text.toLower(icu::Locale::getDefault());
    return std::u16string(text.getBuffer(), static_cast<size_t>(text.length()));
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    return a == b || AnsiLowerCase(a) == AnsiLowerCase(b);
}

}  // namespace dral
