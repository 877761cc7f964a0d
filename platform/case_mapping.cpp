// ICU implementation of the locale-aware lower-casing.
#include "platform/case_mapping.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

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

std::u16string FoldCaseKeepingLength(std::u16string_view utf16) {
    std::u16string folded(utf16);
    std::size_t i = 0;
    while (i < folded.size()) {
        UChar32 c = folded[i];
        std::size_t width = 1;
        if (U16_IS_LEAD(c) && i + 1 < folded.size() && U16_IS_TRAIL(folded[i + 1])) {
            c = U16_GET_SUPPLEMENTARY(c, folded[i + 1]);
            width = 2;
        }
        UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        if (static_cast<std::size_t>(U16_LENGTH(f)) == width) {
            if (width == 1) {
                folded[i] = static_cast<char16_t>(f);
            } else {
                folded[i] = U16_LEAD(f);
                folded[i + 1] = U16_TRAIL(f);
            }
        }
        i += width;
    }
    return folded;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    return a == b || AnsiLowerCase(a) == AnsiLowerCase(b);
}

}  // namespace dral
