// The computations of the string-utility library as plain functions over UString, so that the
// script-facing handlers only read arguments, call one of these and hand the result back.
// Positions are 1-based as scripts count them and clipped to the text, never an error.
#pragma once

#include <bitset>
#include <cstdint>

#include "platform/ustring.h"

namespace dral::strutils {

// --- containment, prefixes, suffixes and replacement: Text ignores case, Str compares exactly ---
bool ContainsText(const UString& text, const UString& sub_text);
bool StartsText(const UString& sub_text, const UString& text);
bool EndsText(const UString& sub_text, const UString& text);
UString ReplaceText(const UString& text, const UString& from_text, const UString& to_text);
bool ContainsStr(const UString& text, const UString& sub_text);
bool StartsStr(const UString& sub_text, const UString& text);
bool EndsStr(const UString& sub_text, const UString& text);
UString ReplaceStr(const UString& text, const UString& from_text, const UString& to_text);

// --- building strings ---
// `count` copies; empty for 0 or less; a result too long to hold raises the runtime error
// "Out of memory".
UString DupeString(const UString& text, std::int32_t count);
// The UTF-16 code units in reverse order.
UString ReverseString(const UString& text);
// `start` and `length` are unsigned as scripts pass them.
UString StuffString(const UString& text, std::uint32_t start, std::uint32_t length, const UString& sub_text);
UString IfThen(bool condition, const UString& if_true, const UString& if_false = UString());

// --- parts: the substring rule of Copy (a start below 1 counts as 1, a count of 0 or less or
// a start past the end gives the empty string) ---
UString Copy(const UString& text, std::int64_t index, std::int64_t count);
UString LeftStr(const UString& text, std::int32_t count);
UString RightStr(const UString& text, std::int32_t count);
UString MidStr(const UString& text, std::int32_t start, std::int32_t count);
// The same on the text's 8-bit (Windows-1252) form, counting bytes; the result is the selected
// bytes read back as characters.
UString LeftBStr(const UString& text, std::int32_t byte_count);
UString RightBStr(const UString& text, std::int32_t byte_count);
UString MidBStr(const UString& text, std::int32_t byte_start, std::int32_t byte_count);

// --- searching ---
// 1-based position of `sub` in `text` at or after `offset`; 0 when absent, when `sub` is empty
// or when `offset` lies outside 1..Length(text).
std::int32_t PosEx(const UString& sub, const UString& text, std::int32_t offset = 1);

// Search options as one byte (bit 0 soDown, bit 1 soMatchCase, bit 2 soWholeWord); the constants
// scripts see are the bit numbers.
enum SearchOption : std::uint8_t { soDown = 0, soMatchCase = 1, soWholeWord = 2 };
inline constexpr std::uint8_t kSearchDown = 1u << soDown;
inline constexpr std::uint8_t kSearchMatchCase = 1u << soMatchCase;
inline constexpr std::uint8_t kSearchWholeWord = 1u << soWholeWord;

// Searches the 8-bit form of `buffer` (its first `buf_len` bytes) from the selection onwards
// (soDown) or backwards; returns the byte offset of the match or -1. `buf_len`, `sel_start` and
// `sel_length` are clamped to the buffer, so nothing outside it is read.
std::int32_t SearchBufOffset(std::string_view buffer, std::int32_t buf_len, std::int32_t sel_start,
                             std::int32_t sel_length, std::string_view search, std::uint8_t options);
// The text of `buffer` from the match to its end, or the empty string when nothing is found.
UString SearchBuf(const UString& buffer, std::int32_t buf_len, std::int32_t sel_start, std::int32_t sel_length,
                  const UString& search, std::uint8_t options = kSearchDown);

// The process-wide word-delimiter set: every byte except 0-9, A-Z and a-z.
const std::bitset<256>& WordDelimiters();
// Its first 32 bits as a 32-bit integer (bit n for character code n).
std::int32_t WordDelimitersLow32();

}  // namespace dral::strutils
