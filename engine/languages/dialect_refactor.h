// `TdiDialectRefactor`: the editor services both dialects share, written in the dialect's texts
// (`RefactorTexts`): parameter hints, declaring a routine before the main block, adding units to
// the uses clause and writing the form directive. `ProcessUnitList` and `GetUnitsInsertStr`
// build the names a uses clause gains.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/script_refactor.h"

namespace dral {

class TdiScript;

struct RefactorTexts {
    std::u16string_view HintByRef;      // "var "
    std::u16string_view HintType;       // ": "
    std::u16string_view HintSeparator;  // "; "
    // Lines from a routine's header to the caret's line inside its body.
    std::int32_t BodyLineOffset = 2;
    std::u16string_view FormOpener;   // "{$FORM"
    std::u16string_view FormCloser;   // what ends a directive in the source ("}")
    std::u16string_view FormEnd;      // written after the names ("}")
    std::u16string_view ClassOpener;  // "{$CLASS"
    std::u16string_view UsesEnd;      // ";"
};

class TdiDialectRefactor : public TdiScriptRefactor {
public:
    using TdiScriptRefactor::DeclareRoutine;

    UString BuildMethodHint(const TdiMethod& meth) override;
    UString BuildRoutineHint(const TdiRoutineInfo& info) override;
    // Writes the form directive in place of the one there is, else on a new first line.
    void UpdateFormHeader(const UString& formClass, const UString& fileName) override;
    // An existing routine's declaration line + the body offset; otherwise the routine's
    // declaration goes before the main block and the result is the caret's line in its body.
    std::int32_t DeclareRoutine(TdiRoutineInfo& info) override;
    void AddUsedUnit(const UString& unitName) override;

protected:
    TdiDialectRefactor(TdiScript* script, const RefactorTexts& texts) : TdiScriptRefactor(script), FTexts(texts) {}
    // The lines of a new routine: header, body, end and one empty line.
    virtual std::vector<std::u16string> RoutineSkeleton(const TdiRoutineInfo& info) = 0;

private:
    // Compiles the unit silently unless it is, and expands its positions.
    void PrepareUnit();
    // Inserts the routine skeleton at 0-based line `line`, splitting that line at 0-based column
    // `col`; returns the header's line.
    std::int32_t AddProcedureSource(std::int32_t line, std::int32_t col, const TdiRoutineInfo& info);

    const RefactorTexts& FTexts;
};

// The names of the comma text `unitList` that `script` does not use yet, each once (without
// regard to case), as comma text.
UString ProcessUnitList(TdiScript& script, const UString& unitList);
// The names of the comma text `units` joined by ", ", a name that would end past column 60
// starting a new line indented by two blanks; `startCol` is the column the text starts at.
UString GetUnitsInsertStr(const UString& units, std::int32_t startCol);

}  // namespace dral
