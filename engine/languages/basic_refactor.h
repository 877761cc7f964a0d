// `TdiBasicRefactor`: the Basic dialect's editor services: parameter hints and routine headers in
// Basic text, ":" and line breaks as statement ends, and the shared source changes in Basic text.
// Member headers and property declarations have no Basic form: the base's abstract call stays.
#pragma once

#include <memory>

#include "engine/languages/dialect_refactor.h"

namespace dral {

class TdiBasicRefactor : public TdiDialectRefactor {
public:
    explicit TdiBasicRefactor(TdiScript* script);

    // The Basic units' refactor class.
    static std::unique_ptr<TdiScriptRefactor> Create(TdiScript* script);

    bool IsStatementEndChar(char16_t c) override { return c == u':' || c == u'\r' || c == u'\n'; }

    // "SUB P(BYREF a AS Integer, b)" or "FUNCTION F(args) AS Type".
    static UString BuildProcedureHeader(const TdiRoutineInfo& info);

protected:
    std::vector<std::u16string> RoutineSkeleton(const TdiRoutineInfo& info) override;
};

}  // namespace dral
