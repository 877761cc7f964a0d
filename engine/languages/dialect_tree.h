// Reading a dialect compiler's syntax tree: a node's first child of a rule, how many children of
// a rule it has, the n-th expression of an argument or index list, and hidden numbered names.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/languages/syntax_tree.h"
#include "platform/ustring.h"
#include "platform/utf.h"

namespace dral {

// The main block's routine and the label at its start.
inline constexpr std::u16string_view kMainRoutineName = u"___MAIN___";

inline TNoTerminalNode* ChildOfRule(const TNoTerminalNode& node, std::int32_t rule) {
    for (TNoTerminalNode* child = node.FirstChild(); child; child = child->NextSibling())
        if (child->NoTerminalIndex() == rule) return child;
    return nullptr;
}

inline int CountChildren(const TNoTerminalNode* node, std::int32_t rule) {
    if (!node) return 0;
    int n = 0;
    for (TNoTerminalNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (child->NoTerminalIndex() == rule) ++n;
    return n;
}

// The n-th (from 0) child of rule `expressionRule` of an argument or index list, or nil.
inline TNoTerminalNode* NthExpression(const TNoTerminalNode* list, int n, std::int32_t expressionRule) {
    for (TNoTerminalNode* child = list ? list->FirstChild() : nullptr; child; child = child->NextSibling())
        if (child->NoTerminalIndex() == expressionRule && n-- == 0) return child;
    return nullptr;
}

// A hidden name: a fixed prefix and a construct's decimal number ("@EndIf3"), built in place.
inline UString Numbered(std::u16string_view prefix, std::int32_t n) {
    constexpr std::size_t kLongestPrefix = 32;
    char digits[16];
    const char* const end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    if (prefix.size() > kLongestPrefix) {
        UString text(prefix);
        for (const char* digit = digits; digit != end; ++digit) text.Append(static_cast<char16_t>(*digit));
        return text;
    }
    char16_t text[kLongestPrefix + sizeof digits];
    std::size_t length = prefix.copy(text, prefix.size());
    for (const char* digit = digits; digit != end; ++digit) text[length++] = static_cast<char16_t>(*digit);
    return UString(text, static_cast<UString::size_type>(length));
}

}  // namespace dral
