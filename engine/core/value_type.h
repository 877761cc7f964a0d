// The script value as a type of the run-time type layer: host members declared with a
// ScriptValue parameter, result or field are of kind Variant, named "Variant". Include this
// header wherever typeOf<ScriptValue>() may be asked for.
#pragma once

#include "engine/core/value.h"
#include "platform/rt/well_known.h"

namespace dral::rt {

template <>
struct TypeMaker<ScriptValue> {
    static const Type& make() { return registerOpaque<ScriptValue>(Kind::Variant, "Variant", "System"); }
};

}  // namespace dral::rt
