// Objects and classes travel in script values as 64-bit integer handles (kind varInt64), never
// as addresses. The run-time type layer's live-object table is installed from the start: objects
// are rt::Object (pass them as rt::Object* when they travel as void*), stale handles resolve to
// nil. Tests may install another table; one with empty entries resolves nothing.
#pragma once

#include <cstdint>

#include "engine/core/value.h"

namespace dral {

// Handles of live objects lie at or above this value, so small integers never name an object.
inline constexpr std::int64_t kFirstObjectHandle = std::int64_t{1} << 32;

struct ObjectHandleTable {
    // The live object a handle names, or nullptr for 0, unknown and stale handles.
    void* (*resolve)(std::int64_t handle) = nullptr;
    // The handle of a live object (0 for nullptr or an object the table does not know).
    std::int64_t (*handle_of)(const void* object) = nullptr;
};

// Installs the table; a table with empty entries restores "resolves nothing".
void InstallObjectHandleTable(ObjectHandleTable table);
const ObjectHandleTable& CurrentObjectHandleTable();

// A 64-bit integer value holding the object's handle (0 for nil).
ScriptValue ObjectToVar(const void* object);
ScriptValue PointerToVar(const void* pointer);
// The object whose handle VarToInt64(v) gives; nil for 0 and for handles that name no live object.
void* VarToIntObject(const ScriptValue& v);
void* VarToObject(const ScriptValue& v);
void* VarToPointer(const ScriptValue& v);

}  // namespace dral
