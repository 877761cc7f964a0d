// Reading the Pascal compiler's syntax tree: a node's first child of a rule, how many children of
// a rule it has, and the n-th expression of an argument or index list.
#pragma once

#include "engine/languages/pascal_grammar.h"
#include "engine/languages/syntax_tree.h"

namespace dral {

inline TNoTerminalNode* ChildOfRule(const TNoTerminalNode& node, PascalRule rule) {
    int index = node.Nodes.IndexOf(rule);
    return index < 0 ? nullptr : node.GetItem(index);
}

inline int CountChildren(const TNoTerminalNode* node, PascalRule rule) {
    if (!node) return 0;
    int n = 0;
    for (int i = 0; i < node->Nodes.Count(); ++i)
        if (node->GetItem(i)->NoTerminalIndex() == rule) ++n;
    return n;
}

// The n-th (from 0) expression child of an argument or index list, or nil.
inline TNoTerminalNode* NthExpression(const TNoTerminalNode* list, int n) {
    for (int i = 0; list && i < list->Nodes.Count(); ++i)
        if (list->GetItem(i)->NoTerminalIndex() == prExpression && n-- == 0) return list->GetItem(i);
    return nullptr;
}

}  // namespace dral
