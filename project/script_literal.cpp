// Pascal string literals for generated script text.
#include "project/script_literal.h"

namespace dral {

std::string ScriptStringLiteral(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    bool quoted = false;  // inside a quoted part
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // "a\tb" gives 'a'#9'b'; the tab closes the open quote and b reopens one. A leading
        // control character opens no quote, so "\n" gives just #10.
        if (code < 32) {
            if (quoted) out += '\'';
            quoted = false;
            out += '#';
            out += std::to_string(code);
            continue;
        }
        if (!quoted) out += '\'';
        quoted = true;
        out += c;
        if (c == '\'') out += '\'';
    }
    if (quoted) out += '\'';
    if (out.empty()) out = "''";
    return out;
}

}  // namespace dral
