// Soundex phonetic codes: the code text, its packing into an integer and a 16-bit word, and the
// comparisons built on it.
#pragma once

#include <cstdint>

#include "platform/ustring.h"

namespace dral::strutils {

// The first character upper-cased, then the group digits of the following letters (a digit not
// repeated for adjacent letters of one group), padded with "0"; `length` is clamped to 1..8.
// The empty text gives the empty code.
UString Soundex(const UString& text, std::int32_t length = 4);
// The code packed as (first letter, digits in base 7) * 8 + (length - 1); 0 for the empty code.
std::int32_t SoundexInt(const UString& text, std::int32_t length = 4);
UString DecodeSoundexInt(std::int32_t value);
// The 4-character code packed into 16 bits: first letter * 343 + digits in base 7.
std::int32_t SoundexWord(const UString& text);
// Reads the low 16 bits of `value`.
UString DecodeSoundexWord(std::int32_t value);
bool SoundexSimilar(const UString& text, const UString& other, std::int32_t length = 4);
std::int32_t SoundexCompare(const UString& text, const UString& other, std::int32_t length = 4);
// The resemblance test: SoundexSimilar with length 4.
bool SoundexProc(const UString& text, const UString& other);
bool ResemblesText(const UString& text, const UString& other);

}  // namespace dral::strutils
