// Parse time of generated Pascal scripts against the Pascal grammar: one CheckLanguage per
// iteration, at several script lengths to show how the time scales.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/languages/syntax_parser.h"
#include "platform/ascii_case.h"
#include "tests/fixtures/pascal_grammar.h"

namespace dral {
namespace {

// The identifier veto of the dialect: reserved words are names only after a full stop.
struct ReservedWords {
    // Lowercase spellings only; Accept lowers each token before searching, and the longest entry,
    // "procedure", has 9 letters, which sets the size of the buffer below.
    std::vector<std::u16string> words = {
        u"begin", u"end",  u"var",  u"try",  u"except", u"finally",   u"do",       u"if",
        u"then",  u"while", u"for", u"repeat", u"until", u"case",     u"with",     u"not",
        u"and",   u"or",   u"xor",  u"div",  u"mod",    u"shl",       u"shr",      u"is",
        u"as",    u"procedure", u"function", u"program", u"to", u"step", u"const", u"forward"};
    bool Accept(TNoTerminalNode& node) {
        std::u16string_view token = node.InputTokenView();
        // A token of more than 9 characters cannot equal any entry, and it would also overrun the
        // 9-element buffer.
        if (token.size() > 9) return true;
        char16_t lower[9];
        // Only ASCII letters are folded, so "BEGIN" and "Begin" both match "begin".
        for (size_t i = 0; i < token.size(); ++i) lower[i] = AsciiLower(token[i]);
        std::u16string_view text(lower, token.size());
        // A word not in the list is always accepted as a name.
        if (std::find(words.begin(), words.end(), text) == words.end()) return true;
        TNoTerminalNode* parent = node.ParentNode();
        TNoTerminalNode* grand = parent ? parent->ParentNode() : nullptr;
        // A reserved word is accepted only when its parent and grandparent nodes are the same
        // nonterminal; with no parent or grandparent it is rejected.
        return grand && parent->NoTerminalIndex() == grand->NoTerminalIndex();
    }
};

// About `lines` lines of routines with every common statement kind, then a main block.
std::u16string GenerateScript(int lines) {
    std::string text = "program Generated;\nvar total: Integer;\n";
    int n = 0;
    // The two header lines count too, and each procedure adds 20 lines, so for 1000 the loop stops
    // at 2 + 50 * 20 = 1002 lines and the main block brings the text to 1007.
    while (static_cast<int>(std::count(text.begin(), text.end(), '\n')) < lines - 6) {
        std::string id = std::to_string(n++);
        text += "procedure P" + id + "(var a: Integer; b: Double);\n"
                "var x, y: Integer;\n"
                "begin\n"
                "  x := a + " + id + " * 2; { scaled }\n"
                "  if (x > 10) and (b < 3.5) then\n"
                "    a := x - 1\n"
                "  else\n"
                "    a := x + 1;\n"
                "  for y := 1 to 10 do\n"
                "    a := a + y;\n"
                "  while a > 100 do\n"
                "    a := a div 2;\n"
                "  Dral.SetProperty('Value " + id + "', IntToStr(a) + ' units');\n"
                "  case a of\n"
                "    1, 2: x := 3;\n"
                "  else\n"
                "    x := 4;\n"
                "  end;\n"
                "end;\n\n";
    }
    // The main block calls only P0, which exists whenever the loop ran at least once, that is for
    // `lines` above 8.
    text += "begin\n  total := 0;\n  P0(total, 1.5);\n  ShowMessage(IntToStr(total));\nend.\n";
    // Widened char by char, which holds because the generated text is ASCII.
    return std::u16string(text.begin(), text.end());
}

void BM_ParsePascalScript(benchmark::State& state) {
    TdiSyntaxParser parser;
    TStringList grammar;
    for (const char16_t* line : test_fixtures::kPascalGrammarLines) grammar.Add(line);
    parser.SetGrammar(grammar);
    ReservedWords reserved;
    // `reserved` is bound by address, so it has to live as long as the parser parses.
    parser.NoTerminals()[52]->OnAcceptNode = MakeCallback<&ReservedWords::Accept>(&reserved);
    parser.Comments().Clear();
    parser.Comments().Add(u"{", u"}");
    parser.Comments().Add(u"(*", u"*)");
    // This line comment ends at a carriage return; the generated script uses only "{ }" comments
    // and "\n" line ends.
    parser.Comments().Add(u"//", u"\r");
    // The text is set once, so every iteration parses the same input.
    parser.Strings().SetText(GenerateScript(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        TParsingResults r = parser.CheckLanguage();
        if (r.Result != srCorrect) state.SkipWithError("generated script does not parse");
        benchmark::DoNotOptimize(r);
    }
    // Counters come from the state after the last parse.
    state.counters["lines"] = parser.Strings().Count();
    state.counters["effort"] = parser.Effort();
    state.counters["chars"] = static_cast<double>(parser.Input().size());
}

BENCHMARK(BM_ParsePascalScript)->Arg(1000)->Arg(3000)->Arg(6000)->Arg(12000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
