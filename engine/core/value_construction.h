// The engine's named constructors and tests of script values, references and the tagged
// argument elements of host argument lists.
#pragma once

#include <cstdint>

#include "engine/core/value.h"
#include "platform/format_text.h"

namespace dral {

inline ScriptValue DoubleToScriptValue(double x) { return ScriptValue::Double(x); }
inline ScriptValue StringToScriptValue(UString s) { return ScriptValue::Text(std::move(s)); }
inline ScriptValue BoolToScriptValue(bool b) { return ScriptValue::Boolean(b); }
inline ScriptValue IntToScriptValue(std::int32_t i) { return ScriptValue::Integer(i); }
inline ScriptValue Int64ToScriptValue(std::int64_t i) { return ScriptValue::Int64(i); }
inline ScriptValue UInt64ToScriptValue(std::uint64_t u) { return ScriptValue::UInt64(u); }
inline ScriptValue BigIntToScriptValue(std::int64_t i, bool is_unsigned) {
    return is_unsigned ? ScriptValue::UInt64(static_cast<std::uint64_t>(i)) : ScriptValue::Int64(i);
}
inline ScriptValue ToVariant(const ScriptValue& v) { return v; }

// --- tests ---
inline bool ScriptValueIsNull(const ScriptValue& v) { return v.IsNull(); }
inline bool VariantIsString(const ScriptValue& v) { return v.IsText(); }
inline bool ScriptValueIsString(const ScriptValue& v) { return VariantIsString(v); }
// Integer kinds and Boolean.
inline bool VariantIsOrdinal(const ScriptValue& v) { return IsOrdinalKind(v.Kind()); }
inline bool ScriptValueIsOrdinal(const ScriptValue& v) { return VariantIsOrdinal(v); }
inline bool IsReference(const ScriptValue& v) { return v.IsReference(); }

// --- references (one level: references never chain) ---
// The runtime error "Circular variable reference".
[[noreturn]] void CircularReference();
// Compiled code never chains references; damaged code may store a reference into the cell it
// designates (or close a longer ring), so a chain is followed this far at most.
inline constexpr int kMaxReferenceChain = 64;
// A reference to the last cell of the chain that starts at `cell`; a chain longer than
// kMaxReferenceChain (a ring) raises CircularReference.
inline ScriptValue CreateReferenceValue(ScriptValue* cell) {
    for (int hops = 0; cell->IsReference(); ++hops) {
        if (hops == kMaxReferenceChain) [[unlikely]] CircularReference();
        cell = cell->ReferenceTarget();
    }
    return ScriptValue::Reference(cell);
}
// (`Deref` in value.h gives the cell a value refers to, or the value itself.)
// Copies `value` into the cell `ref` refers to; a `ref` that is no reference receives it itself.
inline void SetRefValue(ScriptValue& ref, const ScriptValue& value) { Deref(ref) = value; }

// --- tagged argument elements of host argument lists (tags in platform/format_text.h) ---

// One element: the tag and the field that tag uses.
struct TVarRec {
    std::int32_t VType = vtInteger;
    std::int64_t VInteger = 0;      // vtInteger, vtInt64, vtCurrency (scaled by 10,000)
    bool VBoolean = false;          // vtBoolean
    char16_t VChar = 0;             // vtChar, vtWideChar
    double VExtended = 0;           // vtExtended
    UString VText;                  // vtString, vtAnsiString, vtUnicodeString
    const void* VObject = nullptr;  // vtObject and the unsupported pointer tags
    const ScriptValue* VVariant = nullptr;  // vtVariant
};

// The script value of one element; unsupported tags raise EdiRarorezoFatal
// "Unsupported parameter type in array of const: <tag>".
ScriptValue VariantFromVarRec(const TVarRec& r);

}  // namespace dral
