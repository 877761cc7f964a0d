// The scripter's side of the event broker: the event-support switch and the translators through
// which scripts read and write event properties of host objects.
#include <cstdio>

#include "engine/core/scripter.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"

namespace dral {

// Does nothing when the switch already has this value, so repeated calls keep the bound
// translators. Turning it on adds the method kind to the type-info filter, so method-typed
// properties pass it, and binds both translators to this scripter. Turning it off removes the bit
// and empties both translators.
void TdiCustomScripter::SetEventSupport(bool value) {
    if (value == FEventSupport) return;
    FEventSupport = value;
    if (value) {
        FTypeInfoFilter |= 1u << tkMethod;
        OnTranslateMethodGetter = MakeCallback<&TdiCustomScripter::TranslateMethodGetter>(this);
        OnTranslateMethodSetter = MakeCallback<&TdiCustomScripter::TranslateMethodSetter>(this);
    } else {
        FTypeInfoFilter &= ~(1u << tkMethod);
        OnTranslateMethodGetter = {};
        OnTranslateMethodSetter = {};
    }
}

bool TdiCustomScripter::ReadEventProperty(TdiVirtualMachine& machine, rt::Object& instance,
                                          const rt::Property& property, ScriptValue& value) {
    // False tells the caller the property was not read, because with event support off no getter
    // is bound.
    if (!OnTranslateMethodGetter) return false;
    OnTranslateMethodGetter(machine, instance, property, value);
    return true;
}

void TdiCustomScripter::WriteEventProperty(TdiVirtualMachine& machine, rt::Object& instance,
                                           const rt::Property& property, const ScriptValue& value) {
    // With no setter bound, the write is dropped without error.
    if (OnTranslateMethodSetter) OnTranslateMethodSetter(machine, instance, property, value);
}

// An event wired to a dispatcher of this scripter reads back as its routine name. Any other
// handler, a nil one included, reads as text built from its data and code pointers in hexadecimal.
void TdiCustomScripter::TranslateMethodGetter(TdiVirtualMachine&, rt::Object& AInstance, const rt::Property& APropInfo,
                                              ScriptValue& AValue) {
    const rt::TMethod method = TdiRarorezoEventBroker::GetMethodPropEx(AInstance, APropInfo);
    if (TdiEventDispatcher* dispatcher = TdiEventDispatcher::FromData(method.Data);
        dispatcher && dispatcher->Scripter() == this) {
        AValue = ScriptValue::Text(dispatcher->RoutineName());
        return;
    }
    char text[48];
    std::snprintf(text, sizeof text, "@%.4llX-%.4llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(method.Data)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(method.Code)));
    AValue = ScriptValue::Text(UString::FromLatin1(text));
}

namespace {

// Unassigned, Null, an empty text or an integer 0 clears an event.
bool ClearsEvent(const ScriptValue& value) {
    // Small integer kinds clear only at 0. Every other kind clears only when its text is empty, so
    // "" clears the event while any other text is passed on as a routine name.
    switch (value.Kind()) {
        case varEmpty:
        case varNull:
            return true;
        case varInteger:
        case varByte:
        case varWord:
        case varSmallint:
            return ScriptValueAsInt64(value) == 0;
        default:
            return VarToStr(value).IsEmpty();
    }
}

}  // namespace

void TdiCustomScripter::TranslateMethodSetter(TdiVirtualMachine&, rt::Object& AInstance, const rt::Property& APropInfo,
                                              const ScriptValue& AValue) {
    // Deref comes first so that a value reached through a reference is judged by its content.
    const ScriptValue value = Deref(AValue);
    if (ClearsEvent(value)) {
        // FEventUnsetMode picks how a clear is done: set a nil routine as the replacement, undo
        // the broker's events on the property, write a nil method straight into the property, or
        // undo only this scripter's event.
        switch (FEventUnsetMode) {
            case euReplaceNil:
                FEventBroker->InternalSetEvent(&AInstance, &APropInfo, UString(), this, epReplaceCall, nullptr);
                return;
            case euOriginalEvent:
                FEventBroker->InternalUnsetEvents(&AInstance, &APropInfo);
                return;
            case euClearEvent:
                TdiRarorezoEventBroker::SetMethodPropEx(AInstance, APropInfo, rt::NilMethod);
                return;
            case euPreviousEvent:
                FEventBroker->InternalUnsetEvent(&AInstance, &APropInfo, UString(), this);
                return;
        }
        // A mode outside these four leaves the event unchanged.
        return;
    }
    // Top and bottom set modes map to the matching placements, and every other set mode maps to
    // replacement.
    const TdiEventPlacement placement = FEventSetMode == esAddEventOnTop      ? epTopCall
                                        : FEventSetMode == esAddEventOnBottom ? epBottomCall
                                                                              : epReplaceCall;
    FEventBroker->InternalSetEvent(&AInstance, &APropInfo, VarToStr(value), this, placement, nullptr);
}

}  // namespace dral
