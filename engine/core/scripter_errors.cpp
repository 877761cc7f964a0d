// Texts of the scripter's compile and runtime errors.
#include "engine/core/scripter_errors.h"

#include <string>

namespace dral {

namespace {

// Message "x" at row 3, column 7 gives "RUNTIME ERROR\r\nx\r\nPosition: 3, 7".
UString RuntimeText(const UString& message, std::int32_t row, std::int32_t col) {
    UString text = UString::FromLatin1("RUNTIME ERROR\r\n");
    text += message;
    text += UString::FromLatin1("\r\nPosition: " + std::to_string(row) + ", " + std::to_string(col));
    return text;
}

}  // namespace

// The exception's text is the formatted one. OriginalMessage gives back the message before the
// header and position were added.
EdiRarorezoRuntime::EdiRarorezoRuntime(const ScriptCode* script, std::int32_t row, std::int32_t col,
                                       const UString& message)
    : Exception(RuntimeText(message, row, col)), script_(script), row_(row), col_(col), original_(message) {}

// Message "Bad", row 4, column 12 gives "Bad.\r\nSource position: 4,12".
UString CompileErrorText(const UString& message, std::int32_t row, std::int32_t col) {
    // No blank after the comma, unlike the runtime error's position.
    return message + UString::FromLatin1(".\r\nSource position: " + std::to_string(row) + "," +
                                         std::to_string(col));
}

// An empty unit name returns the message unchanged, so errors of an unnamed unit carry no prefix.
UString UnitCompileMessage(const UString& unitName, const UString& message) {
    if (unitName.IsEmpty()) return message;
    return UString::FromLatin1("Unit ") + unitName + UString::FromLatin1(": ") + message;
}

UString UnitRuntimeMessage(const UString& libraryName, const UString& message) {
    if (libraryName.IsEmpty()) return message;
    return UString::FromLatin1("File library ") + libraryName + UString::FromLatin1(": ") + message;
}

void RaiseUnitRuntimeError(const UString& unitName, const UString& message, std::int32_t row,
                           std::int32_t col) {
    // The two-argument constructor leaves Script() nil. The prefix reads "File library <name>: ".
    throw EdiRarorezoRuntime(row, col, UnitRuntimeMessage(unitName, message));
}

void RaiseUnitCompileError(const UString& unitName, const UString& message, std::int32_t row,
                           std::int32_t col) {
    // The unit prefix goes on before the position is appended, so the position ends the whole
    // text. For example, "Main", "Bad", 2, 5 gives "Unit Main: Bad.\r\nSource position: 2,5".
    throw EdiCompileError(CompileErrorText(UnitCompileMessage(unitName, message), row, col));
}

}  // namespace dral
