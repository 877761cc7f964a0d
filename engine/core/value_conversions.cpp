// Conversions of script values and their diagnostic text.
#include "engine/core/value_conversions.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/value_arrays.h"
#include "platform/ascii_case.h"
#include "platform/date_time.h"
#include "platform/exception.h"
#include "platform/number_text.h"

namespace dral {

namespace {

// Raised when a value's kind cannot be read as the target. The message names the source kind
// through KindName and the target by the given text, such as "Double".
[[noreturn]] void CastError(TVarType from, const char* to) {
    throw EVariantTypeCastError(
        FillPlaceholders(error_text::VariantCouldNotConvert, {KindName(from).ToUtf8(), to}));
}

// Same message shape as CastError, for a kind that converts but whose amount lies outside the
// target's range.
[[noreturn]] void OverflowError(TVarType from, const char* to) {
    throw EVariantOverflowError(
        FillPlaceholders(error_text::VariantConvertOverflow, {KindName(from).ToUtf8(), to}));
}

// Only spaces and tabs count as blanks here, and the view shrinks in place.
std::u16string_view TrimBlanks(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

// The platform's reading of a text as a number: a float with the regional separator, a
// hexadecimal integer ("$FF"), or the words True (-1) and False (0).
bool TryTextToDouble(std::u16string_view text, double& value) {
    // The readings are tried in order: a float first, then a 64-bit integer, and only then the two
    // words, compared after trimming blanks. So " true " gives -1.
    if (TryStrToFloat(text, value)) return true;
    std::int64_t integer = 0;
    if (TryStrToInt64(text, integer)) {
        value = static_cast<double>(integer);
        return true;
    }
    std::u16string_view word = TrimBlanks(text);
    if (SameAsciiText(word, u"true")) {
        value = -1;
        return true;
    }
    if (SameAsciiText(word, u"false")) {
        value = 0;
        return true;
    }
    return false;
}

// Text that none of TryTextToDouble's readings accepts raises a cast error naming `to`, so each
// caller's message names its own target kind.
double TextToDouble(const ScriptValue& v, const char* to) {
    double value = 0;
    if (!TryTextToDouble(v.TextView(), value)) CastError(v.Kind(), to);
    return value;
}

// Integer-valued kinds read exactly (Boolean as -1/0); false for kinds that are not integers.
bool ExactInteger(const ScriptValue& v, std::int64_t& value) {
    // Empty reads as 0 without consulting ReadSigned64, so every conversion that goes through
    // ExactInteger treats an unassigned value as zero instead of failing.
    if (v.Kind() != varEmpty) return ReadSigned64(v, value);
    value = 0;
    return true;
}

std::int64_t CheckedRound(double x) {
    // Outside the 64-bit range rounding has no answer; the platform reports an invalid operation.
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0))
        throw EInvalidOp(std::string_view(error_text::FloatInvalidOp));
    return static_cast<std::int64_t>(std::nearbyint(x));
}

// A Boolean counts as true only when its payload is -1; the engine's conversions below turn that
// into 1.
bool IsBooleanTrue(const ScriptValue& v) { return v.IntegerPayload() == -1; }

}  // namespace

std::int64_t RoundToInt64(double x) {
    // nearbyint rounds ties to even in the default rounding mode, which the engine never changes.
    return CheckedRound(x);
}

// Plain kind codes get fixed names. A code carrying the ByRef or Array flag is named by recursion
// on the rest, so ByRef with Integer gives "ByRef Integer". Any other code becomes "$" followed by
// IntToStr of the code.
UString KindName(TVarType kind) {
    switch (kind) {
        case varEmpty: return u"Empty";
        case varNull: return u"Null";
        case varSmallint: return u"Smallint";
        case varInteger: return u"Integer";
        case varSingle: return u"Single";
        case varDouble: return u"Double";
        case varCurrency: return u"Currency";
        case varDate: return u"Date";
        case varOleStr: return u"OleStr";
        case varDispatch: return u"Dispatch";
        case varError: return u"Error";
        case varBoolean: return u"Boolean";
        case varVariant: return u"Variant";
        case varUnknown: return u"Unknown";
        case varShortInt: return u"ShortInt";
        case varByte: return u"Byte";
        case varWord: return u"Word";
        case varLongWord: return u"Longword";
        case varInt64: return u"Int64";
        case varUInt64: return u"UInt64";
        case varString: return u"String";
        case varUString: return u"UnicodeString";
        default: break;
    }
    if (kind & varByRef) return u"ByRef " + KindName(kind & ~varByRef);
    if (kind & varArray) return u"Array " + KindName(kind & ~varArray);
    UString name(u"$");
    name.Append(IntToStr(kind));
    return name;
}

// The value is dereferenced first, so a reference converts as the cell it points at. Currency
// holds its amount scaled by 10,000, so a payload of 12345 gives 1.2345. Unlisted kinds fall to
// ExactInteger, which gives Empty as 0; kinds it rejects raise a cast error.
double ScriptValueAsDouble(const ScriptValue& value) {
    const ScriptValue& v = Deref(value);
    switch (v.Kind()) {
        case varDouble:
        case varDate: return v.DoublePayload();
        case varInteger: return v.IntegerPayload();
        case varSingle: return v.SinglePayload();
        case varCurrency: return static_cast<double>(v.Int64Payload()) / 10000.0;
        case varUInt64: return static_cast<double>(v.UInt64Payload());
        case varOleStr:
        case varString:
        case varUString: return TextToDouble(v, "Double");
        default: break;
    }
    std::int64_t integer = 0;
    if (ExactInteger(v, integer)) return static_cast<double>(integer);
    CastError(v.Kind(), "Double");
}

// Integer kinds, and Empty as 0, are taken exactly first, so the switch sees only the remaining
// kinds.
std::int64_t ScriptValueAsInt64(const ScriptValue& value) {
    const ScriptValue& v = Deref(value);
    std::int64_t integer = 0;
    if (ExactInteger(v, integer)) return integer;
    switch (v.Kind()) {
        case varUInt64:
            if (v.UInt64Payload() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                OverflowError(v.Kind(), "Int64");
            return static_cast<std::int64_t>(v.UInt64Payload());
        case varCurrency: {
            // Round the scaled amount to whole units, ties to even.
            std::int64_t scaled = v.Int64Payload();
            // Integer division truncates toward zero, so `rest` has the sign of `scaled`. For
            // 35000: whole is 3 and rest is 5000; 3 is odd, so the result is 4. 25000 stays 2, and
            // -35000 gives -4.
            std::int64_t whole = scaled / 10000;
            std::int64_t rest = scaled % 10000;
            if (rest > 5000 || (rest == 5000 && (whole & 1))) ++whole;
            if (rest < -5000 || (rest == -5000 && (whole & 1))) --whole;
            return whole;
        }
        case varOleStr:
        case varString:
        case varUString: {
            // Text is read as an integer first to keep all 64 bits: a double holds only 53, so
            // "9007199254740993" would otherwise come back off by one.
            if (TryStrToInt64(v.TextView(), integer)) return integer;
            double d = TextToDouble(v, "Int64");
            // The range is checked here so an amount too large raises an overflow error rather
            // than the invalid-operation error that CheckedRound gives. A NaN fails this test too.
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) OverflowError(v.Kind(), "Int64");
            return RoundToInt64(d);
        }
        case varSingle:
        case varDouble:
        case varDate: {
            double d = ScriptValueAsDouble(v);
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) OverflowError(v.Kind(), "Int64");
            return RoundToInt64(d);
        }
        default: CastError(v.Kind(), "Int64");
    }
}

std::int32_t ScriptValueAsInteger(const ScriptValue& value) {
    const ScriptValue& v = Deref(value);
    if (v.Kind() == varInteger) return v.IntegerPayload();
    std::int64_t wide = 0;
    // Errors from the 64-bit conversion are raised again with "Integer" as the target, so the
    // message names the kind the caller asked for. A value such as 3000000000 converts to Int64
    // but fails the range test below as an overflow.
    try {
        wide = ScriptValueAsInt64(v);
    } catch (const EVariantOverflowError&) {
        OverflowError(v.Kind(), "Integer");
    } catch (const EVariantTypeCastError&) {
        CastError(v.Kind(), "Integer");
    }
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max())
        OverflowError(v.Kind(), "Integer");
    return static_cast<std::int32_t>(wide);
}

// Text and floats at or above 2^63 are rounded straight to unsigned, because ScriptValueAsInt64
// would call them an overflow. Everything smaller takes the signed path, so -1 becomes
// 18446744073709551615.
std::uint64_t ScriptValueAsUInt64(const ScriptValue& value) {
    const ScriptValue& v = Deref(value);
    if (v.Kind() == varUInt64) return v.UInt64Payload();
    if (v.IsText()) {
        std::int64_t integer = 0;
        if (TryStrToInt64(v.TextView(), integer)) return static_cast<std::uint64_t>(integer);
        double d = TextToDouble(v, "UInt64");
        if (d >= 9223372036854775808.0 && d < 18446744073709551616.0) return static_cast<std::uint64_t>(std::nearbyint(d));
    }
    if (v.Kind() == varDouble || v.Kind() == varSingle || v.Kind() == varDate) {
        double d = ScriptValueAsDouble(v);
        if (d >= 9223372036854775808.0 && d < 18446744073709551616.0) return static_cast<std::uint64_t>(std::nearbyint(d));
    }
    try {
        // Signed values keep their 64 bits, as the platform's integer conversions do.
        return static_cast<std::uint64_t>(ScriptValueAsInt64(v));
    } catch (const EVariantTypeCastError&) {
        CastError(v.Kind(), "UInt64");
    } catch (const EVariantOverflowError&) {
        OverflowError(v.Kind(), "UInt64");
    }
}

// Booleans and Integers test their payload against zero. Text goes through TryTextToDouble, so
// "False" and "0" give false and "abc" raises. Null always raises, while Empty gives false through
// ExactInteger.
bool ScriptValueAsBoolSlow(const ScriptValue& value) {
    const ScriptValue& v = Deref(value);
    switch (v.Kind()) {
        case varBoolean:
        case varInteger: return v.IntegerPayload() != 0;
        case varOleStr:
        case varString:
        case varUString: {
            double d = 0;
            if (!TryTextToDouble(v.TextView(), d)) CastError(v.Kind(), "Boolean");
            return d != 0;
        }
        case varNull: CastError(v.Kind(), "Boolean");
        default: break;
    }
    std::int64_t integer = 0;
    if (ExactInteger(v, integer)) return integer != 0;
    if (v.Kind() == varUInt64) return v.UInt64Payload() != 0;
    if (v.Kind() == varCurrency) return v.Int64Payload() != 0;
    if (v.Kind() == varSingle || v.Kind() == varDouble || v.Kind() == varDate) return ScriptValueAsDouble(v) != 0;
    CastError(v.Kind(), "Boolean");
}

// Empty and Null both give empty text, and a Boolean gives True or False. Any kind outside the
// list raises a cast error naming UnicodeString.
UString VarToStr(const ScriptValue& value) {
    const ScriptValue& v = Deref(value);
    switch (v.Kind()) {
        case varEmpty:
        case varNull: return UString();
        case varOleStr:
        case varString:
        case varUString: return v.TextPayload();
        case varSmallint:
        case varInteger:
        case varShortInt:
        case varError: return IntToStr(v.IntegerPayload());
        case varByte:
        case varWord:
        case varLongWord: return IntToStr(v.UnsignedPayload());
        case varInt64: return IntToStr(v.Int64Payload());
        case varUInt64: return UIntToStr(v.UInt64Payload());
        case varSingle: return FloatToStr(v.SinglePayload());
        case varDouble: return FloatToStr(v.DoublePayload());
        case varCurrency: return CurrToStr(v.Int64Payload());
        case varDate: return DateTimeToStr(v.DoublePayload());
        case varBoolean: return v.BooleanPayload() ? u"True" : u"False";
        default: CastError(v.Kind(), "UnicodeString");
    }
}

UString ScriptValueAsString(const ScriptValue& v) { return VarToStr(v); }

// ---------------------------------------------------------------------------------------------
// The engine's own conversions.

double StrVal(std::u16string_view s) {
    // The first comma stands for the decimal point; then the longest leading number counts.
    std::size_t comma = s.find(u',');
    // StrVal builds an ASCII copy of the longest leading number, reading the first comma as a
    // point, and hands it to std::from_chars. Leading blanks and a sign are skipped, digits and a
    // fraction are copied, and an exponent is kept only if it has digits. So "  -1,5e3x" yields
    // "-1.5e3", which is -1500, and text with no digits gives 0.
    std::string ascii;
    std::size_t i = 0;
    auto at = [&](std::size_t k) -> char16_t { return k == comma ? u'.' : s[k]; };
    while (i < s.size() && (at(i) == u' ' || at(i) == u'\t')) ++i;
    if (i < s.size() && (at(i) == u'+' || at(i) == u'-')) {
        if (at(i) == u'-') ascii.push_back('-');
        ++i;
    }
    bool digits = false;
    while (i < s.size() && at(i) >= u'0' && at(i) <= u'9') {
        ascii.push_back(static_cast<char>(at(i++)));
        digits = true;
    }
    // A point is taken only next to digits: "5." and ".5" count as numbers, while "." alone leaves
    // `digits` false.
    if (i < s.size() && at(i) == u'.') {
        std::size_t k = i + 1;
        std::string fraction;
        while (k < s.size() && at(k) >= u'0' && at(k) <= u'9') fraction.push_back(static_cast<char>(at(k++)));
        if (digits || !fraction.empty()) {
            ascii += "." + fraction;
            digits = true;
            i = k;
        }
    }
    if (!digits) return 0;
    if (i < s.size() && (at(i) == u'e' || at(i) == u'E')) {
        std::size_t k = i + 1;
        std::string exponent = "e";
        if (k < s.size() && (at(k) == u'+' || at(k) == u'-')) exponent.push_back(static_cast<char>(at(k++)));
        bool exponent_digits = false;
        while (k < s.size() && at(k) >= u'0' && at(k) <= u'9') {
            exponent.push_back(static_cast<char>(at(k++)));
            exponent_digits = true;
        }
        if (exponent_digits) ascii += exponent;
    }
    // `digits` being true means `ascii` is not empty here. A trailing point, as in "5.", is
    // dropped.
    if (ascii.back() == '.') ascii.pop_back();
    double value = 0;
    auto parsed = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // The value is too large or too small for a double, and "e-" in the text tells the two apart:
    // "1e999" gives infinity and "-1e-999" gives -0.
    if (parsed.ec == std::errc::result_out_of_range) {
        // Never fails: beyond the double range reads as infinity, below it as zero.
        bool tiny = ascii.find("e-") != std::string::npos;
        double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return ascii[0] == '-' ? -magnitude : magnitude;
    }
    return value;
}


namespace {

// These are the rules of the engine's own conversions below, which differ from the ScriptValueAs
// ones: text is read by StrVal, Boolean true becomes 1, and Dispatch and Unknown give zero.
enum class VarRule { Platform, Rounded, Text, Zero, Boolean, Other };

// Which rule of the engine's conversions a whole kind code selects; `direct` lists the 64-bit
// kinds that the given conversion reads directly.
VarRule RuleFor(TVarType kind, TVarType direct_wide) {
    // Int64 and UInt64 take Platform only when they equal direct_wide; otherwise they take Other,
    // as every unlisted kind does.
    switch (kind) {
        case varSmallint:
        case varInteger:
        case varError:
        case varByte:
        case varWord:
        case varLongWord: return VarRule::Platform;
        case varInt64:
        case varUInt64: return kind == direct_wide ? VarRule::Platform : VarRule::Other;
        case varSingle:
        case varDouble:
        case varCurrency:
        case varDate: return VarRule::Rounded;
        case varOleStr:
        case varString:
        case varUString: return VarRule::Text;
        case varDispatch:
        case varUnknown: return VarRule::Zero;
        case varBoolean: return VarRule::Boolean;
        default: return VarRule::Other;
    }
}

}  // namespace

// Text never fails here: "2,5" becomes 2.5 through StrVal and rounds to 2, and "abc" gives 0.
// Floats are rounded with ties to even, then cast to 32 bits. Null takes the Other rule and gives
// 0.
std::int32_t VarToInteger(const ScriptValue& v) {
    if (v.Kind() == varInteger) return v.IntegerPayload();
    switch (RuleFor(v.Kind(), 0xFFFF)) {
        case VarRule::Platform: return ScriptValueAsInteger(v);
        case VarRule::Rounded: return static_cast<std::int32_t>(RoundToInt64(ScriptValueAsDouble(v)));
        case VarRule::Text: return static_cast<std::int32_t>(RoundToInt64(StrVal(v.TextView())));
        case VarRule::Zero: return 0;
        case VarRule::Boolean: return IsBooleanTrue(v) ? 1 : 0;
        case VarRule::Other: break;
    }
    if (v.IsNull()) return 0;
    return ScriptValueAsInteger(v);
}

// Follows the same rules as VarToInteger but keeps the full 64-bit rounded result.
std::int64_t VarToInt64(const ScriptValue& v) {
    switch (RuleFor(v.Kind(), varInt64)) {
        case VarRule::Platform: return ScriptValueAsInt64(v);
        case VarRule::Rounded: return RoundToInt64(ScriptValueAsDouble(v));
        case VarRule::Text: return RoundToInt64(StrVal(v.TextView()));
        case VarRule::Zero: return 0;
        case VarRule::Boolean: return IsBooleanTrue(v) ? 1 : 0;
        case VarRule::Other: break;
    }
    if (v.IsNull()) return 0;
    return ScriptValueAsInteger(v);
}

// Floats and text are rounded as signed 64-bit values and then cast, so -1.0 becomes
// 18446744073709551615.
std::uint64_t VarToUInt64(const ScriptValue& v) {
    switch (RuleFor(v.Kind(), varUInt64)) {
        case VarRule::Platform: return ScriptValueAsUInt64(v);
        case VarRule::Rounded: return static_cast<std::uint64_t>(RoundToInt64(ScriptValueAsDouble(v)));
        case VarRule::Text: return static_cast<std::uint64_t>(RoundToInt64(StrVal(v.TextView())));
        case VarRule::Zero: return 0;
        case VarRule::Boolean: return IsBooleanTrue(v) ? 1 : 0;
        case VarRule::Other: break;
    }
    if (v.IsNull()) return 0;
    return ScriptValueAsUInt64(v);
}

// Double passes straight through. Text goes through StrVal, so "1,25" gives 1.25, and Boolean true
// gives 1.0.
double VarToFloat(const ScriptValue& v) {
    if (v.Kind() == varDouble) return v.DoublePayload();
    switch (RuleFor(v.Kind(), 0xFFFF)) {
        case VarRule::Platform:
        case VarRule::Rounded: return ScriptValueAsDouble(v);
        case VarRule::Text: return StrVal(v.TextView());
        case VarRule::Zero: return 0;
        case VarRule::Boolean: return IsBooleanTrue(v) ? 1.0 : 0.0;
        case VarRule::Other: break;
    }
    if (v.IsNull()) return 0;
    return ScriptValueAsDouble(v);
}

// True means nonzero after VarToInteger's rounding: "0.4" and 0.5 both give false, since ties
// round to even, while 0.6 gives true.
bool VarToBoolean(const ScriptValue& v) { return VarToInteger(v) != 0; }

namespace {

// Numbers keep only the bits in `mask`; with 0xFF, 321 becomes 65. Text gives its first code unit
// as it stands, empty text gives 0, and kinds taking the Zero or Other rule give 0.
char16_t VarToCharBits(const ScriptValue& v, std::uint32_t mask) {
    switch (RuleFor(v.Kind(), 0xFFFF)) {
        case VarRule::Platform: return static_cast<char16_t>(static_cast<std::uint32_t>(ScriptValueAsInteger(v)) & mask);
        case VarRule::Rounded:
            return static_cast<char16_t>(static_cast<std::uint64_t>(RoundToInt64(ScriptValueAsDouble(v))) & mask);
        case VarRule::Text: return v.TextView().empty() ? u'\0' : v.TextView()[0];
        case VarRule::Boolean: return IsBooleanTrue(v) ? u'\1' : u'\0';
        default: return u'\0';
    }
}

}  // namespace

char16_t VarToChar(const ScriptValue& v) { return VarToCharBits(v, 0xFF); }
char16_t VarToWideChar(const ScriptValue& v) { return VarToCharBits(v, 0xFFFF); }

// A name is looked up only when the value is text and a lookup is given; otherwise the value
// converts as an integer.
std::int32_t VarToEnumOrdinal(const ScriptValue& v, const EnumNameLookup& enum_type) {
    if (v.IsText() && enum_type) return enum_type(v.TextPayload());
    return VarToInteger(v);
}

// A one-dimensional array becomes a bit pattern with one bit per element ordinal, taken modulo 32.
// Elements 0, 3 and 33 set bits 0, 3 and 1, giving 11.
std::uint32_t VariantToSet(const ScriptValue& v, const EnumNameLookup& element_type) {
    if (v.IsArray() && v.ArrayPayload()->DimensionCount() == 1) {
        std::uint32_t pattern = 0;
        for (const ScriptValue& element : v.ArrayPayload()->Elements()) {
            std::int32_t ordinal = element_type ? VarToEnumOrdinal(element, element_type) : VarToInteger(element);
            pattern |= 1u << (static_cast<std::uint32_t>(ordinal) & 31);
        }
        return pattern;
    }
    // A single name where a set is expected is read as the set holding that one element.
    if (v.IsText() && element_type) {
        std::int32_t ordinal = element_type(v.TextPayload());
        // A negative ordinal from the lookup gives the empty set.
        return ordinal < 0 ? 0 : 1u << (static_cast<std::uint32_t>(ordinal) & 31);
    }
    // Any other value is taken as the bit pattern itself.
    return static_cast<std::uint32_t>(VarToInteger(v));
}

std::uint32_t VarToSet(const ScriptValue& v, const EnumNameLookup& element_type) {
    return VariantToSet(v, element_type);
}

// Sizes 1 and 2 keep the low 8 or 16 bits of `value`, and any other size writes four bytes. memcpy
// lets `dest` be unaligned.
void IntToSet(void* dest, std::uint32_t value, int size) {
    if (size == 1) {
        auto b = static_cast<std::uint8_t>(value);
        std::memcpy(dest, &b, 1);
    } else if (size == 2) {
        auto w = static_cast<std::uint16_t>(value);
        std::memcpy(dest, &w, 2);
    } else {
        std::memcpy(dest, &value, 4);
    }
}

std::uint32_t IntFromSet(const void* src, int size) {
    if (size == 1) {
        std::uint8_t b;
        std::memcpy(&b, src, 1);
        return b;
    }
    if (size == 2) {
        std::uint16_t w;
        std::memcpy(&w, src, 2);
        return w;
    }
    std::uint32_t d;
    std::memcpy(&d, src, 4);
    return d;
}

// ---------------------------------------------------------------------------------------------
// Diagnostic text.

namespace {

// Only exact kind codes get a prefix. Codes with flags combined, and kinds without an entry such
// as Int64, get none.
const char* ContentPrefix(TVarType kind) {
    switch (kind) {
        case varSmallint: return "Smallint:";
        case varInteger: return "Integer:";
        case varSingle: return "Single:";
        case varDouble: return "Double:";
        case varCurrency: return "Currency:";
        case varDate: return "Date:";
        case varOleStr: return "OleStr:";
        case varDispatch: return "Dispatch:";
        case varError: return "Error:";
        case varBoolean: return "Boolean:";
        case varVariant: return "Variant:";
        case varUnknown: return "Unknown:";
        case varByte: return "Byte:";
        case varWord: return "Word:";
        case varLongWord: return "Longword:";
        case varString: return "String:";
        case varUString: return "UnicodeString:";
        case varArray: return "Array:";
        case varByRef: return "ByRef:";
        default: return "";
    }
}

}  // namespace

// A conversion that throws, as VarToStr does for kinds it cannot print, yields "(unknown)"
// instead, so building diagnostic text does not fail on such a value.
UString VarContent(const ScriptValue& v) {
    if (v.Kind() == varEmpty) return u"Empty";
    if (v.Kind() == varNull) return u"Null";
    try {
        UString text = UString::FromLatin1(ContentPrefix(v.Kind()));
        text.Append(VarToStr(v));
        return text;
    } catch (...) {
        return u"(unknown)";
    }
}

UString ScriptValueContent(const ScriptValue& v) { return VarContent(v); }

}  // namespace dral
