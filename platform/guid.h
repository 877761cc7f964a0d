// The 128-bit identifier of entities and records, with its brace text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hexadecimal digits).
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dral {

struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    std::array<uint8_t, 8> D4{};

    bool IsEmpty() const { return *this == TGUID{}; }
    friend bool operator==(const TGUID&, const TGUID&) = default;
    friend auto operator<=>(const TGUID&, const TGUID&) = default;
};

// "{01234567-89AB-CDEF-0123-456789ABCDEF}".
std::string GUIDToString(const TGUID& guid);

// Reads the brace form; the braces are optional and hexadecimal digits may be of either case.
// Any other text gives nothing.
std::optional<TGUID> StringToGUID(std::string_view text);

// A new random (version 4) identifier; never the empty GUID.
TGUID CreateGUID();

struct TGUIDHash {
    size_t operator()(const TGUID& guid) const noexcept;
};

}  // namespace dral
