// Text form and hashing of TGUID.
#include "platform/guid.h"

#include <cstdio>
#include <random>

#include "platform/hex_digit.h"

namespace dral {

std::string GUIDToString(const TGUID& g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2,
                  g.D3, g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
    return text;
}

namespace {

// Reads `digits` hexadecimal digits at `pos`, advancing it; false on a non-digit.
bool ReadHex(std::string_view text, size_t& pos, int digits, uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
        int d = HexDigit(text[pos]);
        if (d < 0) return false;
        value = value * 16 + static_cast<uint64_t>(d);
    }
    return true;
}

}  // namespace

std::optional<TGUID> StringToGUID(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    TGUID g;
    size_t pos = 0;
    uint64_t v = 0;
    auto dash = [&] { return text[pos++] == '-'; };
    if (!ReadHex(text, pos, 8, v)) return std::nullopt;
    g.D1 = static_cast<uint32_t>(v);
    if (!dash() || !ReadHex(text, pos, 4, v)) return std::nullopt;
    g.D2 = static_cast<uint16_t>(v);
    if (!dash() || !ReadHex(text, pos, 4, v)) return std::nullopt;
    g.D3 = static_cast<uint16_t>(v);
    if (!dash()) return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        if (i == 2 && !dash()) return std::nullopt;
        if (!ReadHex(text, pos, 2, v)) return std::nullopt;
        g.D4[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
    return g;
}

size_t TGUIDHash::operator()(const TGUID& g) const noexcept {
    // FNV-1a over the fields; identifiers are random, so any even mix will do.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t part) {
        h ^= part;
        h *= 1099511628211ull;
    };
    mix(g.D1);
    mix(g.D2);
    mix(g.D3);
    for (uint8_t b : g.D4) mix(b);
    return static_cast<size_t>(h);
}

TGUID CreateGUID() {
    // One generator per thread, seeded from the system's entropy source: the synchronisation
    // worker and the main thread both store new entities.
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }()};
    const uint64_t high = generator();
    const uint64_t low = generator();
    TGUID guid;
    guid.D1 = static_cast<uint32_t>(high >> 32);
    guid.D2 = static_cast<uint16_t>(high >> 16);
    guid.D3 = static_cast<uint16_t>((high & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i) guid.D4[i] = static_cast<uint8_t>(low >> (8 * (7 - i)));
    guid.D4[0] = static_cast<uint8_t>((guid.D4[0] & 0x3F) | 0x80);
    return guid;
}

}  // namespace dral
