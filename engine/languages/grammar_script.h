// A script unit whose parser is the grammar-driven syntax parser. Dialects derive from it: the
// unit (and with it the parser) is complete when the dialect's constructor runs, which then loads
// its grammar into SyntaxParser() and binds its handlers to the rules.
#pragma once

#include <memory>

#include "engine/core/script_parser.h"
#include "engine/core/script_unit.h"
#include "engine/languages/syntax_parser.h"

namespace dral {

// The unit's seam onto a TdiSyntaxParser it owns.
class SyntaxParserLink : public TdiScriptParser {
public:
    TdiSyntaxParser& Parser() { return FParser; }

    TStringList& Strings() override { return FParser.Strings(); }
    bool CheckLanguage(std::int32_t& maxInputPos) override;
    void ScanSyntaxTree() override;
    std::int32_t ScanningInputPos() const override { return FParser.ScanningInputPos; }
    void SetTargetPos(std::int32_t pos) override { FParser.TargetPos = pos; }

private:
    TdiSyntaxParser FParser;
};

class TdiGrammarScript : public TdiScript {
public:
    // `refactorClass`: the dialect's editor services (nil: the base refactor).
    explicit TdiGrammarScript(TdiScripts& collection, TRefactorClass refactorClass = nullptr);

    TdiSyntaxParser& SyntaxParser() const { return FSyntaxParser; }

private:
    TdiSyntaxParser& FSyntaxParser;
};

}  // namespace dral
