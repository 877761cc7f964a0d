// Grammar loading and rule compilation; see grammar_rules.h.
#include "engine/languages/grammar_rules.h"

#include <atomic>
#include <list>
#include <mutex>
#include <unordered_map>

#include "engine/languages/parser_text.h"
#include "platform/ascii_case.h"

namespace dral {

namespace {

using grammar_build::kNotFound;

// A program compiled at run time with the tables its views show.
struct OwnedRuleProgram {
    grammar_build::ProgramBuilder built;
    std::vector<std::u16string_view> literals;
    RuleProgram program;
};

}  // namespace

std::shared_ptr<const RuleProgram> CompileRuleSyntax(std::u16string_view syntax) {
    auto owned = std::make_shared<OwnedRuleProgram>();
    owned->built = grammar_build::CompileRule(syntax);
    const grammar_build::ProgramBuilder& built = owned->built;
    owned->literals.reserve(built.literals.size());
    for (const grammar_build::TextExtent& l : built.literals)
        owned->literals.emplace_back(built.literalText.data() + l.offset, l.length);
    owned->program.elements = built.elements;
    owned->program.sequences = built.sequences;
    owned->program.alternatives = built.alternatives;
    owned->program.literals = owned->literals;
    return std::shared_ptr<const RuleProgram>(owned, &owned->program);
}

namespace {

bool IsAsciiText(std::u16string_view s) {
    for (char16_t c : s)
        if (c >= 0x80) return false;
    return true;
}

// Rule names as keys: ASCII letters folded, so an ASCII name is its own key without a lower-cased
// copy; other names are keyed by their lower-cased text (see RuleNameKey).
struct FoldedHash {
    size_t operator()(std::u16string_view s) const {
        size_t h = 1469598103934665603ull;
        for (char16_t c : s) h = (h ^ AsciiLower(c)) * 1099511628211ull;
        return h;
    }
};

struct FoldedEqual {
    bool operator()(std::u16string_view a, std::u16string_view b) const { return SameAsciiText(a, b); }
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
        const grammar_build::GrammarLine parts = grammar_build::SplitGrammarLine(line);
        GrammarRuleDef def;
        def.name = parts.name;
        def.reverseScanning = parts.reverseScanning;
        def.syntaxText = parts.syntaxText;
        grammar->push_back(std::move(def));
        std::u16string lowered;
        std::u16string_view key = RuleNameKey(grammar->back().name, lowered);
        if (!lowered.empty()) key = loweredNames.emplace_back(std::move(lowered));
        indexByName.try_emplace(key, static_cast<int32_t>(grammar->size()) - 1);
    }
    // Sub-rule names become "<index>"; the quote state runs on from one rule to the next.
    bool quoted = false;
    auto find = [&](std::u16string_view name) {
        std::u16string lowered;
        auto found = indexByName.find(RuleNameKey(name, lowered));
        return found == indexByName.end() ? -1 : found->second;
    };
    for (auto& def : *grammar) {
        def.syntax.reserve(def.syntaxText.size());
        grammar_build::RewriteReferences(def.syntaxText, quoted, find,
                                         [&](std::u16string_view part) { def.syntax.append(part); });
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
