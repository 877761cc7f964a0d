// The seam between script values and the live-object table.
#include "engine/core/object_handles.h"

#include "engine/core/counted_handles.h"
#include "engine/core/value_conversions.h"
#include "platform/rt/object.h"

namespace dral {

namespace {

// Objects are the run-time type layer's live objects; a void* handed in must be an rt::Object*.
void* ResolveLiveObject(std::int64_t handle) {
    return rt::ObjectTable::resolve(static_cast<rt::Handle>(handle));
}

std::int64_t LiveObjectHandle(const void* object) {
    return static_cast<std::int64_t>(rt::ObjectTable::handleAt(static_cast<const rt::Object*>(object)));
}

ObjectHandleTable g_table{&ResolveLiveObject, &LiveObjectHandle};

}  // namespace

void InstallObjectHandleTable(ObjectHandleTable table) { g_table = table; }

const ObjectHandleTable& CurrentObjectHandleTable() { return g_table; }

ScriptValue ObjectToVar(const void* object) {
    if (object == nullptr || g_table.handle_of == nullptr) return ScriptValue::Int64(0);
    // An object whose holders are counted (a record wrapper) gets one more counted holder.
    return HandleValue(g_table.handle_of(object));
}

ScriptValue PointerToVar(const void* pointer) { return ObjectToVar(pointer); }

void* VarToIntObject(const ScriptValue& v) {
    // Handles travel as Int64 values; any other kind is converted.
    std::int64_t handle = v.Kind() == varInt64 ? v.Int64Payload() : VarToInt64(v);
    if (handle == 0 || g_table.resolve == nullptr) return nullptr;
    return g_table.resolve(handle);
}

void* VarToObject(const ScriptValue& v) { return VarToIntObject(v); }

void* VarToPointer(const ScriptValue& v) { return VarToIntObject(v); }

}  // namespace dral
