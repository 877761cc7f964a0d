// The automation interfaces late binding talks to: an automation object that dispatches member
// calls by name, and an interface that hands out the host object behind it.
#pragma once

#include <cstdint>

#include "engine/core/value.h"
#include "platform/ustring.h"

namespace dral {

namespace rt {
class Object;
}

// An automation object carried by a value of kind varDispatch. Late-bound members on it are
// passed on by name with one array value holding the arguments.
class IAutomationDispatch : public ScriptInterface {
public:
    // Call kinds of DispatchInvoke.
    static constexpr std::int32_t kInvokeMethodOrGet = 3;
    static constexpr std::int32_t kInvokePut = 4;

    // `arguments` is Null (no arguments) or an array. Returns the member's result (Null for none).
    virtual ScriptValue DispatchInvoke(const UString& name, std::int32_t kind, const ScriptValue& arguments) = 0;
};

// An interface value whose members are those of a host object.
class IdiInterfacedObject : public ScriptInterface {
public:
    virtual rt::Object* GetObject() = 0;
};

}  // namespace dral
