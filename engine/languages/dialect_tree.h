// Reading a dialect compiler's syntax tree: a node's first child of a rule, how many children of
// a rule it has, the n-th expression of an argument or index list, and a node's text.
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

// A hidden name: a fixed prefix and a construct's decimal number ("@EndIf3").
inline UString Numbered(std::u16string_view prefix, std::int32_t n) {
    char digits[16];
    const char* const end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    std::u16string text(prefix);
    for (const char* digit = digits; digit != end; ++digit) text.push_back(static_cast<char16_t>(*digit));
    return UString(text);
}

// A node's text without a comment glued to it.
inline UString TokenText(const TNoTerminalNode& node) { return UString(node.StrTokenView()); }

}  // namespace dral
