// `TdiVariruRefactor`: the Pascal dialect's editor services: parameter hints and member headers in
// Pascal text, ";" as the statement end, and the three source changes (declaring a routine, adding
// units to the uses clause, writing the form directive). `ProcessUnitList` and
// `GetUnitsInsertStr` build the names a uses clause gains.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/script_refactor.h"

namespace dral {

class TdiScript;

class TdiVariruRefactor : public TdiScriptRefactor {
public:
    using TdiScriptRefactor::TdiScriptRefactor;
    using TdiScriptRefactor::DeclareRoutine;

    // The Pascal units' refactor class.
    static std::unique_ptr<TdiScriptRefactor> Create(TdiScript* script);

    // "var Name: Type = Default" pieces joined by "; " ("Param<i>" for an unnamed argument).
    UString BuildMethodHint(const TdiMethod& meth) override;
    UString BuildRoutineHint(const TdiRoutineInfo& info) override;
    bool IsStatementEndChar(char16_t c) override { return c == u';'; }
    // "procedure Name(args)" or "function Name(args)": no result type, no semicolon.
    UString BuildMethodHeader(const TdiMethod& meth) override;
    // "property Name[indexes]".
    UString BuildPropertyDeclaration(const TdiProperty& prop) override;
    // Writes "{$FORM class, file}" in place of the directive there is, else on a new first line.
    void UpdateFormHeader(const UString& formClass, const UString& fileName) override;
    // An existing routine's declaration line + 2; otherwise the routine's declaration goes before
    // the main block and the result is the line of the empty line inside its body.
    std::int32_t DeclareRoutine(TdiRoutineInfo& info) override;
    void AddUsedUnit(const UString& unitName) override;

    // "procedure P(var a, b: Integer; c: string);" (or a function with ": " and its result type).
    static UString BuildProcedureHeader(const TdiRoutineInfo& info);

private:
    // Compiles the unit silently unless it is, and expands its positions.
    void PrepareUnit();
    // Inserts the routine skeleton at 0-based line `line`, splitting that line at 0-based column
    // `col`; returns the header's line.
    std::int32_t AddProcedureSource(std::int32_t line, std::int32_t col, const TdiRoutineInfo& info);
};

// The names of the comma text `unitList` that `script` does not use yet, each once (without
// regard to case), as comma text.
UString ProcessUnitList(TdiScript& script, const UString& unitList);
// The names of the comma text `units` joined by ", ", a name that would end past column 60
// starting a new line indented by two blanks; `startCol` is the column the text starts at.
UString GetUnitsInsertStr(const UString& units, std::int32_t startCol);

}  // namespace dral
