// Placeholder filling of message patterns; see placeholders.h.
#include "platform/placeholders.h"

#include "platform/utf.h"

namespace dral {

namespace {

// Walks `pattern` once; runs of literal text go through `widen`, arguments are appended as they are.
template <class String, class Arg, class Widen>
String Fill(std::string_view pattern, std::initializer_list<Arg> args, Widen widen) {
    String out;
    out.reserve(pattern.size() + 16);
    auto next = args.begin();
    std::size_t literal = 0;  // start of the literal run not yet copied
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        const char spec = pattern[i + 1];
        if (spec == '%') {
            out += widen(pattern.substr(literal, i + 1 - literal));
            literal = ++i + 1;
        } else if ((spec == 's' || spec == 'd') && next != args.end()) {
            out += widen(pattern.substr(literal, i - literal));
            out += *next++;
            literal = ++i + 1;
        }
    }
    out += widen(pattern.substr(literal));
    return out;
}

}  // namespace

std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> args) {
    return Fill<std::string>(pattern, args, [](std::string_view run) { return run; });
}

std::u16string FillPlaceholders(std::string_view pattern, std::initializer_list<std::u16string_view> args) {
    return Fill<std::u16string>(pattern, args, Utf8ToUtf16);
}

}  // namespace dral
