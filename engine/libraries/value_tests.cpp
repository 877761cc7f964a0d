// Kind tests on the value a reference names.
#include "engine/libraries/value_tests.h"

#include "engine/core/value_construction.h"

namespace dral::math {

bool VarIsEmpty(const ScriptValue& v) { return DerefPValue(&v)->IsEmpty(); }

bool VarIsClear(const ScriptValue& v) {
    const ScriptValue& target = *DerefPValue(&v);
    if (target.IsEmpty()) return true;
    TVarType kind = target.Kind();
    return (kind == varDispatch || kind == varUnknown) && target.InterfacePayload() == nullptr;
}

bool VarIsOrdinal(const ScriptValue& v) {
    switch (DerefPValue(&v)->Kind()) {
        case varSmallint:
        case varInteger:
        case varBoolean:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
        case varUInt64: return true;
        default: return false;
    }
}

bool VarIsFloat(const ScriptValue& v) {
    TVarType kind = DerefPValue(&v)->Kind();
    return kind == varSingle || kind == varDouble || kind == varCurrency;
}

bool VarIsNumeric(const ScriptValue& v) { return VarIsOrdinal(v) || VarIsFloat(v); }

bool VarIsStr(const ScriptValue& v) { return DerefPValue(&v)->IsText(); }

bool VarIsArray(const ScriptValue& v) { return DerefPValue(&v)->IsArray(); }

}  // namespace dral::math
