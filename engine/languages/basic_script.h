// `TdiBasicScript`: the script unit of the Basic dialect. It loads the Basic grammar into its
// parser and binds the shared handlers of `TdiDialectScript` and its own to the grammar's rules.
// Its own handlers (the program frame, `dim`, `const` and `public`/`private` lists, routine
// headers with visibility, external clauses, the loops' tests, elseif, exit and return, the "#"
// directives) are in basic_declarations.cpp and basic_statements.cpp.
#pragma once

#include <memory>

#include "engine/languages/dialect_script.h"

namespace dral {

class TdiBasicScript : public TdiDialectScript {
public:
    explicit TdiBasicScript(TdiScripts& collection);
    ~TdiBasicScript() override;

    // The scripter's script class for Basic units.
    static std::unique_ptr<TdiScript> Create(TdiScripts& collection);

    UString EncodeSingleAssign(const UString& variable, const UString& expression) override;
    // True, False, Null, Empty and Nothing, only where a value is read.
    bool SpecialKeyWord(const UString& name, TDataOperation operation) override;

private:
    void BindHandlers();

    // --- program, declarations and routines (basic_declarations.cpp) ---
    void BeforeProgram(TNoTerminalNode& node);
    void AfterProgram(TNoTerminalNode& node);
    void BeforeMain(TNoTerminalNode& node);
    void AfterMain(TNoTerminalNode& node);
    void AfterLabel(TNoTerminalNode& node);
    void AfterInputArgs(TNoTerminalNode& node);
    void AfterExternal(TNoTerminalNode& node);
    void AfterVarDecl(TNoTerminalNode& node);
    void AfterConstDecl(TNoTerminalNode& node);
    void ExtractSourceRemark(TdiSyntaxParser& parser, std::int32_t startPos, std::int32_t finalPos);

    // --- statements (basic_statements.cpp) ---
    void AfterTestLoopExpr(TNoTerminalNode& node);
    void AfterWhileEndExpr(TNoTerminalNode& node);
    void AfterLoopTestExpr(TNoTerminalNode& node);
    void BeforeElseIf(TNoTerminalNode& node);
    void AfterElseIf(TNoTerminalNode& node);
    void AfterExitRoutine(TNoTerminalNode& node);
    void AfterExitLoop(TNoTerminalNode& node);
    void AfterReturn(TNoTerminalNode& node);
};

}  // namespace dral
