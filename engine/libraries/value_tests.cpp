// Kind tests on the value a reference names.
#include "engine/libraries/value_tests.h"

namespace dral::math {

bool VarIsEmpty(const ScriptValue& v) { return Deref(v).IsEmpty(); }

// An empty target is always clear; any other kind is clear only when it is dispatch or unknown and
// its interface payload is null.
bool VarIsClear(const ScriptValue& v) {
    const ScriptValue& target = Deref(v);
    if (target.IsEmpty()) return true;
    TVarType kind = target.Kind();
    return (kind == varDispatch || kind == varUnknown) && target.InterfacePayload() == nullptr;
}

bool VarIsOrdinal(const ScriptValue& v) { return IsOrdinalKind(Deref(v).Kind()); }

bool VarIsFloat(const ScriptValue& v) {
    TVarType kind = Deref(v).Kind();
    return kind == varSingle || kind == varDouble || kind == varCurrency;
}

// Each test dereferences the value on its own, so a reference to a number counts as numeric.
bool VarIsNumeric(const ScriptValue& v) { return VarIsOrdinal(v) || VarIsFloat(v); }

bool VarIsStr(const ScriptValue& v) { return Deref(v).IsText(); }

bool VarIsArray(const ScriptValue& v) { return Deref(v).IsArray(); }

}  // namespace dral::math
