// A script unit whose parser is the grammar-driven syntax parser. Dialects derive from it: the
// unit (and with it the parser) is complete when the dialect's constructor runs, which then loads
// its grammar into SyntaxParser() and binds its handlers to the rules.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/script_parser.h"
#include "engine/core/script_unit.h"
#include "engine/languages/syntax_parser.h"

namespace dral {

class TdiGrammarScript;

// The unit's seam onto a TdiSyntaxParser it owns. With a unit that allows it, the walk of the
// routines at the top of the text goes along with the parse: each routine is walked and freed as
// soon as the parse can no longer take it back, while its nodes are still in the cache, so that
// no tree of the whole text is ever held. What the walk raises meanwhile waits for the parse's
// end: a syntax error further on is reported first, as when the walk followed the parse.
class SyntaxParserLink : public TdiScriptParser {
public:
    TdiSyntaxParser& Parser() { return FParser; }

    TStringList& Strings() override { return FParser.Strings(); }
    bool CheckLanguage(std::int32_t& maxInputPos) override;
    void ScanSyntaxTree() override;
    std::int32_t ScanningInputPos() const override { return FParser.ScanningInputPos; }
    void SetTargetPos(std::int32_t pos) override { FParser.TargetPos = pos; }

    void SetUnit(TdiGrammarScript* unit) { FUnit = unit; }

private:
    enum class EarlyWalk : std::uint8_t { Off, Undecided, Walking, Stopped };

    void TopNodeFinal(TNoTerminalNode& node);
    void BeginEarlyWalk(TNoTerminalNode& root);
    // Walks the children of the root not walked yet, up to `last` (all of them for null).
    void WalkTopChildren(const TNoTerminalNode* last);

    TdiSyntaxParser FParser;
    TdiGrammarScript* FUnit = nullptr;
    EarlyWalk FEarlyWalk = EarlyWalk::Off;
    // Whether the root's handler left its children to be walked.
    bool FBranching = false;
    // The last child of the root walked and kept (null: none, walk from the first).
    TNoTerminalNode* FLastWalked = nullptr;
    // Routines told final and not walked yet: they are walked a few at a time, so that the
    // parser's code and the handlers' take turns less often.
    int FPendingRoutines = 0;
    // What stopped the walk before the parse ended (a held compile error, or any other failure).
    std::exception_ptr FFailure;
};

class TdiGrammarScript : public TdiScript {
public:
    // `refactorClass`: the dialect's editor services (nil: the base refactor).
    explicit TdiGrammarScript(TdiScripts& collection, TRefactorClass refactorClass = nullptr);

    TdiSyntaxParser& SyntaxParser() const { return FSyntaxParser; }

    using TdiScript::CompileError;
    void CompileError(const UString& message, std::int32_t pos) override;

protected:
    // Lets the walk of routines go along with the parse. The parse hands the unit nothing the
    // walk reads, except where the text holds one of `texts` (compared without regard to case:
    // directives, which the parse applies) or where the top of the text, before a routine, has
    // a node of one of `rules` (or a child of one: used units, which the walk loads); then the
    // walk follows the parse.
    void AllowEarlyWalk(std::span<const std::int32_t> rules, std::span<const std::u16string_view> texts);

private:
    friend class SyntaxParserLink;

    bool MayWalkEarly(const TNoTerminalNode& root) const;
    // Raises the compile error held while the walk went along with the parse.
    void RaiseHeldCompileError();

    TdiSyntaxParser& FSyntaxParser;
    bool FEarlyWalkAllowed = false;
    std::vector<std::int32_t> FEarlyWalkRules;
    std::vector<std::u16string> FEarlyWalkTexts;
    // While the walk goes along with the parse, a compile error is held here (and the walk
    // stopped) instead of being reported.
    bool FHoldCompileErrors = false;
    UString FHeldMessage;
    std::int32_t FHeldPos = 0;
};

}  // namespace dral
