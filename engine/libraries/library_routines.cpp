// Routine tables defined on library classes, and the argument conversions library handlers use.
#include "engine/libraries/library_routines.h"

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/core/value_conversions.h"
#include "platform/exception.h"

namespace dral {

void DefineLibraryRoutines(TdiClass& cls, std::span<const LibraryRoutine> routines) {
    for (const LibraryRoutine& r : routines) {
        TdiMethod* method = cls.DefineMethod(r.name, r.argCount, r.resultKind, r.resultClass, r.proc, false,
                                             r.defaultArgCount, r.hints);
        // SetVarArgs is called only for routines whose table entry lists by-reference positions,
        // and only when DefineMethod returned a method.
        if (method && !r.byRef.Positions().empty()) method->SetVarArgs(r.byRef.Positions());
    }
}

namespace library {

double FloatArg(const TdiMachineCall& m, std::int32_t i) { return ScriptValueAsDouble(m.GetInputArg(i)); }

// HasArg compares against the passed count, so on a two-argument call IntegerArgOr(m, 2, 0)
// returns 0 without reading the stack.
std::int32_t IntegerArgOr(const TdiMachineCall& m, std::int32_t i, std::int32_t fallback) {
    return HasArg(m, i) ? m.GetInputArgAsInteger(i) : fallback;
}

bool BooleanArg(const TdiMachineCall& m, std::int32_t i) { return ScriptValueAsBool(m.GetInputArg(i)); }

UString StringCastArg(const TdiMachineCall& m, std::int32_t i) {
    ScriptValue v = m.GetInputArg(i);
    // Null is checked before the conversion and raises EVariantTypeCastError, its message filled
    // with the kind names of Null and of the UTF-16 string kind, both as UTF-8.
    if (v.IsNull())
        throw EVariantTypeCastError(FillPlaceholders(error_text::VariantCouldNotConvert,
                                                     {KindName(varNull).ToUtf8(), KindName(varUString).ToUtf8()}));
    return ScriptValueAsString(v);
}

// Indexes are 0-based: with three arguments passed, i = 2 is present and i = 3 is not.
bool HasArg(const TdiMachineCall& m, std::int32_t i) { return i < m.InputArgCount(); }

template <>
std::int32_t ReadArg<std::int32_t>(const TdiMachineCall& m, std::int32_t i) {
    return m.GetInputArgAsInteger(i);
}
template <>
std::uint32_t ReadArg<std::uint32_t>(const TdiMachineCall& m, std::int32_t i) {
    // The 32-bit integer is reinterpreted, not range-checked: -1 comes back as 4294967295.
    return static_cast<std::uint32_t>(m.GetInputArgAsInteger(i));
}
template <>
ScriptValue ReadArg<ScriptValue>(const TdiMachineCall& m, std::int32_t i) {
    return m.GetInputArg(i);
}
template <>
UString ReadArg<UString>(const TdiMachineCall& m, std::int32_t i) {
    return m.GetInputArgAsString(i);
}

// Each writer wraps its C++ value in the matching script value and hands it to the call as the
// result; ReturnValue picks among them by overload.
void ReturnFloat(TdiMachineCall& m, double value) { m.ReturnOutputArg(ScriptValue::Double(value)); }
void ReturnInteger(TdiMachineCall& m, std::int32_t value) { m.ReturnOutputArg(ScriptValue::Integer(value)); }
void ReturnBoolean(TdiMachineCall& m, bool value) { m.ReturnOutputArg(ScriptValue::Boolean(value)); }
void ReturnText(TdiMachineCall& m, UString value) { m.ReturnOutputArg(ScriptValue::Text(std::move(value))); }

}  // namespace library
}  // namespace dral
