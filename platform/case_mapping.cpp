// ICU implementation of the locale-aware case mapping and collation, through ICU's C functions
// bound on first use (platform/icu_library.h).
#include "platform/case_mapping.h"

#include <unicode/utf16.h>

#include <memory>

#include "platform/icu_library.h"

namespace dral {

namespace {

// Maps `utf16` to lower or upper case with the rules of the default locale. A failed mapping
// gives the empty text.
std::u16string MapCase(std::u16string_view utf16, decltype(&u_strToLower) map) {
    if (utf16.empty()) return {};
    const char* locale = IcuCommon().defaultLocale();
    const auto length = static_cast<int32_t>(utf16.size());
    std::u16string result(utf16.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t mapped = map(result.data(), length, utf16.data(), length, locale, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // Some characters map to more than one code unit ("ß" to "SS").
        result.resize(static_cast<std::size_t>(mapped));
        status = U_ZERO_ERROR;
        mapped = map(result.data(), mapped, utf16.data(), length, locale, &status);
    }
    if (U_FAILURE(status)) return {};
    result.resize(static_cast<std::size_t>(mapped));
    return result;
}

}  // namespace

std::string AnsiLowerCase(std::string_view utf8) {
    if (utf8.empty()) return {};
    const IcuCommonFunctions& icu = IcuCommon();
    // Invalid UTF-8 sequences become U+FFFD; UTF-16 never needs more units than UTF-8 has bytes.
    std::u16string utf16(utf8.size(), u'\0');
    int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu.strFromUtf8(utf16.data(), static_cast<int32_t>(utf16.size()), &units, utf8.data(),
                    static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    utf16.resize(static_cast<std::size_t>(units));
    const std::u16string lower = MapCase(utf16, icu.strToLower);
    // At most three UTF-8 bytes per UTF-16 unit.
    std::string result(lower.size() * 3, '\0');
    int32_t bytes = 0;
    icu.strToUtf8(result.data(), static_cast<int32_t>(result.size()), &bytes, lower.data(),
                  static_cast<int32_t>(lower.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    result.resize(static_cast<std::size_t>(bytes));
    return result;
}

std::u16string AnsiLowerCase(std::u16string_view utf16) {
    return MapCase(utf16, IcuCommon().strToLower);
}

std::u16string AnsiUpperCase(std::u16string_view utf16) {
    return MapCase(utf16, IcuCommon().strToUpper);
}

namespace {

struct CollatorClose {
    void operator()(UCollator* collator) const { IcuCollation().close(collator); }
};

// One collator per strength for the default locale, made on first use. Collators are not safe
// to share between threads, so each thread has its own.
const UCollator* LocaleCollator(UCollationStrength strength) {
    thread_local std::unique_ptr<UCollator, CollatorClose> tertiary, secondary;
    std::unique_ptr<UCollator, CollatorClose>& slot = strength == UCOL_SECONDARY ? secondary : tertiary;
    if (!slot) {
        const IcuCollationFunctions& icu = IcuCollation();
        UErrorCode status = U_ZERO_ERROR;
        // The C/POSIX locale's collation is plain ASCII order, in which case differences weigh
        // like letters; without a locale of the user's the root collation ("") applies.
        const char* locale = IcuCommon().defaultLocale();
        if (std::string_view(locale) == "en_US_POSIX") locale = "";
        slot.reset(icu.open(locale, &status));
        if (U_FAILURE(status)) slot.reset();
        if (slot) icu.setStrength(slot.get(), strength);
    }
    return slot.get();
}

int Collate(std::u16string_view a, std::u16string_view b, UCollationStrength strength) {
    const UCollator* collator = LocaleCollator(strength);
    if (!collator) return a.compare(b);
    const UCollationResult r = IcuCollation().compare(collator, a.data(), static_cast<int32_t>(a.size()),
                                                      b.data(), static_cast<int32_t>(b.size()));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace

int AnsiCompareStr(std::u16string_view a, std::u16string_view b) {
    // Tertiary strength tells case apart; texts it finds equal fall back to their code units,
    // so only identical texts compare equal.
    int r = Collate(a, b, UCOL_TERTIARY);
    if (r != 0) return r;
    int units = a.compare(b);
    return units < 0 ? -1 : units > 0 ? 1 : 0;
}

int AnsiCompareText(std::u16string_view a, std::u16string_view b) {
    return Collate(a, b, UCOL_SECONDARY);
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
    const auto foldCase = IcuCommon().foldCase;
    return MapKeepingLength(utf16, [foldCase](UChar32 c) { return foldCase(c, U_FOLD_CASE_DEFAULT); });
}

std::u16string UpperCaseKeepingLength(std::u16string_view utf16) {
    return MapKeepingLength(utf16, IcuCommon().toUpper);
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    return a == b || AnsiLowerCase(a) == AnsiLowerCase(b);
}

}  // namespace dral
