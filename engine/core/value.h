// The script value: one 16-byte tagged value that every stack slot, variable, argument, result
// and constant of the engine holds. Scalar kinds copy as plain bits; texts, arrays and automation
// objects share a reference-counted rep (copy-on-write); references point at another value cell.
//
// Layout (little-endian, 16 bytes):
//   bytes 0-1   kind code (varXxx, with the flags varArray 0x2000 and varByRef 0x4000)
//   byte  2     1 when the payload owns a counted rep (text, array, interface), 2 when it is an
//               object handle whose holders are counted (counted_handles.h), else 0
//   byte  3     unused
//   bytes 4-7   slot of a counted object handle
//   bytes 8-15  payload: int32 / int64 / uint64 / double / float / rep or cell pointer
#pragma once

#include <cstdint>
#include <utility>

#include "platform/ustring.h"

namespace dral {

using TVarType = std::uint16_t;

// Kind codes; scripts see these numbers (VarType) and the diagnostic text names them.
enum : TVarType {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varDispatch = 9,
    varError = 10,
    varBoolean = 11,
    varVariant = 12,
    varUnknown = 13,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varUInt64 = 21,
    varString = 256,
    varUString = 258,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    varByRef = 0x4000,
};

class ScriptArrayRep;

// Base of automation objects and interfaces carried by kinds 9 and 13; counted like the other
// reps. Objects start with no holder; the first value that takes one counts it.
class ScriptInterface {
public:
    virtual ~ScriptInterface() = default;
    void AddRef() { ++refs_; }
    void Release() {
        if (--refs_ == 0) delete this;
    }

private:
    std::int32_t refs_ = 0;
};

class ScriptValue {
public:
    constexpr ScriptValue() noexcept : u_{.u64 = 0} {}
    ScriptValue(const ScriptValue& other) noexcept
        : kind_(other.kind_), managed_(other.managed_), slot_(other.slot_), u_(other.u_) {
        if (managed_) AddRefPayload();
    }
    ScriptValue(ScriptValue&& other) noexcept
        : kind_(other.kind_), managed_(other.managed_), slot_(other.slot_), u_(other.u_) {
        other.kind_ = varEmpty;
        other.managed_ = 0;
    }
    ScriptValue& operator=(const ScriptValue& other) noexcept {
        if ((managed_ | other.managed_) == 0) {
            kind_ = other.kind_;
            u_ = other.u_;
            return *this;
        }
        return AssignManaged(other);
    }
    ScriptValue& operator=(ScriptValue&& other) noexcept {
        // Take `other` out first: it may live inside the array this value releases.
        ScriptValue taken(std::move(other));
        swap(taken);
        return *this;
    }
    constexpr ~ScriptValue() {
        if (managed_) ReleasePayload();
    }

    // --- construction by kind (the engine's named constructors live in value_construction.h) ---
    static constexpr ScriptValue Null() { return ScriptValue(varNull, Payload{.u64 = 0}); }
    static constexpr ScriptValue Integer(std::int32_t v) { return ScriptValue(varInteger, Payload{.i32 = v}); }
    static constexpr ScriptValue Int64(std::int64_t v) { return ScriptValue(varInt64, Payload{.i64 = v}); }
    static constexpr ScriptValue UInt64(std::uint64_t v) { return ScriptValue(varUInt64, Payload{.u64 = v}); }
    static constexpr ScriptValue Double(double v) { return ScriptValue(varDouble, Payload{.dbl = v}); }
    static constexpr ScriptValue Single(float v) { return ScriptValue(varSingle, Payload{.sgl = v}); }
    static constexpr ScriptValue Date(double v) { return ScriptValue(varDate, Payload{.dbl = v}); }
    // Currency is a 64-bit integer scaled by 10,000.
    static constexpr ScriptValue CurrencyScaled(std::int64_t v) { return ScriptValue(varCurrency, Payload{.i64 = v}); }
    static constexpr ScriptValue Boolean(bool b) { return ScriptValue(varBoolean, Payload{.i32 = b ? -1 : 0}); }
    static constexpr ScriptValue Smallint(std::int16_t v) { return ScriptValue(varSmallint, Payload{.i32 = v}); }
    static constexpr ScriptValue ShortInt(std::int8_t v) { return ScriptValue(varShortInt, Payload{.i32 = v}); }
    static constexpr ScriptValue Byte(std::uint8_t v) { return ScriptValue(varByte, Payload{.u32 = v}); }
    static constexpr ScriptValue Word(std::uint16_t v) { return ScriptValue(varWord, Payload{.u32 = v}); }
    static constexpr ScriptValue LongWord(std::uint32_t v) { return ScriptValue(varLongWord, Payload{.u32 = v}); }
    static constexpr ScriptValue ErrorCode(std::int32_t v) { return ScriptValue(varError, Payload{.i32 = v}); }
    // Text of kind varUString (258), varString (256, one-byte characters) or varOleStr (8).
    static ScriptValue Text(UString s, TVarType kind = varUString) {
        ScriptValue v(kind, Payload{.str = s.Release()});
        v.managed_ = 1;
        return v;
    }
    // Takes a holder of `array`; kind is varArray + element kind.
    static ScriptValue Array(ScriptArrayRep* array);
    // Kind varDispatch or varUnknown; nullptr gives a nil interface.
    static ScriptValue Interface(ScriptInterface* object, TVarType kind = varDispatch);
    // A reference to `cell` (kind varByRef + varVariant); the caller guarantees that `cell` is
    // not itself a reference (CreateReferenceValue follows chains).
    static constexpr ScriptValue Reference(ScriptValue* cell) {
        return ScriptValue(varByRef | varVariant, Payload{.ref = cell});
    }

    // --- kind ---
    TVarType Kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == varEmpty; }
    bool IsNull() const { return kind_ == varNull; }
    bool IsText() const { return kind_ == varUString || kind_ == varString || kind_ == varOleStr; }
    bool IsArray() const { return (kind_ & (varArray | varByRef)) == varArray; }
    bool IsReference() const { return (kind_ & varByRef) != 0; }
    bool HoldsRep() const { return managed_ != 0; }

    // --- payload, unchecked: the caller has tested the kind ---
    std::int32_t IntegerPayload() const { return u_.i32; }  // kinds 2, 3, 10, 11, 16
    std::uint32_t UnsignedPayload() const { return u_.u32; }  // kinds 17, 18, 19
    std::int64_t Int64Payload() const { return u_.i64; }  // kinds 6 (scaled), 20
    std::uint64_t UInt64Payload() const { return u_.u64; }  // kind 21
    double DoublePayload() const { return u_.dbl; }  // kinds 5, 7
    float SinglePayload() const { return u_.sgl; }  // kind 4
    bool BooleanPayload() const { return u_.i32 != 0; }  // kind 11
    std::u16string_view TextView() const {  // kinds 8, 256, 258
        return {u_.str->Data(), static_cast<std::size_t>(u_.str->length)};
    }
    UString TextPayload() const {  // kinds 8, 256, 258
        u_.str->AddRef();
        return UString::Adopt(u_.str);
    }
    ScriptArrayRep* ArrayPayload() const { return u_.arr; }
    ScriptInterface* InterfacePayload() const { return u_.intf; }
    ScriptValue* ReferenceTarget() const { return u_.ref; }  // reference kinds

    // --- in-place stores: fast when the old value holds no rep ---
    void SetInteger(std::int32_t v) {
        if (managed_) ReleasePayload();
        kind_ = varInteger;
        u_.i32 = v;
    }
    void SetInt64(std::int64_t v) {
        if (managed_) ReleasePayload();
        kind_ = varInt64;
        u_.i64 = v;
    }
    // An Integer (`narrow`, `v` in its range) or an Int64 over a value that holds no rep (the
    // caller has tested HoldsRep): one store each for kind and payload, no branch.
    void SetWholeNumber(std::int64_t v, bool narrow) {
        kind_ = narrow ? varInteger : varInt64;
        u_.i64 = v;
    }
    void SetDouble(double v) {
        if (managed_) ReleasePayload();
        kind_ = varDouble;
        u_.dbl = v;
    }
    void SetBoolean(bool b) {
        if (managed_) ReleasePayload();
        kind_ = varBoolean;
        u_.i32 = b ? -1 : 0;
    }
    void SetNull() {
        if (managed_) ReleasePayload();
        kind_ = varNull;
        u_.u64 = 0;
    }
    void Clear() {
        if (managed_) ReleasePayload();
        kind_ = varEmpty;
        u_.u64 = 0;
    }

    // Appends `text` to this text value in place when this value alone holds its text rep
    // (turning a non-text into its text first is the caller's business). Used for s := s + x.
    void AppendText(std::u16string_view text);
    // Whether this value and `other` hold the same text rep and no third value holds it, so a
    // change made through one of them is seen by no one else once the other lets go.
    bool SharesTextOnlyWith(const ScriptValue& other) const {
        return IsText() && managed_ == 1 && other.managed_ == 1 && other.u_.str == u_.str && u_.str->refs == 2;
    }
    // The array rep, unshared first if another value holds it too (copy-on-write).
    ScriptArrayRep& MutableArray();

    void swap(ScriptValue& other) noexcept {
        std::swap(kind_, other.kind_);
        std::swap(managed_, other.managed_);
        std::swap(slot_, other.slot_);
        std::swap(u_, other.u_);
    }

private:
    union Payload {
        std::int32_t i32;
        std::uint32_t u32;
        std::int64_t i64;
        std::uint64_t u64;
        double dbl;
        float sgl;
        UStringRep* str;
        ScriptArrayRep* arr;
        ScriptInterface* intf;
        ScriptValue* ref;
    };

    constexpr ScriptValue(TVarType kind, Payload payload) : kind_(kind), u_(payload) {}

    static constexpr std::uint8_t kCountedHandle = 2;
    friend ScriptValue MakeCountedHandleValue(std::int64_t handle, std::uint32_t slot);

    void AddRefPayload() const;
    void ReleasePayload();
    ScriptValue& AssignManaged(const ScriptValue& other);

    std::uint16_t kind_ = varEmpty;
    std::uint8_t managed_ = 0;
    std::uint8_t unused_ = 0;
    std::uint32_t slot_ = 0;
    Payload u_;
};

static_assert(sizeof(ScriptValue) == 16, "script values are 16 bytes");
static_assert(sizeof(UString) == sizeof(UStringRep*), "a text payload is one rep pointer");

inline void swap(ScriptValue& a, ScriptValue& b) noexcept { a.swap(b); }

// The value a reference names, or `v` itself when it is no reference (references never chain).
inline const ScriptValue& Deref(const ScriptValue& v) { return v.IsReference() ? *v.ReferenceTarget() : v; }
inline ScriptValue& Deref(ScriptValue& v) { return v.IsReference() ? *v.ReferenceTarget() : v; }

// --- integer kinds ---

// Where an integer kind keeps its number: Smallint, Integer and ShortInt in the signed 32-bit
// payload, together with Error and Boolean (True is -1); Byte, Word and LongWord in the unsigned
// 32-bit payload; Int64 and UInt64 in their own. Every other kind is no integer.
enum class IntegerStorage : std::uint8_t { None, Signed32, Unsigned32, Signed64, Unsigned64 };

constexpr IntegerStorage IntegerStorageOf(TVarType kind) {
    switch (kind) {
        case varSmallint:
        case varInteger:
        case varShortInt:
        case varError:
        case varBoolean: return IntegerStorage::Signed32;
        case varByte:
        case varWord:
        case varLongWord: return IntegerStorage::Unsigned32;
        case varInt64: return IntegerStorage::Signed64;
        case varUInt64: return IntegerStorage::Unsigned64;
        default: return IntegerStorage::None;
    }
}

// The integer kinds scripts call ordinal: all of them but Error.
constexpr bool IsOrdinalKind(TVarType kind) {
    return kind != varError && IntegerStorageOf(kind) != IntegerStorage::None;
}

// Reads a value of an integer kind that fits 64 signed bits (every one but UInt64) exactly;
// false for any other kind.
inline bool ReadSigned64(const ScriptValue& v, std::int64_t& out) {
    switch (IntegerStorageOf(v.Kind())) {
        case IntegerStorage::Signed32: out = v.IntegerPayload(); return true;
        case IntegerStorage::Unsigned32: out = v.UnsignedPayload(); return true;
        case IntegerStorage::Signed64: out = v.Int64Payload(); return true;
        default: return false;
    }
}

}  // namespace dral
