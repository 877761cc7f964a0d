// UTF-8 <-> UTF-16 conversion with replacement of invalid sequences.
#include "platform/utf.h"

#include <cstdint>

namespace dral {

namespace {

// The code point that every malformed UTF-8 sequence and every lone surrogate turns into. It
// encodes as EF BF BD, which IsValidUtf8 tells apart from a malformed sequence.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` and advances it; a malformed sequence yields U+FFFD and skips
// the maximal invalid prefix (at least one byte).
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    // Reads through unsigned char so bytes from 0x80 up compare as 128 to 255 whether or not plain
    // char is signed.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra;
    char32_t cp;
    char32_t min;
    // 0xC0 and 0xC1 are left out because any two-byte form they start is below 0x80, and 0xF5 and
    // up would start values past U+10FFFF; both fall to the replacement branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    std::size_t k = i + 1;
    for (int n = 0; n < extra; ++n, ++k) {
        // A truncated or interrupted sequence consumes only the bytes checked so far and leaves
        // byte k for the next call, so in E2 28 the 0x28 is then decoded as its own character.
        if (k >= s.size() || (byte(k) & 0xC0) != 0x80) {
            i = k;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(k) & 0x3F);
        // Reject overlong, surrogate and out-of-range forms as soon as the second byte shows it.
        if (n == 0) {
            // Shifts the partial value up to its final magnitude so the limits can be checked
            // after two bytes: ED A0 gives cp 0x360 and top 0xD800, a surrogate, and F4 90 gives
            // 0x110 and 0x110000, too large.
            char32_t top = cp << (6 * (extra - 1));
            if (top < min || (top >= 0xD800 && top <= 0xDFFF) || top > 0x10FFFF) {
                i = k;
                return kReplacement;
            }
        }
    }
    i = k;
    return cp;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each input byte yields at most one UTF-16 unit (four bytes give two), so the UTF-8 length
    // bounds the output.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = DecodeUtf8(utf8, i);
        // Example: U+1F600 minus 0x10000 is 0xF600, giving the high unit D83D and the low unit
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        // U+FFFD also stands for a malformed sequence; only its own three bytes are valid.
        if (DecodeUtf8(bytes, i) == kReplacement && bytes.substr(start, i - start) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace dral
