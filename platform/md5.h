// The MD5 digest (RFC 1321) of a byte sequence as text, computed by OpenSSL's digest interface.
#pragma once

#include <string>
#include <string_view>

namespace dral {

// 32 hexadecimal digits, letters in upper case; the empty input gives
// "D41D8CD98F00B204E9800998ECF8427E".
std::string Md5HexUpper(std::string_view bytes);

}  // namespace dral
