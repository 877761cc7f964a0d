// Grammar text compiled once into rule programs: every rule's syntax becomes a flat list of
// elements (characters, classes, groups, sub-rule references) that the parser walks instead of
// re-reading the text. Faulty elements compile to fault markers, raised only when a parse
// reaches them. Compiled grammars are shared by every parser loading the same text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dral {

enum class GrammarOp : uint8_t {
    Char,            // one character, ASCII letters folded
    Digit,           // #
    Letter,          // @
    String,          // $
    WordEnd,         // ~
    AnyChar,         // %
    CustomChar,      // &0 .. &9
    FreeChar,        // & asking the rule's character handler
    Blank,           // optional white space
    BlankLineBreak,  // white space holding a line break
    BlankSameLine,   // white space without a line break
    Optional,        // [x]
    Repeat,          // (x)
    Choice,          // {a|b}
    Literal,         // "text"
    Rule,            // <n>
    Fault,           // malformed element, raised when reached
};

enum class GrammarFault : uint8_t { SubexpressionNotTerminated, SubexpressionEmpty, LiteralNotTerminated };

struct GrammarElement {
    GrammarOp op;
    GrammarFault fault = GrammarFault::SubexpressionNotTerminated;
    char16_t ch = 0;        // Char: as written; CustomChar: the lexeme digit 0-9
    int32_t syntaxPos = 0;  // 1-based start of the element in its enclosing syntax text
    // Optional/Repeat: sequence index; Choice: first entry in `alternatives`;
    // Literal: index in `literals`; Rule: the referenced rule index.
    int32_t arg = 0;
    int32_t count = 0;  // Choice: number of alternatives
};

struct GrammarSequence {
    int32_t first = 0;   // first element in RuleProgram::elements
    int32_t count = 0;   // number of elements
    int32_t length = 0;  // length of the syntax text it was compiled from
};

// One rule's compiled syntax. Sequence 0 is the whole syntax; groups refer to further sequences.
struct RuleProgram {
    std::vector<GrammarElement> elements;
    std::vector<GrammarSequence> sequences;
    std::vector<int32_t> alternatives;  // sequence indexes of the alternatives of every choice
    std::vector<std::u16string> literals;
};

// Compiles one rule's (already index-rewritten) syntax text.
std::shared_ptr<const RuleProgram> CompileRuleSyntax(std::u16string_view syntax);

// One grammar line after loading: name, flags, written and rewritten syntax, program.
struct GrammarRuleDef {
    std::u16string name;
    bool reverseScanning = false;
    std::u16string syntaxText;  // as written
    std::u16string syntax;      // sub-rule names replaced by <index>
    std::shared_ptr<const RuleProgram> program;
};

using CompiledGrammar = std::vector<GrammarRuleDef>;

// Compiles grammar lines (one "<name>FLAGS:syntax" rule per line). The same text compiled
// again returns the shared result while any parser still holds it.
std::shared_ptr<const CompiledGrammar> CompileGrammar(const std::vector<std::u16string>& lines);
// How many grammar texts this process has compiled (not answered from the shared result).
std::int64_t GrammarsCompiled();

}  // namespace dral
