// Percent-encoding of query values and resource texts.
#include "sync/url_encoding.h"

namespace dral {

namespace {

// Compares byte ranges, so only ASCII letters, digits and the four marks count; bytes of 0x80 and
// above always go to the encoded branch.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // Converting to unsigned char first keeps bytes of 0x80 and above positive, so both
        // indexes below stay in 0..15.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            // High nibble first, then low: a space (0x20) becomes %20, and the byte 0xC3 becomes
            // %C3.
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string FormatResource(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string out;
    // The 64 extra bytes are only a starting capacity; longer results grow the string as needed.
    out.reserve(format.size() + 64);
    const std::string_view* next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' that ends the text or precedes any other character is copied unchanged, so "a%d"
        // stays "a%d".
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                if (next != values.end()) out += PercentEncode(*next++);
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace dral
