// The value of one hexadecimal digit character, for every reader of hexadecimal text.
#pragma once

namespace dral {

// 0-15 for "0"-"9", "a"-"f" and "A"-"F"; -1 for any other character. A `char` argument converts
// without loss of the answer: bytes past ASCII are no digits either way.
constexpr int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace dral
