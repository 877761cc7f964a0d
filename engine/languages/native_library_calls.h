// Calls into Linux shared libraries for the external routines scripts declare: the library is
// found among those already loaded or loaded by `dlopen` (and never closed), the export found by
// `dlsym`, and the call made through libffi with the native types the type codes name
// (engine/core/native_call.h). x86-64 Linux has one calling convention, so stdcall, register,
// pascal and cdecl all use it; safecall is refused.
#pragma once

#include "engine/core/native_call.h"

namespace dral {

// The native call (TCallDllFunction). Results: 0, 100 and codes without a row an int32; 1 a
// Boolean; 2 and 9 one-character texts; 3, 912 and 1012 a double, 1112 a date, 400 a float read
// as a double, 1212 an int64 read as a double; 12 currency; 16 int64; 200, 300, 502, 602, 709,
// 809 the unsigned and signed integers of their width; 5, 7 and 13 the handle of a live object
// at the address returned (else nil); 8 the address as an int64; 4, 6, 11 and 17 the one-byte
// (UTF-8) text and 10 and 15 the UTF-16 text at the address returned, read up to its zero (a null
// address is the empty text).
ScriptValue CallNativeLibraryFunction(const UString& fileName, const UString& exportName,
                                      std::span<const TdiNativeArg> values, std::span<const std::int32_t> types,
                                      std::int32_t resultType, TdiCallingConvention convention,
                                      std::unique_ptr<TNativeCallCache>* cache);

// Makes the engine's native calls go through CallNativeLibraryFunction. Hosts call it at
// start-up; it runs once.
void StartNativeLibraryCalls();

}  // namespace dral
