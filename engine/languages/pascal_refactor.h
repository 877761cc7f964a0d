// `TdiVariruRefactor`: the Pascal dialect's editor services: parameter hints and member headers in
// Pascal text, ";" as the statement end, and the shared source changes in Pascal text.
#pragma once

#include <memory>

#include "engine/languages/dialect_refactor.h"

namespace dral {

class TdiVariruRefactor : public TdiDialectRefactor {
public:
    explicit TdiVariruRefactor(TdiScript* script);

    // The Pascal units' refactor class.
    static std::unique_ptr<TdiScriptRefactor> Create(TdiScript* script);

    bool IsStatementEndChar(char16_t c) override { return c == u';'; }
    // "procedure Name(args)" or "function Name(args)": no result type, no semicolon.
    UString BuildMethodHeader(const TdiMethod& meth) override;
    // "property Name[indexes]".
    UString BuildPropertyDeclaration(const TdiProperty& prop) override;

    // "procedure P(var a, b: Integer; c: string);" (or a function with ": " and its result type).
    static UString BuildProcedureHeader(const TdiRoutineInfo& info);

protected:
    std::vector<std::u16string> RoutineSkeleton(const TdiRoutineInfo& info) override;
};

}  // namespace dral
