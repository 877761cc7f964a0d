// A variant as a mapped member or the key of a lazy-loading stub holds it: a type code (the
// platform's variant type numbers, which error texts show) and one payload. Nothing here
// converts between kinds; the writers and readers that meet a variant do.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/rt/well_known.h"

namespace dral {

class TVariantValue {
public:
    enum class Type : std::uint16_t {
        Empty = 0,
        Null = 1,
        SmallInt = 2,
        Integer = 3,
        Single = 4,
        Double = 5,
        // The payload is the value times 10000.
        Currency = 6,
        Date = 7,
        OleStr = 8,
        Error = 10,
        Boolean = 11,
        ShortInt = 16,
        Byte = 17,
        Word = 18,
        LongWord = 19,
        Int64 = 20,
        // The payload's bits as an unsigned 64-bit integer.
        UInt64 = 21,
        String = 256,
        UString = 258,
    };

    // The empty variant.
    TVariantValue() = default;
    static TVariantValue Null() { return TVariantValue(Type::Null, 0, 0, {}); }
    // An integer, Boolean (0 or 1), error code or currency variant.
    static TVariantValue OfInteger(Type type, std::int64_t value) { return TVariantValue(type, value, 0, {}); }
    static TVariantValue OfUnsigned(std::uint64_t value) {
        return TVariantValue(Type::UInt64, static_cast<std::int64_t>(value), 0, {});
    }
    // A Single, Double or Date variant.
    static TVariantValue OfReal(Type type, double value) { return TVariantValue(type, 0, value, {}); }
    static TVariantValue OfText(std::string text, Type type = Type::UString) {
        return TVariantValue(type, 0, 0, std::move(text));
    }

    Type type() const { return type_; }
    std::int64_t integer() const { return integer_; }
    std::uint64_t unsignedInteger() const { return static_cast<std::uint64_t>(integer_); }
    double real() const { return real_; }
    const std::string& text() const { return text_; }

    friend bool operator==(const TVariantValue&, const TVariantValue&) = default;

private:
    TVariantValue(Type type, std::int64_t integer, double real, std::string text)
        : type_(type), integer_(integer), real_(real), text_(std::move(text)) {}

    Type type_ = Type::Empty;
    std::int64_t integer_ = 0;
    double real_ = 0;
    std::string text_;
};

}  // namespace dral

namespace dral::rt {

// Described as the variant kind, apart from the script engine's own Variant.
template <>
struct TypeMaker<TVariantValue> {
    static const Type& make() { return registerOpaque<TVariantValue>(Kind::Variant, "TVariantValue", "UVariantValue"); }
};

}  // namespace dral::rt
