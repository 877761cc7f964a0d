// The two base64 flavours of the data exchange: the standard one (RFC 4648 alphabet, "="
// padding, a CR LF after every 76 output characters) for texts that travel as base64, and the
// digits-first one ("0"-"9" before the letters, no line breaks) for byte arrays and blobs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dral {

// Standard base64 of `bytes`, with "\r\n" after every 76 output characters except at the end.
std::string EncodeBase64(std::string_view bytes);
// Decodes standard base64, skipping every character outside the alphabet (line breaks, blanks,
// the "=" padding); leftover bits of an incomplete last group are dropped.
std::string DecodeBase64(std::string_view text);

// Digits-first base64: "abc" gives "OM9Z", "ab" "OM8=", "a" "OG==".
std::string EncodeBase64DigitsFirst(const std::vector<std::uint8_t>& bytes);
// (length div 4) x 3 bytes, one fewer for each of up to two trailing "=", decoded until the first
// character outside the alphabet; the bytes after it stay zero.
std::vector<std::uint8_t> DecodeBase64DigitsFirst(std::string_view text);

}  // namespace dral
