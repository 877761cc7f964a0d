// Reading a dialect compiler's syntax tree: a node's first child of a rule, how many children of
// a rule it has, the n-th expression of an argument or index list, and a node's text.
#pragma once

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
    int index = node.Nodes.IndexOf(rule);
    return index < 0 ? nullptr : node.GetItem(index);
}

inline int CountChildren(const TNoTerminalNode* node, std::int32_t rule) {
    if (!node) return 0;
    int n = 0;
    for (int i = 0; i < node->Nodes.Count(); ++i)
        if (node->GetItem(i)->NoTerminalIndex() == rule) ++n;
    return n;
}

// The n-th (from 0) child of rule `expressionRule` of an argument or index list, or nil.
inline TNoTerminalNode* NthExpression(const TNoTerminalNode* list, int n, std::int32_t expressionRule) {
    for (int i = 0; list && i < list->Nodes.Count(); ++i)
        if (list->GetItem(i)->NoTerminalIndex() == expressionRule && n-- == 0) return list->GetItem(i);
    return nullptr;
}

// A hidden name: a fixed prefix and a construct's decimal number ("@EndIf3").
inline UString Numbered(std::u16string_view prefix, std::int32_t n) {
    return UString(std::u16string(prefix) + Utf8ToUtf16(std::to_string(n)));
}

// A node's text without a comment glued to it.
inline UString TokenText(const TNoTerminalNode& node) { return UString(node.StrToken()); }

}  // namespace dral
