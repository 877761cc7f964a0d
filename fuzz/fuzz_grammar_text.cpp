// Feeds arbitrary bytes to the grammar loader and the parser: the bytes up to the first NUL are
// grammar lines (UTF-8, one rule a line), the rest is the text parsed against them. A grammar
// always loads; a parse ends with a result or raises the parser's errors (EParserError for a
// malformed element, the list-index error for a reference to no rule) when it reaches them. The parse settled by the parser's fast paths and the same parse run sub-parse by
// sub-parse (a node watcher turns the fast paths off) must agree in every result, the effort
// and the tree, and a grammar compiled again from its lines gives the same rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/languages/grammar_rules.h"
#include "engine/languages/syntax_parser.h"
#include "platform/utf.h"

namespace {

using namespace dral;

struct Watcher {
    void New(TNoTerminalNode&) {}
};

struct Outcome {
    bool raised = false;
    std::string error;
    TParsingResults r;
    int32_t effort = 0;
    std::string tree;
};

std::string Dump(TNoTerminalNode* node) {
    std::string out = std::to_string(node->NoTerminalIndex()) + "[" + std::to_string(node->InputInitialPos()) + "," +
                      std::to_string(node->InputFinalPos()) + "]";
    for (int i = 0; i < node->Nodes.Count(); ++i) out += (i == 0 ? "(" : " ") + Dump(node->GetItem(i));
    return node->Nodes.Count() ? out + ")" : out;
}

Outcome Parse(const TStringList& grammar, const std::u16string& text, bool watched) {
    static Watcher watcher;
    TdiSyntaxParser parser;
    parser.SetGrammar(grammar);
    parser.Comments().Add(u"(*", u"*)");
    parser.Strings().SetText(text);
    if (watched) parser.OnNewNode = MakeCallback<&Watcher::New>(&watcher);
    Outcome o;
    try {
        o.r = parser.CheckLanguage();
    } catch (const Exception& e) {
        o.raised = true;
        o.error = e.what();
    }
    o.effort = parser.Effort();
    o.tree = Dump(parser.Node());
    return o;
}

bool Same(const TParsingResults& a, const TParsingResults& b) {
    return a.Result == b.Result && a.InputPos == b.InputPos && a.SyntaxPos == b.SyntaxPos &&
           a.Suggestion == b.Suggestion && a.NoTerminalIndex == b.NoTerminalIndex && a.MaxInputPos == b.MaxInputPos &&
           a.LastResult == b.LastResult;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small grammars already reach every element kind; long ones only make backtracking slow.
    if (size > 1024) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\0');
    const std::u16string grammarText = Utf8ToUtf16(bytes.substr(0, split));
    const std::u16string text = split == std::string_view::npos ? std::u16string() : Utf8ToUtf16(bytes.substr(split + 1));
    TStringList grammar;
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = grammarText.find(u'\n', start);
        lines.push_back(grammarText.substr(start, end == std::u16string::npos ? end : end - start));
        grammar.Add(lines.back());
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    const Outcome fast = Parse(grammar, text, false);
    const Outcome full = Parse(grammar, text, true);
    if (fast.raised != full.raised || fast.error != full.error || (!fast.raised && !Same(fast.r, full.r)) ||
        fast.effort != full.effort || fast.tree != full.tree)
        std::abort();
    // The shared compiled grammar and a compile of a copy of the lines agree.
    std::vector<std::u16string> copy = lines;
    copy.push_back(u"<unused>:x");
    const auto a = CompileGrammar(lines);
    const auto b = CompileGrammar(copy);
    for (size_t i = 0; i < a->size(); ++i) {
        const RuleProgram& p = *(*a)[i].program;
        const RuleProgram& q = *(*b)[i].program;
        if (p.elements.size() != q.elements.size() || p.sequences.size() != q.sequences.size() ||
            p.literals.size() != q.literals.size())
            std::abort();
        for (size_t k = 0; k < p.literals.size(); ++k)
            if (p.literals[k] != q.literals[k]) std::abort();
    }
    return 0;
}
