// The scripter's compile and runtime error classes and the texts they carry. Until the scripter
// component exists these raisers stand in for its error operations, so a unit without a scripter
// still reports its errors instead of dropping them.
#pragma once

#include <cstdint>

#include "engine/core/engine_errors.h"
#include "platform/ustring.h"

namespace dral {

class TdiCustomScripter;

// A runtime error of a script unit: "RUNTIME ERROR\r\n<message>\r\nPosition: <row>, <col>".
class EdiRarorezoRuntime : public Exception {
public:
    EdiRarorezoRuntime(std::int32_t row, std::int32_t col, const UString& message);
    const char* ClassName() const override { return "EdiRarorezoRuntime"; }
    std::int32_t Row() const { return row_; }
    std::int32_t Col() const { return col_; }
    const UString& OriginalMessage() const { return original_; }

private:
    std::int32_t row_;
    std::int32_t col_;
    UString original_;
};

// A compile error of a script unit; the message ends with ".\r\nSource position: row,col".
DRAL_DECLARE_EXCEPTION(EdiCompileError, Exception);

// Raises the runtime error of a unit named `unitName` (may be empty) at row and column: a named
// unit's message starts with "File library <name>: ".
[[noreturn]] void RaiseUnitRuntimeError(const UString& unitName, const UString& message,
                                        std::int32_t row, std::int32_t col);
// Raises the compile error of a unit: a named unit's message starts with "Unit <name>: ".
[[noreturn]] void RaiseUnitCompileError(const UString& unitName, const UString& message,
                                        std::int32_t row, std::int32_t col);

}  // namespace dral
