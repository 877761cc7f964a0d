// The small enumerations every run-time type descriptor uses: type kinds (numbered like the
// platform's own type kinds, so the engine maps them by table), visibilities, parameter
// passing, method kinds and the storage forms of ordinal, float and string types.
#pragma once

#include <cstdint>

namespace dral::rt {

enum class Kind : std::uint8_t {
    Unknown = 0,
    Integer = 1,
    Char = 2,
    Enumeration = 3,
    Float = 4,
    String = 5,
    Set = 6,
    Class = 7,
    Method = 8,
    WChar = 9,
    LString = 10,
    WString = 11,
    Variant = 12,
    Array = 13,
    Record = 14,
    Interface = 15,
    Int64 = 16,
    DynArray = 17,
    UString = 18,
    ClassRef = 19,
    Pointer = 20,
    Procedure = 21,
    MRecord = 22,
};

enum class Visibility : std::uint8_t { Private = 0, Protected = 1, Public = 2, Published = 3 };

// How a parameter is passed. A C++ `T&` parameter is Var; Out is Var whose incoming value the
// callee ignores (named with an "out " prefix at registration); `const T&` is Const.
enum class ParamFlag : std::uint8_t { None, Const, Var, Out };

enum class MethodKind : std::uint8_t { Procedure, Function, Constructor, ClassProcedure, ClassFunction };

// Storage of an ordinal value: width and signedness.
enum class OrdinalKind : std::uint8_t { S8, U8, S16, U16, S32, U32, S64, U64 };

// Storage of a float type: Single is 32-bit, Double and Extended 64-bit, Comp a 64-bit integer,
// Currency a 64-bit integer scaled by 10000.
enum class FloatKind : std::uint8_t { Single, Double, Extended, Comp, Currency };

enum class StringEncoding : std::uint8_t { Utf8, Utf16 };

}  // namespace dral::rt
