// The grammar-driven parser behind a script unit.
#include "engine/languages/grammar_script.h"

namespace dral {

bool SyntaxParserLink::CheckLanguage(std::int32_t& maxInputPos) {
    TParsingResults results = FParser.CheckLanguage();
    maxInputPos = results.MaxInputPos;
    return results.Result == srCorrect;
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
    // A silent compile goes on after a syntax error; the walk then covers what was parsed.
    if (FParser.Node()) FParser.ScanSyntaxTree();
}

TdiGrammarScript::TdiGrammarScript(TdiScripts& collection, TRefactorClass refactorClass)
    : TdiScript(collection, std::make_unique<SyntaxParserLink>(), refactorClass),
      FSyntaxParser(static_cast<SyntaxParserLink&>(Parser()).Parser()) {}

}  // namespace dral
