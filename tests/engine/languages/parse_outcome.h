// A parse's whole outcome (its results, the effort and the tree) and the check that a parse the
// fast paths settle agrees with the same parse run sub-parse by sub-parse: a node watcher turns
// the fast paths off.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/languages/syntax_parser.h"

namespace dral {

struct ParseOutcome {
    TParsingResults r;
    int32_t effort = 0;
    std::string tree;
};

// Each node as "rule[first,last]", its children in brackets after it.
inline std::string DumpNodes(TNoTerminalNode* node) {
    std::string out = std::to_string(node->NoTerminalIndex()) + "[" + std::to_string(node->InputInitialPos()) + "," +
                      std::to_string(node->InputFinalPos()) + "]";
    if (node->Nodes.Count() == 0) return out;
    out += "(";
    for (int i = 0; i < node->Nodes.Count(); ++i) out += DumpNodes(node->GetItem(i)) + " ";
    return out + ")";
}

// The outcome of the parse `parser` has just run, which answered `results`.
inline ParseOutcome OutcomeOf(TdiSyntaxParser& parser, const TParsingResults& results) {
    return ParseOutcome{results, parser.Effort(), DumpNodes(parser.Node())};
}

// Sets a node watcher that does nothing, which makes the parser run every sub-parse.
inline void TurnFastPathsOff(TdiSyntaxParser& parser) {
    struct Watcher {
        void New(TNoTerminalNode&) {}
    };
    static Watcher watcher;
    parser.OnNewNode = MakeCallback<&Watcher::New>(&watcher);
}

// Every result, the effort and the tree agree; `where` names the case.
inline void ExpectSameOutcome(const ParseOutcome& fast, const ParseOutcome& full, const std::string& where) {
    EXPECT_EQ(fast.r.Result, full.r.Result) << where;
    EXPECT_EQ(fast.r.InputPos, full.r.InputPos) << where;
    EXPECT_EQ(fast.r.SyntaxPos, full.r.SyntaxPos) << where;
    EXPECT_EQ(fast.r.Suggestion, full.r.Suggestion) << where;
    EXPECT_EQ(fast.r.NoTerminalIndex, full.r.NoTerminalIndex) << where;
    EXPECT_EQ(fast.r.MaxInputPos, full.r.MaxInputPos) << where;
    EXPECT_EQ(fast.r.LastResult, full.r.LastResult) << where;
    EXPECT_EQ(fast.effort, full.effort) << where;
    EXPECT_EQ(fast.tree, full.tree) << where;
}

}  // namespace dral
