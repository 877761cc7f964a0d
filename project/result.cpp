// Names of the result data types.
#include "project/result.h"

#include <array>

namespace dral {

namespace {
// Indexed by the enum's numeric value (rdtDouble = 0 through rdtError = 3), so this order must
// match TResultDatatype.
constexpr std::array<std::string_view, 4> kNames = {"rdtDouble", "rdtBoolean", "rdtString", "rdtError"};
}

std::string_view ResultDatatypeName(TResultDatatype type) { return kNames[static_cast<size_t>(type)]; }

// A linear, case-sensitive search: "rdtString" yields rdtString (index 2), while "rdtstring" or
// any other text yields nullopt.
std::optional<TResultDatatype> ResultDatatypeFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<TResultDatatype>(i);
    }
    return std::nullopt;
}

}  // namespace dral
