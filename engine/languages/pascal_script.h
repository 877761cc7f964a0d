// `TdiVariruScript`: the script unit of the Pascal dialect. It loads the Pascal grammar into its
// parser and binds the shared handlers of `TdiDialectScript` and its own to the grammar's rules.
// Its own handlers (variable and constant sections, routine headers, external clauses, the
// statement keywords, the "{$...}" directives) are in pascal_declarations.cpp.
#pragma once

#include <memory>

#include "engine/languages/dialect_script.h"

namespace dral {

class TdiVariruScript : public TdiDialectScript {
public:
    explicit TdiVariruScript(TdiScripts& collection);
    ~TdiVariruScript() override;

    // The scripter's script class for Pascal units.
    static std::unique_ptr<TdiScript> Create(TdiScripts& collection);

    UString EncodeSingleAssign(const UString& variable, const UString& expression) override;
    bool SpecialKeyWord(const UString& name, TDataOperation operation) override;

private:
    void BindHandlers();
    void BindStatementHandlers();
    void BeforeGlobalDecl(TNoTerminalNode& node);
    void AfterExternal(TNoTerminalNode& node);
    void AfterInputArgs(TNoTerminalNode& node);
    void AfterConstExpr(TNoTerminalNode& node);
    void AfterVarList(TNoTerminalNode& node);
    void AfterLabel(TNoTerminalNode& node);
    void BeforeMain(TNoTerminalNode& node);
    void AfterMain(TNoTerminalNode& node);
    void ExtractSourceRemark(TdiSyntaxParser& parser, std::int32_t startPos, std::int32_t finalPos);
    // exit, break, continue, abort and nothing (upper-cased); true when `name` is one of them.
    bool StatementKeyWord(const UString& name);
};

}  // namespace dral
