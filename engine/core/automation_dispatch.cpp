// Late-bound calls on automation objects: the member is looked up by name, the arguments go into
// a parameter block in reverse order, and a failing invoke becomes an exception.
#include <string>

#include "engine/core/automation.h"
#include "engine/core/error_texts.h"
#include "engine/core/value_arrays.h"
#include "platform/exception.h"
#include "platform/placeholders.h"

namespace dral {

namespace {

// The user's default locale.
constexpr std::int32_t kUserDefaultLocale = 0x400;

}  // namespace

ScriptValue DispatchInvoke(IAutomationDispatch& dispatch, const UString& name, std::int32_t invokeKind,
                           std::int32_t argCount, const ScriptValue& arguments) {
    std::int32_t dispId = DISPID_UNKNOWN;
    // The status is not looked at: an unknown name leaves DISPID_UNKNOWN, and the invoke then
    // reports the failure with the object's own description.
    (void)dispatch.GetIDsOfNames(name, 0, dispId);
    return DispatchInvokeEx(dispatch, dispId, invokeKind, argCount, arguments);
}

ScriptValue DispatchInvokeEx(IAutomationDispatch& dispatch, std::int32_t dispId, std::int32_t invokeKind,
                             std::int32_t argCount, const ScriptValue& arguments) {
    const ScriptValue& array = Deref(arguments);
    const bool none = array.IsEmpty() || array.IsNull();
    ScriptArrayBound bound;
    if (!none && array.IsArray()) bound = ScriptArrayFirstBound(array);
    // The block has 64 slots; a count beyond them or beyond the array would read or write past
    // the end of one of the two.
    const std::int32_t count = argCount < 0 ? 0 : argCount;
    if (count > kMaxAutomationArguments || count > bound.count)
        throw Exception(std::string_view(error_text::TooManyAutomationArguments));

    std::array<ScriptValue, kMaxAutomationArguments> slots;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t index[] = {bound.low + count - 1 - i};
        slots[static_cast<std::size_t>(i)] = Deref(ScriptArrayGet(array, index));
    }
    static constexpr std::int32_t kPropertyPut[] = {DISPID_PROPERTYPUT};
    TDispParams params{slots.data(), count, nullptr, 0};
    if (invokeKind == DISPATCH_PROPERTYPUT) {
        params.NamedArgs = kPropertyPut;
        params.NamedArgCount = 1;
    }

    ScriptValue result;
    TExcepInfo info;
    const std::int32_t status = dispatch.Invoke(dispId, kUserDefaultLocale, static_cast<std::uint16_t>(invokeKind),
                                                params, result, info);
    if (status != S_OK) {
        const std::string code = std::to_string(status);
        throw Exception(UString::FromUtf8(FillPlaceholders(
            error_text::AutomationStatus, {code, info.Source.ToUtf8(), info.Description.ToUtf8()})));
    }
    return result;
}

}  // namespace dral
