// Arrays of script values: bounds checks, element access, copy-on-write writes.
#include "engine/core/value_arrays.h"

#include <algorithm>

#include "engine/core/error_texts.h"
#include "engine/core/value_conversions.h"
#include "platform/exception.h"

namespace dral {

namespace {

[[noreturn]] void BadIndex() { throw EVariantBadIndexError(std::string_view(error_text::VariantBadIndex)); }

const ScriptArrayRep& ArrayOf(const ScriptValue& v) {
    if (!v.IsArray()) throw EVariantError(std::string_view(error_text::VariantNotArray));
    return *v.ArrayPayload();
}

}  // namespace

ScriptArrayRep::ScriptArrayRep(std::vector<ScriptArrayBound> bounds, TVarType element_kind)
    : element_kind_(element_kind), bounds_(std::move(bounds)) {
    std::size_t total = 1;
    for (auto& bound : bounds_) {
        bound.count = std::max(bound.count, 0);
        total *= static_cast<std::size_t>(bound.count);
    }
    elements_.resize(bounds_.empty() ? 0 : total);
}

void ScriptArrayRep::Free() {
    // Deleting a rep releases its elements, which may free the arrays they hold in turn. Those
    // join a list that the outermost call works off, so a value that nests arrays a million deep
    // is freed in a loop instead of a million nested calls that would overflow the C++ stack.
    thread_local ScriptArrayRep* waiting = nullptr;
    thread_local bool freeing = false;
    next_to_free_ = waiting;
    waiting = this;
    if (freeing) return;
    freeing = true;
    while (waiting) {
        ScriptArrayRep* rep = waiting;
        waiting = rep->next_to_free_;
        delete rep;
    }
    freeing = false;
}

std::size_t ScriptArrayRep::Offset(std::span<const std::int32_t> indexes) const {
    if (indexes.size() != bounds_.size()) BadIndex();
    std::size_t offset = 0;
    for (std::size_t d = 0; d < bounds_.size(); ++d) {
        std::int64_t position = static_cast<std::int64_t>(indexes[d]) - bounds_[d].low;
        if (position < 0 || position >= bounds_[d].count) BadIndex();
        offset = offset * static_cast<std::size_t>(bounds_[d].count) + static_cast<std::size_t>(position);
    }
    return offset;
}

const ScriptValue& ScriptArrayRep::At(std::span<const std::int32_t> indexes) const {
    return elements_[Offset(indexes)];
}

ScriptValue& ScriptArrayRep::At(std::span<const std::int32_t> indexes) { return elements_[Offset(indexes)]; }

ScriptValue MakeScriptArray(std::vector<ScriptArrayBound> bounds, TVarType element_kind) {
    return ScriptValue::Array(new ScriptArrayRep(std::move(bounds), element_kind));
}

ScriptValue MakeScriptArray(std::span<const ScriptValue> elements) {
    auto* rep = new ScriptArrayRep({{0, static_cast<std::int32_t>(elements.size())}});
    ScriptValue array = ScriptValue::Array(rep);
    std::copy(elements.begin(), elements.end(), rep->Elements().begin());
    return array;
}

const ScriptValue& ScriptArrayGet(const ScriptValue& array, std::span<const std::int32_t> indexes) {
    return ArrayOf(array).At(indexes);
}

void ScriptArrayPut(ScriptValue& array, std::span<const std::int32_t> indexes, ScriptValue element) {
    ArrayOf(array);
    // Check the indexes before unsharing so a bad index leaves the value as it was.
    std::size_t offset = array.ArrayPayload()->Offset(indexes);
    array.MutableArray().Elements()[offset] = std::move(element);
}

std::int32_t ScriptArrayDimensionCount(const ScriptValue& array) { return ArrayOf(array).DimensionCount(); }

ScriptArrayBound ScriptArrayFirstBound(const ScriptValue& v) {
    const ScriptArrayRep& a = ArrayOf(v);
    if (a.DimensionCount() == 0) BadIndex();
    return a.Bound(0);
}

std::int32_t ScriptArrayHigh(const ScriptValue& v) { return ScriptArrayFirstBound(v).High(); }
std::int32_t ScriptArrayLow(const ScriptValue& v) { return ScriptArrayFirstBound(v).low; }

std::int32_t ScriptValueLength(const ScriptValue& v) {
    if (v.IsArray()) {
        const ScriptArrayRep& a = *v.ArrayPayload();
        return a.DimensionCount() == 0 ? 0 : a.Bound(0).count;
    }
    return ScriptValueAsString(v).Length();
}

ScriptValue ScriptInitArray(const ScriptValue& size) {
    std::int64_t n = RoundToInt64(ScriptValueAsDouble(size));
    // Elements 0..n: n + 1 of them.
    if (n < -1 || n >= kMaxArrayElements) throw EVariantError(std::string_view(error_text::VariantArrayCreate));
    return MakeScriptArray({{0, static_cast<std::int32_t>(n + 1)}});
}

}  // namespace dral
