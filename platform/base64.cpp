// Both base64 flavours share one group encoder over their alphabet; they differ in line breaks
// and in how a decoder meets characters outside the alphabet.
#include "platform/base64.h"

#include <array>

namespace dral {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kDigitsFirst = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";

// Character -> six-bit value, -1 outside the alphabet.
using DecodeTable = std::array<std::int8_t, 256>;

constexpr DecodeTable MakeDecodeTable(std::string_view alphabet) {
    DecodeTable table{};
    for (auto& entry : table) entry = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr DecodeTable kStandardTable = MakeDecodeTable(kStandard);
constexpr DecodeTable kDigitsFirstTable = MakeDecodeTable(kDigitsFirst);

// Appends the characters of `size` bytes: a last incomplete group is filled with zero bits and
// padded with "=".
template <class Bytes, class Emit>
void EncodeGroups(const Bytes& bytes, std::size_t size, std::string_view alphabet, Emit emit) {
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t group = std::uint32_t(std::uint8_t(bytes[i])) << 16 |
                                    std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
        emit(alphabet[group >> 18 & 63]);
        emit(alphabet[group >> 12 & 63]);
        emit(alphabet[group >> 6 & 63]);
        emit(alphabet[group & 63]);
    }
    if (i == size) return;
    const bool two = size - i == 2;
    const std::uint32_t group =
        std::uint32_t(std::uint8_t(bytes[i])) << 16 | (two ? std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 : 0);
    emit(alphabet[group >> 18 & 63]);
    emit(alphabet[group >> 12 & 63]);
    emit(two ? alphabet[group >> 6 & 63] : '=');
    emit('=');
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    const std::size_t chars = (bytes.size() + 2) / 3 * 4;
    out.reserve(chars + chars / 76 * 2);
    std::size_t onLine = 0;
    EncodeGroups(bytes, bytes.size(), kStandard, [&](char c) {
        if (onLine == 76) {
            out += "\r\n";
            onLine = 0;
        }
        out += c;
        ++onLine;
    });
    return out;
}

std::string DecodeBase64(std::string_view text) {
    // Written through a pointer into a buffer of the largest size, then cut: appending byte by
    // byte checks the capacity each time, and photos of hundreds of kilobytes come this way.
    std::string out(text.size() / 4 * 3 + 2, '\0');
    char* at = out.data();
    std::uint32_t bits = 0;
    int count = 0;
    const auto* next = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = next + text.size();
    while (next != end) {
        // Whole groups of four alphabet characters, the common case, go at once.
        if (count == 0) {
            while (end - next >= 4) {
                const int a = kStandardTable[next[0]], b = kStandardTable[next[1]], c = kStandardTable[next[2]],
                          d = kStandardTable[next[3]];
                if ((a | b | c | d) < 0) break;
                const std::uint32_t group = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | d);
                *at++ = static_cast<char>(group >> 16 & 0xFF);
                *at++ = static_cast<char>(group >> 8 & 0xFF);
                *at++ = static_cast<char>(group & 0xFF);
                next += 4;
            }
            if (next == end) break;
        }
        const int value = kStandardTable[*next++];
        if (value < 0) continue;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            *at++ = static_cast<char>(bits >> 16 & 0xFF);
            *at++ = static_cast<char>(bits >> 8 & 0xFF);
            *at++ = static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // Two characters carry one byte, three carry two.
    if (count >= 2) *at++ = static_cast<char>(bits >> (6 * count - 8) & 0xFF);
    if (count == 3) *at++ = static_cast<char>(bits >> (6 * count - 16) & 0xFF);
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

std::string EncodeBase64DigitsFirst(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    EncodeGroups(bytes, bytes.size(), kDigitsFirst, [&](char c) { out += c; });
    return out;
}

std::vector<std::uint8_t> DecodeBase64DigitsFirst(std::string_view text) {
    std::size_t size = text.size() / 4 * 3;
    for (std::size_t i = 0; i < 2 && i < text.size() && text[text.size() - 1 - i] == '='; ++i)
        if (size > 0) --size;
    std::vector<std::uint8_t> out(size);
    std::size_t at = 0;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int value = kDigitsFirstTable[static_cast<unsigned char>(c)];
        if (value < 0) break;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        if (++count < 4) continue;
        for (int shift = 16; shift >= 0 && at < size; shift -= 8) out[at++] = static_cast<std::uint8_t>(bits >> shift);
        bits = 0;
        count = 0;
    }
    // A last incomplete group (before "=" or a foreign character) still yields its whole bytes.
    if (count >= 2 && at < size) out[at++] = static_cast<std::uint8_t>(bits >> (6 * count - 8));
    if (count == 3 && at < size) out[at++] = static_cast<std::uint8_t>(bits >> (6 * count - 16));
    return out;
}

}  // namespace dral
