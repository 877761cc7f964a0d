// Windows-1252 tables: bytes 80-9F differ from Latin-1; everything else is the same code point.
#include "platform/code_page_1252.h"

#include <array>

#include "platform/ascii_case.h"

namespace dral {

namespace {

// Characters of bytes 80..9F; the unassigned bytes keep their own value.
constexpr std::array<char16_t, 32> kHigh{
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

// ASCII and A0-FF map to the byte of the same value. Other characters are looked up in kHigh, so
// U+20AC gives 0x80 and U+0081 gives 0x81 back; anything not found gives "?".
char ByteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

std::string ToWindows1252(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A lead surrogate followed by a trail counts as one character and gives one "?". A lone
        // surrogate goes to ByteOf, which also gives "?".
        bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) {
            bytes.push_back('?');
            ++i;
        } else {
            bytes.push_back(ByteOf(c));
        }
    }
    return bytes;
}

UString FromWindows1252(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (char b : bytes) {
        auto byte = static_cast<unsigned char>(b);
        // The char is first made unsigned so bytes from 0x80 up index kHigh and do not
        // sign-extend.
        text.push_back(byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : static_cast<char16_t>(byte));
    }
    return UString(text);
}

unsigned char UpperCase1252(unsigned char byte) {
    if (byte < 0x80) return AsciiUpper(byte);
    // E0-FE move down by 32 to C0-DE. F7, the division sign, has no upper case.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return static_cast<unsigned char>(byte - 32);
    switch (byte) {
        case 0x9A: return 0x8A;  // s caron
        case 0x9C: return 0x8C;  // oe
        case 0x9E: return 0x8E;  // z caron
        // The capital of y diaeresis lies in the 80-9F block, not at DF.
        case 0xFF: return 0x9F;  // y diaeresis
        default: return byte;
    }
}

}  // namespace dral
