// The automation interfaces late binding talks to: an automation object that names its members
// by identifier and invokes them with a parameter block, the late-bound call by name over it
// (DispatchInvoke), and an interface that hands out the host object behind an interface value.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/value.h"
#include "platform/ustring.h"

namespace dral {

namespace rt {
class Object;
}

// Member identifiers with a fixed meaning.
inline constexpr std::int32_t DISPID_UNKNOWN = -1;
inline constexpr std::int32_t DISPID_PROPERTYPUT = -3;

// Invoke flags.
inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;

// Statuses are signed: 0 is success, failures are negative.
inline constexpr std::int32_t S_OK = 0;
inline constexpr std::int32_t DISP_E_MEMBERNOTFOUND = static_cast<std::int32_t>(0x80020003u);
inline constexpr std::int32_t DISP_E_UNKNOWNNAME = static_cast<std::int32_t>(0x80020006u);
inline constexpr std::int32_t DISP_E_EXCEPTION = static_cast<std::int32_t>(0x80020009u);

// The largest argument count one call carries.
inline constexpr std::int32_t kMaxAutomationArguments = 64;

// What a failing invoke tells about the failure.
struct TExcepInfo {
    UString Source;
    UString Description;
};

// The arguments of one invoke, in reverse order (slot 0 holds the last argument), and the
// identifiers of named arguments (a property write names its value DISPID_PROPERTYPUT).
struct TDispParams {
    const ScriptValue* Args = nullptr;
    std::int32_t ArgCount = 0;
    const std::int32_t* NamedArgs = nullptr;
    std::int32_t NamedArgCount = 0;
};

// An automation object carried by a value of kind varDispatch.
class IAutomationDispatch : public ScriptInterface {
public:
    // The identifier of one member name (DISPID_UNKNOWN when the object does not know it) and a
    // status.
    virtual std::int32_t GetIDsOfNames(const UString& name, std::int32_t locale, std::int32_t& dispId) = 0;
    // Calls member `dispId` with `flags`; the result goes into `result` (left Empty for none).
    // A failure returns a negative status and may fill `excepInfo`.
    virtual std::int32_t Invoke(std::int32_t dispId, std::int32_t locale, std::uint16_t flags,
                                const TDispParams& params, ScriptValue& result, TExcepInfo& excepInfo) = 0;
};

// An interface value whose members are those of a host object.
class IdiInterfacedObject : public ScriptInterface {
public:
    virtual rt::Object* GetObject() = 0;
};

// Late binding by name: looks `name` up and invokes it. `invokeKind` is 3 (method call or
// property read) or 4 (property write, whose last argument is the value); `arguments` is Empty,
// Null or an array whose elements from its low bound on are the arguments in script order.
ScriptValue DispatchInvoke(IAutomationDispatch& dispatch, const UString& name, std::int32_t invokeKind,
                           std::int32_t argCount, const ScriptValue& arguments);
// The same by member identifier. A failing invoke raises Exception "Status code: %s\r\nSource:
// %s\r\nDescription: %s"; more than 64 arguments, or more than the array holds, raise "Too many
// arguments for automation call".
ScriptValue DispatchInvokeEx(IAutomationDispatch& dispatch, std::int32_t dispId, std::int32_t invokeKind,
                             std::int32_t argCount, const ScriptValue& arguments);

}  // namespace dral
