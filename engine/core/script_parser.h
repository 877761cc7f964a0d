// What a script unit asks of the parser that checks and scans its text. The dialect supplies
// the parser (the grammar-driven one lives with the dialects); the unit only sees this seam, so
// the core never depends on a grammar. A unit without a dialect gets the plain parser below.
#pragma once

#include <cstdint>

#include "platform/string_list.h"

namespace dral {

class TdiScriptParser {
public:
    virtual ~TdiScriptParser() = default;

    // The line list being compiled (the unit copies its source into it). Compiler positions are
    // 1-based indexes into its text: the lines joined, each followed by CR LF.
    virtual TStringList& Strings() = 0;
    // Checks the whole text against the grammar (building the syntax tree); `maxInputPos` is
    // the furthest position reached.
    virtual bool CheckLanguage(std::int32_t& maxInputPos) = 0;
    // Walks the syntax tree, running the dialect's handlers (nothing without a tree).
    virtual void ScanSyntaxTree() = 0;
    // The position the walk is at, where code-building errors are reported.
    virtual std::int32_t ScanningInputPos() const = 0;
    // Where a parse for the editor ends (0: at the end of the text); running out of input there
    // counts as success. A parser without a grammar ignores it.
    virtual void SetTargetPos(std::int32_t) {}
};

// The parser of a unit without a dialect: keeps the lines, accepts any text and scans nothing,
// so such a unit compiles to empty code.
class TdiPlainScriptParser : public TdiScriptParser {
public:
    TStringList& Strings() override { return FStrings; }
    bool CheckLanguage(std::int32_t& maxInputPos) override;
    void ScanSyntaxTree() override {}
    std::int32_t ScanningInputPos() const override { return 0; }

private:
    TStringList FStrings;
};

}  // namespace dral
