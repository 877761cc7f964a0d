// The system library's routines on values, arrays and sets.
#include <cstdint>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_conversions.h"
#include "engine/libraries/system_procs.h"
#include "platform/exception.h"

namespace dral::system_library {

namespace {

// Element kinds an array may be created with: the numeric kinds, date, automation text and
// objects, error codes, Boolean and tagged values.
bool ValidElementKind(std::int32_t kind) {
    return (kind >= varSmallint && kind <= varUnknown) || (kind >= varShortInt && kind <= varUInt64);
}

[[noreturn]] void ArrayCreateError() { RaiseRuntimeError(std::string_view(error_text::VariantArrayCreate)); }

// The elements of a one-dimensional array as integers, in index order.
std::vector<std::int32_t> VarArrayAsIntegerArray(const ScriptValue& v) {
    if (!v.IsArray() || v.ArrayPayload()->DimensionCount() != 1)
        RaiseRuntimeError(std::string_view(error_text::InvalidArrayDimension));
    std::vector<std::int32_t> result;
    for (const ScriptValue& element : v.ArrayPayload()->Elements()) result.push_back(VarToInteger(element));
    return result;
}

ScriptArrayBound DimensionBound(TdiMachineCall& m) {
    const ScriptValue v = m.GetInputArg(0);
    if (!v.IsArray()) throw EVariantError(std::string_view(error_text::VariantNotArray));
    const std::int32_t dimension = m.GetInputArgAsInteger(1);
    const ScriptArrayRep& array = *v.ArrayPayload();
    if (dimension < 1 || dimension > array.DimensionCount())
        throw EVariantBadIndexError(std::string_view(error_text::VariantBadIndex));
    return array.Bound(dimension - 1);
}

}  // namespace

void VarIsNullProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Boolean(m.GetInputArg(0).IsNull())); }

// A stale handle names no object, so it counts as unassigned too.
void AssignedProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Boolean(m.GetInputArgAsObject(0) != nullptr)); }

void HighProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(ScriptArrayHigh(m.GetInputArg(0)))); }
void LowProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(ScriptArrayLow(m.GetInputArg(0)))); }

void VarArrayHighBoundProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(DimensionBound(m).High())); }
void VarArrayLowBoundProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Integer(DimensionBound(m).low)); }

void VarArrayCreateProc(TdiMachineCall& m) {
    const std::vector<std::int32_t> bounds = VarArrayAsIntegerArray(m.GetInputArg(0));
    const std::int32_t kind = m.GetInputArgAsInteger(1);
    // Bounds come in (low, high) pairs, one pair per dimension, each with high >= low - 1.
    if (bounds.empty() || bounds.size() % 2 != 0 || !ValidElementKind(kind)) ArrayCreateError();
    std::vector<ScriptArrayBound> dimensions;
    std::int64_t total = 1;
    for (std::size_t i = 0; i < bounds.size(); i += 2) {
        const std::int64_t count = std::int64_t{bounds[i + 1]} - bounds[i] + 1;
        if (count < 0 || count > kMaxArrayElements) ArrayCreateError();
        total *= count;
        if (total > kMaxArrayElements) ArrayCreateError();
        dimensions.push_back({bounds[i], static_cast<std::int32_t>(count)});
    }
    ScriptValue array;
    try {
        array = MakeScriptArray(std::move(dimensions), static_cast<TVarType>(kind));
    } catch (const std::bad_alloc&) {
        ArrayCreateError();
    }
    m.ReturnOutputArg(array);
}

void SetOfProc(TdiMachineCall& m) {
    m.ReturnOutputArg(ScriptValue::Integer(static_cast<std::int32_t>(VarToSet(m.GetInputArg(0)))));
}

}  // namespace dral::system_library
