// Texts of the scripter's compile and runtime errors.
#include "engine/core/scripter_errors.h"

#include <string>

namespace dral {

namespace {

UString RuntimeText(const UString& message, std::int32_t row, std::int32_t col) {
    UString text = UString::FromLatin1("RUNTIME ERROR\r\n");
    text += message;
    text += UString::FromLatin1("\r\nPosition: " + std::to_string(row) + ", " + std::to_string(col));
    return text;
}

}  // namespace

EdiRarorezoRuntime::EdiRarorezoRuntime(std::int32_t row, std::int32_t col, const UString& message)
    : Exception(RuntimeText(message, row, col)), row_(row), col_(col), original_(message) {}

void RaiseUnitRuntimeError(const UString& unitName, const UString& message, std::int32_t row,
                           std::int32_t col) {
    UString text = message;
    if (!unitName.IsEmpty()) {
        text = UString::FromLatin1("File library ") + unitName + UString::FromLatin1(": ") + message;
    }
    throw EdiRarorezoRuntime(row, col, text);
}

void RaiseUnitCompileError(const UString& unitName, const UString& message, std::int32_t row,
                           std::int32_t col) {
    UString text = message;
    if (!unitName.IsEmpty()) {
        text = UString::FromLatin1("Unit ") + unitName + UString::FromLatin1(": ") + message;
    }
    text += UString::FromLatin1(".\r\nSource position: " + std::to_string(row) + "," +
                                std::to_string(col));
    throw EdiCompileError(text);
}

}  // namespace dral
