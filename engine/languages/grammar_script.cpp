// The grammar-driven parser behind a script unit.
#include "engine/languages/grammar_script.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/ascii_case.h"

namespace dral {

namespace {

// Routines walked at a time: their trees stay small enough for the cache.
constexpr int kRoutinesPerWalk = 16;

// Thrown through the walk when a compile error is held: only SyntaxParserLink catches it.
struct HeldCompileError {};

// Whether `text` holds `word` anywhere, compared without regard to ASCII case. Its first
// character is looked for with memchr over the bytes, which passes over the text at once.
bool HoldsText(std::u16string_view text, std::u16string_view word) {
    if (word.empty() || word.size() > text.size()) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t total = text.size() * sizeof(char16_t);
    const char16_t upper = AsciiUpper(word[0]);
    const char16_t lower = AsciiLower(word[0]);
    for (const char16_t first : {upper, lower}) {
        for (size_t at = 0; at < total;) {
            const void* hit = std::memchr(bytes + at, first & 0xFF, total - at);
            if (!hit) break;
            const size_t offset = static_cast<size_t>(static_cast<const unsigned char*>(hit) - bytes);
            at = offset + 1;
            // A byte of another character, or the character where the word does not follow.
            const size_t index = offset / sizeof(char16_t);
            if (text[index] != first || index + word.size() > text.size()) continue;
            if (SameAsciiText(text.substr(index, word.size()), word)) return true;
        }
        if (upper == lower) break;
    }
    return false;
}

// Runs the rule's handler before or after the walk of `node`'s children, as the walk does.
void RunRootHandler(TdiSyntaxParser& parser, TNoTerminalNode& node, bool before) {
    TNoTerminal* rule = parser.NoTerminals().Find(node.NoTerminalIndex());
    if (!rule) return;
    if (before && rule->OnBeforeNodeScan) {
        parser.ScanningInputPos = node.InputInitialPos();
        rule->OnBeforeNodeScan(node);
    } else if (!before && rule->OnAfterNodeScan) {
        parser.ScanningInputPos = node.InputFinalPos();
        rule->OnAfterNodeScan(node);
    }
}

}  // namespace

// --- SyntaxParserLink ---

bool SyntaxParserLink::CheckLanguage(std::int32_t& maxInputPos) {
    FEarlyWalk = FUnit && FUnit->FEarlyWalkAllowed ? EarlyWalk::Undecided : EarlyWalk::Off;
    FLastWalked = nullptr;
    FPendingRoutines = 0;
    FFailure = nullptr;
    // Only a compile's parse walks along: editor services parse the same parser on their own.
    struct Listen {
        TdiSyntaxParser& parser;
        ~Listen() { parser.OnTopNodeFinal = {}; }
    } listen{FParser};
    if (FEarlyWalk == EarlyWalk::Undecided) FParser.OnTopNodeFinal = MakeCallback<&SyntaxParserLink::TopNodeFinal>(this);
    TParsingResults results = FParser.CheckLanguage();
    maxInputPos = results.MaxInputPos;
    return results.Result == srCorrect;
}

void SyntaxParserLink::TopNodeFinal(TNoTerminalNode& node) {
    if (FEarlyWalk == EarlyWalk::Off || FEarlyWalk == EarlyWalk::Stopped) return;
    TNoTerminal* rule = FParser.NoTerminals().Find(node.NoTerminalIndex());
    if (!rule || !rule->DropAfterScan) return;
    TNoTerminalNode& root = *FParser.Node();
    const bool first = FEarlyWalk == EarlyWalk::Undecided;
    if (first) {
        if (!FUnit->MayWalkEarly(root)) {
            FEarlyWalk = EarlyWalk::Off;
            return;
        }
        FEarlyWalk = EarlyWalk::Walking;
    }
    // What the walk raises waits for the end of the parse; the parse itself goes on.
    struct Hold {
        bool& flag;
        explicit Hold(bool& f) : flag(f) { flag = true; }
        ~Hold() { flag = false; }
    } hold{FUnit->FHoldCompileErrors};
    try {
        if (first) BeginEarlyWalk(root);
        if (++FPendingRoutines < kRoutinesPerWalk) return;
        FPendingRoutines = 0;
        WalkTopChildren(&node);
    } catch (...) {
        FFailure = std::current_exception();
        FEarlyWalk = EarlyWalk::Stopped;
    }
}

void SyntaxParserLink::BeginEarlyWalk(TNoTerminalNode& root) {
    FParser.DisableBranching = false;
    RunRootHandler(FParser, root, true);
    FBranching = !FParser.DisableBranching;
}

void SyntaxParserLink::WalkTopChildren(const TNoTerminalNode* last) {
    if (!FBranching) return;
    TNoTerminalNode& root = *FParser.Node();
    for (TNoTerminalNode* child = FLastWalked ? FLastWalked->NextSibling() : root.FirstChild(); child;) {
        TNoTerminalNode* after = child->NextSibling();
        FParser.ScanNode(child);
        const bool done = child == last;
        TNoTerminal* walked = FParser.NoTerminals().Find(child->NoTerminalIndex());
        if (walked && walked->DropAfterScan) FParser.DropNode(child);
        else FLastWalked = child;
        if (done) return;
        child = after;
    }
}

void SyntaxParserLink::ScanSyntaxTree() {
    // The compiled code is all a unit keeps: the tree goes once walked, however the walk ends,
    // so that its memory is free again before the code stream is written.
    struct FreeTree {
        TdiSyntaxParser& parser;
        ~FreeTree() {
            if (!parser.Parsing()) parser.FreeTree();
        }
    } freeTree{FParser};
    const EarlyWalk early = std::exchange(FEarlyWalk, EarlyWalk::Off);
    if (early == EarlyWalk::Stopped) {
        std::exception_ptr failure = std::exchange(FFailure, nullptr);
        try {
            std::rethrow_exception(failure);
        } catch (const HeldCompileError&) {
            FUnit->RaiseHeldCompileError();
        }
        return;
    }
    if (early == EarlyWalk::Walking) {
        WalkTopChildren(nullptr);
        RunRootHandler(FParser, *FParser.Node(), false);
        return;
    }
    // A silent compile goes on after a syntax error; the walk then covers what was parsed.
    if (FParser.Node()) FParser.ScanSyntaxTree();
}

// --- TdiGrammarScript ---

TdiGrammarScript::TdiGrammarScript(TdiScripts& collection, TRefactorClass refactorClass)
    : TdiScript(collection, std::make_unique<SyntaxParserLink>(), refactorClass),
      FSyntaxParser(static_cast<SyntaxParserLink&>(Parser()).Parser()) {
    static_cast<SyntaxParserLink&>(Parser()).SetUnit(this);
}

void TdiGrammarScript::AllowEarlyWalk(std::span<const std::int32_t> rules, std::span<const std::u16string_view> texts) {
    FEarlyWalkAllowed = true;
    FEarlyWalkRules.assign(rules.begin(), rules.end());
    FEarlyWalkTexts.assign(texts.begin(), texts.end());
}

bool TdiGrammarScript::MayWalkEarly(const TNoTerminalNode& root) const {
    TNoTerminal* rootRule = FSyntaxParser.NoTerminals().Find(root.NoTerminalIndex());
    if (rootRule && rootRule->ReverseScanning) return false;
    auto blocks = [&](const TNoTerminalNode& node) {
        return std::find(FEarlyWalkRules.begin(), FEarlyWalkRules.end(), node.NoTerminalIndex()) != FEarlyWalkRules.end();
    };
    for (const TNoTerminalNode* child = root.FirstChild(); child; child = child->NextSibling()) {
        if (blocks(*child)) return false;
        for (const TNoTerminalNode* inner = child->FirstChild(); inner; inner = inner->NextSibling())
            if (blocks(*inner)) return false;
    }
    const std::u16string_view input = FSyntaxParser.Input();
    return std::none_of(FEarlyWalkTexts.begin(), FEarlyWalkTexts.end(),
                        [&](const std::u16string& text) { return HoldsText(input, text); });
}

void TdiGrammarScript::CompileError(const UString& message, std::int32_t pos) {
    if (FHoldCompileErrors && !SilentCompilation()) {
        FHeldMessage = message;
        FHeldPos = pos;
        throw HeldCompileError{};
    }
    TdiScript::CompileError(message, pos);
}

void TdiGrammarScript::RaiseHeldCompileError() {
    const UString message = std::exchange(FHeldMessage, UString());
    TdiScript::CompileError(message, FHeldPos);
}

}  // namespace dral
