// Soundex codes over UTF-16 text; letters outside A-Z have no group and separate like vowels.
#include "engine/libraries/soundex.h"

#include <algorithm>
#include <string>

#include "platform/ascii_case.h"

namespace dral::strutils {

namespace {

// Upper bound of the clamp in Soundex. It also keeps SoundexInt within 32 bits, since the largest
// packing is (27 * 7^7) * 8 + 7 = 177,885,295.
constexpr int kMaxLength = 8;
// Packed first characters: 1..26 for A..Z, 27 for anything else (decoded as "?").
constexpr int kOtherFirst = 27;

// Group digit of a letter, '0' for vowels, H, W, Y and non-letters.
char16_t GroupOf(char16_t c) {
    // Upper-casing first puts lower-case letters in their capital's group; every other code unit,
    // ASCII or not, falls to '0'.
    switch (AsciiUpper(c)) {
        case u'B': case u'F': case u'P': case u'V': return u'1';
        case u'C': case u'G': case u'J': case u'K': case u'Q': case u'S': case u'X': case u'Z': return u'2';
        case u'D': case u'T': return u'3';
        case u'L': return u'4';
        case u'M': case u'N': return u'5';
        case u'R': return u'6';
        default: return u'0';
    }
}

// 'c' gives 3 by way of 'C'; '1' or any non-ASCII unit gives 27.
int FirstIndex(char16_t c) {
    c = AsciiUpper(c);
    return c >= u'A' && c <= u'Z' ? c - u'A' + 1 : kOtherFirst;
}

char16_t FirstFromIndex(int index) {
    return index >= 1 && index <= 26 ? static_cast<char16_t>(u'A' + index - 1) : u'?';
}

}  // namespace

UString Soundex(const UString& text, std::int32_t length) {
    if (text.IsEmpty()) return UString();
    length = std::clamp(length, 1, kMaxLength);
    std::u16string code(1, AsciiUpper(text[0]));
    // Seeding with the first character's group stops a following letter of that group from adding
    // a digit: in "Pfister" the F adds nothing.
    char16_t previous = GroupOf(text[0]);
    for (UString::size_type i = 1; i < text.Length() && static_cast<std::int32_t>(code.size()) < length; ++i) {
        char16_t c = text[i];
        // A skipped unit leaves `previous` untouched, so "B-B" codes as "B000". A non-ASCII unit
        // is not skipped and gets '0', so "BéB" gives "B100".
        if (!IsAsciiLetter(c) && c < 0x80) continue;  // blanks, digits and marks join no group
        char16_t group = GroupOf(c);
        // Group '0' adds no digit but still resets `previous`, so vowels, H, W and Y separate
        // letters of one group. "Robert" gives R, then 1, 6 and 3: "R163".
        if (group != u'0' && group != previous) code.push_back(group);
        previous = group;
    }
    // The loop never passes `length`, so this only pads: "Lee" gives "L", then "L000".
    code.resize(static_cast<std::size_t>(length), u'0');
    return UString(code);
}

std::int32_t SoundexInt(const UString& text, std::int32_t length) {
    UString code = Soundex(text, length);
    if (code.IsEmpty()) return 0;
    std::int32_t packed = FirstIndex(code[0]);
    // Digits are 0..6, so base 7 holds them exactly: "R163" steps through 18, 127, 895 and 6268.
    for (UString::size_type i = 1; i < code.Length(); ++i) packed = packed * 7 + (code[i] - u'0');
    // The low three bits carry length - 1 (0..7): 6268 * 8 + 3 = 50147.
    return packed * 8 + (code.Length() - 1);
}

UString DecodeSoundexInt(std::int32_t value) {
    if (value <= 0) return UString();
    // Unpacking runs in reverse: 50147 gives length 4 and 6268, then the digits 3, 6 and 1 from
    // the right, leaving 18 for 'R'.
    int length = value % 8 + 1;
    std::int32_t packed = value / 8;
    std::u16string code(static_cast<std::size_t>(length), u'0');
    for (int i = length - 1; i >= 1; --i) {
        code[static_cast<std::size_t>(i)] = static_cast<char16_t>(u'0' + packed % 7);
        packed /= 7;
    }
    code[0] = FirstFromIndex(packed);
    return UString(code);
}

std::int32_t SoundexWord(const UString& text) {
    UString code = Soundex(text, 4);
    if (code.IsEmpty()) return 0;
    // Length 4 always yields four characters here, so indices 1..3 exist. "R163" packs to 18 * 343
    // + 49 + 42 + 3 = 6268, and the largest value, 9603, fits in 16 bits.
    return FirstIndex(code[0]) * 343 + (code[1] - u'0') * 49 + (code[2] - u'0') * 7 + (code[3] - u'0');
}

UString DecodeSoundexWord(std::int32_t value) {
    auto word = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
    if (word == 0) return UString();
    std::u16string code(4, u'0');
    code[3] = static_cast<char16_t>(u'0' + word % 7);
    code[2] = static_cast<char16_t>(u'0' + word / 7 % 7);
    code[1] = static_cast<char16_t>(u'0' + word / 49 % 7);
    // A quotient of 0 or above 26 reads back as '?'.
    code[0] = FirstFromIndex(word / 343);
    return UString(code);
}

bool SoundexSimilar(const UString& text, const UString& other, std::int32_t length) {
    // Both codes are clamped the same way, so a length of 0 compares one-character codes.
    return Soundex(text, length) == Soundex(other, length);
}

std::int32_t SoundexCompare(const UString& text, const UString& other, std::int32_t length) {
    return Soundex(text, length).Compare(Soundex(other, length));
}

bool SoundexProc(const UString& text, const UString& other) { return SoundexSimilar(text, other, 4); }
bool ResemblesText(const UString& text, const UString& other) { return SoundexProc(text, other); }

}  // namespace dral::strutils
