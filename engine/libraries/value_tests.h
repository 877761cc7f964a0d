// Tests of a script value's kind for the Math library's VarIs* routines; each follows a
// reference to the value it names.
#pragma once

#include "engine/core/value.h"

namespace dral::math {

bool VarIsEmpty(const ScriptValue& v);
// Empty, or an automation or interface value that holds no object.
bool VarIsClear(const ScriptValue& v);
// Signed or unsigned integers of 8 to 64 bits, or a Boolean.
bool VarIsOrdinal(const ScriptValue& v);
// Single, double or currency (a date is not a float here).
bool VarIsFloat(const ScriptValue& v);
bool VarIsNumeric(const ScriptValue& v);
bool VarIsStr(const ScriptValue& v);
bool VarIsArray(const ScriptValue& v);

}  // namespace dral::math
