// ICU implementation of the locale-aware lower-casing.
#include "platform/case_mapping.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <memory>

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

std::u16string AnsiUpperCase(std::u16string_view utf16) {
    icu::UnicodeString text(utf16.data(), static_cast<int32_t>(utf16.size()));
    text.toUpper(icu::Locale::getDefault());
    return std::u16string(text.getBuffer(), static_cast<size_t>(text.length()));
}

namespace {

// One collator per strength for the default locale, made on first use. Collators are not safe
// to share between threads, so each thread has its own.
const icu::Collator* LocaleCollator(icu::Collator::ECollationStrength strength) {
    thread_local std::unique_ptr<icu::Collator> tertiary, secondary;
    std::unique_ptr<icu::Collator>& slot = strength == icu::Collator::SECONDARY ? secondary : tertiary;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        // The C/POSIX locale's collation is plain ASCII order, in which case differences weigh
        // like letters; without a locale of the user's the root collation applies.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getName()) == "en_US_POSIX") locale = icu::Locale::getRoot();
        slot.reset(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status)) slot.reset();
        if (slot) slot->setStrength(strength);
    }
    return slot.get();
}

int Collate(std::u16string_view a, std::u16string_view b, icu::Collator::ECollationStrength strength) {
    const icu::Collator* collator = LocaleCollator(strength);
    if (!collator) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = collator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                           static_cast<int32_t>(b.size()), status);
    if (U_FAILURE(status)) return a.compare(b);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace

int AnsiCompareStr(std::u16string_view a, std::u16string_view b) {
    // Tertiary strength tells case apart; texts it finds equal fall back to their code units,
    // so only identical texts compare equal.
    int r = Collate(a, b, icu::Collator::TERTIARY);
    if (r != 0) return r;
    int units = a.compare(b);
    return units < 0 ? -1 : units > 0 ? 1 : 0;
}

int AnsiCompareText(std::u16string_view a, std::u16string_view b) {
    return Collate(a, b, icu::Collator::SECONDARY);
}

namespace {

// Maps each code point of `utf16` with `map`, keeping a code point whose mapping would change its
// length in code units, so positions in the result are positions in `utf16`.
template <class Map>
std::u16string MapKeepingLength(std::u16string_view utf16, Map map) {
    std::u16string mapped(utf16);
    std::size_t i = 0;
    while (i < mapped.size()) {
        UChar32 c = mapped[i];
        std::size_t width = 1;
        if (U16_IS_LEAD(c) && i + 1 < mapped.size() && U16_IS_TRAIL(mapped[i + 1])) {
            c = U16_GET_SUPPLEMENTARY(c, mapped[i + 1]);
            width = 2;
        }
        UChar32 f = map(c);
        if (static_cast<std::size_t>(U16_LENGTH(f)) == width) {
            if (width == 1) {
                mapped[i] = static_cast<char16_t>(f);
            } else {
                mapped[i] = U16_LEAD(f);
                mapped[i + 1] = U16_TRAIL(f);
            }
        }
        i += width;
    }
    return mapped;
}

}  // namespace

std::u16string FoldCaseKeepingLength(std::u16string_view utf16) {
    return MapKeepingLength(utf16, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

std::u16string UpperCaseKeepingLength(std::u16string_view utf16) {
    return MapKeepingLength(utf16, [](UChar32 c) { return u_toupper(c); });
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    return a == b || AnsiLowerCase(a) == AnsiLowerCase(b);
}

}  // namespace dral
