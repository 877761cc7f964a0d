// Arrays of script values: any number of dimensions, each with its own low bound, shared between
// values until one of them changes an element (copy-on-write through ScriptValue::MutableArray).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/value.h"

namespace dral {

struct ScriptArrayBound {
    std::int32_t low = 0;
    std::int32_t count = 0;  // high = low + count - 1
    // count - 1 first: low + count may lie one past the 32-bit range when high is its top. An
    // empty dimension has high = low - 1, so its low bound is never the smallest integer.
    std::int32_t High() const { return low + (count - 1); }
};

// The most elements one array value holds (1 GiB of values): creating a larger one is an
// array-creation error rather than an allocation left to exhaust memory.
constexpr std::int64_t kMaxArrayElements = std::int64_t{1} << 26;

class ScriptArrayRep {
public:
    // Every element Empty. Element kind is varVariant for script arrays.
    explicit ScriptArrayRep(std::vector<ScriptArrayBound> bounds, TVarType element_kind = varVariant);

    std::int32_t DimensionCount() const { return static_cast<std::int32_t>(bounds_.size()); }
    const ScriptArrayBound& Bound(std::int32_t dimension) const { return bounds_[dimension]; }
    TVarType ElementKind() const { return element_kind_; }
    std::size_t ElementCount() const { return elements_.size(); }

    // Element at the given indexes, one per dimension (first dimension first); raises
    // EVariantBadIndexError for a wrong index count or an index outside its bounds.
    const ScriptValue& At(std::span<const std::int32_t> indexes) const;
    ScriptValue& At(std::span<const std::int32_t> indexes);
    // Elements in storage order (the last index varies fastest).
    std::span<ScriptValue> Elements() { return elements_; }
    std::span<const ScriptValue> Elements() const { return elements_; }

    // Position in Elements() of the element at these indexes; raises like At.
    std::size_t Offset(std::span<const std::int32_t> indexes) const;

    // Position in Elements() of `index` in a one-dimensional array; -1 when the array has another
    // number of dimensions or the index lies outside the bounds.
    std::int64_t OffsetOf(std::int64_t index) const {
        if (bounds_.size() != 1) return -1;
        const std::int64_t position = index - bounds_[0].low;
        return position >= 0 && position < bounds_[0].count ? position : -1;
    }

    // Counted holders (the values that point at this rep).
    void AddRef() { ++refs_; }
    void Release() {
        if (--refs_ == 0) Free();
    }
    bool IsShared() const { return refs_ > 1; }

private:
    friend class ScriptValue;

    // Deletes this rep; arrays that its elements held last are freed after it, not inside it.
    void Free();

    std::int32_t refs_ = 0;
    TVarType element_kind_;
    // Next rep waiting in Free's list; null while the rep is alive.
    ScriptArrayRep* next_to_free_ = nullptr;
    std::vector<ScriptArrayBound> bounds_;
    std::vector<ScriptValue> elements_;
};

// A new array value with the given bounds; every element Empty.
ScriptValue MakeScriptArray(std::vector<ScriptArrayBound> bounds, TVarType element_kind = varVariant);
// A one-dimensional array value 0..n-1 holding copies of `elements`.
ScriptValue MakeScriptArray(std::span<const ScriptValue> elements);

// Element read and write on an array value (first dimension first). The write unshares the
// array first, so other values that held it keep the old contents.
const ScriptValue& ScriptArrayGet(const ScriptValue& array, std::span<const std::int32_t> indexes);
void ScriptArrayPut(ScriptValue& array, std::span<const std::int32_t> indexes, ScriptValue element);
std::int32_t ScriptArrayDimensionCount(const ScriptValue& array);

// The direct path of `a[i]` in compiled code: the element of a one-dimensional array value at
// an index of kind Integer or Int64, found without an index list. nullptr for every other case
// (not an array, more dimensions, another index kind, an index out of bounds), which the general
// element access handles, raising its errors.
inline const ScriptValue* ScriptArrayElementAt(const ScriptValue& array, const ScriptValue& index) {
    if (!array.IsArray()) return nullptr;
    std::int64_t i;
    if (index.Kind() == varInteger) {
        i = index.IntegerPayload();
    } else if (index.Kind() == varInt64) {
        i = index.Int64Payload();
        if (i != static_cast<std::int32_t>(i)) return nullptr;
    } else {
        return nullptr;
    }
    const ScriptArrayRep& rep = *array.ArrayPayload();
    const std::int64_t offset = rep.OffsetOf(i);
    return offset < 0 ? nullptr : &rep.Elements()[static_cast<std::size_t>(offset)];
}
// The same element for a write: the array is unshared first (copy-on-write), and only once the
// index is known to be good, so a failing write leaves the value as it was.
inline ScriptValue* ScriptArrayElementForWrite(ScriptValue& array, const ScriptValue& index) {
    const ScriptValue* element = ScriptArrayElementAt(array, index);
    if (!element) return nullptr;
    ScriptArrayRep* rep = array.ArrayPayload();
    const auto offset = static_cast<std::size_t>(element - rep->Elements().data());
    if (rep->IsShared()) rep = &array.MutableArray();
    return &rep->Elements()[offset];
}

// Bounds of dimension 1; a value that is not an array raises EVariantError, an array without
// dimensions EVariantBadIndexError.
ScriptArrayBound ScriptArrayFirstBound(const ScriptValue& v);
std::int32_t ScriptArrayHigh(const ScriptValue& v);
std::int32_t ScriptArrayLow(const ScriptValue& v);

// Each index of one dimension, low to high, for a range-for. The walk counts elements from the
// low bound, so it ends without stepping past the high bound: `for (i = low; i <= high; ++i)`
// overflows on its last step when the high bound is 2147483647, a valid index.
class ScriptArrayIndexes {
public:
    explicit ScriptArrayIndexes(const ScriptArrayBound& bound) : low_(bound.low), count_(bound.count) {}
    // The indexes of dimension 1 (raises like ScriptArrayFirstBound).
    explicit ScriptArrayIndexes(const ScriptValue& array) : ScriptArrayIndexes(ScriptArrayFirstBound(array)) {}

    class Iterator {
    public:
        std::int32_t operator*() const { return low_ + offset_; }
        Iterator& operator++() {
            ++offset_;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        friend class ScriptArrayIndexes;
        Iterator(std::int32_t low, std::int32_t offset) : low_(low), offset_(offset) {}
        std::int32_t low_;
        std::int32_t offset_;  // 0 .. count; the index is read only below count
    };

    Iterator begin() const { return {low_, 0}; }
    Iterator end() const { return {low_, count_}; }

private:
    std::int32_t low_;
    std::int32_t count_;
};

// Array: element count of dimension 1; otherwise the length of the value's text.
std::int32_t ScriptValueLength(const ScriptValue& v);
// A one-dimensional array 0..n with n = size converted to a float and rounded; elements Empty.
ScriptValue ScriptInitArray(const ScriptValue& size);

}  // namespace dral
