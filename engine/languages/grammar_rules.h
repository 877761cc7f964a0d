// Grammar text compiled once into rule programs: every rule's syntax becomes a flat list of
// elements (characters, classes, groups, sub-rule references) that the parser walks instead of
// re-reading the text. Faulty elements compile to fault markers, raised only when a parse
// reaches them. Compiled grammars are shared by every parser loading the same text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"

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
    GrammarOp op = GrammarOp::Char;
    GrammarFault fault = GrammarFault::SubexpressionNotTerminated;
    char16_t ch = 0;        // Char: as written; CustomChar: the lexeme digit 0-9
    int32_t syntaxPos = 0;  // 1-based start of the element in its enclosing syntax text
    // Optional/Repeat: sequence index; Choice: first entry in `alternatives`;
    // Literal: index in `literals`; Rule: the referenced rule index.
    int32_t arg = 0;
    int32_t count = 0;  // Choice: number of alternatives

    friend constexpr bool operator==(const GrammarElement&, const GrammarElement&) = default;
};

struct GrammarSequence {
    int32_t first = 0;   // first element in RuleProgram::elements
    int32_t count = 0;   // number of elements
    int32_t length = 0;  // length of the syntax text it was compiled from

    friend constexpr bool operator==(const GrammarSequence&, const GrammarSequence&) = default;
};

// One rule's compiled syntax, as views of tables held as long as the program is (a grammar
// compiled from text at run time) or for the whole process (a grammar compiled with the program,
// see StaticGrammar). Sequence 0 is the whole syntax; groups refer to further sequences.
struct RuleProgram {
    std::span<const GrammarElement> elements;
    std::span<const GrammarSequence> sequences;
    std::span<const int32_t> alternatives;  // sequence indexes of the alternatives of every choice
    std::span<const std::u16string_view> literals;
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


// --- the compiler, shared by grammars compiled at run time and with the program ---

namespace grammar_build {

inline constexpr size_t kNotFound = std::u16string_view::npos;

struct TextExtent {
    size_t offset = 0;
    size_t length = 0;
};

// A rule program while it is compiled: literals are extents of `literalText`.
struct ProgramBuilder {
    std::vector<GrammarElement> elements;
    std::vector<GrammarSequence> sequences;
    std::vector<int32_t> alternatives;
    std::vector<char16_t> literalText;
    std::vector<TextExtent> literals;
};

constexpr char16_t CloserOf(char16_t opener) {
    switch (opener) {
        case u'[': return u']';
        case u'(': return u')';
        case u'{': return u'}';
        default: return u'>';
    }
}

// Index of the closer matching the opener at `open`: only brackets of the same kind nest and
// double-quoted text is stepped over. kNotFound when the group is not closed.
constexpr size_t FindCloser(std::u16string_view text, size_t open) {
    char16_t opener = text[open];
    char16_t closer = CloserOf(opener);
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'"') {
            size_t end = text.find(u'"', i + 1);
            if (end == kNotFound) return kNotFound;
            i = end;
        } else if (c == opener) {
            ++depth;
        } else if (c == closer) {
            if (--depth == 0) return i;
        }
    }
    return kNotFound;
}

// Reads "<index>" contents the way the rule rewrite writes them (a decimal number with an
// optional minus, nothing else, within 32 bits); anything else is index -1.
constexpr int32_t ParseRuleIndex(std::u16string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (negative) ++i;
    if (i == text.size()) return -1;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
        if (value > int64_t(INT32_MAX) + 1) return -1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return -1;
    return static_cast<int32_t>(value);
}

class RuleCompiler {
public:
    constexpr explicit RuleCompiler(ProgramBuilder& program) : p_(program) {}

    constexpr int32_t CompileSequence(std::u16string_view text) {
        // A sequence's elements wait on the pending stack while the groups inside it compile
        // theirs, which land in the program first.
        const size_t mark = pending_.size();
        CompileElements(text);
        GrammarSequence seq;
        seq.first = static_cast<int32_t>(p_.elements.size());
        seq.count = static_cast<int32_t>(pending_.size() - mark);
        seq.length = static_cast<int32_t>(text.size());
        p_.elements.insert(p_.elements.end(), pending_.begin() + static_cast<std::ptrdiff_t>(mark), pending_.end());
        pending_.resize(mark);
        p_.sequences.push_back(seq);
        return static_cast<int32_t>(p_.sequences.size()) - 1;
    }

private:
    static constexpr GrammarElement Make(GrammarOp op, size_t index, char16_t ch = 0) {
        GrammarElement e;
        e.op = op;
        e.ch = ch;
        e.syntaxPos = static_cast<int32_t>(index) + 1;
        return e;
    }

    static constexpr GrammarElement MakeFault(GrammarFault fault, size_t index) {
        GrammarElement e = Make(GrammarOp::Fault, index);
        e.fault = fault;
        return e;
    }

    constexpr void CompileElements(std::u16string_view text) {
        std::vector<GrammarElement>& out = pending_;
        size_t i = 0;
        while (i < text.size()) {
            char16_t c = text[i];
            switch (c) {
                case u'[':
                case u'(':
                case u'{':
                case u'<': {
                    size_t close = FindCloser(text, i);
                    // Nothing after an unclosed or empty group can be reached: the fault raises.
                    if (close == kNotFound) {
                        out.push_back(MakeFault(GrammarFault::SubexpressionNotTerminated, i));
                        return;
                    }
                    std::u16string_view inner = text.substr(i + 1, close - i - 1);
                    if (inner.empty()) {
                        out.push_back(MakeFault(GrammarFault::SubexpressionEmpty, i));
                        return;
                    }
                    GrammarElement e = Make(GrammarOp::Rule, i);
                    if (c == u'[') {
                        e.op = GrammarOp::Optional;
                        e.arg = CompileSequence(inner);
                    } else if (c == u'(') {
                        e.op = GrammarOp::Repeat;
                        e.arg = CompileSequence(inner);
                    } else if (c == u'{') {
                        e.op = GrammarOp::Choice;
                        CompileChoice(inner, e);
                    } else {
                        e.arg = ParseRuleIndex(inner);
                    }
                    out.push_back(e);
                    i = close + 1;
                    continue;
                }
                case u'"': {
                    size_t close = text.find(u'"', i + 1);
                    if (close == kNotFound) {
                        out.push_back(MakeFault(GrammarFault::LiteralNotTerminated, i));
                        return;
                    }
                    GrammarElement e = Make(GrammarOp::Literal, i);
                    e.arg = static_cast<int32_t>(p_.literals.size());
                    std::u16string_view literal = text.substr(i + 1, close - i - 1);
                    p_.literals.push_back({p_.literalText.size(), literal.size()});
                    p_.literalText.insert(p_.literalText.end(), literal.begin(), literal.end());
                    out.push_back(e);
                    i = close + 1;
                    continue;
                }
                case u'#': out.push_back(Make(GrammarOp::Digit, i)); break;
                case u'@': out.push_back(Make(GrammarOp::Letter, i)); break;
                case u'$': out.push_back(Make(GrammarOp::String, i)); break;
                case u'~': out.push_back(Make(GrammarOp::WordEnd, i)); break;
                case u'%': out.push_back(Make(GrammarOp::AnyChar, i)); break;
                case u'&':
                    if (i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
                        out.push_back(Make(GrammarOp::CustomChar, i, char16_t(text[i + 1] - u'0')));
                        i += 2;
                        continue;
                    }
                    out.push_back(Make(GrammarOp::FreeChar, i));
                    break;
                case u' ':
                    if (i + 1 < text.size() && text[i + 1] == u'\\') {
                        out.push_back(Make(GrammarOp::BlankLineBreak, i));
                        i += 2;
                        continue;
                    }
                    if (i + 1 < text.size() && text[i + 1] == u'^') {
                        out.push_back(Make(GrammarOp::BlankSameLine, i));
                        i += 2;
                        continue;
                    }
                    out.push_back(Make(GrammarOp::Blank, i));
                    break;
                default: out.push_back(Make(GrammarOp::Char, i, c)); break;
            }
            ++i;
        }
    }

    // Splits at every "|" outside double quotes and outside nested braces.
    constexpr void CompileChoice(std::u16string_view inner, GrammarElement& e) {
        std::vector<std::u16string_view> parts;
        int depth = 0;
        bool quoted = false;
        size_t start = 0;
        for (size_t i = 0; i < inner.size(); ++i) {
            char16_t c = inner[i];
            if (c == u'"') {
                quoted = !quoted;
            } else if (!quoted) {
                if (c == u'{') {
                    ++depth;
                } else if (c == u'}') {
                    --depth;
                } else if (c == u'|' && depth == 0) {
                    parts.push_back(inner.substr(start, i - start));
                    start = i + 1;
                }
            }
        }
        parts.push_back(inner.substr(start));
        std::vector<int32_t> sequences;
        for (auto part : parts) sequences.push_back(CompileSequence(part));
        e.arg = static_cast<int32_t>(p_.alternatives.size());
        e.count = static_cast<int32_t>(sequences.size());
        p_.alternatives.insert(p_.alternatives.end(), sequences.begin(), sequences.end());
    }

    ProgramBuilder& p_;
    std::vector<GrammarElement> pending_;
};

// Compiles one rule's (already index-rewritten) syntax text.
constexpr ProgramBuilder CompileRule(std::u16string_view syntax) {
    ProgramBuilder program;
    RuleCompiler compiler(program);
    // Every element takes at least one character of the syntax.
    program.elements.reserve(syntax.size());
    // Sequence 0 must be the whole syntax, so compile it into a placeholder slot first.
    program.sequences.push_back({});
    int32_t whole = compiler.CompileSequence(syntax);
    program.sequences[0] = program.sequences[static_cast<size_t>(whole)];
    return program;
}

// A grammar line "<name>FLAGS:syntax" taken apart.
struct GrammarLine {
    std::u16string_view name;
    bool reverseScanning = false;
    std::u16string_view syntaxText;
};

constexpr GrammarLine SplitGrammarLine(std::u16string_view line) {
    GrammarLine parts;
    size_t lt = line.find(u'<');
    size_t gt = line.find(u'>');
    size_t colon = line.find(u':');
    if (lt != kNotFound && gt != kNotFound && gt > lt) parts.name = line.substr(lt + 1, gt - lt - 1);
    if (gt != kNotFound && colon != kNotFound && colon > gt)
        parts.reverseScanning = line.substr(gt + 1, colon - gt - 1).find(u'R') != kNotFound;
    if (colon != kNotFound) parts.syntaxText = line.substr(colon + 1);
    return parts;
}

// Hands `append` the syntax `in` with every sub-rule name outside double quotes replaced by
// "<index>" (`find` gives the index of a name, -1 for none). The quote state runs on from one
// rule to the next; an unclosed reference ends the text.
template <class Find, class Append>
constexpr void RewriteReferences(std::u16string_view in, bool& quoted, Find&& find, Append&& append) {
    size_t copied = 0;  // characters before this are handed over
    size_t i = 0;
    for (; i < in.size(); ++i) {
        char16_t c = in[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'<') {
            append(in.substr(copied, i - copied));
            copied = i;
            size_t close = in.find(u'>', i + 1);
            if (close == kNotFound) return;
            int32_t index = find(in.substr(i + 1, close - i - 1));
            char16_t digits[16] = {};
            size_t n = 0;
            uint32_t magnitude = index < 0 ? 0u - static_cast<uint32_t>(index) : static_cast<uint32_t>(index);
            do {
                digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude != 0);
            char16_t text[18] = {};
            size_t length = 0;
            text[length++] = u'<';
            if (index < 0) text[length++] = u'-';
            while (n > 0) text[length++] = digits[--n];
            text[length++] = u'>';
            append(std::u16string_view(text, length));
            i = close;
            copied = close + 1;
        }
    }
    append(in.substr(copied));
}

// Rule names the same with ASCII letters folded (the names of grammars compiled with the
// program are ASCII).
constexpr bool SameAsciiName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

constexpr bool IsAsciiName(std::u16string_view name) {
    for (char16_t c : name)
        if (c >= 0x80) return false;
    return true;
}

// Every rule of grammar lines compiled at compile time, handed to `visit` in order with its
// line, rewritten syntax and program. Names must be ASCII (reaching the throw stops the build).
template <size_t N, class Visit>
constexpr void CompileStaticRules(const std::array<std::u16string_view, N>& lines, Visit&& visit) {
    std::array<GrammarLine, N> parts{};
    for (size_t i = 0; i < N; ++i) {
        parts[i] = SplitGrammarLine(lines[i]);
        if (!IsAsciiName(parts[i].name)) throw "grammar rule names compiled with the program are ASCII";
    }
    auto find = [&](std::u16string_view name) -> int32_t {
        if (!IsAsciiName(name)) throw "grammar rule names compiled with the program are ASCII";
        for (size_t k = 0; k < N; ++k)
            if (SameAsciiName(parts[k].name, name)) return static_cast<int32_t>(k);
        return -1;
    };
    bool quoted = false;
    for (size_t i = 0; i < N; ++i) {
        std::vector<char16_t> syntax;
        RewriteReferences(parts[i].syntaxText, quoted, find,
                          [&](std::u16string_view part) { syntax.insert(syntax.end(), part.begin(), part.end()); });
        ProgramBuilder program = CompileRule(std::u16string_view(syntax.data(), syntax.size()));
        visit(i, parts[i], syntax, program);
    }
}

struct GrammarCounts {
    size_t rules = 0;
    size_t elements = 0;
    size_t sequences = 0;
    size_t alternatives = 0;
    size_t literals = 0;
    size_t literalChars = 0;
    size_t syntaxChars = 0;
};

template <size_t N>
constexpr GrammarCounts CountStaticGrammar(const std::array<std::u16string_view, N>& lines) {
    GrammarCounts counts;
    counts.rules = N;
    CompileStaticRules(lines, [&](size_t, const GrammarLine&, const std::vector<char16_t>& syntax,
                                  const ProgramBuilder& program) {
        counts.elements += program.elements.size();
        counts.sequences += program.sequences.size();
        counts.alternatives += program.alternatives.size();
        counts.literals += program.literals.size();
        counts.literalChars += program.literalText.size();
        counts.syntaxChars += syntax.size();
    });
    return counts;
}

// Where each rule's part of the tables starts and how long it is.
struct StaticRule {
    GrammarCounts first;  // offsets (rules: unused)
    GrammarCounts size;
    bool reverseScanning = false;
};

template <GrammarCounts C>
struct GrammarTables {
    std::array<StaticRule, C.rules> rules{};
    std::array<GrammarElement, C.elements> elements{};
    std::array<GrammarSequence, C.sequences> sequences{};
    std::array<int32_t, C.alternatives> alternatives{};
    std::array<TextExtent, C.literals> literals{};  // offsets into literalChars
    std::array<char16_t, C.literalChars> literalChars{};
    std::array<char16_t, C.syntaxChars> syntaxChars{};
};

template <GrammarCounts C, size_t N>
constexpr GrammarTables<C> BuildStaticTables(const std::array<std::u16string_view, N>& lines) {
    GrammarTables<C> t;
    GrammarCounts at;
    CompileStaticRules(lines, [&](size_t i, const GrammarLine& line, const std::vector<char16_t>& syntax,
                                  const ProgramBuilder& program) {
        StaticRule& rule = t.rules[i];
        rule.first = at;
        rule.reverseScanning = line.reverseScanning;
        rule.size.elements = program.elements.size();
        rule.size.sequences = program.sequences.size();
        rule.size.alternatives = program.alternatives.size();
        rule.size.literals = program.literals.size();
        rule.size.literalChars = program.literalText.size();
        rule.size.syntaxChars = syntax.size();
        for (const GrammarElement& e : program.elements) t.elements[at.elements++] = e;
        for (const GrammarSequence& s : program.sequences) t.sequences[at.sequences++] = s;
        for (int32_t a : program.alternatives) t.alternatives[at.alternatives++] = a;
        for (const TextExtent& l : program.literals) t.literals[at.literals++] = {at.literalChars + l.offset, l.length};
        for (char16_t c : program.literalText) t.literalChars[at.literalChars++] = c;
        for (char16_t c : syntax) t.syntaxChars[at.syntaxChars++] = c;
    });
    return t;
}

template <class T, size_t N>
constexpr std::span<const T> Part(const std::array<T, N>& table, size_t first, size_t size) {
    return size == 0 ? std::span<const T>() : std::span<const T>(table.data() + first, size);
}

}  // namespace grammar_build

// A grammar compiled with the program from its lines (`Lines`: a constexpr array of the
// "<name>FLAGS:syntax" lines): the same rules CompileGrammar makes of them at run time, as
// tables in the program's read-only data.
template <const auto& Lines>
struct StaticGrammar {
    static constexpr grammar_build::GrammarCounts counts = grammar_build::CountStaticGrammar(Lines);
    static constexpr grammar_build::GrammarTables<counts> tables = grammar_build::BuildStaticTables<counts>(Lines);
    static constexpr std::array<std::u16string_view, counts.literals> literals = [] {
        std::array<std::u16string_view, counts.literals> views{};
        for (size_t i = 0; i < counts.literals; ++i) {
            const grammar_build::TextExtent& l = tables.literals[i];
            views[i] = l.length == 0 ? std::u16string_view() : std::u16string_view(tables.literalChars.data() + l.offset, l.length);
        }
        return views;
    }();
    static constexpr std::array<RuleProgram, counts.rules> programs = [] {
        std::array<RuleProgram, counts.rules> made{};
        for (size_t i = 0; i < counts.rules; ++i) {
            const grammar_build::StaticRule& rule = tables.rules[i];
            made[i].elements = grammar_build::Part(tables.elements, rule.first.elements, rule.size.elements);
            made[i].sequences = grammar_build::Part(tables.sequences, rule.first.sequences, rule.size.sequences);
            made[i].alternatives = grammar_build::Part(tables.alternatives, rule.first.alternatives, rule.size.alternatives);
            made[i].literals = grammar_build::Part(literals, rule.first.literals, rule.size.literals);
        }
        return made;
    }();

    // The rule definitions the parser loads (names and texts copied, programs shared).
    static CompiledGrammar Rules() {
        CompiledGrammar rules;
        rules.reserve(counts.rules);
        for (size_t i = 0; i < counts.rules; ++i) {
            const grammar_build::GrammarLine line = grammar_build::SplitGrammarLine(Lines[i]);
            const grammar_build::StaticRule& rule = tables.rules[i];
            GrammarRuleDef def;
            def.name = line.name;
            def.reverseScanning = rule.reverseScanning;
            def.syntaxText = line.syntaxText;
            def.syntax.assign(tables.syntaxChars.data() + rule.first.syntaxChars, rule.size.syntaxChars);
            // The tables live as long as the process: the pointer owns nothing.
            def.program = std::shared_ptr<const RuleProgram>(std::shared_ptr<const RuleProgram>(), &programs[i]);
            rules.push_back(std::move(def));
        }
        return rules;
    }
};

}  // namespace dral
