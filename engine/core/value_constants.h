// The engine's constant values, built once when the engine loads and never changed: pushing
// True, False, Null, Unassigned or nil copies one of these.
#pragma once

#include "engine/core/value.h"

namespace dral {

// Indexed by the compilers: 0 True, 1 False, 2 Null, 3 Unassigned (Empty), 4 nil (the 8-bit
// unsigned integer 0).
enum : int { kConstTrue = 0, kConstFalse = 1, kConstNull = 2, kConstUnassigned = 3, kConstNil = 4 };
extern const ScriptValue CoreConst[5];
// The Null that fills new locals, empty results and cleared stack slots.
extern const ScriptValue NullValue;

}  // namespace dral
