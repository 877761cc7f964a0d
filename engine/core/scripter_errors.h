// The scripter's compile and runtime error classes and the texts they carry. The scripter raises
// them through its error events; a unit without a scripter raises them directly through the two
// raisers below, so its errors still reach the caller.
#pragma once

#include <cstdint>

#include "engine/core/engine_errors.h"
#include "platform/ustring.h"

namespace dral {

class ScriptCode;

// A runtime error of a script unit: "RUNTIME ERROR\r\n<message>\r\nPosition: <row>, <col>".
class EdiRarorezoRuntime : public Exception {
public:
    EdiRarorezoRuntime(const ScriptCode* script, std::int32_t row, std::int32_t col,
                       const UString& message);
    EdiRarorezoRuntime(std::int32_t row, std::int32_t col, const UString& message)
        : EdiRarorezoRuntime(nullptr, row, col, message) {}
    const char* ClassName() const override { return "EdiRarorezoRuntime"; }
    // The unit that raised it; only for comparison, as the unit may be gone when this is caught.
    const ScriptCode* Script() const { return script_; }
    std::int32_t Row() const { return row_; }
    std::int32_t Col() const { return col_; }
    // The message before "RUNTIME ERROR" and the position were put around it.
    const UString& OriginalMessage() const { return original_; }

private:
    const ScriptCode* script_;
    std::int32_t row_;
    std::int32_t col_;
    UString original_;
};

// A compile error of a script unit; the message ends with ".\r\nSource position: row,col".
DRAL_DECLARE_EXCEPTION(EdiCompileError, Exception);

// Message texts: a compile error's "<message>.\r\nSource position: row,col", and the prefixes of
// a named unit ("Unit <name>: " for compile errors, "File library <name>: " for runtime errors).
UString CompileErrorText(const UString& message, std::int32_t row, std::int32_t col);
UString UnitCompileMessage(const UString& unitName, const UString& message);
UString UnitRuntimeMessage(const UString& libraryName, const UString& message);

// Raises the runtime error of a unit named `unitName` (may be empty) at row and column.
[[noreturn]] void RaiseUnitRuntimeError(const UString& unitName, const UString& message,
                                        std::int32_t row, std::int32_t col);
// Raises the compile error of a unit named `unitName` (may be empty) at row and column.
[[noreturn]] void RaiseUnitCompileError(const UString& unitName, const UString& message,
                                        std::int32_t row, std::int32_t col);

}  // namespace dral
