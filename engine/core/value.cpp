// The slow paths of the script value: counting, releasing and unsharing reps.
#include "engine/core/value.h"

#include "engine/core/counted_handles.h"
#include "engine/core/value_arrays.h"

namespace dral {

ScriptValue ScriptValue::Array(ScriptArrayRep* array) {
    array->AddRef();
    ScriptValue v(static_cast<TVarType>(varArray | array->ElementKind()), Payload{.arr = array});
    v.managed_ = 1;
    return v;
}

ScriptValue ScriptValue::Interface(ScriptInterface* object, TVarType kind) {
    ScriptValue v(kind, Payload{.intf = object});
    if (object) {
        object->AddRef();
        v.managed_ = 1;
    }
    return v;
}

void ScriptValue::AddRefPayload() const {
    if (managed_ == kCountedHandle) {
        counted_handles::AddRef(slot_);
    } else if (kind_ & varArray) {
        u_.arr->AddRef();
    } else if (kind_ == varDispatch || kind_ == varUnknown) {
        u_.intf->AddRef();
    } else {
        u_.str->AddRef();
    }
}

void ScriptValue::ReleasePayload() {
    // Clear first: releasing an array may run element destructors that reach back here.
    Payload payload = u_;
    TVarType kind = kind_;
    const std::uint8_t managed = managed_;
    const std::uint32_t slot = slot_;
    managed_ = 0;
    kind_ = varEmpty;
    u_.u64 = 0;
    if (managed == kCountedHandle) {
        counted_handles::Release(slot);
    } else if (kind & varArray) {
        payload.arr->Release();
    } else if (kind == varDispatch || kind == varUnknown) {
        payload.intf->Release();
    } else {
        payload.str->Release();
    }
}

ScriptValue& ScriptValue::AssignManaged(const ScriptValue& other) {
    // Read `other` before releasing: it may be this value or live inside the released array.
    TVarType kind = other.kind_;
    std::uint8_t managed = other.managed_;
    std::uint32_t slot = other.slot_;
    Payload payload = other.u_;
    if (managed) other.AddRefPayload();
    if (managed_) ReleasePayload();
    kind_ = kind;
    managed_ = managed;
    slot_ = slot;
    u_ = payload;
    return *this;
}

void ScriptValue::AppendText(std::u16string_view text) {
    // Take the rep out of the value so that the string holds it alone while it grows.
    UString s = UString::Adopt(u_.str);
    u_.str = UStringRep::Empty();
    s.Append(text);
    u_.str = s.Release();
}

ScriptArrayRep& ScriptValue::MutableArray() {
    if (u_.arr->IsShared()) {
        auto* copy = new ScriptArrayRep(*u_.arr);
        copy->refs_ = 1;
        u_.arr->Release();
        u_.arr = copy;
    }
    return *u_.arr;
}

}  // namespace dral
