// The engine's constant values.
#include "engine/core/value_constants.h"

namespace dral {

// constinit makes these constant-initialized, so code running during other files' static
// initialization already sees them built.
constinit const ScriptValue NullValue = ScriptValue::Null();
constinit const ScriptValue CoreConst[5] = {ScriptValue::Boolean(true), ScriptValue::Boolean(false), ScriptValue::Null(),
                                  ScriptValue(), ScriptValue::Byte(0)};

}  // namespace dral
