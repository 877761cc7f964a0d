// The seam between the engine core and calls into native libraries: the argument element and
// the type codes of a native call, the call itself (a pointer the native-call service sets at
// start-up, as the machine class is set), and the display names of the type codes.
//
// A type code says how its value element is read and which native type is passed. Codes below
// 100 are the element tags (0 vtInteger .. 17 vtUnicodeString); larger codes name a native type
// and carry the element's tag in their last two digits: 100 int32, 200 and 300 uint32, 400 float
// (its bits in the integer), 502 uint8 and 602 int8 (in the character), 709 uint16 and 809 int16
// (in the UTF-16 character), 912 and 1012 double, 1112 date-time (the address of a double), 1212
// int64 (the address of one). Texts travel as NUL-terminated copies the caller owns: one-byte
// texts (4, 6, 11) in UTF-8, UTF-16 texts (10, 15, 17) as char16_t.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/value.h"
#include "platform/ustring.h"

namespace dral {

// Defined with the symbol information (script_info.h).
enum TdiCallingConvention : std::uint8_t;

// One argument value of a native call; which member counts is the argument's type code.
union TdiNativeArg {
    std::int32_t Integer;  // 0, 100, 200, 300; 400 holds float bits
    bool Boolean;          // 1
    char Char;             // 2, 502, 602
    char16_t WideChar;     // 9, 709, 809
    const void* Pointer;   // every other code: the address of the value or the text
};

// Whatever the native-call service keeps between calls of one routine (its call interface).
class TNativeCallCache {
public:
    virtual ~TNativeCallCache() = default;
};

// Calls `exportName` of the native library `fileName` with `values` typed by `types` and
// converts its result by `resultType`. `cache`, when given, keeps the call interface for the
// next call with the same library, export and codes. Raises Exception "Cannot load library %s",
// "Function %s not found in library %s", "%d argument values but %d types", "Argument #%d value
// (%s) not supported" and "Calling convention safecall is not supported".
using TCallDllFunction = ScriptValue (*)(const UString& fileName, const UString& exportName,
                                         std::span<const TdiNativeArg> values, std::span<const std::int32_t> types,
                                         std::int32_t resultType, TdiCallingConvention convention,
                                         std::unique_ptr<TNativeCallCache>* cache);

// Set by the native-call service at start-up; nil refuses every call ("Cannot load library %s").
extern TCallDllFunction CallDllFunction;

// The display name of a type code ("vtInteger" .. "vtUnicodeString"), else its decimal text.
UString TypeConst(std::int32_t code);

}  // namespace dral
