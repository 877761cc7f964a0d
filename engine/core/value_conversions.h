// Conversions of script values: the general conversions operators and tests use (ScriptValueAs*:
// True is -1, Null and unreadable text raise) and the engine's own host-argument conversions
// (VarTo*: True is 1, Null is 0, text read with StrVal), plus the diagnostic text of a value.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/value.h"

namespace dral {

// Round to nearest, ties to even, as every float-to-integer conversion of the engine does.
std::int64_t RoundToInt64(double x);

// Name of a kind as conversion messages and VarContent show it ("Integer", "UnicodeString").
UString KindName(TVarType kind);

// --- general conversions ---
double ScriptValueAsDouble(const ScriptValue& v);
std::int32_t ScriptValueAsInteger(const ScriptValue& v);
std::int64_t ScriptValueAsInt64(const ScriptValue& v);
std::uint64_t ScriptValueAsUInt64(const ScriptValue& v);
// The condition of jumps and tests: any number other than 0 is True; Null and text that reads
// as no number raise.
bool ScriptValueAsBoolSlow(const ScriptValue& v);
inline bool ScriptValueAsBool(const ScriptValue& v) {
    if (v.Kind() == varBoolean || v.Kind() == varInteger) return v.IntegerPayload() != 0;
    return ScriptValueAsBoolSlow(v);
}
// Follows references; Null gives the empty text.
UString VarToStr(const ScriptValue& v);
UString ScriptValueAsString(const ScriptValue& v);

// --- the engine's conversions for host arguments and libraries ---
std::int32_t VarToInteger(const ScriptValue& v);
std::int64_t VarToInt64(const ScriptValue& v);
std::uint64_t VarToUInt64(const ScriptValue& v);
double VarToFloat(const ScriptValue& v);
bool VarToBoolean(const ScriptValue& v);
char16_t VarToChar(const ScriptValue& v);
char16_t VarToWideChar(const ScriptValue& v);

// Looks a name up in an enumeration type: its ordinal, or -1 when the type has no such name.
// The run-time type layer supplies one per enumeration; an empty lookup means "no type".
using EnumNameLookup = std::function<std::int32_t(const UString& name)>;
// As VarToInteger, but a text is looked up as an enumeration name.
std::int32_t VarToEnumOrdinal(const ScriptValue& v, const EnumNameLookup& enum_type);
// The 32-bit pattern of a set: an array of one dimension sets bit (ordinal and 31) for each
// element; any other value is the pattern itself (a text is read as one element name).
std::uint32_t VariantToSet(const ScriptValue& v, const EnumNameLookup& element_type = {});
std::uint32_t VarToSet(const ScriptValue& v, const EnumNameLookup& element_type = {});

// The number at the start of a text that may use a decimal comma; 0 when there is none.
double StrVal(std::u16string_view s);

// Diagnostic text: kind prefix ("Integer:") and the value's text; "(unknown)" when the text
// cannot be made.
UString VarContent(const ScriptValue& v);
UString ScriptValueContent(const ScriptValue& v);

// Stores and loads a set pattern in host memory of 1, 2 or 4 bytes (any other size: 4).
void IntToSet(void* dest, std::uint32_t value, int size);
std::uint32_t IntFromSet(const void* src, int size);

}  // namespace dral
