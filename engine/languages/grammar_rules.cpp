// Grammar loading and rule compilation; see grammar_rules.h.
#include "engine/languages/grammar_rules.h"

#include <atomic>
#include <charconv>
#include <list>
#include <mutex>
#include <unordered_map>

#include "engine/languages/parser_text.h"

namespace dral {

namespace {

constexpr size_t kNotFound = std::u16string_view::npos;

char16_t CloserOf(char16_t opener) {
    switch (opener) {
        case u'[': return u']';
        case u'(': return u')';
        case u'{': return u'}';
        default: return u'>';
    }
}

// Index of the closer matching the opener at `open`: only brackets of the same kind nest and
// double-quoted text is stepped over. kNotFound when the group is not closed.
size_t FindCloser(std::u16string_view text, size_t open) {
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

// Reads "<index>" contents the way the rule rewrite writes them; anything else is index -1.
int32_t ParseRuleIndex(std::u16string_view text) {
    std::string digits;
    for (char16_t c : text) {
        if (c > 0x7F) return -1;
        digits += char(c);
    }
    int32_t value = -1;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return -1;
    return value;
}

class RuleCompiler {
public:
    explicit RuleCompiler(RuleProgram& program) : p_(program) {}

    int32_t CompileSequence(std::u16string_view text, bool literal) {
        // A sequence's elements wait on the pending stack while the groups inside it compile
        // theirs, which land in the program first.
        const size_t mark = pending_.size();
        if (literal) {
            for (size_t i = 0; i < text.size(); ++i) pending_.push_back(Make(GrammarOp::Char, i, text[i]));
        } else {
            CompileElements(text, pending_);
        }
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
    static GrammarElement Make(GrammarOp op, size_t index, char16_t ch = 0) {
        GrammarElement e;
        e.op = op;
        e.ch = ch;
        e.syntaxPos = static_cast<int32_t>(index) + 1;
        return e;
    }

    static GrammarElement MakeFault(GrammarFault fault, size_t index) {
        GrammarElement e = Make(GrammarOp::Fault, index);
        e.fault = fault;
        return e;
    }

    void CompileElements(std::u16string_view text, std::vector<GrammarElement>& out) {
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
                        e.arg = CompileSequence(inner, false);
                    } else if (c == u'(') {
                        e.op = GrammarOp::Repeat;
                        e.arg = CompileSequence(inner, false);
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
                    p_.literals.emplace_back(text.substr(i + 1, close - i - 1));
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
    void CompileChoice(std::u16string_view inner, GrammarElement& e) {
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
        for (auto part : parts) sequences.push_back(CompileSequence(part, false));
        e.arg = static_cast<int32_t>(p_.alternatives.size());
        e.count = static_cast<int32_t>(sequences.size());
        p_.alternatives.insert(p_.alternatives.end(), sequences.begin(), sequences.end());
    }

    RuleProgram& p_;
    std::vector<GrammarElement> pending_;
};

}  // namespace

std::shared_ptr<const RuleProgram> CompileRuleSyntax(std::u16string_view syntax) {
    auto program = std::make_shared<RuleProgram>();
    RuleCompiler compiler(*program);
    // Every element takes at least one character of the syntax.
    program->elements.reserve(syntax.size());
    // Sequence 0 must be the whole syntax, so compile it into a placeholder slot first.
    program->sequences.push_back({});
    int32_t whole = compiler.CompileSequence(syntax, false);
    program->sequences[0] = program->sequences[static_cast<size_t>(whole)];
    return program;
}

namespace {

bool IsAsciiText(std::u16string_view s) {
    for (char16_t c : s)
        if (c >= 0x80) return false;
    return true;
}

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

// Rule names as keys: ASCII letters folded, so an ASCII name is its own key without a lower-cased
// copy; other names are keyed by their lower-cased text (see RuleNameKey).
struct FoldedHash {
    size_t operator()(std::u16string_view s) const {
        size_t h = 1469598103934665603ull;
        for (char16_t c : s) h = (h ^ FoldAscii(c)) * 1099511628211ull;
        return h;
    }
};

struct FoldedEqual {
    bool operator()(std::u16string_view a, std::u16string_view b) const {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
        return true;
    }
};

// The key under which a name is found: names are the same when their lower-cased texts are.
std::u16string_view RuleNameKey(std::u16string_view name, std::u16string& lowered) {
    if (IsAsciiText(name)) return name;
    lowered = LowerCaseText(name);
    return lowered;
}

std::shared_ptr<const CompiledGrammar> BuildGrammar(const std::vector<std::u16string>& lines) {
    auto grammar = std::make_shared<CompiledGrammar>();
    // Keys are views into the rules' names (or into `loweredNames`), which stay where they are:
    // the rules are reserved up front and a list node never moves.
    grammar->reserve(lines.size());
    std::list<std::u16string> loweredNames;
    std::unordered_map<std::u16string_view, int32_t, FoldedHash, FoldedEqual> indexByName;
    indexByName.reserve(lines.size());
    for (const auto& line : lines) {
        GrammarRuleDef def;
        size_t lt = line.find(u'<');
        size_t gt = line.find(u'>');
        size_t colon = line.find(u':');
        if (lt != kNotFound && gt != kNotFound && gt > lt) def.name = line.substr(lt + 1, gt - lt - 1);
        if (gt != kNotFound && colon != kNotFound && colon > gt) {
            def.reverseScanning = line.substr(gt + 1, colon - gt - 1).find(u'R') != kNotFound;
        }
        if (colon != kNotFound) def.syntaxText = line.substr(colon + 1);
        grammar->push_back(std::move(def));
        std::u16string lowered;
        std::u16string_view key = RuleNameKey(grammar->back().name, lowered);
        if (!lowered.empty()) key = loweredNames.emplace_back(std::move(lowered));
        indexByName.try_emplace(key, static_cast<int32_t>(grammar->size()) - 1);
    }
    // Sub-rule names become "<index>"; the quote state runs on from one rule to the next.
    bool quoted = false;
    for (auto& def : *grammar) {
        std::u16string& out = def.syntax;
        const std::u16string& in = def.syntaxText;
        out.reserve(in.size());
        size_t copied = 0;  // characters of `in` before this are in `out`
        size_t i = 0;
        for (; i < in.size(); ++i) {
            char16_t c = in[i];
            if (c == u'"') {
                quoted = !quoted;
            } else if (!quoted && c == u'<') {
                out.append(in, copied, i - copied);
                copied = i;
                size_t close = in.find(u'>', i + 1);
                if (close == kNotFound) break;  // an unclosed reference copies nothing more
                std::u16string lowered;
                auto found = indexByName.find(RuleNameKey(std::u16string_view(in).substr(i + 1, close - i - 1), lowered));
                int32_t index = found == indexByName.end() ? -1 : found->second;
                char digits[16];
                auto [end, ec] = std::to_chars(digits, digits + sizeof digits, index);
                out += u'<';
                out.append(digits, end);
                out += u'>';
                i = close;
                copied = close + 1;
            }
        }
        if (i >= in.size()) out.append(in, copied, in.size() - copied);
        def.program = CompileRuleSyntax(def.syntax);
    }
    return grammar;
}

}  // namespace

namespace {
std::atomic<std::int64_t> grammarsBuilt{0};
}  // namespace

std::int64_t GrammarsCompiled() { return grammarsBuilt.load(); }

std::shared_ptr<const CompiledGrammar> CompileGrammar(const std::vector<std::u16string>& lines) {
    std::u16string key;
    for (const auto& line : lines) {
        key += line;
        key += u'\n';
    }
    static std::mutex mutex;
    static std::unordered_map<std::u16string, std::weak_ptr<const CompiledGrammar>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto found = cache.find(key); found != cache.end()) {
        if (auto shared = found->second.lock()) return shared;
    }
    auto grammar = BuildGrammar(lines);
    ++grammarsBuilt;
    // Drop entries whose grammars nobody holds any more before adding this one.
    for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
    cache[key] = grammar;
    return grammar;
}

}  // namespace dral
